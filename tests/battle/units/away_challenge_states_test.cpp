// The states the game makes for itself: the retreat, the challenge's budgeted wait and the challenge walk's
// target choice, and that the game can make them and hand them to a unit's machine.

#include "attack_fixture.h"
#include "battle/core/battle_scene_control.h"
#include "battle/units/away_challenge_states.h"
#include "battle/units/steering.h"
#include "engine/reflect.h"
#include "log_capture.h"
#include "scripthost/script_host_manager.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace garrison::testing {
namespace {

using T = FSMStateTranstion;
using S = FSMStateID;

// The retreat is not in the machine's table: each test hands it over with SetForcedState, and
// every state in the table is a marker. The retreat's id is Null, so Current() gives Null while it
// runs, and the tests compare the state pointer itself where they must tell it from no state at
// all.
class AwayStates : public AttackTest {
protected:
    void SetUp() override {
        AttackTest::SetUp();
        unit = Fighter("Runner", true, {0, 2, 0});
        // Entering the retreat writes its point into this component, so it has to be on the unit
        // before Retreat() is called.
        seek = unit->sceneObject().AddComponent<SteeringForSeek>();
        // Standing still unless a test moves the unit itself.
        Handle<LocomotionController> locomotion = unit->sceneObject().AddComponent<LocomotionController>();
        locomotion->maxForce = 1;
        // The retreat enables the locomotion on entry. A top speed of zero keeps the unit in place
        // even then, so the positions a test sets are the ones the retreat measures.
        locomotion->maxSpeed = 0;
        locomotion->SetEnabled(false);
        unit->locomotion = locomotion;
        Machine(*unit, {});
        away = std::make_shared<RoleAwayState>();
    }
    // The point is set before the state is forced: entry already reads it for the steering target,
    // the facing and needDistance.
    void Retreat(Vector3 to) {
        away->targetPos = to;
        unit->GetFSMMachine().SetForcedState(away);
    }

