// The idle and walk states: the target search and its countdown, the chase along a path to the enemy's attack
// slot, the checks for a preferred enemy and a clear line, arrival, the shared paths of an ordered group, and a
// unit without a path, which dies.

#include "battle/core/battle_system_control.h"
#include "battle/core/buff_property.h"
#include "battle/units/a_star.h"
#include "battle/units/idle_walk_states.h"
#include "battle/units/role_order.h"
#include "battle/units/steering.h"
#include "battle/units/target_position_state.h"
#include "engine/layers.h"
#include "engine/physics/collider2d.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "log_capture.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace garrison::testing {
namespace {

using T = FSMStateTranstion;

// Stands for the states these tests do not drive (attack, link attack, death, stun): counts its entries.
class Marker : public RoleState {
public:
    Marker(FSMStateID id, RoleHandle unit) : RoleState(id, std::move(unit)) {}
    void Enter(RoleHandle) override {
        ++entered;
        if (RoleControl* unit = Unit()) unit->curFsmStateId = ID();
    }
    void Excutor(RoleHandle) override {}
    void Exit(RoleHandle) override {}
    int entered = 0;
};

// The hero and soldier rows of the states built here, with their accepted transitions.
const std::vector<StateRow>& Rows() {
    static const std::vector<StateRow> rows{
        {FSMStateID::IdleState, MakeState<RoleIdleState>, {T::Die, T::Walk, T::TargetPosition, T::Dizziness}},
        {FSMStateID::WalkState,
         MakeState<RoleWalkState>,
         {T::Attack, T::Die, T::Idle, T::LinkAttack, T::TargetPosition, T::Dizziness}},
        {FSMStateID::AttackState, MakeState<Marker>, {}},
        {FSMStateID::LinkAttackState, MakeState<Marker>, {}},
        {FSMStateID::TargetPositionState, MakeState<RoleTargetPositionState>, {T::Die, T::Idle, T::Walk, T::Dizziness}},
        {FSMStateID::DieState, MakeState<Marker>, {}},
        {FSMStateID::DizzinessState, MakeState<Marker>, {}},
    };
    return rows;
}

const char* const kClips[] = {"idleup", "idledown", "idle180", "idle45-up", "idle45-down",
                              "runup",  "rundown",  "run180",  "run45-up",  "run45-down"};

class IdleAndWalk : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        data->battleType = BattleType::PVE;
    }

    // A soldier standing at `at`, reach 1 + 0.2, with its seek, a locomotion that cannot move it (the tests move
    // units by hand), a dust effect, its clips, and the states above.
    Handle<BuBingSoliderControl> Soldier(const std::string& name, Vector2 at, bool player, int index) {
        Handle<BuBingSoliderControl> unit = Unit<BuBingSoliderControl>(name, {at.x, at.y, 0});
        SceneObject& object = unit->sceneObject();
        object.layer = Layers::NameToLayer(player ? "Player" : "Enemy");
        auto record = std::make_shared<PersonProperty>();
        record->AcotrType = ActorType::Soldier;
        record->IsPlayer = player;
        record->Group = 0;
        record->SoliderProperty = std::make_shared<SoliderProperty>();
        record->SoliderProperty->Hp = record->SoliderProperty->MaxHP = 100;
        unit->HeroInfo = record;
        unit->Index = index;
        unit->atkDist = 1;
        unit->roleSize = 0.2f;

        unit->sprite = object.AddComponent<SpriteRenderer>();
        Handle<SpriteAnimator> animator = object.AddComponent<SpriteAnimator>();
        for (const char* clipName : kClips) {
            auto clip = std::make_shared<SpriteAnimationClip>();
            clip->name = clipName;
            clip->frames.resize(4);
            animator->library.push_back(clip);
        }
        unit->spriteAnim = animator;

        Handle<LocomotionController> locomotion = object.AddComponent<LocomotionController>();
        locomotion->isPlane = true;
        locomotion->maxForce = 1; // and no speed: only the tests move units
        locomotion->SetEnabled(false);
        unit->locomotion = locomotion;
        Handle<SteeringForSeek> seek = object.AddComponent<SteeringForSeek>();
        seek->YRate = BattleSystemManager::YRate();
        seek->stopDistance = unit->atkDist + unit->roleSize;
        seek->m_vehicle = locomotion;
        Handle<SceneObject> dust = SceneObject::Create("dust", &unit->transform());
        dust->SetActive(false);
        unit->yanCenEffect = dust;

        unit->stateMachine = nullptr;
        AddStates(*unit, Rows());
        scene->File(RoleHandle(unit));
        return unit;
    }

    // A wall collider on the layer "Wall", on a child "collider" of an object `owner`; the grid is rescanned.
    static Handle<SceneObject> Wall(const std::string& owner, Vector2 centre, Vector2 size) {
        Handle<SceneObject> holder = SceneObject::Create(owner);
        Handle<SceneObject> child = SceneObject::Create("collider", &holder->transform());
        child->layer = Layers::NameToLayer("Wall");
        child->transform().SetPosition({centre.x, centre.y, 0});
        child->AddComponent<BoxCollider2D>()->SetSize(size);
        AStar::Instance().FlushMapWall();
        return holder;
    }

    static FSMStateID Current(RoleControl& unit) {
        auto state = unit.GetFSMMachine().GetCurrentState();
        return state ? state->ID() : FSMStateID::Null;
    }
    template <class S>
    static std::shared_ptr<S> State(RoleControl& unit, FSMStateID id) {
        return std::dynamic_pointer_cast<S>(unit.GetFSMMachine().GetFSMState(id));
    }
    static std::shared_ptr<RoleWalkState> Walk(RoleControl& unit) {
        return State<RoleWalkState>(unit, FSMStateID::WalkState);
    }
    static std::shared_ptr<RoleIdleState> Idle(RoleControl& unit) {
        return State<RoleIdleState>(unit, FSMStateID::IdleState);
    }
    static int Entered(RoleControl& unit, FSMStateID id) { return State<Marker>(unit, id)->entered; }
    static SteeringForSeek& Seek(RoleControl& unit) { return *unit.GetComponent<SteeringForSeek>(); }
    static Handle<Transform> TransformOf(RoleControl& unit) { return Handle<Transform>(&unit.transform()); }

    // One step of the unit as the battle driver makes it: every second frame.
    static void Step(RoleControl& unit) {
        Frames(2);
        unit.OnUpdate();
    }
    // Steps for about `seconds` of game time.
    static void StepFor(RoleControl& unit, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 45 / 2); ++i)
            Step(unit);
    }
    static void MoveTo(RoleControl& unit, Vector3 p) { unit.transform().SetPosition({p.x, p.y, 0}); }
    // Out of the scene's lists and gone.
    void Drop(std::initializer_list<RoleControl*> units) {
        for (RoleControl* unit : units) {
            scene->RemoveBattleActor(RoleHandle(unit));
            DestroyImmediate(&unit->sceneObject());
        }
    }
};

