/*
 * Runs a tween: Step uses up the delay, calls Begin once, then moves position_ and loop_ forward
 * or backward, and Apply passes the eased progress to the driver. Callbacks may pause, seek,
 * restart or kill the tween they come from. So control calls raise course_, and stepping code
 * compares it after a callback and stops if it changed. Apply and Fire return true when the caller
 * must stop. Once killed, a tween ignores control calls and steps.
 */
#include "engine/tween/tween.h"

#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/tween/tweens.h"
#include "engine/world.h"

#include <algorithm>
#include <cmath>

namespace garrison {

// A negative or non-finite duration becomes 0, which LoopProgress treats as already at the end.
// The integer id is assigned here and holds until SetId replaces it.
Tween::Tween(std::unique_ptr<TweenDriver> driver, float duration)
    : driver_(std::move(driver)), duration_(std::isfinite(duration) && duration > 0 ? duration : 0),
      intId_(Tweens::NextIntId()) {}

Tween::~Tween() = default;

// Runs driver or callback code that may throw. An exception is reported against the target and
// kills the tween instead of reaching the caller; false means that this happened.
template <class F>
bool Tween::Guarded(const char* stepName, F&& step) {
    try {
        step();
        return true;
    } catch (...) {
        World::Get().ReportEscaped(target_.Raw(), stepName, std::current_exception());
        Kill();
        return false;
    }
}

// ---- Settings ----

Tween::Ptr Tween::SetId(int id) {
    // The integer, string and object ids are separate fields, so setting one leaves the other two
    // alone.
    intId_ = id;
    return Self();
}

Tween::Ptr Tween::SetId(std::string id) {
    stringId_ = std::move(id);
    return Self();
}

Tween::Ptr Tween::SetId(Handle<Object> id) {
    objectId_ = std::move(id);
    return Self();
}

Tween::Ptr Tween::SetTarget(Handle<Object> target) {
    // Read before the move empties the argument. The flag lets LostTarget tell a destroyed target
    // from one that was never set.
    hasTarget_ = !target.IsNull();
    target_ = std::move(target);
    return Self();
}

Tween::Ptr Tween::SetEase(Ease ease) {
    return SetEase(ease, ease::kDefaultOvershoot, ease::kDefaultPeriod);
}

Tween::Ptr Tween::SetEase(Ease ease, float overshootOrAmplitude) {
    return SetEase(ease, overshootOrAmplitude, ease::kDefaultPeriod);
}

Tween::Ptr Tween::SetEase(Ease ease, float amplitude, float period) {
    // Ease, loops, delay and relative mode are fixed once the tween has started; later calls are
    // ignored without an error.
    if (!started_) {
        ease_ = ease;
        overshoot_ = amplitude;
        period_ = period;
    }
    return Self();
}

Tween::Ptr Tween::SetLoops(int loops, LoopType type) {
    if (!started_) {
        // Any negative count is stored as -1, for endless, and 0 counts as one loop.
        loops_ = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        loopType_ = type;
    }
    return Self();
}

Tween::Ptr Tween::SetDelay(float seconds) {
    // delay_ keeps the full length for Restart and Rewind, while delayLeft_ is counted down.
    if (!started_) delay_ = delayLeft_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    return Self();
}

Tween::Ptr Tween::SetUpdate(bool ignoreTimeScale) {
    ignoreTimeScale_ = ignoreTimeScale;
    return Self();
}

Tween::Ptr Tween::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return Self();
}

Tween::Ptr Tween::SetRelative(bool relative) {
    if (!started_) relative_ = relative;
    return Self();
}

Tween::Ptr Tween::OnStart(Callback action) {
    onStart_ = std::move(action);
    return Self();
}
Tween::Ptr Tween::OnPlay(Callback action) {
    onPlay_ = std::move(action);
    return Self();
}
Tween::Ptr Tween::OnUpdate(Callback action) {
    onUpdate_ = std::move(action);
    return Self();
}
Tween::Ptr Tween::OnStepComplete(Callback action) {
    onStepComplete_ = std::move(action);
    return Self();
}
Tween::Ptr Tween::OnComplete(Callback action) {
    onComplete_ = std::move(action);
    return Self();
}
Tween::Ptr Tween::OnRewind(Callback action) {
    onRewind_ = std::move(action);
    return Self();
}
Tween::Ptr Tween::OnKill(Callback action) {
    onKill_ = std::move(action);
    return Self();
}
Tween::Ptr Tween::OnWaypointChange(std::function<void(int)> action) {
    onWaypoint_ = std::move(action);
    return Self();
}

