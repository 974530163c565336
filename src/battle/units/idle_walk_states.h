#pragma once
// The two states in which a hero or soldier looks for an enemy and walks up to it.
//
// RoleIdleState (IdleState 2) asks the battle scene for a target every 0.2 s (a countdown of step deltas, so
// about 0.4 s of game time, the units being stepped every second frame) and hands over to Walk as soon as the
// unit has one.
//
// RoleWalkState (WalkState 4) follows an A* path by seek steering to the attack slot of its enemy nearest to the
// unit; every second it asks the scene whether another enemy is preferred, every half second whether the straight
// line to the enemy is free of walls (then it walks that line), and on reaching the last leg it attacks. A unit
// for which no path can be found dies. The challenge walk reuses this state and replaces its target choice.

#include "battle/core/battle_types.h"
#include "battle/units/a_star.h"
#include "battle/units/role_state.h"
#include "engine/handle.h"
#include "engine/math.h"

#include <memory>

namespace garrison {

class SceneObject;
class SteeringForSeek;
class Transform;

class RoleIdleState : public RoleState {
public:
    RoleIdleState(FSMStateID id, RoleHandle unit);

    // Set on entry when the unit came from an ordered move; read and cleared by Walk's path choice.
    bool preIstargetPostion = false;
    // Countdown to the next target search, in step deltas of game time.
    float wait = 0;

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
    void Exit(RoleHandle enter) override {}

    // Keeps a living target, or asks the scene for one; shows the idle clip of the last facing without one.
    void FindAttackTarget();
    // Plays the unit's current clip again when the animator has stopped.
    void Action();

    // Facing toward another unit's object (the idle variant and clips); nothing when `npc` is none.
    void FindTargetDirection(const Handle<Transform>& player, const Handle<Transform>& npc);
    void ActorDirectionObserver(const Handle<Transform>& player, const Handle<Transform>& npc);
};

class RoleWalkState : public RoleState {
public:
    using AStarPathRef = std::shared_ptr<AStar::AStarPath>;

    RoleWalkState(FSMStateID id, RoleHandle unit);

    Handle<SteeringForSeek> seek;
    // The waypoints being followed; null = no path.
    AStarPathRef astarPath;
    // The map's tower wall line, found at construction; none in invade battles.
    Handle<SceneObject> pveTDWall;
    // Set by the order executor when it hands the state a ready path; consumed on entry.
    bool IsOrder = false;
    // The bit of the layer "Wall".
    int wallLayer = 0;
    RoleHandle enemyCtl;
    // Game times: the last one-second target check (also entry and a re-path after a target change); the last
    // path rebuild or target check; the last half-second line check. Not reset on entry but `timer`.
    float timer = 0;
    float timer1 = 0;
    float timer2 = 0;

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
    void Exit(RoleHandle enter) override;

    // The enemy the scene prefers for the unit; the challenge walk chooses its own.
    virtual RoleHandle SelectTarget();
    // Heads for the path's next waypoint, or for the enemy's nearest attack slot on the last leg.
    void NewTargetPos();
    // The path choice on entry: the path shared by the units of an ordered group, else a search of its own.
    void FindTargetPath();
    // One search from a unit to the attack slot of `endTarget` nearest to it, with the target's own wall line
    // (a building's "Wall_Line", or the map's tower wall line for a tower) out of the way; null without a path.
    static AStarPathRef NewPath(RoleHandle startEndTarget, RoleHandle endTarget, Handle<SceneObject> pveTDWallLine);
    // True for walls and buildings.
    static bool EnemyIsBuild(const RoleHandle& target);
    // Re-paths when the unit's attack target is no longer the enemy being chased; the unit dies without a path.
    void TestNewTarget();
    // Keeps the clip playing; while chasing, the unit's depth follows its height on the battlefield.
    void Action(const Handle<Transform>& player, const Handle<Transform>& npc);

    // Facing toward a point (the full variant and run clips). Nothing when `player` is none, nor when the facing
    // was applied already and the enemy is within reach by plain distance.
    void FindTargetDirection(const Handle<Transform>& player, Vector3 targetPos);

protected:
    // True while this state is the unit's current one: a step that sent a transition, or whose unit is gone,
    // ends there.
    bool StillCurrent() const;
};

} // namespace garrison
