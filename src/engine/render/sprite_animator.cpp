/*
 * Turns elapsed seconds into a fractional count of frames, maps that count to a frame index
 * through the clip's wrap mode, and puts the frame's sprite on the object's SpriteRenderer.
 * Playback state is the current clip, the unwrapped `frameTime_`, the index `frame_` and the
 * playing and paused flags. Event and completion handlers run in the middle of an update and may
 * stop, switch or destroy the animator, so the code checks its state again after calling them.
 */
#include "engine/render/sprite_animator.h"

#include "engine/reflect.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/world.h"

#include <algorithm>
#include <cmath>

namespace garrison {

// A clip chosen by an earlier Play is kept. Otherwise the default clip becomes current and its
// first frame is shown, even if nothing starts it playing.
void SpriteAnimator::Awake() {
    if (!clip_) {
        clip_ = defaultClip.empty() ? (library.empty() ? nullptr : library.front()) : GetClipByName(defaultClip);
        ShowFrame();
    }
}

void SpriteAnimator::Start() {
    // The test of `playing_` keeps an animation begun before Start from being rewound.
    if (playAutomatically && !playing_) Play();
}

void SpriteAnimator::Update() {
    if (Playing()) UpdateAnimation(Time::deltaTime());
}

std::shared_ptr<SpriteAnimationClip> SpriteAnimator::GetClipByName(std::string_view name) const {
    for (const auto& clip : library)
        if (clip && clip->name == name) return clip;
    return nullptr;
}

// A clip that is already current is replayed, not replaced by the default. With no clip to be
// found, nothing happens.
void SpriteAnimator::Play() {
    if (!clip_)
        clip_ = defaultClip.empty() ? (library.empty() ? nullptr : library.front()) : GetClipByName(defaultClip);
    if (clip_) Play(clip_);
}

bool SpriteAnimator::Play(std::string_view clipName) {
    std::shared_ptr<SpriteAnimationClip> clip = GetClipByName(clipName);
    if (!clip) return false;
    Play(clip);
    return true;
}

void SpriteAnimator::Play(const std::shared_ptr<SpriteAnimationClip>& clip) {
    if (!clip) return;
    clip_ = clip;
    frameTime_ = 0;
    frame_ = 0;
    // An empty clip still becomes the current one, but does not count as playing.
    playing_ = clip->frameCount() > 0;
    paused_ = false;
    ShowFrame();
    // Starting from -1 makes step 0 count as reached, so the first frame's event fires at once.
    // This comes last because a handler may already start another clip or destroy this animator.
    if (playing_) Reach(-1, 0);
}

// Play runs first, so the event of frame 0 fires before the jump. The jump itself fires no events.
void SpriteAnimator::PlayFromFrame(std::string_view clipName, int frame) {
    if (!Play(clipName)) return;
    SetFrame(frame);
}

void SpriteAnimator::Stop() {
    playing_ = false;
    paused_ = false;
}

void SpriteAnimator::StopAndResetFrame() {
    Stop();
    frameTime_ = 0;
    frame_ = 0;
    ShowFrame();
}

void SpriteAnimator::Pause() {
    if (playing_) paused_ = true;
}

void SpriteAnimator::Resume() {
    paused_ = false;
}

bool SpriteAnimator::IsPlaying(std::string_view clipName) const {
    return Playing() && clip_ && clip_->name == clipName;
}

void SpriteAnimator::SetFrame(int index) {
    if (!clip_ || clip_->frameCount() == 0) return;
    frame_ = std::clamp(index, 0, clip_->frameCount() - 1);
    // The fraction of a frame already elapsed is dropped, so the chosen frame gets its full time.
    // In a ping-pong clip the count lands on the forward leg.
    frameTime_ = frame_;
    ShowFrame();
}

float SpriteAnimator::ClipFps() const {
    return clip_ ? clip_->fps : 0;
}

void SpriteAnimator::SetClipFps(float fps) {
    if (clip_) clip_->fps = fps;
}

float SpriteAnimator::ClipTimeSeconds() const {
    // At 30 fps a count of 15 frames is 0.5 seconds. A looping clip's count runs on across its
    // loops, so the result can exceed the clip's length.
    return clip_ && clip_->fps > 0 ? static_cast<float>(frameTime_ / clip_->fps) : 0;
}

namespace {
// Longer steps are cut to this many frames, and frame times wrapped back by whole periods beyond it, so that
// frame counts stay well inside int.
constexpr double kMaxStepFrames = 1e6;
} // namespace

int SpriteAnimationClip::period() const {
    int n = frameCount();
    // Four ping-pong frames run 0 1 2 3 2 1 before repeating, which is 2 * 4 - 2 = 6 steps. The
    // result is at least 1, so it can be used as a divisor.
    return wrapMode == SpriteWrapMode::PingPong && n > 1 ? 2 * n - 2 : std::max(n, 1);
}

int SpriteAnimationClip::FrameAtStep(int step) const {
    int n = frameCount();
    if (n == 0) return 0;
    switch (wrapMode) {
    case SpriteWrapMode::Once:
        return std::clamp(step, 0, n - 1);
    case SpriteWrapMode::PingPong: {
        // A single frame would make the period below 0, and the remainder by it undefined.
        if (n == 1) return 0;
        int period = 2 * n - 2;
        int k = step % period;
        // With 4 frames, step 5 gives k = 5, which lies on the way back: 6 - 5 = frame 1.
        return k < n ? k : period - k;
    }
    case SpriteWrapMode::Loop:
        break;
    }
    return step % n;
}

// Fires the events of the frames passed on the way from step `from` to step `to` (counted without wrapping).
void SpriteAnimator::Reach(int from, int to) {
    // The handle tells whether a handler has destroyed this animator, and the shared pointer keeps
    // the clip alive even if a handler switches to another.
    Handle<SpriteAnimator> self(this);
    std::shared_ptr<SpriteAnimationClip> clip = clip_;
    // With 4 frames, going from step 0 to 100 starts at 92 instead, leaving the 8 steps 93 to 100.
    from = std::max(from, to - 2 * clip->frameCount()); // a huge step passes each frame at most twice
    for (int step = from + 1; step <= to; ++step) {
        if (!self || clip_ != clip || !playing_) return; // an event stopped or changed the animation
        int frame = clip->FrameAtStep(step);
        const SpriteAnimationFrame& f = clip->frames[frame];
        if (f.triggerEvent && AnimationEventTriggered) {
            // The handler is copied so that it can replace or clear AnimationEventTriggered
            // without destroying the function being run.
            EventHandler handler = AnimationEventTriggered;
            World::Get().Guard(this, "AnimationEventTriggered", [&] { handler(self, clip, frame); });
        }
    }
}

void SpriteAnimator::UpdateAnimation(float deltaTime) {
    if (!Playing() || !clip_ || clip_->frameCount() == 0 || deltaTime <= 0 || clip_->fps <= 0) return;
    Handle<SpriteAnimator> self(this);
    std::shared_ptr<SpriteAnimationClip> clip = clip_;
    int n = clip->frameCount();
    // Whole frames before and after the advance bound the steps to report: from 1.6, a step of 0.1
    // s at 30 fps leads to 4.6, so steps 2, 3 and 4 are reached.
    int before = static_cast<int>(std::floor(frameTime_));
    frameTime_ += std::min(static_cast<double>(deltaTime) * clip->fps, kMaxStepFrames);
    int after = static_cast<int>(std::floor(frameTime_));
    // The last frame also gets its full time: a clip of 4 frames finishes at count 4, not on
    // reaching frame 3.
    bool finished = clip->wrapMode == SpriteWrapMode::Once && frameTime_ >= n;
    // Without this cut, steps past the end would map to the last frame again and repeat its event.
    if (finished) after = n - 1;
    frame_ = clip->FrameAtStep(finished ? n - 1 : after);
    // The sprite is changed before the events fire, so a handler sees the new frame on the
    // renderer.
    ShowFrame();
    Reach(before, after);
    // Taking off whole periods keeps the position in the cycle, so the frame shown does not jump.
    if (self && clip_ == clip && frameTime_ > kMaxStepFrames) frameTime_ = std::fmod(frameTime_, clip->period());
    // If an event handler destroyed the animator, switched the clip or stopped it, completion is
    // not reported.
    if (!self || clip_ != clip || !finished || !playing_) return;
    // The final state is set before the callback, so a Play called by the handler is not
    // overwritten afterwards.
    playing_ = false;
    frameTime_ = n - 1;
    frame_ = n - 1;
    if (AnimationCompleted) {
        CompletedHandler handler = AnimationCompleted;
        World::Get().Guard(this, "AnimationCompleted", [&] { handler(self, clip); });
    }
}

void SpriteAnimator::ShowFrame() {
    if (!clip_ || clip_->frameCount() == 0) return;
    Handle<SpriteRenderer> renderer = GetComponent<SpriteRenderer>();
    // The index is clamped again because the clip's frames are public and may have become fewer
    // since `frame_` was set.
    if (renderer) renderer->sprite = clip_->frames[std::clamp(frame_, 0, clip_->frameCount() - 1)].sprite;
}

GARRISON_ENUM(SpriteWrapMode, Loop, Once, PingPong)

GARRISON_REFLECT(SpriteAnimationFrame) {
    r.Field("sprite", &SpriteAnimationFrame::sprite);
    r.Field("triggerEvent", &SpriteAnimationFrame::triggerEvent);
    r.Field("eventInfo", &SpriteAnimationFrame::eventInfo);
    r.Field("eventInt", &SpriteAnimationFrame::eventInt);
    r.Field("eventFloat", &SpriteAnimationFrame::eventFloat);
}

GARRISON_REFLECT(SpriteAnimationClip) {
    r.Field("name", &SpriteAnimationClip::name);
    r.Field("frames", &SpriteAnimationClip::frames);
    r.Field("fps", &SpriteAnimationClip::fps);
    r.Field("wrapMode", &SpriteAnimationClip::wrapMode);
    r.Property("frameCount", &SpriteAnimationClip::frameCount);
    r.Property("length", &SpriteAnimationClip::length);
}

GARRISON_REFLECT(SpriteAnimator) {
    r.Base<Behaviour>();
    r.Field("library", &SpriteAnimator::library);
    r.Field("defaultClip", &SpriteAnimator::defaultClip);
    r.Field("playAutomatically", &SpriteAnimator::playAutomatically);
    r.Field("AnimationCompleted", &SpriteAnimator::AnimationCompleted).NotStored();
    r.Field("AnimationEventTriggered", &SpriteAnimator::AnimationEventTriggered).NotStored();
    // The lambdas select one overload each, and take names as std::string where the methods take a
    // view.
    r.Method("Play", [](SpriteAnimator& a) { a.Play(); });
    r.Method("Play", [](SpriteAnimator& a, std::string name) { a.Play(name); });
    r.Method("PlayFromFrame", [](SpriteAnimator& a, std::string name, int frame) { a.PlayFromFrame(name, frame); });
    r.Method("Stop", &SpriteAnimator::Stop);
    r.Method("StopAndResetFrame", &SpriteAnimator::StopAndResetFrame);
    r.Method("Pause", &SpriteAnimator::Pause);
    r.Method("Resume", &SpriteAnimator::Resume);
    r.Property("Playing", &SpriteAnimator::Playing);
    r.Property("Paused", &SpriteAnimator::Paused);
    r.Method("IsPlaying", [](SpriteAnimator& a, std::string name) { return a.IsPlaying(name); });
    r.Property("CurrentClip", &SpriteAnimator::CurrentClip);
    r.Property("CurrentFrame", &SpriteAnimator::CurrentFrame);
    r.Method("SetFrame", &SpriteAnimator::SetFrame);
    r.Method("GetClipByName", [](SpriteAnimator& a, std::string name) { return a.GetClipByName(name); });
    r.Property("ClipFps", &SpriteAnimator::ClipFps, &SpriteAnimator::SetClipFps);
    r.Property("ClipTimeSeconds", &SpriteAnimator::ClipTimeSeconds);
    r.Method("UpdateAnimation", &SpriteAnimator::UpdateAnimation);
}

} // namespace garrison
