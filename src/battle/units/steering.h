#pragma once
// How battle units move: a LocomotionController (a Vehicle) sums the forces of the Steering components on its
// object every 0.2 s and integrates them each frame; radars watch the surroundings. SteeringForSeek::Distance is
// the battlefield distance every rule uses: vertical offsets count more than horizontal ones, by 1 / yRate.
//
// The spawner sets the locomotion's maximum speed and switches it off, the seek's stop distance and factor, and
// the side masks of the sector force and the radar; the values it does not set come from the unit template.

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/layers.h"
#include "engine/math.h"

#include <optional>
#include <vector>

namespace garrison {

class Animator;
class CharacterController;
class SceneObject;
class Transform;
class Vehicle;

// Base of the steering forces; `sort` orders them on their vehicle (ascending), `weight` scales each.
class Steering : public Behaviour {
public:
    int sort = 0;
    Handle<Transform> target;
    std::optional<Vector3> targetPosition;
    Vector3 expectationVelocity{};
    float maxSpeed = 0;
    Handle<Vehicle> m_vehicle;
    float weight = 1;
};

// Towards `targetPosition`, stopping within `stopDistance` (battle distance with `YRate`).
class SteeringForSeek : public Steering {
public:
    float YRate = 1;
    float stopDistance = 0;

    // The length of pos1 - pos2 after its y has been divided by yRate.
    static float Distance(Vector3 pos1, Vector3 pos2, float yRate);
    // Arrived: the battle distance from the own position to the target position is within `stopDistance`
    // (both z taken as 0 on a plane vehicle). False while no target position is set.
    bool IsReach() const;
};

// Avoids obstacles on `mask` with a fan of rays around the velocity.
class SteeringForSectorObstacle : public Steering {
public:
    // Sorts after the other forces.
    void Awake() override;

    float interval = 0.3f;
    int viewAngle = 180;
    float intervalAngle = 0;
    float maxSeeAhead = 5;
    LayerMask mask;
    float expandRate = 10;
    Handle<SceneObject> obstacleObj;
};

// The mover: the weighted sum of its steering forces, clamped, integrated into a velocity.
class Vehicle : public Behaviour {
public:
    std::vector<Handle<Steering>> steerings;
    Vector3 steeringForce{};
    bool isPlane = false;
    float mass = 1;
    Vector3 acceleratedSpeed{};
    float maxSpeed = 0;
    float maxForce = 0;
    Vector3 velocity{};
    float intervalComputeForce = 0.2f;
};

class LocomotionController : public Vehicle {
public:
    float rorationSpeed = 0.5f; // read by no rule
    Handle<CharacterController> ch;
    Handle<Animator> anim;      // read by no rule
    float sqrMaxSpeed = 0;      // maxSpeed squared when the controller first started
    LayerMask mask;             // read by no rule
    float timer = 0;            // read by no rule
    Handle<Transform> tar;      // read by no rule
};

// The neighbour list of a unit: the vehicles within `detectRadius` on `mask`, refreshed every `detectInterval`.
class Radar : public Behaviour {
public:
    float detectRadius = 10;
    LayerMask mask;
    float detectInterval = 0.5f;
    std::vector<Handle<SceneObject>> neighbors;
};

} // namespace garrison