// ---- Idle ----

TEST_F(IdleAndWalk, IdleFindsItsEnemyFacesItAndSetsOffOnItsFirstStep) {
    Handle<BuBingSoliderControl> me = Soldier("Me", {0, 5}, true, 1);
    Handle<BuBingSoliderControl> foe = Soldier("Foe", {3, 5}, false, 1);
    me->GetFSMMachine().SetCurrentFSMState(FSMStateID::IdleState);
    EXPECT_EQ(me->curFsmStateId, FSMStateID::IdleState);
    EXPECT_EQ(me->attackTarget, TransformOf(*foe)); // the soldier of the same number
    EXPECT_EQ(me->actorDirectionId, ActorDirectionID::Right);
    EXPECT_TRUE(me->spriteAnim->IsPlaying("idle180"));
    EXPECT_TRUE(me->sprite->flipX);

    Step(*me);
    ASSERT_EQ(Current(*me), FSMStateID::WalkState);
    EXPECT_EQ(me->curFsmStateId, FSMStateID::WalkState);
    std::shared_ptr<RoleWalkState> walk = Walk(*me);
    EXPECT_EQ(walk->enemyCtl, RoleHandle(foe));
    // Nothing in the way: the path is the straight segment, and its only leg ends at the enemy within reach.
    ASSERT_TRUE(walk->astarPath);
    EXPECT_EQ(walk->astarPath->listPos, (std::vector<Vector2>{{0, 5}, {3, 5}}));
    EXPECT_EQ(me->targetPos, Vector3(3, 5, 0));
    EXPECT_EQ(Seek(*me).targetPosition, Vector3(3, 5, 0));
    EXPECT_FLOAT_EQ(Seek(*me).stopDistance, 1.2f);
    EXPECT_TRUE(me->locomotion->enabled());
    EXPECT_TRUE(me->yanCenEffect->activeSelf());
    EXPECT_TRUE(me->spriteAnim->IsPlaying("run180"));

    // Leaving the walk stops the unit and hides its dust.
    me->GetFSMMachine().SetCurrentStateTransition(T::Idle);
    EXPECT_FALSE(me->locomotion->enabled());
    EXPECT_FALSE(me->yanCenEffect->activeSelf());
}

