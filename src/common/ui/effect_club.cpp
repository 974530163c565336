/*
 * Two components: ClubAnimation drives an Animator through two opposite flags and passes its end
 * events on, and ClubEffect speeds up the global time scale during an effect. ClubEffect notes the
 * scale to go back to, and raised_ tells that it still has to be put back, which completion,
 * disabling or destruction does. CompleteCallBack shows the two objects and schedules
 * PlayOnComplete, which runs the callback and hides them again.
 */
#include "common/ui/effect_club.h"

#include "common/ui/primary_pointer.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/time.h"

namespace garrison {

namespace {

// Runs a copy of `callback`, which may replace or clear itself while it runs.
void Call(const std::function<void()>& callback) {
    if (std::function<void()> copy = callback) copy();
}

void Show(const Handle<SceneObject>& object, bool active) {
    if (object) object->SetActive(active);
}

} // namespace

// ---- ClubAnimation

void ClubAnimation::Awake() {
    ClubAnim = GetComponent<Animator>();
}

void ClubAnimation::PlayAnimation(bool isForward) {
    // Sought again here, since the call may come before Awake or the animator may have been added
    // later.
    if (!ClubAnim) ClubAnim = GetComponent<Animator>();
    if (!ClubAnim) {
        Log::Warning("ClubAnimation {}: no animator", Path());
        return;
    }
    ClubAnim->SetBool("IsBack", !isForward);
    ClubAnim->SetBool("IsForward", isForward);
}

void ClubAnimation::OnForwardComplete() {
    Log::Info("正向播放完成");
    Call(onForwardComplete);
}

void ClubAnimation::OnBackComplete() {
    Log::Info("反向播放完成");
    Call(onBackComplete);
}

// ---- ClubEffect

void ClubEffect::Start() {
    Show(PsA, false);
    Show(PsB, false);
    // A speed-up asked for before Start has already noted the scale to go back to.
    if (!raised_) preTimeScale = Time::timeScale();
    started_ = true;
}

void ClubEffect::SetScale(float scale) {
    // Notes the scale only for the first raise before Start; after that Start's note serves. With
    // a scale of 1, SetScale(2) and then SetScale(3) still go back to 1.
    if (!raised_ && !started_) preTimeScale = Time::timeScale();
    Time::SetTimeScale(scale);
    raised_ = true;
}

void ClubEffect::Restore() {
    // Makes a second call harmless, as when OnDestroy follows OnDisable, and keeps an effect that
    // raised nothing from overwriting the scale.
    if (!raised_) return;
    Time::SetTimeScale(preTimeScale);
    raised_ = false;
}

void ClubEffect::Update() {
    if (OnUpdate) {
        // The callback may destroy this component, so the handle is tested before any member is
        // used again.
        Handle<ClubEffect> self(this);
        Call(OnUpdate);
        if (!self) return;
    }
    if (ReadPrimaryPointer().held) {
        SetScale(targetSpeed);
        // Halved on each frame the pointer is held: 0.8 is down to 0.1 after three frames.
        // CompleteCallBack reads what is left.
        delayTime *= 0.5f;
    }
}

void ClubEffect::PlayFast(float speed) {
    SetScale(speed);
    delayTime *= 0.5f;
}

void ClubEffect::SetAnimationSpeed(float speed) {
    SetScale(speed);
}

void ClubEffect::CompleteCallBack() {
    Show(PsA, true);
    Show(PsB, true);
    Invoke("PlayOnComplete", delayTime);
}

void ClubEffect::PlayOnComplete() {
    // The callback is taken out first: it may schedule a new completion or destroy this component.
    std::function<void()> complete = std::move(OnComplete);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly, and before
    // the call, so that a callback assigned during it is kept.
    OnComplete = nullptr;
    Handle<ClubEffect> self(this);
    if (complete) complete();
    if (!self) return;
    Show(PsA, false);
    Show(PsB, false);
    Time::SetTimeScale(preTimeScale);
    raised_ = false;
}

void ClubEffect::OnDisable() {
    Restore();
}

void ClubEffect::OnDestroy() {
    Restore();
}

GARRISON_REFLECT(ClubAnimation) {
    r.Base<Behaviour>();
    r.Field("onForwardComplete", &ClubAnimation::onForwardComplete);
    r.Field("onBackComplete", &ClubAnimation::onBackComplete);
    r.Method("PlayAnimation", &ClubAnimation::PlayAnimation);
    r.Method("OnForwardComplete", &ClubAnimation::OnForwardComplete);
    r.Method("OnBackComplete", &ClubAnimation::OnBackComplete);
}

GARRISON_REFLECT(ClubEffect) {
    r.Base<Behaviour>();
    r.Field("PsA", &ClubEffect::PsA);
    r.Field("PsB", &ClubEffect::PsB);
    r.Field("targetSpeed", &ClubEffect::targetSpeed);
    r.Field("OnUpdate", &ClubEffect::OnUpdate);
    r.Field("OnComplete", &ClubEffect::OnComplete);
    r.Method("PlayFast", &ClubEffect::PlayFast);
    r.Method("SetAnimationSpeed", &ClubEffect::SetAnimationSpeed);
    r.Method("CompleteCallBack", &ClubEffect::CompleteCallBack);
    r.Method("PlayOnComplete", &ClubEffect::PlayOnComplete);
}

} // namespace garrison
