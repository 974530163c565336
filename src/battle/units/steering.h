#pragma once
// How battle units move: a LocomotionController (a Vehicle) sums the forces of the Steering components on its
// object every 0.2 s and integrates them each frame; radars watch the surroundings. SteeringForSeek::Distance is
// the battlefield distance every rule uses: vertical offsets count more than horizontal ones, by 1 / yRate.
//
// The spawner sets the locomotion's maximum speed and switches it off, the seek's stop distance and factor, and
// the side masks of the sector force and the radar; the values it does not set come from the unit template.
// The unit states switch the locomotion and the scatter and sector forces, write the seek's target position and
// the locomotion's maximum speed, and poll the seek's IsReach.
//
// Forces run in their vehicle's order (ascending `sort`), so one that changes the vehicle affects those after
// it: the seek zeroes the velocity on arrival, and the forces that steer along the velocity then see none.

#include "common/collection_helper.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/layers.h"
#include "engine/math.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace garrison {

class Animator;
class CharacterController;
class Radar;
class SceneObject;
class Transform;
class Vehicle;

// Base of the steering forces; `sort` orders them on their vehicle (ascending), `weight` scales each.
class Steering : public Behaviour {
public:
    int sort = 0;
    Handle<Transform> target;              // followed while set and active
    std::optional<Vector3> targetPosition; // where to steer; refreshed from `target`
    Vector3 expectationVelocity{};         // the desired velocity (or force) of the last GetForce
    float maxSpeed = 0;                    // of the desired velocity; the vehicle's at start when 0
    Handle<Vehicle> m_vehicle;             // the vehicle on the same object, found at start
    float weight = 1;

    // Finds the vehicle and takes its maximum speed when this one has none.
    void Start() override;
    // The force of this component. The base refreshes `targetPosition` from `target` and gives zero; every
    // force calls it first and gives zero while disabled.
    virtual Vector3 GetForce();

protected:
    Vehicle* vehicle() const;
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

    // Arrived: zeroes the vehicle's velocity and gives zero. Otherwise the velocity change that heads for the
    // target at `maxSpeed`.
    Vector3 GetForce() override;
};

// Away from the centre of the neighbours its radar lists.
class SteeringForScatter : public Steering {
public:
    Handle<Radar> radar;      // on the same object, found when the component is created
    Vector3 centerPosition{}; // of the neighbours that still exist, at the last GetForce

    void Awake() override;
    Vector3 GetForce() override;
};

// One 2D ray ahead along the velocity on `mask`: pushes out along the surface normal of what it hits.
class SteeringForColideObstacle : public Steering {
public:
    float maxSeeAhead = 5;
    LayerMask mask;
    float expandRate = 10; // lowered to the vehicle's maxForce at start

    void Start() override;
    Vector3 GetForce() override;
};

// Avoids obstacles on `mask` with a fan of rays around the velocity: once the ray ahead hits, the first free
// direction of 0, +a, -a, +2a, ... (a = `intervalAngle` degrees about z, up to `viewAngle` / 2).
class SteeringForSectorObstacle : public Steering {
public:
    // Sorts after the other forces.
    void Awake() override;
    // Lowers `expandRate` to the vehicle's maxForce and sets `intervalAngle`: the angle under which a gap of
    // `interval` is seen at `maxSeeAhead`.
    void Start() override;
    Vector3 GetForce() override;

    float interval = 0.3f;
    int viewAngle = 180;
    float intervalAngle = 0;
    float maxSeeAhead = 5;
    LayerMask mask;
    float expandRate = 10;
    Handle<SceneObject> obstacleObj; // what the ray ahead last hit
};

// Around a wall between the unit and its `target`: while something on `mask` lies on the straight line to the
// target and ahead along the velocity, the first free direction of the velocity turned about y.
class SteeringWallObstacle : public Steering {
public:
    // Sorts last; sets `intervalAngle` from `interval` and `maxSeeAhead`.
    void Awake() override;
    Vector3 GetForce() override;

    LayerMask mask;
    float interval = 0.3f;
    int viewAngle = 180;
    float intervalAngle = 0;
    float expandRate = 10;
    float maxSeeAhead = 0;
    Handle<SceneObject> obstacleObj;
};

