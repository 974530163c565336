/*
 * Drives a unit through striking and waiting, one Excutor call per step. RoleAttackState turns the
 * unit's attack target into an enemy handle on entry, launches the shot during the clip and, at
 * its end, moves to WaitAttack before dealing damage. RoleWaitAtkState counts the interval down
 * and then picks Idle, Walk, Attack or LinkAttack, using the entry and checks in WaitAttackEntry.
 * Damage and passives can destroy units, so the code holds handles across those calls and asks
 * them again afterwards.
 */
#include "battle/units/attack_states.h"

#include "battle/core/battle_system_manager.h"
#include "battle/core/buff_property.h"
#include "battle/units/steering.h"
#include "engine/reflect.h"
#include "engine/render/sprite_animator.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace garrison {

namespace {

// After the wait, an enemy this far beyond the reach is still attacked without walking.
constexpr float kWalkTolerance = 0.3f;

// Puts a plane position at depth 0, so depth plays no part in facing or reach.
Vector3 Flat(Vector2 p) {
    return {p.x, p.y, 0};
}

} // namespace

// ---- RoleAttackState ----

RoleAttackState::RoleAttackState(FSMStateID id, RoleHandle unit)
    : RoleState(id, std::move(unit), FacingVariant::Attack, ClipFamily::Attack) {}

// Frames count from 0: a clip of 8 frames is over at frame 7. A missing animator or clip gives
// false, so Excutor tests for the missing animator itself.
bool RoleAttackState::IsOver() const {
    RoleControl* unit = Unit();
    SpriteAnimator* animator = unit ? unit->spriteAnim.Alive() : nullptr;
    if (animator == nullptr || !animator->CurrentClip()) return false;
    return animator->CurrentFrame() + 1 == animator->CurrentClip()->frameCount();
}

// The state id is set even when the target is gone. In that case enemyCtl keeps its previous
// value, and Excutor leaves for Idle because attackTarget is empty.
void RoleAttackState::Enter(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    unit->curFsmStateId = ID();
    Transform* target = unit->attackTarget.Alive();
    if (target == nullptr) return;
    unit->preActorDirectionId = ActorDirectionID::Null;
    enemyCtl = target->GetComponent<RoleControl>();
    if (!enemyCtl) return;
    // The attack point is fixed here for the whole clip; the shot flies to it even if the enemy
    // moves meanwhile.
    unit->atkPos = Flat(unit->GetRecenAtkPos(enemyCtl));
    FindTargetDirection(unit->centerObject, unit->atkPos);
}

// The order of the checks matters: a unit without HP dies before it can strike, and a lost target
// ends the attack before the clip is looked at. Each transition returns at once, so one step sends
// at most one from here.
void RoleAttackState::Excutor(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    if (HpOf(*unit) <= 0) return SendTransition(*unit, FSMStateTranstion::Die);
    if (!unit->attackTarget) return SendTransition(*unit, FSMStateTranstion::Idle);

    SpriteAnimator* animator = unit->spriteAnim.Alive();
    // A missing or stopped animator counts as a finished clip, so the hit is still resolved and
    // the unit can't hang in this state.
    if (animator == nullptr || !animator->Playing() || IsOver()) {
        isUseWeapon = false;
        RoleControl* enemy = enemyCtl.Alive();
        // An enemy that died during the clip takes no hit, and the unit goes Idle without the
        // wait.
        if (enemy == nullptr || HpOf(*enemy) <= 0) return SendTransition(*unit, FSMStateTranstion::Idle);
        return Strike(*unit);
    }
    // The flag keeps the shot single when several steps see the same frame. The end-of-clip branch
    // above returns first, so a clip of 4 frames, whose last frame is 3, launches no shot; it
    // takes at least 5.
    if (animator->CurrentFrame() == weaponFrame && !isUseWeapon) {
        isUseWeapon = true;
        unit->AttackEffect(enemyCtl, unit->atkPos, 0);
    }
}

