/*
 * Places HP bars by projecting their targets into the layer's coordinates and, if sorting is on,
 * orders them by depth. On Start a bar fetches the shared HUDSort, which is built if none exists,
 * and becomes its child. On each update the bar multiplies its target's viewport point by the
 * canvas size that the layer has read and kept. The sort walks the layer's children, and it is
 * also the step that destroys bars whose target is gone.
 */
#include "battle/core/hud.h"

#include "engine/layers.h"
#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

#include <algorithm>
#include <vector>

namespace garrison {

namespace {

constexpr double kSortEvery = 0.4; // seconds of real time between depth sorts

} // namespace

// ---- HUD ----

Slider* HUD::FindSlider() {
    if (!slider) slider = GetComponent<Slider>();
    return slider ? slider.Raw() : nullptr;
}

float HUD::value() {
    Slider* s = FindSlider();
    return s ? s->value() : 0.0f;
}

void HUD::Setvalue(float v) {
    if (Slider* s = FindSlider()) s->SetValue(v);
}

void HUD::Start() {
    if (Handle<HUDSort> layer = HUDSort::Instance()) layer->Add(HandleOf(this));
}

void HUD::Update() {
    // A bar without a target stays where it was last put.
    if (!target) return;
    Handle<Camera> camera = Camera::main();
    Handle<HUDSort> layer = HUDSort::Instance();
    if (!camera || !layer) return;
    // Viewport coordinates run from 0 to 1 starting at the lower-left corner, so (0.5, 0.25) on a
    // 1280 by 720 canvas gives the local position (640, 180).
    Vector3 v = camera->WorldToViewportPoint(target->position());
    transform().SetLocalPosition(Vector3(v.x * layer->width(), v.y * layer->height(), 0));
}

// ---- HUDSort ----

Handle<HUDSort> HUDSort::Instance() {
    if (m_Instance) return m_Instance;
    if (Handle<HUDSort> found = SceneObject::FindObjectOfType<HUDSort>(true)) return m_Instance = found;
    Handle<SceneObject> canvasObject = SceneObject::Find("Canvas");
    Handle<SceneObject> object = SceneObject::Create("HUDSort", nullptr, true);
    if (canvasObject) object->transform().SetParent(&canvasObject->transform(), true);
    object->AddComponent<GraphicRaycaster>();
    if (Handle<Canvas> canvas = object->GetComponent<Canvas>()) {
        canvas->overrideSorting = true;
        canvas->sortingOrder = sort;
    }
    if (int ui = Layers::NameToLayer("UI"); ui >= 0) object->layer = ui;
    // The cast is unchecked and relies on Create having given the object a RectTransform. With
    // pivot, anchors and size at zero, the layer is a point in its parent's lower-left corner.
    auto& rect = static_cast<RectTransform&>(object->transform());
    rect.SetPivot(Vector2(0));
    rect.SetAnchorMin(Vector2(0));
    rect.SetAnchorMax(Vector2(0));
    rect.SetSizeDelta(Vector2(0));
    m_Instance = object->AddComponent<HUDSort>();
    rect.SetLocalScale(Vector3(1));
    rect.SetLocalPosition(Vector3(0));
    rect.SetAnchoredPosition(Vector2(0));
    return m_Instance;
}

void HUDSort::OnDestroy() {
    // The comparison keeps the destruction of some other layer from clearing the current one.
    if (m_Instance.Raw() == this) m_Instance = {};
}

void HUDSort::Add(Handle<HUD> hud) {
    if (!hud) return;
    hud->transform().SetParent(&transform(), true);
    hud->transform().SetLocalScale(Vector3(1));
}

void HUDSort::ReadCanvasSize() {
    // The size is read once and kept; a negative value in either field makes it be read again.
    if (m_width >= 0 && m_height >= 0) return;
    Handle<CanvasScaler> scaler = SceneObject::FindObjectOfType<CanvasScaler>();
    if (!scaler) return;
    auto* rect = dynamic_cast<RectTransform*>(&scaler->transform());
    if (rect == nullptr) return;
    Rect r = rect->rect();
    m_width = r.width;
    m_height = r.height;
}

float HUDSort::width() {
    ReadCanvasSize();
    return m_width;
}

float HUDSort::height() {
    ReadCanvasSize();
    return m_height;
}

void HUDSort::SetSortingOrder(int order) {
    if (Handle<Canvas> canvas = GetComponent<Canvas>()) canvas->sortingOrder = order;
}

void HUDSort::Update() {
    if (!isUpdateSort) return;
    // Real time keeps the sorting pace the same when game time is slowed or paused.
    double now = Time::realtimeSinceStartup();
    if (now - timer < kSortEvery) return;
    timer = static_cast<float>(now);
    SortByDepth();
}

// A selection sort in place: pass p finds the largest target z from slot p on and moves that child
// to p. Targets at z 3, 9, 5 become 9, 3, 5 and then 9, 5, 3. On equal z the earlier child wins.
void HUDSort::SortByDepth() {
    Transform& layer = transform();
    // Bars whose unit is gone are destroyed at the frame's end; until then they stay children and are skipped.
    std::vector<Transform*> doomed;
    auto isDoomed = [&](Transform* t) { return std::find(doomed.begin(), doomed.end(), t) != doomed.end(); };
    for (int p = 0; p < layer.childCount(); ++p) {
        Transform* best = nullptr;
        float bestZ = 0;
        for (int i = p; i < layer.childCount(); ++i) {
            Transform* child = layer.GetChild(i);
            SceneObject& object = child->sceneObject();
            // The child in slot p is compared even when inactive; inactive ones behind it are
            // passed over. A doomed child can be met again on later passes, and skipping it avoids
            // a second Destroy.
            if ((i > p && !object.activeSelf()) || isDoomed(child)) continue;
            Handle<HUD> bar = object.GetComponent<HUD>();
            if (!bar) continue;
            if (!bar->target) {
                doomed.push_back(child);
                Destroy(&object);
                continue;
            }
            float z = bar->target->position().z;
            // bestZ means nothing until best is set, so a first target with a negative z is still
            // accepted.
            if (best == nullptr || z > bestZ) {
                best = child;
                bestZ = z;
            }
        }
        if (best != nullptr) best->SetSiblingIndex(p);
    }
}

GARRISON_REFLECT(HUD) {
    r.Base<Behaviour>();
    r.Field("target", &HUD::target);
    r.Field("slider", &HUD::slider);
    r.Property("value", &HUD::value, &HUD::Setvalue);
}

GARRISON_REFLECT(HUDSort) {
    r.Base<Behaviour>();
    r.StaticProperty("Instance", [] { return HUDSort::Instance(); });
    // A change to sort affects only layers built afterwards; SortingOrder below changes the
    // existing one.
    r.StaticField("sort", &HUDSort::sort);
    r.Field("isUpdateSort", &HUDSort::isUpdateSort);
    r.Field("m_width", &HUDSort::m_width);
    r.Field("m_height", &HUDSort::m_height);
    r.Field("timer", &HUDSort::timer);
    r.Method("Add", &HUDSort::Add);
    r.Property("width", &HUDSort::width);
    r.Property("height", &HUDSort::height);
    r.Property(
        "SortingOrder",
        [](HUDSort& layer) {
            Handle<Canvas> canvas = layer.GetComponent<Canvas>();
            return canvas ? canvas->sortingOrder : 0;
        },
        &HUDSort::SetSortingOrder);
}

} // namespace garrison
