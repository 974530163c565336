/*
 * Checks the tween system on a clock of fixed frames: easing curves, loops, delays, direction and
 * control calls, ids, killing, paths, shakes and access through reflection. A tween reads its
 * start through a getter, writes through a setter and is stepped by the frame loop, so a test sets
 * one up, runs a number of frames and compares values and callback counts. Unless auto-kill is
 * turned off, a tween leaves the active list on completing, which several tests confirm through
 * TotalActiveTweens. The tweens are global, so the fixture clears them around each test.
 */
#include "world_fixture.h"

#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/tween/tween_path.h"
#include "engine/tween/tweens.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace garrison::testing {
namespace {

// Frames of the fast loop are exactly 1/45 s.
constexpr float kFrame = 1.0f / 45.0f;
// Rounds to the nearest frame, because the division may come out just below a whole number: 0.4 s
// is 18 frames and must not be cut to 17. Multiples of 0.2 s are whole frames, which is why most
// tests use them.
int FramesFor(float seconds) {
    return static_cast<int>(std::lround(seconds / kFrame));
}

class TweenTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Tweens::Clear();
        // The loop's first frame ever has no length; run it so every frame below is 1/45 s.
        Frames(1);
        // Puts the clock back to its start after the warm-up frame, so that tests can compare
        // Time::time() with absolute times.
        Time::Reset();
    }
    void TearDown() override {
        // The callbacks refer to locals of the test body, which are gone by now, so no tween may
        // live on to be stepped again.
        Tweens::Clear();
        WorldTest::TearDown();
    }

    // A float that tweens read and write, counting the writes.
    struct Box {
        float value = 0;
        int writes = 0;
        // Getter and setter hold a pointer to this box, so it must not move or end while a tween
        // still uses it. Tests that make a box in a loop clear the tweens at the top of each pass
        // for that reason.
        std::function<float()> Getter() {
            return [this] { return value; };
        }
        std::function<void(float)> Setter() {
            return [this](float v) {
                value = v;
                ++writes;
            };
        }
    };

    static void RunSeconds(float seconds) { Frames(FramesFor(seconds)); }
};

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOne) {
    const TypeInfo* type = TypeInfo::Find("Ease");
    ASSERT_NE(type, nullptr);
    // Walks the constants known to reflection, so an ease added there is covered without a change
    // here. The ends are compared exactly: a curve that stops at 0.9999 would leave values short
    // of their target.
    for (const EnumConstant& c : type->constants) {
        auto e = static_cast<Ease>(c.value);
        EXPECT_EQ(ease::Evaluate(e, 0), 0) << c.name;
        EXPECT_EQ(ease::Evaluate(e, 1), 1) << c.name;
    }
}

TEST(Ease, MidpointsMatchTheirFormulas) {
    struct Row {
        Ease ease;
        float t, expected;
    };
    const float s = ease::kDefaultOvershoot;
    // The in-out curves are tested off centre where their halves differ in form: InOutCubic at
    // 0.25 is 4 * 0.25^3 = 0.0625. OutBounce at 0.5 lies on its second arc, 7.5625 * (0.5 -
    // 0.5454)^2 + 0.75, about 0.7656, and InBounce is one minus that.
    const Row rows[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InSine, 0.5f, 1 - std::cos(math::kPi / 4)},
        {Ease::OutSine, 0.5f, std::sin(math::kPi / 4)},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InExpo, 0.5f, 1.0f / 32},
        {Ease::OutExpo, 0.5f, 1 - 1.0f / 32},
        {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::InBack, 0.5f, 0.25f * ((s + 1) * 0.5f - s)},
        {Ease::OutBack, 0.5f, 1 - 0.25f * ((s + 1) * 0.5f - s)},
        {Ease::OutBounce, 0.5f, 7.5625f * (0.5f - 1.5f / 2.75f) * (0.5f - 1.5f / 2.75f) + 0.75f},
        {Ease::InBounce, 0.5f, 1 - (7.5625f * (0.5f - 1.5f / 2.75f) * (0.5f - 1.5f / 2.75f) + 0.75f)},
        {Ease::InOutBounce, 0.5f, 0.5f},
        {Ease::InOutElastic, 0.5f, 0.5f},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(ease::Evaluate(row.ease, row.t), row.expected, 1e-5f) << static_cast<int>(row.ease);
}

TEST(Ease, BackAndElasticOvershootAndALargerOvershootGoesFurther) {
    // Samples the curve at 101 points and keeps the largest value; anything above 1 is overshoot.
    auto peak = [](Ease e, float o) {
        float best = 0;
        for (int i = 0; i <= 100; ++i)
            best = std::max(best, ease::Evaluate(e, i / 100.0f, o));
        return best;
    };
    EXPECT_GT(peak(Ease::OutBack, ease::kDefaultOvershoot), 1.05f);
    EXPECT_GT(peak(Ease::OutBack, 4), peak(Ease::OutBack, ease::kDefaultOvershoot) + 0.1f);
    EXPECT_GT(peak(Ease::OutElastic, 1), 1.1f);
    // The in version overshoots at the other end: it dips below zero before it rises.
    EXPECT_LT(ease::Evaluate(Ease::InBack, 0.3f), 0);
}

