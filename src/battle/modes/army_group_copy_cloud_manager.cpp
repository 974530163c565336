// ArmyGroupCopyCloudManager: the cloud curtain and its waiting text.

#include "battle/modes/army_group_copy_cloud_manager.h"

#include "common/language_mgr.h"
#include "common/transform_helper.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace garrison {

namespace {

// These are the end positions of the tweens, so playing forwards opens the curtain and playing
// backwards shuts it.
constexpr Vector2 kLeftOpen{-520, 0};
constexpr Vector2 kRightOpen{630, 0};
constexpr float kHomeDistance = 0.2f;
constexpr float kHomeRate = 3;

Tween::Ptr AnchorTween(const Handle<RectTransform>& half, Vector2 end) {
    // The callbacks capture this copy, not the reference parameter, because they outlive the call.
    // They test it each time, since the half may be destroyed while the tween still exists.
    Handle<RectTransform> h = half;
    return Tweens::AnchorPos(
        Handle<Object>(half), [h] { return h ? h->anchoredPosition() : Vector2(0); },
        [h](Vector2 v) {
            if (h) h->SetAnchoredPosition(v);
        },
        end, ArmyGroupCopyCloudManager::kTweenSeconds);
}

void Play(const Tween::Ptr& tween, bool forwards) {
    if (!tween) return;
    if (forwards)
        tween->PlayForward();
    else
        tween->PlayBackwards();
}

} // namespace

void ArmyGroupCopyCloudManager::Awake() {
    Tips = TransformHelper::FindChild<Text>(Handle<Transform>(&transform()), "TipsText");
    TipsStr = LanguageMgr::Get("ClearAGCopyScene");
    // The text starts without dots, matching callCount 0; BuildStr appends to it.
    sb = TipsStr;
}

void ArmyGroupCopyCloudManager::InitCloudTween() {
    leftCloud = TransformHelper::FindChild<RectTransform>(Handle<Transform>(&transform()), "Left");
    rightCloud = TransformHelper::FindChild<RectTransform>(Handle<Transform>(&transform()), "Right");
    // Without both halves no tween is built, and Play skips a null tween.
    if (!leftCloud || !rightCloud) {
        Log::Error("ArmyGroupCopyCloudManager: the children \"Left\" and \"Right\" are missing");
        return;
    }
    // The tween can outlive this component, so the callback holds a handle it can test instead of
    // a bare this.
    Handle<ArmyGroupCopyCloudManager> self(this);
    leftTween = AnchorTween(leftCloud, kLeftOpen);
    // Auto-kill is off because the same tween must play back again after it has finished. Only the
    // left half reports its end: both share the duration and ease, and a second callback would run
    // CloseAction twice for each closing.
    leftTween->SetEase(Ease::Linear)->SetAutoKill(false)->OnStepComplete([self] {
        if (self) self->OnCloudTweenEnd();
    });
    rightTween = AnchorTween(rightCloud, kRightOpen);
    rightTween->SetEase(Ease::Linear)->SetAutoKill(false);
    leftTween->Pause();
    rightTween->Pause();
}

// The callback does not carry a direction, so m_IsOpen decides: an opened curtain releases the
// blocker, a shut one keeps it up, starts the dots and calls CloseAction.
void ArmyGroupCopyCloudManager::OnCloudTweenEnd() {
    if (m_IsOpen) {
        if (ClickMask) ClickMask->SetActive(false);
        return;
    }
    // The check keeps a repeated shutting from starting a second timer, which would add dots twice
    // as fast.
    if (!IsInvoking("BuildStr")) InvokeRepeating("BuildStr", 0, kDotSeconds);
    if (CloseAction) CloseAction();
}

void ArmyGroupCopyCloudManager::SwitchScene(bool isOpen) {
    m_IsOpen = isOpen;
    Log::Error("{}", isOpen ? "True" : "False");
    if (ClickMask) ClickMask->SetActive(true);
    Play(leftTween, isOpen);
    Play(rightTween, isOpen);
}

Routine ArmyGroupCopyCloudManager::SwitchScene_Cor(bool isOpen) {
    // The direction is recorded here too: the tweens' end callback reads it, and a stale "open" would leave
    // the curtain shut with the blocker hidden or a stale "shut" leave the blocker up over an open map.
    m_IsOpen = isOpen;
    if (ClickMask) ClickMask->SetActive(true);
    Play(leftTween, isOpen);
    Play(rightTween, isOpen);
    if (isOpen) {
        // The routine ends while the halves are still sliding; the blocker is hidden later, by the
        // tween's end callback.
        co_await NextFrame();
        co_return;
    }
    for (;;) {
        co_await EndOfFrame();
        if (!leftCloud) co_return;
        Vector3 local = leftCloud->localPosition();
        if (math::Distance(local, Vector3(0)) <= kHomeDistance) {
            Log::Error("Break");
            co_return;
        }
        // Moves a fraction of the remaining way: with a frame of 0.02 s the factor is 0.06, so x
        // goes from -100 to -94. The steps shrink with the distance, hence the tolerance above
        // instead of a test for exactly 0.
        leftCloud->SetLocalPosition(math::Lerp(local, Vector3(0), kHomeRate * Time::deltaTime()));
        Log::Error("Cor");
    }
}

// The first six calls bring the text to six dots; the seventh restores the plain text, sets the
// count to 1 and adds one dot, so the plain text itself is not shown between cycles.
void ArmyGroupCopyCloudManager::BuildStr() {
    if (callCount < kMaxDots) {
        ++callCount;
    } else {
        sb = TipsStr;
        callCount = 1;
    }
    sb += ".";
    if (Tips) Tips->text = sb;
}

GARRISON_REFLECT(ArmyGroupCopyCloudManager) {
    using Self = ArmyGroupCopyCloudManager;
    r.Base<Behaviour>();
    r.Field("ClickMask", &Self::ClickMask);
    r.Field("leftCloud", &Self::leftCloud);
    r.Field("rightCloud", &Self::rightCloud);
    r.Field("leftTween", &Self::leftTween).NotStored();
    r.Field("rightTween", &Self::rightTween).NotStored();
    r.Field("Tips", &Self::Tips);
    r.Field("TipsStr", &Self::TipsStr);
    r.Field("sb", &Self::sb);
    r.Field("callCount", &Self::callCount);
    r.Field("CloseAction", &Self::CloseAction).NotStored();
    r.Field("m_IsOpen", &Self::m_IsOpen);
    r.Method("InitCloudTween", &Self::InitCloudTween);
    r.Method("SwitchScene", &Self::SwitchScene);
    r.Method("SwitchScene_Cor", [](Self& self, bool isOpen) { return Unstarted(self.SwitchScene_Cor(isOpen)); });
    r.Method("BuildStr", &Self::BuildStr);
}

} // namespace garrison
