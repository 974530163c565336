/*
 * Walks a unit along a path, one leg at a time. NewTargetPos takes the next waypoint and hands it
 * to the seek, whose force drives the locomotion; Excutor checks each tick whether the leg is done
 * and goes to Idle after the last one. Enter looks up the seek, so a leg begun without it sets
 * only the unit's own target.
 */
#include "battle/units/target_position_state.h"

#include "battle/core/battle_system_manager.h"
#include "battle/units/role_control.h"
#include "battle/units/steering.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace garrison {
namespace {

// Must stay larger than kWaypointStop. On a level leg of length 2 the next leg starts after 1.9,
// before the seek would halt the unit at 1.99.
constexpr float kLegShortfall = 0.1f;  // a leg is done this much short of its length
constexpr float kWaypointStop = 0.01f; // the seek's stop distance on an intermediate leg
constexpr float kArrival = 0.3f;       // the seek's stop distance on the last leg: arrival
constexpr float kDepthPerHeight = 10.0f;

} // namespace

RoleTargetPositionState::RoleTargetPositionState(FSMStateID id, RoleHandle unit)
    : RoleState(id, std::move(unit), FacingVariant::Full, ClipFamily::Run) {}

// Forgetting the previous facing lets the run clip start even when the unit already faced this way
// in its last state.
void RoleTargetPositionState::Enter(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    seek = unit->GetComponent<SteeringForSeek>();
    unit->curFsmStateId = FSMStateID::TargetPositionState;
    unit->preActorDirectionId = ActorDirectionID::Null;
    FindTargetDirection(unit->cacheTransform, unit->targetPos);
    if (LocomotionController* locomotion = unit->locomotion.Alive()) {
        locomotion->SetEnabled(true);
        if (SceneObject* dust = unit->yanCenEffect.Alive()) dust->SetActive(true);
    }
}

void RoleTargetPositionState::NewTargetPos() {
    RoleControl* unit = Unit();
    if (unit == nullptr || !astarPath) return;
    const Vector2 w = astarPath->Next();
    const Vector3 point{w.x, w.y, 0};
    const Vector2 position = unit->movePosition();
    originalPos = position;
    // A leg shorter than the shortfall gives a negative length, so it counts as done at the next
    // check.
    originalDistance = BattleDistance(position, w) - kLegShortfall;
    unit->targetPos = point;
    if (SteeringForSeek* s = seek.Alive()) {
        // A target left set would overwrite the waypoint, since the seek refreshes targetPosition
        // from it at every force.
        s->target = nullptr;
        s->targetPosition = point;
        // Asked after Next, so it tells whether another waypoint follows this one.
        s->stopDistance = astarPath->IsExist() ? kWaypointStop : kArrival;
    }
}

void RoleTargetPositionState::Excutor(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    if (HpOf(*unit) <= 0) {
        SendTransition(*unit, FSMStateTranstion::Die);
        // Cleared only after the transition, because the death entry reads the attack target for
        // its facing. The unit is fetched again since that entry may destroy it.
        if ((unit = Unit()) != nullptr) unit->attackTarget = nullptr;
        return;
    }
    FindTargetDirection(unit->cacheTransform, unit->targetPos);
    if (!astarPath) return;
    const Vector2 position = unit->movePosition();
    if (astarPath->IsExist()) {
        // Legs change by the distance travelled from the leg's start, so a unit pushed aside still goes on.
        if (BattleDistance(originalPos, position) >= originalDistance) NewTargetPos();
    } else {
        SteeringForSeek* s = seek.Alive();
        const float stop = s != nullptr ? s->stopDistance : kArrival;
        // The last leg ends by closeness to the target, not by distance travelled, so a unit
        // pushed aside has to come back within the stop distance.
        if (BattleDistance(position, {unit->targetPos.x, unit->targetPos.y}) <= stop) {
            // Ready for Walk: the seek stops at the unit's reach again.
            if (s != nullptr) s->stopDistance = unit->atkDist + unit->roleSize;
            SendTransition(*unit, FSMStateTranstion::Idle);
        }
    }
    // Also runs in the tick that goes to Idle, provided the unit survived the transition.
    if ((unit = Unit()) != nullptr) Action(unit->cacheTransform);
}

// Disabling the locomotion also zeroes its velocity, so the unit does not drift on into the next
// state.
void RoleTargetPositionState::Exit(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    if (LocomotionController* locomotion = unit->locomotion.Alive()) locomotion->SetEnabled(false);
    if (SceneObject* dust = unit->yanCenEffect.Alive()) dust->SetActive(false);
}

void RoleTargetPositionState::Action(const Handle<Transform>&) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    ReplayWhenStopped(*unit);
    Vector3 p = unit->transform().position();
    // Depth is derived from height every tick, since movement changes y: at y = 5, z becomes 0.5.
    p.z = p.y / kDepthPerHeight;
    unit->transform().SetPosition(p);
}

GARRISON_REFLECT_NAMED(RoleTargetPositionState, "BattleSystemMachine::RoleTargetPositionState") {
    r.Base<FSMState<RoleControl>>();
    r.Constructor<FSMStateID, RoleHandle>();
    r.Field("seek", &RoleTargetPositionState::seek);
    r.Field("astarPath", &RoleTargetPositionState::astarPath);
    r.Field("originalDistance", &RoleTargetPositionState::originalDistance);
    r.Field("originalPos", &RoleTargetPositionState::originalPos);
    r.Method("Enter", &RoleTargetPositionState::Enter);
    r.Method("Excutor", &RoleTargetPositionState::Excutor);
    r.Method("Exit", &RoleTargetPositionState::Exit);
    r.Method("NewTargetPos", &RoleTargetPositionState::NewTargetPos);
    r.Method("Action", &RoleTargetPositionState::Action);
    r.Method("FindTargetDirection", &RoleTargetPositionState::FindTargetDirection);
    r.Method("ActorDirectionObserver", &RoleTargetPositionState::ActorDirectionObserver);
    r.Method("ActorDirectionChange", &RoleTargetPositionState::ActorDirectionChange);
}

} // namespace garrison