// ---- Control ----

void Tween::Resume() {
    bool wasPlaying = playing_;
    playing_ = true;
    // A tween that has not begun fires OnPlay when it begins.
    if (!wasPlaying && started_ && delayLeft_ <= 0) Fire(onPlay_);
}

void Tween::Play() {
    if (killed_) return;
    // A tween already at the end of its direction has nowhere to go.
    if (backwards_ ? AtStart() : complete_) return;
    ++course_;
    Resume();
}

void Tween::Pause() {
    if (killed_) return;
    ++course_;
    playing_ = false;
}

void Tween::PlayForward() {
    if (killed_) return;
    ++course_;
    // The direction turns even when the tween is complete and nothing resumes.
    backwards_ = false;
    if (complete_) return;
    Resume();
}

void Tween::PlayBackwards() {
    if (killed_) return;
    ++course_;
    backwards_ = true;
    if (AtStart()) return;
    complete_ = false;
    Resume();
}

void Tween::Restart(bool includeDelay) {
    if (killed_) return;
    ++course_;
    loop_ = 0;
    position_ = 0;
    complete_ = false;
    backwards_ = false;
    if (includeDelay) delayLeft_ = delay_;
    // Applies the start value at once, so the target does not hold the old one until the next
    // step. A tween that has not started is left for Begin.
    if (started_ && Apply()) return;
    Resume();
}

void Tween::Rewind(bool includeDelay) {
    if (killed_) return;
    ++course_;
    // Must be worked out before the fields are reset. OnRewind stays silent when the tween was
    // already at its start.
    bool moved = !AtStart() || complete_;
    loop_ = 0;
    position_ = 0;
    complete_ = false;
    playing_ = false;
    if (includeDelay) delayLeft_ = delay_;
    if (started_ && Apply()) return;
    if (moved) Fire(onRewind_);
}

void Tween::Complete() {
    // An endless tween has no last loop to jump to.
    if (killed_ || complete_ || loops_ < 0) return;
    ++course_;
    // The driver must begin before it can apply the end value, so the delay is skipped and the
    // start callbacks fire now.
    if (!started_) {
        delayLeft_ = 0;
        Begin();
        if (killed_) return;
    }
    // loop_ is an index, so the last of 2 loops is 1, and a Yoyo tween of 2 loops completes at its
    // start value. Loops jumped over fire no OnStepComplete; Finish fires it once.
    loop_ = loops_ - 1;
    position_ = duration_;
    if (Apply() || Fire(onUpdate_)) return;
    Finish();
}

void Tween::Goto(float seconds, bool andPlay) {
    if (killed_) return;
    if (!started_) {
        delayLeft_ = 0;
        Begin();
        if (killed_) return;
    }
    // Taken after Begin, so that control calls made by the start callbacks do not count as
    // interrupting this seek.
    uint32_t course = ++course_;
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    bool atEnd = false;
    if (duration_ <= 0) {
        loop_ = loops_ < 0 ? 0 : loops_ - 1;
        position_ = duration_;
        atEnd = loops_ >= 0;
    } else {
        // Far beyond any loop count a run can reach, and still exact as a float.
        constexpr float kMostLoops = 1e7f;
        // With a duration of 1 and 3 loops, 2.5 seconds lands in loop 2 at position 0.5, while 3
        // seconds is the end. The cap also keeps the cast to int in range.
        float loop = std::min(std::floor(seconds / duration_), kMostLoops);
        if (loops_ >= 0 && loop >= static_cast<float>(loops_)) {
            loop_ = loops_ - 1;
            position_ = duration_;
            atEnd = true;
        } else {
            loop_ = static_cast<int>(loop);
            // The minimum holds the position inside the loop when the cap cuts the loop number
            // short.
            position_ = std::min(seconds - loop * duration_, duration_);
        }
    }
    complete_ = false;
    playing_ = andPlay && !atEnd;
    if (Apply() || Fire(onUpdate_) || course != course_) return;
    if (atEnd) Finish();
}

void Tween::Kill() {
    if (killed_) return;
    ++course_;
    // Set before the callback runs, so that a Kill from inside it returns at once. The callback is
    // moved out first and so runs at most once.
    killed_ = true;
    playing_ = false;
    Callback action = std::move(onKill_);
    onKill_ = nullptr;
    if (action) World::Get().Guard(target_.Raw(), "tween kill callback", action);
}

// ---- Stepping ----

