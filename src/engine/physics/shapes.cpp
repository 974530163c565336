/*
 * Builds boxes, circles, spheres and capsules, and does the exact geometry on them: bounds, ray
 * casts, overlap, containment and penetration. Boxes are handled in their own frame, where they
 * become ranges of plus or minus half per axis; spheres and capsules are treated as a point or
 * segment with a radius. The factories normalize axes and make sizes non-negative, and the tests
 * rely on that. Ray casts expect a unit direction, since distances are read straight from the ray
 * parameter. Touching counts as overlapping, but not as penetration.
 */
#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace garrison::shapes {

namespace {

// Compared with direction components in Slabs and with squared lengths elsewhere, where it stands
// for a length of 1e-6.
constexpr float kParallel = 1e-12f;

float Dot2(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}
float Dot3(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The fallback replaces a vector too short to divide by its length. A NaN length also fails the
// comparison and takes the fallback.
Vector2 Unit(Vector2 v, Vector2 fallback) {
    float len = std::sqrt(Dot2(v, v));
    return len > 1e-12f ? v / len : fallback;
}
Vector3 Unit(Vector3 v, Vector3 fallback) {
    float len = std::sqrt(Dot3(v, v));
    return len > 1e-12f ? v / len : fallback;
}

// ---- 2D ----

Vector2 ToLocal(const Shape2D& box, Vector2 p) {
    // Projecting on the axes gives coordinates in the box's frame. This relies on unit axes;
    // otherwise the result could not be compared with half.
    Vector2 d = p - box.center;
    return {Dot2(d, box.axis[0]), Dot2(d, box.axis[1])};
}

Vector2 ClosestPointInBox(const Shape2D& box, Vector2 p) {
    Vector2 local = ToLocal(box, p);
    Vector2 q = box.center;
    // Clamping each local coordinate leaves a point inside the box unchanged and pulls one outside
    // to the surface. With half (1, 1), local (3, 0.5) becomes (1, 0.5).
    for (int k = 0; k < 2; ++k)
        q += box.axis[k] * std::clamp(local[k], -box.half[k], box.half[k]);
    return q;
}

// Half the width of the box's shadow on `axis`.
float Shadow(const Shape2D& box, Vector2 axis) {
    // For a square of half 1 turned by 45 degrees, the shadow on the x axis is 0.707 + 0.707 =
    // 1.414.
    return box.half.x * std::fabs(Dot2(box.axis[0], axis)) + box.half.y * std::fabs(Dot2(box.axis[1], axis));
}

// Separating axis test: two boxes are apart exactly when their shadows are apart on one of their
// face normals. The comparison is strict, so boxes that just touch overlap.
bool BoxesOverlap(const Shape2D& a, const Shape2D& b) {
    Vector2 between = b.center - a.center;
    const Vector2 axes[4] = {a.axis[0], a.axis[1], b.axis[0], b.axis[1]};
    for (Vector2 axis : axes)
        if (std::fabs(Dot2(between, axis)) > Shadow(a, axis) + Shadow(b, axis)) return false;
    return true;
}

bool CircleOverlapsBox(const Shape2D& circle, const Shape2D& box) {
    Vector2 d = circle.center - ClosestPointInBox(box, circle.center);
    return Dot2(d, d) <= circle.radius * circle.radius;
}

// Slab test of a ray against a box in the box's frame; `entry` is the axis and sign of the face it enters by.
template <int D, class V>
bool Slabs(const V& o, const V& d, const V& half, float maxDistance, float& tEnter, int& axis, float& sign) {
    // lo is the latest entry and hi the earliest exit over the axes; the ray is inside the box
    // only between them.
    float lo = -std::numeric_limits<float>::infinity(), hi = std::numeric_limits<float>::infinity();
    axis = -1;
    sign = 0;
    for (int k = 0; k < D; ++k) {
        // The ray never crosses this pair of faces, so it either stays between them all along or
        // misses. Skipping the axis also avoids dividing by nearly zero.
        if (std::fabs(d[k]) < kParallel) {
            if (o[k] < -half[k] || o[k] > half[k]) return false;
            continue;
        }
        // With half 1, a ray from -3 in direction 1 gives t1 = 2 and t2 = 4, entering by the face
        // at -half. From 3 in direction -1 the two come out as 4 and 2, so they are swapped and
        // the sign becomes 1.
        float t1 = (-half[k] - o[k]) / d[k];
        float t2 = (half[k] - o[k]) / d[k];
        float s = -1; // entering by the face at -half
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > lo) {
            lo = t1;
            axis = k;
            sign = s;
        }
        hi = std::min(hi, t2);
    }
    // Misses when the slabs share no stretch of the ray, when the box lies behind, when it is
    // entered too late, or when no axis had any motion. lo may be negative if the origin is
    // inside, so callers deal with that case first.
    if (lo > hi || hi < 0 || lo > maxDistance || axis < 0) return false;
    tEnter = lo;
    return true;
}

// ---- 3D ----

Vector3 ToLocal(const Shape3D& box, Vector3 p) {
    Vector3 d = p - box.center;
    return {Dot3(d, box.axis[0]), Dot3(d, box.axis[1]), Dot3(d, box.axis[2])};
}

Vector3 ClosestPointInBox(const Shape3D& box, Vector3 p) {
    Vector3 local = ToLocal(box, p);
    Vector3 q = box.center;
    for (int k = 0; k < 3; ++k)
        q += box.axis[k] * std::clamp(local[k], -box.half[k], box.half[k]);
    return q;
}

// Points on the surface count as inside, so a ray that starts on a face misses that box.
bool InsideBox(const Shape3D& box, Vector3 p) {
    Vector3 local = ToLocal(box, p);
    for (int k = 0; k < 3; ++k)
        if (std::fabs(local[k]) > box.half[k]) return false;
    return true;
}

Vector3 ClosestOnSegment(Vector3 a, Vector3 b, Vector3 p) {
    Vector3 ab = b - a;
    float len2 = Dot3(ab, ab);
    // A segment with no real length is treated as the point a, which avoids dividing by zero.
    if (len2 < kParallel) return a;
    return a + ab * std::clamp(Dot3(p - a, ab) / len2, 0.0f, 1.0f);
}

// The parameter along segment ab whose point is nearest the convex set `distance2` measures. The squared distance
// to a convex set is convex along a segment, so a ternary search finds its minimum.
template <class F>
float NearestAlong(Vector3 a, Vector3 b, F&& distance2) {
    float lo = 0, hi = 1;
    // Each pass keeps two thirds of the range, so 40 passes leave about 1e-7 of the segment. Where
    // the distance is flat, as along a stretch inside a box, ties move the search towards a.
    for (int i = 0; i < 40; ++i) {
        float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (distance2(a + (b - a) * m1) <= distance2(a + (b - a) * m2))
            hi = m2;
        else
            lo = m1;
    }
    return (lo + hi) / 2;
}

// The points of segments p and q nearest each other.
void ClosestBetweenSegments(Vector3 p0, Vector3 p1, Vector3 q0, Vector3 q1, Vector3& onP, Vector3& onQ) {
    // Spheres arrive as segments with equal ends; these two branches solve them directly, without
    // the search.
    if (p0 == p1) {
        onP = p0;
        onQ = ClosestOnSegment(q0, q1, p0);
        return;
    }
    if (q0 == q1) {
        onQ = q0;
        onP = ClosestOnSegment(p0, p1, q0);
        return;
    }
    // The distance from x to segment q is itself convex, so one search along p is enough, and the
    // matching point on q follows from it.
    float t = NearestAlong(p0, p1, [&](Vector3 x) {
        Vector3 d = x - ClosestOnSegment(q0, q1, x);
        return Dot3(d, d);
    });
    onP = p0 + (p1 - p0) * t;
    onQ = ClosestOnSegment(q0, q1, onP);
}

float BoxDistance2(const Shape3D& box, Vector3 p) {
    Vector3 d = p - ClosestPointInBox(box, p);
    return Dot3(d, d);
}

float Shadow(const Shape3D& box, Vector3 axis) {
    return box.half.x * std::fabs(Dot3(box.axis[0], axis)) + box.half.y * std::fabs(Dot3(box.axis[1], axis)) +
           box.half.z * std::fabs(Dot3(box.axis[2], axis));
}

// Compares exactly: a box turned by 90 degrees covers the same directions but takes the general
// path.
bool AlongWorldAxes(const Shape3D& box) {
    return box.axis[0] == Vector3(1, 0, 0) && box.axis[1] == Vector3(0, 1, 0) && box.axis[2] == Vector3(0, 0, 1);
}

// Separating axes of two oriented boxes: the 3 face normals of each and the 9 edge cross products.
bool BoxesOverlap(const Shape3D& a, const Shape3D& b) {
    Vector3 between = b.center - a.center;
    // Only finite values may take the short path. An infinite extent times a zero component is NaN
    // in Shadow, so the two paths could then disagree.
    if (AlongWorldAxes(a) && AlongWorldAxes(b) && Finite(between) && Finite(a.half) && Finite(b.half)) {
        // Both boxes lie along the world axes (every unit's trigger box does): then every axis below is one of
        // the three world axes, each shadow is a half extent and each projection a difference of centres,
        // exactly, so the test comes to this.
        for (int k = 0; k < 3; ++k)
            if (std::fabs(between[k]) > a.half[k] + b.half[k] + 1e-6f) return false;
        return true;
    }
    auto separated = [&](Vector3 axis) {
        float len2 = Dot3(axis, axis);
        // The cross product of parallel edges is nearly zero, and its direction would be mostly
        // rounding noise.
        if (len2 < 1e-10f) return false; // parallel edges: covered by the face axes
        // The axis is not normalized, so the tolerance is scaled by its length to remain 1e-6 in
        // world units.
        return std::fabs(Dot3(between, axis)) > Shadow(a, axis) + Shadow(b, axis) + 1e-6f * std::sqrt(len2);
    };
    for (int i = 0; i < 3; ++i)
        if (separated(a.axis[i]) || separated(b.axis[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(glm::cross(a.axis[i], b.axis[j]))) return false;
    return true;
}

bool SphereRay(Vector3 center, float radius, Vector3 o, Vector3 d, float maxDistance, RayHit3& hit) {
    Vector3 m = o - center;
    float b = Dot3(m, d);
    float c = Dot3(m, m) - radius * radius;
    // c is the squared distance to the centre less the squared radius, so zero or less means
    // inside or on the surface.
    if (c <= 0) return false; // starts inside
    // The origin is outside and the ray heads away from the centre, so it cannot hit.
    if (b > 0) return false;
    float disc = b * b - c;
    if (disc < 0) return false;
    // The smaller root is the entry point. From (-5, 0, 0) along +x at a unit sphere on the
    // origin, b = -5, c = 24, disc = 1 and t = 4.
    float t = -b - std::sqrt(disc);
    if (t > maxDistance) return false;
    hit.distance = std::max(t, 0.0f);
    hit.normal = Unit(o + d * hit.distance - center, -d);
    return true;
}

// Takes the nearest hit among the two end spheres and the cylinder between them. The inside check
// has to cover the whole capsule first, because a ray starting in the middle may be outside both
// end spheres and would otherwise hit one from within.
bool CapsuleRay(const Shape3D& s, Vector3 o, Vector3 d, float maxDistance, RayHit3& hit) {
    Vector3 start = o - ClosestOnSegment(s.a, s.b, o);
    if (Dot3(start, start) <= s.radius * s.radius) return false; // starts inside
    bool found = false;
    RayHit3 h;
    for (Vector3 end : {s.a, s.b})
        if (SphereRay(end, s.radius, o, d, maxDistance, h) && (!found || h.distance < hit.distance)) {
            hit = h;
            found = true;
        }
    Vector3 ab = s.b - s.a;
    float len = std::sqrt(Dot3(ab, ab));
    // With no length to speak of, the capsule is a sphere and the ends have answered already; u
    // could not be computed.
    if (len < 1e-6f) return found;
    Vector3 u = ab / len;
    Vector3 m = o - s.a;
    // Removing the part along the axis turns the cylinder into a circle, leaving A t² + 2 B t + C
    // = 0 to solve.
    Vector3 mp = m - u * Dot3(m, u), dp = d - u * Dot3(d, u);
    float A = Dot3(dp, dp), B = Dot3(mp, dp), C = Dot3(mp, mp) - s.radius * s.radius;
    // A near zero means the ray runs along the axis, so it can only enter through an end.
    if (A > kParallel) {
        float disc = B * B - A * C;
        if (disc >= 0) {
            float t = (-B - std::sqrt(disc)) / A;
            float along = Dot3(m + d * t, u);
            // The cylinder in the equation is endless, so a hit counts only between the ends. For
            // a capsule from (0, 0, 0) to (0, 2, 0) of radius 0.5 and a ray from (-3, 1, 0) along
            // +x, t = 2.5 and along = 1, which is accepted.
            if (t >= 0 && t <= maxDistance && along >= 0 && along <= len && (!found || t < hit.distance)) {
                hit.distance = t;
                hit.normal = Unit(mp + dp * t, -d);
                found = true;
            }
        }
    }
    return found;
}

bool CapsuleOverlapsBox(const Shape3D& capsule, const Shape3D& box) {
    float t = NearestAlong(capsule.a, capsule.b, [&](Vector3 p) { return BoxDistance2(box, p); });
    return BoxDistance2(box, capsule.a + (capsule.b - capsule.a) * t) <= capsule.radius * capsule.radius;
}

// A shape with one of its points moved to be the sphere or capsule core: the segment (a, b) and the radius.
void Core(const Shape3D& s, Vector3& a, Vector3& b, float& r) {
    // A sphere becomes a segment of zero length. Boxes have no such core, so callers branch on
    // them before coming here.
    if (s.kind == Shape3D::Kind::Sphere) {
        a = b = s.center;
    } else {
        a = s.a;
        b = s.b;
    }
    r = s.radius;
}

} // namespace

Shape2D Shape2D::Box(Vector2 center, Vector2 axisX, Vector2 axisY, Vector2 half) {
    Shape2D s;
    s.kind = Kind::Box;
    s.center = center;
    s.axis[0] = Unit(axisX, {1, 0});
    // If axisY is too short to use, the first axis turned a quarter to the left stands in for it.
    s.axis[1] = Unit(axisY, {-s.axis[0].y, s.axis[0].x});
    // The clamps and range checks need -half <= half, so negative sizes are folded to positive.
    s.half = glm::abs(half);
    return s;
}

Shape2D Shape2D::Circle(Vector2 center, float radius) {
    Shape2D s;
    s.kind = Kind::Circle;
    s.center = center;
    s.radius = std::fabs(radius);
    return s;
}

Shape3D Shape3D::Box(Vector3 center, Quaternion rotation, Vector3 half) {
    Shape3D s;
    s.kind = Kind::Box;
    s.center = center;
    s.axis[0] = Unit(rotation * Vector3(1, 0, 0), {1, 0, 0});
    s.axis[1] = Unit(rotation * Vector3(0, 1, 0), {0, 1, 0});
    s.axis[2] = Unit(rotation * Vector3(0, 0, 1), {0, 0, 1});
    s.half = glm::abs(half);
    return s;
}

Shape3D Shape3D::Sphere(Vector3 center, float radius) {
    Shape3D s;
    s.kind = Kind::Sphere;
    s.center = center;
    s.radius = std::fabs(radius);
    return s;
}

Shape3D Shape3D::Capsule(Vector3 a, Vector3 b, float radius) {
    Shape3D s;
    s.kind = Kind::Capsule;
    s.center = (a + b) * 0.5f;
    s.a = a;
    s.b = b;
    s.radius = std::fabs(radius);
    return s;
}

Aabb2 BoundsOf(const Shape2D& s) {
    // A box's shadows on the world axes are the half sizes of its upright bounds, however it is
    // turned.
    Vector2 e = s.kind == Shape2D::Kind::Circle ? Vector2(s.radius) : Vector2(Shadow(s, {1, 0}), Shadow(s, {0, 1}));
    return {s.center - e, s.center + e};
}

Aabb3 BoundsOf(const Shape3D& s) {
    switch (s.kind) {
    case Shape3D::Kind::Box: {
        Vector3 e(Shadow(s, {1, 0, 0}), Shadow(s, {0, 1, 0}), Shadow(s, {0, 0, 1}));
        return {s.center - e, s.center + e};
    }
    case Shape3D::Kind::Sphere:
        return {s.center - Vector3(s.radius), s.center + Vector3(s.radius)};
    case Shape3D::Kind::Capsule:
        return {glm::min(s.a, s.b) - Vector3(s.radius), glm::max(s.a, s.b) + Vector3(s.radius)};
    }
    return {};
}

bool RayCast(const Shape2D& s, Vector2 o, Vector2 d, float maxDistance, RayHit2& hit) {
    // Unlike the 3D ray cast, a start inside is a hit at distance 0. It also means the tests below
    // can assume an origin outside the shape.
    if (Contains(s, o)) {
        hit.distance = 0;
        hit.normal = -d;
        return true;
    }
    if (s.kind == Shape2D::Kind::Circle) {
        Vector2 m = o - s.center;
        float b = Dot2(m, d);
        float c = Dot2(m, m) - s.radius * s.radius;
        // From outside, a ray moving away from the centre can never reach the circle.
        if (b > 0) return false;
        float disc = b * b - c;
        if (disc < 0) return false;
        float t = std::max(-b - std::sqrt(disc), 0.0f);
        if (t > maxDistance) return false;
        hit.distance = t;
        hit.normal = Unit(o + d * t - s.center, -d);
        return true;
    }
    float t, sign;
    int axis;
    // The ray is turned into the box's frame; since only directions change, t is the same distance
    // in both frames.
    if (!Slabs<2>(ToLocal(s, o), Vector2(Dot2(d, s.axis[0]), Dot2(d, s.axis[1])), s.half, maxDistance, t, axis, sign))
        return false;
    hit.distance = std::max(t, 0.0f);
    hit.normal = s.axis[axis] * sign;
    return true;
}

bool RayCast(const Shape3D& s, Vector3 o, Vector3 d, float maxDistance, RayHit3& hit) {
    switch (s.kind) {
    case Shape3D::Kind::Sphere:
        return SphereRay(s.center, s.radius, o, d, maxDistance, hit);
    case Shape3D::Kind::Capsule:
        return CapsuleRay(s, o, d, maxDistance, hit);
    case Shape3D::Kind::Box: {
        // A 3D ray ignores a box it starts in; this check is also what keeps Slabs from reporting
        // an entry behind the origin.
        if (InsideBox(s, o)) return false;
        Vector3 localDir(Dot3(d, s.axis[0]), Dot3(d, s.axis[1]), Dot3(d, s.axis[2]));
        float t, sign;
        int axis;
        if (!Slabs<3>(ToLocal(s, o), localDir, s.half, maxDistance, t, axis, sign)) return false;
        hit.distance = std::max(t, 0.0f);
        // Slabs names the entry face by local axis and sign; the box's own axis turns that back
        // into a world normal.
        hit.normal = s.axis[axis] * sign;
        return true;
    }
    }
    return false;
}

bool Overlap(const Shape2D& a, const Shape2D& b) {
    using K = Shape2D::Kind;
    if (a.kind == K::Circle && b.kind == K::Circle) {
        Vector2 d = a.center - b.center;
        // Squares are compared to save a root: radii 1 and 2 overlap up to a squared distance of
        // 9.
        float r = a.radius + b.radius;
        return Dot2(d, d) <= r * r;
    }
    if (a.kind == K::Circle) return CircleOverlapsBox(a, b);
    if (b.kind == K::Circle) return CircleOverlapsBox(b, a);
    return BoxesOverlap(a, b);
}

bool Contains(const Shape2D& s, Vector2 p) {
    if (s.kind == Shape2D::Kind::Circle) {
        Vector2 d = p - s.center;
        return Dot2(d, d) <= s.radius * s.radius;
    }
    Vector2 local = ToLocal(s, p);
    return std::fabs(local.x) <= s.half.x && std::fabs(local.y) <= s.half.y;
}

bool Overlap(const Shape3D& a, const Shape3D& b) {
    using K = Shape3D::Kind;
    if (a.kind == K::Box && b.kind == K::Box) return BoxesOverlap(a, b);
    // Swapping the arguments recurses once at most, since b is not a box here.
    if (a.kind == K::Box) return Overlap(b, a);
    // `a` is now a sphere or capsule: a segment with a radius.
    Vector3 a0, a1;
    float ra;
    Core(a, a0, a1, ra);
    if (b.kind == K::Box) {
        if (a.kind == K::Sphere) return BoxDistance2(b, a.center) <= ra * ra;
        return CapsuleOverlapsBox(a, b);
    }
    Vector3 b0, b1, onA, onB;
    float rb;
    Core(b, b0, b1, rb);
    // Two rounded shapes overlap when their cores come within the sum of the radii, which covers
    // each pairing of sphere and capsule.
    ClosestBetweenSegments(a0, a1, b0, b1, onA, onB);
    Vector3 d = onA - onB;
    return Dot3(d, d) <= (ra + rb) * (ra + rb);
}

// Reads c.a and c.b, which only the Capsule factory fills, so c must be a capsule. On true, normal
// points from other towards c and depth is how far to move along it; on false neither is written.
bool Penetration(const Shape3D& c, const Shape3D& other, Vector3& normal, float& depth) {
    const Vector3 up(0, 1, 0);
    if (other.kind == Shape3D::Kind::Box) {
        float t = NearestAlong(c.a, c.b, [&](Vector3 p) { return BoxDistance2(other, p); });
        Vector3 p = c.a + (c.b - c.a) * t;
        Vector3 away = p - ClosestPointInBox(other, p);
        float dist = std::sqrt(Dot3(away, away));
        if (dist > 1e-6f) {
            // A core 0.3 away with radius 0.5 gives depth 0.2. Exact contact returns false, so a
            // capsule resting on a face is not pushed.
            if (dist >= c.radius) return false;
            normal = away / dist;
            depth = c.radius - dist;
            return true;
        }
        // The core is inside the box: leave by the nearest face.
        Vector3 local = ToLocal(other, p);
        int axis = 0;
        float best = std::numeric_limits<float>::infinity();
        for (int k = 0; k < 3; ++k) {
            // The distance left to the face on this axis. With half 1 and local 0.8 it is 0.2, and
            // a radius of 0.5 makes the depth 0.7, enough to bring the whole radius past the face.
            float room = other.half[k] - std::fabs(local[k]);
            if (room < best) {
                best = room;
                axis = k;
            }
        }
        normal = other.axis[axis] * (local[axis] < 0 ? -1.0f : 1.0f);
        depth = best + c.radius;
        return true;
    }
    Vector3 b0, b1, onC, onOther;
    float rb;
    Core(other, b0, b1, rb);
    ClosestBetweenSegments(c.a, c.b, b0, b1, onC, onOther);
    Vector3 away = onC - onOther;
    float dist = std::sqrt(Dot3(away, away));
    if (dist >= c.radius + rb) return false;
    // When the cores meet there is no direction between them to use, so the push goes straight up.
    normal = dist > 1e-6f ? away / dist : up;
    depth = c.radius + rb - dist;
    return true;
}

} // namespace garrison::shapes
