/*
 * Lets a widget follow the pointer along x and decides at release whether the drag was long enough
 * to count. Awake notes the rest position, OnBeginDrag the gap between it and the pointer, and
 * OnDrag keeps that gap within the limits. The pointer and the tween work in world x, the limits
 * and the threshold in local x.
 */
#include "common/ui/drag_helper.h"

#include "engine/log.h"
#include "engine/platform/input.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

namespace garrison {

namespace {
constexpr float kBackSeconds = 0.2f;
}

void DragHelper::Awake() {
    preX = transform().position().x;
    preLocalX = transform().localPosition().x;
    // Without this camera the pointer has no world position, and drags leave the widget where it
    // is.
    if (Handle<SceneObject> canvasObject = SceneObject::Find("Canvas"))
        if (Handle<Canvas> canvas = canvasObject->GetComponent<Canvas>()) camera = canvas->worldCamera;
}

bool DragHelper::PointerWorldX(float& x) const {
    if (!camera) return false;
    x = camera->ScreenToWorldPoint(Input::mousePosition()).x;
    return true;
}

void DragHelper::OnBeginDrag(PointerEventData&) {
    float x;
    // With rest at 5 and the pointer at 3 the gap is 2; a pointer at 4 then puts the widget at 6.
    if (PointerWorldX(x)) intervalDis = preX - x;
}

void DragHelper::OnDrag(PointerEventData&) {
    float x;
    if (!PointerWorldX(x)) return;
    Transform& t = transform();
    t.SetPosition({x + intervalDis, t.position().y, 0});
    Vector3 local = t.localPosition();
    // std::clamp requires low <= high, so the limits are put in order first.
    t.SetLocalPosition({std::clamp(local.x, std::min(minX, maxX), std::max(minX, maxX)), local.y, 0});
}

void DragHelper::OnEndDrag(PointerEventData&) {
    float d = transform().localPosition().x - preLocalX;
    if (std::fabs(d) < moveMinDis) {
        Log::Error("小于最小拖动距离，返回");
    } else {
        // Through a copy: the action may replace itself.
        if (std::function<void(bool)> report = endDragAction) report(d > 0);
        // A shift of -80 with moveMinDis 50 has reported false and now jumps to maxX. showMove is
        // false because SpringBack follows below.
        SetNextOrPreEffect(d < 0, false);
    }
    SpringBack();
}

void DragHelper::SetNextOrPreEffect(bool isNext, bool showMove) {
    Transform& t = transform();
    t.SetLocalPosition({isNext ? maxX : minX, t.localPosition().y, 0});
    if (showMove) SpringBack();
}

void DragHelper::SpringBack() {
    // The old tween is stopped so that two do not move the widget at once.
    if (backTween) backTween->Kill();
    backTween = Tweens::MoveX(transform(), preX, kBackSeconds);
}

GARRISON_REFLECT(DragHelper) {
    r.Base<Behaviour>();
    r.Field("minX", &DragHelper::minX);
    r.Field("maxX", &DragHelper::maxX);
    r.Field("endDragAction", &DragHelper::endDragAction);
    r.Field("moveMinDis", &DragHelper::moveMinDis);
    r.Method("SetNextOrPreEffect", &DragHelper::SetNextOrPreEffect);
    r.Method("OnBeginDrag", &DragHelper::OnBeginDrag);
    r.Method("OnEndDrag", &DragHelper::OnEndDrag);
    r.Method("OnDrag", &DragHelper::OnDrag);
}

} // namespace garrison
