// The game's own unit states as a challenge or a retreat of the game makes them: built, set up and given the
// transitions they may take, ready to be registered in a unit's machine or switched to.

using System;
using BattleSystemMachine;

public static class UnitStatesGame {
    static int stops;

    // A retreat to (x, y).
    public static RoleAwayState Retreat(float x, float y) {
        RoleAwayState away = new RoleAwayState();
        away.targetPos = new Vector3(x, y, 0);
        return away;
    }

    // A challenge wait with a budget of attacks, leading to Attack and Idle; its end is counted.
    public static RoleChallengWaitAttckState Challenge(RoleControl unit, int attacks) {
        RoleChallengWaitAttckState wait = new RoleChallengWaitAttckState(FSMStateID.WaitAttackState, unit);
        wait.surpAttackNum = attacks;
        wait.stopAction = () => { stops++; };
        wait.AddFSMState(FSMStateTranstion.Attack, FSMStateID.AttackState);
        wait.AddFSMState(FSMStateTranstion.Idle, FSMStateID.IdleState);
        return wait;
    }

    // The challenge's chase for the unit, and the enemy it would choose now.
    public static RoleChallengWalkState ChallengeWalk(RoleControl unit) {
        return new RoleChallengWalkState(FSMStateID.WalkState, unit);
    }
    public static RoleControl ChallengeTarget(RoleChallengWalkState walk) { return walk.SelectTarget(); }

    public static int Stops() { return stops; }
    public static int BudgetLeft(RoleChallengWaitAttckState wait) { return wait.surpAttackNum; }
    public static void Reset() { stops = 0; }
}
