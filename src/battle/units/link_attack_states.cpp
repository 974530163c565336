/*
 * Runs a link attack from one shared routine whose differences come from a row of constants. Enter
 * picks the main enemy and fills the slot list, searching around that enemy when the row asks for
 * it. Excutor then polls the animator: while the clip plays it launches the shots once, and when
 * the clip has stopped Strike resolves one hit per slot and moves on to WaitAttack, or to Idle
 * when nobody is left to hit. The classes at the end only bind their row and declare themselves
 * for reflection.
 */
#include "battle/units/link_attack_states.h"

#include "battle/units/attack_states.h"
#include "engine/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/reflect.h"
#include "engine/render/sprite_animator.h"
#include "engine/transform.h"

#include <algorithm>

namespace garrison {

namespace {

Vector3 Flat(Vector2 p) {
    return {p.x, p.y, 0};
}

// A missing slot list and an empty one both count as having no attack slots.
bool HasAttackSlots(const RoleControl& unit) {
    return unit.atkPosArr && !unit.atkPosArr->empty();
}

} // namespace

// The row is kept by reference, so it must outlive the state; the four classes pass their static
// constexpr kRow.
LinkAttackState::LinkAttackState(FSMStateID id, RoleHandle unit, const LinkAttackRow& row)
    : RoleState(id, std::move(unit), FacingVariant::Full, ClipFamily::Attack), row_(row) {}

void LinkAttackState::Enter(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    unit->curFsmStateId = ID();
    IsPlayer = unit->HeroInfo && unit->HeroInfo->IsPlayer;
    if (Transform* target = unit->attackTarget.Alive()) {
        unit->preActorDirectionId = ActorDirectionID::Null;
        // A living target without a RoleControl empties enemyCtl, so the slots below start empty
        // and a search is centred on the unit itself.
        enemyCtl = target->GetComponent<RoleControl>();
        // Unlike a normal attack, the aim point is not stored in the unit's atkPos.
        if (enemyCtl) FindTargetDirection(unit->centerObject, Flat(unit->GetRecenAtkPos(enemyCtl)));
    }
    // With every slot on the main enemy first, a row without a search, or a search that finds
    // nobody, strikes that enemy once per slot.
    enemyCtls.assign(static_cast<size_t>(row_.slots), enemyCtl);
    if (row_.searchesAround) FindTwoEnemy();
}

void LinkAttackState::FindTwoEnemy() {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    RoleControl* main = enemyCtl.Alive();
    const Vector3 centre = Flat(main != nullptr ? main->movePosition() : unit->movePosition());
    // IsPlayer is read only in Enter, so a call from elsewhere searches the layer chosen by the
    // last entry.
    const uint32_t mask = Layers::GetMask({IsPlayer ? "Enemy" : "Player"});

    // The main enemy first, then the living units around it in the query's order (which may hold the main
    // enemy again); the slots cycle through them.
    std::vector<RoleHandle> struck;
    if (main != nullptr) struck.push_back(enemyCtl);
    int found = 0;
    for (const Handle<Collider>& collider : Physics::OverlapSphere(centre, kLinkSearchRadius, mask)) {
        // The limit counts units from the query, not the main enemy put in before. Colliders
        // without a living unit are skipped and do not use it up.
        if (found == row_.slots) break;
        Collider* c = collider.Alive();
        RoleHandle role = c != nullptr ? c->GetComponent<RoleControl>() : RoleHandle();
        if (!role || role->isDied) continue;
        struck.push_back(role);
        ++found;
    }
    // Leaves the slots as Enter filled them, and keeps the modulo below from dividing by zero when
    // there is no main enemy either.
    if (found == 0) return;
    // With three slots, main enemy A and only B found, the slots become A, B, A; with B and C
    // found they become A, B, C.
    for (size_t i = 0; i < enemyCtls.size(); ++i)
        enemyCtls[i] = struck[i % struck.size()];
}

void LinkAttackState::Excutor(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    // Tested here, a death or empty slots cut the clip short; tested after the clip, as further
    // down, the clip plays out first.
    if (row_.guardsBeforeClip && Guarded(*unit)) return;
    SpriteAnimator* animator = unit->spriteAnim.Alive();
    if (animator != nullptr && animator->Playing()) {
        // A clip frame can last for several steps, so the flag is what limits the launch to one
        // per clip. Without an animator the clip counts as ended and no shot leaves.
        if (animator->CurrentFrame() == row_.weaponFrame && !isUseWeapon) LaunchShots(*unit);
        return;
    }
    if (!row_.guardsBeforeClip && Guarded(*unit)) return;
    Strike(*unit);
}

bool LinkAttackState::Guarded(RoleControl& unit) {
    // Death is tested before the slots, so a dead unit with nobody to strike goes to Die and not
    // to Idle.
    if (HpOf(unit) <= 0) {
        SendTransition(unit, FSMStateTranstion::Die);
        return true;
    }
    // Only presence counts here: a unit with no HP left still fills its slot, and Strike tests the
    // HP.
    for (const RoleHandle& slot : Slots())
        if (slot) return false;
    SendTransition(unit, FSMStateTranstion::Idle);
    return true;
}

Vector3 LinkAttackState::AimAt(const RoleControl& unit, const RoleControl& slot) const {
    switch (row_.aim) {
    case LinkAim::AtkPosAtSlottedTargets:
        return HasAttackSlots(slot) ? unit.atkPos : Flat(slot.movePosition());
    case LinkAim::AtkPos:
        return unit.atkPos;
    case LinkAim::MovePosition:
        return Flat(slot.movePosition());
    }
    // Each enumerator returns above; this line covers a value outside the enum.
    return unit.atkPos;
}

void LinkAttackState::LaunchShots(RoleControl& unit) {
    isUseWeapon = true;
    RoleHandle self(&unit);
    const std::vector<RoleHandle> slots = Slots();
    for (size_t i = 0; i < slots.size(); ++i) {
        RoleControl* slot = slots[i].Alive();
        if (slot == nullptr) continue;
        // Looked up again for each shot, so that a launch which ends the shooter's life stops the
        // loop instead of leaving a dangling pointer in use.
        RoleControl* shooter = self.Alive();
        if (shooter == nullptr) return;
        // The delay belongs to the slot, not to the shot count: with slot 0 empty, slot 1 still
        // waits its 0.2 s. Slots() never returns more than the row's number, which must stay
        // within the three delays.
        shooter->AttackEffect(slots[i], AimAt(*shooter, *slot), row_.delays[i]);
    }
}

float LinkAttackState::SlotHp(const RoleControl& slot) const {
    if (row_.hp == LinkHp::Record) return HpOf(slot);
    const PersonRecord& record = slot.HeroInfo;
    if (!record) return 0;
    switch (record->AcotrType) {
    case ActorType::TD:
        // A record without the property of its kind counts 0. Such a slot cannot keep Strike going
        // alone, but it is hit when another slot still has HP.
        return record->TDProperty ? record->TDProperty->Hp : 0;
    case ActorType::Soldier:
        return record->SoliderProperty ? record->SoliderProperty->Hp : 0;
    case ActorType::Hero:
        return record->HeroProperty ? record->HeroProperty->Hp : 0;
    default:
        return 0; // walls, buildings and mines
    }
}

std::vector<RoleHandle> LinkAttackState::Slots() const {
    // The game can write the list; only the row's slots have a shot and a hit.
    const size_t count = std::min(enemyCtls.size(), static_cast<size_t>(row_.slots));
    return {enemyCtls.begin(), enemyCtls.begin() + static_cast<std::ptrdiff_t>(count)};
}

void LinkAttackState::Strike(RoleControl& unit) {
    const std::vector<RoleHandle> slots = Slots();
    bool anyAlive = false;
    for (const RoleHandle& slot : slots)
        if (RoleControl* s = slot.Alive(); s != nullptr && SlotHp(*s) > 0) anyAlive = true;
    if (!anyAlive) {
        isUseWeapon = false;
        return SendTransition(unit, FSMStateTranstion::Idle);
    }
    // Every slot takes its hit, one whose unit died during the clip included; a hit may kill either side or end
    // the battle, so each is resolved on what is still there.
    RoleHandle self(&unit);
    // Sent before the hits, so that a transition caused by a hit, such as a death, comes after
    // this one and is not replaced by it.
    SendTransition(unit, FSMStateTranstion::WaitAttack);
    for (const RoleHandle& slot : slots)
        if (RoleControl* s = slot.Alive()) s->CaulateAttackDamage(self);
    isUseWeapon = false;
}

RoleLinkAttackState::RoleLinkAttackState(FSMStateID id, RoleHandle unit) : LinkAttackState(id, std::move(unit), kRow) {}
RoleNorLinkAttackState::RoleNorLinkAttackState(FSMStateID id, RoleHandle unit)
    : LinkAttackState(id, std::move(unit), kRow) {}
RoleNorTwoLinkAttackState::RoleNorTwoLinkAttackState(FSMStateID id, RoleHandle unit)
    : LinkAttackState(id, std::move(unit), kRow) {}
RoleNorThreeLinkAttackState::RoleNorThreeLinkAttackState(FSMStateID id, RoleHandle unit)
    : LinkAttackState(id, std::move(unit), kRow) {}

namespace {

// The members the game reaches on each of the four classes; the search and SetActorDirection only where the
// class has them.
template <class C>
void DeclareLinkState(Reflector<C>& r, bool searches, bool setsDirection) {
    r.template Base<FSMState<RoleControl>>();
    r.template Constructor<FSMStateID, RoleHandle>();
    // The fields live in the base class, so their member pointers are cast to the class being
    // reflected; this is valid because C derives from LinkAttackState.
    r.Field("enemyCtl", static_cast<RoleHandle C::*>(&LinkAttackState::enemyCtl));
    r.Field("isUseWeapon", static_cast<bool C::*>(&LinkAttackState::isUseWeapon));
    r.StaticProperty("weaponFrame", [] { return C::weaponFrame; });
    r.Field("IsPlayer", static_cast<bool C::*>(&LinkAttackState::IsPlayer));
    r.Field("enemyCtls", static_cast<std::vector<RoleHandle> C::*>(&LinkAttackState::enemyCtls));
    r.Method("Enter", &C::Enter);
    r.Method("Excutor", &C::Excutor);
    r.Method("Exit", &C::Exit);
    // An ordinary run-time test is enough, since all four classes inherit the method; the flag
    // only decides whether its name is declared.
    if (searches) r.Method("FindTwoEnemy", &C::FindTwoEnemy);
    r.Method("FindTargetDirection", &C::FindTargetDirection);
    r.Method("ActorDirectionObserver", &C::ActorDirectionObserver);
    r.Method("ActorDirectionChange", &C::ActorDirectionChange);
    if (setsDirection) r.Method("SetActorDirection", &C::SetActorDirection);
}

} // namespace

// The string is the name under which the class is reflected and is independent of the C++ name, so
// renaming the class must leave it alone.
GARRISON_REFLECT_NAMED(RoleLinkAttackState, "BattleSystemMachine::RoleLinkAttackState") {
    DeclareLinkState(r, true, true);
}
GARRISON_REFLECT_NAMED(RoleNorLinkAttackState, "BattleSystemMachine::RoleNorLinkAttackState") {
    DeclareLinkState(r, false, false);
}
GARRISON_REFLECT_NAMED(RoleNorTwoLinkAttackState, "BattleSystemMachine::RoleNorTwoLinkAttackState") {
    DeclareLinkState(r, true, true);
}
GARRISON_REFLECT_NAMED(RoleNorThreeLinkAttackState, "BattleSystemMachine::RoleNorThreeLinkAttackState") {
    DeclareLinkState(r, true, true);
}

} // namespace garrison
