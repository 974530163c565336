#pragma once
// Physics2D: queries over the enabled 2D colliders.
//
// Every query first brings moved, resized or switched colliders up to date, so it sees the world as it is at
// the call. The layer mask (bits of object layers, see engine/layers.h) filters colliders before any exact
// test. Hits come nearest first; ties, and overlaps at the same distance, go by collider creation order. A ray
// that starts inside a collider hits it at distance 0 with the normal opposite the ray. Triggers are found
// like other colliders.

#include "engine/layers.h"
#include "engine/math.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h" // Ray

#include <limits>
#include <vector>

namespace garrison {

struct RaycastHit2D {
    Handle<Collider2D> collider; // null when nothing was hit
    Vector2 point{0};
    Vector2 normal{0};
    float distance = 0;
    float fraction = 0; // distance over the ray's length; 0 for a ray of unbounded length
    Handle<Transform> transform;

    explicit operator bool() const { return !collider.IsNull(); }
};

class Physics2D {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The first collider along the ray within `distance`. A zero direction or a negative distance finds nothing.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kInfinity,
                                uint32_t layerMask = Layers::kDefaultRaycast);
    // Every collider along the ray, nearest first.
    static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance = kInfinity,
                                                uint32_t layerMask = Layers::kDefaultRaycast);
    // The colliders that overlap the circle, nearest centre first; OverlapCircle gives the first or null.
    static Handle<Collider2D> OverlapCircle(Vector2 point, float radius, uint32_t layerMask = Layers::kDefaultRaycast);
    static std::vector<Handle<Collider2D>> OverlapCircleAll(Vector2 point, float radius,
                                                            uint32_t layerMask = Layers::kDefaultRaycast);
    // The first collider (in creation order) that contains the point; null when none does.
    static Handle<Collider2D> OverlapPoint(Vector2 point, uint32_t layerMask = Layers::kDefaultRaycast);
    // Picking: the first collider met by a 3D ray (from a camera) as it passes the colliders' plane z = their
    // object's z. Colliders are tried nearest along the ray first.
    static RaycastHit2D GetRayIntersection(const Ray& ray, float distance = kInfinity,
                                           uint32_t layerMask = Layers::kDefaultRaycast);
};

template <>
inline constexpr bool kValueType<RaycastHit2D> = true;

} // namespace garrison
