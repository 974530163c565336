/*
 * Turns an aim direction into a facing, plays the clip that belongs to it, and fills unit state
 * machines from tables. FindTargetDirection first has ActorDirectionObserver write the facing to
 * the unit, then has ActorDirectionChange compare it with the last one shown and start a clip
 * through ClipOf and PlayFacingClip. Both facings are stored on the unit, not in the state, so a
 * unit's states share them. The free functions below the class are small queries on a unit, and
 * AddStates builds the machine that SendTransition later drives.
 */
#include "battle/units/role_state.h"

#include "battle/core/battle_system_manager.h"
#include "battle/core/buff_property.h"
#include "battle/units/steering.h"

#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/transform.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace garrison {
namespace {

// The clip names and flips of the ten facings that have art, per family (attack, idle, run).
struct FacingRow {
    ActorDirectionID id;
    // ClipOf indexes this with the ClipFamily value, so the clips must stay in the enum's order:
    // Attack, Idle, Run.
    std::array<FacingClip, 3> clips;
};
// Rows are found by id, so their order is free. For the four straight facings the attack clip has
// the opposite flip to idle and run (UpLeft: atkup plain, idleup mirrored); for the six side
// facings all three families share one flip.
constexpr std::array<FacingRow, 10> kFacingClips{{
    {ActorDirectionID::UpLeft, {{{"atkup", false}, {"idleup", true}, {"runup", true}}}},
    {ActorDirectionID::UpRight, {{{"atkup", true}, {"idleup", false}, {"runup", false}}}},
    {ActorDirectionID::DownLeft, {{{"atkdown", true}, {"idledown", false}, {"rundown", false}}}},
    {ActorDirectionID::DownRight, {{{"atkdown", false}, {"idledown", true}, {"rundown", true}}}},
    {ActorDirectionID::Left, {{{"atk180", false}, {"idle180", false}, {"run180", false}}}},
    {ActorDirectionID::LeftUp, {{{"atk45-up", false}, {"idle45-up", false}, {"run45-up", false}}}},
    {ActorDirectionID::LeftDown, {{{"atk45-down", false}, {"idle45-down", false}, {"run45-down", false}}}},
    {ActorDirectionID::Right, {{{"atk180", true}, {"idle180", true}, {"run180", true}}}},
    {ActorDirectionID::RightUp, {{{"atk45-up", true}, {"idle45-up", true}, {"run45-up", true}}}},
    {ActorDirectionID::RightDown, {{{"atk45-down", true}, {"idle45-down", true}, {"run45-down", true}}}},
}};

constexpr float kZeroLength = 0.00001f;
constexpr float kDegrees = 57.29578f;

// A unit vector, or zero for a vector of length kZeroLength or less.
template <class V>
V UnitOrZero(V v) {
    // The length test keeps a zero vector from being divided by zero, which would fill the result
    // with NaN.
    const float length = std::sqrt(glm::dot(v, v));
    return length > kZeroLength ? v / length : V(0);
}

struct Straight {
    ActorDirectionID left, right;
};
struct VariantRow {
    Straight up, down;
};
// Indexed by the FacingVariant value, so the rows must stay in the order Full, Attack, Wait, Idle.
constexpr std::array<VariantRow, 4> kVariants{{
    {{ActorDirectionID::UpLeft, ActorDirectionID::UpRight}, {ActorDirectionID::DownLeft, ActorDirectionID::DownRight}},
    {{ActorDirectionID::UpLeft, ActorDirectionID::UpLeft}, {ActorDirectionID::DownRight, ActorDirectionID::DownRight}},
    {{ActorDirectionID::UpRight, ActorDirectionID::UpRight}, {ActorDirectionID::DownLeft, ActorDirectionID::DownLeft}},
    {{ActorDirectionID::UpLeft, ActorDirectionID::UpLeft}, {ActorDirectionID::DownLeft, ActorDirectionID::DownRight}},
}};

} // namespace

FacingClip ClipOf(ClipFamily family, ActorDirectionID id) {
    for (const FacingRow& row : kFacingClips)
        if (row.id == id) return row.clips[static_cast<size_t>(family)];
    return {};
}

// For direction (1, 1) and up (0, 1) the angle is 45 and the cross product's z is 1, which gives
// RightUp. A zero direction has dot product 0, so angle 90, and side 0, which counts as right: the
// result is Right.
std::optional<ActorDirectionID> FacingOf(Vector2 direction, Vector3 up, FacingVariant variant) {
    const Vector2 d = UnitOrZero(direction);
    const Vector2 u = UnitOrZero(Vector2(up.x, up.y));
    // Rounding can push the dot product of two unit vectors just past 1, where acos yields NaN;
    // the clamp prevents that.
    const float a = std::acos(std::clamp(glm::dot(d, u), -1.0f, 1.0f)) * kDegrees;
    const Vector3 side = UnitOrZero(glm::cross(Vector3(direction.x, direction.y, 0), up));
    const bool right = side.z >= 0;
    const VariantRow& straight = kVariants[static_cast<size_t>(variant)];
    // The strict and inclusive bounds alternate so that neighbouring sectors neither overlap nor
    // leave a gap: exactly 20 is still straight up, exactly 70 is already sideways.
    if (a > 20 && a < 70) return right ? ActorDirectionID::RightUp : ActorDirectionID::LeftUp;
    if (a >= 0 && a <= 20) return right ? straight.up.right : straight.up.left;
    if (a >= 70 && a <= 110) return right ? ActorDirectionID::Right : ActorDirectionID::Left;
    if (a > 110 && a < 160) return right ? ActorDirectionID::RightDown : ActorDirectionID::LeftDown;
    if (a >= 160 && a <= 180) return right ? straight.down.right : straight.down.left;
    return std::nullopt;
}

