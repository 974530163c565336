/*
 * Answers ray, overlap, point and picking queries against the shared 2D space and exposes them to
 * reflection. Each query syncs the space, takes candidates that pass the layer mask, and confirms
 * them with the exact tests in shapes. Ray and circle results are ordered by distance and then
 * creation id, while point queries go by creation id alone. Picking takes a 3D ray and meets each
 * collider on the plane of its own z, so it does its own candidate search.
 */
#include "engine/physics/physics2d.h"

#include "engine/physics/spaces.h"
#include "engine/reflect.h"

#include <algorithm>
#include <cmath>

namespace garrison {

// Created by the first caller and never destroyed, so the reference stays good through program
// exit.
Space2D& TheSpace2D() {
    static Space2D* space = new Space2D();
    return *space;
}

namespace {

// Ordering by id after distance makes ties repeatable, whatever order the space visits colliders
// in.
struct Found {
    float distance;
    uint64_t id;
    Collider2D* collider;
    friend bool operator<(const Found& a, const Found& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.id < b.id;
    }
};

RaycastHit2D MakeHit(Collider2D& c, Vector2 point, Vector2 normal, float distance, float length) {
    RaycastHit2D hit;
    hit.collider = Handle<Collider2D>(&c);
    hit.transform = Handle<Transform>(&c.transform());
    hit.point = point;
    hit.normal = normal;
    hit.distance = distance;
    // A hit at 3 on a ray of length 12 gives 0.25. A zero length would divide by zero, and an
    // unbounded one has no meaningful share, so both give 0.
    hit.fraction = std::isinf(length) || length <= 0 ? 0 : distance / length;
    return hit;
}

// Visits every collider the ray meets, with its hit; `visit` may shorten the search distance.
template <class F>
bool CastRay(Vector2 origin, Vector2 direction, float distance, uint32_t mask, F&& visit) {
    Space2D& space = TheSpace2D();
    space.Sync();
    // Also refuses NaN, for which every comparison is false.
    if (!(distance >= 0)) return false;
    float len = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // A direction this short cannot be normalized reliably, and a non-finite one would spread NaN
    // into every candidate test.
    if (!(len >= math::kEpsilon && std::isfinite(len) && std::isfinite(origin.x) && std::isfinite(origin.y)))
        return false;
    // Dividing by the length makes hit distances world units, whatever length the caller's
    // direction has.
    Vector2 d = direction / len;
    space.RayCandidates(origin, d, distance, mask, [&](Collider2D& c, float& max) {
        shapes::RayHit2 h;
        if (shapes::RayCast(Space2D::ShapeOf(c), origin, d, max, h)) visit(c, h, d, max);
    });
    return true;
}

std::vector<Found> Overlapping(const shapes::Shape2D& query, uint32_t mask) {
    Space2D& space = TheSpace2D();
    space.Sync();
    std::vector<Found> found;
    shapes::Aabb2 box = shapes::BoundsOf(query);
    // The query's bounding box only narrows the field; a circle does not fill its corners, so
    // Overlap decides.
    space.Candidates({box.min, box.max}, mask, [&](Collider2D& c) {
        const shapes::Shape2D& s = Space2D::ShapeOf(c);
        if (shapes::Overlap(query, s)) found.push_back({math::Distance(query.center, s.center), c.CreationId(), &c});
    });
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask) {
    Found best{kInfinity, UINT64_MAX, nullptr};
    Vector2 normal{0};
    CastRay(origin, direction, distance, layerMask, [&](Collider2D& c, const shapes::RayHit2& h, Vector2, float& max) {
        Found f{h.distance, c.CreationId(), &c};
        // Keeps the current best unless the new hit is nearer or wins the tie on id.
        if (best.collider != nullptr && !(f < best)) return;
        best = f;
        normal = h.normal;
        // Farther colliders now fail the exact test, while one at the same distance still gets
        // through to the tie check.
        max = h.distance;
    });
    if (best.collider == nullptr) return {};
    // CastRay refuses directions near zero length, so once there is a best hit this length is safe
    // to divide by. Only the winner gets a full RaycastHit2D.
    float len = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    return MakeHit(*best.collider, origin + direction / len * best.distance, normal, best.distance, distance);
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask) {
    struct Entry {
        Found found;
        RaycastHit2D hit;
    };
    std::vector<Entry> entries;
    // The search distance stays as it was, since every hit along the whole ray is wanted.
    CastRay(origin, direction, distance, layerMask, [&](Collider2D& c, const shapes::RayHit2& h, Vector2 d, float&) {
        entries.push_back(
            {{h.distance, c.CreationId(), &c}, MakeHit(c, origin + d * h.distance, h.normal, h.distance, distance)});
    });
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.found < b.found; });
    std::vector<RaycastHit2D> hits;
    hits.reserve(entries.size());
    for (Entry& e : entries)
        hits.push_back(std::move(e.hit));
    return hits;
}

Handle<Collider2D> Physics2D::OverlapCircle(Vector2 point, float radius, uint32_t layerMask) {
    // Shape2D::Circle would turn a negative radius into a positive one, so it is refused here.
    if (!(radius >= 0)) return {};
    std::vector<Found> found = Overlapping(shapes::Shape2D::Circle(point, radius), layerMask);
    // Overlapping returns a sorted list, so the front is the collider with the nearest centre.
    return found.empty() ? Handle<Collider2D>() : Handle<Collider2D>(found.front().collider);
}

std::vector<Handle<Collider2D>> Physics2D::OverlapCircleAll(Vector2 point, float radius, uint32_t layerMask) {
    std::vector<Handle<Collider2D>> out;
    if (!(radius >= 0)) return out;
    for (const Found& f : Overlapping(shapes::Shape2D::Circle(point, radius), layerMask))
        out.emplace_back(f.collider);
    return out;
}

