/*
 * Moves units by adding up steering forces, and lets radars react to what is near. On a repeating
 * timer Vehicle::ComputeFinalSteeringForce asks the Steering components on its object for their
 * forces and stores the limited result as an acceleration; LocomotionController::Movement turns
 * that into velocity and position in each update. The vehicle's velocity is shared: steerings read
 * it to work out their force, and the seek steering also sets it to zero on arrival. Scatter
 * depends on the neighbours a Radar has collected, while the other two radars run an action or
 * switch behaviours on and off. The method names given to InvokeRepeating are the ones registered
 * in the reflection blocks at the end.
 */
#include "battle/units/steering.h"

#include "engine/log.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics2d.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/render/animator.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"

#include <algorithm>
#include <cstdint>

namespace garrison {

namespace {

// Vehicle::Start sorts by ascending value, so the sector steering is asked before the wall
// steering.
constexpr int kSectorSort = 999;
constexpr int kWallSort = 1000;
constexpr float kDegreesPerRadian = 57.29578f;
// The wall force's scan looks this many times further than its look-ahead.
constexpr float kWallScanReach = 100;
constexpr float kScatterSpread = 10;

// The fan scan: tries the angles 0, +a, -a, +2a, -2a, ... (degrees) while k * a stays within viewAngle / 2
// (whole degrees), and stops at the first for which `tryAngle` is true. A step that is not above 0 (or not a
// number) tries the angle 0 alone: its rotations would never reach the end of the fan.
template <class Try>
bool ScanFan(float step, int viewAngle, Try&& tryAngle) {
    // With step 10 and viewAngle 45 the half is 22, by integer division, so the angles tried are
    // 0, 10, -10, 20 and -20; 30 is past the half and ends the scan. The free angle nearest the
    // heading wins, the positive one first.
    if (tryAngle(0.0f)) return true;
    if (!(step > 0)) return false;
    const float half = static_cast<float>(viewAngle / 2);
    for (int64_t k = 1;; ++k) {
        // Multiplying instead of adding the step each time keeps rounding errors from piling up
        // over a long scan.
        const float angle = static_cast<float>(k) * step;
        if (!(angle <= half)) return false;
        if (tryAngle(angle) || tryAngle(-angle)) return true;
    }
}

Vector3 Rotated(Vector3 v, float degrees, Vector3 axis) {
    return math::AngleAxis(degrees, axis) * v;
}

} // namespace

// ---- Steering ----

void Steering::Start() {
    m_vehicle = GetComponent<Vehicle>();
    // A maxSpeed of 0 means the steering has none of its own and takes the vehicle's. A derived
    // Start has to call this one, or vehicle() stays empty and no force is produced.
    if (Vehicle* own = vehicle(); own && maxSpeed == 0) maxSpeed = own->maxSpeed;
}

// Gives no force itself; it refreshes targetPosition for the derived classes, which call it first.
// When the target is destroyed or inactive the last position stays, so a seeker goes on to where
// the target was last seen.
Vector3 Steering::GetForce() {
    if (Transform* followed = target.Alive(); followed && followed->sceneObject().activeInHierarchy())
        targetPosition = followed->position();
    return {};
}

Vehicle* Steering::vehicle() const {
    return m_vehicle.Alive();
}

// ---- Seek ----

float SteeringForSeek::Distance(Vector3 pos1, Vector3 pos2, float yRate) {
    // Vertical offsets are stretched by 1 / yRate: with yRate 0.5 an offset of (3, 2) becomes (3,
    // 4) and measures 5. yRate must not be 0, since it divides.
    Vector3 d = pos1 - pos2;
    d.y /= yRate;
    return math::Magnitude(d);
}

// Makes the same test as GetForce but does not refresh the target, so it answers for the position
// of the last force calculation. With no target position it is false.
bool SteeringForSeek::IsReach() const {
    if (!targetPosition) return false;
    Vector3 t = *targetPosition;
    Vector3 p = transform().position();
    if (Vehicle* own = vehicle(); own && own->isPlane) t.z = p.z = 0;
    return Distance(t, p, YRate) <= stopDistance;
}

// Returns the change needed to reach full speed towards the target: with maxSpeed 4, the target to
// the right and a velocity of (1, 0), the force is (3, 0). Only the stop test uses the stretched
// distance; the heading is the plain difference.
Vector3 SteeringForSeek::GetForce() {
    Steering::GetForce();
    Vehicle* own = vehicle();
    if (!enabled() || !targetPosition || own == nullptr) return {};
    Vector3 t = *targetPosition;
    Vector3 p = transform().position();
    if (own->isPlane) t.z = p.z = 0;
    if (Distance(t, p, YRate) <= stopDistance) {
        // Clearing the velocity stops the unit on the spot; returning no force alone would let it
        // glide on past the target.
        own->velocity = {};
        return {};
    }
    expectationVelocity = math::Normalized(t - p) * maxSpeed;
    return expectationVelocity - own->velocity;
}

// ---- Scatter ----

void SteeringForScatter::Awake() {
    radar = GetComponent<Radar>();
}

// Steers away from the average position of the radar's neighbours. With neighbours at (0, 0) and
// (2, 0) the centre is (1, 0), so a unit at (1, 3) is sent straight up.
Vector3 SteeringForScatter::GetForce() {
    Steering::GetForce();
    Radar* own = radar.Alive();
    Vehicle* mover = vehicle();
    if (!enabled() || own == nullptr || mover == nullptr || own->neighbors.empty()) return {};
    Vector3 sum{};
    int count = 0;
    for (const Handle<SceneObject>& neighbor : own->neighbors) {
        // The list dates from the radar's last detection, so some of its objects may be gone by
        // now.
        if (SceneObject* object = neighbor.Alive()) {
            sum += object->transform().position();
            ++count;
        }
    }
    // With every neighbour gone the average would divide by zero.
    if (count == 0) return {};
    centerPosition = sum / static_cast<float>(count);
    Vector3 away = transform().position() - centerPosition;
    if (away == Vector3(0)) // standing on the centre: any way out
        away = Vector3{Random::Range(0.0f, kScatterSpread), Random::Range(0.0f, kScatterSpread),
                       Random::Range(0.0f, kScatterSpread)};
    expectationVelocity = math::Normalized(away) * maxSpeed;
    return expectationVelocity - mover->velocity;
}

// ---- Single-ray obstacle ----

void SteeringForColideObstacle::Start() {
    Steering::Start();
    // The push is a unit normal times expandRate, so this cap keeps it within the force the
    // vehicle may apply.
    if (Vehicle* own = vehicle(); own && expandRate > own->maxForce) expandRate = own->maxForce;
}

Vector3 SteeringForColideObstacle::GetForce() {
    Steering::GetForce();
    Vehicle* own = vehicle();
    // A vehicle at rest has no heading to cast a ray along, so it gets no push.
    if (!enabled() || own == nullptr || own->velocity == Vector3(0)) return {};
    expectationVelocity = {};
    const Vector3 p = transform().position();
    RaycastHit2D hit = Physics2D::Raycast({p.x, p.y}, {own->velocity.x, own->velocity.y}, maxSeeAhead, mask.value);
    // The push follows the surface normal: a wall facing left, normal (-1, 0), with expandRate 5
    // gives (-5, 0, 0). Unlike seek, the current velocity is not subtracted.
    if (hit) expectationVelocity = Vector3(hit.normal, 0) * expandRate;
    return expectationVelocity;
}

// ---- Fan of rays ----

void SteeringForSectorObstacle::Awake() {
    // Set in Awake so that the value is there when Vehicle::Start sorts the steerings.
    sort = kSectorSort;
}

void SteeringForSectorObstacle::Start() {
    Steering::Start();
    if (Vehicle* own = vehicle(); own && expandRate > own->maxForce) expandRate = own->maxForce;
    // Arc length over radius, in degrees: it spaces the ray ends about `interval` apart at full
    // look-ahead. An interval of 0.5 and a look-ahead of 2 give 0.25 radians, about 14.3 degrees.
    // It is computed once, so later changes to either value have no effect on it.
    intervalAngle = interval / maxSeeAhead * kDegreesPerRadian;
}

// Acts only when the ray along the velocity hits something. It then looks for the nearest free
// direction to either side and pushes that way with strength expandRate.
Vector3 SteeringForSectorObstacle::GetForce() {
    Steering::GetForce();
    Vehicle* own = vehicle();
    if (!enabled() || own == nullptr) return {};
    const Vector3 p = transform().position();
    const Vector3 v = own->velocity;
    RaycastHit hit;
    if (!Physics::Raycast(p, v, hit, maxSeeAhead, static_cast<uint32_t>(mask.value))) return {};
    // Keeps the last obstacle met; a later call with a clear path does not reset it.
    obstacleObj = hit.collider->sceneObjectHandle();
    Vector3 free{};
    const bool found = ScanFan(intervalAngle, viewAngle, [&](float angle) {
        const Vector3 direction = Rotated(v, angle, {0, 0, 1});
        if (Physics::Raycast(p, direction, maxSeeAhead, static_cast<uint32_t>(mask.value))) return false;
        free = direction;
        return true;
    });
    // When the whole fan is blocked this adds no force and the other steerings decide alone.
    if (!found) return {};
    expectationVelocity = math::Normalized(free) * expandRate;
    return expectationVelocity;
}

// ---- Wall ----

void SteeringWallObstacle::Awake() {
    sort = kWallSort;
    // Worked out in the same way as for the sector steering: the angle whose arc at full
    // look-ahead is `interval` long.
    intervalAngle = interval / maxSeeAhead * kDegreesPerRadian;
}

// Needs two hits before it acts: one on the way to the target and one along the current velocity.
// A unit that is already heading past the wall is therefore left alone.
Vector3 SteeringWallObstacle::GetForce() {
    Steering::GetForce();
    Vehicle* own = vehicle();
    if (!enabled() || own == nullptr || !targetPosition) return {};
    const uint32_t layers = static_cast<uint32_t>(mask.value);
    const Vector3 p = transform().position();
    const Vector3 to = *targetPosition - p;
    // The ray ends at the target, so a wall behind it does not count: with the target 3 away and a
    // look-ahead of 10 the ray is 3 long.
    if (!Physics::Raycast(p, to, std::min(math::Magnitude(to), maxSeeAhead), layers)) return {};
    const Vector3 v = own->velocity;
    RaycastHit hit;
    if (!Physics::Raycast(p, v, hit, maxSeeAhead, layers)) return {};
    obstacleObj = hit.collider->sceneObjectHandle();
    Vector3 free{};
    const bool found = ScanFan(intervalAngle, viewAngle, [&](float angle) {
        const Vector3 direction = Rotated(v, angle, {0, 1, 0});
        // With a look-ahead of 2 a direction is free only if nothing on these layers lies within
        // 200, so a short gap in front of a further wall is not taken.
        if (Physics::Raycast(p, direction, kWallScanReach * maxSeeAhead, layers)) return false;
        free = direction;
        return true;
    });
    if (!found) return {};
    expectationVelocity = math::Normalized(free) * expandRate;
    return expectationVelocity;
}

// ---- Vehicle ----

void Vehicle::Start() {
    // Collected once, so a steering added to the object later is not asked for a force. A derived
    // Start has to call this one for the vehicle to steer at all.
    steerings = sceneObject().GetComponents<Steering>();
    // The order matters although forces are summed: seek may zero the velocity, and the steerings
    // asked after it then work with the zeroed value.
    Sort(steerings, [](const Handle<Steering>& a, const Handle<Steering>& b) { return a->sort < b->sort; });
    if (!(maxForce > 0)) Log::Warning("{}: the vehicle's maxForce is {}, so it never accelerates", Path(), maxForce);
    InvokeRepeating("ComputeFinalSteeringForce", 0, intervalComputeForce);
}

void Vehicle::Sort(std::vector<Handle<Steering>>& array,
                   std::function<bool(Handle<Steering>, Handle<Steering>)> comesFirst) {
    // Calling an empty std::function throws, so without a predicate the array keeps its order.
    if (!comesFirst) return;
    Sort(array, [&](const Handle<Steering>& a, const Handle<Steering>& b) { return comesFirst(a, b); });
}

// A force of (6, 0) with weight 1 and one of (-5, 0) with weight 0.4 add up to (4, 0); a mass of 2
// makes it (2, 0), and a maxForce of 1.5 limits the acceleration to (1.5, 0). steeringForce keeps
// the value before the limit.
void Vehicle::ComputeFinalSteeringForce() {
    if (!enabled()) return;
    Vector3 sum{};
    for (const Handle<Steering>& handle : steerings)
        if (Steering* steering = handle.Alive()) sum += steering->GetForce() * steering->weight;
    // A mass of 0 would make every force infinite; it counts as 1.
    if (sum != Vector3(0) && mass != 0) sum /= mass;
    steeringForce = sum;
    // A negative maxForce counts as 0, so the limit never has a negative length.
    acceleratedSpeed = math::ClampMagnitude(sum, std::max(maxForce, 0.0f));
}

// ---- Locomotion ----

void LocomotionController::Start() {
    Vehicle::Start();
    // Stored so that Movement can compare squared lengths without a square root. A later change of
    // maxSpeed needs this value updated as well, or the speed check still uses the old limit.
    sqrMaxSpeed = maxSpeed * maxSpeed;
    ch = GetComponent<CharacterController>();
    anim = GetComponent<Animator>();
}

void LocomotionController::Update() {
    Movement();
}

void LocomotionController::OnDisable() {
    // A vehicle that is switched on again starts from rest instead of resuming its old motion.
    velocity = {};
}

// Accelerates, caps the speed, flattens, then moves. With velocity (3, 0), acceleration (2, 0) and
// a step of 0.5 s the velocity becomes (4, 0); a maxSpeed of 3.5 cuts it to (3.5, 0).
void LocomotionController::Movement() {
    const float dt = Time::deltaTime();
    velocity += acceleratedSpeed * dt;
    if (math::SqrMagnitude(velocity) > sqrMaxSpeed) velocity = math::Normalized(velocity) * maxSpeed;
    if (isPlane) velocity.z = 0;
    if (CharacterController* controller = ch.Alive())
        controller->SimpleMove(velocity);
    else
        transform().SetPosition(transform().position() + velocity * dt);
}

// ---- Radars ----

void Radar::Start() {
    InvokeRepeating("DetectNeighbors", 0, detectInterval);
}

void Radar::DetectNeighbors() {
    // Cleared before the enabled test, so a disabled radar reports no neighbours and scatter stops
    // pushing.
    neighbors.clear();
    if (!enabled()) return;
    const SceneObject& self = sceneObject();
    for (const Handle<Collider>& handle :
         Physics::OverlapSphere(transform().position(), detectRadius, static_cast<uint32_t>(mask.value))) {
        Collider* collider = handle.Alive();
        // The sphere is centred on the unit itself, so its own collider has to be left out.
        if (collider == nullptr || &collider->sceneObject() == &self) continue;
        // Only objects that carry a Vehicle count as neighbours; scenery on the same layers is
        // ignored.
        if (!collider->sceneObject().GetComponent<Vehicle>()) continue;
        neighbors.push_back(collider->sceneObjectHandle());
    }
}

void RadarColideEvent::Awake() {
    m_vehicle = GetComponent<Vehicle>();
}

// A second enable while a silence runs would otherwise start a second repetition.
void RadarColideEvent::OnEnable() {
    CancelInvoke("Detect");
    InvokeRepeating("Detect", 0, detectInterval);
}

// The silence ends with the repetition, so a radar disabled during it stays quiet.
void RadarColideEvent::OnDisable() {
    CancelInvoke("Detect");
}

// Looks along the vehicle's velocity and runs eventAction on a hit, then pauses for kSilence so
// that one obstacle does not set it off at every interval.
void RadarColideEvent::Detect() {
    const Vehicle* own = m_vehicle.Alive();
    const Vector3 p = transform().position();
    const Vector2 ahead = own != nullptr ? Vector2(own->velocity.x, own->velocity.y) : Vector2(0);
    if (!Physics2D::Raycast({p.x, p.y}, ahead, maxSeeAhead, static_cast<uint32_t>(mask.value))) return;
    // Silent for a while, then as on enabling.
    CancelInvoke("Detect");
    // Scheduled before the action runs: if the action disables this radar, OnDisable cancels the
    // new repetition too. The other way round, a disabled radar would be started again.
    InvokeRepeating("Detect", kSilence, detectInterval);
    if (eventAction) {
        std::function<void()> action = eventAction; // the action may replace itself
        action();
    }
}

void RadarListenDisable::Awake() {
    behaviours.clear();
    for (const std::string& name : compontNanes) {
        Handle<Component> component = sceneObject().GetComponent(name);
        // The cast yields null for a missing component and for one that is not a Behaviour, so
        // such names are skipped.
        if (auto* behaviour = dynamic_cast<Behaviour*>(component.Alive())) behaviours.emplace_back(behaviour);
    }
    // The first behaviour stands for the whole list, so the listed behaviours are expected to
    // start in the same state.
    if (!behaviours.empty()) preEnable = behaviours.front()->enabled();
}

void RadarListenDisable::OnEnable() {
    // Cancelling first keeps a single repetition running however often the radar is enabled.
    CancelInvoke("DetectNeighbors");
    InvokeRepeating("DetectNeighbors", 0, detectInterval);
}

void RadarListenDisable::OnDisable() {
    CancelInvoke("DetectNeighbors");
}

void RadarListenDisable::DetectNeighbors() {
    const Vector3 p = transform().position();
    const bool found =
        static_cast<bool>(Physics2D::OverlapCircle({p.x, p.y}, detectRadius, static_cast<uint32_t>(mask.value)));
    // Only a change: something came while the behaviours are on, or the circle emptied while they are off.
    if (found != preEnable) return;
    // preEnable holds whether the behaviours are on. Starting from true, a find switches them off
    // and sets false; further finds change nothing; the first empty circle switches them on and
    // sets true again.
    preEnable = !found;
    for (const Handle<Behaviour>& handle : behaviours)
        if (Behaviour* behaviour = handle.Alive()) behaviour->SetEnabled(!found);
}

// ---- Reflection ----

GARRISON_REFLECT(Steering) {
    r.Base<Behaviour>();
    r.Field("sort", &Steering::sort);
    r.Field("target", &Steering::target);
    // targetPosition is an optional vector, which the game's side has no form for yet: not reflected.
    r.Field("expectationVelocity", &Steering::expectationVelocity);
    r.Field("maxSpeed", &Steering::maxSpeed);
    r.Field("m_vehicle", &Steering::m_vehicle);
    r.Field("weight", &Steering::weight);
    r.Method("GetForce", &Steering::GetForce);
}

GARRISON_REFLECT(SteeringForSeek) {
    r.Base<Steering>();
    r.Field("YRate", &SteeringForSeek::YRate);
    r.Field("stopDistance", &SteeringForSeek::stopDistance);
    r.Static("Distance", &SteeringForSeek::Distance);
    // Registered as a property, so a reader gets the result of the test at that moment and not a
    // stored flag.
    r.Property("IsReach", &SteeringForSeek::IsReach);
}

GARRISON_REFLECT(SteeringForScatter) {
    r.Base<Steering>();
    r.Field("radar", &SteeringForScatter::radar);
    r.Field("centerPosition", &SteeringForScatter::centerPosition);
}

GARRISON_REFLECT(SteeringForColideObstacle) {
    r.Base<Steering>();
    r.Field("maxSeeAhead", &SteeringForColideObstacle::maxSeeAhead);
    r.Field("mask", &SteeringForColideObstacle::mask);
    r.Field("expandRate", &SteeringForColideObstacle::expandRate);
}

GARRISON_REFLECT(SteeringForSectorObstacle) {
    r.Base<Steering>();
    r.Field("interval", &SteeringForSectorObstacle::interval);
    r.Field("viewAngle", &SteeringForSectorObstacle::viewAngle);
    r.Field("intervalAngle", &SteeringForSectorObstacle::intervalAngle);
    r.Field("maxSeeAhead", &SteeringForSectorObstacle::maxSeeAhead);
    r.Field("mask", &SteeringForSectorObstacle::mask);
    r.Field("expandRate", &SteeringForSectorObstacle::expandRate);
    r.Field("obstacleObj", &SteeringForSectorObstacle::obstacleObj);
}

GARRISON_REFLECT(SteeringWallObstacle) {
    r.Base<Steering>();
    r.Field("mask", &SteeringWallObstacle::mask);
    r.Field("interval", &SteeringWallObstacle::interval);
    r.Field("viewAngle", &SteeringWallObstacle::viewAngle);
    r.Field("intervalAngle", &SteeringWallObstacle::intervalAngle);
    r.Field("expandRate", &SteeringWallObstacle::expandRate);
    r.Field("maxSeeAhead", &SteeringWallObstacle::maxSeeAhead);
    r.Field("obstacleObj", &SteeringWallObstacle::obstacleObj);
}

GARRISON_REFLECT(Vehicle) {
    r.Base<Behaviour>();
    // Not stored because Vehicle::Start collects the list from the object again.
    r.Field("steerings", &Vehicle::steerings).NotStored();
    r.Field("steeringForce", &Vehicle::steeringForce);
    r.Field("isPlane", &Vehicle::isPlane);
    r.Field("mass", &Vehicle::mass);
    r.Field("acceleratedSpeed", &Vehicle::acceleratedSpeed);
    r.Field("maxSpeed", &Vehicle::maxSpeed);
    r.Field("maxForce", &Vehicle::maxForce);
    r.Field("velocity", &Vehicle::velocity);
    r.Field("intervalComputeForce", &Vehicle::intervalComputeForce);
    // Sort is overloaded, so its address alone would be ambiguous; the cast picks the version that
    // takes a std::function.
    r.Static(
        "Sort",
        static_cast<void (*)(std::vector<Handle<Steering>>&, std::function<bool(Handle<Steering>, Handle<Steering>)>)>(
            &Vehicle::Sort));
    // This name must match the string Vehicle::Start passes to InvokeRepeating.
    r.Method("ComputeFinalSteeringForce", &Vehicle::ComputeFinalSteeringForce);
}

GARRISON_REFLECT(LocomotionController) {
    r.Base<Vehicle>();
    r.Field("rorationSpeed", &LocomotionController::rorationSpeed);
    r.Field("ch", &LocomotionController::ch);
    r.Field("anim", &LocomotionController::anim);
    r.Field("sqrMaxSpeed", &LocomotionController::sqrMaxSpeed);
    r.Field("mask", &LocomotionController::mask);
    r.Field("timer", &LocomotionController::timer);
    r.Field("tar", &LocomotionController::tar);
    r.Method("Movement", &LocomotionController::Movement);
}

GARRISON_REFLECT(Radar) {
    r.Base<Behaviour>();
    r.Field("detectRadius", &Radar::detectRadius);
    r.Field("mask", &Radar::mask);
    r.Field("detectInterval", &Radar::detectInterval);
    // Not stored, since each detection rebuilds the list.
    r.Field("neighbors", &Radar::neighbors).NotStored();
    r.Method("DetectNeighbors", &Radar::DetectNeighbors);
}

GARRISON_REFLECT(RadarColideEvent) {
    r.Base<Behaviour>();
    r.Field("eventAction", &RadarColideEvent::eventAction).NotStored();
    r.Field("maxSeeAhead", &RadarColideEvent::maxSeeAhead);
    r.Field("mask", &RadarColideEvent::mask);
    r.Field("detectInterval", &RadarColideEvent::detectInterval);
    r.Field("m_vehicle", &RadarColideEvent::m_vehicle);
    r.Method("Detect", &RadarColideEvent::Detect);
}

GARRISON_REFLECT(RadarListenDisable) {
    r.Base<Behaviour>();
    r.Field("detectRadius", &RadarListenDisable::detectRadius);
    r.Field("mask", &RadarListenDisable::mask);
    r.Field("detectInterval", &RadarListenDisable::detectInterval);
    r.Field("compontNanes", &RadarListenDisable::compontNanes);
    // Not stored: Awake looks the behaviours up again from compontNanes, which is the part that is
    // kept.
    r.Field("behaviours", &RadarListenDisable::behaviours).NotStored();
    r.Field("preEnable", &RadarListenDisable::preEnable);
    r.Method("DetectNeighbors", &RadarListenDisable::DetectNeighbors);
}

} // namespace garrison
