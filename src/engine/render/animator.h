#pragma once
// Animator: a small state machine over sprite clips, driven by bool parameters.
//
// A controller lists states, each showing a sprite clip, and transitions that leave a state when a bool
// parameter has a given value; they are checked every step in their order. An animation event calls a method by
// name on every component of the object (as SendMessage does) when its frame of the state's clip is reached.
// `speed` multiplies time. The clip is shown on the SpriteRenderer of the object.

#include "engine/component.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {

class SpriteAnimationClip;

struct AnimatorTransition {
    std::string to;
    std::string parameter;
    bool value = true;
};

struct AnimationEvent {
    int frame = 0;
    std::string functionName;
    std::string stringParameter; // passed as the argument when not empty
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<SpriteAnimationClip> clip; // its wrap mode decides whether the state loops
    float speed = 1;
    std::vector<AnimatorTransition> transitions;
    std::vector<AnimationEvent> events;
};

class AnimatorController {
public:
    std::string name;
    std::vector<AnimatorState> states;
    std::string defaultState;               // empty: the first
    std::map<std::string, bool> parameters; // names and initial values

    const AnimatorState* Find(std::string_view state) const;
};

class Animator : public Behaviour {
public:
    std::shared_ptr<AnimatorController> runtimeAnimatorController;
    float speed = 1;

    // Unknown parameters are ignored (with a warning) / read as false.
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    // Starts the state from its first frame; false for an unknown state.
    bool Play(std::string_view state);
    // Advances by `deltaTime` seconds (before `speed`), taking transitions and firing events.
    void Step(float deltaTime);

    const std::string& currentState() const { return state_; }
    int currentFrame() const { return frame_; }
    // True once a state whose clip plays once has shown its last frame for its time.
    bool currentStateEnded() const { return ended_; }

    void Awake() override;
    void Update() override;

private:
    void Enter(const AnimatorState& state);
    bool TakeTransition();
    void Show();
    void FireEvents(int from, int to);

    std::map<std::string, bool> values_;
    std::string state_;
    double frameTime_ = 0;
    int frame_ = 0;
    bool ended_ = false;
    const AnimatorController* controllerSeen_ = nullptr;
};

} // namespace garrison
