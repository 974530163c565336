/*
 * Runs the opening of a battle for a unit: it stands ready, then marches a set distance or waits
 * in a fixed pose, and goes on from there. InitAnimaState picks the one opening that fits the
 * unit's side and the battle type. The marches share a base that looks up the point, hands it to
 * the seek steering, switches the unit's other forces off and puts them back on exit, so the point
 * must be found before the march starts. The invade waits are joined by flags: one woken enemy
 * wakes its group, and a player unit leaving its wait raises a flag on the scene.
 */
#include "battle/units/opening_states.h"

#include "battle/core/battle_scene.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/units/steering.h"
#include "engine/layers.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"

#include <array>
#include <vector>

namespace garrison {

namespace {

using T = FSMStateTranstion;

// The tags are crossed: the player's march looks for EnemyPoint, the enemy's for PlayerPoint.
constexpr std::string_view kEnemyPointTag = "EnemyPoint";
constexpr std::string_view kPlayerPointTag = "PlayerPoint";
// Replaces the locomotion's maxSpeed during a march; RestoreOwnSteering puts the unit's own speed
// back.
constexpr float kMarchSpeed = 1;
// Counted from where the unit stood on entry. The march ends by distance covered, not by arrival
// at the point.
constexpr float kPlayerMarchDistance = 3;

// A missing manager or missing data counts as a non-invade battle.
bool IsInvadeBattle() {
    BattleSystemManager* manager = BattleSystemManager::Current();
    return manager != nullptr && manager->battleSystemData &&
           manager->battleSystemData->battleType == BattleType::Invade;
}

bool IsPlayerRecord(const RoleControl& unit) {
    return unit.HeroInfo && unit.HeroInfo->IsPlayer;
}

// The move speed of the unit's own record: the hero's for a hero, the soldier group's for every other kind.
float OwnMoveSpeed(const RoleControl& unit) {
    // Each missing record or property falls back to the speed held by the unit itself, so the
    // result never depends on a null record.
    if (!unit.HeroInfo) return unit.moveSpeed;
    if (unit.HeroInfo->AcotrType == ActorType::Hero)
        return unit.HeroInfo->HeroProperty ? unit.HeroInfo->HeroProperty->MoveSpeed : unit.moveSpeed;
    return unit.HeroInfo->SoliderProperty ? unit.HeroInfo->SoliderProperty->MoveSpeed : unit.moveSpeed;
}

// A unit without the component is left as it is.
template <class C>
void SetEnabledWhenPresent(RoleControl& unit, bool enabled) {
    if (Handle<C> component = unit.GetComponent<C>()) component->SetEnabled(enabled);
}

void ShowDust(RoleControl& unit, bool shown) {
    if (Handle<SceneObject> dust = unit.yanCenEffect) dust->SetActive(shown);
}

// Shows `clip` from its start with the sprite mirrored or not: the opening poses that do not follow a facing.
void PlayPose(RoleControl& unit, const char* clip, bool mirrored) {
    PlayFacingClip(unit, FacingClip{clip, mirrored});
}

} // namespace

// ---- State 1 by side and battle type ----

void InitAnimaState(RoleControl& unit) {
    struct Opening {
        bool player, invade;
        StateRow row;
    };
    // All four rows carry the same state id and differ in the state built and in the ways out:
    // only the player's invade wait may lead to Walk or TargetPosition.
    const FSMStateID id = FSMStateID::WaitAnimationState;
    const std::array<Opening, 4> openings{{
        {true, false, {id, MakeState<RolePlayerWaitAnimationState>, {T::Idle, T::Die}}},
        {true, true, {id, MakeState<RoleInvadePlayerWaitState>, {T::Idle, T::Walk, T::TargetPosition, T::Die}}},
        {false, false, {id, MakeState<RoleEnemyWaitAnimationState>, {T::Idle, T::Die}}},
        {false, true, {id, MakeState<RoleInvadeEnemyWaitState>, {T::Idle, T::Die}}},
    }};
    // The side comes from the scene object's layer here, not from the record's IsPlayer that Ready
    // uses. Any layer other than Player gets an enemy opening.
    const bool player = unit.sceneObject().layer == Layers::NameToLayer("Player");
    // Read once, at this call, so the battle type has to be set before the unit's states are
    // built.
    const bool invade = IsInvadeBattle();
    // The flag pairs cover all four combinations once each, so exactly one row matches. A player
    // unit in an invade battle, for example, gets only the second.
    for (const Opening& opening : openings)
        if (opening.player == player && opening.invade == invade)
            AddStates(unit, std::span<const StateRow>(&opening.row, 1));
}

// ---- Ready ----

RoleReadyState::RoleReadyState(FSMStateID id, RoleHandle unit)
    : RoleState(id, std::move(unit), FacingVariant::Idle, ClipFamily::Idle) {}

void RoleReadyState::Enter(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    unit->curFsmStateId = FSMStateID::ReadyState;
    unit->preActorDirectionId = ActorDirectionID::Null;
    // A unit without a record counts as not the player's and faces LeftDown. The marches start
    // from the facing left here.
    unit->actorDirectionId = IsPlayerRecord(*unit) ? ActorDirectionID::RightUp : ActorDirectionID::LeftDown;
    SetActorDirection(unit->actorDirectionId);
}

// Only keeps the clip going; this state asks for no transition itself.
void RoleReadyState::Excutor(RoleHandle) {
    Action();
}

void RoleReadyState::Action() {
    if (RoleControl* unit = Unit()) ReplayWhenStopped(*unit);
}

// ---- The marches ----

RoleMarchState::RoleMarchState(FSMStateID id, RoleHandle unit, std::string_view pointTag)
    : RoleState(id, std::move(unit), FacingVariant::Full, ClipFamily::Run), pointTag_(pointTag) {}

// Two choices in turn: the point at the index of the unit's group, then, if the unit's parent
// object shares a name with some point, that point instead. With five points and group 2 the first
// choice is points[2]; a parent named like points[4] changes it to points[4]. On failure hasPoint_
// stays false and targetPos keeps its old value.
bool RoleMarchState::FindMoveDirection() {
    hasPoint_ = false;
    RoleControl* unit = Unit();
    if (unit == nullptr) return false;
    const std::vector<Handle<SceneObject>> points = SceneObject::FindGameObjectsWithTag(pointTag_);
    // Without a record the group is -1, which fails the range check below and leaves only the
    // match by name.
    const int group = unit->HeroInfo ? unit->HeroInfo->Group : -1;
    Handle<SceneObject> chosen;
    if (group >= 0 && group < static_cast<int>(points.size())) chosen = points[group];
    if (Transform* parent = unit->transform().parent()) {
        const std::string& name = parent->sceneObject().name;
        for (const Handle<SceneObject>& point : points)
            if (point && point->name == name) {
                // The first of several points with the same name wins.
                chosen = point;
                break;
            }
    }
    if (!chosen) {
        Log::Error("Error: no march point tagged {} for group {} of {}", pointTag_, group, unit->sceneObject().name);
        return false;
    }
    // The position is taken once, so a point that moves later is not followed.
    targetPos = chosen->transform().position();
    hasPoint_ = true;
    return true;
}

void RoleMarchState::SetActorDirection(ActorDirectionID) {
    // The march's switch is the facing change itself, from whatever facing Ready left.
    ActorDirectionChange();
}

void RoleMarchState::Action() {
    if (RoleControl* unit = Unit()) ReplayWhenStopped(*unit);
}

// Needs targetPos from a successful FindMoveDirection, and defaultPos set, since Marched measures
// from it.
void RoleMarchState::StartMarch() {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    if (LocomotionController* locomotion = unit->locomotion.Alive()) {
        locomotion->SetEnabled(true);
        locomotion->maxSpeed = kMarchSpeed;
    }
    ShowDust(*unit, true);
    if (Handle<SteeringForSeek> seek = unit->GetComponent<SteeringForSeek>()) seek->targetPosition = targetPos;
    // With these two forces off, neither scattering nor obstacle avoidance turns the unit from its
    // way to the point.
    SetEnabledWhenPresent<SteeringForScatter>(*unit, false);
    SetEnabledWhenPresent<SteeringForSectorObstacle>(*unit, false);
    // Tells Exit that there is something to undo. A state left without having marched does not
    // touch the steering.
    marching_ = true;
}

// Sets fixed values and leaves marching_ alone, so it can run twice: once when the distance is
// reached and again in Exit.
void RoleMarchState::RestoreOwnSteering() {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    SetEnabledWhenPresent<SteeringForScatter>(*unit, true);
    SetEnabledWhenPresent<SteeringForSectorObstacle>(*unit, true);
    if (LocomotionController* locomotion = unit->locomotion.Alive()) locomotion->maxSpeed = OwnMoveSpeed(*unit);
}

void RoleMarchState::Exit(RoleHandle) {
    if (!marching_) return;
    // Cleared first, so a second Exit without a new march does nothing.
    marching_ = false;
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    // A stun or a death takes the unit out mid-march: without this it would glide on at the march's speed with
    // its forces off for the rest of the battle.
    RestoreOwnSteering();
    // Locomotion goes off on every way out of a march, the normal one to Idle included, so the
    // unit stops here.
    if (LocomotionController* locomotion = unit->locomotion.Alive()) locomotion->SetEnabled(false);
    ShowDust(*unit, false);
}

// The distance between start and present place, not the length of the path walked. A unit that is
// gone gives 0.
float RoleMarchState::Marched() const {
    RoleControl* unit = Unit();
    return unit == nullptr ? 0 : BattleDistance(unit->movePosition(), defaultPos);
}

RolePlayerWaitAnimationState::RolePlayerWaitAnimationState(FSMStateID id, RoleHandle unit)
    : RoleMarchState(id, std::move(unit), kEnemyPointTag) {}

void RolePlayerWaitAnimationState::Enter(RoleHandle) {
    RoleHandle unit = mTarget;
    if (!unit) return;
    unit->curFsmStateId = FSMStateID::WaitAnimationState;
    unit->preActorDirectionId = ActorDirectionID::Null;
    SetActorDirection(unit->actorDirectionId);
    const bool found = FindMoveDirection();
    // Taken anew on each entry and before the march starts, so that the whole march is counted.
    defaultPos = unit->movePosition();
    if (!found) {
        // Nowhere to march to: the unit starts where it stands.
        unit->GetFSMMachine().SetCurrentStateTransition(FSMStateTranstion::Idle);
        // StartMarch has not run, so Exit finds marching_ false and changes nothing.
        return;
    }
    StartMarch();
}

void RolePlayerWaitAnimationState::Excutor(RoleHandle) {
    RoleHandle unit = mTarget;
    if (!unit) return;
    // At 2.9 the unit marches on; at 3 or more it gets its own speed and forces back and goes to
    // Idle.
    if (Marched() >= kPlayerMarchDistance) {
        RestoreOwnSteering();
        unit->GetFSMMachine().SetCurrentStateTransition(FSMStateTranstion::Idle);
        return;
    }
    Action();
}

RoleEnemyWaitAnimationState::RoleEnemyWaitAnimationState(FSMStateID id, RoleHandle unit)
    : RoleMarchState(id, std::move(unit), kPlayerPointTag) {}

// Two openings in one: while the manager's TD list has entries the unit stands in a pose and looks
// again at intervals; otherwise it marches at once. A missing list counts as empty.
void RoleEnemyWaitAnimationState::Enter(RoleHandle) {
    RoleHandle unit = mTarget;
    if (!unit) return;
    unit->curFsmStateId = FSMStateID::WaitAnimationState;
    unit->preActorDirectionId = ActorDirectionID::Null;
    _time = waitTime;
    defaultPos = unit->movePosition();
    // Looked for even when the unit is going to wait, because WaitTdDie relies on hasPoint_ and
    // does not search again.
    const bool found = FindMoveDirection();
    BattleSystemManager* manager = BattleSystemManager::Current();
    tdList = manager ? manager->TDRoleCtrls() : nullptr;
    if (tdList && !tdList->empty()) {
        isHaveTD = true;
        PlayPose(*unit, "idle45-down", false);
    } else {
        SetActorDirection(unit->actorDirectionId);
        if (!found) {
            unit->GetFSMMachine().SetCurrentStateTransition(FSMStateTranstion::Idle);
            return;
        }
        InitWalkAnimationState();
    }
    // Has no effect during the wait, since Excutor handles isHaveTD first and returns.
    isMove = true;
}

void RoleEnemyWaitAnimationState::InitWalkAnimationState() {
    StartMarch();
}

// Fetches the list anew and does nothing while it has entries. Once it is empty the march begins
// with the length kMoveDistAfterTowers in place of the earlier moveDist, still measured from the
// place recorded on entry.
void RoleEnemyWaitAnimationState::WaitTdDie() {
    BattleSystemManager* manager = BattleSystemManager::Current();
    tdList = manager ? manager->TDRoleCtrls() : nullptr;
    if (tdList && !tdList->empty()) return;
    isHaveTD = false;
    isMove = true;
    moveDist = kMoveDistAfterTowers;
    // The point was looked for on entry; without one the unit starts where it stands.
    if (!hasPoint_) {
        if (RoleHandle unit = mTarget) unit->GetFSMMachine().SetCurrentStateTransition(FSMStateTranstion::Idle);
        return;
    }
    InitWalkAnimationState();
}

void RoleEnemyWaitAnimationState::Excutor(RoleHandle) {
    RoleHandle unit = mTarget;
    if (!unit) return;
    if (isHaveTD) {
        // The list is looked at once per countdown, not on every step. One frame's delta is taken
        // per unit step, so with steps every second frame a waitTime of 1 lasts about 2 in game
        // time.
        _time -= Time::deltaTime();
        if (_time <= 0) {
            _time = waitTime;
            WaitTdDie();
            // WaitTdDie may just have sent the unit to Idle for want of a point; going on would
            // replay the clip in a state already left.
            if (!unit || unit->curFsmStateId != FSMStateID::WaitAnimationState) return;
        }
        Action();
        return;
    }
    if (!isMove) return;
    if (Marched() >= moveDist) {
        // Keeps a further step in this state from asking for the transition again.
        isMove = false;
        RestoreOwnSteering();
        unit->GetFSMMachine().SetCurrentStateTransition(FSMStateTranstion::Idle);
        return;
    }
    Action();
}

// The argument is ignored; the work is the same as in the base's Action.
void RoleEnemyWaitAnimationState::Action(const Handle<Transform>&) {
    RoleMarchState::Action();
}

// ---- The invade waits ----

RoleInvadeEnemyWaitState::RoleInvadeEnemyWaitState(FSMStateID id, RoleHandle unit)
    : RoleState(id, std::move(unit), FacingVariant::Idle, ClipFamily::Idle) {}

// The pose is fixed, and the unit's direction fields are not changed.
void RoleInvadeEnemyWaitState::Enter(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    unit->curFsmStateId = FSMStateID::WaitAnimationState;
    PlayPose(*unit, "idle45-down", true);
}

namespace {

// Whether any of the player's units stands within `distance` of `at`.
bool PlayerUnitWithin(IBattleScene& scene, Vector2 at, float distance) {
    // No map means no player unit is near. Groups without a list are skipped, and the search stops
    // at the first unit found. The comparison is strict, so a unit at exactly `distance` does not
    // count.
    const RoleMap map = scene.playerRoleMap();
    if (!map) return false;
    for (const auto& [group, units] : *map) {
        if (!units) continue;
        for (const RoleHandle& other : *units) // only read: the lists cannot change under this loop
            if (other && BattleDistance(other->movePosition(), at) < distance) return true;
    }
    return false;
}

} // namespace

// One unit that sees a player unit within kWakeDistance wakes its whole group. It only sets the
// flags; each member leaves for Idle at its own next step, so the group starts together even if
// most of it is out of range.
void RoleInvadeEnemyWaitState::Excutor(RoleHandle) {
    RoleHandle unit = mTarget;
    if (!unit) return;
    ReplayWhenStopped(*unit);
    // Checked before the search, so a unit that has been woken no longer looks for player units.
    if (isGo) {
        unit->GetFSMMachine().SetCurrentStateTransition(FSMStateTranstion::Idle);
        return;
    }
    BattleSystemManager* manager = BattleSystemManager::Current();
    SceneRef scene = manager ? manager->LoadBattleScene() : nullptr;
    if (!scene || !unit->HeroInfo || !PlayerUnitWithin(*scene, unit->movePosition(), kWakeDistance)) return;
    const RoleList group = scene->GetBattleGroupList(unit->HeroInfo->Group, false);
    // Without a group list nobody is woken, this unit included; the search runs again at the next
    // step.
    if (!group) return;
    for (const RoleHandle& member : *group) {
        if (!member || !member->stateMachine) continue;
        // The cast gives null for a member in any other state, so units already fighting or dead
        // are not touched.
        if (auto wait = std::dynamic_pointer_cast<RoleInvadeEnemyWaitState>(member->stateMachine->GetCurrentState()))
            wait->isGo = true;
    }
}

RoleInvadePlayerWaitState::RoleInvadePlayerWaitState(FSMStateID id, RoleHandle unit)
    : RoleState(id, std::move(unit), FacingVariant::Idle, ClipFamily::Idle) {}

void RoleInvadePlayerWaitState::Enter(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    unit->curFsmStateId = FSMStateID::WaitAnimationState;
    PlayPose(*unit, "idle45-up", false);
}

// Asks for no transition: the start of the player's units has to come from elsewhere.
void RoleInvadePlayerWaitState::Excutor(RoleHandle) {
    if (RoleControl* unit = Unit()) ReplayWhenStopped(*unit);
}

// Runs on every way out, death included, so the first player unit to leave raises the scene's
// flag. Later ones write the same true again. This is the scene's own isGo, not the one in
// RoleInvadeEnemyWaitState.
void RoleInvadePlayerWaitState::Exit(RoleHandle) {
    BattleSystemManager* manager = BattleSystemManager::Current();
    if (SceneRef scene = manager ? manager->LoadBattleScene() : nullptr) SetSceneFlag(scene, "isGo");
}

// Finds the field by name on the scene's runtime type, so IBattleScene need not declare it.
// Returns false, with nothing written, when there is no scene or no writable, non-static bool
// field of that name.
bool SetSceneFlag(const std::shared_ptr<IBattleScene>& scene, std::string_view name) {
    if (!scene) return false;
    const FieldInfo* flag = DynamicTypeOf(scene.get()).FindField(name);
    if (flag == nullptr || flag->isStatic || flag->readOnly || flag->type != &TypeOf<bool>()) return false;
    flag->Set(ToValue(scene), Value::Boolean(true));
    return true;
}

// ---- Reflection ----

namespace {

// The registrations common to both marches. The base named is FSMState, not RoleMarchState, so
// each march declares the inherited targetPos and defaultPos itself.
template <class C, class R>
void DeclareMarch(R& r) {
    r.template Base<FSMState<RoleControl>>();
    r.template Constructor<FSMStateID, RoleHandle>();
    r.Method("Enter", &C::Enter);
    r.Method("Excutor", &C::Excutor);
    r.Method("Exit", &C::Exit);
    // The lambda drops the bool result, so the reflected method returns nothing.
    r.Method("FindMoveDirection", [](C& state) { state.FindMoveDirection(); });
    r.Method("SetActorDirection", static_cast<void (C::*)(ActorDirectionID)>(&C::SetActorDirection));
}

} // namespace

// The registered name has its own prefix, different from the C++ namespace; a lookup by name has
// to use the registered one.
GARRISON_REFLECT_NAMED(RoleReadyState, "BattleSystemMachine::RoleReadyState") {
    using C = RoleReadyState;
    r.Base<FSMState<RoleControl>>();
    r.Constructor<FSMStateID, RoleHandle>();
    r.Method("Enter", &C::Enter);
    r.Method("Excutor", &C::Excutor);
    r.Method("Exit", &C::Exit);
    r.Method("Action", &C::Action);
    r.Method("SetActorDirection", static_cast<void (C::*)(ActorDirectionID)>(&C::SetActorDirection));
}

GARRISON_REFLECT_NAMED(RolePlayerWaitAnimationState, "BattleSystemMachine::RolePlayerWaitAnimationState") {
    using C = RolePlayerWaitAnimationState;
    DeclareMarch<C>(r);
    // The member belongs to a base class, so the cast turns its pointer into one of this class.
    r.Field("targetPos", static_cast<Vector3 C::*>(&C::targetPos));
    r.Field("defaultPos", static_cast<Vector2 C::*>(&C::defaultPos));
    // The cast picks the overload without parameters.
    r.Method("Action", static_cast<void (C::*)()>(&C::Action));
}

GARRISON_REFLECT_NAMED(RoleEnemyWaitAnimationState, "BattleSystemMachine::RoleEnemyWaitAnimationState") {
    using C = RoleEnemyWaitAnimationState;
    DeclareMarch<C>(r);
    r.Field("waitTime", &C::waitTime);
    r.Field("_time", &C::_time);
    r.Field("targetPos", static_cast<Vector3 C::*>(&C::targetPos));
    // Enter and WaitTdDie both fetch the list anew before reading it, so an older value is never
    // used.
    r.Field("tdList", &C::tdList).NotStored();
    r.Field("defaultPos", static_cast<Vector2 C::*>(&C::defaultPos));
    r.Field("isMove", &C::isMove);
    r.Field("isHaveTD", &C::isHaveTD);
    r.Field("moveDist", &C::moveDist);
    r.Method("Action", [](C& state, Handle<Transform> unused) { state.Action(unused); });
    r.Method("InitWalkAnimationState", &C::InitWalkAnimationState);
    r.Method("WaitTdDie", &C::WaitTdDie);
}

GARRISON_REFLECT_NAMED(RoleInvadeEnemyWaitState, "BattleSystemMachine::RoleInvadeEnemyWaitState") {
    using C = RoleInvadeEnemyWaitState;
    r.Base<FSMState<RoleControl>>();
    r.Constructor<FSMStateID, RoleHandle>();
    r.Field("isGo", &C::isGo);
    r.Method("Enter", &C::Enter);
    r.Method("Excutor", &C::Excutor);
    r.Method("Exit", &C::Exit);
}

GARRISON_REFLECT_NAMED(RoleInvadePlayerWaitState, "BattleSystemMachine::RoleInvadePlayerWaitState") {
    using C = RoleInvadePlayerWaitState;
    r.Base<FSMState<RoleControl>>();
    r.Constructor<FSMStateID, RoleHandle>();
    r.Method("Enter", &C::Enter);
    r.Method("Excutor", &C::Excutor);
    r.Method("Exit", &C::Exit);
}

} // namespace garrison
