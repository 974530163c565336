/*
 * Runs a tower's cycle of scan, shot and wait as state objects that meet only through the unit.
 * Idle stores `attackTarget` and `atkPos` on it, Attack resolves that target to a unit, shoots and
 * deals the hit, WaitAttack faces the same target and counts down, and the next Idle drops it.
 * Idle, Attack and WaitAttack begin a step by fetching the tower's record and do nothing without
 * one. A transition is the last act of a step, since the unit may be in another state afterwards.
 */
#include "battle/units/tower_states.h"

#include "battle/core/battle_scene.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/unit_records.h"
#include "battle/units/steering.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/render/sprite_animator.h"
#include "engine/time.h"
#include "engine/transform.h"

#include <exception>

namespace garrison {
namespace {

// The wait until the next scan, set when a scan starts: after one that starts without a target (the usual case,
// since entering Idle drops the target) and after one that starts with a target the scene put there.
constexpr float kScanAfterNothing = 1.0f;
constexpr float kScanAfterTarget = 0.1f;

// Where a shot at `unit` flies and where a facing looks: its centre point, or its own position without one.
Vector3 CentreOf(const RoleControl& unit) {
    if (Transform* centre = unit.centerObject.Alive()) return centre->position();
    return unit.transform().position();
}

// A target's HP by its kind: a tower's, a soldier's or a hero's own record; any other kind counts as alive.
bool TargetAlive(const RoleControl& target) {
    // A unit without a record, or without the part for its kind, counts as dead, so Attack goes
    // back to Idle instead of hitting it.
    const PersonProperty* record = target.HeroInfo.get();
    if (record == nullptr) return false;
    switch (record->AcotrType) {
    // The fraction counts here: a target with 0.4 HP is still alive, while EmptyAsWhole would call
    // it empty.
    case ActorType::TD: return record->TDProperty && record->TDProperty->Hp > 0;
    case ActorType::Soldier: return record->SoliderProperty && record->SoliderProperty->Hp > 0;
    case ActorType::Hero: return record->HeroProperty && record->HeroProperty->Hp > 0;
    default: return true;
    }
}

// The HP tests of Idle and WaitAttack look at the whole part of the HP only.
bool EmptyAsWhole(float hp) { return static_cast<int>(hp) <= 0; }

// A missing animator reads as stopped, which takes Attack straight to its end-of-clip part.
bool AnimatorPlaying(const RoleControl& unit) {
    SpriteAnimator* animator = unit.spriteAnim.Alive();
    return animator != nullptr && animator->Playing();
}

// The scan: the scene's choice for the tower becomes its target when it is within reach (the battle distance
// between the two units' points, less the target's size). Nothing without a battle scene.
void TakeTargetInReach(RoleControl& unit) {
    BattleSystemManager* manager = BattleSystemManager::Current();
    SceneRef scene = manager != nullptr ? manager->battleScene : nullptr;
    if (!scene) return;
    RoleHandle candidate = scene->SelectTarget(RoleHandle(&unit));
    RoleControl* enemy = candidate.Alive();
    if (enemy == nullptr) return;
    const Vector2 own = unit.movePosition();
    const Vector2 other = enemy->movePosition();
    const float distance =
        SteeringForSeek::Distance({own.x, own.y, 0}, {other.x, other.y, 0}, BattleSystemManager::YRate());
    // Both sizes extend the reach. With atkDist 5, roleSize 1 and an enemy size of 0.5, a distance
    // of 6.5 is taken (6 >= 6) and 6.6 is not (6 < 6.1). Out of reach, the old target stays as it
    // was.
    if (unit.atkDist + unit.roleSize >= distance - enemy->roleSize) {
        unit.attackTarget = Handle<Transform>(&enemy->transform());
        // The aim point is fixed at scan time; Attack passes on this point even if the target has
        // moved since.
        unit.atkPos = CentreOf(*enemy);
    }
}

} // namespace

// ---- Shared ----

void DefenseState::Action() {
    if (RoleControl* unit = Unit()) ReplayWhenStopped(*unit);
}

// A non-null result implies a live unit, so callers test only the record and then use Unit()
// without a test of its own.
TDData* DefenseState::TowerRecord() const {
    RoleControl* unit = Unit();
    return unit != nullptr && unit->HeroInfo ? unit->HeroInfo->TDProperty.get() : nullptr;
}

// ---- Ready ----

DefenseReadyState::DefenseReadyState(FSMStateID id, RoleHandle unit)
    : DefenseState(id, std::move(unit), FacingVariant::Full, ClipFamily::Idle) {}

void DefenseReadyState::Enter(RoleHandle enter) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    unit->curFsmStateId = FSMStateID::ReadyState;
    unit->preActorDirectionId = ActorDirectionID::Null;
    // A unit without HeroInfo faces the way the non-player side does.
    const bool player = unit->HeroInfo && unit->HeroInfo->IsPlayer;
    unit->actorDirectionId = player ? ActorDirectionID::RightUp : ActorDirectionID::LeftDown;
    SetActorDirection(unit->actorDirectionId);
}

