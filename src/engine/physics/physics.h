#pragma once
// Physics: queries over the enabled 3D colliders, and the gravity that SimpleMove uses.
//
// Every query first brings moved, resized or switched colliders up to date, so it sees the world as it is at
// the call. The layer mask (bits of object layers, see engine/layers.h) filters colliders before any exact
// test. Hits come nearest first; ties, and overlaps at the same distance, go by collider creation order. A ray
// that starts inside a collider does not hit that collider. Triggers are found like other colliders.

#include "engine/layers.h"
#include "engine/math.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h" // Ray

#include <limits>
#include <vector>

namespace garrison {

struct RaycastHit {
    Handle<Collider> collider; // null when nothing was hit
    Vector3 point{0};
    Vector3 normal{0};
    float distance = 0;
    Handle<Transform> transform;

    explicit operator bool() const { return !collider.IsNull(); }
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static inline Vector3 gravity{0, -9.81f, 0};

    // The first collider along the ray within maxDistance, into `hit`; false (and `hit` cleared) when none.
    // A zero direction or a negative distance finds nothing.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        uint32_t layerMask = Layers::kDefaultRaycast);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                        uint32_t layerMask = Layers::kDefaultRaycast);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        uint32_t layerMask = Layers::kDefaultRaycast);
    // Every collider along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                                              uint32_t layerMask = Layers::kDefaultRaycast);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              uint32_t layerMask = Layers::kDefaultRaycast);
    // The colliders that overlap the sphere or the oriented box, nearest centre first.
    static std::vector<Handle<Collider>> OverlapSphere(Vector3 position, float radius,
                                                       uint32_t layerMask = Layers::kEverything);
    static std::vector<Handle<Collider>> OverlapBox(Vector3 center, Vector3 halfExtents,
                                                    Quaternion orientation = math::Identity(),
                                                    uint32_t layerMask = Layers::kEverything);
};

template <>
inline constexpr bool kValueType<RaycastHit> = true;

} // namespace garrison