bool Tween::LostTarget() const {
    return hasTarget_ && !target_;
}

void Tween::Step(float seconds) {
    if (killed_) return;
    // A paused tween dies with its target too, rather than waiting for a play that can only kill it.
    if (LostTarget()) {
        Kill();
        return;
    }
    if (!playing_) return;
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // The delay counts down only while playing forward.
    if (delayLeft_ > 0 && !backwards_) {
        delayLeft_ -= seconds;
        if (delayLeft_ > 0) return;
        // Time beyond the delay is not lost: with 0.1 s left, a step of 0.15 s plays 0.05 s.
        seconds = -delayLeft_;
        delayLeft_ = 0;
        // Only a tween started earlier, then restarted or rewound with its delay, fires OnPlay
        // here; a new one fires it in Begin.
        if (started_ && Fire(onPlay_)) return;
    }
    if (!started_) {
        uint32_t course = course_;
        Begin();
        // If a start callback paused, moved or killed the tween, this step's time is dropped.
        if (killed_ || course != course_ || !playing_) return;
    }
    if (backwards_)
        StepBackward(seconds);
    else
        StepForward(seconds);
}

void Tween::Begin() {
    // Set first, so that a Goto or Complete from OnStart does not begin the tween again.
    started_ = true;
    if (driver_ && !Guarded("tween start", [&] { driver_->Begin(relative_); })) return;
    if (Fire(onStart_)) return;
    Fire(onPlay_);
}

void Tween::StepForward(float seconds) {
    uint32_t course = course_;
    position_ += seconds;
    // A long step can cross several loops: with a duration of 1, position 0.9 and a step of 2.3
    // give 3.2, which ends three loops and leaves 0.2. Each crossed loop fires its callbacks, but
    // the driver gets only the final position.
    while (position_ >= duration_) {
        if (LastLoop()) {
            position_ = duration_;
            if (Apply() || Fire(onUpdate_)) return;
            Finish();
            return;
        }
        ++loop_;
        position_ -= duration_;
        if (Fire(loopAction_) || Fire(onStepComplete_)) return;
        // Endless loops of no length end one loop a step.
        if (duration_ <= 0 && loops_ < 0) break;
    }
    if (course != course_) return;
    if (Apply()) return;
    Fire(onUpdate_);
}

// Mirrors StepForward down to the start of loop 0. There it stops and fires OnStepComplete and
// OnRewind; it neither completes nor auto-kills the tween.
void Tween::StepBackward(float seconds) {
    position_ -= seconds;
    while (position_ <= 0) {
        if (loop_ == 0) {
            position_ = 0;
            if (Apply() || Fire(onUpdate_)) return;
            // Stopped before the callbacks run, so that one of them can start the tween again
            // without being overruled.
            playing_ = false;
            ++course_;
            uint32_t course = course_;
            if (Fire(onStepComplete_) || course != course_) return;
            Fire(onRewind_);
            return;
        }
        --loop_;
        position_ += duration_;
        if (Fire(onStepComplete_)) return;
    }
    if (Apply()) return;
    Fire(onUpdate_);
}

void Tween::Finish() {
    // The finished state is in place before the callbacks, so OnComplete can call Restart; that
    // raises course_ and keeps the kill below from happening. autoKill_ is read last, so a
    // callback can still change it.
    uint32_t course = ++course_;
    complete_ = true;
    playing_ = false;
    if (Fire(loopAction_) || Fire(onStepComplete_) || course != course_) return;
    if (Fire(onComplete_) || course != course_) return;
    if (autoKill_ && complete_) Kill();
}

float Tween::LoopProgress() const {
    float t = duration_ > 0 ? position_ / duration_ : 1.0f;
    // Odd loops are reversed before easing, so the way back retraces the same curve. A quarter
    // into loop 1, InQuad gets 0.75 and gives 0.5625.
    if (loopType_ == LoopType::Yoyo && loop_ % 2 == 1) t = 1 - t;
    return ease::Evaluate(ease_, t, overshoot_, period_);
}