    Handle<ShootingSoldier> unit;
    Handle<SteeringForSeek> seek;
    std::shared_ptr<RoleAwayState> away;
};

TEST_F(AwayStates, TheRetreatSteersToItsPointAndEndsInIdleOnceFarEnoughFromItsStart) {
    // It ends when the unit has gone needDistance - 0.1 from where it started, in any direction.
    struct Case {
        Vector3 stop;
        bool ends;
    };
    // The point is 5 away, so the retreat ends 4.9 from the start: 4.85 is short of that and 4.95
    // is past it. The stop at -4.95 is nearly 10 from the point and still ends it, because only
    // the distance from the start counts.
    for (const Case& c : {Case{{4.85f, 2, 0}, false}, Case{{4.95f, 2, 0}, true}, Case{{-4.95f, 2, 0}, true}}) {
        SCOPED_TRACE(::testing::Message() << c.stop.x);
        unit->transform().SetPosition({0, 2, 0});
        // The marker writes WaitAttackState into curFsmStateId, so the Null expected below can
        // only come from entering the retreat. This also takes the machine out of a retreat that
        // the case before left running.
        unit->GetFSMMachine().SetCurrentFSMState(S::WaitAttackState);
        Retreat({5, 2, 0});
        EXPECT_EQ(unit->curFsmStateId, S::Null) << "the state reports no id of its own";
        EXPECT_EQ(seek->targetPosition, Vector3(5, 2, 0));
        EXPECT_TRUE(unit->locomotion->enabled());
        EXPECT_EQ(away->needDistance, 5);
        EXPECT_EQ(away->orginPos, Vector3(0, 2, 0));
        EXPECT_EQ(unit->actorDirectionId, ActorDirectionID::Right);
        EXPECT_TRUE(unit->spriteAnim->IsPlaying("run180"));
        EXPECT_TRUE(unit->sprite->flipX);

        // Nothing has been covered yet, so this step must not end the retreat. It does set the
        // depth: height 2 gives z 0.2, although the unit was placed at z 0.
        Step(*unit);
        EXPECT_EQ(unit->GetFSMMachine().GetCurrentState(), away);
        EXPECT_EQ(unit->transform().position().z, 0.2f) << "the depth follows the height";
        unit->transform().SetPosition(c.stop);
        Step(*unit);
        EXPECT_EQ(Current(*unit), c.ends ? S::IdleState : S::Null);
        if (c.ends) EXPECT_EQ(unit->GetFSMMachine().GetPreState(), away);
    }
    EXPECT_TRUE(unit->locomotion->enabled()) << "leaving changes nothing for the next state";
}

// Here the locomotion really moves the unit. From (0, -4) to (-4, -1) is 4 across and 3 up, a
// plain distance of 5, so the retreat is due to end after 4.9.
TEST_F(AwayStates, TheSeekSteeringCarriesTheUnitToItsPointAndTheRetreatEndsThere) {
    Handle<ShootingSoldier> mover = Fighter("Mover", true, {0, -4, 0});
    Handle<SteeringForSeek> steer = mover->sceneObject().AddComponent<SteeringForSeek>();
    steer->maxSpeed = 3;
    // Less than the 0.1 by which the retreat ends early: a unit resting 0.05 before its point has
    // gone 4.95, which is enough. With a larger stop distance it could come to rest before the
    // retreat's end and never reach Idle.
    steer->stopDistance = 0.05f;
    steer->YRate = BattleSystemManager::YRate();
    Handle<LocomotionController> locomotion = mover->sceneObject().AddComponent<LocomotionController>();
    locomotion->maxSpeed = 3;
    locomotion->maxForce = 20;
    locomotion->isPlane = true;
    locomotion->SetEnabled(false);
    mover->locomotion = locomotion;
    Machine(*mover, {});
    // The helper Retreat() forces the state on the fixture's own unit, so for this one the point
    // and the forced state are given by hand.
    away->targetPos = {-4, -1, 0};
    mover->GetFSMMachine().SetForcedState(away);
    // Null is the id the running retreat reports, so this steps until Idle takes over. The limit
    // of 500 lets a retreat that never arrives fail the test instead of hanging it.
    const int steps = StepWhileIn(*mover, S::Null, 500);
    EXPECT_EQ(Current(*mover), S::IdleState);
    // 5 at 3 a second is about 1.7 s of game time, some 40 steps with the acceleration.
    EXPECT_LT(steps, 200);
    const Vector3 at = mover->transform().position();
    // Ending at 4.9 of 5 leaves up to 0.1 to the point; the small addition is for rounding.
    EXPECT_LT(glm::length(Vector2(at.x, at.y) - Vector2(-4, -1)), 0.1f + 1e-4f);
}

TEST_F(AwayStates, APointWithinReachIsNotFacedAndOneWithinATenthEndsAtTheFirstStep) {
    // A facing that a point to the right would not give, so any turn on entry would show.
    unit->actorDirectionId = ActorDirectionID::LeftUp;
    // The message is logged on entry, so the capture has to start before Retreat().
    LogCapture log(Log::Level::Error);
    Retreat({0.05f, 2, 0});
    EXPECT_TRUE(log.Contains("到达终点???"));
    EXPECT_EQ(unit->actorDirectionId, ActorDirectionID::LeftUp);
    // needDistance is 0.05, and 0.05 - 0.1 is below zero: having gone no distance at all is
    // already enough.
    Step(*unit);
    EXPECT_EQ(Current(*unit), S::IdleState);
}

TEST_F(AwayStates, WithoutAnIdleStateTheRetreatWaitsInsteadOfLeavingTheUnitStateless) {
    Handle<ShootingSoldier> other = Fighter("Stray", true, {0, 8, 0});
    Machine(*other, {});
    // Machine() has just added a marker for Idle, so it is taken out again. The point 0.05 away
    // makes the end due at the first step, and only the missing Idle state can then hold the
    // retreat.
    other->GetFSMMachine().DeleteFSMState(S::IdleState);
    away->targetPos = {0.05f, 8, 0};
    other->GetFSMMachine().SetForcedState(away);
    Step(*other);
    EXPECT_EQ(other->GetFSMMachine().GetCurrentState(), away);
}

// Everything here goes through reflection by name, as a script call would: constructor, field and
// machine methods. The results are then read on the native unit, which shows that the machine
// value refers to the unit's own machine and not to a copy.
TEST_F(AwayStates, TheGameMakesTheStatesByNameAndHandsThemToAUnitsMachine) {
    const TypeInfo* type = TypeInfo::Find("BattleSystemMachine.RoleAwayState");
    ASSERT_NE(type, nullptr);
    Value made = type->FindMethod(".ctor", 0)->Invoke(Value(), {});
    // Set before SetForcedState for the same reason as in Retreat(): entry reads the point.
    type->FindField("targetPos")->Set(made, ToValue(Vector3(6, 2, 0)));
    const TypeInfo* machineType = TypeInfo::Find(typeid(FSMStateManager<RoleControl>));
    ASSERT_NE(machineType, nullptr);
    Value machine = ToValue(unit->stateMachine);
    Value args[] = {made};
    machineType->FindMethod("SetForcedState", 1)->Invoke(machine, args);
    EXPECT_EQ(seek->targetPosition, Vector3(6, 2, 0));
    EXPECT_EQ(unit->GetFSMMachine().GetCurrentState()->ID(), S::Null);

    for (const char* name : {"BattleSystemMachine.RoleChallengWaitAttckState",
                             "BattleSystemMachine.RoleChallengWalkState", "BattleSystemMachine.RoleWaitAtkState"}) {
        SCOPED_TRACE(name);
        const TypeInfo* state = TypeInfo::Find(name);
        ASSERT_NE(state, nullptr);
        // The two-argument constructor takes the id and the unit. The walk state is made under the
        // wait's id as well, since a state reports whatever id it was constructed with.
        Value made2[] = {ToValue(S::WaitAttackState), ToValue(RoleHandle(unit))};
        Value object = state->FindMethod(".ctor", 2)->Invoke(Value(), made2);
        Value add[] = {ToValue(S::WaitAttackState), object};
        // The slot is already filled, first by the marker and then by the state of the round
        // before, so it is emptied before each add. The span passes only the id, the first element
        // of the array that AddFSMState then takes whole.
        machineType->FindMethod("DeleteFSMState", 1)->Invoke(machine, std::span<Value>(add, 1));
        machineType->FindMethod("AddFSMState", 2)->Invoke(machine, add);
        EXPECT_EQ(unit->GetFSMMachine().GetFSMState(S::WaitAttackState)->ID(), S::WaitAttackState);
    }
}

// The challenge wait runs for real, and all it can lead to are markers. A decided attack is
// therefore only counted, and the test itself sends the unit back into the wait for the next
// round.
class ChallengeStates : public AttackTest {
protected:
    void SetUp() override {
        AttackTest::SetUp();
        unit = Fighter("Challenger", true, {0, 0, 0});
        enemy = Fighter("Rival", false, {1, 0, 0});
        Target(*unit, *enemy);
        Machine(*unit, {{S::WaitAttackState,
                         MakeState<RoleChallengWaitAttckState>,
                         {T::Die, T::Idle, T::Walk, T::Attack, T::LinkAttack}}});
        wait = StateOf<RoleChallengWaitAttckState>(*unit, S::WaitAttackState);
        // Counts the calls, so that a test can tell one callback from several.
        wait->stopAction = [this] { ++stopped; };
    }
    // Enters the wait and steps until its countdown has run out once.
    void OneWait() {
        unit->GetFSMMachine().SetCurrentFSMState(S::WaitAttackState);
        Step(*unit);
        // There are two ways out. A decision changes the state; with the budget spent the state
        // stays, and the countdown at or below zero is what ends the loop.
        while (wait->attTime > 0 && Current(*unit) == S::WaitAttackState)
            Step(*unit);
    }
    float HeroAttack() const { return unit->HeroInfo->HeroProperty->Attack; }