TEST_F(TweenTest, ValueFollowsItsEaseAtChosenTimes) {
    struct Row {
        Ease ease;
        float at;
    };
    for (Row row :
         {Row{Ease::Linear, 0.2f}, Row{Ease::InQuad, 0.4f}, Row{Ease::OutCubic, 0.6f}, Row{Ease::InOutSine, 0.8f}}) {
        Tweens::Clear();
        Box box;
        Tweens::To(box.Getter(), box.Setter(), 10.0f, 1.0f)->SetEase(row.ease);
        // The chosen times are 9, 18, 27 and 36 of the tween's 45 frames, so no rounding enters.
        // InQuad at 0.4, for example, gives 10 * 0.16 = 1.6.
        Frames(FramesFor(row.at));
        EXPECT_NEAR(box.value, 10 * ease::Evaluate(row.ease, row.at), 1e-3f) << static_cast<int>(row.ease);
    }
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndVectorsAndColoursTweenPerChannel) {
    Vector3 v(0);
    Color c = Color::Black();
    // No ease is set here on purpose. Halfway through, OutQuad gives 0.75, so x is 3 and y is -6,
    // whereas a linear default would give 2 and -4.
    Tweens::To([&] { return v; }, [&](Vector3 x) { v = x; }, Vector3(4, -8, 2), 0.8f);
    Tweens::To([&] { return c; }, [&](Color x) { c = x; }, Color{1, 0.5f, 0, 0}, 0.8f)->SetEase(Ease::Linear);
    RunSeconds(0.4f);
    EXPECT_NEAR(v.x, 4 * 0.75f, 1e-3f);
    EXPECT_NEAR(v.y, -8 * 0.75f, 1e-3f);
    EXPECT_NEAR(c.g, 0.25f, 1e-3f);
    // Alpha is a channel like the others: black starts opaque and the target is transparent, so it
    // is at 0.5 halfway.
    EXPECT_NEAR(c.a, 0.5f, 1e-3f);
}

TEST_F(TweenTest, BackOvershootReachesTheSetterAndTheEndIsExact) {
    Box box;
    float peak = 0;
    // With an overshoot of 3, OutBack peaks at 1 + 0.25 = 1.25, which the 1.2 below can tell from
    // the default. Values above the end must reach the setter unclamped.
    Tweens::To(box.Getter(), box.Setter(), 1.0f, 1.0f)->SetEase(Ease::OutBack, 3)->OnUpdate([&] {
        peak = std::max(peak, box.value);
    });
    RunSeconds(1.2f);
    EXPECT_GT(peak, 1.2f); // OutBack with the default overshoot peaks near 1.1
    EXPECT_EQ(box.value, 1.0f);
    EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
}

TEST_F(TweenTest, LoopTypesEndWhereTheirRuleSays) {
    struct Row {
        LoopType type;
        int loops;
        float end;
    };
    // Restart ends at 1 after each loop. Yoyo ends at the start after an even number of loops and
    // at the end after an odd one. Incremental adds the whole change each time, so three loops
    // from 0 to 1 end at 3.
    for (Row row : {Row{LoopType::Restart, 3, 1}, Row{LoopType::Yoyo, 2, 0}, Row{LoopType::Yoyo, 3, 1},
                    Row{LoopType::Incremental, 3, 3}}) {
        Tweens::Clear();
        Box box;
        int steps = 0, completes = 0;
        std::vector<float> atStep;
        Tweens::To(box.Getter(), box.Setter(), 1.0f, 0.4f)
            ->SetEase(Ease::Linear)
            ->SetLoops(row.loops, row.type)
            ->OnStepComplete([&] { ++steps; })
            ->OnComplete([&] { ++completes; });
        RunSeconds(0.2f); // the middle of the first loop
        EXPECT_NEAR(box.value, 0.5f, 1e-3f);
        RunSeconds(0.4f); // the middle of the second loop
        // Yoyo passes 0.5 on its way back and Restart on its way up, while Incremental is halfway
        // from 1 to 2.
        float second = row.type == LoopType::Yoyo ? 0.5f : (row.type == LoopType::Incremental ? 1.5f : 0.5f);
        EXPECT_NEAR(box.value, second, 1e-3f);
        // Together with the 0.6 s already run this goes past the last loop, for example 1.4 s
        // against 0.8 s for two loops, so a loop too many would show in the counts.
        RunSeconds(0.4f * static_cast<float>(row.loops));
        EXPECT_EQ(box.value, row.end) << static_cast<int>(row.type) << " x" << row.loops;
        EXPECT_EQ(steps, row.loops);
        EXPECT_EQ(completes, 1);
    }
}

