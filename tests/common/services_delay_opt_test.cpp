/*
 * Checks two services that work frame by frame: a queue that runs delayed calls within a time
 * budget, and a listener that turns the back key into a quit request. The queue tests add calls to
 * DelayOptManager::Inst() and advance the world with Frames, which is when the calls run. The
 * manager sits on a scene object and may be destroyed, even by one of its own calls, after which
 * Inst() supplies a new one. The key tests inject a press and a release and count the calls that
 * reach the static channelQuit hook.
 */
#include "common/delay_opt_manager.h"
#include "common/esc_key_listening.h"

#include "engine/platform/input.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace garrison {
namespace {

using DelayOptManagerTest = testing::WorldTest;

TEST_F(DelayOptManagerTest, BudgetOfThirtyMillisecondsSpreadsCallsOverFrames) {
    DelayOptManager& mgr = DelayOptManager::Inst();
    EXPECT_EQ(mgr.sceneObject().name, "DelayOptMgr");
    int ran = 0;
    // After one call 20 ms are used, within the budget; after two it is 40 ms, past it. So two
    // calls run per frame and ten calls need five frames.
    for (int i = 0; i < 10; ++i)
        mgr.AddDelayOptFunction([&] {
            // Busy for 20 ms of the monotonic clock (a sleep may overshoot by more than the budget's slack).
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
            while (std::chrono::steady_clock::now() < until) {
            }
            ++ran;
        });
    Frames(1);
    EXPECT_EQ(ran, 2);
    // The time used is set back before the next frame, which would otherwise start with its budget
    // already spent.
    EXPECT_EQ(mgr.curTime, 0);
    Frames(1);
    EXPECT_EQ(ran, 4);
    Frames(3);
    EXPECT_EQ(ran, 10);
    // The queue is empty by now, and the manager must have switched itself off.
    Frames(1);
    EXPECT_FALSE(mgr.enabled());
}

TEST_F(DelayOptManagerTest, CallsRunInOrderWithTheirDataAndMayQueueMore) {
    DelayOptManager& mgr = DelayOptManager::Inst();
    std::vector<std::string> order;
    mgr.AddDelayOptFunction([&](Value v) { order.push_back("data " + std::to_string(v.AsInt())); }, Value(7));
    mgr.AddDelayOptFunction([&] {
        order.push_back("second");
        // Joins the end of the queue while it is being worked through and still runs in this
        // frame, as hardly any budget is used.
        DelayOptManager::Inst().AddDelayOptFunction([&] { order.push_back("queued while running"); });
    });
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"data 7", "second", "queued while running"}));
}

TEST_F(DelayOptManagerTest, AFailedCallLeavesTheRestForLaterFrames) {
    DelayOptManager& mgr = DelayOptManager::Inst();
    int ran = 0;
    const int errorsBefore = World::Get().ErrorCount();
    mgr.AddDelayOptFunction([] { throw std::runtime_error("broken call"); });
    mgr.AddDelayOptFunction([&] { ++ran; });
    Frames(1);
    EXPECT_EQ(World::Get().ErrorCount(), errorsBefore + 1);
    // An exception leaves the call early, so the counter must be set back on that path as well.
    EXPECT_EQ(mgr.curTime, 0);
    Frames(1);
    EXPECT_EQ(ran, 1);
}

TEST_F(DelayOptManagerTest, ClearAllFunctionDropsQueuedCalls) {
    DelayOptManager& mgr = DelayOptManager::Inst();
    int ran = 0;
    mgr.AddDelayOptFunction([&] { ++ran; });
    mgr.ClearAllFunction();
    EXPECT_FALSE(mgr.enabled());
    Frames(2);
    EXPECT_EQ(ran, 0);
    mgr.AddDelayOptFunction([&] { ++ran; });
    // Clearing switched the manager off, so adding has to switch it on again or the new call would
    // never run.
    EXPECT_TRUE(mgr.enabled());
    Frames(1);
    EXPECT_EQ(ran, 1);
}

