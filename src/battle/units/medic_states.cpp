/*
 * Drives a medic, a unit that looks for wounded friends on its own side and heals them. Idle
 * chooses a friend, Walk follows it, Attack plays the clip and adds the HP when it ends, and
 * WaitAttack pauses before Idle chooses afresh. The friend travels between the states in the
 * unit's attackTarget; Walk, Attack and WaitAttack resolve it to a unit in their own enemyCtl on
 * entry. These four states send Die once the medic has no HP left. The table near the end lists
 * which transitions each state accepts, and InitBattleFsmMachine builds the machine from it.
 */
#include "battle/units/medic_states.h"

#include "battle/core/battle_system_manager.h"
#include "battle/units/arm_controls.h"
#include "battle/units/opening_states.h"
#include "battle/units/steering.h"
#include "battle/units/stun_die_states.h"
#include "battle/units/target_position_state.h"
#include "engine/numbers.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/render/sprite_animator.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"

#include <array>
#include <limits>

namespace garrison {

namespace {

// Seconds of game time between two choices of a friend while the medic stands in Idle.
constexpr float kChoiceInterval = 1.0f;

// The unit on a transform's object; null when the transform or its unit is gone.
RoleControl* UnitOn(const Handle<Transform>& transform) {
    Transform* t = transform.Alive();
    return t ? t->GetComponent<RoleControl>().Alive() : nullptr;
}

// Base HP below base maximum: a buff's extra maximum does not make a unit wounded.
bool IsWounded(const RoleControl& unit) {
    // A unit at 80 of 100 base HP is wounded; one at 100 of 100 is not, even if a buff raises its
    // maximum to 120. A unit without a record never counts as wounded.
    return unit.HeroInfo && unit.HeroInfo->Hp() < unit.HeroInfo->MaxHP();
}

// Movement and dust are switched together, and either may be missing on a unit.
void SetMoving(RoleControl& unit, bool moving) {
    if (LocomotionController* locomotion = unit.locomotion.Alive()) locomotion->SetEnabled(moving);
    if (SceneObject* dust = unit.yanCenEffect.Alive()) dust->SetActive(moving);
}

Vector3 OnPlane(Vector2 p) {
    return {p.x, p.y, 0};
}

Vector3 CentreOf(const RoleControl& unit) {
    // A unit without a living centre object is aimed at by its own position.
    if (Transform* centre = unit.centerObject.Alive()) return centre->position();
    return unit.transform().position();
}

// The side's opening facing: towards the other side.
ActorDirectionID FacingOfSide(const RoleControl& unit) {
    // A unit without a record faces as the side that is not the player's.
    const bool player = unit.HeroInfo && unit.HeroInfo->IsPlayer;
    return player ? ActorDirectionID::RightUp : ActorDirectionID::LeftDown;
}

} // namespace

// Judged by the control class and not by the record, so classes derived from HpCarControl count
// too.
bool IsMedic(const RoleControl& unit) {
    return dynamic_cast<const HpCarControl*>(&unit) != nullptr;
}

// ---- Idle ----

HpCarIdleState::HpCarIdleState(FSMStateID id, RoleHandle unit)
    : RoleState(id, std::move(unit), FacingVariant::Full, ClipFamily::Idle) {}

void HpCarIdleState::Enter(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    unit->curFsmStateId = FSMStateID::IdleState;
    ActorDirectionChange();
    unit->preActorDirectionId = ActorDirectionID::Null;
    // Dropping the friend means that each entry into Idle makes a new choice, even right after
    // healing someone who is still wounded.
    unit->attackTarget = nullptr;
    seek = unit->GetComponent<SteeringForSeek>();
    // Zero lets the first step choose at once instead of after a full interval.
    waitTime = 0;
}

// The choice is made once per interval, but the distance to the chosen friend is measured on every
// step, so a friend that moves out of reach is followed without waiting for the next choice.
void HpCarIdleState::Excutor(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    waitTime -= Time::deltaTime();
    if (HpOf(*unit) <= 0) return SendTransition(*unit, FSMStateTranstion::Die);
    if (waitTime <= 0) {
        waitTime = kChoiceInterval;
        // True only says that the side had entries; the target can still be empty when they are
        // all medics, hence the second test.
        if (ChooseFriend())
            if (Transform* target = unit->attackTarget.Alive())
                FindTargetDirection(unit->cacheTransform, target->position());
    }
    Action();

    Transform* target = unit->attackTarget.Alive();
    // With nobody to follow, the medic stands still and tries again when the interval has run out.
    if (target == nullptr) {
        SetMoving(*unit, false);
        return;
    }
    // Uses the stop distance of the seek component so that Idle and Walk agree on what is in
    // reach. Without one, an attack distance of 1.5 and a size of 0.5 give 2.
    const float stopDistance = seek ? seek->stopDistance : unit->atkDist + unit->roleSize;
    const float d =
        SteeringForSeek::Distance(OnPlane(unit->movePosition()), target->position(), BattleSystemManager::YRate());
    // A friend exactly at the stop distance is in reach. From there a wounded friend is healed
    // without walking, while for a healthy one the medic stays in Idle beside it.
    if (d > stopDistance) return SendTransition(*unit, FSMStateTranstion::Walk);
    if (RoleControl* friendUnit = UnitOn(unit->attackTarget); friendUnit && IsWounded(*friendUnit))
        SendTransition(*unit, FSMStateTranstion::Attack);
}

void HpCarIdleState::Action() {
    if (RoleControl* unit = Unit()) ReplayWhenStopped(*unit);
}

// The entry for callers that need no result; Walk uses it to choose again on the way and reads the
// choice from attackTarget.
void HpCarIdleState::FindNeedHpTarget() {
    ChooseFriend();
}

// Prefers a random wounded friend and falls back on the nearest one that is not a medic. The
// choice is left in the unit's attackTarget; false means there was no record or no side list to
// choose from, and then attackTarget keeps its value.
bool HpCarIdleState::ChooseFriend() {
    RoleControl* unit = Unit();
    if (unit == nullptr || !unit->HeroInfo) return false;
    BattleSystemManager* manager = BattleSystemManager::Current();
    RoleList side = manager ? manager->GetBattleActorAllList(unit->HeroInfo->IsPlayer) : nullptr;
    // Despite its name, enemyList holds the medic's own side here.
    unit->enemyList = side;
    // With an empty side the medic turns to its side's opening facing.
    if (!side || side->empty()) {
        unit->actorDirectionId = FacingOfSide(*unit);
        SetActorDirection(unit->actorDirectionId);
        return false;
    }

    const std::vector<RoleHandle> entries(*side); // a copy: the side list changes under deaths
    std::vector<RoleControl*> wounded;
    // Wounded medics are candidates here; only the search for the nearest friend leaves medics
    // out.
    for (const RoleHandle& entry : entries)
        if (RoleControl* candidate = entry.Alive(); candidate && !candidate->isDied && IsWounded(*candidate))
            wounded.push_back(candidate);
    if (!wounded.empty()) {
        // Any wounded friend may be drawn; neither distance nor the HP missing gives one of them
        // preference.
        RoleControl* chosen = wounded[static_cast<size_t>(Random::Range(0, static_cast<int>(wounded.size())))];
        unit->attackTarget = chosen->cacheTransform;
        return true;
    }
    // With nobody wounded the medic still gets a friend to stay close to. If the side holds only
    // medics, the target is emptied and the result is true all the same.
    RoleHandle nearest = FindRecentlyAtkRole(side);
    unit->attackTarget = nearest ? Handle<Transform>(&nearest->transform()) : Handle<Transform>();
    return true;
}

// Picks by distance alone; despite the name, no record of attacks is consulted. Positions are
// compared with the battle's y rate, as in the reach test of Idle.
RoleHandle HpCarIdleState::FindRecentlyAtkRole(const RoleList& list) {
    RoleControl* unit = Unit();
    if (unit == nullptr || !list || list->empty()) return {};
    const Vector3 own = OnPlane(unit->movePosition());
    const float yRate = BattleSystemManager::YRate();
    RoleHandle best;
    float bestDistance = std::numeric_limits<float>::max();
    for (const RoleHandle& entry : std::vector<RoleHandle>(*list)) {
        RoleControl* candidate = entry.Alive();
        // Leaving out medics also leaves out this unit itself, which at distance 0 would otherwise
        // win each search, and keeps medics from following one another.
        if (candidate == nullptr || IsMedic(*candidate)) continue;
        const float d = SteeringForSeek::Distance(own, OnPlane(candidate->movePosition()), yRate);
        // Distances of 3, 2 and 2 therefore give the second entry.
        if (d < bestDistance) { // strictly nearer: the first of equals stays
            bestDistance = d;
            best = entry;
        }
    }
    return best;
}

// ---- Walk ----

HpCarWalkState::HpCarWalkState(FSMStateID id, RoleHandle unit)
    : RoleState(id, std::move(unit), FacingVariant::Full, ClipFamily::Run) {
    // If the component is not there yet, Enter looks for it again.
    if (RoleControl* self = Unit()) seek = self->GetComponent<SteeringForSeek>();
}

namespace {

// The seek follows the friend's transform. Its target position is refreshed from the transform only at the
// next force computation, so it is set here too: until then the reach test would judge an earlier target.
void Follow(SteeringForSeek* seek, const Handle<Transform>& target) {
    if (seek == nullptr) return;
    seek->target = target;
    // When the friend is gone, the last target position stays as it was.
    if (Transform* t = target.Alive()) seek->targetPosition = t->position();
}

} // namespace

void HpCarWalkState::Enter(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    unit->curFsmStateId = FSMStateID::WalkState;
    // Null marks the facing as not yet applied. FindTargetDirection then skips its early return
    // and starts the run clip even if the medic already faced that way.
    unit->preActorDirectionId = ActorDirectionID::Null;
    // Must come before the facing, which measures the distance to enemyCtl. Without a target the
    // old friend stays here, and the first step returns to Idle.
    if (unit->attackTarget) enemyCtl = RoleHandle(UnitOn(unit->attackTarget));
    FindTargetDirection(unit->cacheTransform, unit->attackTarget);
    if (!seek) seek = unit->GetComponent<SteeringForSeek>();
    Follow(seek.Alive(), unit->attackTarget);
    // Movement starts only after the seek has its new target, so the medic does not set off
    // towards an earlier one.
    if (unit->locomotion) SetMoving(*unit, true);
}

// Four cases remain once both units are known to live: a wounded friend in reach is healed, a
// wounded one out of reach is followed, a healthy one in reach ends the walk, and a healthy one
// out of reach leads to a new choice.
void HpCarWalkState::Excutor(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    RoleControl* friendUnit = enemyCtl.Alive();
    // This comes before the medic's own HP test, so a dying medic that has lost its friend passes
    // through Idle, which sends Die on its next step.
    if (!unit->attackTarget || friendUnit == nullptr) return SendTransition(*unit, FSMStateTranstion::Idle);
    if (HpOf(*unit) <= 0) {
        SendTransition(*unit, FSMStateTranstion::Die);
        unit->attackTarget = nullptr;
        return;
    }
    if (HpOf(*friendUnit) <= 0) return SendTransition(*unit, FSMStateTranstion::Idle);
    FindTargetDirection(unit->cacheTransform, unit->attackTarget);

    SteeringForSeek* steering = seek.Alive();
    // Without a seek component the friend never counts as reached.
    const bool reached = steering != nullptr && steering->IsReach();
    if (IsWounded(*friendUnit)) {
        if (reached) {
            RoleHandle self(unit);
            unit->AttackSkill(); // a passive it fires may change the unit's state or end its life
            // Attack is sent only if the medic is still walking; otherwise it would replace the
            // state the passive brought about. The step ends here in either case.
            if (RoleControl* still = self.Alive(); still && still->curFsmStateId == FSMStateID::WalkState)
                SendTransition(*still, FSMStateTranstion::Attack);
            return;
        }
    } else if (reached) {
        return SendTransition(*unit, FSMStateTranstion::Idle);
    } else if (std::shared_ptr<HpCarIdleState> idle = std::dynamic_pointer_cast<HpCarIdleState>(
                   unit->stateMachine ? unit->stateMachine->GetFSMState(FSMStateID::IdleState) : nullptr)) {
        // Someone else healed the friend first: choose again on the way.
        idle->FindNeedHpTarget();
        // The idle state of the same machine made the choice and wrote it to the unit, so both
        // enemyCtl and the seek have to be brought in line; updating one alone would test one
        // friend and walk to another. This repeats on each step while the friend is healthy and
        // out of reach, without the interval used in Idle.
        if (unit->attackTarget) {
            enemyCtl = RoleHandle(UnitOn(unit->attackTarget));
            Follow(steering, unit->attackTarget);
        }
    }
    Action();
}

void HpCarWalkState::Exit(RoleHandle) {
    // Leaving by any transition stops the movement and the dust that Enter switched on.
    if (RoleControl* unit = Unit(); unit && unit->locomotion) SetMoving(*unit, false);
}

void HpCarWalkState::Action() {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    ReplayWhenStopped(*unit);
    if (unit->attackTarget && enemyCtl) {
        Vector3 p = unit->transform().position();
        // Depth follows height at a tenth of its value: at y = 5 the medic is placed at z = 0.5.
        unit->transform().SetPosition({p.x, p.y, p.y / 10});
    }
}

void HpCarWalkState::FindTargetDirection(const Handle<Transform>& player, const Handle<Transform>& target) {
    RoleControl* unit = Unit();
    Transform* to = target.Alive();
    if (unit == nullptr || !player || to == nullptr) return;
    // Once the facing is applied, a medic close to its friend keeps it, however the friend shifts.
    // With an attack distance of 2 and a size of 0.5 this holds up to a plain distance of 2.5,
    // measured without the y rate.
    if (unit->actorDirectionId == unit->preActorDirectionId) {
        if (RoleControl* friendUnit = enemyCtl.Alive()) {
            const float plain = glm::distance(unit->movePosition(), friendUnit->movePosition());
            if (plain <= unit->atkDist + unit->roleSize) return;
        }
    }
    ActorDirectionObserver(player, to->position());
    // Only a changed facing restarts the run: a running clip is left alone.
    if (unit->actorDirectionId != unit->preActorDirectionId) ActorDirectionChange();
}

// ---- Attack: the heal ----

HpCarAttackState::HpCarAttackState(FSMStateID id, RoleHandle unit)
    : RoleState(id, std::move(unit), FacingVariant::Full, ClipFamily::Attack) {}

void HpCarAttackState::Enter(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    unit->curFsmStateId = FSMStateID::AttackState;
    // A new clip has not fired its shot yet, even when the last one was cut short after firing.
    isUseWeapon = false;
    // Without a target the aim and facing are left alone, and Excutor returns to Idle as soon as
    // no clip is playing.
    if (!unit->attackTarget) return;
    unit->preActorDirectionId = ActorDirectionID::Null;
    enemyCtl = RoleHandle(UnitOn(unit->attackTarget));
    RoleControl* friendUnit = enemyCtl.Alive();
    if (friendUnit == nullptr) return;
    // The aim point is taken once, at the start of the clip; the shot is given this point even if
    // the friend has moved by then.
    unit->atkPos = CentreOf(*friendUnit);
    FindTargetDirection(unit->centerObject ? unit->centerObject : unit->cacheTransform, unit->atkPos);
}

void HpCarAttackState::Excutor(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    SpriteAnimator* animator = unit->spriteAnim.Alive();
    if (animator != nullptr && animator->Playing()) {
        // The flag keeps a frame that lasts over several steps from firing more than once.
        if (animator->CurrentFrame() == weaponFrame && !isUseWeapon) {
            isUseWeapon = true;
            unit->AttackEffect(enemyCtl, unit->atkPos, 0);
        }
        // While the clip plays nothing else is tested: the medic's death and the loss of the
        // friend take effect only when it has ended.
        return;
    }
    // The clip has ended.
    if (HpOf(*unit) <= 0) return SendTransition(*unit, FSMStateTranstion::Die);
    isUseWeapon = false;
    RoleControl* friendUnit = enemyCtl.Alive();
    // Only a friend that is gone or has no HP left is refused. One healed by somebody else during
    // the clip still receives the heal.
    if (!unit->attackTarget || friendUnit == nullptr || HpOf(*friendUnit) <= 0)
        return SendTransition(*unit, FSMStateTranstion::Idle);
    // The heal is the medic's attack value without its fraction, so 37.9 heals 37. A plain cast of
    // a value outside the range of int would be undefined.
    const int heal = SaturatingCast<int>(std::trunc(unit->HeroInfo->Attack()));
    RoleHandle self(unit);
    friendUnit->CalculateSkillDamage(static_cast<float>(heal), HPType::Add, RoleHandle(), nullptr);
    // The heal may set off effects that end the medic's life or change its state, so the handle
    // and the state are checked before moving on.
    if (RoleControl* still = self.Alive(); still && still->curFsmStateId == FSMStateID::AttackState)
        SendTransition(*still, FSMStateTranstion::WaitAttack);
}

// Excutor does not call this: replaying a stopped clip would hide the end that it waits for.
void HpCarAttackState::Action() {
    if (RoleControl* unit = Unit()) ReplayWhenStopped(*unit);
}

// ---- WaitAttack ----

HpCarWaitAttackState::HpCarWaitAttackState(FSMStateID id, RoleHandle unit)
    : RoleState(id, std::move(unit), FacingVariant::Full, ClipFamily::Idle) {}

void HpCarWaitAttackState::Enter(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    unit->curFsmStateId = FSMStateID::WaitAttackState;
    unit->preActorDirectionId = ActorDirectionID::Null;
    // Without a target the friend of the entry before is kept, and the medic turns towards it if
    // it is still alive.
    if (unit->attackTarget) enemyCtl = RoleHandle(UnitOn(unit->attackTarget));
    if (RoleControl* friendUnit = enemyCtl.Alive())
        FindTargetDirection(unit->centerObject ? unit->centerObject : unit->cacheTransform, CentreOf(*friendUnit));
    // The wait comes from the hero's or the soldier's property. If the record or that property is
    // missing, the value already held is used.
    if (const PersonRecord& record = unit->HeroInfo) {
        const bool hero = record->AcotrType == ActorType::Hero;
        if (hero && record->HeroProperty)
            attWaitTime = record->HeroProperty->WaitAtkTime;
        else if (!hero && record->SoliderProperty)
            attWaitTime = record->SoliderProperty->WaitAtkTime;
    }
    // The countdown starts in full on every entry, even if the last wait was broken off.
    attTime = attWaitTime;
}

void HpCarWaitAttackState::Excutor(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    attTime -= Time::deltaTime();
    // Tested before the end of the wait, so a medic that dies on its last step goes to Die and not
    // to Idle.
    if (HpOf(*unit) <= 0) return SendTransition(*unit, FSMStateTranstion::Die);
    if (attTime <= 0) {
        attTime = attWaitTime;
        // Idle drops the old friend on entry, so the next heal may go to someone else.
        return SendTransition(*unit, FSMStateTranstion::Idle);
    }
    Action();
}

// Called on each waiting step, so the idle clip goes on even if it does not loop by itself.
void HpCarWaitAttackState::Action() {
    if (RoleControl* unit = Unit()) ReplayWhenStopped(*unit);
}

// ---- The medic's table ----

namespace {

using T = FSMStateTranstion;
using S = FSMStateID;

// Two rows differ from what the medic's states would otherwise allow: Idle sends Attack for a wounded friend
// already in reach, so it accepts it; and a medic stunned when its HP runs out must die, so its stun accepts
// Die besides the way back to Idle.
const std::array<StateRow, 8> kMedicRows{{
    {S::ReadyState, &MakeState<HpCarReadyState>, {T::WaitAnimation, T::Die, T::TargetPosition, T::Dizziness}},
    {S::TargetPositionState, &MakeState<RoleTargetPositionState>, {T::Die, T::Idle, T::Walk, T::Dizziness}},
    {S::IdleState, &MakeState<HpCarIdleState>, {T::Die, T::Walk, T::TargetPosition, T::Dizziness, T::Attack}},
    {S::WalkState, &MakeState<HpCarWalkState>, {T::Attack, T::Die, T::Idle, T::TargetPosition, T::Dizziness}},
    {S::AttackState,
     &MakeState<HpCarAttackState>,
     {T::Die, T::Walk, T::WaitAttack, T::Idle, T::TargetPosition, T::Dizziness}},
    {S::WaitAttackState, &MakeState<HpCarWaitAttackState>, {T::Die, T::Idle, T::TargetPosition, T::Dizziness}},
    {S::DieState, &MakeState<RoleDieState>, {}},
    {S::DizzinessState, &MakeState<RoleDizzinessState>, {T::Idle, T::Die}},
}};

} // namespace

void HpCarControl::InitBattleFsmMachine() {
    // The machine comes first because AddStates is given only the unit and the rows. It refers to
    // the unit by handle and so does not keep it alive, and a repeated call replaces the machine
    // with all its states.
    stateMachine = std::make_shared<FSMStateManager<RoleControl>>(RoleHandle(this));
    AddStates(*this, kMedicRows);
    InitAnimaState(*this);
}

// ---- Reflection ----

GARRISON_REFLECT_NAMED(HpCarReadyState, "BattleSystemMachine::HpCarReadyState") {
    // The reflected base is FSMState and not RoleState, so each class declares the facing methods
    // it inherits from RoleState itself.
    r.Base<FSMState<RoleControl>>();
    r.Constructor<FSMStateID, RoleHandle>();
    r.Method("Enter", &HpCarReadyState::Enter);
    r.Method("Excutor", &HpCarReadyState::Excutor);
    r.Method("Exit", &HpCarReadyState::Exit);
    r.Method("Action", &HpCarReadyState::Action);
    r.Method("SetActorDirection", &HpCarReadyState::SetActorDirection);
}

GARRISON_REFLECT_NAMED(HpCarIdleState, "BattleSystemMachine::HpCarIdleState") {
    r.Base<FSMState<RoleControl>>();
    r.Constructor<FSMStateID, RoleHandle>();
    r.Field("waitTime", &HpCarIdleState::waitTime);
    r.Field("seek", &HpCarIdleState::seek);
    r.Method("Enter", &HpCarIdleState::Enter);
    r.Method("Excutor", &HpCarIdleState::Excutor);
    r.Method("Exit", &HpCarIdleState::Exit);
    r.Method("Action", &HpCarIdleState::Action);
    // ChooseFriend is not declared, so callers through reflection read the outcome from the unit's
    // attackTarget.
    r.Method("FindNeedHpTarget", &HpCarIdleState::FindNeedHpTarget);
    r.Method("FindRecentlyAtkRole", &HpCarIdleState::FindRecentlyAtkRole);
    r.Method("FindTargetDirection", &HpCarIdleState::FindTargetDirection);
    r.Method("ActorDirectionObserver", &HpCarIdleState::ActorDirectionObserver);
    r.Method("ActorDirectionChange", &HpCarIdleState::ActorDirectionChange);
    r.Method("SetActorDirection", &HpCarIdleState::SetActorDirection);
}

GARRISON_REFLECT_NAMED(HpCarWalkState, "BattleSystemMachine::HpCarWalkState") {
    r.Base<FSMState<RoleControl>>();
    r.Constructor<FSMStateID, RoleHandle>();
    // Writing this field alone does not redirect the walk: the seek follows its own target, which
    // Enter and Excutor set together with it.
    r.Field("enemyCtl", &HpCarWalkState::enemyCtl);
    r.Field("seek", &HpCarWalkState::seek);
    r.Method("Enter", &HpCarWalkState::Enter);
    r.Method("Excutor", &HpCarWalkState::Excutor);
    r.Method("Exit", &HpCarWalkState::Exit);
    r.Method("Action", &HpCarWalkState::Action);
    r.Method("FindTargetDirection", &HpCarWalkState::FindTargetDirection);
    r.Method("ActorDirectionObserver", &HpCarWalkState::ActorDirectionObserver);
    r.Method("ActorDirectionChange", &HpCarWalkState::ActorDirectionChange);
    r.Method("SetActorDirection", &HpCarWalkState::SetActorDirection);
}

GARRISON_REFLECT_NAMED(HpCarAttackState, "BattleSystemMachine::HpCarAttackState") {
    r.Base<FSMState<RoleControl>>();
    r.Constructor<FSMStateID, RoleHandle>();
    r.Field("enemyCtl", &HpCarAttackState::enemyCtl);
    r.Field("isUseWeapon", &HpCarAttackState::isUseWeapon);
    // The frame belongs to the class and not to an instance, so it is read through a function and
    // offers no setter.
    r.StaticProperty("weaponFrame", [] { return HpCarAttackState::weaponFrame; });
    r.Method("Enter", &HpCarAttackState::Enter);
    r.Method("Excutor", &HpCarAttackState::Excutor);
    r.Method("Exit", &HpCarAttackState::Exit);
    r.Method("Action", &HpCarAttackState::Action);
    r.Method("FindTargetDirection", &HpCarAttackState::FindTargetDirection);
    r.Method("ActorDirectionObserver", &HpCarAttackState::ActorDirectionObserver);
    r.Method("ActorDirectionChange", &HpCarAttackState::ActorDirectionChange);
    r.Method("SetActorDirection", &HpCarAttackState::SetActorDirection);
}

GARRISON_REFLECT_NAMED(HpCarWaitAttackState, "BattleSystemMachine::HpCarWaitAttackState") {
    r.Base<FSMState<RoleControl>>();
    r.Constructor<FSMStateID, RoleHandle>();
    // attWaitTime is the full length of the wait and attTime what is left of it. A change to
    // attTime acts on the running wait, while attWaitTime is normally read again from the record
    // on entry.
    r.Field("attWaitTime", &HpCarWaitAttackState::attWaitTime);
    r.Field("attTime", &HpCarWaitAttackState::attTime);
    r.Field("enemyCtl", &HpCarWaitAttackState::enemyCtl);
    r.Method("Enter", &HpCarWaitAttackState::Enter);
    r.Method("Excutor", &HpCarWaitAttackState::Excutor);
    r.Method("Exit", &HpCarWaitAttackState::Exit);
    r.Method("Action", &HpCarWaitAttackState::Action);
    r.Method("FindTargetDirection", &HpCarWaitAttackState::FindTargetDirection);
    r.Method("ActorDirectionObserver", &HpCarWaitAttackState::ActorDirectionObserver);
    r.Method("ActorDirectionChange", &HpCarWaitAttackState::ActorDirectionChange);
    r.Method("SetActorDirection", &HpCarWaitAttackState::SetActorDirection);
}

} // namespace garrison