    Handle<ShootingSoldier> unit;
    Handle<ShootingSoldier> enemy;
    std::shared_ptr<RoleChallengWaitAttckState> wait;
    int stopped = 0;
};

TEST_F(ChallengeStates, ABudgetOfThreeAttacksThenTheCallbackOnceAndTheAttackRestored) {
    const float original = HeroAttack();
    // The state has been made but not entered, so the attack value was taken at construction. The
    // bonus has to be added after that, or it would be kept as the value to restore.
    EXPECT_EQ(wait->oldAttack, original) << "a soldier's record shares its hero's";
    unit->HeroInfo->HeroProperty->Attack = original + 500; // a challenge bonus, undone at the end
    wait->surpAttackNum = 3;
    for (int attack = 1; attack <= 3; ++attack) {
        OneWait();
        EXPECT_EQ(Current(*unit), S::AttackState);
        EXPECT_EQ(Entered(*unit, S::AttackState), attack);
        EXPECT_EQ(wait->surpAttackNum, 3 - attack);
        EXPECT_EQ(stopped, 0);
    }
    // The fourth wait finds the budget at 0 and takes it to -1: that is the step that calls back
    // and restores the attack.
    OneWait();
    EXPECT_EQ(Current(*unit), S::WaitAttackState) << "no attack is left: the state stays";
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(HeroAttack(), original);
    EXPECT_EQ(wait->surpAttackNum, -1);
    // A value different from both the original and the bonus, so a second restoring would show.
    // The two steps below go on counting, from -1 to -3, without a new wait.
    unit->HeroInfo->HeroProperty->Attack = original + 7;
    Step(*unit);
    Step(*unit);
    EXPECT_EQ(wait->surpAttackNum, -3);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(HeroAttack(), original + 7) << "restored once only";
    EXPECT_EQ(Entered(*unit, S::AttackState), 3);
}

TEST_F(ChallengeStates, ABudgetOfNoneEndsAfterTheFirstWaitWithoutAttacking) {
    wait->surpAttackNum = 0;
    wait->stopAction = nullptr; // an unset callback is skipped
    // Moves the attack away from the stored value; otherwise the restoring could not be seen.
    unit->HeroInfo->HeroProperty->Attack += 1;
    OneWait();
    EXPECT_EQ(Current(*unit), S::WaitAttackState);
    EXPECT_EQ(Entered(*unit, S::AttackState), 0);
    EXPECT_EQ(HeroAttack(), wait->oldAttack);
}

TEST_F(ChallengeStates, TheWaitLeavesLikeTheNormalOneForReachLossLinkAndDeath) {
    wait->surpAttackNum = 10;
    // Reach plus 0.31 is just over the tolerance of 0.3, as in the normal wait's reach test.
    enemy->transform().SetPosition({unit->atkDist + 0.31f, 0, 0});
    OneWait();
    EXPECT_EQ(Current(*unit), S::WalkState);

    enemy->transform().SetPosition({1, 0, 0});
    unit->HeroInfo->BuffProperty->SetLinkAtk(true);
    OneWait();
    EXPECT_EQ(Current(*unit), S::LinkAttackState);

    // The link buff is still on: a dead enemy is decided before the link attack.
    enemy->HeroInfo->SetHp(0);
    OneWait();
    EXPECT_EQ(Current(*unit), S::IdleState);

    unit->GetFSMMachine().SetCurrentFSMState(S::WaitAttackState);
    unit->HeroInfo->SetHp(0);
    // A single step, long before the countdown is out: death does not wait for it.
    Step(*unit);
    EXPECT_EQ(Current(*unit), S::DieState);
    // Of the four rounds, walk, idle and die cost nothing and the link attack costs one: 10
    // becomes 9.
    EXPECT_EQ(wait->surpAttackNum, 9) << "only attack decisions spend the budget";
}

// The walk state is never entered here. The tests call its choice directly and change the scene
// control's state, which decides whether units in Ready count.
class ChallengeWalk : public AttackTest {
protected:
    void SetUp() override {
        AttackTest::SetUp();
        unit = Fighter("Walker", true, {0, 0, 0});
        Machine(*unit, {{S::WalkState, MakeState<RoleChallengWalkState>, {T::Idle}}});
        walk = StateOf<RoleChallengWalkState>(*unit, S::WalkState);
        Handle<SceneObject> control = SceneObject::Create("BattleSceneControl");
        // The control is not handed to the walk state; being in the scene is enough for the choice
        // to follow its curFsmStateId.
        sceneControl = control->AddComponent<BattleSceneControl>();
    }
    Handle<ShootingSoldier> unit;
    std::shared_ptr<RoleChallengWalkState> walk;
    Handle<BattleSceneControl> sceneControl;
};

// The unit itself is in the list at distance 0, so it would win if it were not skipped.
TEST_F(ChallengeWalk, ChoosesTheNearestOtherUnitByBattleDistanceSkippingUnitsStillInReady) {
    Handle<ShootingSoldier> ready = Fighter("Ready", false, {0.5f, 0, 0});
    ready->curFsmStateId = S::ReadyState;
    // 2.5 / 0.7 is about 3.57, so this unit loses to those at 3, although it is nearer by plain
    // distance.
    Handle<ShootingSoldier> above = Fighter("Above", false, {0, 2.5f, 0}); // plain 2.5, battle 2.5 / 0.7
    Handle<ShootingSoldier> right = Fighter("Right", false, {3, 0, 0});
    Handle<ShootingSoldier> left = Fighter("Left", false, {-3, 0, 0});
    auto list =
        std::make_shared<std::vector<RoleHandle>>(std::vector<RoleHandle>{RoleHandle(unit), ready, above, right, left});

    sceneControl->curFsmStateId = S::PlayingState;
    EXPECT_EQ(walk->FindRecentlyRole(list), RoleHandle(right)) << "the first of equally near units";
    sceneControl->curFsmStateId = S::ReadyState;
    EXPECT_EQ(walk->FindRecentlyRole(list), RoleHandle(ready)) << "while the whole battle is in Ready";
    EXPECT_FALSE(walk->FindRecentlyRole(nullptr));
    EXPECT_FALSE(walk->FindRecentlyRole(std::make_shared<std::vector<RoleHandle>>()));

    // Its choice replaces the walk state's through the virtual slot, over the other side's list.
    scene->SetenemyRoles(list);
    // Back to Playing, or the unit in Ready at 0.5 would be chosen again.
    sceneControl->curFsmStateId = S::PlayingState;
    // SelectTarget is called through the base class, so the result is Right only if the base
    // reaches the challenge's own choice.
    RoleWalkState& asWalk = *walk;
    EXPECT_EQ(asWalk.SelectTarget(), RoleHandle(right));
}

#ifdef GARRISON_UNIT_STATES_FIXTURE
// Built only when the path of a game assembly is defined; its code then makes the states that the
// tests above make natively.
class UnitStatesWithGame : public AttackTest {
protected:
    void SetUp() override {
        AttackTest::SetUp();
        ScriptHostManager::InstanceAppDomain(ReadBytes(GARRISON_UNIT_STATES_FIXTURE),
                                             ReadBytes(std::string(GARRISON_UNIT_STATES_FIXTURE) + ".mdb"));
        Game("Reset");
    }
    // The reverse of SetUp: the script host goes first, then the scene it was started on.
    void TearDown() override {
        ScriptHostManager::Reset();
        AttackTest::TearDown();
    }
    // Calls a method of the game's UnitStatesGame class by name, as an invoke stack of one step,
    // and gives back what it returned.
    static Value Game(const std::string& method, std::vector<Value> args = {}) {
        auto steps =
            std::array{InvokeStack{.Name = method, .param = std::make_shared<std::vector<Value>>(std::move(args))}};
        return ScriptHostManager::Invoke(std::string_view("UnitStatesGame"), steps);
    }
};

// The game makes the states; the machine's calls that hand them over are the native ones it reaches by name.
TEST_F(UnitStatesWithGame, TheGameMakesItsStatesAndTheUnitsMachineRunsThem) {
    // The plain soldier is enough: the attack state is a marker, so no shot is launched that would
    // need recording.
    Handle<BuBingSoliderControl> unit = Fighter<BuBingSoliderControl>("Challenger", true, {0, 2, 0});
    Handle<SteeringForSeek> seek = unit->sceneObject().AddComponent<SteeringForSeek>();
    Handle<BuBingSoliderControl> enemy = Fighter<BuBingSoliderControl>("Rival", false, {1, 2, 0});
    Machine(*unit, {});
    FSMStateManager<RoleControl>& machine = unit->GetFSMMachine();
    const Value self = ToValue(RoleHandle(unit));
    using State = std::shared_ptr<FSMState<RoleControl>>;

    // The game's value converts to the base state type first; the cast then shows that the object
    // behind it is the native retreat.
    auto away =
        std::dynamic_pointer_cast<RoleAwayState>(FromValue<State>(Game("Retreat", {ToValue(5.0f), ToValue(2.0f)})));
    ASSERT_TRUE(away);
    machine.SetForcedState(away);
    EXPECT_EQ(machine.GetCurrentState(), away);
    EXPECT_EQ(seek->targetPosition, Vector3(5, 2, 0));

    Target(*unit, *enemy);
    const Value made = Game("Challenge", {self, ToValue(1)});
    auto wait = std::dynamic_pointer_cast<RoleChallengWaitAttckState>(FromValue<State>(made));
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->surpAttackNum, 1);
    // Machine() put a marker under this id, which has to go before the game's state can take its
    // place.
    machine.DeleteFSMState(S::WaitAttackState);
    machine.AddFSMState(S::WaitAttackState, wait);
    machine.SetCurrentFSMState(S::WaitAttackState);
    StepWhileIn(*unit, S::WaitAttackState);
    EXPECT_EQ(Current(*unit), S::AttackState) << "by the table the game gave the state";
    EXPECT_EQ(Game("BudgetLeft", {made}).AsInt(), 0);
    machine.SetCurrentFSMState(S::WaitAttackState);
    // With the budget at 0 the state is not left, so StepWhileIn would run to its limit; the loop
    // watches the game's counter instead. A soldier's wait of 1.4 s takes about 63 steps, well
    // within 200.
    for (int step = 0; step < 200 && Game("Stops").AsInt() == 0; ++step)
        Step(*unit);
    EXPECT_EQ(Game("Stops").AsInt(), 1) << "the game's callback ends the challenge";
    EXPECT_EQ(Current(*unit), S::WaitAttackState);

    // The walk state chooses from the other side's list, so the rival must be in it before the
    // game asks for a target.
    scene->SetenemyRoles(std::make_shared<std::vector<RoleHandle>>(std::vector<RoleHandle>{RoleHandle(enemy)}));
    const Value walk = Game("ChallengeWalk", {self});
    EXPECT_TRUE(std::dynamic_pointer_cast<RoleChallengWalkState>(FromValue<State>(walk)));
    EXPECT_EQ(FromValue<RoleHandle>(Game("ChallengeTarget", {walk})), RoleHandle(enemy));
}
#endif

} // namespace
} // namespace garrison::testing
