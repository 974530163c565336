// The attack loop: one attack clip with its polled shot and the hit at its end, then the wait, the reach test and
// the choice of the next attack.

#include "attack_fixture.h"
#include "battle/units/attack_states.h"

#include <gtest/gtest.h>

namespace garrison::testing {
namespace {

using T = FSMStateTranstion;
using S = FSMStateID;

const std::vector<T> kAttackAccepts{T::Die, T::Walk, T::WaitAttack, T::Idle, T::TargetPosition, T::Dizziness};
const std::vector<T> kWaitAccepts{T::Die, T::Walk, T::Attack, T::Idle, T::LinkAttack, T::TargetPosition, T::Dizziness};

class AttackStates : public AttackTest {
protected:
    void SetUp() override {
        AttackTest::SetUp();
        unit = Fighter("Soldier", true, {0, 0, 0});
        enemy = Fighter("Enemy", false, {2, 0, 0});
        Target(*unit, *enemy);
    }
    // Attack and WaitAttack as the hero and soldier table has them; the wait replaced by a marker when asked.
    void Fight(bool realWait = true) {
        std::vector<StateRow> rows{{S::AttackState, MakeState<RoleAttackState>, kAttackAccepts}};
        if (realWait) rows.push_back({S::WaitAttackState, MakeState<RoleWaitAtkState>, kWaitAccepts});
        Machine(*unit, rows);
    }
    RoleAttackState& Attack() { return *StateOf<RoleAttackState>(*unit, S::AttackState); }
    RoleWaitAtkState& Wait() { return *StateOf<RoleWaitAtkState>(*unit, S::WaitAttackState); }
    float EnemyHp() const { return enemy->HeroInfo->Hp(); }