Handle<Collider2D> Physics2D::OverlapPoint(Vector2 point, uint32_t layerMask) {
    Space2D& space = TheSpace2D();
    space.Sync();
    Collider2D* first = nullptr;
    // A box of zero size asks for the candidates around the single point.
    space.Candidates({point, point}, layerMask, [&](Collider2D& c) {
        // Containment gives no distance to rank by, so the lowest creation id wins.
        if (shapes::Contains(Space2D::ShapeOf(c), point) && (first == nullptr || c.CreationId() < first->CreationId()))
            first = &c;
    });
    return Handle<Collider2D>(first);
}

RaycastHit2D Physics2D::GetRayIntersection(const Ray& ray, float distance, uint32_t layerMask) {
    Space2D& space = TheSpace2D();
    space.Sync();
    Vector3 d = math::Normalized(ray.direction);
    // A ray with almost no z runs alongside the planes and never crosses them at a usable
    // distance; the check also keeps the division by d.z below from blowing up.
    if (!(distance >= 0) || !(std::fabs(d.z) >= math::kEpsilon) || !shapes::Finite(ray.origin)) return {};
    Vector2 origin(ray.origin.x, ray.origin.y), across(d.x, d.y);
    Found best{kInfinity, UINT64_MAX, nullptr};
    Vector2 bestPoint{0};
    // Where the ray crosses the collider's plane, if that point lies in its shape.
    auto test = [&](Collider2D& c) {
        // Solves origin.z + d.z * t = the object's z. From z = -10 with d.z = 0.8, an object at z
        // = 0 is crossed at t = 12.5.
        float t = (c.transform().position().z - ray.origin.z) / d.z;
        if (t < 0 || t > distance) return;
        Vector2 p = origin + across * t;
        Found f{t, c.CreationId(), &c};
        if (!shapes::Contains(Space2D::ShapeOf(c), p) || (best.collider != nullptr && !(f < best))) return;
        best = f;
        bestPoint = p;
    };
    float acrossLength = std::sqrt(across.x * across.x + across.y * across.y);
    // The ray runs almost straight along z, so its x and y barely change and dividing by
    // acrossLength would be unstable; one point is enough to find candidates.
    if (acrossLength < math::kEpsilon) {
        space.Candidates({origin, origin}, layerMask, test);
    } else {
        // The colliders' planes differ, so follow the ray's shadow on the plane over the whole length.
        space.RayCandidates(origin, across / acrossLength, distance * acrossLength, layerMask,
                            [&](Collider2D& c, float&) { test(c); });
    }
    if (best.collider == nullptr) return {};
    // Points back along the shadow, and is zero when the ray has no sideways direction to oppose.
    Vector2 normal = acrossLength < math::kEpsilon ? Vector2(0) : -across / acrossLength;
    return MakeHit(*best.collider, bestPoint, normal, best.distance, distance);
}

GARRISON_REFLECT(RaycastHit2D) {
    r.Field("collider", &RaycastHit2D::collider);
    r.Field("point", &RaycastHit2D::point);
    r.Field("normal", &RaycastHit2D::normal);
    r.Field("distance", &RaycastHit2D::distance);
    r.Field("fraction", &RaycastHit2D::fraction);
    r.Field("transform", &RaycastHit2D::transform);
}

// The overloads the game code calls, with the defaults of the native signatures filled in.
GARRISON_REFLECT(Physics2D) {
    using M = uint32_t;
    r.Static("Raycast", [](Vector2 o, Vector2 d) { return Physics2D::Raycast(o, d); });
    r.Static("Raycast", [](Vector2 o, Vector2 d, float distance) { return Physics2D::Raycast(o, d, distance); });
    // Game code passes a signed mask; the cast keeps its bits, so -1 selects every bit.
    r.Static("Raycast", [](Vector2 o, Vector2 d, float distance, int mask) {
        return Physics2D::Raycast(o, d, distance, M(mask));
    });
    r.Static("RaycastAll", [](Vector2 o, Vector2 d) { return Physics2D::RaycastAll(o, d); });
    r.Static("RaycastAll", [](Vector2 o, Vector2 d, float distance) { return Physics2D::RaycastAll(o, d, distance); });
    r.Static("RaycastAll", [](Vector2 o, Vector2 d, float distance, int mask) {
        return Physics2D::RaycastAll(o, d, distance, M(mask));
    });
    r.Static("OverlapCircle", [](Vector2 p, float radius) { return Physics2D::OverlapCircle(p, radius); });
    r.Static("OverlapCircle",
             [](Vector2 p, float radius, int mask) { return Physics2D::OverlapCircle(p, radius, M(mask)); });
    r.Static("OverlapCircleAll", [](Vector2 p, float radius) { return Physics2D::OverlapCircleAll(p, radius); });
    r.Static("OverlapCircleAll",
             [](Vector2 p, float radius, int mask) { return Physics2D::OverlapCircleAll(p, radius, M(mask)); });
    r.Static("OverlapPoint", [](Vector2 p) { return Physics2D::OverlapPoint(p); });
    r.Static("OverlapPoint", [](Vector2 p, int mask) { return Physics2D::OverlapPoint(p, M(mask)); });
    r.Static("GetRayIntersection", [](Ray ray) { return Physics2D::GetRayIntersection(ray); });
    r.Static("GetRayIntersection",
             [](Ray ray, float distance) { return Physics2D::GetRayIntersection(ray, distance); });
    r.Static("GetRayIntersection",
             [](Ray ray, float distance, int mask) { return Physics2D::GetRayIntersection(ray, distance, M(mask)); });
}

} // namespace garrison
