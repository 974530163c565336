/*
 * Runs two states that take a unit out of the fight: a stun that holds it on an idle clip, and a
 * death whose whole work happens in one entry. Both turn the unit towards its attack target
 * through the same chain: FindTargetDirection has the observer choose a facing, then the change
 * starts the clip for it. Death first detaches the unit from orders, mover and manager, then plays
 * the clip, and only then tells the rest of the game. The order matters because those later calls
 * may destroy the unit.
 */
#include "battle/units/stun_die_states.h"

#include "battle/core/battle_notify.h"
#include "battle/core/battle_scene.h"
#include "battle/core/battle_system_manager.h"
#include "battle/units/role_order.h"
#include "battle/units/steering.h"
#include "engine/reflect.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

#include <array>

namespace garrison {

namespace {

struct DieRow {
    ActorDirectionID id;
    FacingClip clip;
};
// Two drawings cover ten facings. The up clip is drawn for the left side and mirrored for the
// right; the down clip is the other way round. Plain Left and Right use the up clip, so Right
// gives "die45-up" flipped.
constexpr std::array<DieRow, 10> kDieClips{{
    {ActorDirectionID::UpLeft, {"die45-up", false}},
    {ActorDirectionID::UpRight, {"die45-up", true}},
    {ActorDirectionID::DownLeft, {"die45-down", true}},
    {ActorDirectionID::DownRight, {"die45-down", false}},
    {ActorDirectionID::Left, {"die45-up", false}},
    {ActorDirectionID::LeftUp, {"die45-up", false}},
    {ActorDirectionID::LeftDown, {"die45-down", true}},
    {ActorDirectionID::Right, {"die45-up", true}},
    {ActorDirectionID::RightUp, {"die45-up", true}},
    {ActorDirectionID::RightDown, {"die45-down", false}},
}};

} // namespace

// A facing without a row falls through to an empty clip, and the death state checks its name for
// null before playing.
FacingClip DieClipOf(ActorDirectionID id) {
    for (const DieRow& row : kDieClips)
        if (row.id == id) return row.clip;
    return {};
}

// ---- Dizziness ----

RoleDizzinessState::RoleDizzinessState(FSMStateID id, RoleHandle unit)
    : RoleState(id, std::move(unit), FacingVariant::Idle, ClipFamily::Idle) {}

void RoleDizzinessState::Enter(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    unit->curFsmStateId = FSMStateID::DizzinessState;
    // The facing itself is cleared (not the one whose clip last started): without a target the unit keeps the
    // clip it had, and its next state starts from no facing.
    unit->actorDirectionId = ActorDirectionID::Null;
    FindTargetDirection(unit->cacheTransform, unit->attackTarget);
}

// Sends no transition and does not look at health, so leaving the stun is up to code outside this
// state.
void RoleDizzinessState::Excutor(RoleHandle) {
    if (RoleControl* unit = Unit()) ReplayWhenStopped(*unit);
}

void RoleDizzinessState::FindTargetDirection(const Handle<Transform>& player, const Handle<Transform>& npc) {
    if (!npc) return;
    ActorDirectionObserver(player, npc);
    ActorDirectionChange();
}

// When the target no longer exists the facing stays as it was; after Enter that is Null, and the
// change still runs with it.
void RoleDizzinessState::ActorDirectionObserver(const Handle<Transform>& player, const Handle<Transform>& npc) {
    if (Transform* target = npc.Alive()) RoleState::ActorDirectionObserver(player, target->position());
}

void RoleDizzinessState::ActorDirectionChange() {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    unit->preActorDirectionId = unit->actorDirectionId;
    // Rewinds a running clip first, so the idle clip does not carry on from the frame where the
    // stun caught the unit.
    if (SpriteAnimator* animator = unit->spriteAnim.Alive(); animator != nullptr && animator->Playing())
        animator->StopAndResetFrame();
    PlayFacingClip(*unit, ClipOf(family, unit->actorDirectionId));
}

// ---- Die ----

RoleDieState::RoleDieState(FSMStateID id, RoleHandle unit)
    : RoleState(id, std::move(unit), FacingVariant::Full, ClipFamily::Idle) {}

// Works on a copy of the handle instead of the raw pointer from Unit(), because the handle can be
// asked again after each call whether the unit still exists.
void RoleDieState::Enter(RoleHandle) {
    RoleHandle unit = mTarget;
    if (!unit) return;
    unit->curFsmStateId = FSMStateID::DieState;
    unit->preActorDirectionId = ActorDirectionID::Null;
    if (RoleOrderExecute* orders = RoleOrderExecute::Current()) orders->DieRemoveRoleTargetPos(unit);
    if (unit->locomotion) Destroy(unit->locomotion.Get());
    if (unit->yanCenEffect) Destroy(unit->yanCenEffect.Get());
    // Set before the health update, the removal and the notifications, so whatever those calls run
    // already finds the unit dead.
    unit->isDied = true;
    unit->UpdataHp(0);
    if (BattleSystemManager* manager = BattleSystemManager::Current()) manager->RemoveBattleActor(unit);
    if (!unit) return;
    // The dying clip starts before any notification goes out, while the unit is known to exist and
    // its attack target can still give the facing.
    FindTargetDirection(unit->cacheTransform, unit->attackTarget);

    // Held before the game is told: its answer may destroy the unit or close the battle, and a death effect may
    // take the object at once.
    const PersonRecord record = unit->HeroInfo;
    const RoleHandle hero = unit->heroCtl;
    BattleNotify::Send("DELETE_LITTLE_MAP_ACTOR", ToValue(unit->attackTarget));
    if (!unit) return;
    unit->DieSound();
    if (BattleSystemManager* manager = BattleSystemManager::Current())
        if (SceneRef scene = manager->LoadBattleScene()) scene->OnActorDie(unit);
    if (!unit) return;
    unit->DieEffect();
    // A unit without a record has had its sound and effect by now; it only skips the reports
    // below.
    if (!record) return;
    switch (record->AcotrType) {
    case ActorType::Hero:
        BattleNotify::Send(record->IsPlayer ? "PLAYER_HERO_DIE_UI" : "ENEMY_HERO_DIE_UI",
                           ToValue(record->HeroProperty));
        break;
    case ActorType::Soldier:
        // A soldier reports to its hero only while that hero lives: if the hero fell first, nobody
        // is told. The death effect may already have removed the soldier, so this branch reads the
        // hero from the copy taken earlier.
        if (hero && !hero->isDied) hero->OnHeroSoliderDie(unit);
        break;
    default:
        break;
    }
}

// There is no early return for a missing target, unlike in the stun: the observer supplies a
// fallback facing, so a unit that had nobody to attack still gets a dying clip.
void RoleDieState::FindTargetDirection(const Handle<Transform>& player, const Handle<Transform>& npc) {
    ActorDirectionObserver(player, npc);
    ActorDirectionChange();
}

void RoleDieState::ActorDirectionObserver(const Handle<Transform>& player, const Handle<Transform>& npc) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    if (Transform* target = npc.Alive())
        RoleState::ActorDirectionObserver(player, target->position());
    else
        unit->actorDirectionId = ActorDirectionID::RightDown;
}

