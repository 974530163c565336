/*
 * Moves a unit through three game-made behaviours: a retreat, a timed wait that spends a budget of
 * attacks, and a chase of the nearest opponent. The retreat notes its start and length on entry;
 * its step turns the unit, fixes its depth and compares the ground covered with that length. The
 * wait counts attTime down and, once it is due, tests the enemy, the budget and the reach in that
 * order before it attacks. The chase replaces the choice of target and leaves paths and steering
 * to RoleWalkState. Transitions, skills and callbacks may remove the unit, so handles are resolved
 * again after such calls.
 */
#include "battle/units/away_challenge_states.h"

#include "battle/core/battle_scene_control.h"
#include "battle/core/battle_system_manager.h"
#include "battle/units/attack_states.h"
#include "battle/units/steering.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/time.h"
#include "engine/transform.h"

#include <limits>

namespace garrison {

namespace {

// The retreat ends this close to the distance it set out to cover.
constexpr float kRetreatSlack = 0.1f;

Vector3 Flat(Vector2 p) {
    return {p.x, p.y, 0};
}
Vector2 Plane(Vector3 p) {
    return {p.x, p.y};
}
// Measured on x and y alone. A unit's z is derived from its height, so counting it would add the
// same movement twice.
float PlainDistance(Vector2 a, Vector2 b) {
    return glm::length(a - b);
}

} // namespace

// ---- RoleAwayState ----

RoleAwayState::RoleAwayState() : RoleState(FSMStateID::Null, RoleHandle(), FacingVariant::Full, ClipFamily::Run) {}

// Expects targetPos to be set already: the steering goal, the length of the retreat and the first
// facing are all taken from it here. A later change of targetPos turns the unit but alters neither
// needDistance nor the steering goal.
void RoleAwayState::Enter(RoleHandle enter) {
    // The game hands the state its unit only through the machine's calls.
    mTarget = enter;
    RoleControl* unit = enter.Alive();
    if (unit == nullptr) return;
    unit->curFsmStateId = FSMStateID::Null;
    unit->preActorDirectionId = ActorDirectionID::Null;
    if (Handle<SteeringForSeek> seek = unit->GetComponent<SteeringForSeek>()) seek->targetPosition = targetPos;
    if (LocomotionController* locomotion = unit->locomotion.Alive()) locomotion->SetEnabled(true);
    const Vector2 from = unit->movePosition();
    needDistance = PlainDistance(from, Plane(targetPos));
    orginPos = Flat(from);
    FindTargetDirection(enter, targetPos);
}

// The unit is resolved a second time after the facing and the clip have been handled, because the
// pointer tested before those calls may no longer hold.
void RoleAwayState::Excutor(RoleHandle enter) {
    mTarget = enter;
    if (!enter.Alive()) return;
    FindTargetDirection(enter, targetPos);
    Action(enter);
    RoleControl* unit = enter.Alive();
    if (unit == nullptr) return;
    // Progress is the distance from the starting point, not the distance left to the target. For a
    // retreat from (0, 0) to (3, 4) needDistance is 5, so the state goes on until the unit is more
    // than 4.9 away from its start. A retreat shorter than the slack ends at its first step, since
    // 0 >= 0 + 0.1 already fails.
    if (needDistance >= PlainDistance(unit->movePosition(), Plane(orginPos)) + kRetreatSlack) return;
    std::shared_ptr<FSMStateManager<RoleControl>> machine = unit->stateMachine;
    if (!machine) return;
    std::shared_ptr<FSMState<RoleControl>> idle = machine->GetFSMState(FSMStateID::IdleState);
    // Forcing a missing state would leave the unit with no state at all.
    if (!idle) return Log::Error("RoleAwayState: no Idle state registered for {}", unit->sceneObject().name);
    machine->SetForcedState(idle);
}

void RoleAwayState::FindTargetDirection(RoleHandle enter, Vector3 target) {
    RoleControl* unit = enter.Alive();
    if (unit == nullptr) return;
    // Reach is the attack distance plus the unit's own size: with 1.5 and 0.5, a unit 2 or less
    // from the point keeps the facing it has.
    if (PlainDistance(unit->movePosition(), Plane(target)) <= unit->atkDist + unit->roleSize) {
        Log::Error("到达终点???");
        return;
    }
    ActorDirectionObserver(enter, Plane(target));
    ActorDirectionChange(enter);
}

void RoleAwayState::ActorDirectionObserver(RoleHandle enter, Vector2 target) {
    RoleControl* unit = enter.Alive();
    if (unit == nullptr) return;
    // When FacingOf gives no direction, the previous actorDirectionId stands.
    if (std::optional<ActorDirectionID> facing =
            FacingOf(target - unit->movePosition(), unit->transform().up(), variant))
        unit->actorDirectionId = *facing;
}

void RoleAwayState::ActorDirectionChange(RoleHandle enter) {
    // The base form takes no unit, so mTarget has to name the right one before the call.
    mTarget = enter;
    RoleState::ActorDirectionChange();
}

void RoleAwayState::Action(RoleHandle enter) {
    RoleControl* unit = enter.Alive();
    if (unit == nullptr) return;
    ReplayWhenStopped(*unit);
    Vector3 position = unit->transform().position();
    // Steering owns x and y, so the position is read back and z alone replaced. At y 25 the depth
    // becomes 2.5.
    position.z = position.y / 10;
    unit->transform().SetPosition(position);
}

// ---- RoleChallengWaitAttckState ----

RoleChallengWaitAttckState::RoleChallengWaitAttckState(FSMStateID id, RoleHandle unit)
    : RoleState(id, std::move(unit), FacingVariant::Wait, ClipFamily::Idle) {
    // Read at construction, so a changed Attack is undone later only if the change comes after the
    // state has been made.
    if (RoleControl* self = Unit(); self != nullptr && self->HeroInfo && self->HeroInfo->HeroProperty)
        oldAttack = self->HeroInfo->HeroProperty->Attack;
}

void RoleChallengWaitAttckState::Enter(RoleHandle) {
    if (RoleControl* unit = Unit())
        WaitAttackEntry::Enter(*this, *unit, enemyCtl, fixWaitTime, attWaitTime, attTime, true);
}

void RoleChallengWaitAttckState::Excutor(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    attTime -= Time::deltaTime();
    // Tested ahead of the timer, so that a unit without HP does not sit out the rest of its wait.
    if (HpOf(*unit) <= 0) return SendTransition(*unit, FSMStateTranstion::Die);
    if (attTime > 0) return;
    if (WaitAttackEntry::EnemyLost(*unit, enemyCtl)) return SendTransition(*unit, FSMStateTranstion::Idle);
    // With a budget of 2, two due steps attack and leave 0. The next due step calls Spent and
    // leaves -1, and later ones fall to -2, -3 without calling it again. The unit then stays here
    // until it dies or loses its enemy.
    if (surpAttackNum <= 0) {
        if (surpAttackNum == 0) Spent(*unit);
        --surpAttackNum;
        return;
    }
    // Walking off costs nothing, because the budget is reduced further down.
    if (WaitAttackEntry::OutOfReach(*unit, enemyCtl)) return SendTransition(*unit, FSMStateTranstion::Walk);
    try {
        FindTargetDirection(Handle<Transform>(&unit->transform()), Flat(unit->GetRecenAtkPos(enemyCtl)));
    } catch (const HandleError&) {
        // The facing is only shown: an animator or sprite gone from under the unit must not stop the challenge.
    }
    // Budget and timer are settled before the skill and the transition, after which the unit may
    // be gone. If a passive fires, no transition is sent here, and with attWaitTime 1 the next
    // attack falls due a second later.
    --surpAttackNum;
    attTime = attWaitTime;
    // A fired passive takes this attack's place, and it still counts against the budget.
    RoleHandle self(unit);
    if (unit->AttackSkill()) return;
    if (RoleControl* alive = self.Alive())
        SendTransition(*alive, RollsLinkAttack(*alive) ? FSMStateTranstion::LinkAttack : FSMStateTranstion::Attack);
}

void RoleChallengWaitAttckState::Spent(RoleControl& unit) {
    // The callback may do anything to the unit; the record it restores is held first.
    std::shared_ptr<HeroProperty> hero = unit.HeroInfo ? unit.HeroInfo->HeroProperty : nullptr;
    // Called through a copy, so a callback that replaces or clears stopAction does not destroy the
    // function while it runs.
    if (std::function<void()> callback = stopAction) callback();
    // Written after the callback, so it overrides any Attack the callback gave this record.
    if (hero) hero->Attack = oldAttack;
}

void RoleChallengWaitAttckState::Action() {
    if (RoleControl* unit = Unit()) ReplayWhenStopped(*unit);
}

// ---- RoleChallengWalkState ----

RoleChallengWalkState::RoleChallengWalkState(FSMStateID id, RoleHandle unit) : RoleWalkState(id, std::move(unit)) {}

// The walk step asks this when the chased enemy has died and at its periodic target check. An
// empty answer ends that step.
RoleHandle RoleChallengWalkState::SelectTarget() {
    RoleControl* unit = Unit();
    BattleSystemManager* manager = BattleSystemManager::Current();
    if (unit == nullptr || manager == nullptr || !unit->HeroInfo) return nullptr;
    return FindRecentlyRole(manager->GetBattleActorAllList(!unit->HeroInfo->IsPlayer));
}

RoleHandle RoleChallengWalkState::FindRecentlyRole(RoleList roles) {
    RoleControl* unit = Unit();
    if (unit == nullptr || !roles || roles->empty()) return nullptr;
    const BattleSceneControl* control = BattleSceneControl::instance.Alive();
    // Without a scene control the battle counts as past its Ready state, so units still in Ready
    // are skipped.
    const bool battleInReady = control != nullptr && control->curFsmStateId == FSMStateID::ReadyState;
    const Vector3 from = Flat(unit->movePosition());
    const float yRate = BattleSystemManager::YRate();
    RoleHandle nearest;
    float best = std::numeric_limits<float>::max();
    // Over a copy: the list is the battle's own and may change under a caller.
    for (const RoleHandle& role : std::vector<RoleHandle>(*roles)) {
        const RoleControl* other = role.Alive();
        if (other == nullptr || other == unit) continue;
        if (other->curFsmStateId == FSMStateID::ReadyState && !battleInReady) continue;
        const float distance = SteeringForSeek::Distance(from, Flat(other->movePosition()), yRate);
        // The strict comparison keeps the earlier of two equals: distances 5, 3, 3 choose the
        // second unit.
        if (distance < best) {
            best = distance;
            nearest = role;
        }
    }
    return nearest;
}

// ---- Reflection ----

GARRISON_REFLECT_NAMED(RoleAwayState, "BattleSystemMachine::RoleAwayState") {
    // FSMState is registered as the base although the class derives from RoleState, so members
    // wanted by name from RoleState are listed here one by one.
    r.Base<FSMState<RoleControl>>();
    r.Constructor<>();
    r.Field("targetPos", &RoleAwayState::targetPos);
    r.Field("orginPos", &RoleAwayState::orginPos);
    r.Field("needDistance", &RoleAwayState::needDistance);
    r.Method("Enter", &RoleAwayState::Enter);
    r.Method("Excutor", &RoleAwayState::Excutor);
    r.Method("Exit", &RoleAwayState::Exit);
    r.Method("FindTargetDirection", &RoleAwayState::FindTargetDirection);
    r.Method("ActorDirectionObserver", &RoleAwayState::ActorDirectionObserver);
    r.Method("ActorDirectionChange", &RoleAwayState::ActorDirectionChange);
    r.Method("Action", &RoleAwayState::Action);
}

GARRISON_REFLECT_NAMED(RoleChallengWaitAttckState, "BattleSystemMachine::RoleChallengWaitAttckState") {
    r.Base<FSMState<RoleControl>>();
    r.Constructor<FSMStateID, RoleHandle>();
    r.Field("stopAction", &RoleChallengWaitAttckState::stopAction);
    // One value shared by all states of this type, unlike the per-state fields around it.
    r.StaticField("AttackCount", &RoleChallengWaitAttckState::AttackCount);
    r.Field("surpAttackNum", &RoleChallengWaitAttckState::surpAttackNum);
    r.Field("fixWaitTime", &RoleChallengWaitAttckState::fixWaitTime);
    r.Field("attWaitTime", &RoleChallengWaitAttckState::attWaitTime);
    r.Field("attTime", &RoleChallengWaitAttckState::attTime);
    r.Field("enemyCtl", &RoleChallengWaitAttckState::enemyCtl);
    r.Field("oldAttack", &RoleChallengWaitAttckState::oldAttack);
    r.Method("Enter", &RoleChallengWaitAttckState::Enter);
    r.Method("Excutor", &RoleChallengWaitAttckState::Excutor);
    r.Method("Exit", &RoleChallengWaitAttckState::Exit);
    r.Method("Action", &RoleChallengWaitAttckState::Action);
    r.Method("Response", &RoleChallengWaitAttckState::Response);
    r.Method("FindTargetDirection", &RoleChallengWaitAttckState::FindTargetDirection);
    r.Method("ActorDirectionObserver", &RoleChallengWaitAttckState::ActorDirectionObserver);
    r.Method("ActorDirectionChange", &RoleChallengWaitAttckState::ActorDirectionChange);
}

GARRISON_REFLECT_NAMED(RoleChallengWalkState, "BattleSystemMachine::RoleChallengWalkState") {
    // With RoleWalkState as the registered base, the two target methods are all that needs listing
    // here.
    r.Base<RoleWalkState>();
    r.Constructor<FSMStateID, RoleHandle>();
    r.Method("SelectTarget", &RoleChallengWalkState::SelectTarget);
    r.Method("FindRecentlyRole", &RoleChallengWalkState::FindRecentlyRole);
}

} // namespace garrison
