// The opening states: Ready's pose, the choice of state 1 by side and battle type, the marches with their speed
// and forces, the tower wait, the invade waits, and what a march leaves behind when it is cut short.

#include "battle/units/opening_states.h"
#include "battle/units/steering.h"
#include "battle/units/stun_die_states.h"
#include "engine/layers.h"
#include "engine/reflect.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "log_capture.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace garrison::testing {
namespace {

using S = FSMStateID;
using T = FSMStateTranstion;

// Stands for the states that follow the opening: it only says that it was entered.
class Marker : public RoleState {
public:
    // Has the id-and-unit constructor that MakeState needs, so one class can fill several rows of
    // the table.
    Marker(FSMStateID id, RoleHandle unit) : RoleState(id, std::move(unit)) {}
    void Enter(RoleHandle) override {
        // The tests read curFsmStateId to learn where a unit ended up, so entering has to record
        // it.
        if (RoleControl* unit = Unit()) unit->curFsmStateId = ID();
    }
    // Does nothing, so a unit that reached a marker stays there and the opening's effects can be
    // examined undisturbed.
    void Excutor(RoleHandle) override {}
    void Exit(RoleHandle) override {}
};

// Fixture that puts the real opening, stun and death states next to markers. No unit moves by
// itself unless frames run, so most tests place a unit by hand and then step its machine.
class Opening : public UnitTest {
protected:
    // A soldier of `group` standing at `at`, under the object `parent`, with the clips, locomotion and steering
    // forces of a unit template, and the hero and soldier table's rows around state 1.
    Handle<BuBingSoliderControl> Soldier(int group, bool player, Vector3 at, const std::string& parent = "Group") {
        return Member<BuBingSoliderControl>(group, player, at, parent);
    }
    // Works for soldiers and heroes alike; the difference shows in which record supplies the
    // unit's own move speed.
    template <class C>
    Handle<C> Member(int group, bool player, Vector3 at, const std::string& parent = "Group") {
        // The parent's name is part of the input, because a march point of the same name is
        // preferred.
        Handle<SceneObject> holder = SceneObject::Create(parent);
        Handle<SceneObject> object = SceneObject::Create("Soldier", &holder->transform());
        object->layer = Layers::NameToLayer(player ? "Player" : "Enemy");
        object->transform().SetPosition(at);
        object->AddComponent<SpriteRenderer>();
        Handle<SpriteAnimator> animator = object->AddComponent<SpriteAnimator>();
        // Just the clips that the opening, the stun and the death ask for here. The states mirror
        // these diagonal clips instead of having one for each facing.
        for (const char* name : {"idle45-up", "idle45-down", "run45-up", "run45-down", "die45-down"}) {
            auto clip = std::make_shared<SpriteAnimationClip>();
            clip->name = name;
            clip->frames.resize(5);
            animator->library.push_back(clip);
        }
        Handle<LocomotionController> locomotion = object->AddComponent<LocomotionController>();
        locomotion->SetEnabled(false);
        // The same 0.6 as the soldier record's move speed, so a march at speed 1 and the return
        // from it both show.
        locomotion->maxSpeed = 0.6f;
        object->AddComponent<SteeringForSeek>();
        // This force and the one below are switched off during a march and back on after it, while
        // the seek force leads the unit to its point.
        object->AddComponent<SteeringForScatter>();
        object->AddComponent<SteeringForSectorObstacle>();
        Handle<SceneObject> dust = SceneObject::Create("Dust", &object->transform());
        dust->SetActive(false);

        Handle<C> unit = object->AddComponent<C>();
        unit->InitData(SideEntry(group, player));
        unit->locomotion = locomotion;
        unit->yanCenEffect = dust;
        // Drops the machine the unit already has, so that it is built anew from the rows below.
        unit->stateMachine = nullptr;
        // State 1, WaitAnimation, is missing here on purpose: InitAnimaState adds it. The marker
        // rows accept no transitions, so a unit leaves a marker by id only.
        const StateRow rows[] = {
            {S::ReadyState, MakeState<RoleReadyState>, {T::WaitAnimation, T::Die, T::TargetPosition, T::Dizziness}},
            {S::IdleState, MakeState<Marker>, {}},
            {S::WalkState, MakeState<Marker>, {}},
            {S::TargetPositionState, MakeState<Marker>, {}},
            {S::DieState, MakeState<RoleDieState>, {}},
            {S::DizzinessState, MakeState<RoleDizzinessState>, {T::Idle, T::Die, T::WaitAttack, T::TargetPosition}},
        };
        AddStates(*unit, rows);
        // Chooses state 1 from the unit's side and the battle type as they are now. A test must
        // therefore set the battle type before it creates the unit.
        InitAnimaState(*unit);
        scene->File(RoleHandle(unit));
        return unit;
    }
    // The tag tells who marches there: player units look for EnemyPoint and enemy units for
    // PlayerPoint.
    static Handle<SceneObject> Point(const std::string& name, const char* tag, Vector3 at) {
        Handle<SceneObject> point = SceneObject::Create(name);
        point->tag = tag;
        point->transform().SetPosition(at);
        return point;
    }
    // Ready is entered by id, but state 1 through its transition, so the table of Ready is
    // exercised as well.
    static void Start(RoleControl& unit) {
        unit.GetFSMMachine().SetCurrentFSMState(S::ReadyState);
        unit.GetFSMMachine().SetCurrentStateTransition(T::WaitAnimation);
    }
    // Updates the state machine without advancing engine frames. Positions stay as they were set,
    // and a countdown loses the same last frame delta on each step.
    static void Step(RoleControl& unit, int steps = 1) {
        for (int i = 0; i < steps; ++i)
            unit.GetFSMMachine().FSMStateUpdate();
    }
    static void MoveTo(RoleControl& unit, Vector3 at) { unit.transform().SetPosition(at); }
    static SpriteAnimator& Animator(RoleControl& unit) { return *unit.spriteAnim; }
    static bool Flipped(RoleControl& unit) { return unit.sprite->flipX; }
    template <class C>
    static bool Enabled(RoleControl& unit) {
        return unit.GetComponent<C>()->enabled();
    }
    // Must be called before the units are created, because the battle type is looked at while
    // their states are added.
    void Invade() { data->battleType = BattleType::Invade; }
};

TEST_F(Opening, StateOneIsChosenBySideAndBattleTypeAndEveryOneAcceptsDie) {
    struct Case {
        bool player;
        BattleType type;
        const TypeInfo* state;
        std::vector<T> accepts;
    };
    // PVE and Arena stand for the battles that are not invasions. Die is in every row, since a
    // unit can lose its HP before the fighting starts.
    const Case cases[] = {
        {true, BattleType::PVE, &ClassType<RolePlayerWaitAnimationState>(), {T::Idle, T::Die}},
        {true,
         BattleType::Invade,
         &ClassType<RoleInvadePlayerWaitState>(),
         {T::Idle, T::Walk, T::TargetPosition, T::Die}},
        {false, BattleType::Arena, &ClassType<RoleEnemyWaitAnimationState>(), {T::Idle, T::Die}},
        {false, BattleType::Invade, &ClassType<RoleInvadeEnemyWaitState>(), {T::Idle, T::Die}},
    };
    for (const Case& c : cases) {
        // Set ahead of the unit, whose state 1 depends on it.
        data->battleType = c.type;
        Handle<BuBingSoliderControl> unit = Soldier(0, c.player, {});
        auto state = unit->GetFSMMachine().GetFSMState(S::WaitAnimationState);
        ASSERT_TRUE(state);
        // Compares the dynamic type, so a base or sibling class in the slot would not pass.
        EXPECT_EQ(&DynamicTypeOf(state.get()), c.state) << c.state->name;
        std::vector<T> accepts;
        for (const auto& [transition, target] : state->FsmStateDict) {
            accepts.push_back(transition);
            EXPECT_EQ(static_cast<int>(target), static_cast<int>(transition));
        }
        EXPECT_EQ(accepts, c.accepts) << c.state->name;
    }
}

TEST_F(Opening, ReadyShowsEachSideItsIdlePose) {
    Handle<BuBingSoliderControl> player = Soldier(0, true, {});
    Handle<BuBingSoliderControl> enemy = Soldier(0, false, {});
    for (RoleControl* unit : {static_cast<RoleControl*>(player.Raw()), static_cast<RoleControl*>(enemy.Raw())}) {
        // Set to something other than Null so that the reset on entering Ready can be seen.
        unit->preActorDirectionId = ActorDirectionID::Left;
        unit->GetFSMMachine().SetCurrentFSMState(S::ReadyState);
        EXPECT_EQ(unit->curFsmStateId, S::ReadyState);
        EXPECT_EQ(unit->preActorDirectionId, ActorDirectionID::Null);
    }
    // The player side looks up and to the right, which is the up clip mirrored; the enemy side
    // looks down and to the left, which is the down clip as drawn.
    EXPECT_EQ(player->actorDirectionId, ActorDirectionID::RightUp);
    EXPECT_TRUE(Animator(*player).IsPlaying("idle45-up"));
    EXPECT_TRUE(Flipped(*player));
    EXPECT_EQ(enemy->actorDirectionId, ActorDirectionID::LeftDown);
    EXPECT_TRUE(Animator(*enemy).IsPlaying("idle45-down"));
    EXPECT_FALSE(Flipped(*enemy));

    // Stopped by hand; a single step of Ready has to start the clip again.
    Animator(*player).Stop();
    Step(*player);
    EXPECT_TRUE(Animator(*player).Playing()) << "Ready keeps its clip playing";
}

TEST_F(Opening, ThePlayerMarchesAtSpeedOneToItsPointAndTurnsIdleThreeAwayWithItsOwnSteering) {
    Point("P0", "EnemyPoint", {10, 0, 0});
    Point("P1", "EnemyPoint", {20, 5, 0});
    // Group 1, so the second of the two points is the goal. The start is off the origin, which
    // shows that the marched distance is measured from where the unit stood.
    Handle<BuBingSoliderControl> unit = Soldier(1, true, {1, 2, 0});
    Start(*unit);
    EXPECT_EQ(unit->curFsmStateId, S::WaitAnimationState);
    EXPECT_TRUE(Animator(*unit).IsPlaying("run45-up"));
    EXPECT_TRUE(Flipped(*unit));
    EXPECT_TRUE(unit->locomotion->enabled());
    EXPECT_EQ(unit->locomotion->maxSpeed, 1);
    EXPECT_TRUE(unit->yanCenEffect->activeSelf());
    EXPECT_EQ(unit->GetComponent<SteeringForSeek>()->targetPosition, (Vector3{20, 5, 0})) << "the point of group 1";
    EXPECT_FALSE(Enabled<SteeringForScatter>(*unit));
    EXPECT_FALSE(Enabled<SteeringForSectorObstacle>(*unit));

    // Battle distance: a vertical offset counts 1 / 0.7 times.
    MoveTo(*unit, {1, 2 + 2.09f, 0});
    // 2.09 / 0.7 is about 2.99, just short of 3.
    Step(*unit);
    EXPECT_EQ(unit->curFsmStateId, S::WaitAnimationState);
    // 2.11 / 0.7 is about 3.01, so the march is over although the plain distance is far below 3.
    MoveTo(*unit, {1, 2 + 2.11f, 0});
    Step(*unit);
    EXPECT_EQ(unit->curFsmStateId, S::IdleState);
    EXPECT_EQ(unit->locomotion->maxSpeed, 0.6f) << "the soldier record's own move speed";
    EXPECT_TRUE(Enabled<SteeringForScatter>(*unit));
    EXPECT_TRUE(Enabled<SteeringForSectorObstacle>(*unit));
    EXPECT_FALSE(unit->locomotion->enabled()) << "the march's movement ends with it";
    EXPECT_FALSE(unit->yanCenEffect->activeSelf());
}

// Both units are in group 0 and differ in their parent's name alone. Left has a point of its own;
// Right has none and falls back to the point of the group.
TEST_F(Opening, TheMarchPointNamedLikeTheUnitsParentWinsOverItsGroupsPoint) {
    Point("P0", "PlayerPoint", {-10, 0, 0});
    Point("Left", "PlayerPoint", {-20, 3, 0});
    Handle<BuBingSoliderControl> named = Soldier(0, false, {}, "Left");
    Handle<BuBingSoliderControl> plain = Soldier(0, false, {}, "Right");
    Start(*named);
    Start(*plain);
    EXPECT_EQ(named->GetComponent<SteeringForSeek>()->targetPosition, (Vector3{-20, 3, 0}));
    EXPECT_EQ(plain->GetComponent<SteeringForSeek>()->targetPosition, (Vector3{-10, 0, 0}));
}

TEST_F(Opening, WithoutAMarchPointTheUnitLogsOnceAndStartsWhereItStands) {
    Point("P0", "EnemyPoint", {10, 0, 0}); // only group 0 has one
    // Both sides are tried, because they look for different tags. Group 4 has no point under
    // either one.
    for (bool player : {true, false}) {
        // A fresh capture for each side, so the count of one is per unit.
        LogCapture log(Log::Level::Error);
        Handle<BuBingSoliderControl> unit = Soldier(4, player, {3, 3, 0});
        Start(*unit);
        // No step was taken: the unit passes from state 1 to Idle while it is still being started.
        EXPECT_EQ(unit->curFsmStateId, S::IdleState) << (player ? "player" : "enemy");
        EXPECT_FALSE(unit->locomotion->enabled());
        EXPECT_EQ(unit->locomotion->maxSpeed, 0.6f);
        EXPECT_EQ(log.Captured().size(), 1u);
        // The message names the tag that was searched, which tells whoever lays out a battle what
        // to add.
        EXPECT_TRUE(log.Contains(player ? "EnemyPoint" : "PlayerPoint"));
    }
}

// The march borrows the unit's speed and forces, so they must be given back on whichever way it
// ends, not just on arrival. Otherwise a stunned unit would later fight at march speed with its
// forces off.
TEST_F(Opening, AUnitStunnedOrKilledMidMarchGetsItsOwnSpeedAndForcesBackAndStops) {
    Point("P0", "EnemyPoint", {10, 0, 0});
    for (S cut : {S::DizzinessState, S::DieState}) {
        // The own speed is the hero record's for a hero (0.8) and the soldier group's for a soldier (0.6).
        for (bool hero : {true, false}) {
            Handle<RoleControl> unit = hero ? Handle<RoleControl>(Member<BuBingHeroControl>(0, true, {}))
                                            : Handle<RoleControl>(Member<BuBingSoliderControl>(0, true, {}));
            // Two different own speeds show that the value comes from the right record and is not
            // a constant.
            const float own = hero ? 0.8f : 0.6f;
            Handle<LocomotionController> locomotion = unit->locomotion;
            Start(*unit);
            ASSERT_TRUE(locomotion->enabled());
            // One of the three units of distance is covered, so the march is still running when it
            // is cut.
            MoveTo(*unit, {1, 0, 0});
            Step(*unit);
            unit->GetFSMMachine().SetCurrentFSMState(cut); // the buff engine's stun, or a death by id
            EXPECT_EQ(unit->curFsmStateId, cut);
            EXPECT_FALSE(locomotion->enabled());
            EXPECT_EQ(locomotion->maxSpeed, own);
            EXPECT_TRUE(Enabled<SteeringForScatter>(*unit));
            EXPECT_TRUE(Enabled<SteeringForSectorObstacle>(*unit));
            EXPECT_FALSE(unit->yanCenEffect->activeSelf());
            // Death has no way back, so the return to Idle is checked for the stun alone.
            if (cut == S::DieState) continue;
            // The stun ends into Idle; nothing of the march comes back.
            unit->GetFSMMachine().SetCurrentFSMState(S::IdleState);
            // Leaving the stun must not switch the march's movement on again.
            EXPECT_FALSE(locomotion->enabled());
            EXPECT_EQ(locomotion->maxSpeed, own);
        }
    }
}

// The same on the real locomotion, stepped like the driver does (every second frame).
TEST_F(Opening, OnTheRealLocomotionTheMarchEndsThreeAwayAndAStunStopsTheUnitWhereItIs) {
    Point("P0", "EnemyPoint", {20, 0, 0});
    for (bool stunned : {false, true}) {
        Handle<BuBingSoliderControl> unit = Soldier(0, true, {0, 0, 0});
        // Enough force to bring the unit near its march speed quickly, so where it stops depends
        // on the state and not on a slow start.
        unit->locomotion->maxForce = 10;
        unit->locomotion->isPlane = true;
        Start(*unit);
        // At most 450 frames, which is ten seconds. Three units at speed 1 take a little over
        // three, so the bound is reached only if the march fails to end.
        for (int frame = 0; frame < 45 * 10 && unit->curFsmStateId == S::WaitAnimationState; frame += 2) {
            Frames(2);
            Step(*unit);
            // Stunned at the first step that finds it past 1, well before the march's own end at
            // 3.
            if (stunned && unit->transform().position().x > 1)
                unit->GetFSMMachine().SetCurrentFSMState(S::DizzinessState);
        }
        const float x = unit->transform().position().x;
        if (stunned) {
            EXPECT_EQ(unit->curFsmStateId, S::DizzinessState);
            // A step of two frames at speed 1 covers 2 / 45, about 0.044, so the overshoot past 1
            // stays under 0.1.
            EXPECT_LT(x, 1.1f);
        } else {
            EXPECT_EQ(unit->curFsmStateId, S::IdleState);
            EXPECT_NEAR(x, 3, 0.1f);
        }
        // One more second, in which a locomotion left running would carry the unit visibly on. The
        // position is then compared exactly.
        Frames(45);
        EXPECT_EQ(unit->transform().position().x, x) << (stunned ? "stunned" : "idle") << ": the unit stands";
        EXPECT_EQ(unit->locomotion->maxSpeed, 0.6f);
        // Destroys the group object and with it the unit below, so the next round starts without
        // the old one.
        Destroy(&unit->sceneObject().transform().parent()->sceneObject());
        Frames(1);
    }
}

TEST_F(Opening, TheEnemyWaitsForTheLastTowerThenGlidesAShortWayInTheSameClip) {
    Point("P0", "PlayerPoint", {-10, 0, 0});
    Handle<BuBingSoliderControl> tower = Unit<BuBingSoliderControl>("Tower");
    // A list with one tower is enough to make the enemy wait. The test empties this same list
    // later.
    scene->SetTDRoleCtrls(std::make_shared<std::vector<RoleHandle>>(1, RoleHandle(tower)));
    Handle<BuBingSoliderControl> unit = Soldier(0, false, {5, 0, 0});
    Start(*unit);
    // The cast relies on state 1 of an enemy outside an invasion being this class, as the test of
    // the choice establishes.
    auto state = std::static_pointer_cast<RoleEnemyWaitAnimationState>(unit->GetFSMMachine().GetCurrentState());
    EXPECT_TRUE(state->isHaveTD);
    EXPECT_TRUE(Animator(*unit).IsPlaying("idle45-down"));
    EXPECT_FALSE(Flipped(*unit));
    EXPECT_FALSE(unit->locomotion->enabled());

    Frames(2); // a frame's game-time delta for the countdown
    const float delta = Time::deltaTime();
    ASSERT_GT(delta, 0);
    // Counted with the same subtraction the countdown uses, so float rounding falls the same way.
    // With 1/45 s per step, 0.1 s has about 0.011 left after four steps and runs out on the fifth.
    int period = 0; // steps until the countdown runs out
    for (float left = state->waitTime; left > 0; left -= delta)
        ++period;
    // One whole countdown with the tower standing: the look finds it, and the wait begins again.
    Step(*unit, period);
    EXPECT_TRUE(state->isHaveTD) << "towers stand";
    scene->TDRoleCtrls()->clear();
    // The list is already empty, but one step is still missing until the next look.
    Step(*unit, period - 1);
    EXPECT_TRUE(state->isHaveTD) << "the list is looked at only when the 0.1 s countdown runs out";
    Step(*unit);
    EXPECT_FALSE(state->isHaveTD);
    // The way after a tower wait is a tenth of the usual 3.
    EXPECT_EQ(state->moveDist, 0.3f);
    EXPECT_TRUE(unit->locomotion->enabled());
    EXPECT_EQ(unit->locomotion->maxSpeed, 1);
    EXPECT_TRUE(Animator(*unit).IsPlaying("idle45-down")) << "the clip is not changed";

    // 0.29 covered of 0.3, so the glide goes on; the 0.31 below ends it.
    MoveTo(*unit, {5 - 0.29f, 0, 0});
    Step(*unit);
    EXPECT_EQ(unit->curFsmStateId, S::WaitAnimationState);
    MoveTo(*unit, {5 - 0.31f, 0, 0});
    Step(*unit);
    EXPECT_EQ(unit->curFsmStateId, S::IdleState);
    EXPECT_EQ(unit->locomotion->maxSpeed, 0.6f);
    EXPECT_TRUE(Enabled<SteeringForScatter>(*unit));
}

TEST_F(Opening, AnEnemyWithoutTowersMarchesThreeAtOnceInItsRunClip) {
    Point("P0", "PlayerPoint", {-10, 0, 0});
    // Starting at 5 and marching 3 towards negative x, the unit should turn idle at 2.
    Handle<BuBingSoliderControl> unit = Soldier(0, false, {5, 0, 0});
    Start(*unit); // the scene has no tower list at all
    EXPECT_TRUE(Animator(*unit).IsPlaying("run45-down"));
    EXPECT_FALSE(Flipped(*unit));
    EXPECT_TRUE(unit->locomotion->enabled());
    EXPECT_EQ(unit->locomotion->maxSpeed, 1);
    EXPECT_EQ(unit->GetComponent<SteeringForSeek>()->targetPosition, (Vector3{-10, 0, 0}));
    // 2.9 covered, not enough yet; at 1.9 it is 3.1 and the march ends.
    MoveTo(*unit, {2.1f, 0, 0});
    Step(*unit);
    EXPECT_EQ(unit->curFsmStateId, S::WaitAnimationState);
    MoveTo(*unit, {1.9f, 0, 0});
    Step(*unit);
    EXPECT_EQ(unit->curFsmStateId, S::IdleState);
}

TEST_F(Opening, OnePlayerUnitComingCloseWakesTheWholeEnemyGroupAndNoOther) {
    Invade();
    Handle<BuBingSoliderControl> near = Soldier(2, false, {0, 0, 0});
    // 5 away from the player unit, so it does not notice anyone itself and can be woken only
    // through its group.
    Handle<BuBingSoliderControl> mate = Soldier(2, false, {8, 0, 0});
    Handle<BuBingSoliderControl> other = Soldier(3, false, {-20, 0, 0});
    Handle<BuBingSoliderControl> player = Soldier(0, true, {3, 0, 0});
    for (RoleControl* unit : {static_cast<RoleControl*>(near.Raw()), static_cast<RoleControl*>(mate.Raw()),
                              static_cast<RoleControl*>(other.Raw())})
        Start(*unit);
    EXPECT_TRUE(Animator(*near).IsPlaying("idle45-down"));
    EXPECT_TRUE(Flipped(*near));

    // The comparison is strict: at a distance of exactly 3 the enemy keeps waiting.
    Step(*near);
    Step(*other);
    EXPECT_EQ(near->curFsmStateId, S::WaitAnimationState) << "exactly 3 away is not close enough";
    MoveTo(*player, {2.99f, 0, 0});
    // This step only marks the group as going. The change to Idle comes with the next step of each
    // unit, so mates do not depend on the order in which they are updated.
    Step(*near);
    EXPECT_EQ(near->curFsmStateId, S::WaitAnimationState) << "the group goes on its next steps";
    for (RoleControl* unit : {static_cast<RoleControl*>(near.Raw()), static_cast<RoleControl*>(mate.Raw())}) {
        auto wait = std::static_pointer_cast<RoleInvadeEnemyWaitState>(unit->GetFSMMachine().GetCurrentState());
        // Set on the mate as well, although it has not been stepped so far.
        EXPECT_TRUE(wait->isGo);
        Step(*unit);
        EXPECT_EQ(unit->curFsmStateId, S::IdleState);
    }
    // Two steps, because one would mark it and the second would move it on.
    Step(*other, 2);
    EXPECT_EQ(other->curFsmStateId, S::WaitAnimationState) << "another group stays";
}

TEST_F(Opening, AnInvadePlayerUnitStandsUntilAnOrder) {
    Invade();
    Handle<BuBingSoliderControl> unit = Soldier(0, true, {});
    Start(*unit);
    EXPECT_TRUE(Animator(*unit).IsPlaying("idle45-up"));
    // Unlike the pose in Ready, the invasion's wait shows the same clip unmirrored.
    EXPECT_FALSE(Flipped(*unit));
    Step(*unit, 5);
    EXPECT_EQ(unit->curFsmStateId, S::WaitAnimationState);
    // Sent as a transition, so it works because this wait state accepts Walk, which the player's
    // march does not.
    unit->GetFSMMachine().SetCurrentStateTransition(T::Walk); // an order; this scene has no `isGo` to set
    EXPECT_EQ(unit->curFsmStateId, S::WalkState);
}

// The invade scene's flag is set by its reflected name; a registered bool field of the scene base shows the way.
TEST_F(Opening, ASceneFlagIsSetByItsReflectedNameAndOnlyWhenTheSceneHasIt) {
    // The plain base scene, which has no field called isGo, so the lookup by name can be seen to
    // fail.
    auto base = std::make_shared<BattleScene>();
    ASSERT_FALSE(base->ActivateActor);
    EXPECT_TRUE(SetSceneFlag(base, "ActivateActor"));
    EXPECT_TRUE(base->ActivateActor);
    // An unknown name, a field that is not a bool and a null scene all give false, so a caller may
    // try without knowing what kind of scene it has.
    EXPECT_FALSE(SetSceneFlag(base, "isGo"));
    EXPECT_FALSE(SetSceneFlag(base, "battleSystemData")) << "not a flag";
    EXPECT_FALSE(SetSceneFlag(nullptr, "isGo"));
}

TEST_F(Opening, AUnitWhoseHpRunsOutInItsOpeningStateDies) {
    // Group 0 takes the one point of its tag although the name does not match the parent. Without
    // a point the marching units would be Idle right after the start, and the check of the state
    // below would fail.
    Point("Far", "EnemyPoint", {9, 0, 0}); // the marches have somewhere to go
    Point("Far", "PlayerPoint", {-9, 0, 0});
    for (BattleType type : {BattleType::Invade, BattleType::PVE}) {
        data->battleType = type;
        for (bool player : {true, false}) {
            Handle<BuBingSoliderControl> unit = Soldier(0, player, {});
            Start(*unit);
            ASSERT_EQ(unit->curFsmStateId, S::WaitAnimationState);
            // One more than the HP left, so the blow kills whatever the record's maximum is.
            unit->CalculateSkillDamage(unit->HeroInfo->Hp() + 1, HPType::Sub, RoleHandle(), nullptr);
            // No step in between: the damage itself sends Die, and the opening state has to accept
            // it at once.
            EXPECT_EQ(unit->curFsmStateId, S::DieState) << (player ? "player " : "enemy ") << static_cast<int>(type);
            EXPECT_TRUE(unit->isDied);
        }
    }
}

} // namespace
} // namespace garrison::testing