TEST_F(TweenTest, YoyoRunsBackInTheSecondLoop) {
    Box box;
    Tweens::To(box.Getter(), box.Setter(), 1.0f, 0.4f)->SetEase(Ease::Linear)->SetLoops(2, LoopType::Yoyo);
    RunSeconds(0.6f);
    EXPECT_NEAR(box.value, 0.5f, 1e-3f);
    // At the middle both directions read 0.5. Four more frames tell them apart: running back gives
    // 1 - 0.2889 / 0.4, about 0.28, while running forward would give about 0.72.
    Frames(4);
    EXPECT_NEAR(box.value, 1 - (0.2f + 4 * kFrame) / 0.4f, 1e-3f);
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
    Box box;
    int completes = 0;
    auto t = Tweens::To(box.Getter(), box.Setter(), 1.0f, 0.2f)->SetLoops(-1)->OnComplete([&] { ++completes; });
    RunSeconds(3);
    EXPECT_TRUE(t->IsPlaying());
    EXPECT_EQ(completes, 0);
    // 3 s hold 15 loops of 0.2 s; one fewer is allowed, as rounding can put the last boundary just
    // after the final frame.
    EXPECT_GE(t->CompletedLoops(), 14);
    t->Complete(); // nothing for endless loops
    EXPECT_TRUE(t->IsActive());
}

TEST_F(TweenTest, BackwardsPlayReachesTheStartFiresOnRewindAndCanPlayAgain) {
    Box box{.value = 2};
    int rewinds = 0, completes = 0, steps = 0;
    // Auto-kill is off because a completed tween would otherwise be gone and could not be played
    // back.
    auto t = Tweens::To(box.Getter(), box.Setter(), 12.0f, 0.4f)
                 ->SetEase(Ease::Linear)
                 ->SetAutoKill(false)
                 ->OnRewind([&] { ++rewinds; })
                 ->OnComplete([&] { ++completes; })
                 ->OnStepComplete([&] { ++steps; });
    RunSeconds(0.6f);
    ASSERT_EQ(box.value, 12.0f);
    EXPECT_TRUE(t->IsActive()); // kept alive after completing
    EXPECT_EQ(completes, 1);

    t->PlayBackwards();
    RunSeconds(0.2f);
    // Halfway back from 12 to 2.
    EXPECT_NEAR(box.value, 7.0f, 1e-3f);
    RunSeconds(0.4f);
    EXPECT_EQ(box.value, 2.0f);
    EXPECT_EQ(rewinds, 1);
    // The step callback fires on arriving at the end and again on arriving at the start, while
    // completion counts only for the forward arrival.
    EXPECT_EQ(steps, 2); // both ends
    EXPECT_FALSE(t->IsPlaying());

    t->PlayBackwards(); // already at the start: nothing
    RunSeconds(0.2f);
    EXPECT_EQ(rewinds, 1);

    t->PlayForward();
    RunSeconds(0.6f);
    EXPECT_EQ(box.value, 12.0f);
    // A rewound tween is as good as new: reaching the end once more completes it once more.
    EXPECT_EQ(completes, 2);
}

