/*
 * Answers ray and overlap queries against the shared 3D space and exposes them to reflection. A
 * query syncs the space, asks it for candidates that pass the layer mask, settles each with the
 * exact tests in shapes, and orders the survivors by distance and then creation id. The ray
 * overloads end in CastRay, the overlap ones in Overlapping. Startup code also hooks the trigger
 * steps of both spaces into the physics phase.
 */
#include "engine/physics/physics.h"

#include "engine/engine.h"
#include "engine/physics/spaces.h"
#include "engine/reflect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace garrison {

// Built on first use and never deleted: no destructor runs at exit, so code that is torn down late
// can still reach it.
Space3D& TheSpace3D() {
    static Space3D* space = new Space3D();
    return *space;
}

void OnColliderTransformChanged(Transform& changed) {
    TheSpace2D().Moved(changed);
    TheSpace3D().Moved(changed);
}

namespace {

// Triggers follow every physics step, 2D before 3D.
const bool kTriggersHooked = [] {
    // The initializer runs once during static initialization, and the constant exists to make that
    // happen. The spaces are looked up inside the hook, so registering it does not create them.
    Engine::AddHook(FramePhase::Physics, [] {
        TheSpace2D().StepTriggers();
        TheSpace3D().StepTriggers();
    });
    return true;
}();

// The id settles equal distances, so results do not depend on the order in which the space visits
// colliders: distance 2 with id 7 comes before distance 2 with id 9.
struct Found {
    float distance;
    uint64_t id;
    Collider* collider;
    friend bool operator<(const Found& a, const Found& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.id < b.id;
    }
};

RaycastHit MakeHit(Collider& c, Vector3 point, Vector3 normal, float distance) {
    RaycastHit hit;
    hit.collider = Handle<Collider>(&c);
    hit.transform = Handle<Transform>(&c.transform());
    hit.point = point;
    hit.normal = normal;
    hit.distance = distance;
    return hit;
}

// Visits every collider the ray meets, with its hit and the unit direction; `visit` may shorten the search.
template <class F>
void CastRay(Vector3 origin, Vector3 direction, float distance, uint32_t mask, F&& visit) {
    Space3D& space = TheSpace3D();
    // Must come before candidates are gathered, or moved colliders would be tested where they used
    // to be.
    space.Sync();
    // With a unit direction, distances are world units: direction (0, 0, 5) with distance 10
    // reaches 10 units, not 50.
    Vector3 d = math::Normalized(direction);
    // The negated >= refuses NaN along with negative distances; infinity passes and means an
    // unbounded ray.
    if (!(distance >= 0) || d == Vector3(0) || !shapes::Finite(d) || !shapes::Finite(origin)) return;
    space.RayCandidates(origin, d, distance, mask, [&](Collider& c, float& max) {
        shapes::RayHit3 h;
        if (shapes::RayCast(Space3D::ShapeOf(c), origin, d, max, h)) visit(c, h, d, max);
    });
}

std::vector<Handle<Collider>> Overlapping(const shapes::Shape3D& query, uint32_t mask) {
    Space3D& space = TheSpace3D();
    space.Sync();
    std::vector<Found> found;
    shapes::Aabb3 box = shapes::BoundsOf(query);
    // The box around a sphere or a turned box takes in corners the shape does not reach, so each
    // candidate still needs the exact test. The distance between centres serves only for ordering.
    space.Candidates({box.min, box.max}, mask, [&](Collider& c) {
        const shapes::Shape3D& s = Space3D::ShapeOf(c);
        if (shapes::Overlap(query, s)) found.push_back({math::Distance(query.center, s.center), c.CreationId(), &c});
    });
    std::sort(found.begin(), found.end());
    std::vector<Handle<Collider>> out;
    out.reserve(found.size());
    for (const Found& f : found)
        out.emplace_back(f.collider);
    return out;
}

} // namespace

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
    Found best{kInfinity, UINT64_MAX, nullptr};
    RaycastHit result;
    CastRay(origin, direction, maxDistance, layerMask,
            [&](Collider& c, const shapes::RayHit3& h, Vector3 d, float& max) {
                Found f{h.distance, c.CreationId(), &c};
                // The null check admits the first hit whatever its key; after that a collider must
                // be nearer, or equally far with a lower id.
                if (best.collider != nullptr && !(f < best)) return;
                best = f;
                result = MakeHit(c, origin + d * h.distance, h.normal, h.distance);
                // After a hit at 5, a collider at 8 now fails the exact test. One at exactly 5
                // still passes, which the tie rule above needs.
                max = h.distance;
            });
    // Assigned on a miss too, so a caller that reuses its RaycastHit does not keep the previous
    // collider.
    hit = std::move(result);
    return best.collider != nullptr;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask) {
    struct Entry {
        Found found;
        RaycastHit hit;
    };
    std::vector<Entry> entries;
    // The search distance is left untouched here, because shortening it would lose the farther
    // hits.
    CastRay(origin, direction, maxDistance, layerMask, [&](Collider& c, const shapes::RayHit3& h, Vector3 d, float&) {
        entries.push_back(
            {{h.distance, c.CreationId(), &c}, MakeHit(c, origin + d * h.distance, h.normal, h.distance)});
    });
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.found < b.found; });
    std::vector<RaycastHit> hits;
    hits.reserve(entries.size());
    for (Entry& e : entries)
        hits.push_back(std::move(e.hit));
    return hits;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask);
}

