#pragma once
// The stunned unit and the death of a unit.
//
// Dizziness (14) has no clock of its own: the buff engine jumps a unit into it when a stun takes effect and out
// to Idle when the last stun ends. The unit stands there, facing its attack target, and does nothing else.
//
// Die (13) is where every kind's Die transition leads (heroes, soldiers, medics, towers, buildings, walls). All
// of the death's bookkeeping happens on entry: the unit is marked dead, leaves the scene's lists and counts,
// the game is told, the death presentation starts; the state then does nothing, and the unit's death effect
// removes its object. A notification can close the battle or destroy the unit, so the entry stops as soon as
// the unit is gone.

#include "battle/units/role_state.h"

namespace garrison {

// The dying clips: "die45-up" / "die45-down", mirrored by facing; none for Null, Up and Down.
FacingClip DieClipOf(ActorDirectionID id);

class RoleDizzinessState : public RoleState {
public:
    RoleDizzinessState(FSMStateID id, RoleHandle unit);

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
    void Exit(RoleHandle enter) override {}

    // Nothing when `npc` is none; otherwise the observer, then the change.
    void FindTargetDirection(const Handle<Transform>& player, const Handle<Transform>& npc);
    // The idle variant from `player` towards `npc`'s position.
    void ActorDirectionObserver(const Handle<Transform>& player, const Handle<Transform>& npc);
    // Unlike the other states' switch it restarts the idle clip of the facing every time, changed or not.
    void ActorDirectionChange();
};

class RoleDieState : public RoleState {
public:
    RoleDieState(FSMStateID id, RoleHandle unit);

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override {}
    void Exit(RoleHandle enter) override {}

    // The death facing: RightDown without a target, else the full variant towards it; then the dying clip.
    void FindTargetDirection(const Handle<Transform>& player, const Handle<Transform>& npc);
    void ActorDirectionObserver(const Handle<Transform>& player, const Handle<Transform>& npc);
    // No animator: nothing. Otherwise the facing is remembered, a playing clip stops where it is, the mirroring
    // is set and the dying clip plays when the animator has it (else the sprite stays on its last frame).
    void ActorDirectionChange();
};

} // namespace garrison
