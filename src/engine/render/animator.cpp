/*
 * Runs a state machine whose states play sprite clips: Step takes due transitions, advances a
 * fractional frame count, fires the events passed on the way and shows the resulting sprite. The
 * current state is kept by name and looked up again in the controller, because an event handler
 * may replace the controller, change the state or destroy the component. Awake, Play and
 * TakeTransition all go through Enter, which resets the clip position.
 */
#include "engine/render/animator.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/world.h"

#include <algorithm>
#include <cmath>

namespace garrison {

namespace {
// A chain of transitions longer than this in one step is a cycle in the controller.
constexpr int kMaxTransitionsPerStep = 8;
// Longer steps are cut to this many frames, and frame times wrapped back beyond it, to keep counts inside int.
constexpr double kMaxStepFrames = 1e6;
} // namespace

// The first state wins when names repeat. The pointer leads into `states`, so it must not be kept
// across a change to that vector.
const AnimatorState* AnimatorController::Find(std::string_view state) const {
    for (const AnimatorState& s : states)
        if (s.name == state) return &s;
    return nullptr;
}

// Step calls this again when the controller is swapped, so parameter values restart from the new
// controller's initial ones. A defaultState that names no state enters nothing.
void Animator::Awake() {
    if (!runtimeAnimatorController) return;
    controllerSeen_ = runtimeAnimatorController.get();
    values_ = runtimeAnimatorController->parameters;
    const auto& c = *runtimeAnimatorController;
    const AnimatorState* first =
        c.defaultState.empty() ? (c.states.empty() ? nullptr : &c.states.front()) : c.Find(c.defaultState);
    if (first) Enter(*first);
}

void Animator::Update() {
    Step(Time::deltaTime());
}

void Animator::SetBool(const std::string& name, bool value) {
    if (runtimeAnimatorController && !runtimeAnimatorController->parameters.contains(name)) {
        Log::Warning("animator {}: no parameter {}", Path(), name);
        return;
    }
    values_[name] = value;
}

// A name with no value reads as false, so a transition that waits for false on such a name passes.
bool Animator::GetBool(const std::string& name) const {
    auto it = values_.find(name);
    return it != values_.end() && it->second;
}

bool Animator::Play(std::string_view state) {
    if (!runtimeAnimatorController) return false;
    const AnimatorState* s = runtimeAnimatorController->Find(state);
    if (!s) return false;
    Enter(*s);
    return true;
}

// Step counts only frames after the current one, so the events of step 0 are fired here, by the
// range (-1, 0]. Show comes first: a handler may destroy the component.
void Animator::Enter(const AnimatorState& state) {
    state_ = state.name;
    frameTime_ = 0;
    frame_ = 0;
    ended_ = false;
    Show();
    FireEvents(-1, 0);
}

// Takes the first transition whose condition holds and whose target exists; one with an unknown
// target is passed over. The parameter keeps its value, so the next state may leave on it in the
// same step.
bool Animator::TakeTransition() {
    const AnimatorState* s = runtimeAnimatorController ? runtimeAnimatorController->Find(state_) : nullptr;
    if (!s) return false;
    for (const AnimatorTransition& t : s->transitions) {
        if (GetBool(t.parameter) != t.value) continue;
        const AnimatorState* to = runtimeAnimatorController->Find(t.to);
        if (!to) continue;
        Enter(*to);
        return true;
    }
    return false;
}

void Animator::Step(float deltaTime) {
    if (!runtimeAnimatorController) return;
    if (controllerSeen_ != runtimeAnimatorController.get()) Awake(); // a controller given after creation
    Handle<Animator> self(this);
    // With A to B and B to A both waiting for the same true value, this enters states eight times,
    // ends in A again and goes on.
    for (int i = 0; i < kMaxTransitionsPerStep && TakeTransition(); ++i)
        if (!self) return;
    const AnimatorState* s = runtimeAnimatorController->Find(state_);
    if (!s || !s->clip || s->clip->frameCount() == 0 || s->clip->fps <= 0 || ended_) return;
    int n = s->clip->frameCount();
    // 0.5 s at 12 fps with both speeds 1 is 6 frames. A zero or negative product leaves the clip
    // where it is; it never runs backwards.
    double advance = std::min(static_cast<double>(deltaTime) * speed * s->speed * s->clip->fps, kMaxStepFrames);
    if (advance <= 0) return;
    int before = static_cast<int>(std::floor(frameTime_));
    frameTime_ += advance;
    int after = static_cast<int>(std::floor(frameTime_));
    // With 4 frames, going from 3.5 to 4.5 ends the clip: `after` is held at 3, equal to `before`,
    // so the last frame's events don't fire twice.
    if (s->clip->wrapMode == SpriteWrapMode::Once && frameTime_ >= n) {
        ended_ = true;
        after = n - 1;
    }
    std::string state = state_;
    FireEvents(before, after);
    if (!self || state_ != state) return;                                              // an event changed the state
    // `s` may dangle after the events, so it is looked up afresh. `after` was worked out for n
    // frames and is dropped if the clip now has another count.
    s = runtimeAnimatorController ? runtimeAnimatorController->Find(state_) : nullptr; // or the controller
    if (!s || !s->clip || s->clip->frameCount() != n) return;
    frame_ = s->clip->FrameAtStep(ended_ ? n - 1 : after);
    // Wrapping by the clip's period waits until the events have fired, since they need the
    // unwrapped count.
    if (frameTime_ > kMaxStepFrames) frameTime_ = std::fmod(frameTime_, s->clip->period());
    Show();
}

// Calls the events of the frames reached after step `from` up to step `to` (steps counted without wrapping).
void Animator::FireEvents(int from, int to) {
    // An event may replace the controller and so free the state and clip being walked: hold them.
    std::shared_ptr<AnimatorController> controller = runtimeAnimatorController;
    const AnimatorState* s = controller ? controller->Find(state_) : nullptr;
    if (!s || s->events.empty() || !s->clip || s->clip->frameCount() == 0) return;
    std::shared_ptr<SpriteAnimationClip> clip = s->clip;
    int n = clip->frameCount();
    std::vector<AnimationEvent> events = s->events; // an event may change the controller's states
    Handle<Animator> self(this);
    std::string state = state_;
    // Fires at most n steps however long the jump: with n = 4, from 2 to 11 becomes 7 to 11, which
    // visits steps 8 to 11.
    from = std::max(from, to - n);
    for (int step = from + 1; step <= to; ++step) {
        int frame = clip->FrameAtStep(step);
        for (const AnimationEvent& e : events) {
            if (e.frame != frame) continue;
            // Tested before each call, as the previous one may have ended this state. `self` comes
            // first because the other tests read members.
            if (!self || state_ != state || runtimeAnimatorController != controller) return;
            Value argument = e.stringParameter.empty() ? Value() : ToValue(e.stringParameter);
            sceneObject().SendMessage(e.functionName, argument);
        }
    }
}

// Leaves the renderer's sprite alone when there is no state, clip or frame to show. The clamp
// keeps the index inside the clip's present frames.
void Animator::Show() {
    const AnimatorState* s = runtimeAnimatorController ? runtimeAnimatorController->Find(state_) : nullptr;
    if (!s || !s->clip || s->clip->frameCount() == 0) return;
    Handle<SpriteRenderer> renderer = GetComponent<SpriteRenderer>();
    if (renderer) renderer->sprite = s->clip->frames[std::clamp(frame_, 0, s->clip->frameCount() - 1)].sprite;
}

GARRISON_REFLECT(AnimatorTransition) {
    r.Field("to", &AnimatorTransition::to);
    r.Field("parameter", &AnimatorTransition::parameter);
    r.Field("value", &AnimatorTransition::value);
}

GARRISON_REFLECT(AnimationEvent) {
    r.Field("frame", &AnimationEvent::frame);
    r.Field("functionName", &AnimationEvent::functionName);
    r.Field("stringParameter", &AnimationEvent::stringParameter);
}

GARRISON_REFLECT(AnimatorState) {
    r.Field("name", &AnimatorState::name);
    r.Field("clip", &AnimatorState::clip);
    r.Field("speed", &AnimatorState::speed);
    r.Field("transitions", &AnimatorState::transitions);
    r.Field("events", &AnimatorState::events);
}

GARRISON_REFLECT(AnimatorController) {
    r.Field("name", &AnimatorController::name);
    r.Field("states", &AnimatorController::states);
    r.Field("defaultState", &AnimatorController::defaultState);
    r.Field("parameters", &AnimatorController::parameters);
}

GARRISON_REFLECT(Animator) {
    r.Base<Behaviour>();
    r.Field("runtimeAnimatorController", &Animator::runtimeAnimatorController);
    r.Property("speed", &Animator::speed);
    r.Method("SetBool", &Animator::SetBool);
    r.Method("GetBool", &Animator::GetBool);
    // The wrapper takes an owned string and drops the bool result, so callers by reflection aren't
    // told of an unknown state.
    r.Method("Play", [](Animator& a, std::string state) { a.Play(state); });
    r.Property("currentState", &Animator::currentState);
    r.Property("currentFrame", &Animator::currentFrame);
}

} // namespace garrison
