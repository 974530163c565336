#pragma once
// World-space shapes of colliders and the exact tests between them: ray casts, overlaps, containment and, for
// the character controller, penetration. Everything here is plain geometry on 32-bit floats; which colliders
// are tested is the collision spaces' business.

#include "engine/math.h"

#include <cmath>
#include <cstdint>

namespace garrison::shapes {

struct Aabb2 {
    Vector2 min{0}, max{0};
};
struct Aabb3 {
    Vector3 min{0}, max{0};
};

// A 2D collider as it lies in the world: an oriented box or a circle.
struct Shape2D {
    enum class Kind : uint8_t { Box, Circle };
    Kind kind = Kind::Box;
    Vector2 center{0};
    Vector2 axis[2] = {{1, 0}, {0, 1}}; // box: unit axes
    Vector2 half{0};                    // box: half extents along the axes
    float radius = 0;                   // circle

    static Shape2D Box(Vector2 center, Vector2 axisX, Vector2 axisY, Vector2 half);
    static Shape2D Circle(Vector2 center, float radius);
};

// A 3D collider as it lies in the world: an oriented box, a sphere, or a capsule (a segment with a radius).
struct Shape3D {
    enum class Kind : uint8_t { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vector3 center{0};                                   // box, sphere; capsule: middle of the segment
    Vector3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // box: unit axes
    Vector3 half{0};                                     // box: half extents along the axes
    float radius = 0;                                    // sphere, capsule
    Vector3 a{0}, b{0};                                  // capsule: ends of the segment

    static Shape3D Box(Vector3 center, Quaternion rotation, Vector3 half);
    static Shape3D Sphere(Vector3 center, float radius);
    static Shape3D Capsule(Vector3 a, Vector3 b, float radius);
};

inline bool Finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
inline bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Aabb2 BoundsOf(const Shape2D& s);
Aabb3 BoundsOf(const Shape3D& s);

struct RayHit2 {
    float distance = 0;
    Vector2 normal{0};
};
struct RayHit3 {
    float distance = 0;
    Vector3 normal{0};
};

// `direction` has unit length. A 2D ray that starts inside the shape hits it at distance 0 with the normal
// opposite the ray; a 3D ray that starts inside does not hit it.
bool RayCast(const Shape2D& s, Vector2 origin, Vector2 direction, float maxDistance, RayHit2& hit);
bool RayCast(const Shape3D& s, Vector3 origin, Vector3 direction, float maxDistance, RayHit3& hit);

// Touching counts as overlapping.
bool Overlap(const Shape2D& a, const Shape2D& b);
bool Overlap(const Shape3D& a, const Shape3D& b);
bool Contains(const Shape2D& s, Vector2 point);

// How far the capsule `c` must move along `normal` (pointing away from `other`) to stop overlapping it; false
// when they do not overlap.
bool Penetration(const Shape3D& c, const Shape3D& other, Vector3& normal, float& depth);

} // namespace garrison::shapes