void RoleAttackState::Strike(RoleControl& unit) {
    // The hit can kill either side (reflection) or end the battle; hold both ends.
    RoleHandle self(&unit);
    RoleHandle enemy = enemyCtl;
    // The transition comes before the damage so that a state change caused by the hit, such as a
    // death, is not overwritten by WaitAttack. From here on unit is not touched, and the enemy is
    // looked up again.
    SendTransition(unit, FSMStateTranstion::WaitAttack);
    if (RoleControl* target = enemy.Alive()) target->CaulateAttackDamage(self);
}

// ---- The wait between attacks ----

std::optional<float> AttackInterval(const RoleControl& unit) {
    const PersonRecord& record = unit.HeroInfo;
    // Having no value differs from a wait of 0: the entry then leaves its timers as they were.
    if (!record) return std::nullopt;
    std::optional<float> interval;
    if (record->AcotrType == ActorType::Hero) {
        if (record->HeroProperty) interval = record->HeroProperty->WaitAtkTime;
    } else if (record->SoliderProperty) {
        interval = record->SoliderProperty->WaitAtkTime;
    }
    // The attack-wait buffs' total shortens or lengthens the wait; rates that add up to 0 or below give none.
    const float rate = record->BuffProperty ? record->BuffProperty->waitAtkTimeRate : 1;
    // The rate divides, so a higher rate means a shorter wait: 2 seconds at rate 1.25 become 1.6,
    // and at 0.5 they become 4. The test keeps a zero or negative rate out of the division and
    // leaves the record's wait unchanged.
    if (interval && rate > 0) *interval = *interval / rate;
    return interval;
}

// Works on the caller's own fields through references. If no interval is found the timers keep
// their old values, which on a first entry are the member defaults.
void WaitAttackEntry::Enter(RoleState& state, RoleControl& unit, RoleHandle& enemyCtl, float& fixWaitTime,
                            float& attWaitTime, float& attTime, bool swallowFacingErrors) {
    unit.curFsmStateId = state.ID();
    unit.preActorDirectionId = ActorDirectionID::Null;
    if (Transform* target = unit.attackTarget.Alive()) enemyCtl = target->GetComponent<RoleControl>();
    // Without an enemy there is nothing to face; the first step after the wait goes Idle.
    if (enemyCtl) {
        try {
            state.FindTargetDirection(unit.centerObject, Flat(unit.GetRecenAtkPos(enemyCtl)));
        } catch (const HandleError&) {
            // Only HandleError can be swallowed; other exceptions pass through. A rethrow also
            // skips loading the interval below.
            if (!swallowFacingErrors) throw;
        }
    }
    if (std::optional<float> interval = AttackInterval(unit)) fixWaitTime = attWaitTime = attTime = *interval;
}

bool WaitAttackEntry::EnemyLost(const RoleControl& unit, const RoleHandle& enemyCtl) {
    const RoleControl* enemy = enemyCtl.Alive();
    return !unit.attackTarget || enemy == nullptr || HpOf(*enemy) <= 0;
}

// Uses the enemy's attack point, so call it only after EnemyLost has returned false. With atkDist
// 2 and roleSize 0.5 the limit is 2.8: at 2.7 the unit attacks from where it stands, at 2.9 it
// walks.
bool WaitAttackEntry::OutOfReach(const RoleControl& unit, const RoleHandle& enemy) {
    const Vector3 p = Flat(unit.GetRecenAtkPos(enemy));
    const float distance = SteeringForSeek::Distance(Flat(unit.movePosition()), p, BattleSystemManager::YRate());
    return distance > unit.atkDist + unit.roleSize + kWalkTolerance;
}

RoleWaitAtkState::RoleWaitAtkState(FSMStateID id, RoleHandle unit)
    : RoleState(id, std::move(unit), FacingVariant::Wait, ClipFamily::Idle) {}

void RoleWaitAtkState::Enter(RoleHandle) {
    if (RoleControl* unit = Unit()) WaitAttackEntry::Enter(*this, *unit, enemyCtl, fixWaitTime, attWaitTime, attTime);
}