// An interface curtain: two anchored-position tweens built paused, opened forwards and closed backwards, with one
// callback at either end.
TEST_F(TweenTest, PausedAnchorTweenPlaysBothWaysFromWhereItWasBuilt) {
    Handle<SceneObject> half = SceneObject::Create("Left");
    Vector2 anchored(40, 0);
    int ends = 0;
    // The getter and setter work on a local variable, and the half's transform is passed as the
    // target, so the tween's life hangs on an object that it does not write to itself.
    auto curtain = Tweens::AnchorPos(
                       Handle<Object>(&half->transform()), [&] { return anchored; }, [&](Vector2 p) { anchored = p; },
                       Vector2(-520, 0), 0.5f)
                       ->SetEase(Ease::Linear)
                       ->SetAutoKill(false)
                       ->OnStepComplete([&] { ++ends; });
    // Paused before the first frame, so neither the value nor the callback may show any progress
    // during the next second.
    curtain->Pause();
    RunSeconds(1);
    EXPECT_EQ(anchored, Vector2(40, 0));
    EXPECT_EQ(ends, 0);

    curtain->PlayForward();
    RunSeconds(0.6f);
    EXPECT_EQ(anchored, Vector2(-520, 0));
    EXPECT_EQ(ends, 1);

    curtain->PlayBackwards();
    RunSeconds(0.6f);
    EXPECT_EQ(anchored, Vector2(40, 0));
    EXPECT_EQ(ends, 2);

    DestroyImmediate(half.Get()); // paused, it still ends with its rectangle
    Frames(1);
    EXPECT_FALSE(curtain->IsActive());
    // Playing a tween whose target is gone must do nothing, although its setter could still be
    // called.
    curtain->PlayForward();
    Frames(1);
    EXPECT_EQ(anchored, Vector2(40, 0));
}

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensAndDelayedCallsButNotRealTimeOnes) {
    Box scaled, real;
    int scaledCalls = 0, realCalls = 0;
    Tweens::To(scaled.Getter(), scaled.Setter(), 1.0f, 0.8f)->SetEase(Ease::Linear);
    // SetUpdate(true) puts the tween on real time; the last argument of DelayedCall does the same
    // for the call below.
    Tweens::To(real.Getter(), real.Setter(), 1.0f, 0.8f)->SetEase(Ease::Linear)->SetUpdate(true);
    Tweens::DelayedCall(0.3f, [&] { ++scaledCalls; });
    Tweens::DelayedCall(
        0.3f, [&] { ++realCalls; }, true);
    Time::SetTimeScale(0);
    RunSeconds(0.4f);
    EXPECT_EQ(scaled.value, 0.0f);
    EXPECT_NEAR(real.value, 0.5f, 1e-3f);
    EXPECT_EQ(scaledCalls, 0);
    EXPECT_EQ(realCalls, 1);

    Time::SetTimeScale(2);
    // 0.2 s of real time at scale 2 is 0.4 s of scaled time: the scaled tween gets to 0.4 / 0.8
    // and its delayed call is past 0.3 s. The real-time tween gets the plain 0.2 s, which makes
    // 0.6 / 0.8.
    RunSeconds(0.2f);
    EXPECT_NEAR(scaled.value, 0.5f, 1e-3f);
    EXPECT_NEAR(real.value, 0.75f, 1e-3f);
    EXPECT_EQ(scaledCalls, 1);
}