// The clip stops before the lookup, so a facing without a dying clip freezes the sprite with its
// old mirroring. The mirroring is set even when the animator lacks the clip. DownLeft, for
// example, sets flipX and plays "die45-down".
void RoleDieState::ActorDirectionChange() {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    SpriteAnimator* animator = unit->spriteAnim.Alive();
    if (animator == nullptr) return;
    unit->preActorDirectionId = unit->actorDirectionId;
    if (animator->Playing()) animator->Stop();
    const FacingClip clip = DieClipOf(unit->actorDirectionId);
    if (clip.name == nullptr) return;
    if (SpriteRenderer* sprite = unit->sprite.Alive()) sprite->flipX = clip.flip;
    if (animator->GetClipByName(clip.name)) animator->Play(clip.name);
}

// ---- Reflection ----

GARRISON_REFLECT_NAMED(RoleDizzinessState, "BattleSystemMachine::RoleDizzinessState") {
    using C = RoleDizzinessState;
    r.Base<FSMState<RoleControl>>();
    r.Constructor<FSMStateID, RoleHandle>();
    r.Method("Enter", &C::Enter);
    r.Method("Excutor", &C::Excutor);
    r.Method("Exit", &C::Exit);
    r.Method("FindTargetDirection", &C::FindTargetDirection);
    r.Method("ActorDirectionObserver", &C::ActorDirectionObserver);
    r.Method("ActorDirectionChange", &C::ActorDirectionChange);
    // The cast names the signature to register, the one taking an ActorDirectionID.
    r.Method("SetActorDirection", static_cast<void (C::*)(ActorDirectionID)>(&C::SetActorDirection));
}

GARRISON_REFLECT_NAMED(RoleDieState, "BattleSystemMachine::RoleDieState") {
    using C = RoleDieState;
    r.Base<FSMState<RoleControl>>();
    r.Constructor<FSMStateID, RoleHandle>();
    r.Method("Enter", &C::Enter);
    r.Method("Excutor", &C::Excutor);
    r.Method("Exit", &C::Exit);
    r.Method("FindTargetDirection", &C::FindTargetDirection);
}

} // namespace garrison
