#pragma once
// ClubAnimation plays its animator forward or backward and reports either end; ClubEffect shows two particle
// objects and calls a completion after a delay, speeding time up while the pointer is held.

#include "engine/component.h"
#include "engine/render/animator.h"
#include "engine/scene_object.h"

#include <functional>

namespace garrison {

class ClubAnimation : public Behaviour {
public:
    std::function<void()> onForwardComplete;
    std::function<void()> onBackComplete;

    // Sets the animator's bool "IsBack" to !isForward, then "IsForward" to isForward.
    void PlayAnimation(bool isForward);
    // Called by the animation's events at either end.
    void OnForwardComplete();
    void OnBackComplete();

    void Awake() override;

private:
    Handle<Animator> ClubAnim;
};

// Started: particles hidden. CompleteCallBack: particles shown, PlayOnComplete scheduled after `delayTime`
// seconds of game time. PlayOnComplete: OnComplete called once, particles hidden, time scale restored. A time
// scale this component raised is also restored when it is disabled or destroyed.
class ClubEffect : public Behaviour {
public:
    Handle<SceneObject> PsA, PsB; // set on the template
    float targetSpeed = 10;       // time scale while the pointer is held
    std::function<void()> OnUpdate;
    std::function<void()> OnComplete;

    // Time scale = `speed` and the next completion delay is halved.
    void PlayFast(float speed);
    void SetAnimationSpeed(float speed);
    void CompleteCallBack();
    void PlayOnComplete();

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SetScale(float scale);
    void Restore();

    float preTimeScale = 1;
    float delayTime = 0.5f;
    bool started_ = false;
    bool raised_ = false; // the time scale is this component's, not preTimeScale
};

} // namespace garrison