TEST_F(TweenTest, DelayedCallRepeatsEveryDelay) {
    std::vector<double> at;
    // Each loop waits the whole delay again, so the calls come at 3, 6 and 9 s. The check allows
    // about one frame, since rounding can put a call into the frame after.
    Tweens::DelayedCall(3.0f, [&] { at.push_back(Time::time()); })->SetLoops(3);
    RunSeconds(10);
    ASSERT_EQ(at.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(at[i], 3.0 * (i + 1), kFrame * 1.01) << i;
    EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
}

TEST_F(TweenTest, DelayedCallKilledBeforeItIsDueNeverRuns) {
    int calls = 0;
    Tweens::DelayedCall(0.5f, [&] { ++calls; })->SetId("timeout");
    RunSeconds(0.2f);
    // Kill returns how many tweens it ended.
    EXPECT_EQ(Tweens::Kill("timeout"), 1);
    RunSeconds(1);
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, DelayedTweenReadsItsStartWhenItBegins) {
    // A popup: scale in over 0.15 s, then after 0.4 s scale out from wherever the first tween left it.
    Handle<SceneObject> content = SceneObject::Create("content");
    Transform& t = content->transform();
    t.SetLocalScale(Vector3(0.1f));
    Tweens::Scale(t, 1.0f, 0.2f)->SetUpdate(true);
    bool hidden = false;
    // Created while the scale is still 0.1, its own end value. Had it read its start here, it
    // would run from 0.1 to 0.1 and nothing would be seen to shrink.
    auto out = Tweens::Scale(t, 0.1f, 0.4f)->SetDelay(0.4f)->SetUpdate(true)->SetEase(Ease::Linear)->OnComplete([&] {
        hidden = true;
    });
    Time::SetTimeScale(0); // real time only
    // 14 frames are about 0.31 s: past the end of the first tween at 0.2 s, before the second
    // begins at 0.4 s.
    Frames(14);
    EXPECT_FLOAT_EQ(t.localScale().x, 1.0f);
    EXPECT_FALSE(out->HasStarted());
    Frames(13); // 0.6 s: halfway through the second tween, which began at 1
    // Halfway from 1 to 0.1 is 0.55. One frame changes the scale by 0.9 / 18 = 0.05, so the
    // tolerance is about one frame.
    EXPECT_NEAR(t.localScale().x, 0.55f, 0.06f);
    Frames(10);
    EXPECT_FLOAT_EQ(t.localScale().x, 0.1f);
    EXPECT_TRUE(hidden);
}

TEST_F(TweenTest, ZeroDurationCompletesInTheFirstStepAfterItsCallbacksAreSet) {
    Box box;
    int completes = 0;
    auto t = Tweens::To(box.Getter(), box.Setter(), 5.0f, 0.0f);
    t->OnComplete([&] { ++completes; }); // set after the call, as a caller configuring a returned tween does
    // Creating the tween writes nothing, even with no duration. If it completed inside To, the
    // callback set on the line above would come too late.
    EXPECT_EQ(box.value, 0.0f);
    Frames(1);
    EXPECT_EQ(box.value, 5.0f);
    EXPECT_EQ(completes, 1);

    // Finite loops of no length all end in that step; endless ones take one loop a frame instead of hanging.
    int loopsDone = 0;
    Tweens::DelayedCall(0, [&] { ++loopsDone; })->SetLoops(3);
    Frames(1);
    EXPECT_EQ(loopsDone, 3);
    int steps = 0;
    // With no length and no end, running all loops in one step would never return, so one loop a
    // frame is the rule: three frames, three steps.
    Tweens::To(box.Getter(), box.Setter(), 1.0f, 0.0f)->SetLoops(-1)->OnStepComplete([&] { ++steps; });
    Frames(3);
    EXPECT_EQ(steps, 3);
}

TEST_F(TweenTest, TweenOfADestroyedTargetEndsWithoutTouchingIt) {
    Handle<SceneObject> unit = SceneObject::Create("unit");
    Transform& t = unit->transform();
    bool completed = false, killed = false;
    Tweens::Move(t, Vector3(10, 0, 0), 1.0f)->OnComplete([&] { completed = true; })->OnKill([&] { killed = true; });
    RunSeconds(0.2f);
    Destroy(unit.Get()); // at the end of the frame: the tween still moves it once
    Frames(1);
    Vector3 before = t.position();
    ASSERT_GT(before.x, 0);
    Frames(2);
    EXPECT_EQ(unit->transform().position(), before);
    EXPECT_FALSE(completed);
    // Ending with the target counts as a kill and not as a completion, and it raises no error.
    EXPECT_TRUE(killed);
    EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
    EXPECT_EQ(World::Get().ErrorCount(), 0);
}

TEST_F(TweenTest, KillingFromInsideCallbacksIsSafe) {
    enum class Case { SelfInUpdate, OtherByIdBeforeItSteps, AllFromComplete, TargetFromStart };
    for (Case c : {Case::SelfInUpdate, Case::OtherByIdBeforeItSteps, Case::AllFromComplete, Case::TargetFromStart}) {
        Tweens::Clear();
        Handle<SceneObject> unit = SceneObject::Create("unit");
        Box a, b;
        int aUpdates = 0, aKills = 0, bCompletes = 0;
        // The order of creation matters: first steps before the other two, so its start callback
        // can end them before they have written anything. In the AllFromComplete case it lasts
        // just 0.1 s, so it completes while the others are still running.
        Tween::Ptr first = Tweens::To(a.Getter(), a.Setter(), 1.0f, c == Case::AllFromComplete ? 0.1f : 1.0f);
        Tween::Ptr second =
            Tweens::To(b.Getter(), b.Setter(), 1.0f, 0.5f)->SetId(77)->OnComplete([&] { ++bCompletes; });
        Tweens::LocalMove(unit->transform(), Vector3(5, 0, 0), 1.0f);
        first->OnKill([&] { ++aKills; });
        switch (c) {
        case Case::SelfInUpdate:
            first->OnUpdate([&] {
                ++aUpdates;
                first->Kill();
            });
            break;
        case Case::OtherByIdBeforeItSteps:
            first->OnStart([&] { EXPECT_EQ(Tweens::Kill(77), 1); });
            break;
        case Case::AllFromComplete:
            first->OnComplete([&] { Tweens::KillAll(); });
            break;
        case Case::TargetFromStart:
            first->OnStart([&] { EXPECT_EQ(Tweens::Kill(*unit), 1); });
            break;
        }
        RunSeconds(1.5f);
        // The kill callback fires once in all four cases, including those where the tween runs to
        // its end and is removed by auto-kill.
        EXPECT_EQ(aKills, 1) << static_cast<int>(c);
        if (c == Case::SelfInUpdate) {
            EXPECT_EQ(aUpdates, 1);
            EXPECT_EQ(bCompletes, 1);
        }
        if (c == Case::OtherByIdBeforeItSteps) {
            // Zero writes show that the killed tween was skipped in the very step that was under
            // way.
            EXPECT_EQ(b.writes, 0); // killed before its first step
            EXPECT_EQ(bCompletes, 0);
        }
        if (c == Case::AllFromComplete) {
            EXPECT_EQ(bCompletes, 0);
            EXPECT_LT(unit->transform().localPosition().x, 5.0f);
        }
        // The move is found through the scene object that owns its transform, and it is ended
        // before its first write.
        if (c == Case::TargetFromStart) EXPECT_EQ(unit->transform().localPosition().x, 0.0f);
        EXPECT_EQ(Tweens::TotalActiveTweens(), 0) << static_cast<int>(c);
        EXPECT_EQ(World::Get().ErrorCount(), 0);
    }
}

TEST_F(TweenTest, IdsFindTheirTweens) {
    Handle<SceneObject> unit = SceneObject::Create("unit");
    Box box;
    // A tween without a chosen id still has a positive number of its own that can be used to find
    // it.
    Tween::Ptr byAutoId = Tweens::To(box.Getter(), box.Setter(), 1.0f, 1.0f);
    Tween::Ptr byString = Tweens::To(box.Getter(), box.Setter(), 1.0f, 1.0f)->SetId("curtain");
    Tween::Ptr byObject = Tweens::To(box.Getter(), box.Setter(), 1.0f, 1.0f)->SetId(Handle<Object>(unit.Get()));
    Tween::Ptr onTransform = Tweens::Scale(unit->transform(), 2.0f, 1.0f);
    EXPECT_GT(byAutoId->intId(), 0);
    EXPECT_NE(byAutoId->intId(), byString->intId());
    EXPECT_TRUE(Tweens::IsTweening(byAutoId->intId()));
    EXPECT_TRUE(Tweens::IsTweening("curtain"));
    EXPECT_FALSE(Tweens::IsTweening("nothing"));
    byString->Pause();
    // With the second argument set, a tween counts only while it is playing, so a paused one is
    // not found.
    EXPECT_FALSE(Tweens::IsTweening("curtain", true));

    EXPECT_EQ(Tweens::Kill(byAutoId->intId()), 1);
    EXPECT_EQ(Tweens::Kill("curtain"), 1);
    // The scene object matches its own id and its transform's tween.
    EXPECT_EQ(Tweens::Kill(*unit), 2);
    EXPECT_FALSE(onTransform->IsActive());
    // The tween with this id is already dead, so a second kill finds nothing and returns 0.
    EXPECT_EQ(Tweens::Kill("curtain"), 0);
    EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
}

TEST_F(TweenTest, ControlCallsJumpAndFireTheirCallbacks) {
    Box box;
    int completes = 0, rewinds = 0, plays = 0;
    auto t = Tweens::To(box.Getter(), box.Setter(), 10.0f, 1.0f)
                 ->SetEase(Ease::Linear)
                 ->SetAutoKill(false)
                 ->OnComplete([&] { ++completes; })
                 ->OnRewind([&] { ++rewinds; })
                 ->OnPlay([&] { ++plays; });
    // Goto without its second argument jumps and stays paused, which the 0.4 s below confirm. As
    // the tween had not begun yet, this is also where the play callback fires for the first time.
    t->Goto(0.2f);
    EXPECT_NEAR(box.value, 2.0f, 1e-4f);
    EXPECT_FALSE(t->IsPlaying());
    EXPECT_EQ(plays, 1); // it began
    RunSeconds(0.4f);
    EXPECT_NEAR(box.value, 2.0f, 1e-4f);

    t->Play();
    EXPECT_EQ(plays, 2);
    // Goes on from the position that Goto set, not from zero: 0.2 s and another 0.2 s of 1 s make
    // 4.
    RunSeconds(0.2f);
    EXPECT_NEAR(box.value, 4.0f, 1e-3f);

    t->Complete();
    EXPECT_EQ(box.value, 10.0f);
    EXPECT_EQ(completes, 1);

    t->Rewind();
    EXPECT_EQ(box.value, 0.0f);
    EXPECT_EQ(rewinds, 1);
    t->Rewind();
    // A rewind at the start has nothing to undo, so the callback is not repeated.
    EXPECT_EQ(rewinds, 1); // already there

    t->Restart();
    RunSeconds(0.4f);
    EXPECT_NEAR(box.value, 4.0f, 1e-3f);
    // 5 s lie beyond the 1 s duration, so the position is held at the end and counts as a
    // completion even though playing on was asked for.
    t->Goto(5.0f, true); // past the end completes
    EXPECT_EQ(box.value, 10.0f);
    EXPECT_EQ(completes, 2);

    t->Kill();
    t->Restart(); // a killed tween is inert
    RunSeconds(0.5f);
    EXPECT_EQ(box.value, 10.0f);
}

TEST_F(TweenTest, RelativeEndCountsFromTheStart) {
    Handle<SceneObject> o = SceneObject::Create("o");
    o->transform().SetPosition(Vector3(3, 4, 0));
    // SetRelative turns the given end into an offset: (3, 4) plus (1, -1) is (4, 3). It is set on
    // the returned tween, before the first step reads the start.
    Tweens::Move(o->transform(), Vector3(1, -1, 0), 0.5f)->SetRelative();
    RunSeconds(0.6f);
    EXPECT_EQ(o->transform().position(), Vector3(4, 3, 0));
}

TEST_F(TweenTest, RotationTakesTheShorterWayAndMoveXLeavesTheOtherAxes) {
    Handle<SceneObject> o = SceneObject::Create("o");
    Transform& t = o->transform();
    t.SetPosition(Vector3(1, 2, 3));
    t.SetEulerAngles(Vector3(0, 0, 350));
    // From 350 to 10 degrees the shorter way is 20 degrees up through 0, so halfway is 0. Going
    // down the long way would be at 180 by then.
    Tweens::Rotate(t, Vector3(0, 0, 10), 0.8f)->SetEase(Ease::Linear);
    Tweens::MoveX(t, 5.0f, 0.8f)->SetEase(Ease::Linear);
    RunSeconds(0.4f);
    // Compared as a difference of angles, since a value just below zero may read as nearly 360.
    EXPECT_NEAR(math::DeltaAngle(t.eulerAngles().z, 0), 0, 0.05f);
    EXPECT_NEAR(t.position().x, 3.0f, 1e-3f);
    // Compared exactly: an axis tween must leave the other two coordinates as they were, even with
    // a second tween running on the same transform.
    EXPECT_EQ(t.position().y, 2.0f);
    EXPECT_EQ(t.position().z, 3.0f);
}

TEST_F(TweenTest, AnExceptionFromASetterIsReportedAndEndsOnlyThatTween) {
    Box box;
    int bad = 0;
    Tweens::To([] { return 0.0f; },
               [&](float) {
                   ++bad;
                   throw std::runtime_error("setter broke");
               },
               1.0f, 1.0f);
    Tweens::To(box.Getter(), box.Setter(), 1.0f, 0.5f);
    RunSeconds(0.6f);
    // The first throw ends the tween, so the setter is not called again in later frames. The error
    // is counted once and the other tween still finishes.
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(World::Get().ErrorCount(), 1);
    EXPECT_EQ(box.value, 1.0f);
    EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
}

TEST_F(TweenTest, LinearPathMovesAtAnEvenSpeedAndReportsEachWaypoint) {
    Handle<SceneObject> o = SceneObject::Create("marcher");
    Transform& t = o->transform();
    std::vector<int> reached;
    // The path starts at the object's own position, the origin. It is 20 units long over 2 s, so
    // 0.4 s covers 4 units, without an ease being set: the general OutQuad default would give 7.2.
    Tweens::Path(t, {Vector3(10, 0, 0), Vector3(10, 10, 0), Vector3(10, 10, 0)}, 2.0f)->OnWaypointChange([&](int i) {
        reached.push_back(i);
    });
    RunSeconds(0.4f);
    EXPECT_NEAR(t.position().x, 4.0f, 1e-3f);
    EXPECT_EQ(reached, std::vector<int>{});
    RunSeconds(1.0f);
    EXPECT_NEAR(t.position().x, 10.0f, 1e-3f);
    // 1.4 s cover 14 units: 10 along x to the first waypoint, then 4 up.
    EXPECT_NEAR(t.position().y, 4.0f, 1e-3f);
    EXPECT_EQ(reached, std::vector<int>{0});
    RunSeconds(0.6f);
    // 0.4 s, 1 s and 0.6 s are 90 frames, exactly the 2 s of the path.
    EXPECT_EQ(t.position(), Vector3(10, 10, 0));
    EXPECT_EQ(reached, (std::vector<int>{0, 1, 2})); // a repeated point still counts
}

TEST_F(TweenTest, CurvedPathPassesThroughItsWaypointsAndBulgesBetweenThem) {
    Handle<SceneObject> o = SceneObject::Create("marcher");
    Transform& t = o->transform();
    // A symmetric zig-zag: the middle waypoint is reached halfway along.
    Tweens::Path(t, {Vector3(5, 5, 0), Vector3(10, 0, 0)}, 2.0f, PathType::CatmullRom);
    float highest = 0;
    for (int i = 0; i < FramesFor(2.1f); ++i) {
        Frames(1);
        highest = std::max(highest, t.position().y);
        // After 45 of 90 frames the marcher must be at the middle waypoint, since both halves of
        // the curve are equally long.
        if (i + 1 == FramesFor(1.0f)) EXPECT_NEAR(math::Distance(t.position(), Vector3(5, 5, 0)), 0, 0.05f);
    }
    // The top of the curve is the waypoint itself; a higher value would mean that the curve swings
    // past it.
    EXPECT_NEAR(highest, 5.0f, 0.05f);
    EXPECT_EQ(t.position(), Vector3(10, 0, 0));
}

TEST_F(TweenTest, PathComponentExposesItsWaypointsToContent) {
    Handle<SceneObject> o = SceneObject::Create("MoveObj");
    Handle<TweenPath> path = o->AddComponent<TweenPath>();
    const FieldInfo* field = TypeInfo::Find("TweenPath")->FindField("waypoints");
    ASSERT_NE(field, nullptr);
    path->waypoints = {Vector3(1, 2, 0), Vector3(3, 4, 0)};
    Value list = field->Get(Value::OfObject(path.Get()));
    // The list is read through the type's own list access, as code would that knows the component
    // just by name.
    ASSERT_NE(list.Type()->list, nullptr);
    EXPECT_EQ(list.Type()->list->size(list.Ptr()), 2u);
}

TEST_F(TweenTest, ShakesReturnHomeStayWithinStrengthAndLeaveTheRulesGeneratorAlone) {
    Handle<SceneObject> o = SceneObject::Create("label");
    Transform& t = o->transform();
    t.SetLocalPosition(Vector3(1, 1, 1));
    Random::InitState(42);
    // The state is taken after seeding and compared at the end: a shake that drew from this shared
    // generator would shift each later draw of its other users.
    Random::State before = Random::state();
    Tweens::ShakePosition(t, 0.2f, 1.0f, 10, 90, false, false);
    Tweens::ShakeRotation(t, 0.2f, 90.0f, 10, 90, false);
    Tweens::ShakeScale(t, 0.2f, 1.0f, 10, 90, false);
    float farthest = 0;
    bool moved = false;
    // 0.25 s are 11 frames against the 9 of a 0.2 s shake, so the last frames see the object at
    // rest again.
    for (int i = 0; i < FramesFor(0.25f); ++i) {
        Frames(1);
        Vector3 offset = t.localPosition() - Vector3(1, 1, 1);
        // The strength bounds each axis by itself, so the largest single component is kept and not
        // the length of the offset.
        farthest = std::max({farthest, std::fabs(offset.x), std::fabs(offset.y), std::fabs(offset.z)});
        moved = moved || math::Magnitude(offset) > 0.1f;
    }
    EXPECT_TRUE(moved);
    EXPECT_LE(farthest, 1.0f + 1e-4f);
    // Compared exactly, because a small remainder would add up over repeated shakes.
    EXPECT_EQ(t.localPosition(), Vector3(1, 1, 1));
    EXPECT_EQ(t.localScale(), Vector3(1));
    // The rotation is judged by where it takes the forward axis, which sidesteps comparing
    // quaternions part by part.
    EXPECT_NEAR(math::Angle(t.localRotation() * Vector3(0, 0, 1), Vector3(0, 0, 1)), 0, 0.01f);
    Random::State after = Random::state();
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.w, after.w);
}

