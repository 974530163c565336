#pragma once
// Camera: a view of the scene drawn into a rectangle of the screen.
//
// A camera looks along its transform's forward axis (+z) with its up axis up; its scale is ignored. Cameras
// draw in ascending `depth` (equal depths in creation order), each clearing its viewport as `clearFlags` says
// (there is no sky: Skybox clears to `backgroundColor` as SolidColor does; Depth and Nothing keep what is there)
// and drawing the renderers whose object layer is in `cullingMask` and that lie between the clip planes.
//
// Point spaces: screen points are pixels from the lower left corner of the screen; viewport points are (0, 0)
// at the lower left and (1, 1) at the upper right of this camera's `rect`; the z of a screen or viewport point
// is the distance in world units in front of the camera.

#include "engine/component.h"
#include "engine/math.h"

#include <vector>

namespace garrison {

struct Ray {
    Vector3 origin{0};
    Vector3 direction{0, 0, 1}; // of length 1
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};
template <>
inline constexpr bool kValueType<Ray> = true;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Behaviour {
public:
    Camera();
    ~Camera() override;

    float depth = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    bool orthographic = false;
    float orthographicSize = 5; // half the view's height in world units
    float fieldOfView = 60;     // vertical, in degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Rect rect{0, 0, 1, 1}; // the viewport, as fractions of the screen
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 0};

    // The first enabled camera on an active object tagged "MainCamera"; null when there is none.
    static Handle<Camera> main();
    // Every enabled camera on an active object, in drawing order.
    static std::vector<Handle<Camera>> allCameras();
    static int allCamerasCount();

    // The viewport in screen pixels.
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // A ray from the near plane (orthographic: from the near plane straight ahead) through the point.
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const;

    // A world point in this camera's own space: x right, y up, z ahead.
    Vector3 WorldToCameraPoint(Vector3 world) const;
    Vector3 CameraToWorldPoint(Vector3 local) const;

    // Breaks ties of `depth`: earlier cameras draw first.
    uint64_t creationOrder() const { return creationOrder_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    uint64_t creationOrder_;
};

} // namespace garrison