// Counts the scene's target searches.
class CountingScene : public UnitScene {
public:
    RoleHandle SelectTarget(RoleHandle role) override {
        ++searches;
        return UnitScene::SelectTarget(std::move(role));
    }
    int searches = 0;
};

TEST_F(IdleAndWalk, AnIdleUnitWithoutEnemiesSearchesEachTimeItsCountdownOfStepDeltasRunsOut) {
    auto counting = std::make_shared<CountingScene>();
    counting->battleSystemMgr = manager;
    counting->battleSystemData = data;
    manager->battleScene = counting;
    scene = counting;
    Handle<BuBingSoliderControl> me = Soldier("Me", {0, 5}, true, 1);
    me->actorDirectionId = ActorDirectionID::Left;

    me->GetFSMMachine().SetCurrentFSMState(FSMStateID::IdleState);
    EXPECT_EQ(counting->searches, 1);
    // No target: the idle clip of its last facing.
    EXPECT_TRUE(me->spriteAnim->IsPlaying("idle180"));
    EXPECT_FALSE(me->sprite->flipX);

    // The countdown of 0.2 loses one frame's delta (1/45 s) a step, and the unit is stepped every second frame:
    // the next search comes after 9 steps, 0.4 s of game time.
    for (int i = 0; i < 8; ++i)
        Step(*me);
    EXPECT_EQ(counting->searches, 1);
    Step(*me);
    Step(*me);
    EXPECT_EQ(counting->searches, 2);
    EXPECT_EQ(Current(*me), FSMStateID::IdleState);

    // Without a battle scene the search finds nothing and the unit stays idle.
    manager->battleScene = nullptr;
    StepFor(*me, 1);
    EXPECT_EQ(Current(*me), FSMStateID::IdleState);
    EXPECT_FALSE(me->attackTarget);
}

TEST_F(IdleAndWalk, IdleKeepsALivingTargetDropsADeadOneAndTakesATargetTheSceneSetsItself) {
    Handle<BuBingSoliderControl> me = Soldier("Me", {0, 5}, true, 1);
    Handle<BuBingSoliderControl> pair = Soldier("Pair", {3, 5}, false, 1);
    Handle<BuBingSoliderControl> other = Soldier("Other", {3, 7}, false, 2);
    me->attackTarget = TransformOf(*other);
    me->GetFSMMachine().SetCurrentFSMState(FSMStateID::IdleState);
    EXPECT_EQ(me->attackTarget, TransformOf(*other));

    other->isDied = true;
    Idle(*me)->FindAttackTarget();
    EXPECT_EQ(me->attackTarget, TransformOf(*pair));

    // A soldier without a partner of its number: the scene sets a random enemy as its target and returns none;
    // that target stands and the unit walks.
    Handle<BuBingSoliderControl> loner = Soldier("Loner", {0, 3}, true, 5);
    loner->GetFSMMachine().SetCurrentFSMState(FSMStateID::IdleState);
    ASSERT_TRUE(loner->attackTarget);
    Step(*loner);
    EXPECT_EQ(Current(*loner), FSMStateID::WalkState);
}

