#pragma once
// Tween: one value eased from a start to an end over a duration, or a delayed call.
//
// A tween is made by the factories of Tweens (tweens.h) and is stepped once a frame in the tween phase, on scaled
// game time or, after SetUpdate(true), on real time. It begins at its first step after the delay: only then does
// it read its start value and fire OnStart and OnPlay, so a tween queued behind another starts from where the
// first one left off. A duration of 0 completes in that first step (end value, OnComplete), which leaves room to
// configure the tween after the call that made it.
//
// Position is (loop, seconds into the loop). Playing forwards, each finished loop fires OnStepComplete and the
// last one OnComplete, after which an auto-killed tween (the default) dies. Playing backwards, reaching the start
// fires OnStepComplete and OnRewind and pauses. A killed tween is inert: every control call does nothing.
//
// When a target is set (transform tweens set theirs), the tween dies without touching it once the target is
// destroyed. Callbacks may kill or control any tween, this one included; an exception escaping a getter, setter
// or callback is reported and ends the tween.

#include "engine/handle.h"
#include "engine/tween/ease.h"

#include <functional>
#include <memory>
#include <string>

namespace garrison {

class Object;

enum class LoopType {
    Restart,     // every loop runs from the start to the end
    Yoyo,        // odd loops run back from the end to the start
    Incremental, // every loop continues from where the last one ended
};

// What a tween animates: the tween decides the progress, the driver turns it into values.
class TweenDriver {
public:
    virtual ~TweenDriver() = default;
    // Reads the start value; with `relative` the end counts from the start.
    virtual void Begin(bool relative) = 0;
    // Writes the value at eased progress `t` of the loop, with `increments` whole start-to-end distances added
    // (incremental loops).
    virtual void Apply(float t, int increments) = 0;
    // Paths: the index of the last waypoint passed by the last Apply, -1 before the first.
    virtual int WaypointReached() const { return -1; }
};

class Tween : public std::enable_shared_from_this<Tween> {
public:
    using Ptr = std::shared_ptr<Tween>;
    using Callback = std::function<void()>;

    // Use the factories of Tweens; a tween made otherwise is never stepped.
    Tween(std::unique_ptr<TweenDriver> driver, float duration);
    ~Tween();

    // Settings. Each returns the tween, so calls chain. Settings change nothing once the tween has begun,
    // except the ids, the callbacks, SetUpdate and SetAutoKill.
    //
    // Every tween starts with a unique positive int id (see intId); SetId replaces it. Kill(int) and friends find
    // tweens by either. Hand-picked int ids share that space, so prefer strings or objects for them.
    Ptr SetId(int id);
    Ptr SetId(std::string id);
    Ptr SetId(Handle<Object> id);
    // The object this tween animates: its destruction ends the tween, and Tweens::Kill(object) finds it.
    Ptr SetTarget(Handle<Object> target);
    Ptr SetEase(Ease ease);
    Ptr SetEase(Ease ease, float overshootOrAmplitude);
    Ptr SetEase(Ease ease, float amplitude, float period);
    // `loops` counts runs, not repeats: 1 plays once, -1 plays for ever, 0 counts as 1.
    Ptr SetLoops(int loops, LoopType type = LoopType::Restart);
    Ptr SetDelay(float seconds);
    // True runs the tween on real time, untouched by the time scale.
    Ptr SetUpdate(bool ignoreTimeScale);
    // False keeps a completed tween alive, so that it can play again.
    Ptr SetAutoKill(bool autoKill = true);
    // True makes the end value an offset from the start value.
    Ptr SetRelative(bool relative = true);

    Ptr OnStart(Callback action);        // once, when it begins after the delay
    Ptr OnPlay(Callback action);         // when it begins, and whenever it goes from paused to playing
    Ptr OnUpdate(Callback action);       // after every step that wrote a value
    Ptr OnStepComplete(Callback action); // at each end of a loop, in either direction
    Ptr OnComplete(Callback action);     // when the last loop ends, playing forwards
    Ptr OnRewind(Callback action);       // when it reaches the start playing backwards, or by Rewind
    Ptr OnKill(Callback action);         // when it dies, for whatever reason
    // Paths: the index of each waypoint reached playing forwards, in order, none skipped.
    Ptr OnWaypointChange(std::function<void(int)> action);