bool Tween::Apply() {
    // Without a driver the tween is a plain timer that still fires its callbacks.
    if (!driver_) return false;
    if (LostTarget()) {
        Kill();
        return true;
    }
    // Only Incremental passes the loop number on, from which the driver can offset each loop; the
    // other types pass 0.
    if (!Guarded("tween step", [&] { driver_->Apply(LoopProgress(), loopType_ == LoopType::Incremental ? loop_ : 0); }))
        return true;
    int reached = driver_->WaypointReached();
    // A lower index, as after a new loop or a seek, and any backward motion are recorded without
    // callbacks.
    if (reached < lastWaypoint_ || backwards_) {
        lastWaypoint_ = reached;
        return false;
    }
    uint32_t course = course_;
    // A step that passes several waypoints reports each in order: going from 1 to 4 calls the
    // action with 2, 3 and 4.
    while (lastWaypoint_ < reached) {
        ++lastWaypoint_;
        if (onWaypoint_) {
            std::function<void(int)> action = onWaypoint_;
            int index = lastWaypoint_;
            Guarded("tween callback", [&] { action(index); });
            if (killed_ || course != course_) return true;
        }
    }
    return false;
}

bool Tween::Fire(const Callback& action) {
    // Even with no action the answer matters, as the caller must stop if the tween is already
    // dead.
    if (!action) return killed_;
    uint32_t course = course_;
    // The callback may replace or clear its own slot, so a copy is run. The tween itself is held
    // as well, because killed_ and course_ are read afterwards.
    Callback copy = action;
    Ptr keep = Self();
    Guarded("tween callback", copy);
    return killed_ || course != course_;
}

} // namespace garrison

namespace garrison {

GARRISON_ENUM(LoopType, Restart, Yoyo, Incremental)

GARRISON_REFLECT(Tween) {
    // The casts pick one overload each, as the bare name would be ambiguous.
    r.Method("SetId", static_cast<Tween::Ptr (Tween::*)(int)>(&Tween::SetId));
    r.Method("SetId", static_cast<Tween::Ptr (Tween::*)(std::string)>(&Tween::SetId));
    r.Method("SetId", static_cast<Tween::Ptr (Tween::*)(Handle<Object>)>(&Tween::SetId));
    r.Method("SetTarget", &Tween::SetTarget);
    r.Method("SetEase", static_cast<Tween::Ptr (Tween::*)(Ease)>(&Tween::SetEase));
    r.Method("SetEase", static_cast<Tween::Ptr (Tween::*)(Ease, float)>(&Tween::SetEase));
    r.Method("SetEase", static_cast<Tween::Ptr (Tween::*)(Ease, float, float)>(&Tween::SetEase));
    // The lambdas here and below supply the default arguments that a member pointer does not
    // carry.
    r.Method("SetLoops", [](Tween& t, int loops) { return t.SetLoops(loops); });
    r.Method("SetLoops", &Tween::SetLoops);
    r.Method("SetDelay", &Tween::SetDelay);
    r.Method("SetUpdate", &Tween::SetUpdate);
    r.Method("SetAutoKill", [](Tween& t) { return t.SetAutoKill(); });
    r.Method("SetAutoKill", &Tween::SetAutoKill);
    r.Method("SetRelative", [](Tween& t) { return t.SetRelative(); });
    r.Method("SetRelative", &Tween::SetRelative);
    r.Method("OnStart", &Tween::OnStart);
    r.Method("OnPlay", &Tween::OnPlay);
    r.Method("OnUpdate", &Tween::OnUpdate);
    r.Method("OnStepComplete", &Tween::OnStepComplete);
    r.Method("OnComplete", &Tween::OnComplete);
    r.Method("OnRewind", &Tween::OnRewind);
    r.Method("OnKill", &Tween::OnKill);
    r.Method("OnWaypointChange", &Tween::OnWaypointChange);
    r.Method("Play", &Tween::Play);
    r.Method("Pause", &Tween::Pause);
    r.Method("PlayForward", &Tween::PlayForward);
    r.Method("PlayBackwards", &Tween::PlayBackwards);
    r.Method("Restart", [](Tween& t) { t.Restart(); });
    r.Method("Restart", &Tween::Restart);
    r.Method("Rewind", [](Tween& t) { t.Rewind(); });
    r.Method("Rewind", &Tween::Rewind);
    r.Method("Complete", &Tween::Complete);
    r.Method("Goto", &Tween::Goto);
    r.Method("Kill", &Tween::Kill);
    r.Method("IsActive", &Tween::IsActive);
    r.Method("IsPlaying", &Tween::IsPlaying);
    r.Method("IsComplete", &Tween::IsComplete);
    r.Method("IsBackwards", &Tween::IsBackwards);
    r.Method("CompletedLoops", &Tween::CompletedLoops);
    r.Method("Elapsed", &Tween::Elapsed);
    r.Property("intId", &Tween::intId);
    r.Property("duration", &Tween::duration);
}

} // namespace garrison
