#include "battle/units/steering.h"

#include "engine/physics/character_controller.h"
#include "engine/reflect.h"
#include "engine/render/animator.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace garrison {

namespace {
constexpr int kSectorSort = 999;
}

float SteeringForSeek::Distance(Vector3 pos1, Vector3 pos2, float yRate) {
    Vector3 d = pos1 - pos2;
    d.y /= yRate;
    return math::Magnitude(d);
}

bool SteeringForSeek::IsReach() const {
    if (!targetPosition) return false;
    Vector3 t = *targetPosition;
    Vector3 p = transform().position();
    if (Vehicle* vehicle = m_vehicle.Alive(); vehicle && vehicle->isPlane) t.z = p.z = 0;
    return Distance(t, p, YRate) <= stopDistance;
}

void SteeringForSectorObstacle::Awake() { sort = kSectorSort; }

GARRISON_REFLECT(Steering) {
    r.Base<Behaviour>();
    r.Field("sort", &Steering::sort);
    r.Field("target", &Steering::target);
    // targetPosition is an optional vector, which the game's side has no form for yet: not reflected.
    r.Field("expectationVelocity", &Steering::expectationVelocity);
    r.Field("maxSpeed", &Steering::maxSpeed);
    r.Field("m_vehicle", &Steering::m_vehicle);
    r.Field("weight", &Steering::weight);
}

GARRISON_REFLECT(SteeringForSeek) {
    r.Base<Steering>();
    r.Field("YRate", &SteeringForSeek::YRate);
    r.Field("stopDistance", &SteeringForSeek::stopDistance);
    r.Static("Distance", &SteeringForSeek::Distance);
    r.Property("IsReach", &SteeringForSeek::IsReach);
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

GARRISON_REFLECT(Vehicle) {
    r.Base<Behaviour>();
    r.Field("steerings", &Vehicle::steerings).NotStored();
    r.Field("steeringForce", &Vehicle::steeringForce);
    r.Field("isPlane", &Vehicle::isPlane);
    r.Field("mass", &Vehicle::mass);
    r.Field("acceleratedSpeed", &Vehicle::acceleratedSpeed);
    r.Field("maxSpeed", &Vehicle::maxSpeed);
    r.Field("maxForce", &Vehicle::maxForce);
    r.Field("velocity", &Vehicle::velocity);
    r.Field("intervalComputeForce", &Vehicle::intervalComputeForce);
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
}

GARRISON_REFLECT(Radar) {
    r.Base<Behaviour>();
    r.Field("detectRadius", &Radar::detectRadius);
    r.Field("mask", &Radar::mask);
    r.Field("detectInterval", &Radar::detectInterval);
    r.Field("neighbors", &Radar::neighbors).NotStored();
}

} // namespace garrison
