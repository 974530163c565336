// The timer pool on real hot behaviours: delays in scaled real time, repeats, calls queued and cancelled by
// hot code during a pass, cancelling by method across objects, dead adapters and failing hot methods.

#include "by_name_fixture.h"

#include "engine/time.h"
#include "scripthost/il_invoke_pool.h"
#include "scripthost/runtime.h"

#include <mono/metadata/object.h>

#include <cmath>

namespace garrison::testing {
namespace {

// The lookup goes through the object's hot class, so two objects of one class yield the same
// HotMethod pointer. The cancel-by-method test asserts exactly that.
HotMethod* MethodOf(MonoObject* target, const std::string& name) {
    return HotObject::TypeOf(target).FindMethod(name, 0);
}

// The pool as the hot code reaches it (the fixture's ByNameFixture.Pool).
void PoolInvoke(MonoObject* target, MonoString* method, float delay) {
    // The text conversion and the method lookup sit inside the lambda with the pool call, so all
    // three run under Guarded when hot code calls in.
    Guarded<void>([&] { ILInvokePool::Instance().Invoke(MethodOf(target, NativeText(method)), target, delay); });
}
void PoolCancelMethod(MonoObject* target, MonoString* method) {
    // `target` serves just to find the method. The pool gets no object here, so the entry it
    // cancels may belong to another object of the same class.
    Guarded<void>([&] { ILInvokePool::Instance().CancelInvoke(MethodOf(target, NativeText(method))); });
}
void PoolCancelObject(MonoObject* target) {
    Guarded<void>([&] { ILInvokePool::Instance().CancelInvoke(target); });
}
bool PoolIsInvoking(MonoObject* target, MonoString* method) {
    return Guarded<bool>(
        [&] { return ILInvokePool::Instance().IsInvoking(target, MethodOf(target, NativeText(method))); });
}
// The cast to a plain pointer drops the function's type, so the compiler cannot check these
// signatures against the managed declarations. Change both sides together.
const ScriptRuntime::InternalCall kInvoke{"ByNameFixture.Pool::Invoke", reinterpret_cast<const void*>(&PoolInvoke)};
const ScriptRuntime::InternalCall kCancelMethod{"ByNameFixture.Pool::CancelMethod",
                                                reinterpret_cast<const void*>(&PoolCancelMethod)};
const ScriptRuntime::InternalCall kCancelObject{"ByNameFixture.Pool::CancelObject",
                                                reinterpret_cast<const void*>(&PoolCancelObject)};
const ScriptRuntime::InternalCall kIsInvoking{"ByNameFixture.Pool::IsInvoking",
                                              reinterpret_cast<const void*>(&PoolIsInvoking)};

class TimerPoolTest : public ByNameTest {
protected:
    void SetUp() override {
        ByNameTest::SetUp();
        // Touching the instance makes the pool before the two frames run. Made later, it would
        // miss the frames in which it is meant to start.
        ILInvokePool::Instance();
        Frames(2); // the pool has started, and a frame of the loop's own length has passed
        // The unscaled step is taken, so that the tests can change the time scale afterwards
        // without disturbing this base value.
        frame = Time::unscaledDeltaTime();
        // Expected divides by this step, so a zero here has to stop the test at once.
        ASSERT_GT(frame, 0);
        // Empties the log, so that a test sees nothing recorded while the fixture was set up.
        TakeCalls();
    }
    ILInvokePool& Pool() { return ILInvokePool::Instance(); }
    HotMethod* Method(const Bound& b, const std::string& name) { return MethodOf(b.Managed(), name); }

    // Frames until the log is not empty; -1 when nothing was called within `limit`.
    int FramesUntilCalled(int limit, std::string* calls) {
        // Counting starts at 1, so the result is the number of frames run, with the frame of the
        // call included. The log is emptied after each frame, so `calls` holds the calls of that
        // one frame.
        for (int n = 1; n <= limit; ++n) {
            Frames(1);
            *calls = TakeCalls();
            if (!calls->empty()) return n;
        }
        // Expected is at least 1, so this value can never match it, and a call that does not come
        // fails the comparison.
        return -1;
    }
    // The rule: the first pass at which the accumulated scaled step reaches the delay, and never the pass of
    // the frame of queueing.
    int Expected(float delay, float scale) const {
        // With a step of 0.02, a delay of 0.3 at scale 2 gives 0.3 / 0.04 = 7.5, so the 8th pass.
        // Delays of 0 and -1 give 0 or less and are raised to 1. The scale must not be zero.
        return std::max(1, static_cast<int>(std::ceil(delay / (frame * scale))));
    }