// Set from inside a call; a global, as the call's own captures are what the test watches.
std::weak_ptr<int> g_callState;
// Also global: had the call's captures been freed, writing through a captured reference would
// itself touch freed memory.
bool g_callStateGoneDuringCall = false;

// A call may end the manager that runs it, and a scene load frees it at once: the call's own state must live
// until the call returns, and the calls queued behind it go with the manager.
TEST_F(DelayOptManagerTest, ACallMayEndTheManagerThatRunsIt) {
    DelayOptManager& mgr = DelayOptManager::Inst();
    auto state = std::make_shared<int>(1);
    g_callState = state;
    g_callStateGoneDuringCall = false;
    mgr.AddDelayOptFunction([state] {
        DestroyImmediate(&DelayOptManager::Inst().sceneObject());
        // Forces the destroyed manager to be freed now, while its call is still running.
        HandleTable::ReclaimAllDestroyed();
        g_callStateGoneDuringCall = g_callState.expired();
    });
    // Leaves the queued call as the sole owner, so g_callState expires exactly when the call's
    // captures are freed.
    state.reset();
    int later = 0;
    mgr.AddDelayOptFunction([&later] { ++later; });
    Frames(2);
    EXPECT_FALSE(g_callStateGoneDuringCall);
    EXPECT_TRUE(g_callState.expired());
    EXPECT_EQ(later, 0);
    // Inst() makes a new manager here, which must not inherit the old one's queue.
    EXPECT_EQ(DelayOptManager::Inst().PendingCount(), 0u);
}

TEST_F(DelayOptManagerTest, ManagerEndsWithItsScene) {
    Handle<DelayOptManager> first = HandleOf(&DelayOptManager::Inst());
    DestroyImmediate(&first->sceneObject());
    EXPECT_NE(&DelayOptManager::Inst(), nullptr);
    EXPECT_TRUE(HandleOf(&DelayOptManager::Inst()));
}

class EscKeyListeningTest : public testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Input::Install();
        // The channel manager installs its quit request by name.
        TypeInfo::Find("EscKeyListening")->FindField("channelQuit")->Set(Value(), ToValue(std::function<void()>([this] {
                                                                             ++quits;
                                                                         })));
        listener = SceneObject::Create("Channel")->AddComponent<EscKeyListening>();
    }
    void TearDown() override {
        // The hook captures `this` and must not outlive the fixture.
        EscKeyListening::channelQuit = nullptr;
        WorldTest::TearDown();
    }
    // Press and release get a frame each, so the next PressBack counts as a new press.
    void PressBack() {
        Input::InjectKey(KeyCode::Escape, true);
        Frames(1);
        Input::InjectKey(KeyCode::Escape, false);
        Frames(1);
    }
    int quits = 0;
    Handle<EscKeyListening> listener;
};

TEST_F(EscKeyListeningTest, BackKeyAsksTheChannelToQuitOutsideLoading) {
    PressBack();
    EXPECT_EQ(quits, 1);
    Frames(1);
    EXPECT_EQ(quits, 1);

    Scene& loading = World::Get().NewScene("Loading");
    World::Get().SetActiveScene(loading);
    // The same press as before, but with a scene named "Loading" active it must leave the count at
    // 1.
    PressBack();
    EXPECT_EQ(quits, 1);
}

TEST_F(EscKeyListeningTest, DoublePressPausesAndResetRestores) {
    listener->SetEnabled(false); // only the double-press form below
    // A scale other than the usual 1 tells restoring the saved value apart from setting a default.
    // 0.5 is exact in floating point, so the equality checks hold.
    Time::SetTimeScale(0.5f);
    PressBack();
    listener->ListenEscKey();
    EXPECT_EQ(listener->pressCount, 1);
    EXPECT_EQ(quits, 0);
    PressBack();
    listener->ListenEscKey();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(listener->isShow);
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(listener->backUpTimeScele, 0.5f);
    listener->ResetKeyValue();
    EXPECT_EQ(Time::timeScale(), 0.5f);
    EXPECT_EQ(listener->pressCount, 0);
    EXPECT_FALSE(listener->isShow);
}

} // namespace
} // namespace garrison
