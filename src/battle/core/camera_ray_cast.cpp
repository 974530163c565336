/*
 * Turns the battle's primary pointer into camera drags and move orders. Start fits the drag
 * factors to the screen and resolves the layer name; Update then shifts the camera by the
 * pointer's movement while it is held. A release that passes the interface, distance and time
 * checks goes to Ray, which hands the hit point to the current RoleOrderExecute. The components
 * share `_instance`: Awake claims it and OnDestroy gives it up.
 */
#include "battle/core/camera_ray_cast.h"

#include "battle/units/role_order.h"
#include "common/ui/primary_pointer.h"
#include "engine/layers.h"
#include "engine/physics/physics.h"
#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/event_system.h"

namespace garrison {

namespace {

constexpr float kDesignWidth = 1280, kDesignHeight = 720;
constexpr float kMinX = -12.76f, kMaxX = 2.1f;
constexpr float kMinY = 0.24f, kMaxY = 9.3f;

float RealNow() { return static_cast<float>(Time::realtimeSinceStartup()); }

// On a phone the first finger is asked about, elsewhere the mouse.
bool PointerOverInterface() {
    Handle<EventSystem> events = EventSystem::current();
    if (!events) return false;
    if (Application::isMobilePlatform() && Input::touchCount() > 0)
        return events->IsPointerOverGameObject(Input::GetTouch(0).fingerId);
    return events->IsPointerOverGameObject();
}

} // namespace

Handle<CameraRayCast> CameraRayCast::Instance() {
    if (!_instance) {
        Handle<SceneObject> holder = SceneObject::Create("CameraRayCast");
        Handle<CameraRayCast> made = holder->AddComponent<CameraRayCast>();
        // Awake may have claimed the slot while the component was being added; the second check
        // keeps that claim.
        if (!_instance) _instance = made;
    }
    return _instance;
}

bool CameraRayCast::IsClick() const {
    return math::Distance(downPos, upPos) <= kClickDistance;
}

Vector3 CameraRayCast::ClampPos(Vector3 pos) {
    pos.x = math::Clamp(pos.x, kMinX, kMaxX);
    pos.y = math::Clamp(pos.y, kMinY, kMaxY);
    return pos;
}

void CameraRayCast::Awake() {
    // The battle scene's own component (the one with a camera) answers for the battle's taps.
    if (rayCamera || !_instance) _instance = Handle<CameraRayCast>(this);
}

void CameraRayCast::Start() {
    float width = static_cast<float>(Screen::width()), height = static_cast<float>(Screen::height());
    // The factors are world units per pixel for a 1280 x 720 screen: at a height of 1440, heightS
    // drops from 0.01 to 0.005, so dragging across half the screen moves the camera equally far. A
    // zero size is skipped to avoid dividing by it.
    if (height > 0) heightS = heightS * kDesignHeight / height;
    if (width > 0) widthS = widthS * kDesignWidth / width;
    layerMask = Layers::NameToLayer(maskName);
}

void CameraRayCast::OnDestroy() {
    // Another component may hold the slot by now, and its claim must survive.
    if (_instance.Raw() == this) _instance = {};
}

void CameraRayCast::Update() {
    if (!rayCamera) return;
    PrimaryPointer pointer = ReadPrimaryPointer();
    const Vector3 at{pointer.position.x, pointer.position.y, 0};
    if (pointer.pressed) {
        // With upPos at the press point the first drag step is zero, so the camera does not jump.
        downPos = upPos = at;
        timer = RealNow();
        isDown = true;
    } else if (pointer.released) {
        // Cleared before the early return below, which would otherwise leave the drag running.
        isDown = false;
        if (PointerOverInterface() || !IsClick()) return;
        if (RealNow() - timer <= kClickTime) Ray(at);
    }
    if (isDown) {
        Transform& moved = rayCamera->transform();
        Vector3 drag = at - upPos;
        // Subtracting makes the field follow the finger: 100 pixels to the right at widthS 0.01
        // moves the camera 1 unit left.
        moved.SetPosition(ClampPos(moved.position() - Vector3(drag.x * widthS, drag.y * heightS, drag.z)));
    }
    upPos = at;
}

void CameraRayCast::Ray(Vector3 screenPos) {
    if (!rayCamera) return;
    RaycastHit hit;
    if (!Physics::Raycast(rayCamera->ScreenPointToRay(screenPos), hit)) return;
    // layerMask holds a layer's index, not a bit mask, hence the plain comparison.
    if (!hit.collider || hit.collider->sceneObject().layer != layerMask) return;
    RoleOrderExecute* orders = RoleOrderExecute::Current();
    if (orders == nullptr || !orders->playerHeroList || orders->playerHeroList->empty()) return;
    orders->GotoPosition(hit.point);
}

GARRISON_REFLECT(CameraRayCast) {
    r.Base<Behaviour>();
    r.StaticProperty("Instance", &CameraRayCast::Instance);
    r.Field("rayCamera", &CameraRayCast::rayCamera);
    r.Field("maskName", &CameraRayCast::maskName);
    r.Field("layerMask", &CameraRayCast::layerMask);
    r.Field("downPos", &CameraRayCast::downPos);
    r.Field("upPos", &CameraRayCast::upPos);
    r.Field("timer", &CameraRayCast::timer);
    r.Field("isDown", &CameraRayCast::isDown);
    r.Field("heightS", &CameraRayCast::heightS);
    r.Field("widthS", &CameraRayCast::widthS);
    r.Property("IsClick", &CameraRayCast::IsClick);
    r.Static("ClampPos", &CameraRayCast::ClampPos);
    r.Method("Ray", &CameraRayCast::Ray);
}

} // namespace garrison
