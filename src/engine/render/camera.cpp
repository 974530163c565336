/*
 * Keeps a list of enabled cameras, from which the main camera and the drawing order by depth are
 * picked, and converts points between world, camera, viewport and screen space. Viewport
 * coordinates run from 0 to 1 across the camera's pixel rectangle, and z carries the distance
 * along the camera's forward axis through every conversion. Screen conversions and rays are built
 * from the viewport ones, so the projection itself is in WorldToViewportPoint and its inverse,
 * ViewportToWorldPoint.
 */
#include "engine/render/camera.h"

#include "engine/platform/screen.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"

#include <algorithm>
#include <cmath>

namespace garrison {

namespace {

uint64_t nextCreation = 0;

// Holds plain pointers without owning them, so a camera has to leave the list before its memory
// goes; the destructor sees to that even if OnDisable did not run.
std::vector<Camera*>& EnabledCameras() {
    static std::vector<Camera*> list;
    return list;
}

constexpr float kMinDepth = 1e-6f;

} // namespace

Camera::Camera() : creationOrder_(nextCreation++) {}

Camera::~Camera() {
    auto& list = EnabledCameras();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The search keeps a camera from being listed twice when it is enabled repeatedly.
void Camera::OnEnable() {
    auto& list = EnabledCameras();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Camera::OnDisable() {
    auto& list = EnabledCameras();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The earliest created camera wins among those tagged, whatever its depth or place in the list.
// The handle is empty when none qualifies.
Handle<Camera> Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : EnabledCameras())
        if (c->isActiveAndEnabled() && c->CompareTag("MainCamera") &&
            (best == nullptr || c->creationOrder_ < best->creationOrder_))
            best = c;
    return Handle<Camera>(best);
}

// Lower depth comes first. Creation order settles ties, since std::sort doesn't keep equal
// elements in place and the list order changes as cameras are switched off and on.
std::vector<Handle<Camera>> Camera::allCameras() {
    std::vector<Camera*> list;
    for (Camera* c : EnabledCameras())
        if (c->isActiveAndEnabled()) list.push_back(c);
    std::sort(list.begin(), list.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->creationOrder_ < b->creationOrder_;
    });
    return {list.begin(), list.end()};
}

int Camera::allCamerasCount() {
    return static_cast<int>(allCameras().size());
}

// Clamps the edges, not the size, so a part outside the screen is cut off: x = -0.25 with width 1
// on 800 pixels gives 0 to 600.
Rect Camera::pixelRect() const {
    float x0 = math::Clamp01(rect.x), y0 = math::Clamp01(rect.y);
    float x1 = math::Clamp01(rect.x + rect.width), y1 = math::Clamp01(rect.y + rect.height);
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return {x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h};
}

int Camera::pixelWidth() const {
    return static_cast<int>(pixelRect().width);
}
int Camera::pixelHeight() const {
    return static_cast<int>(pixelRect().height);
}

// An empty rectangle reads as square, which avoids a division by zero.
float Camera::aspect() const {
    Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Vector3 Camera::WorldToCameraPoint(Vector3 world) const {
    return glm::inverse(transform().rotation()) * (world - transform().position());
}

Vector3 Camera::CameraToWorldPoint(Vector3 local) const {
    return transform().rotation() * local + transform().position();
}

// With a field of view of 90, aspect 2 and the camera-space point (2, 1, 4), the half height is 4
// and the half width 8, giving (0.625, 0.625, 4).
Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 p = WorldToCameraPoint(world);
    float halfHeight = orthographic ? orthographicSize : std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
    if (!orthographic) {
        // Keeps the division finite near the camera's plane while preserving the sign. The
        // returned z is the unclamped depth, negative for points behind the camera.
        float z = std::fabs(p.z) < kMinDepth ? (p.z < 0 ? -kMinDepth : kMinDepth) : p.z;
        halfHeight *= z;
    }
    float halfWidth = halfHeight * aspect();
    return {0.5f + p.x / (2 * halfWidth), 0.5f + p.y / (2 * halfHeight), p.z};
}

// v.z is the depth to place the point at; in perspective, depth 0 puts every viewport point at the
// camera's position.
Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    float halfHeight = orthographic ? orthographicSize : std::tan(fieldOfView * 0.5f * math::kDeg2Rad) * v.z;
    float halfWidth = halfHeight * aspect();
    Vector3 local{(v.x - 0.5f) * 2 * halfWidth, (v.y - 0.5f) * 2 * halfHeight, v.z};
    return CameraToWorldPoint(local);
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

// Points outside the rectangle give values outside 0 to 1; an empty side gives 0.
Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    Rect r = pixelRect();
    return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

// Orthographic rays all run along forward. In perspective the direction comes from two points one
// unit of depth apart, and the origin lies on the near plane. v.z is not used.
Ray Camera::ViewportPointToRay(Vector3 v) const {
    Vector3 nearPoint = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
    if (orthographic) return {nearPoint, math::Normalized(transform().forward())};
    Vector3 farPoint = ViewportToWorldPoint({v.x, v.y, nearClipPlane + 1});
    return {nearPoint, math::Normalized(farPoint - nearPoint)};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

GARRISON_REFLECT(Ray) {
    r.Field("origin", &Ray::origin);
    r.Field("direction", &Ray::direction);
    r.Method("GetPoint", &Ray::GetPoint);
}

GARRISON_ENUM(CameraClearFlags, Skybox, SolidColor, Depth, Nothing)

GARRISON_REFLECT(Camera) {
    r.Base<Behaviour>();
    r.Property("depth", &Camera::depth);
    r.Property("cullingMask", &Camera::cullingMask);
    r.Property("orthographic", &Camera::orthographic);
    r.Property("orthographicSize", &Camera::orthographicSize);
    r.Property("fieldOfView", &Camera::fieldOfView);
    r.Property("nearClipPlane", &Camera::nearClipPlane);
    r.Property("farClipPlane", &Camera::farClipPlane);
    r.Property("rect", &Camera::rect);
    r.Property("clearFlags", &Camera::clearFlags);
    r.Property("backgroundColor", &Camera::backgroundColor);
    r.Property("pixelRect", &Camera::pixelRect);
    r.Property("pixelWidth", &Camera::pixelWidth);
    r.Property("pixelHeight", &Camera::pixelHeight);
    r.Property("aspect", &Camera::aspect);
    // Registered on the type, as these need no camera instance.
    r.StaticProperty("main", &Camera::main);
    r.StaticProperty("allCameras", &Camera::allCameras);
    r.StaticProperty("allCamerasCount", &Camera::allCamerasCount);
    r.Method("WorldToViewportPoint", &Camera::WorldToViewportPoint);
    r.Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint);
    r.Method("WorldToScreenPoint", &Camera::WorldToScreenPoint);
    r.Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint);
    r.Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint);
    r.Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint);
    r.Method("ScreenPointToRay", &Camera::ScreenPointToRay);
    r.Method("ViewportPointToRay", &Camera::ViewportPointToRay);
}

} // namespace garrison