void PlayFacingClip(RoleControl& unit, FacingClip clip) {
    // Returning before the flip leaves the sprite as it was, so the current clip is not mirrored
    // by a facing without art.
    if (clip.name == nullptr) return;
    if (SpriteRenderer* sprite = unit.sprite.Alive()) sprite->flipX = clip.flip;
    if (SpriteAnimator* animator = unit.spriteAnim.Alive()) animator->Play(clip.name);
}

RoleState::RoleState(FSMStateID id, RoleHandle unit, FacingVariant variant, ClipFamily family)
    : FSMState<RoleControl>(id, std::move(unit)), variant(variant), family(family) {}

void RoleState::FindTargetDirection(const Handle<Transform>& player, Vector3 atkPos) {
    ActorDirectionObserver(player, atkPos);
    ActorDirectionChange();
}

void RoleState::ActorDirectionObserver(const Handle<Transform>& player, Vector3 atkPos) {
    RoleControl* unit = Unit();
    Transform* from = player.Alive();
    if (unit == nullptr || from == nullptr) return;
    const Vector3 d = atkPos - from->position();
    // Without a facing the unit keeps its old one, so ActorDirectionChange sees no new change.
    if (std::optional<ActorDirectionID> facing = FacingOf({d.x, d.y}, from->up(), variant))
        unit->actorDirectionId = *facing;
}

void RoleState::ActorDirectionChange() {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    SpriteAnimator* animator = unit->spriteAnim.Alive();
    // The remembered facing belongs to the unit, so a state entered with an unchanged facing does
    // not start its own family's clip here; it only replays a stopped one.
    if (unit->actorDirectionId != unit->preActorDirectionId) {
        unit->preActorDirectionId = unit->actorDirectionId;
        if (animator != nullptr && animator->Playing()) animator->StopAndResetFrame();
        PlayFacingClip(*unit, ClipOf(family, unit->actorDirectionId));
        return;
    }
    ReplayWhenStopped(*unit);
}

// Leaves both facings on the unit untouched, so the next ActorDirectionChange still compares the
// values from before this call.
void RoleState::SetActorDirection(ActorDirectionID id) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    PlayFacingClip(*unit, ClipOf(family, id));
    ReplayWhenStopped(*unit);
}

void RoleState::ReplayWhenStopped(RoleControl& unit) {
    SpriteAnimator* animator = unit.spriteAnim.Alive();
    if (animator != nullptr && !animator->Playing()) animator->Play();
}

void RoleState::Accept(std::span<const FSMStateTranstion> transitions) {
    // The cast ties the two enums together: renumbering one without the other would send
    // transitions to the wrong states.
    for (FSMStateTranstion t : transitions)
        AddFSMState(t, static_cast<FSMStateID>(t));
}

void SendTransition(RoleControl& unit, FSMStateTranstion transition) {
    if (std::shared_ptr<FSMStateManager<RoleControl>> machine = unit.stateMachine)
        machine->SetCurrentStateTransition(transition);
}

float HpOf(const RoleControl& unit) {
    return unit.HeroInfo ? unit.HeroInfo->Hp() : 0;
}

RoleHandle UnitOf(const Handle<Transform>& transform) {
    Transform* t = transform.Alive();
    return t != nullptr ? t->GetComponent<RoleControl>() : RoleHandle();
}

bool RollsLinkAttack(const RoleControl& unit) {
    return unit.HeroInfo && unit.HeroInfo->BuffProperty && unit.HeroInfo->BuffProperty->LinkAtk();
}

float BattleDistance(Vector2 a, Vector2 b) {
    return SteeringForSeek::Distance({a.x, a.y, 0}, {b.x, b.y, 0}, BattleSystemManager::YRate());
}

void AddStates(RoleControl& unit, std::span<const StateRow> rows) {
    // An existing machine is kept, so several tables can be added to one unit in turn.
    if (!unit.stateMachine) unit.stateMachine = std::make_shared<FSMStateManager<RoleControl>>(RoleHandle(&unit));
    for (const StateRow& row : rows) {
        std::shared_ptr<FSMState<RoleControl>> state = row.make(row.id, RoleHandle(&unit));
        for (FSMStateTranstion t : row.accepts)
            state->AddFSMState(t, static_cast<FSMStateID>(t));
        // The transitions are registered before this line because the move leaves `state` empty.
        unit.stateMachine->AddFSMState(row.id, std::move(state));
    }
}

} // namespace garrison
