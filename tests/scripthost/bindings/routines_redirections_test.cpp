// Routines and delayed calls started by a hot behaviour from C#: run on its adapter, recorded in the adapter's
// routine list, stopped by handle and all together; delayed calls through the timer pool.

#include "bindings_fixture.h"

#include "common/enum_coroutine.h"

namespace garrison::testing {
namespace {

// Exercises routines and delayed calls that a hot Runner object starts from C#. SetUp binds a
// Runner to an adapter and zeroes two static counters, which the tests read back to see how often
// hot code has run. Routine tests compare the steps counter with the adapter's list of recorded
// handles, since a routine can stop while its handle stays listed. Timer tests queue calls, run
// frames and then ask what is still pending. A routine's first step runs inside its start call, so
// counts begin at one before any frame.
class RoutineRedirections : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        adapter = Runner("Runner");
        hot = adapter->ILInstance();
        // Static fields belong to the class and not to the new Runner object, so they are set
        // explicitly for each test.
        SetStatic("steps", 0);
        SetStatic("ticks", 0);
    }
    Handle<HotBehaviourAdapter> Runner(const std::string& name) {
        Handle<SceneObject> object = SceneObject::Create(name);
        return Adapt(*object, "Runner");
    }
    // Without a param the field step reads the value; SetStatic passes one, which turns the same
    // step into a write.
    static int Static(const std::string& field) {
        auto steps = std::array{InvokeStack{.Name = field, .invokeType = InvokeType::Field}};
        return static_cast<int>(ScriptHostManager::Invoke(std::string_view("Runner"), steps).AsInt());
    }
    static void SetStatic(const std::string& field, int value) {
        auto steps = std::array{InvokeStack{.Name = field, .invokeType = InvokeType::Field, .param = Params({value})}};
        ScriptHostManager::Invoke(std::string_view("Runner"), steps);
    }
    // A list not yet made counts as zero here, so tests that care whether it exists check the
    // pointer itself.
    size_t Recorded() const { return adapter->listCoroutine ? adapter->listCoroutine->size() : 0; }

    Handle<HotBehaviourAdapter> adapter;
    Value hot;
};

TEST_F(RoutineRedirections, StartsAreRecordedAndStopsByHandleAndAllRemoveThem) {
    EXPECT_FALSE(adapter->listCoroutine) << "made on first use";
    Value first = Call(hot, "StartLoop");
    Value second = Call(hot, "StartLoop");
    EXPECT_EQ(Recorded(), 2u);
    EXPECT_EQ(Static("steps"), 2) << "the first step runs inside the start";
    Frames(1);
    EXPECT_EQ(Static("steps"), 4);

    // Both loops have run two steps, four in all. With the first stopped, the next frame adds only
    // one, giving five.
    Call(hot, "StopHandle", {first});
    EXPECT_EQ(Recorded(), 1u);
    EXPECT_EQ(adapter->listCoroutine->front(), FromValue<RoutineHandle>(second));
    Frames(1);
    EXPECT_EQ(Static("steps"), 5) << "only the second goes on";

    Call(hot, "StopAll");
    EXPECT_EQ(Recorded(), 0u);
    Frames(2);
    EXPECT_EQ(Static("steps"), 5);
}

TEST_F(RoutineRedirections, StartFormsByNameWithAValueAndFromAnEnumerator) {
    Call(hot, "StartNamed", {"seven"});
    EXPECT_EQ(Static("steps"), 0);
    auto note = std::array{InvokeStack{.Name = "note", .invokeType = InvokeType::Field}};
    // Read before any frame has run, so the value must have reached the routine within the start
    // call.
    EXPECT_EQ(ScriptHostManager::Invoke(std::string_view("Runner"), note).AsString(), "seven");
    Call(hot, "StartEnumerator");
    EXPECT_EQ(Recorded(), 2u);
    EXPECT_EQ(Static("steps"), 1);
}

// Stopping by enumerator ends the routine but leaves its entry in the list, so the recorded count
// is not the number of running routines.
TEST_F(RoutineRedirections, AStopByEnumeratorKeepsTheHandleUntilStopAll) {
    Call(hot, "StartKept");
    Call(hot, "StopKept");
    EXPECT_EQ(Recorded(), 1u);
    Frames(2);
    EXPECT_EQ(Static("steps"), 1) << "stopped";
    Call(hot, "StopAll");
    EXPECT_EQ(Recorded(), 0u);
}

