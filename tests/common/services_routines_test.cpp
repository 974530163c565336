/*
 * Runs the timed services frame by frame and checks what has happened just before and just after
 * each deadline. Frames advances the world by steps of 1/45 s, so the frame counts are chosen to
 * fall clearly on either side of a delay, such as 20 and 25 frames around 0.5 s. The EnumCoroutine
 * tests share one host object that owns the routines; Delay, DelayDestroy and UidDebug are
 * components that act on their own object.
 */
#include "common/delay.h"
#include "common/delay_destroy.h"
#include "common/enum_coroutine.h"
#include "common/uid_debug.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

namespace garrison {
namespace {

using ServicesRoutinesTest = testing::WorldTest;

// The host's object lives in the persistent scene, so that changing scenes does not take it and
// its running routines away.
TEST_F(ServicesRoutinesTest, HostIsPersistentAndCreatedOnce) {
    EnumCoroutine& host = EnumCoroutine::Instance();
    EXPECT_EQ(&EnumCoroutine::Instance(), &host);
    EXPECT_EQ(host.sceneObject().name, "EnumCoroutine");
    EXPECT_EQ(host.sceneObject().scene(), &World::Get().PersistentScene());
}

TEST_F(ServicesRoutinesTest, DelayActionRunsAtOnceOrAfterGameTime) {
    int ran = 0;
    // A negative delay runs the action inside the call, before any frame.
    EnumCoroutine::Instance().DelayAction([&] { ++ran; }, -1);
    EXPECT_EQ(ran, 1);
    EnumCoroutine::Instance().DelayAction(nullptr, 0); // nothing to run; its routine ends after one wait
    EnumCoroutine::Instance().DelayAction([&] { ++ran; }, 0.5f);
    EXPECT_EQ(ran, 1);
    Frames(20); // 20 / 45 s
    EXPECT_EQ(ran, 1);
    // 25 frames are 0.56 s in all, so the 0.5 s delay has now passed.
    Frames(5);
    EXPECT_EQ(ran, 2);
    // Leaves time for routines to finish after their last action. A count of 0 then shows that
    // none stays suspended, including the one that had nothing to run.
    Frames(2);
    EXPECT_EQ(Routines::SuspendedCount(), 0u);
}

TEST_F(ServicesRoutinesTest, DelayStopsWhileTimeIsFrozen) {
    int ran = 0;
    EnumCoroutine::Instance().DelayAction([&] { ++ran; }, 0.1f);
    // The delay counts scaled time. 30 frames would be 0.67 s at normal speed, over six times the
    // delay, yet none of it counts at scale 0; the wait goes on once the scale is 1 again.
    Time::SetTimeScale(0);
    Frames(30);
    EXPECT_EQ(ran, 0);
    Time::SetTimeScale(1);
    Frames(10);
    EXPECT_EQ(ran, 1);
}

// The arguments after the two ends are the duration, 1 s, and then the wait before it, 0.5 s. At
// least 40 values confirm that order, as a tween of 0.5 s would give only about 23.
TEST_F(ServicesRoutinesTest, VectorTweenStartsAtBeginAndMayPassTheEnd) {
    std::vector<Vector3> values;
    int completed = 0;
    size_t valuesAtCompletion = 0;
    EnumCoroutine::Instance().ToScale(
        {0, 0, 0}, {1, 2, -1}, 1.0f, 0.5f, [&](Vector3 v) { values.push_back(v); },
        [&] {
            ++completed;
            // Noted at completion and compared at the end, to show that no value is handed out
            // after the completion callback.
            valuesAtCompletion = values.size();
        });
    Frames(20);
    EXPECT_TRUE(values.empty());
    Frames(100);
    ASSERT_EQ(completed, 1);
    EXPECT_EQ(valuesAtCompletion, values.size());
    ASSERT_GE(values.size(), 40u);
    // The step after the wait and the one at the end of that same frame both hand `begin`.
    EXPECT_EQ(values[0], Vector3(0, 0, 0));
    EXPECT_EQ(values[1], Vector3(0, 0, 0));
    // The first two values are equal, so growth is checked from index 2 on. The y and z checks
    // hold past the end too, as all three components are carried by the same factor.
    for (size_t i = 1; i < values.size(); ++i) {
        if (i > 1) EXPECT_GT(values[i].x, values[i - 1].x);
        EXPECT_FLOAT_EQ(values[i].y, 2 * values[i].x);
        EXPECT_FLOAT_EQ(values[i].z, -values[i].x);
    }
    EXPECT_GE(values.back().x, 1.0f);
    // One step is 1/45, about 0.022, so the tween passes the end by less than one step; the half
    // step extra allows for rounding. The value before it is still below 1, so the tween stops at
    // the first step that reaches the end.
    EXPECT_LT(values.back().x, 1.0f + 1.5f / 45);
    EXPECT_LT(values[values.size() - 2].x, 1.0f);
}

TEST_F(ServicesRoutinesTest, ColourTweenOfNoDurationHandsTheEnd) {
    std::vector<Color> values;
    bool completed = false;
    EnumCoroutine::Instance().ToColor(
        {1, 0, 0, 1}, {0, 0, 1, 0}, 0, 0, [&](Color c) { values.push_back(c); }, [&] { completed = true; });
    Frames(3);
    // Exactly one value, the end colour: with no duration the begin colour is never handed out.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], (Color{0, 0, 1, 0}));
    EXPECT_TRUE(completed);
}

TEST_F(ServicesRoutinesTest, HostStopsItsRoutines) {
    int updates = 0;
    bool completed = false;
    EnumCoroutine::Instance().ToScale(
        {0, 0, 0}, {1, 1, 1}, 1, 0, [&](Vector3) { ++updates; }, [&] { completed = true; });
    Frames(5);
    EXPECT_GT(updates, 0);
    EnumCoroutine::Instance().StopAllRoutines();
    const int before = updates;
    // 60 frames are 1.33 s, enough to finish the 1 s tween had it gone on. A stopped routine does
    // not call its completion callback either.
    Frames(60);
    EXPECT_EQ(updates, before);
    EXPECT_FALSE(completed);
}

TEST_F(ServicesRoutinesTest, DelayHidesAndShowsItsObjectOnce) {
    Handle<SceneObject> marker = SceneObject::Create("Marker");
    Handle<Delay> delay = marker->AddComponent<Delay>();
    // Adding the component hides the object at once, without waiting for a frame.
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_TRUE(delay->flag);
    Frames(40); // 0.89 s
    EXPECT_FALSE(marker->activeSelf());
    Frames(10);
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_FALSE(delay->flag);
    // Showing the object enables the component again, and that must not start another round of
    // hiding. Only a later switch off and on does so.
    Frames(60);
    EXPECT_TRUE(marker->activeSelf());

    // Enabled again later, it hides again.
    marker->SetActive(false);
    marker->SetActive(true);
    EXPECT_FALSE(marker->activeSelf());
}

TEST_F(ServicesRoutinesTest, DelayDestroyRemovesItsObjectAfterTwoSeconds) {
    Handle<SceneObject> effect = SceneObject::Create("Effect");
    effect->AddComponent<DelayDestroy>();
    Frames(85); // 1.89 s
    EXPECT_TRUE(effect);
    // 95 frames are 2.11 s. A handle turns false once its object is destroyed.
    Frames(10);
    EXPECT_FALSE(effect);
}

TEST_F(ServicesRoutinesTest, UidDebugStartsEmpty) {
    Handle<SceneObject> holder = SceneObject::Create("Debug");
    Handle<UidDebug> debug = holder->AddComponent<UidDebug>();
    debug->DebugUID = 42;
    debug->acount = "tester";
    // The first frame clears both fields, so values given right after AddComponent are lost.
    Frames(1);
    EXPECT_EQ(debug->DebugUID, 0);
    EXPECT_EQ(debug->acount, "");

    // The game code sets and reads the instance by name; this system never sets it.
    const FieldInfo& instance = *TypeInfo::Find("UidDebug")->FindField("Instance");
    // A static field takes an empty Value as its receiver.
    EXPECT_TRUE(instance.Get(Value()).IsNull());
    instance.Set(Value(), Value::OfObject(debug.Get()));
    EXPECT_EQ(UidDebug::Instance, debug);
    EXPECT_EQ(instance.Get(Value()).AsObject(), debug.Get());
    // The static member outlives the test, so it must not keep pointing at this test's component.
    UidDebug::Instance = nullptr;
}

} // namespace
} // namespace garrison