// The mover: the weighted sum of its steering forces, clamped, integrated into a velocity.
class Vehicle : public Behaviour {
public:
    std::vector<Handle<Steering>> steerings; // the object's forces in ascending `sort`, collected at start
    Vector3 steeringForce{};                 // the last weighted sum, over the mass
    bool isPlane = false;                    // movement and seek distances ignore z
    float mass = 1;                          // 0 counts as 1
    Vector3 acceleratedSpeed{};              // the sum clamped to `maxForce`
    float maxSpeed = 0;
    float maxForce = 0;
    Vector3 velocity{};
    float intervalComputeForce = 0.2f;

    // Collects and sorts the forces, then computes the force now and every `intervalComputeForce` seconds.
    void Start() override;
    // Recomputes `steeringForce` and `acceleratedSpeed`; does nothing while the vehicle is disabled.
    void ComputeFinalSteeringForce();

    // An in-place Shell sort: the gap starts at half the count and halves down to 1, and in each pass an element
    // moves ahead of another while `comesFirst(element, other)` says it comes first. Not stable.
    template <class T, class F>
    static void Sort(std::vector<T>& array, F&& comesFirst) {
        CollectionHelper::ArraySort<T>(array, std::function<bool(const T&, const T&)>(std::forward<F>(comesFirst)));
    }
    // The form the game calls.
    static void Sort(std::vector<Handle<Steering>>& array,
                     std::function<bool(Handle<Steering>, Handle<Steering>)> comesFirst);
};

// The unit's mover: integrates the vehicle's acceleration each frame into a velocity it moves the object by.
class LocomotionController : public Vehicle {
public:
    float rorationSpeed = 0.5f; // read by no rule
    Handle<CharacterController> ch;
    Handle<Animator> anim; // read by no rule
    float sqrMaxSpeed = 0; // maxSpeed squared when the controller first started
    LayerMask mask;        // read by no rule
    float timer = 0;       // read by no rule
    Handle<Transform> tar; // read by no rule

    // The vehicle's start, then `sqrMaxSpeed` and the look-ups. The start comes with the first enable, so
    // `sqrMaxSpeed` keeps the maximum speed of that moment.
    void Start() override;
    void Update() override;
    // Stops: the velocity becomes zero.
    void OnDisable() override;

    // One frame: accelerate, clamp to `maxSpeed` once the speed's square exceeds `sqrMaxSpeed`, and move (by
    // the character controller when there is one).
    void Movement();
};

// The neighbour list of a unit: the vehicles within `detectRadius` on `mask`, refreshed every `detectInterval`.
class Radar : public Behaviour {
public:
    float detectRadius = 10;
    LayerMask mask;
    float detectInterval = 0.5f;
    std::vector<Handle<SceneObject>> neighbors;

    // Detects now and every `detectInterval` seconds, enabled or not.
    void Start() override;
    // Clears the list; while enabled, lists the object of every collider within the radius on the mask that
    // carries a vehicle and is not this object (once for each such collider).
    void DetectNeighbors();
};

// A ray ahead along its vehicle's velocity every `detectInterval` while enabled: a hit on `mask` fires
// `eventAction` and silences the radar for 2 s.
class RadarColideEvent : public Behaviour {
public:
    static constexpr float kSilence = 2;

    std::function<void()> eventAction;
    float maxSeeAhead = 10;
    LayerMask mask;
    float detectInterval = 0.5f;
    Handle<Vehicle> m_vehicle; // found when the component is created

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Detect();
};

// Switches the behaviours named in `compontNanes` off while any 2D collider on `mask` lies within
// `detectRadius`, and on again once the circle is empty; checks every `detectInterval` while enabled.
class RadarListenDisable : public Behaviour {
public:
    float detectRadius = 10;
    LayerMask mask;
    float detectInterval = 0.5f;
    std::vector<std::string> compontNanes;     // component type names, set on the template
    std::vector<Handle<Behaviour>> behaviours; // resolved from the names when the component is created
    bool preEnable = true;                     // whether the named behaviours are on

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void DetectNeighbors();
};

} // namespace garrison
