#pragma once
// The states of a defence tower. A tower never moves: it waits in Ready until the battle starts, passes through
// WaitAnimation into Idle at once, scans there for the nearest unit of the other side, shoots it in Attack
// (the shot flies at a fixed frame of the attack clip, the damage lands when the clip ends), waits in WaitAttack
// and goes back to Idle before it scans again. Every step subtracts one frame's game delta from the countdowns,
// and units are stepped every second frame, so the scan interval and the wait last about twice their nominal
// time in game time.

#include "battle/units/role_state.h"
#include "engine/math.h"

namespace garrison {

class TDData;

// What the tower states share: the clip kept playing, and the tower's own record.
class DefenseState : public RoleState {
public:
    using RoleState::RoleState;

    // Keeps the current clip playing: plays it again when the animator has stopped.
    void Action();

    void Exit(RoleHandle enter) override {}

protected:
    // The tower's own record (HP, wait); null when the unit is gone or has none.
    TDData* TowerRecord() const;
};

// Ready (15): the tower faces its side's fixed direction with the idle clips.
class DefenseReadyState : public DefenseState {
public:
    DefenseReadyState(FSMStateID id, RoleHandle unit);

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
};

// WaitAnimation (1): straight on into Idle.
class DefenseWaitAnimationState : public DefenseState {
public:
    DefenseWaitAnimationState(FSMStateID id, RoleHandle unit);

    Vector3 dirction{}; // kept for the game; no rule reads it

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override {}
};

// Idle (2): counts `waitTime` down and, when it has run out, asks the scene for a target and takes it when it is
// within reach.
class DefenseIdleState : public DefenseState {
public:
    DefenseIdleState(FSMStateID id, RoleHandle unit);

    // Time left until the next scan; not reset on entry.
    float waitTime = 0.1f;

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
};

// Attack (6): plays the attack clip towards the target, fires the shot at frame `weaponFrame` and deals the
// normal attack when the clip has ended.
class DefenseAttackState : public DefenseState {
public:
    static constexpr int weaponFrame = 3;

    DefenseAttackState(FSMStateID id, RoleHandle unit);

    RoleHandle enemyCtl;
    bool isUseWeapon = false;

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
};

// WaitAttack (11): looks at the target with the idle clips for the record's WaitAtkTime, then Idle.
class DefenseWaitAttackState : public DefenseState {
public:
    DefenseWaitAttackState(FSMStateID id, RoleHandle unit);

    float attWaitTime = 1.0f;
    float attTime = 1.0f;
    RoleHandle enemyCtl;

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
};

} // namespace garrison