TEST_F(IdleAndWalk, AUnitWhoseHpRunsOutDiesFromIdleAndFromWalkWithoutItsTarget) {
    for (FSMStateID from : {FSMStateID::IdleState, FSMStateID::WalkState}) {
        Handle<BuBingSoliderControl> me = Soldier("Me", {0, 5}, true, 1);
        Handle<BuBingSoliderControl> foe = Soldier("Foe", {3, 5}, false, 1);
        me->attackTarget = TransformOf(*foe);
        me->GetFSMMachine().SetCurrentFSMState(from);
        me->HeroInfo->SetHp(0);
        Step(*me);
        EXPECT_EQ(Current(*me), FSMStateID::DieState) << static_cast<int>(from);
        EXPECT_EQ(Entered(*me, FSMStateID::DieState), 1);
        if (from == FSMStateID::WalkState) EXPECT_FALSE(me->attackTarget);
        Drop({me.Get(), foe.Get()});
    }
}

// ---- Walk: no path ----

TEST_F(IdleAndWalk, AUnitWithoutAPathDiesAndNothingMissingIsLookedInto) {
    // A wall from top to bottom of the map, and an enemy beyond the path grid: no path.
    Wall("Rampart", {6, 5}, {0.6f, 40});
    Handle<BuBingSoliderControl> me = Soldier("Me", {0, 5}, true, 1);
    Handle<BuBingSoliderControl> far = Soldier("Far", {12, 5}, false, 1);
    me->attackTarget = TransformOf(*far);
    me->GetFSMMachine().SetCurrentFSMState(FSMStateID::WalkState);
    EXPECT_EQ(Current(*me), FSMStateID::DieState);
    EXPECT_FALSE(Walk(*me)->astarPath);

    // IdleAndWalk with no enemy at all, or at an enemy that is gone: no path either.
    Handle<BuBingSoliderControl> alone = Soldier("Alone", {0, 3}, true, 2);
    alone->GetFSMMachine().SetCurrentFSMState(FSMStateID::WalkState);
    EXPECT_EQ(Current(*alone), FSMStateID::DieState);
    Handle<BuBingSoliderControl> gone = Soldier("Gone", {3, 3}, false, 3);
    Handle<BuBingSoliderControl> late = Soldier("Late", {0, 1}, true, 3);
    late->attackTarget = TransformOf(*gone);
    DestroyImmediate(&gone->sceneObject());
    late->GetFSMMachine().SetCurrentFSMState(FSMStateID::WalkState);
    EXPECT_EQ(Current(*late), FSMStateID::DieState);
    EXPECT_EQ(RoleWalkState::NewPath(RoleHandle(late), RoleHandle(gone), {}), nullptr);
    EXPECT_EQ(RoleWalkState::NewPath({}, RoleHandle(me), {}), nullptr);
}

TEST_F(IdleAndWalk, ATargetChangeWithoutAPathKillsTheUnitAndItsStepEndsThere) {
    Wall("Rampart", {6, 5}, {0.6f, 40});
    Handle<BuBingSoliderControl> me = Soldier("Me", {0, 5}, true, 1);
    Handle<BuBingSoliderControl> near = Soldier("Near", {3, 5}, false, 1);
    Handle<BuBingSoliderControl> far = Soldier("Far", {12, 5}, false, 2);
    me->attackTarget = TransformOf(*near);
    me->GetFSMMachine().SetCurrentFSMState(FSMStateID::WalkState);
    ASSERT_EQ(Current(*me), FSMStateID::WalkState);
    const Vector3 heading = me->targetPos;

    LogCapture log;
    me->attackTarget = TransformOf(*far); // e.g. a player's order or a skill
    Step(*me);
    EXPECT_TRUE(log.Contains("路径为空...."));
    EXPECT_EQ(Current(*me), FSMStateID::DieState);
    EXPECT_EQ(Entered(*me, FSMStateID::DieState), 1);
    // Nothing of the rest of the step ran on the missing path.
    EXPECT_FALSE(Walk(*me)->astarPath);
    EXPECT_EQ(me->targetPos, heading);
    EXPECT_EQ(me->attackTarget, TransformOf(*far));
}