TEST_F(RoutineRedirections, ARoutineStartedOnANativeBehaviourRunsThereUnrecorded) {
    Handle<SceneObject> object = SceneObject::Create("Native");
    Handle<EnumCoroutine> native = object->AddComponent<EnumCoroutine>();
    auto start = std::array{InvokeStack{.Name = "StartOn", .param = Params({Value::OfHandle(native)})}};
    Value handle = ScriptHostManager::Invoke(std::string_view("Runner"), start);
    RoutineHandle routine = FromValue<RoutineHandle>(handle);
    // Fatal when empty, because the next line dereferences the handle.
    ASSERT_TRUE(routine);
    EXPECT_EQ(routine->owner, native.Get());
    Frames(1);
    // One step inside the start and one in the frame. The Runner's adapter has no list because the
    // routine belongs to the native behaviour.
    EXPECT_EQ(Static("steps"), 2);
    EXPECT_FALSE(adapter->listCoroutine);
}

TEST_F(RoutineRedirections, AStartByAMissingNameFailsAndRecordsNothing) {
    try {
        Call(hot, "StartMissing");
        FAIL() << "no failure";
    } catch (const ManagedError& e) {
        EXPECT_EQ(e.TypeName(), "System.NullReferenceException");
    }
    EXPECT_EQ(Recorded(), 0u);
}

// The counter is held by reference, so it must outlive every frame in which the routine runs.
Routine CountFrames(int& frames) {
    for (;;) {
        ++frames;
        co_await NextFrame();
    }
}

TEST_F(RoutineRedirections, StopAllLeavesRoutinesItDidNotStart) {
    int own = 0;
    adapter->StartRoutine(CountFrames(own)); // the adapter's own, not started from C#
    Call(hot, "StopAll");
    // A stop-all with nothing recorded does not create the list either.
    EXPECT_FALSE(adapter->listCoroutine);
    Frames(2);
    // One count at the start and one in each of two frames.
    EXPECT_EQ(own, 3) << "still running";

    Call(hot, "StartLoop");
    Call(hot, "StopAll");
    Frames(1);
    EXPECT_EQ(own, 4) << "a stop-all of the recorded routines leaves it running too";
    EXPECT_EQ(Static("steps"), 1);
}

TEST_F(RoutineRedirections, DelayedCallsGoThroughTheTimerPool) {
    Call(hot, "Later", {"Tick", 0.0f});
    // Still pending after the call returns, so even a zero delay does not run the method at once.
    EXPECT_TRUE(Call(hot, "Pending", {"Tick"}).AsBool());
    EXPECT_FALSE(Call(hot, "Pending", {"NoSuchMethod"}).AsBool());
    EXPECT_TRUE(Call(hot, "AnyPending").AsBool());
    Frames(3);
    EXPECT_EQ(Static("ticks"), 1);
    EXPECT_FALSE(Call(hot, "AnyPending").AsBool());

    Call(hot, "Every", {"Tick", 0.0f, 0.0f});
    Call(hot, "Later", {"Tock", 5.0f});
    // An unknown name acts differently in the two calls: Pending answers false for it, while
    // Cancel drops both the repeating Tick and the delayed Tock.
    Call(hot, "Cancel", {"NoSuchMethod"}); // no such method: every call of the receiver
    EXPECT_FALSE(Call(hot, "AnyPending").AsBool());
}

TEST_F(RoutineRedirections, RepeatingCallsWaitTheirDelayThenRepeatAtTheirRate) {
    Frames(1); // the process's first frame is frame 0 and would count as the frame of queueing
    Call(hot, "Every", {"Tick", 0.0f, 0.0001f}); // due at once, then every frame
    Call(hot, "Every", {"Tock", 1000.0f, 0.0001f}); // not due within the test, though its rate is
    // A frame of 1/45 s spans over 200 periods of 0.0001 s, yet four frames give four calls:
    // missed periods are not made up.
    Frames(4);
    EXPECT_EQ(Static("ticks"), 4) << "one call in each frame after it was queued; Tock never";
    EXPECT_TRUE(Call(hot, "Pending", {"Tick"}).AsBool()) << "a repeating call stays queued";
}

// Both Runners queue Tock, the first one earlier. The cancel made by the second therefore removes
// the first one's entry and leaves its own pending, until its CancelAll clears that.
TEST_F(RoutineRedirections, CancelByNameCancelsTheEntryQueuedFirstWhoeverQueuedIt) {
    Value other = Runner("Other")->ILInstance();
    Call(hot, "Later", {"Tock", 5.0f});
    Call(other, "Later", {"Tock", 5.0f});
    Call(other, "Cancel", {"Tock"});
    EXPECT_FALSE(Call(hot, "Pending", {"Tock"}).AsBool());
    EXPECT_TRUE(Call(other, "Pending", {"Tock"}).AsBool());
    Call(other, "CancelAll");
    EXPECT_FALSE(Call(other, "AnyPending").AsBool());
}

} // namespace
} // namespace garrison::testing
