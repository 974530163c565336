#pragma once
// The states that carry a hero or soldier from the battle's set-up to its first Idle.
//
// At set-up every unit stands in Ready (15). When the battle plays, the mode sends WaitAnimation (1), and what
// state 1 is depends on the side and the battle type (InitAnimaState): outside invade battles the player's
// units march a short way towards the enemy side and the enemy's wait while towers stand, then march; in an
// invade battle the player's units stand until an order moves them and the enemy's stand until a player unit
// comes close, which wakes their whole group. Units that join a running battle start in Idle and skip these.
//
// A march turns the unit's locomotion on at speed 1 with its scatter and obstacle forces off. Leaving the march
// by whatever road (its own end, a stun, a death) gives the unit its own speed and forces back and stops the
// march's movement, so nothing of the march outlives the state.

#include "battle/units/role_state.h"
#include "engine/math.h"

#include <memory>
#include <string_view>

namespace garrison {

class IBattleScene;

// Registers the unit's state 1 for its side (the layer "Player" is the player side) and the battle type, with
// the transitions it accepts: Idle; in invade battles on the player side also Walk and TargetPosition. Every
// state 1 also accepts Die: a unit can stand in one for much of the battle (an enemy waiting for its towers, an
// invade wait), and one whose HP runs out there must die rather than stand on at 0 and soak up shots. The hero,
// soldier and medic tables call it last.
void InitAnimaState(RoleControl& unit);

// Sets the scene's reflected bool field `name` to true; false (and nothing changes) when the scene's class has
// no such field. The invade scene's `isGo`, which the game reads by name, is set this way: the scene class
// belongs to the modes.
bool SetSceneFlag(const std::shared_ptr<IBattleScene>& scene, std::string_view name);

// Ready (15): the unit stands in the idle clip of its side's opening facing.
class RoleReadyState : public RoleState {
public:
    RoleReadyState(FSMStateID id, RoleHandle unit);

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
    void Exit(RoleHandle enter) override {}

    // Plays the current clip again when the animator has stopped.
    void Action();
};

// What the two opening marches share: the march point, the start point, and starting and ending the move.
class RoleMarchState : public RoleState {
public:
    Vector3 targetPos{};  // the march point
    Vector2 defaultPos{}; // the unit's move position when the state was entered

    // The march point among the objects tagged with the other side's point tag: the one named like the unit's
    // parent object, else the one at the unit's Group index. False, with one log line, when there is none.
    bool FindMoveDirection();
    // The argument is not used: the run clip of the unit's facing when it changed since the clip last started,
    // else the current clip again when it has stopped.
    void SetActorDirection(ActorDirectionID id);
    // Plays the current clip again when the animator has stopped.
    void Action();

    // Leaving the march by any transition ends it (see the file comment).
    void Exit(RoleHandle enter) override;

protected:
    RoleMarchState(FSMStateID id, RoleHandle unit, std::string_view pointTag);

    // Locomotion and dust on, speed 1, seek towards targetPos, scatter and obstacle forces off.
    void StartMarch();
    // The unit's own move speed and its scatter and obstacle forces back.
    void RestoreOwnSteering();
    // Battle distance walked from defaultPos.
    float Marched() const;

    bool hasPoint_ = false; // the last FindMoveDirection found a point
    bool marching_ = false; // StartMarch ran and the move has not been stopped

private:
    std::string_view pointTag_;
};

// The player's march (state 1 outside invade battles): 3 of battle distance towards its enemy-side point.
class RolePlayerWaitAnimationState : public RoleMarchState {
public:
    RolePlayerWaitAnimationState(FSMStateID id, RoleHandle unit);

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
};

// The enemy's march (state 1 outside invade battles): stands while towers stand, looking at the tower list
// whenever its countdown runs out, then glides 0.3 in the same clip; without towers it marches 3 at once.
class RoleEnemyWaitAnimationState : public RoleMarchState {
public:
    static constexpr float kMoveDist = 3.0f;
    static constexpr float kMoveDistAfterTowers = 0.3f;

    RoleEnemyWaitAnimationState(FSMStateID id, RoleHandle unit);

    float waitTime = 0.1f; // period of the tower check
    float _time = 0;       // countdown to the next tower check
    RoleList tdList;       // the battle manager's tower list as last fetched
    bool isMove = false;   // the march is under way
    bool isHaveTD = false; // the unit waits for the towers to fall
    float moveDist = kMoveDist;

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;

    // Starts the move towards the march point.
    void InitWalkAnimationState();
    // The tower check: once the list is missing or empty, the march starts (0.3 long, the clip unchanged).
    void WaitTdDie();
    // The enemy class's takes a transform it does not use.
    void Action(const Handle<Transform>& unused = {});
};

// The enemy's wait in an invade battle: stands until a player unit comes within 3, then wakes its group.
class RoleInvadeEnemyWaitState : public RoleState {
public:
    static constexpr float kWakeDistance = 3.0f;

    RoleInvadeEnemyWaitState(FSMStateID id, RoleHandle unit);

    bool isGo = false; // the unit's group has been woken

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
    void Exit(RoleHandle enter) override {}
};

// The player's wait in an invade battle: stands until an order moves it; leaving sets the scene's `isGo`.
class RoleInvadePlayerWaitState : public RoleState {
public:
    RoleInvadePlayerWaitState(FSMStateID id, RoleHandle unit);

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
    void Exit(RoleHandle enter) override;
};

} // namespace garrison