    // Control.
    void Play(); // resumes in the current direction
    void Pause();
    void PlayForward();   // resumes towards the end; nothing at the end
    void PlayBackwards(); // resumes towards the start; nothing at the start
    // Back to the start and playing forwards; with `includeDelay` the delay runs again.
    void Restart(bool includeDelay = true);
    // Back to the start, paused; fires OnRewind unless already there.
    void Rewind(bool includeDelay = true);
    // Jumps to the end of the last loop and completes; nothing for endless loops.
    void Complete();
    // Jumps to `seconds` from the start, counting all loops (delay excluded); reaching the end completes.
    void Goto(float seconds, bool andPlay = false);
    void Kill();

    // State.
    bool IsActive() const { return !killed_; }
    bool IsPlaying() const { return !killed_ && playing_; }
    bool IsComplete() const { return complete_; }
    bool IsBackwards() const { return backwards_; }
    bool HasStarted() const { return started_; }
    int intId() const { return intId_; }
    const std::string& stringId() const { return stringId_; }
    const Handle<Object>& objectId() const { return objectId_; }
    const Handle<Object>& target() const { return target_; }
    bool ignoresTimeScale() const { return ignoreTimeScale_; }
    float duration() const { return duration_; }
    float delay() const { return delay_; }
    int loops() const { return loops_; }
    // Finished loops so far.
    int CompletedLoops() const { return complete_ ? loops_ : loop_; }
    // Seconds from the start, all loops counted.
    float Elapsed() const { return static_cast<float>(loop_) * duration_ + position_; }

    // Advances by `seconds` of this tween's clock; Tweens calls it once a frame.
    void Step(float seconds);
    // True when the tween is waiting for its target that has been destroyed.
    bool LostTarget() const;

private:
    Ptr Self() { return shared_from_this(); }
    void Begin();
    void StepForward(float seconds);
    void StepBackward(float seconds);
    // Writes the current value; true when a waypoint callback changed the tween's course.
    bool Apply();
    float LoopProgress() const;
    bool AtStart() const { return loop_ == 0 && position_ <= 0; }
    bool LastLoop() const { return loops_ >= 0 && loop_ >= loops_ - 1; }
    void Finish(); // the last loop has ended: OnComplete and auto-kill
    void Resume();
    // Runs a copy of `action`; true when it changed the tween's course (control calls, kill), so the caller stops.
    bool Fire(const Callback& action);
    // Runs `step`; an exception escaping it is reported and kills the tween. False when that happened.
    template <class F>
    bool Guarded(const char* stepName, F&& step);

    std::unique_ptr<TweenDriver> driver_;
    float duration_;
    float delay_ = 0;
    float delayLeft_ = 0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::OutQuad;
    float overshoot_ = ease::kDefaultOvershoot;
    float period_ = ease::kDefaultPeriod;
    bool ignoreTimeScale_ = false;
    bool autoKill_ = true;
    bool relative_ = false;

    int intId_;
    std::string stringId_;
    Handle<Object> objectId_;
    Handle<Object> target_;
    bool hasTarget_ = false;

    int loop_ = 0;
    float position_ = 0;
    bool started_ = false;
    bool playing_ = true;
    bool backwards_ = false;
    bool complete_ = false;
    bool killed_ = false;
    uint32_t course_ = 0; // bumped by every control call, so a step notices what its callbacks did

    Callback onStart_, onPlay_, onUpdate_, onStepComplete_, onComplete_, onRewind_, onKill_;
    std::function<void(int)> onWaypoint_;
    int lastWaypoint_ = -1;

    friend class Tweens;
    Callback loopAction_; // a delayed call's action, at every loop's end
};

} // namespace garrison
