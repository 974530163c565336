/*
 * Checks coroutines that a Behaviour owns and the frame loop resumes: when steps run, how waits
 * end, and what stopping, destroying and throwing do. The routines append to one shared trace, and
 * the tests compare it after a known number of frames, so both the order and the timing of steps
 * show. StartRoutine runs a routine up to its first suspension, which means entries can appear
 * before any frame has run. Frames last 1/45 s.
 */
#include "world_fixture.h"

#include <string>
#include <vector>

namespace garrison::testing {
namespace {

std::vector<std::string> trace;

class Host : public Behaviour {};

// Writes one entry a frame, the first inside the start call, and the end mark after count
// suspensions. The name is taken by value because the coroutine outlives the call; a reference to
// a temporary would dangle after the first wait.
Routine Steps(std::string name, int count) {
    for (int i = 0; i < count; ++i) {
        trace.push_back(name + std::to_string(i));
        co_await NextFrame();
    }
    trace.push_back(name + ".end");
}

Routine Sleeper(std::string name, double seconds) {
    co_await WaitSeconds(seconds);
    trace.push_back(name);
}

Routine RealSleeper(std::string name, double seconds) {
    co_await WaitRealSeconds(seconds);
    trace.push_back(name);
}

Routine Outer() {
    trace.push_back("outer.before");
    co_await Steps("inner", 2);
    trace.push_back("outer.after");
}

class Routines_ : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The trace is shared by all tests here, so it has to start empty.
        trace.clear();
        object = SceneObject::Create("host");
        host = object->AddComponent<Host>();
    }
    Handle<SceneObject> object;
    Handle<Host> host;
};

TEST_F(Routines_, TheFirstStepRunsInsideTheStartCall) {
    host->StartRoutine(Steps("a", 2));
    EXPECT_EQ(trace, (std::vector<std::string>{"a0"}));
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"a0", "a1"}));
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"a0", "a1", "a.end"}));
}

TEST_F(Routines_, NestedRoutinesRunToTheEndBeforeTheirCallerGoesOn) {
    host->StartRoutine(Outer());
    // The inner routine needs two frames to end, and the outer one goes on after that; three
    // frames cover both.
    Frames(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"outer.before", "inner0", "inner1", "inner.end", "outer.after"}));
}

TEST_F(Routines_, ScaledWaitsStopAtTimeScaleZeroAndRealWaitsDoNot) {
    // Both first steps run at once and go to sleep before the time scale is changed.
    host->StartRoutine(Sleeper("scaled", 0.1));
    host->StartRoutine(RealSleeper("real", 0.1));
    Time::SetTimeScale(0);
    Frames(10); // 10/45 s of real time
    EXPECT_EQ(trace, (std::vector<std::string>{"real"}));
    Time::SetTimeScale(1);
    Frames(10);
    EXPECT_EQ(trace, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(Routines_, EqualWakeTimesResumeInTheOrderTheyWentToSleep) {
    // 0.05 s is 2.25 frames, so all three are due in the same frame. The names are out of
    // alphabetical order to show that the start order counts.
    for (const char* name : {"c", "a", "b"}) host->StartRoutine(Sleeper(name, 0.05));
    Frames(5);
    EXPECT_EQ(trace, (std::vector<std::string>{"c", "a", "b"}));
}

TEST_F(Routines_, RoutinesEndWithTheirOwnerWhetherDestroyedOrDeactivated) {
    host->StartRoutine(Steps("a", 100));
    Frames(2);
    object->SetActive(false);
    // Switching the object on again must not bring back the routine that ended when it was
    // switched off.
    object->SetActive(true);
    size_t seen = trace.size();
    Frames(3);
    EXPECT_EQ(trace.size(), seen) << "deactivation ends the object's routines";

    host->StartRoutine(Steps("b", 100));
    DestroyImmediate(object.Get());
    seen = trace.size();
    Frames(3);
    EXPECT_EQ(trace.size(), seen) << "destruction ends them";
    // No suspended coroutine may be left over once its owner is gone.
    EXPECT_EQ(Routines::SuspendedCount(), 0u);
}

Routine StopsItself(Behaviour& owner, RoutineHandle* self) {
    trace.push_back("before");
    // The first step runs inside StartRoutine, before the caller has stored the returned handle.
    // Waiting a frame makes sure that self points to a filled handle.
    co_await NextFrame();
    // Stopping itself does not cut the running step short; it takes effect at the next co_await,
    // so the entry after this call is written and the last one is not.
    owner.StopRoutine(*self);
    trace.push_back("rest of the step runs");
    co_await NextFrame();
    trace.push_back("never");
}

TEST_F(Routines_, ARoutineThatStopsItselfEndsAtItsNextSuspension) {
    RoutineHandle handle;
    handle = host->StartRoutine(StopsItself(*host, &handle));
    Frames(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"before", "rest of the step runs"}));
    EXPECT_TRUE(handle->finished);
}