// Ready sends no transition itself; the change to the next state has to come from outside.
void DefenseReadyState::Excutor(RoleHandle enter) { Action(); }

// ---- WaitAnimation ----

DefenseWaitAnimationState::DefenseWaitAnimationState(FSMStateID id, RoleHandle unit)
    : DefenseState(id, std::move(unit), FacingVariant::Full, ClipFamily::Idle) {}

void DefenseWaitAnimationState::Enter(RoleHandle enter) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    unit->curFsmStateId = FSMStateID::WaitAnimationState;
    unit->preActorDirectionId = ActorDirectionID::Null;
    // Sent from Enter because Excutor is empty here and would never move the tower on.
    SendTransition(*unit, FSMStateTranstion::Idle);
}

// ---- Idle ----

DefenseIdleState::DefenseIdleState(FSMStateID id, RoleHandle unit)
    : DefenseState(id, std::move(unit), FacingVariant::Full, ClipFamily::Idle) {}

void DefenseIdleState::Enter(RoleHandle enter) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    unit->curFsmStateId = FSMStateID::IdleState;
    unit->preActorDirectionId = ActorDirectionID::Null;
    // Without this, Excutor would attack the previous target again at once, with no new scan or
    // reach test.
    unit->attackTarget = nullptr;
    ActorDirectionChange();
}

void DefenseIdleState::Excutor(RoleHandle enter) {
    RoleControl* unit = Unit();
    const TDData* record = TowerRecord();
    if (record == nullptr) return;
    waitTime -= Time::deltaTime();
    // 0.9 HP has a whole part of 0, so it already means death here.
    if (EmptyAsWhole(record->Hp)) return SendTransition(*unit, FSMStateTranstion::Die);

    if (waitTime <= 0) {
        // Chosen before the scan: Enter cleared the target, so even a scan that finds one usually
        // leaves 1.0. That remainder survives Attack and WaitAttack, and the next stay in Idle
        // counts it down before scanning.
        waitTime = unit->attackTarget ? kScanAfterTarget : kScanAfterNothing;
        TakeTargetInReach(*unit);
        if (!Unit()) return; // the scene's choice may have ended the battle
    }

    // Tested in every step, not just after a scan, so a target set from outside starts the attack
    // while `waitTime` is still running.
    if (!unit->attackTarget) return Action();
    SendTransition(*unit, FSMStateTranstion::Attack);
}

// ---- Attack ----

DefenseAttackState::DefenseAttackState(FSMStateID id, RoleHandle unit)
    : DefenseState(id, std::move(unit), FacingVariant::Attack, ClipFamily::Attack) {}

void DefenseAttackState::Enter(RoleHandle enter) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    unit->curFsmStateId = FSMStateID::AttackState;
    // With no target, the facing and the old `enemyCtl` stay; Excutor then falls back to Idle once
    // the animator has stopped.
    if (!unit->attackTarget) return;
    unit->preActorDirectionId = ActorDirectionID::Null;
    enemyCtl = UnitOf(unit->attackTarget);
    if (RoleControl* enemy = enemyCtl.Alive()) FindTargetDirection(unit->centerObject, CentreOf(*enemy));
}

void DefenseAttackState::Excutor(RoleHandle enter) {
    RoleControl* unit = Unit();
    const TDData* record = TowerRecord();
    if (record == nullptr) return;
    if (AnimatorPlaying(*unit)) {
        // One frame can stay current over several steps; the flag keeps it to one shot per clip.
        if (unit->spriteAnim->CurrentFrame() == weaponFrame && !isUseWeapon) {
            isUseWeapon = true;
            unit->AttackEffect(enemyCtl, unit->atkPos, 0);
        }
        // While the clip plays, neither the tower's HP nor the target is tested; both decide only
        // after it has ended.
        return;
    }
    // The attack clip has ended. The next clip gets its own shot, also when the target went during this one.
    if (record->Hp <= 0) return SendTransition(*unit, FSMStateTranstion::Die);
    // Enter does not touch the flag, so the next attack relies on this reset.
    isUseWeapon = false;
    // `enemyCtl` may still hold a unit after the target was cleared, so both are needed: a cleared
    // target cancels the hit.
    RoleControl* enemy = unit->attackTarget ? enemyCtl.Alive() : nullptr;
    if (enemy != nullptr && TargetAlive(*enemy)) {
        // The handle is taken before the hit because `unit` may dangle after it.
        RoleHandle tower(unit);
        enemy->CaulateAttackDamage(tower);
        // The hit may have ended the battle or, by reflection, the tower itself.
        if (RoleControl* self = tower.Alive()) SendTransition(*self, FSMStateTranstion::WaitAttack);
        return;
    }
    // No living target: Idle follows directly, without the wait.
    SendTransition(*unit, FSMStateTranstion::Idle);
}

// ---- WaitAttack ----

