#pragma once
// The medic's own states. Medics do not fight: Idle picks a wounded unit of the medic's own side (or, with
// nobody wounded, the nearest non-medic to follow), Walk takes the medic there, Attack heals it with one shot
// whose amount is the medic's attack, and WaitAttack pauses before the next choice. The medic's table
// (HpCarControl::InitBattleFsmMachine, in medic_states.cpp) joins them with the shared opening, ordered-move,
// stun and death states.
//
// Countdowns subtract one frame's game-time delta per unit step, and units are stepped every second frame, so
// the choice interval and the wait after a heal last about twice their nominal time in game time.

#include "battle/units/opening_states.h"
#include "battle/units/role_state.h"

namespace garrison {

class SteeringForSeek;

// Ready (15): the hero and soldier Ready: the unit stands facing the other side.
class HpCarReadyState : public RoleReadyState {
public:
    using RoleReadyState::RoleReadyState;
};

// Idle (2): a new friend choice every `waitTime`; walks to it when out of reach, heals it when in reach and
// wounded, stands still when there is nobody.
class HpCarIdleState : public RoleState {
public:
    HpCarIdleState(FSMStateID id, RoleHandle unit);

    float waitTime = 0;           // time left until the next choice
    Handle<SteeringForSeek> seek; // the unit's seek steering, taken on entry

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
    void Exit(RoleHandle enter) override {}
    void Action();

    // The friend choice: `attackTarget` := a random wounded unit of the medic's side (the medic itself and other
    // medics included), else the nearest non-medic to follow, else none. A missing or empty side list changes
    // no target and only turns the medic to face the other side.
    void FindNeedHpTarget();
    // The nearest unit of `list` that is not a medic (battle distance with YRate; the first of equals wins);
    // null for a missing or empty list or one of medics only.
    RoleHandle FindRecentlyAtkRole(const RoleList& list);

private:
    // FindNeedHpTarget; true when a side list was there to choose from.
    bool ChooseFriend();
};

// Walk (4): to the friend; heals it on arrival while it is wounded, chooses again when someone else has
// healed it first.
class HpCarWalkState : public RoleState {
public:
    HpCarWalkState(FSMStateID id, RoleHandle unit);

    RoleHandle enemyCtl;          // the friend walked to
    Handle<SteeringForSeek> seek; // the unit's seek steering, taken at construction

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
    void Exit(RoleHandle enter) override;
    // Keeps the clip playing and, while there is a friend, the depth following the height (z = y / 10).
    void Action();

    // The walk's own facing guard: the facing is kept while unchanged and the friend is within plain (unscaled)
    // reach; otherwise the full variant, restarting the run clip only when the facing changed.
    void FindTargetDirection(const Handle<Transform>& player, const Handle<Transform>& target);
};

// Attack (6): the heal. The shot is shown at clip frame `weaponFrame`; the heal itself is applied when the
// clip ends, whatever became of the shot.
class HpCarAttackState : public RoleState {
public:
    HpCarAttackState(FSMStateID id, RoleHandle unit);

    static constexpr int weaponFrame = 3;
    RoleHandle enemyCtl;      // the friend being healed
    bool isUseWeapon = false; // the current clip's shot has been fired

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
    void Exit(RoleHandle enter) override {}
    void Action();
};

// WaitAttack (11): the pause after a heal (the record's WaitAtkTime), then back to Idle for a new choice.
class HpCarWaitAttackState : public RoleState {
public:
    HpCarWaitAttackState(FSMStateID id, RoleHandle unit);

    float attWaitTime = 1.0f;
    float attTime = 1.0f;
    RoleHandle enemyCtl;

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
    void Exit(RoleHandle enter) override {}
    void Action();
};

// True for a medic unit (an HpCarControl or a subclass).
bool IsMedic(const RoleControl& unit);

} // namespace garrison