Routine StopsAllOfItsOwner(Behaviour& owner) {
    co_await NextFrame();
    owner.StopAllRoutines();
    trace.push_back("stopper goes on to its suspension");
    co_await NextFrame();
    trace.push_back("never");
}

TEST_F(Routines_, StoppingAllRoutinesFromInsideOneStopsTheOthersAtOnce) {
    // Started first and so resumed first: it stops the other routine before that one can write
    // "other1".
    host->StartRoutine(StopsAllOfItsOwner(*host));
    host->StartRoutine(Steps("other", 100));
    Frames(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"other0", "stopper goes on to its suspension"}));
}

Routine DestroysItsOwner(SceneObject& object) {
    co_await NextFrame();
    DestroyImmediate(&object);
    // Touches the trace but not the destroyed object, although the step itself runs on to its next
    // suspension.
    trace.push_back("after destroy");
    co_await NextFrame();
    trace.push_back("never");
}

TEST_F(Routines_, DestroyingTheOwnerFromInsideTheRoutineIsSafe) {
    host->StartRoutine(DestroysItsOwner(*object));
    Frames(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"after destroy"}));
    EXPECT_FALSE(object);
}

Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("boom");
}

TEST_F(Routines_, AnEscapedErrorIsCountedAndEndsOnlyThatRoutine) {
    int before = World::Get().ErrorCount();
    host->StartRoutine(Throws());
    host->StartRoutine(Steps("survivor", 3));
    // The error comes out in the first frame. The survivor needs three frames for its end mark, so
    // it must have gone on after the failure.
    Frames(4);
    EXPECT_EQ(World::Get().ErrorCount(), before + 1);
    EXPECT_EQ(trace.back(), "survivor.end");
}

Routine Waits(RoutineHandle other) {
    co_await WaitRoutine(other);
    trace.push_back("waiter");
}

TEST_F(Routines_, WaitingForAnotherRoutineGoesOnWhenItFinishesOrStops) {
    RoutineHandle worker = host->StartRoutine(Steps("w", 2));
    host->StartRoutine(Waits(worker));
    Frames(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"w0", "w1", "w.end", "waiter"}));

    trace.clear();
    RoutineHandle endless = host->StartRoutine(Steps("e", 100));
    host->StartRoutine(Waits(endless));
    Frames(1);
    host->StopRoutine(endless);
    // No frame runs between the stop and this check: stopping a routine resumes its waiter within
    // the call.
    EXPECT_EQ(trace.back(), "waiter");
}

// Starts a routine from one of its steps and records the frames it ran in.
class StepStarter : public Behaviour {
public:
    std::string step;
    std::vector<int> frames;
    void Start() override { Begin("Start"); }
    void Update() override { Begin("Update"); }
    void LateUpdate() override { Begin("LateUpdate"); }

private:
    void Begin(const std::string& now) {
        // Update and LateUpdate come round each frame, so a filled list blocks a second start.
        // Record writes its first entry inside StartRoutine, which closes this gate at once.
        if (now != step || !frames.empty()) return;
        StartRoutine(Record());
    }
    Routine Record() {
        frames.push_back(Time::frameCount());
        co_await NextFrame();
        frames.push_back(Time::frameCount());
    }
};

TEST_F(Routines_, NextFrameGoesOnInTheNextFrameWhicheverStepStartedTheRoutine) {
    Frames(1); // the loop's clock is running
    for (std::string step : {"Start", "Update", "LateUpdate"}) {
        Handle<SceneObject> o = SceneObject::Create(step);
        Handle<StepStarter> s = o->AddComponent<StepStarter>();
        // Set after AddComponent but before the first frame, in time for Start to compare it.
        s->step = step;
        Frames(3);
        ASSERT_EQ(s->frames.size(), 2u) << step;
        // A routine started in an early step must not be resumed by a later point of the same
        // frame, which would give a difference of 0.
        EXPECT_EQ(s->frames[1], s->frames[0] + 1) << step;
    }
}

TEST_F(Routines_, WaitUntilIsPolledOnceAFrame) {
    int polls = 0;
    bool ready = false;
    // The coroutine reaches its captures through this lambda object, so the lambda is kept in a
    // variable that outlives the routine; calling a temporary would leave them dangling.
    auto body = [&]() -> Routine {
        co_await WaitUntil([&] {
            ++polls;
            return ready;
        });
        trace.push_back("ready");
    };
    host->StartRoutine(body());
    Frames(3);
    // The start call and three frames together make exactly three polls.
    EXPECT_EQ(polls, 3);
    ready = true;
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"ready"}));
}

} // namespace
} // namespace garrison::testing