    Handle<ShootingSoldier> unit;
    Handle<ShootingSoldier> enemy;
};

TEST_F(AttackStates, OneClipLaunchesOneShotAtFrameThreeAndHitsWhenItEnds) {
    enemy->atkPosArr = std::make_shared<std::vector<Vector3>>(std::vector<Vector3>{{2, 1, 0}, {1.5f, 0.2f, 0}});
    Fight(false);
    unit->GetFSMMachine().SetCurrentFSMState(S::AttackState);
    EXPECT_EQ(unit->curFsmStateId, S::AttackState);
    // Aimed at the enemy's attack slot nearest to the unit; the attack clip of that facing starts.
    EXPECT_EQ(unit->atkPos, Vector3(1.5f, 0.2f, 0));
    EXPECT_EQ(unit->actorDirectionId, ActorDirectionID::Right);
    EXPECT_TRUE(unit->spriteAnim->IsPlaying("atk180"));

    for (int frame = 1; frame <= 3; ++frame) {
        if (frame < 3) EXPECT_TRUE(unit->shots.empty()) << "frame " << frame - 1;
        Step(*unit);
        EXPECT_EQ(unit->spriteAnim->CurrentFrame(), frame);
    }
    ASSERT_EQ(unit->shots.size(), 1u);
    EXPECT_EQ(unit->shots[0].at, RoleHandle(enemy));
    EXPECT_EQ(unit->shots[0].aim, unit->atkPos);
    EXPECT_EQ(unit->shots[0].delay, 0);
    EXPECT_TRUE(Attack().isUseWeapon);
    EXPECT_EQ(EnemyHp(), kSoldierHp) << "the shot is only shown; the hit comes at the clip's end";

    // The enemy may walk out of reach during the clip: the hit still lands.
    enemy->transform().SetPosition({9, 0, 0});
    Step(*unit); // the last frame
    EXPECT_EQ(unit->shots.size(), 1u);
    EXPECT_EQ(Current(*unit), S::WaitAttackState);
    EXPECT_EQ(EnemyHp(), kSoldierHp - SoldierHit());
    EXPECT_FALSE(Attack().isUseWeapon);
}

TEST_F(AttackStates, AShotFrameNoStepSeesLaunchesNothingButTheHitLandsAllTheSame) {
    struct Case {
        const char* what;
        float fps;
        int frames;
    };
    for (const Case& c :
         {Case{"a clip faster than the steps", 60, 5}, Case{"a clip shorter than the shot frame", kStepPaced, 3}}) {
        SCOPED_TRACE(c.what);
        Handle<ShootingSoldier> fast = Fighter("Fast", true, {0, 0, 0}, c.fps, c.frames);
        Handle<ShootingSoldier> victim = Fighter("Victim", false, {1, 0, 0});
        Target(*fast, *victim);
        Machine(*fast, {{S::AttackState, MakeState<RoleAttackState>, kAttackAccepts}});
        fast->GetFSMMachine().SetCurrentFSMState(S::AttackState);
        StepWhileIn(*fast, S::AttackState, 20);
        EXPECT_EQ(Current(*fast), S::WaitAttackState);
        EXPECT_TRUE(fast->shots.empty());
        EXPECT_EQ(victim->HeroInfo->Hp(), kSoldierHp - SoldierHit());
    }
}

TEST_F(AttackStates, AnAttackCutOffAfterItsShotLeavesTheNextOneWithoutAShot) {
    Fight(false);
    FSMStateManager<RoleControl>& machine = unit->GetFSMMachine();
    machine.SetCurrentFSMState(S::AttackState);
    for (int i = 0; i < 3; ++i)
        Step(*unit);
    ASSERT_EQ(unit->shots.size(), 1u);
    machine.SetCurrentFSMState(S::DizzinessState); // a stun, by state id
    EXPECT_TRUE(Attack().isUseWeapon) << "entering or leaving does not clear the flag";

    machine.SetCurrentFSMState(S::AttackState);
    StepWhileIn(*unit, S::AttackState, 20);
    EXPECT_EQ(unit->shots.size(), 1u);
    EXPECT_EQ(EnemyHp(), kSoldierHp - SoldierHit());
    EXPECT_FALSE(Attack().isUseWeapon) << "the clip's end clears it for the attack after";
}

TEST_F(AttackStates, AnAttackEndsInIdleWithoutTargetOrLivingEnemyAndInDieWithoutHp) {
    Fight(false);
    FSMStateManager<RoleControl>& machine = unit->GetFSMMachine();

    // The enemy dies during the wind-up: noticed at the clip's end, no hit.
    machine.SetCurrentFSMState(S::AttackState);
    Step(*unit);
    enemy->HeroInfo->SetHp(0);
    StepWhileIn(*unit, S::AttackState, 20);
    EXPECT_EQ(Current(*unit), S::IdleState);
    EXPECT_EQ(EnemyHp(), 0);

    // Entered without an attack target: the entry keeps the old enemy and facing; the first step goes Idle.
    unit->attackTarget = nullptr;
    unit->actorDirectionId = ActorDirectionID::LeftUp;
    machine.SetCurrentFSMState(S::AttackState);
    EXPECT_EQ(Attack().enemyCtl, RoleHandle(enemy));
    EXPECT_EQ(unit->actorDirectionId, ActorDirectionID::LeftUp);
    Step(*unit);
    EXPECT_EQ(Entered(*unit, S::IdleState), 2);

    // An attack target that carries no unit: no enemy, and at the clip's end nothing to hit.
    Handle<SceneObject> rock = SceneObject::Create("Rock");
    unit->attackTarget = Handle<Transform>(&rock->transform());
    machine.SetCurrentFSMState(S::AttackState);
    EXPECT_FALSE(Attack().enemyCtl);
    StepWhileIn(*unit, S::AttackState, 20);
    EXPECT_EQ(Current(*unit), S::IdleState);

    Target(*unit, *enemy);
    enemy->HeroInfo->SetHp(kSoldierHp);
    machine.SetCurrentFSMState(S::AttackState);
    unit->HeroInfo->SetHp(0);
    Step(*unit);
    EXPECT_EQ(Current(*unit), S::DieState);
    EXPECT_EQ(EnemyHp(), kSoldierHp);
}

TEST_F(AttackStates, TheWaitLastsItsRecordsIntervalInStepsOfOneFrameTime) {
    // Each step takes one frame time off while two frames pass: the wait lasts twice its nominal game time.
    struct Case {
        bool hero;
        float interval; // the side entry's WaitAtkTime of that kind
    };
    for (const Case& c : {Case{false, 1.4f}, Case{true, 1.1f}}) {
        SCOPED_TRACE(c.hero ? "hero" : "soldier");
        RoleHandle fighter = c.hero ? RoleHandle(Fighter<ShootingHero>("Hero", true, {0, 5, 0}))
                                    : RoleHandle(Fighter("Waiter", true, {0, 5, 0}));
        Handle<ShootingSoldier> foe = Fighter("Foe", false, {1, 5, 0});
        Target(*fighter, *foe);
        Machine(*fighter, {{S::WaitAttackState, MakeState<RoleWaitAtkState>, kWaitAccepts}});
        fighter->GetFSMMachine().SetCurrentFSMState(S::WaitAttackState);
        auto wait = StateOf<RoleWaitAtkState>(*fighter, S::WaitAttackState);
        EXPECT_EQ(wait->attTime, c.interval);
        EXPECT_EQ(wait->attWaitTime, c.interval);
        EXPECT_EQ(wait->fixWaitTime, c.interval);
        EXPECT_TRUE(fighter->spriteAnim->IsPlaying("idle180"));

        const int steps = StepWhileIn(*fighter, S::WaitAttackState);
        EXPECT_NEAR(steps, c.interval * 45, 1);
        EXPECT_EQ(Current(*fighter), S::AttackState);
        EXPECT_EQ(wait->attTime, c.interval) << "reloaded for the next wait";
    }
}

TEST_F(AttackStates, TheWaitFollowsTheAttackWaitBuffsRate) {
    struct Case {
        float rate, interval; // the soldier's WaitAtkTime is 1.4
    };
    for (const Case& c : {Case{2, 0.7f}, Case{0.5f, 2.8f}, Case{0, 1.4f}, Case{-1, 1.4f}}) {
        Handle<ShootingSoldier> fighter = Fighter("Waiter", true, {0, 5, 0});
        Handle<ShootingSoldier> foe = Fighter("Foe", false, {1, 5, 0});
        Target(*fighter, *foe);
        fighter->HeroInfo->BuffProperty->waitAtkTimeRate = c.rate;
        Machine(*fighter, {{S::WaitAttackState, MakeState<RoleWaitAtkState>, kWaitAccepts}});
        fighter->GetFSMMachine().SetCurrentFSMState(S::WaitAttackState);
        auto wait = StateOf<RoleWaitAtkState>(*fighter, S::WaitAttackState);
        EXPECT_FLOAT_EQ(wait->attTime, c.interval) << c.rate;
        EXPECT_FLOAT_EQ(wait->attWaitTime, c.interval) << c.rate;
    }
}

TEST_F(AttackStates, AfterTheWaitTheUnitAttacksWithinReachAndTolerance) {
    // The soldier's reach is its record's AttackDist (2.5, no size margin); battle distances count vertical
    // offsets at 1 / 0.7.
    const float reach = unit->atkDist + unit->roleSize;
    ASSERT_EQ(reach, 2.5f);
    struct Case {
        Vector3 at;
        S next;
    };
    for (const Case& c : {Case{{reach, 0, 0}, S::AttackState}, Case{{reach + 0.29f, 0, 0}, S::AttackState},
                          Case{{reach + 0.31f, 0, 0}, S::WalkState}, Case{{0, reach, 0}, S::WalkState},
                          Case{{0, (reach + 0.29f) * 0.7f, 0}, S::AttackState}}) {
        SCOPED_TRACE(::testing::Message() << c.at.x << "," << c.at.y);
        enemy->transform().SetPosition(c.at);
        unit->stateMachine = nullptr;
        Fight();
        unit->GetFSMMachine().SetCurrentFSMState(S::WaitAttackState);
        StepWhileIn(*unit, S::WaitAttackState);
        EXPECT_EQ(Current(*unit), c.next);
    }
}

TEST_F(AttackStates, ALostOrDeadEnemyIsNoticedOnlyWhenTheWaitHasRunOut) {
    Fight();
    unit->GetFSMMachine().SetCurrentFSMState(S::WaitAttackState);
    Step(*unit);
    enemy->HeroInfo->SetHp(0);
    Step(*unit);
    EXPECT_EQ(Current(*unit), S::WaitAttackState);
    StepWhileIn(*unit, S::WaitAttackState);
    EXPECT_EQ(Current(*unit), S::IdleState);

    // Entered with neither target nor remembered enemy: nothing to face, Idle after the wait.
    Handle<ShootingSoldier> lone = Fighter("Lone", true, {0, 3, 0});
    Machine(*lone, {{S::WaitAttackState, MakeState<RoleWaitAtkState>, kWaitAccepts}});
    lone->GetFSMMachine().SetCurrentFSMState(S::WaitAttackState);
    StepWhileIn(*lone, S::WaitAttackState);
    EXPECT_EQ(Current(*lone), S::IdleState);

    // Dying while waiting goes to Die at once.
    unit->GetFSMMachine().SetCurrentFSMState(S::WaitAttackState);
    unit->HeroInfo->SetHp(-1);
    Step(*unit);
    EXPECT_EQ(Current(*unit), S::DieState);
}

TEST_F(AttackStates, TheLinkAttackBuffTurnsEveryAttackAfterAWaitIntoALinkAttack) {
    unit->HeroInfo->BuffProperty->SetLinkAtk(true);
    unit->HeroInfo->BuffProperty->_LinkAtkOdds = 0; // odds of 0 or less always pass
    Fight();
    for (int round = 1; round <= 3; ++round) {
        unit->GetFSMMachine().SetCurrentFSMState(S::WaitAttackState);
        StepWhileIn(*unit, S::WaitAttackState);
        EXPECT_EQ(Current(*unit), S::LinkAttackState);
        EXPECT_EQ(Entered(*unit, S::LinkAttackState), round);
    }
}

TEST_F(AttackStates, TheFullLoopAlternatesAttackAndWaitUntilTheEnemyFalls) {
    Fight();
    unit->GetFSMMachine().SetCurrentFSMState(S::AttackState);
    int attacks = 0;
    for (int step = 0; step < 2000 && Current(*unit) != S::IdleState; ++step) {
        const S before = Current(*unit);
        Step(*unit);
        if (before == S::AttackState && Current(*unit) != S::AttackState) ++attacks;
    }
    // 300 HP at 50 a hit: six attacks, and the wait after the sixth finds the enemy dead.
    EXPECT_EQ(Current(*unit), S::IdleState);
    EXPECT_EQ(attacks, 6);
    EXPECT_EQ(unit->shots.size(), 6u);
    EXPECT_LE(EnemyHp(), 0);
}

} // namespace
} // namespace garrison::testing
