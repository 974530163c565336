#pragma once
// CameraRayCast: the player's finger on the battlefield. A drag slides `rayCamera` within the battlefield's
// bounds; a short tap that is not over the interface casts a ray through the pointer and, when it hits the
// ground layer while the order executor has heroes selected, sends them to the hit point.

#include "engine/component.h"
#include "engine/math.h"

#include <string>

namespace garrison {

class Camera;

class CameraRayCast : public Behaviour {
public:
    // A tap: the press and release at most this far apart (pixels) and this long apart (real seconds).
    static constexpr float kClickDistance = 30;
    static constexpr float kClickTime = 0.5f;

    static inline Handle<CameraRayCast> _instance;

    Handle<Camera> rayCamera;
    std::string maskName;
    int layerMask = 0;
    Vector3 downPos{0};
    Vector3 upPos{0};
    float timer = 0;
    bool isDown = false;
    float heightS = 0.01f;
    float widthS = 0.01f;

    // The instance: the battle scene's own component (the one with a camera) once it exists; the first call
    // without any creates the object "CameraRayCast" with this component.
    static Handle<CameraRayCast> Instance();
    // The last press and release lay within kClickDistance pixels of each other.
    bool IsClick() const;
    // x clamped to the battlefield's -12.76 .. 2.1 and y to 0.24 .. 9.3.
    static Vector3 ClampPos(Vector3 pos);
    // Casts the tap through the pointer at `screenPos`.
    void Ray(Vector3 screenPos);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

} // namespace garrison