DefenseWaitAttackState::DefenseWaitAttackState(FSMStateID id, RoleHandle unit)
    : DefenseState(id, std::move(unit), FacingVariant::Wait, ClipFamily::Idle) {}

void DefenseWaitAttackState::Enter(RoleHandle enter) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    unit->curFsmStateId = FSMStateID::WaitAttackState;
    unit->preActorDirectionId = ActorDirectionID::Null;
    RoleControl* enemy = nullptr;
    if (unit->attackTarget) {
        enemyCtl = UnitOf(unit->attackTarget);
        enemy = enemyCtl.Alive();
    }
    // Goes by the `isDied` flag, not by HP as Attack does; a dead or missing target leaves the
    // facing to ActorDirectionChange.
    if (enemy != nullptr && !enemy->isDied) {
        // A failed facing is only logged, so that the countdown below is still loaded.
        try {
            FindTargetDirection(unit->centerObject, CentreOf(*enemy));
        } catch (const std::exception& error) {
            Log::Info("DefenseWaitAttackState: facing skipped: {}", error.what());
        }
    } else {
        ActorDirectionChange();
    }
    if (const TDData* record = TowerRecord()) attWaitTime = attTime = record->WaitAtkTime;
}

void DefenseWaitAttackState::Excutor(RoleHandle enter) {
    RoleControl* unit = Unit();
    const TDData* record = TowerRecord();
    if (record == nullptr) return;
    attTime -= Time::deltaTime();
    if (EmptyAsWhole(record->Hp)) return SendTransition(*unit, FSMStateTranstion::Die);
    // With a wait of 1.0 and a delta of 0.25, three steps replay the clip and the fourth, reaching
    // 0, leaves for Idle.
    if (attTime > 0) return Action();
    attTime = attWaitTime;
    SendTransition(*unit, FSMStateTranstion::Idle);
}

// ---- Reflection ----

namespace {

// Holds what all five tower states offer by name; fields of a single state belong in its own block
// below. Callers use the strings, so these must stay when a C++ method is renamed.
template <class S, class R>
void DeclareDefenseState(R& r) {
    // The declared base passes over DefenseState, so the inherited Action is declared here for
    // each state.
    r.template Base<FSMState<RoleControl>>();
    r.template Constructor<FSMStateID, RoleHandle>();
    r.Method("Enter", [](S& s, RoleHandle enter) { s.Enter(std::move(enter)); });
    r.Method("Excutor", [](S& s, RoleHandle enter) { s.Excutor(std::move(enter)); });
    r.Method("Exit", [](S& s, RoleHandle enter) { s.Exit(std::move(enter)); });
    r.Method("Action", [](S& s) { s.Action(); });
    r.Method("FindTargetDirection",
             [](S& s, Handle<Transform> player, Vector3 atkPos) { s.FindTargetDirection(player, atkPos); });
    r.Method("ActorDirectionObserver",
             [](S& s, Handle<Transform> player, Vector3 atkPos) { s.ActorDirectionObserver(player, atkPos); });
    r.Method("ActorDirectionChange", [](S& s) { s.ActorDirectionChange(); });
    r.Method("SetActorDirection", [](S& s, ActorDirectionID id) { s.SetActorDirection(id); });
}

} // namespace

GARRISON_REFLECT_NAMED(DefenseReadyState, "BattleSystemMachine::DefenseReadyState") {
    DeclareDefenseState<DefenseReadyState>(r);
}

GARRISON_REFLECT_NAMED(DefenseWaitAnimationState, "BattleSystemMachine::DefenseWaitAnimationState") {
    DeclareDefenseState<DefenseWaitAnimationState>(r);
    r.Field("dirction", &DefenseWaitAnimationState::dirction);
}

GARRISON_REFLECT_NAMED(DefenseIdleState, "BattleSystemMachine::DefenseIdleState") {
    DeclareDefenseState<DefenseIdleState>(r);
    r.Field("waitTime", &DefenseIdleState::waitTime);
}

GARRISON_REFLECT_NAMED(DefenseAttackState, "BattleSystemMachine::DefenseAttackState") {
    DeclareDefenseState<DefenseAttackState>(r);
    // Has a getter only, as the frame is a compile-time constant.
    r.StaticProperty("weaponFrame", [] { return DefenseAttackState::weaponFrame; });
    r.Field("enemyCtl", &DefenseAttackState::enemyCtl);
    r.Field("isUseWeapon", &DefenseAttackState::isUseWeapon);
}

GARRISON_REFLECT_NAMED(DefenseWaitAttackState, "BattleSystemMachine::DefenseWaitAttackState") {
    DeclareDefenseState<DefenseWaitAttackState>(r);
    // Values written by name to the two times last until the next Enter, which reloads them from
    // the record.
    r.Field("attWaitTime", &DefenseWaitAttackState::attWaitTime);
    r.Field("attTime", &DefenseWaitAttackState::attTime);
    r.Field("enemyCtl", &DefenseWaitAttackState::enemyCtl);
}

} // namespace garrison
