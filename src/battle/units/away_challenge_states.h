#pragma once
// States that only the game makes: it builds them for a unit, registers them in the unit's machine under ids
// and tables of its own choosing and switches the unit into them. Nothing native leads to them.
//
// RoleAwayState    moves the unit to `targetPos` by seek steering, then forces it into the machine's Idle.
// RoleChallengWaitAttckState
//                  a wait between attacks with a budget of attacks; when it is spent, `stopAction` is called
//                  once and the hero record's attack is put back as it was when the state was made.
// RoleChallengWalkState
//                  the walk state, chasing the nearest unit of the other side instead of the scene's choice.
//
// The first two expect an Idle state registered under IdleState.

#include "battle/units/idle_walk_states.h"
#include "battle/units/role_state.h"

#include <functional>

namespace garrison {

class RoleAwayState : public RoleState {
public:
    // The state's id stays Null, and so does the unit's curFsmStateId while it is in it.
    RoleAwayState();

    Vector3 targetPos{};    // the retreat point, set by the creator before entry
    Vector3 orginPos{};     // where the unit stood on entry (z 0)
    float needDistance = 0; // the plain distance to targetPos on entry

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
    void Exit(RoleHandle enter) override {}

    // Faces targetPos with the run clips unless the unit is already within its reach of it ("到达终点???" is
    // logged then). The facing's origin is the unit's movePosition, not a transform.
    void FindTargetDirection(RoleHandle enter, Vector3 targetPos);
    void ActorDirectionObserver(RoleHandle enter, Vector2 targetPos);
    void ActorDirectionChange(RoleHandle enter);
    // Restarts a stopped clip; the unit's depth follows its height (z = y / 10).
    void Action(RoleHandle enter);
};

class RoleChallengWaitAttckState : public RoleState {
public:
    RoleChallengWaitAttckState(FSMStateID id, RoleHandle unit);

    std::function<void()> stopAction;  // called once when the budget is spent; may be unset
    static inline int AttackCount = 1; // for the creator; no rule reads it
    int surpAttackNum = 1;             // attacks left; keeps falling below 0 once spent
    float fixWaitTime = 0;
    float attWaitTime = 1;
    float attTime = 1;
    RoleHandle enemyCtl;
    float oldAttack = 0; // the hero record's Attack when the state was made

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
    void Exit(RoleHandle enter) override {}

    void Action();
    void Response(Handle<Transform> player, Handle<Transform> npc) {}

private:
    // The budget is spent: the callback and the restore happen at the step that finds exactly 0 left.
    void Spent(RoleControl& unit);
};

class RoleChallengWalkState : public RoleWalkState {
public:
    RoleChallengWalkState(FSMStateID id, RoleHandle unit);

    // The nearest unit of the other side (FindRecentlyRole over the battle's list of that side).
    RoleHandle SelectTarget() override;
    // The unit of `roles` nearest to this one by battle distance, the first of equally near ones; the unit itself
    // is skipped, and so are units still in their opening Ready state unless the whole battle is still in Ready.
    // None for a missing or empty list.
    RoleHandle FindRecentlyRole(RoleList roles);
};

} // namespace garrison