void RoleWaitAtkState::Excutor(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    // Counted down before the HP check, which runs on every step so that a waiting unit can die
    // without sitting out its interval.
    attTime -= Time::deltaTime();
    if (HpOf(*unit) <= 0) return SendTransition(*unit, FSMStateTranstion::Die);
    if (attTime > 0) return;
    // Must precede the reach test, which needs a living enemy.
    if (WaitAttackEntry::EnemyLost(*unit, enemyCtl)) return SendTransition(*unit, FSMStateTranstion::Idle);
    if (WaitAttackEntry::OutOfReach(*unit, enemyCtl)) return SendTransition(*unit, FSMStateTranstion::Walk);

    // Faces the enemy again because it may have moved during the wait, this time from the unit's
    // own transform and not the centre point.
    FindTargetDirection(Handle<Transform>(&unit->transform()), Flat(unit->GetRecenAtkPos(enemyCtl)));
    // Reloaded before AttackSkill, since afterwards only the handle is relied on. A unit destroyed
    // by its own passive gets no further transition.
    attTime = attWaitTime;
    // A passive may fire a skill that changes this unit's state, kills it or ends the battle.
    RoleHandle self(unit);
    unit->AttackSkill();
    if (RoleControl* alive = self.Alive())
        SendTransition(*alive, RollsLinkAttack(*alive) ? FSMStateTranstion::LinkAttack : FSMStateTranstion::Attack);
}

void RoleWaitAtkState::Action() {
    if (RoleControl* unit = Unit()) ReplayWhenStopped(*unit);
}

// The reflected base is FSMState<RoleControl>, not RoleState, so the facing methods are listed
// here by hand.
GARRISON_REFLECT_NAMED(RoleAttackState, "BattleSystemMachine::RoleAttackState") {
    r.Base<FSMState<RoleControl>>();
    r.Constructor<FSMStateID, RoleHandle>();
    r.Field("enemyCtl", &RoleAttackState::enemyCtl);
    r.Field("isUseWeapon", &RoleAttackState::isUseWeapon);
    // Exposed through a getter alone because weaponFrame is a compile-time constant.
    r.StaticProperty("weaponFrame", [] { return RoleAttackState::weaponFrame; });
    r.Property("IsOver", &RoleAttackState::IsOver);
    r.Method("Enter", &RoleAttackState::Enter);
    r.Method("Excutor", &RoleAttackState::Excutor);
    r.Method("Exit", &RoleAttackState::Exit);
    r.Method("FindTargetDirection", &RoleAttackState::FindTargetDirection);
    r.Method("ActorDirectionObserver", &RoleAttackState::ActorDirectionObserver);
    r.Method("ActorDirectionChange", &RoleAttackState::ActorDirectionChange);
}

// Lists the three timers as separate fields, so reflected code can change the reload value without
// disturbing the countdown in progress.
GARRISON_REFLECT_NAMED(RoleWaitAtkState, "BattleSystemMachine::RoleWaitAtkState") {
    r.Base<FSMState<RoleControl>>();
    r.Constructor<FSMStateID, RoleHandle>();
    r.Field("fixWaitTime", &RoleWaitAtkState::fixWaitTime);
    r.Field("attWaitTime", &RoleWaitAtkState::attWaitTime);
    r.Field("attTime", &RoleWaitAtkState::attTime);
    r.Field("enemyCtl", &RoleWaitAtkState::enemyCtl);
    r.Method("Enter", &RoleWaitAtkState::Enter);
    r.Method("Excutor", &RoleWaitAtkState::Excutor);
    r.Method("Exit", &RoleWaitAtkState::Exit);
    r.Method("Action", &RoleWaitAtkState::Action);
    r.Method("FindTargetDirection", &RoleWaitAtkState::FindTargetDirection);
    r.Method("ActorDirectionObserver", &RoleWaitAtkState::ActorDirectionObserver);
    r.Method("ActorDirectionChange", &RoleWaitAtkState::ActorDirectionChange);
}

} // namespace garrison
