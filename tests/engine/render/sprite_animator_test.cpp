/*
 * Checks how SpriteAnimator picks frames, wraps, raises events and keeps its play state. Clips run
 * at ten frames a second, so frame i covers the time from i/10 to (i+1)/10 s, and the step lengths
 * below are chosen against those borders. Most tests call UpdateAnimation with a time of their
 * own; a few run Frames to see the animator advance with the world. What is shown is read back
 * through the renderer, whose sprites are named after their frame number.
 */
#include "render_fixture.h"

#include "engine/render/sprite_animator.h"
#include "engine/time.h"

#include <vector>

namespace garrison::testing {
namespace {

class SpriteAnimation : public RenderTest {
protected:
    // A clip of `n` frames at 10 frames a second; frame i shows sprite i.
    std::shared_ptr<SpriteAnimationClip> Clip(std::string name, int n, SpriteWrapMode mode) {
        auto clip = std::make_shared<SpriteAnimationClip>();
        clip->name = std::move(name);
        clip->fps = 10;
        clip->wrapMode = mode;
        for (int i = 0; i < n; ++i) {
            SpriteAnimationFrame f;
            // A one-pixel sprite is enough, since tests tell frames apart by name and not by
            // looking at the picture.
            f.sprite = Sprite::Create(Solid(1, 1, Color::White()));
            f.sprite->name = std::to_string(i);
            clip->frames.push_back(f);
        }
        return clip;
    }
    // Builds an object with a renderer and an animator and hands over the clips without starting
    // one; tests call Play themselves.
    Handle<SpriteAnimator> Animator(std::vector<std::shared_ptr<SpriteAnimationClip>> clips) {
        Handle<SceneObject> o = SceneObject::Create("unit");
        renderer = o->AddComponent<SpriteRenderer>();
        Handle<SpriteAnimator> a = o->AddComponent<SpriteAnimator>();
        a->library = std::move(clips);
        return a;
    }
    // The renderer of the latest Animator() call; a further call in the same test replaces it.
    Handle<SpriteRenderer> renderer;
};

TEST_F(SpriteAnimation, FramesFollowTheWrapMode) {
    struct Case {
        SpriteWrapMode mode;
        std::vector<int> frames; // after each step of 0.1 s
        bool playingAtEnd;
    };
    // Four frames each. Once reaches its end at 0.4 s and holds frame 3, while PingPong turns
    // round without showing 3 or 0 twice in a row.
    const Case cases[] = {
        {SpriteWrapMode::Once, {1, 2, 3, 3, 3}, false},
        {SpriteWrapMode::Loop, {1, 2, 3, 0, 1}, true},
        {SpriteWrapMode::PingPong, {1, 2, 3, 2, 1, 0, 1}, true},
    };
    for (const Case& c : cases) {
        Handle<SpriteAnimator> a = Animator({Clip("walk", 4, c.mode)});
        ASSERT_TRUE(a->Play("walk"));
        EXPECT_EQ(a->CurrentFrame(), 0);
        std::vector<int> seen;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            // Slightly more than a frame's length, so rounding cannot leave a step just short of
            // the border. Seven steps add up to 0.7007 s, still well inside the expected frame.
            a->UpdateAnimation(0.1001f);
            seen.push_back(a->CurrentFrame());
        }
        EXPECT_EQ(seen, c.frames) << static_cast<int>(c.mode);
        EXPECT_EQ(a->Playing(), c.playingAtEnd);
        EXPECT_EQ(renderer->sprite->name, std::to_string(seen.back()));
    }
}

TEST_F(SpriteAnimation, OnceClipStopsOnItsLastFrameWhenItsTimeRunsOut) {
    Handle<SpriteAnimator> a = Animator({Clip("atk", 4, SpriteWrapMode::Once)});
    int completed = 0;
    a->AnimationCompleted = [&](Handle<SpriteAnimator>, std::shared_ptr<SpriteAnimationClip> clip) {
        EXPECT_EQ(clip->name, "atk");
        ++completed;
    };
    a->Play("atk");
    // Frame 3 covers 0.3 to 0.4 s. At 0.35 s it is showing, and the next 0.06 s passes the clip's
    // end at 0.41 s.
    a->UpdateAnimation(0.35f);
    EXPECT_EQ(a->CurrentFrame(), 3);
    EXPECT_TRUE(a->Playing()) << "the last frame is still showing for its own time";
    EXPECT_EQ(a->CurrentFrame() + 1, a->CurrentClip()->frameCount());
    a->UpdateAnimation(0.06f);
    EXPECT_FALSE(a->Playing());
    EXPECT_EQ(a->CurrentFrame(), 3);
    EXPECT_EQ(completed, 1);
    // Time given to a finished clip must not report completion a second time.
    a->UpdateAnimation(1);
    EXPECT_EQ(completed, 1);
    // Playing the current clip again starts it over.
    a->Play();
    EXPECT_TRUE(a->Playing());
    EXPECT_EQ(a->CurrentFrame(), 0);
}

TEST_F(SpriteAnimation, EventsFireForEveryFrameReachedEvenInOneLongStep) {
    auto clip = Clip("atk", 6, SpriteWrapMode::Loop);
    // Frame 0 is marked to show that its event fires both on Play itself and when the loop comes
    // round again.
    clip->frames[0].triggerEvent = true;
    clip->frames[3].triggerEvent = true;
    clip->frames[3].eventInfo = "shoot";
    Handle<SpriteAnimator> a = Animator({clip});
    std::vector<int> fired;
    a->AnimationEventTriggered = [&](Handle<SpriteAnimator>, std::shared_ptr<SpriteAnimationClip> c, int frame) {
        fired.push_back(frame);
        EXPECT_EQ(c.get(), clip.get());
    };
    a->Play("atk");
    EXPECT_EQ(fired, (std::vector<int>{0}));
    a->UpdateAnimation(0.45f); // frames 1..4 in one step
    EXPECT_EQ(fired, (std::vector<int>{0, 3}));
    a->UpdateAnimation(0.2f); // 5, then 0 again
    EXPECT_EQ(fired, (std::vector<int>{0, 3, 0}));
}

TEST_F(SpriteAnimation, EventHandlerMaySwitchClipsMidStep) {
    auto atk = Clip("atk", 6, SpriteWrapMode::Once);
    atk->frames[2].triggerEvent = true;
    atk->frames[4].triggerEvent = true;
    Handle<SpriteAnimator> a = Animator({atk, Clip("idle", 2, SpriteWrapMode::Loop)});
    std::vector<int> fired;
    a->AnimationEventTriggered = [&](Handle<SpriteAnimator> self, std::shared_ptr<SpriteAnimationClip>, int frame) {
        fired.push_back(frame);
        // Play is called here from inside UpdateAnimation, while the animator is still working
        // through the frames of the step. The idle clip has no marked frames, so the handler is
        // not entered again through it.
        self->Play("idle");
    };
    a->Play("atk");
    // Without the switch, 0.55 s would carry atk past both marked frames, 2 and 4.
    a->UpdateAnimation(0.55f);
    EXPECT_EQ(fired, (std::vector<int>{2})) << "frame 4 belongs to a clip no longer playing";
    EXPECT_TRUE(a->IsPlaying("idle"));
}

TEST_F(SpriteAnimation, StopKeepsTheFrameAndResetReturnsToTheFirst) {
    Handle<SpriteAnimator> a = Animator({Clip("run", 4, SpriteWrapMode::Loop)});
    a->Play("run");
    a->UpdateAnimation(0.25f);
    a->Stop();
    EXPECT_FALSE(a->Playing());
    EXPECT_EQ(a->CurrentFrame(), 2);
    a->UpdateAnimation(0.1f);
    EXPECT_EQ(a->CurrentFrame(), 2);
    a->StopAndResetFrame();
    EXPECT_EQ(a->CurrentFrame(), 0);
    EXPECT_EQ(renderer->sprite->name, "0");
}

TEST_F(SpriteAnimation, UnknownClipChangesNothing) {
    Handle<SpriteAnimator> a = Animator({Clip("run", 4, SpriteWrapMode::Loop)});
    a->Play("run");
    a->UpdateAnimation(0.15f);
    // A failed Play reports false and leaves the running clip and its frame as they were, so
    // callers may try a name that might not exist.
    EXPECT_FALSE(a->Play("die45-up"));
    EXPECT_TRUE(a->IsPlaying("run"));
    EXPECT_EQ(a->CurrentFrame(), 1);
    EXPECT_FALSE(a->GetClipByName("die45-up"));
}

TEST_F(SpriteAnimation, SetFrameClampsAndPauseHolds) {
    Handle<SpriteAnimator> a = Animator({Clip("run", 4, SpriteWrapMode::Loop)});
    a->Play("run");
    // A frame beyond the end is clamped to the last one, 3 of 0 to 3, and not wrapped.
    a->SetFrame(9);
    EXPECT_EQ(a->CurrentFrame(), 3);
    a->SetFrame(1);
    a->Pause();
    a->UpdateAnimation(0.3f);
    EXPECT_EQ(a->CurrentFrame(), 1);
    a->Resume();
    // The 0.3 s passed while paused is dropped and not saved up, so this step moves by one frame,
    // from 1 to 2.
    a->UpdateAnimation(0.1001f);
    EXPECT_EQ(a->CurrentFrame(), 2);
}

TEST_F(SpriteAnimation, AdvancesWithScaledTimeEachFrameAndStandsStillAtTimeScaleZero) {
    Handle<SpriteAnimator> a = Animator({Clip("run", 100, SpriteWrapMode::Loop)});
    a->Play("run");
    // Nine steps of 1/45 s make 0.2 s, which is frame 2. With 100 frames the clip is far from
    // wrapping.
    Frames(10); // the first frame has no time step; nine frames of 1/45 s follow
    EXPECT_EQ(a->CurrentFrame(), 2);
    Time::SetTimeScale(0);
    Frames(10);
    EXPECT_EQ(a->CurrentFrame(), 2);
    // UpdateAnimation takes the time it is given and ignores the time scale: 0.5 s is five frames,
    // from 2 to 7.
    a->UpdateAnimation(0.5f); // pause-proof stepping by hand
    EXPECT_EQ(a->CurrentFrame(), 7);
    // The scale belongs to Time and not to the animator, so it is put back before the test ends.
    Time::SetTimeScale(1);
}

TEST_F(SpriteAnimation, PlayAutomaticallyStartsTheDefaultClip) {
    Handle<SceneObject> o = SceneObject::Create("unit");
    // The library, default clip and flag must be set before activation, as the automatic start
    // reads them.
    World::Get().HoldActivation();
    Handle<SpriteAnimator> a = o->AddComponent<SpriteAnimator>();
    a->library = {Clip("idle", 2, SpriteWrapMode::Loop), Clip("run", 2, SpriteWrapMode::Loop)};
    a->defaultClip = "run";
    a->playAutomatically = true;
    World::Get().ReleaseActivation();
    Frames(1);
    EXPECT_TRUE(a->IsPlaying("run"));
}

} // namespace
} // namespace garrison::testing

namespace garrison::testing {
namespace {

// At ten frames a second, 3e9 s is 3e10 frames, more than a 32-bit int can hold. Four such steps
// in a row also check that the state left by one is fit for the next.
TEST_F(SpriteAnimation, HugeStepsKeepTheFrameInTheClip) {
    for (SpriteWrapMode mode : {SpriteWrapMode::Loop, SpriteWrapMode::PingPong, SpriteWrapMode::Once}) {
        Handle<SpriteAnimator> a = Animator({Clip("run", 5, mode)});
        a->Play("run");
        for (int i = 0; i < 4; ++i)
            a->UpdateAnimation(3e9f);
        EXPECT_GE(a->CurrentFrame(), 0);
        EXPECT_LT(a->CurrentFrame(), 5);
        EXPECT_EQ(a->Playing(), mode != SpriteWrapMode::Once);
    }
}

} // namespace
} // namespace garrison::testing