// ---- Walk: the chase ----

TEST_F(IdleAndWalk, AroundAWallWaypointsAreReachedWithinATenthAndTheLastLegEndsInReachOfTheNearestSlot) {
    for (bool linked : {false, true}) {
        Handle<SceneObject> wall = Wall("Rampart", {2, 5}, {0.6f, 3});
        Handle<BuBingSoliderControl> me = Soldier("Me", {0, 5}, true, 1);
        Handle<BuBingSoliderControl> foe = Soldier("Foe", {4, 5}, false, 1);
        foe->atkPosArr = std::make_shared<std::vector<Vector3>>(std::vector<Vector3>{{4.5f, 5, 0}, {3.6f, 5, 0}});
        me->HeroInfo->BuffProperty->SetLinkAtk(linked); // odds 0: a link attack every time
        me->attackTarget = TransformOf(*foe);
        me->GetFSMMachine().SetCurrentFSMState(FSMStateID::WalkState);
        std::shared_ptr<RoleWalkState> walk = Walk(*me);
        ASSERT_TRUE(walk->astarPath);
        ASSERT_GT(walk->astarPath->listPos.size(), 2u); // a way round the wall

        int legs = 0;
        while (walk->astarPath->IsExist() && legs < 20) {
            EXPECT_FLOAT_EQ(Seek(*me).stopDistance, 0.1f);
            EXPECT_EQ(me->targetPos, Vector3(walk->astarPath->listPos[walk->astarPath->index], 0));
            MoveTo(*me, me->targetPos);
            Step(*me);
            ++legs;
        }
        ASSERT_EQ(Current(*me), FSMStateID::WalkState);
        // The last leg: the enemy's slot nearest to the unit, within reach.
        EXPECT_EQ(me->targetPos, Vector3(3.6f, 5, 0));
        EXPECT_FLOAT_EQ(Seek(*me).stopDistance, 1.2f);
        MoveTo(*me, {3.6f - 1.1f, 5, 0});
        Step(*me);
        const FSMStateID attack = linked ? FSMStateID::LinkAttackState : FSMStateID::AttackState;
        EXPECT_EQ(Current(*me), attack);
        EXPECT_EQ(Entered(*me, attack), 1);

        Drop({me.Get(), foe.Get()});
        DestroyImmediate(wall.Get());
        AStar::Instance().FlushMapWall();
    }
}

TEST_F(IdleAndWalk, ASoldierOnItsOwnSteeringGoesRoundAWallAndAttacksOnceItsEnemyIsInReach) {
    const Vector2 wallCentre{2, 5}, wallSize{0.6f, 3};
    Wall("Rampart", wallCentre, wallSize);
    Handle<BuBingSoliderControl> me = Soldier("Me", {0, 5}, true, 1);
    Handle<BuBingSoliderControl> foe = Soldier("Foe", {4, 5}, false, 1);
    me->locomotion->maxSpeed = 1.5f;
    me->locomotion->maxForce = 20;
    me->GetFSMMachine().SetCurrentFSMState(FSMStateID::IdleState);

    bool crossedTheWall = false;
    for (int step = 0; step < 400 && Current(*me) != FSMStateID::AttackState; ++step) {
        Step(*me);
        const Vector3 p = me->transform().position();
        crossedTheWall |=
            std::abs(p.x - wallCentre.x) < wallSize.x / 2 && std::abs(p.y - wallCentre.y) < wallSize.y / 2;
    }
    ASSERT_EQ(Current(*me), FSMStateID::AttackState);
    EXPECT_FALSE(crossedTheWall);
    EXPECT_TRUE(me->IsReach({4, 5, 0}));
    EXPECT_GT(me->transform().position().x, 2.3f); // it is past the wall, not reaching across it
}