TEST_F(TweenTest, CameraShakeKeepsToItsStrengthPerAxis) {
    Handle<SceneObject> camera = SceneObject::Create("Camera");
    Transform& t = camera->transform();
    t.SetPosition(Vector3(0, 5, -10));
    Vector3 most(0);
    Tweens::ShakePosition(t, 0.3f, Vector3(0.1f, 0.1f, 0))->OnUpdate([&] {
        // Keeps the largest offset of each axis on its own, so that one strong axis cannot hide in
        // another's limit.
        most = glm::max(most, glm::abs(t.position() - Vector3(0, 5, -10)));
    });
    RunSeconds(0.35f);
    EXPECT_GT(most.x + most.y, 0.02f);
    EXPECT_LE(most.x, 0.1f + 1e-5f);
    EXPECT_LE(most.y, 0.1f + 1e-5f);
    // A strength of zero on an axis must leave it untouched, which keeps the camera at its
    // distance.
    EXPECT_EQ(most.z, 0.0f);
    EXPECT_EQ(t.position(), Vector3(0, 5, -10));
}

TEST_F(TweenTest, CapacityIsRoomNotALimit) {
    Tweens::Init(8);
    Box box;
    for (int i = 0; i < 20; ++i)
        Tweens::To(box.Getter(), box.Setter(), 1.0f, 1.0f);
    // Twelve tweens more than the capacity asked for are all accepted and active.
    EXPECT_EQ(Tweens::TotalActiveTweens(), 20);
}

TEST_F(TweenTest, CallbacksAndControlAreReachableByName) {
    const TypeInfo* tweens = TypeInfo::Find("Tweens");
    ASSERT_NE(tweens, nullptr);
    // Methods are looked up by name and argument count; this finds the form that leaves out the
    // real-time flag.
    const MethodInfo* call = tweens->FindMethod("DelayedCall", 2);
    ASSERT_NE(call, nullptr);
    int calls = 0;
    std::vector<Value> args{Value(0.1f), ToValue(std::function<void()>([&] { ++calls; }))};
    // The empty value stands in the place of the instance, as the call belongs to no object. The
    // returned tween then serves as the instance for SetLoops.
    Value tween = call->Invoke(Value(), args);
    const MethodInfo* loops = TypeInfo::Find("Tween")->FindMethod("SetLoops", 1);
    ASSERT_NE(loops, nullptr);
    std::vector<Value> two{Value(2)};
    loops->Invoke(tween, two);
    RunSeconds(0.3f);
    // Two loops of 0.1 s fit into the 0.3 s that were run, so the loop count set by name has taken
    // effect.
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace garrison::testing