std::vector<Handle<Collider>> Physics::OverlapSphere(Vector3 position, float radius, uint32_t layerMask) {
    // Shape3D::Sphere takes the absolute value of its radius, so without this check -2 would
    // search as 2. Zero is allowed and tests a single point.
    if (!(radius >= 0)) return {};
    return Overlapping(shapes::Shape3D::Sphere(position, radius), layerMask);
}

std::vector<Handle<Collider>> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                                  uint32_t layerMask) {
    // Box folds negative extents to positive, so they are refused first; zero gives a flat box.
    if (!(halfExtents.x >= 0 && halfExtents.y >= 0 && halfExtents.z >= 0)) return {};
    return Overlapping(shapes::Shape3D::Box(center, orientation, halfExtents), layerMask);
}

GARRISON_REFLECT(RaycastHit) {
    r.Field("collider", &RaycastHit::collider);
    r.Field("point", &RaycastHit::point);
    r.Field("normal", &RaycastHit::normal);
    r.Field("distance", &RaycastHit::distance);
    r.Field("transform", &RaycastHit::transform);
}

// The overloads the game code calls, with the defaults of the native signatures filled in.
GARRISON_REFLECT(Physics) {
    using M = uint32_t;
    r.StaticField("gravity", &Physics::gravity);
    // Default arguments are not part of a C++ function's type, so each argument count needs its
    // own lambda.
    r.Static("Raycast", [](Vector3 o, Vector3 d) { return Physics::Raycast(o, d); });
    r.Static("Raycast", [](Vector3 o, Vector3 d, float distance) { return Physics::Raycast(o, d, distance); });
    // The signed mask keeps its bits in the conversion: -1 becomes 0xFFFFFFFF, with all 32 bits
    // set.
    r.Static("Raycast",
             [](Vector3 o, Vector3 d, float distance, int mask) { return Physics::Raycast(o, d, distance, M(mask)); });
    r.Static("Raycast", [](Vector3 o, Vector3 d, RaycastHit& hit) { return Physics::Raycast(o, d, hit); });
    r.Static("Raycast", [](Vector3 o, Vector3 d, RaycastHit& hit, float distance) {
        return Physics::Raycast(o, d, hit, distance);
    });
    r.Static("Raycast", [](Vector3 o, Vector3 d, RaycastHit& hit, float distance, int mask) {
        return Physics::Raycast(o, d, hit, distance, M(mask));
    });
    r.Static("Raycast", [](Ray ray, RaycastHit& hit) { return Physics::Raycast(ray, hit); });
    r.Static("Raycast", [](Ray ray, RaycastHit& hit, float distance) { return Physics::Raycast(ray, hit, distance); });
    r.Static("Raycast", [](Ray ray, RaycastHit& hit, float distance, int mask) {
        return Physics::Raycast(ray, hit, distance, M(mask));
    });
    r.Static("RaycastAll", [](Vector3 o, Vector3 d) { return Physics::RaycastAll(o, d); });
    r.Static("RaycastAll", [](Vector3 o, Vector3 d, float distance) { return Physics::RaycastAll(o, d, distance); });
    r.Static("RaycastAll", [](Vector3 o, Vector3 d, float distance, int mask) {
        return Physics::RaycastAll(o, d, distance, M(mask));
    });
    r.Static("RaycastAll", [](Ray ray) { return Physics::RaycastAll(ray); });
    r.Static("RaycastAll", [](Ray ray, float distance) { return Physics::RaycastAll(ray, distance); });
    r.Static("RaycastAll",
             [](Ray ray, float distance, int mask) { return Physics::RaycastAll(ray, distance, M(mask)); });
    // Without a mask, overlap queries use Layers::kEverything, while ray queries use
    // Layers::kDefaultRaycast.
    r.Static("OverlapSphere", [](Vector3 p, float radius) { return Physics::OverlapSphere(p, radius); });
    r.Static("OverlapSphere",
             [](Vector3 p, float radius, int mask) { return Physics::OverlapSphere(p, radius, M(mask)); });
    r.Static("OverlapBox", [](Vector3 c, Vector3 half) { return Physics::OverlapBox(c, half); });
    r.Static("OverlapBox", [](Vector3 c, Vector3 half, Quaternion q) { return Physics::OverlapBox(c, half, q); });
    r.Static("OverlapBox",
             [](Vector3 c, Vector3 half, Quaternion q, int mask) { return Physics::OverlapBox(c, half, q, M(mask)); });
}

} // namespace garrison