TEST_F(IdleAndWalk, ABlockedLineKeepsThePathAndAClearLineIsWalkedStraightFromTheNextLineCheck) {
    Handle<SceneObject> wall = Wall("Rampart", {2, 5}, {0.6f, 3});
    Handle<BuBingSoliderControl> me = Soldier("Me", {0, 5}, true, 1);
    Handle<BuBingSoliderControl> foe = Soldier("Foe", {4, 5}, false, 1);
    me->attackTarget = TransformOf(*foe);
    me->GetFSMMachine().SetCurrentFSMState(FSMStateID::WalkState);
    std::shared_ptr<RoleWalkState> walk = Walk(*me);
    const std::shared_ptr<AStar::AStarPath> around = walk->astarPath;
    ASSERT_TRUE(around);

    // The one-second target check keeps renewing the rebuild timer, so a blocked line never re-searches.
    StepFor(*me, 3);
    EXPECT_EQ(walk->astarPath, around);

    wall->SetActive(false);
    StepFor(*me, 0.6f);
    ASSERT_NE(walk->astarPath, around);
    EXPECT_EQ(walk->astarPath->listPos, (std::vector<Vector2>{{0, 5}, {4, 5}}));
    EXPECT_EQ(me->targetPos, Vector3(4, 5, 0));
    EXPECT_FLOAT_EQ(Seek(*me).stopDistance, 1.2f);
    // While chasing, the unit's depth follows its height.
    EXPECT_FLOAT_EQ(me->transform().position().z, 0.5f);
}

TEST_F(IdleAndWalk, WhenTheChasedEnemyDiesTheUnitTakesTheScenesChoiceWithoutANewSearch) {
    Handle<BuBingSoliderControl> me = Soldier("Me", {0, 5}, true, 1);
    Handle<BuBingSoliderControl> first = Soldier("First", {3, 5}, false, 1);
    me->attackTarget = TransformOf(*first);
    me->GetFSMMachine().SetCurrentFSMState(FSMStateID::WalkState);
    std::shared_ptr<RoleWalkState> walk = Walk(*me);
    const std::shared_ptr<AStar::AStarPath> path = walk->astarPath;

    Handle<BuBingSoliderControl> second = Soldier("Second", {3, 7}, false, 1);
    first->isDied = true;
    scene->RemoveBattleActor(RoleHandle(first));
    Step(*me);
    EXPECT_EQ(walk->enemyCtl, RoleHandle(second));
    EXPECT_EQ(me->attackTarget, TransformOf(*second));
    EXPECT_EQ(walk->astarPath, path);
    EXPECT_EQ(Current(*me), FSMStateID::WalkState);

    // No enemy left: the next step goes idle, and idle forgets the dead target.
    second->isDied = true;
    scene->RemoveBattleActor(RoleHandle(second));
    Step(*me);
    EXPECT_FALSE(walk->enemyCtl);
    Step(*me);
    EXPECT_EQ(Current(*me), FSMStateID::IdleState);
    EXPECT_FALSE(me->attackTarget);
}

TEST_F(IdleAndWalk, EverySecondTheScenesPreferredEnemyIsChasedUnlessAnOrderLockedTheTarget) {
    for (bool locked : {false, true}) {
        Handle<BuBingSoliderControl> me = Soldier("Me", {0, 5}, true, 1);
        Handle<BuBingSoliderControl> first = Soldier("First", {3, 5}, false, 1);
        me->attackTarget = TransformOf(*first);
        me->GetFSMMachine().SetCurrentFSMState(FSMStateID::WalkState);
        me->lockTarget = locked;
        // The scene now pairs the unit with another soldier.
        Handle<BuBingSoliderControl> second = Soldier("Second", {3, 8}, false, 1);
        first->Index = 4;
        StepFor(*me, 1.2f);
        const RoleHandle chased = locked ? RoleHandle(first) : RoleHandle(second);
        EXPECT_EQ(Walk(*me)->enemyCtl, chased) << locked;
        EXPECT_EQ(me->attackTarget, TransformOf(*chased.Get()));
        EXPECT_EQ(me->targetPos, Vector3(chased->movePosition(), 0));
        // Leaving the walk ends the lock.
        me->GetFSMMachine().SetCurrentStateTransition(T::Idle);
        EXPECT_FALSE(me->lockTarget);
        Drop({me.Get(), first.Get(), second.Get()});
    }
}

