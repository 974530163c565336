#pragma once
// What every unit state stands on.
//
// The facing rule: units are flat sprites that never turn, so a state that looks at something picks one of ten
// facings from the direction of its aim point and plays the clip drawn for it, mirrored where the art faces the
// other way. The rule is one routine (FacingOf) over four sector variants, and the clips are one table over three
// families (ClipOf); RoleState carries the operations every state class shows (ActorDirectionObserver,
// ActorDirectionChange, FindTargetDirection, SetActorDirection) for the variant and family it is made with.
//
// The state tables: a unit kind's machine is a list of rows (state id, how to make the state, the transitions it
// accepts, each leading to the state of the same number), built by one routine.

#include "battle/core/battle_types.h"
#include "battle/core/fsm.h"
#include "battle/units/role_control.h"
#include "engine/handle.h"
#include "engine/math.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace garrison {

class Transform;

// Which facing the two straight sectors give (the other three sectors always split into left and right).
enum class FacingVariant : uint8_t {
    Full,   // straight up: UpLeft on the left, UpRight on the right; straight down: DownLeft / DownRight
    Attack, // straight up always UpLeft, straight down always DownRight
    Wait,   // straight up always UpRight, straight down always DownLeft
    Idle,   // straight up always UpLeft; straight down DownLeft / DownRight
};

enum class ClipFamily : uint8_t { Attack, Idle, Run };

// A facing's clip in a family: its name and whether the sprite is mirrored. No name for Null, Up and Down.
struct FacingClip {
    const char* name = nullptr;
    bool flip = false;
};
FacingClip ClipOf(ClipFamily family, ActorDirectionID id);

// The facing of a direction (x, y) seen from a transform whose up vector is `up`: the angle to the up vector's
// (x, y) picks the sector, the sign of the cross product's z the side (zero counts as right). Nothing when the
// angle is not a number.
std::optional<ActorDirectionID> FacingOf(Vector2 direction, Vector3 up, FacingVariant variant);

// Plays `clip` on the unit: the sprite's flip as the clip says, then the clip by name from its start.
void PlayFacingClip(RoleControl& unit, FacingClip clip);

class RoleState : public FSMState<RoleControl> {
public:
    // The facing of a state that shows none is never asked; its variant and family are then unused.
    RoleState(FSMStateID id, RoleHandle unit, FacingVariant variant = FacingVariant::Full,
              ClipFamily family = ClipFamily::Run);

    FacingVariant variant;
    ClipFamily family;

    // ActorDirectionObserver, then ActorDirectionChange.
    void FindTargetDirection(const Handle<Transform>& player, Vector3 atkPos);
    // The unit's actorDirectionId := the facing from `player`'s position towards atkPos (z dropped) with the
    // state's variant; unchanged when there is none.
    void ActorDirectionObserver(const Handle<Transform>& player, Vector3 atkPos);
    // When the facing changed since the clip last started: remember it, stop and rewind a playing clip and start
    // the family's clip of the facing (none for Null, Up, Down: the animator stays stopped). Otherwise a clip
    // that has stopped plays again from its start; a running one is left alone.
    void ActorDirectionChange();
    // Plays the family's clip of `id` without the change test, replaying the current clip should the animator
    // still be stopped; for an id without a clip only the replay.
    void SetActorDirection(ActorDirectionID id);

    // Accepts each transition as leading to the state of the same number, in the order given.
    void Accept(std::span<const FSMStateTranstion> transitions);
    void Accept(std::initializer_list<FSMStateTranstion> transitions) {
        Accept(std::span<const FSMStateTranstion>(transitions.begin(), transitions.size()));
    }

protected:
    // The state's unit; null once it is gone.
    RoleControl* Unit() const { return mTarget.Alive(); }
    // Plays the animator's current clip again from its start when it is not playing.
    static void ReplayWhenStopped(RoleControl& unit);
};

// ---- What the states ask of a unit ----

// Asks the unit's machine for a change, holding the machine through it (the next state's entry may end the
// battle or drop the unit); ignored when the current state does not accept it.
void SendTransition(RoleControl& unit, FSMStateTranstion transition);
// The unit record's HP; a unit without a record counts as dead.
float HpOf(const RoleControl& unit);
// The unit on the object of a transform; none for a missing or destroyed one, or an object without a unit.
RoleHandle UnitOf(const Handle<Transform>& transform);
// The link-attack buff's roll: a new draw on every call while its flag is set.
bool RollsLinkAttack(const RoleControl& unit);
// The battlefield distance between two points of the plane (vertical offsets count 1 / YRate times).
float BattleDistance(Vector2 a, Vector2 b);

// ---- State tables ----

using StateMaker = std::shared_ptr<FSMState<RoleControl>> (*)(FSMStateID id, RoleHandle unit);
template <class S>
std::shared_ptr<FSMState<RoleControl>> MakeState(FSMStateID id, RoleHandle unit) {
    return std::make_shared<S>(id, std::move(unit));
}

struct StateRow {
    FSMStateID id = FSMStateID::Null;
    StateMaker make = nullptr;
    std::vector<FSMStateTranstion> accepts; // in registration order
};

// Makes each row's state for `unit`, registers its accepted transitions and then registers it in the machine,
// in row order. The machine is the unit's own (made when missing). No state is entered.
void AddStates(RoleControl& unit, std::span<const StateRow> rows);

} // namespace garrison
