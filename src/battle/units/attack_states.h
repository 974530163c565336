#pragma once
// The attack loop of heroes and soldiers: RoleAttackState plays one attack clip, launches the visible shot when
// a step sees the clip's shot frame and resolves the hit when the clip ends; RoleWaitAtkState then waits the
// unit's attack interval, checks that the enemy still lives and is still in reach, fires the on-attack passives
// and starts the next attack (a link attack when the link-attack buff rolls).
//
// The shot is polled once per unit step, and units step every second engine frame while the animator advances
// every frame: an attack clip must show its shot frame for two engine frames or more, or that attack launches no
// shot (the hit is resolved all the same).

#include "battle/units/role_state.h"

#include <optional>

namespace garrison {

class RoleAttackState : public RoleState {
public:
    RoleAttackState(FSMStateID id, RoleHandle unit);

    RoleHandle enemyCtl;      // the enemy, from the unit's attack target on entry
    bool isUseWeapon = false; // this clip's shot has left; cleared only when an attack clip ends
    static constexpr int weaponFrame = 3;

    // The animator shows the last frame of its current clip.
    bool IsOver() const;

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
    void Exit(RoleHandle enter) override {}

private:
    // The end of the clip: the enemy takes the hit once the unit has moved on to WaitAttack.
    void Strike(RoleControl& unit);
};

// The attack interval of a unit: its hero record's WaitAtkTime for a hero, its soldier record's for any other
// kind, over the buff total waitAtkTimeRate when that is above 0; nothing when the record is missing.
std::optional<float> AttackInterval(const RoleControl& unit);

class RoleWaitAtkState : public RoleState {
public:
    RoleWaitAtkState(FSMStateID id, RoleHandle unit);

    float fixWaitTime = 0; // the interval read on entry, kept for the game
    float attWaitTime = 1; // reloads the countdown
    float attTime = 1;     // the countdown, less one frame time a step
    RoleHandle enemyCtl;   // from the attack target on entry, else kept from the entry before

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
    void Exit(RoleHandle enter) override {}

    // Plays the current clip again when the animator has stopped.
    void Action();
};

// Shared by the wait states of heroes and soldiers (and the game's challenge wait): the entry that remembers the
// enemy, faces its attack point from the centre point with the idle clips and loads the interval.
struct WaitAttackEntry {
    // With swallowFacingErrors an engine error raised while facing is ignored and the entry goes on.
    static void Enter(RoleState& state, RoleControl& unit, RoleHandle& enemyCtl, float& fixWaitTime, float& attWaitTime,
                      float& attTime, bool swallowFacingErrors = false);
    // The enemy's attack point is beyond the reach plus the walking tolerance: the unit must walk first.
    static bool OutOfReach(const RoleControl& unit, const RoleHandle& enemy);
    // The unit has no attack target any more, or the enemy is gone, missing or out of HP.
    static bool EnemyLost(const RoleControl& unit, const RoleHandle& enemyCtl);
};

} // namespace garrison