TEST_F(IdleAndWalk, TheFacingIsLeftAloneOnlyWhileTheEnemyIsInReachAndTheClipIsApplied) {
    struct Case {
        Vector2 foe;
        ActorDirectionID facing;
    };
    for (const Case& c : {Case{{0.5f, 5}, ActorDirectionID::Left}, Case{{3, 5}, ActorDirectionID::Right}}) {
        Handle<BuBingSoliderControl> me = Soldier("Me", {0, 5}, true, 1);
        Handle<BuBingSoliderControl> foe = Soldier("Foe", c.foe, false, 1);
        me->attackTarget = TransformOf(*foe);
        me->GetFSMMachine().SetCurrentFSMState(FSMStateID::WalkState);
        std::shared_ptr<RoleWalkState> walk = Walk(*me);
        me->actorDirectionId = me->preActorDirectionId = ActorDirectionID::Left;
        walk->FindTargetDirection(TransformOf(*me), {3, 5, 0});
        EXPECT_EQ(me->actorDirectionId, c.facing);
        walk->FindTargetDirection({}, {-3, 5, 0}); // no transform: nothing
        EXPECT_EQ(me->actorDirectionId, c.facing);
        Drop({me.Get(), foe.Get()});
    }
}

// ---- Walk: the target's own walls ----

TEST_F(IdleAndWalk, TheSearchTowardsABuildingOrATowerLooksPastItsOwnWallLineOnly) {
    Handle<BuBingSoliderControl> me = Soldier("Me", {0, 5}, true, 1);
    // A building whose wall line surrounds it; the grid records the line's cells under the building's name.
    Handle<BuBingSoliderControl> building = Soldier("Depot", {4, 5}, false, 1);
    building->HeroInfo->AcotrType = ActorType::Building;
    Handle<SceneObject> line = SceneObject::Create("Wall_Line", &building->transform());
    line->layer = Layers::NameToLayer("Wall");
    line->AddComponent<BoxCollider2D>()->SetSize({1.5f, 1.5f});
    AStar& grid = AStar::Instance(); // made now: its first scan records the line
    ASSERT_TRUE(grid.areaTest->dicWallList.contains("Depot"));
    EXPECT_TRUE(RoleWalkState::EnemyIsBuild(RoleHandle(building)));
    EXPECT_FALSE(RoleWalkState::EnemyIsBuild(RoleHandle(me)));

    std::shared_ptr<AStar::AStarPath> path = RoleWalkState::NewPath(RoleHandle(me), RoleHandle(building), {});
    ASSERT_TRUE(path);
    EXPECT_EQ(path->listPos, (std::vector<Vector2>{{0, 5}, {4, 5}})); // straight through its line
    EXPECT_TRUE(line->activeSelf());
    EXPECT_TRUE(grid.CellAt({4, 5})->IsWall);

    // A tower: the map's tower wall line is out of the way for the search, whatever stands in the tower's place.
    Handle<BuBingSoliderControl> tower = Soldier("Tower", {0, 9}, false, 2);
    tower->HeroInfo->AcotrType = ActorType::TD;
    Handle<SceneObject> towerLine = Wall("Wall_Line", {0, 7}, {6, 0.6f});
    path = RoleWalkState::NewPath(RoleHandle(me), RoleHandle(tower), towerLine);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->listPos, (std::vector<Vector2>{{0, 5}, {0, 9}}));
    EXPECT_TRUE(towerLine->activeSelf());
    // The same line does not step aside for an enemy that is not a tower.
    tower->HeroInfo->AcotrType = ActorType::Soldier;
    path = RoleWalkState::NewPath(RoleHandle(me), RoleHandle(tower), towerLine);
    ASSERT_TRUE(path);
    EXPECT_GT(path->listPos.size(), 2u);
}