    float frame = 0;
};

TEST_F(TimerPoolTest, ADelayFiresAtTheFirstPassWhoseScaledTimeReachesIt) {
    struct Row {
        float delay, scale;
    };
    // Delays chosen off the frame grid, so that the expected pass does not hang on a rounding.
    const Row rows[] = {{0.3f, 1}, {0.3f, 2}, {0.51f, 0.5f}, {0, 1}, {-1, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "delay " << row.delay << " scale " << row.scale);
        // The scale is set before the call is queued, so the whole delay runs at one scale and
        // Expected can use a single factor.
        Time::SetTimeScale(row.scale);
        Bound ticker = BindBehaviour("Ticker", "a");
        Pool().Invoke(Method(ticker, "Tick"), ticker.Managed(), row.delay);
        std::string calls;
        EXPECT_EQ(FramesUntilCalled(200, &calls), Expected(row.delay, row.scale));
        EXPECT_EQ(calls, "a.Tick");
        // A one-shot entry leaves the queue with its call. Were it still listed, it could fire
        // again in a later row.
        EXPECT_FALSE(Pool().IsInvoking(ticker.Managed()));
        Destroy(ticker.object.Get());
    }
    Time::SetTimeScale(1);
}

TEST_F(TimerPoolTest, AFrameWithTimeScaleZeroAdvancesNothing) {
    Bound ticker = BindBehaviour("Ticker", "a");
    Pool().Invoke(Method(ticker, "Tick"), ticker.Managed(), 0.1f);
    // The call is queued first and time stops before any frame has run, so the entry has gathered
    // nothing when the frozen frames begin.
    Time::SetTimeScale(0);
    Frames(100);
    EXPECT_EQ(TakeCalls(), "");
    Time::SetTimeScale(1);
    std::string calls;
    // The full delay is still to come after the hundred frozen frames, counted as if the call had
    // just been queued.
    EXPECT_EQ(FramesUntilCalled(50, &calls), Expected(0.1f, 1));
}

TEST_F(TimerPoolTest, RepeatsComeEveryRateFromTheLastCallAndRateZeroFiresOnce) {
    Bound ticker = BindBehaviour("Ticker", "a");
    Pool().InvokeRepeating(Method(ticker, "Tick"), ticker.Managed(), 0.1f, 0.3f);
    std::string calls;
    EXPECT_EQ(FramesUntilCalled(50, &calls), Expected(0.1f, 1));
    // The previous count ended on the frame of a call, so this one starts right there and measures
    // the rate, 0.3, instead of the first delay, 0.1.
    EXPECT_EQ(FramesUntilCalled(50, &calls), Expected(0.3f, 1));
    EXPECT_EQ(FramesUntilCalled(50, &calls), Expected(0.3f, 1));
    EXPECT_TRUE(Pool().IsInvoking(ticker.Managed(), Method(ticker, "Tick")));

    Bound once = BindBehaviour("Ticker", "b");
    // The first ticker would go on repeating and its calls would end the count below too early.
    Pool().CancelInvoke(ticker.Managed());
    Pool().InvokeRepeating(Method(once, "Tick"), once.Managed(), 0.1f, 0);
    EXPECT_EQ(FramesUntilCalled(50, &calls), Expected(0.1f, 1));
    EXPECT_EQ(calls, "b.Tick");
    EXPECT_FALSE(Pool().IsInvoking(once.Managed()));
    Frames(60);
    EXPECT_EQ(TakeCalls(), "");
}

TEST_F(TimerPoolTest, ACallQueuedDuringAPassWaitsForTheNextFrame) {
    Bound ticker = BindBehaviour("Ticker", "a");
    // A delay of 0 is due at the next pass, and the method that runs in it queues Tock while the
    // pool is still walking its list.
    Pool().Invoke(Method(ticker, "QueueTock"), ticker.Managed(), 0);
    Frames(1);
    EXPECT_EQ(TakeCalls(), "a.QueueTock"); // Tock was queued with no delay, in this frame's pass
    Frames(1);
    EXPECT_EQ(TakeCalls(), "a.Tock");
}

TEST_F(TimerPoolTest, AnEntryCancelledDuringAPassIsNotCalledThoughDueAndStillCountsAsQueuedUntilItsEnd) {
    Bound ticker = BindBehaviour("Ticker", "a");
    Pool().Invoke(Method(ticker, "Tock"), ticker.Managed(), 0);
    Pool().Invoke(Method(ticker, "CancelTock"), ticker.Managed(), 0); // visited first: the walk goes backwards
    Frames(1);
    EXPECT_EQ(TakeCalls(), "a.CancelTock:True");
    // The hold on the cancelled entry ends with the pass, so from outside it no longer counts as
    // queued.
    EXPECT_FALSE(Pool().IsInvoking(ticker.Managed()));
    Frames(5);
    EXPECT_EQ(TakeCalls(), "");
}

TEST_F(TimerPoolTest, CancelByMethodTakesTheFirstQueuedEntryWhateverItsObject) {
    Bound a = BindBehaviour("Ticker", "a"), b = BindBehaviour("Ticker", "b");
    HotMethod* tick = Method(a, "Tick");
    ASSERT_EQ(tick, Method(b, "Tick")); // one class, one method
    // The order of these two calls decides the result: a's entry is first in the list, so it is
    // the one cancelled below.
    Pool().Invoke(tick, a.Managed(), 0.1f);
    Pool().Invoke(tick, b.Managed(), 0.1f);
    Pool().CancelInvoke(tick);
    EXPECT_FALSE(Pool().IsInvoking(a.Managed(), tick));
    EXPECT_TRUE(Pool().IsInvoking(b.Managed(), tick));
    Frames(20);
    EXPECT_EQ(TakeCalls(), "b.Tick");
    // Nothing queued: cancelling does nothing; a null method is ignored everywhere.
    Pool().CancelInvoke(tick);
    // The cast picks the overload. A bare nullptr would fit the method and the object version
    // equally well and would not compile.
    Pool().CancelInvoke(static_cast<HotMethod*>(nullptr));
    // This must add no entry at all, or the check for an empty list below would fail.
    Pool().Invoke(nullptr, a.Managed(), 0);
    EXPECT_FALSE(Pool().IsInvoking(a.Managed(), nullptr));
    EXPECT_TRUE(Pool().invokeInfoList.empty());
}

TEST_F(TimerPoolTest, TwoCancelsByMethodDuringAPassCancelTwoEntries) {
    Bound a = BindBehaviour("Ticker", "a"), b = BindBehaviour("Ticker", "b"), c = BindBehaviour("Ticker", "c");
    Pool().Invoke(Method(a, "Tock"), a.Managed(), 0.1f);
    Pool().Invoke(Method(b, "Tock"), b.Managed(), 0.1f);
    // c is due at once while a and b still wait. Cancelled entries stay listed until the pass
    // ends, so the second cancel has to pass over the one already marked and reach the other.
    Pool().Invoke(Method(c, "CancelTockTwice"), c.Managed(), 0);
    Frames(1);
    EXPECT_FALSE(Pool().IsInvoking(a.Managed()));
    EXPECT_FALSE(Pool().IsInvoking(b.Managed()));
    Frames(20);
    // The log stays empty although CancelTockTwice ran in the first frame, so that method itself
    // must record nothing.
    EXPECT_EQ(TakeCalls(), "");
}

TEST_F(TimerPoolTest, CancelByObjectTakesAllItsEntriesAndNoOther) {
    Bound a = BindBehaviour("Ticker", "a"), b = BindBehaviour("Ticker", "b");
    Pool().Invoke(Method(a, "Tick"), a.Managed(), 0.1f);
    Pool().Invoke(Method(a, "Tock"), a.Managed(), 0.1f);
    // b's entry has the same method as one of a's, so its survival shows that the object is
    // compared and not the method.
    Pool().Invoke(Method(b, "Tock"), b.Managed(), 0.1f);
    Pool().CancelInvoke(a.Managed());
    EXPECT_FALSE(Pool().IsInvoking(a.Managed()));
    Frames(20);
    EXPECT_EQ(TakeCalls(), "b.Tock");
}

TEST_F(TimerPoolTest, EntriesOfDestroyedBehavioursAreDroppedWithoutACall) {
    Bound ticker = BindBehaviour("Ticker", "a");
    Pool().Invoke(Method(ticker, "Tick"), ticker.Managed(), 0);
    // The adapter goes before any frame has run, while the entry is already due at the next pass.
    DestroyImmediate(ticker.adapter.Get());
    Frames(3);
    EXPECT_EQ(TakeCalls(), "");
    EXPECT_TRUE(Pool().invokeInfoList.empty());
}

TEST_F(TimerPoolTest, EntriesOfADroppedDomainAreDroppedWithoutACallAndTheNextDomainsRun) {
    Bound old = BindBehaviour("Ticker", "old");
    Pool().InvokeRepeating(Method(old, "Tick"), old.Managed(), 0, 0);
    Frames(1);
    EXPECT_EQ(TakeCalls(), "old.Tick");
    ScriptHostManager::set_appdomain(nullptr);
    // The fixture is loaded after the old domain is cleared and before the next bind. The method
    // is then looked up anew through `next`, since the old one belonged to the dropped domain.
    LoadFixture();
    Bound next = BindBehaviour("Ticker", "next");
    Pool().Invoke(Method(next, "Tock"), next.Managed(), 0);
    Frames(3);
    EXPECT_EQ(TakeCalls(), "next.Tock");
    EXPECT_TRUE(Pool().invokeInfoList.empty());
}

TEST_F(TimerPoolTest, AFailingHotMethodEndsThePassAndTheRestWaitsForTheNextFrame) {
    Bound x = BindBehaviour("Ticker", "x"), y = BindBehaviour("Ticker", "y");
    Pool().Invoke(Method(x, "Tick"), x.Managed(), 0);
    Pool().Invoke(Method(y, "Fail"), y.Managed(), 0); // visited first
    Frames(1);
    EXPECT_EQ(TakeCalls(), "");
    EXPECT_EQ(Pool().invokeInfoList.size(), 1u); // the failed one-shot is gone, x waits
    Frames(1);
    EXPECT_EQ(TakeCalls(), "x.Tick");
}

TEST_F(TimerPoolTest, ACancelMadeBeforeAFailureHoldsUntilTheNextCompletePass) {
    Bound x = BindBehaviour("Ticker", "x"), y = BindBehaviour("Ticker", "y");
    Pool().Invoke(Method(x, "Tock"), x.Managed(), 0);
    Pool().Invoke(Method(y, "CancelTockThenFail"), y.Managed(), 0); // visited first
    Frames(1);
    EXPECT_EQ(TakeCalls(), "y.CancelTockThenFail");
    // x's Tock was not visited; its cancellation waits, and it still counts as queued.
    EXPECT_TRUE(Pool().IsInvoking(x.Managed(), Method(x, "Tock")));
    Frames(1);
    EXPECT_EQ(TakeCalls(), ""); // due in this pass, but cancelled
    EXPECT_TRUE(Pool().invokeInfoList.empty());
    // The cancellation kept over the broken pass is used up once a complete pass has run, so it
    // cannot hit a Tock queued later.
    EXPECT_TRUE(Pool().tempRemoveList.empty());
    EXPECT_FALSE(Pool().interiorFor);
}

TEST_F(TimerPoolTest, ThePoolIsRemadeOnItsOwnObjectWhenDestroyed) {
    // The test keeps the id and not a reference, because the object behind a reference would be
    // gone after the frame below.
    int first = Pool().GetInstanceID();
    EXPECT_EQ(Pool().sceneObject().name, "ILInvokePool");
    Destroy(&Pool().sceneObject());
    Frames(1);
    EXPECT_NE(Pool().GetInstanceID(), first);
    EXPECT_EQ(Pool().sceneObject().name, "ILInvokePool");
}

} // namespace
} // namespace garrison::testing