TEST_F(IdleAndWalk, TheWalkFindsTheMapsTowerWallLineExceptInInvadeBattles) {
    Handle<SceneObject> driverObject = SceneObject::Create("BattleSystem");
    Handle<BattleSystemControl> driver = driverObject->AddComponent<BattleSystemControl>();
    driver->SetEnabled(false); // the driver itself is not wanted here
    data->BackGroundImg = "10001";
    Handle<SceneObject> map = SceneObject::Create("Map", &driverObject->transform());
    Handle<SceneObject> set = SceneObject::Create("Wall_10001", &map->transform());
    Handle<SceneObject> walls = SceneObject::Create("Wall", &set->transform());
    Handle<SceneObject> line = SceneObject::Create("Wall_Line", &walls->transform());
    Handle<BuBingSoliderControl> me = Soldier("Me", {0, 5}, true, 1);

    EXPECT_EQ(RoleWalkState(FSMStateID::WalkState, RoleHandle(me)).pveTDWall, line);
    EXPECT_EQ(RoleWalkState(FSMStateID::WalkState, RoleHandle(me)).wallLayer, 1 << Layers::NameToLayer("Wall"));
    data->battleType = BattleType::Invade;
    EXPECT_FALSE(RoleWalkState(FSMStateID::WalkState, RoleHandle(me)).pveTDWall);
}

// ---- Walk: the shared paths of an ordered group ----

TEST_F(IdleAndWalk, UnitsSentToOnePointShareOneWaypointListPerEnemyEachWalkingItOnItsOwn) {
    Handle<BuBingSoliderControl> foe = Soldier("Foe", {4, 5}, false, 9);
    Handle<BuBingSoliderControl> first = Soldier("First", {0, 5}, true, 1);
    Handle<BuBingSoliderControl> second = Soldier("Second", {0, 4}, true, 2);
    RoleOrderExecute& orders = RoleOrderExecute::Instance();
    const Vector2 point{0.5f, 4.5f};
    for (RoleControl* unit : {first.Get(), second.Get()})
        orders.dicRoleTargetPos[RoleHandle(unit)] = point;

    std::vector<std::shared_ptr<AStar::AStarPath>> paths;
    for (RoleControl* unit : {first.Get(), second.Get()}) {
        // Arrived from an ordered move: Idle notes it, and Walk consumes the unit's ordered point.
        unit->GetFSMMachine().SetCurrentFSMState(FSMStateID::TargetPositionState);
        unit->attackTarget = TransformOf(*foe);
        unit->GetFSMMachine().SetCurrentStateTransition(T::Idle);
        EXPECT_TRUE(Idle(*unit)->preIstargetPostion);
        Step(*unit);
        ASSERT_EQ(Current(*unit), FSMStateID::WalkState);
        EXPECT_FALSE(Idle(*unit)->preIstargetPostion);
        EXPECT_FALSE(orders.dicRoleTargetPos.contains(RoleHandle(unit)));
        paths.push_back(Walk(*unit)->astarPath);
        if (unit == first.Get()) {
            ASSERT_TRUE(orders.dicPathList.contains(point));
            ASSERT_TRUE(orders.dicPathList.at(point).contains(RoleHandle(foe)));
            EXPECT_EQ(*orders.dicPathList.at(point).at(RoleHandle(foe)), paths[0]->listPos);
        }
    }
    // The second unit walks the first one's list with a walker of its own; with no ordered unit left the lists go.
    ASSERT_TRUE(paths[0] && paths[1]);
    EXPECT_NE(paths[0], paths[1]);
    EXPECT_EQ(paths[1]->listPos, (std::vector<Vector2>{{0, 5}, {4, 5}}));
    EXPECT_TRUE(orders.dicPathList.empty());

    // Without an ordered point the unit searches its own path.
    Handle<BuBingSoliderControl> third = Soldier("Third", {0, 3}, true, 3);
    third->GetFSMMachine().SetCurrentFSMState(FSMStateID::TargetPositionState);
    third->attackTarget = TransformOf(*foe);
    third->GetFSMMachine().SetCurrentStateTransition(T::Idle);
    Step(*third);
    ASSERT_EQ(Current(*third), FSMStateID::WalkState);
    EXPECT_EQ(Walk(*third)->astarPath->listPos, (std::vector<Vector2>{{0, 3}, {4, 5}}));
}

} // namespace
} // namespace garrison::testing
