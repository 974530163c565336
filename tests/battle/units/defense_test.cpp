// Defence towers: their table and states (scan, shoot, wait, scan again), and their fall: the object goes two
// seconds later, and the last tower outside the invade battles opens the map's tower wall for the paths.

#include "battle/units/a_star.h"
#include "battle/units/defense_control.h"
#include "battle/units/stun_die_states.h"
#include "battle/units/tower_states.h"
#include "engine/layers.h"
#include "engine/log.h"
#include "engine/physics/collider2d.h"
#include "engine/reflect.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace garrison::testing {
namespace {

// Two fixtures drive real DefenseControl objects through the engine's frames. TowerFall builds a
// miniature map with one wall and two towers whose list it hands to the scene, then drops towers
// and checks both the wall object and the path grid. TowerStates swaps in a scene whose target
// choice the test dictates, records the shots instead of flying them, and moves one tower through
// its state machine step by step. A step is two engine frames followed by OnUpdate, so the
// expected step counts rest on that ratio. Scene, manager and battle data are shared through
// UnitTest, which is why each SetUp calls the base first.
class TowerFall : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        // The digits must match the suffix of the "Wall_10001" object built below. The lookup of
        // the wall set depends on this name, and AMissingWallSetIsLoggedAndChangesNothing breaks
        // the match on purpose.
        data->BackGroundImg = "10001";
        data->battleType = BattleType::PVE;
        Handle<SceneObject> screen = SceneObject::Create("BattleScreen");
        Handle<SceneObject> map = SceneObject::Create("Map", &screen->transform());
        Handle<SceneObject> set = SceneObject::Create("Wall_10001", &map->transform());
        wall = SceneObject::Create("Wall", &set->transform());
        Handle<SceneObject> collider = SceneObject::Create("segment", &wall->transform());
        collider->layer = Layers::NameToLayer("Wall");
        // No position is set on the wall or its parents, so the 1 x 1 box lies around the origin
        // and covers the cell that WallBlocks reads. The towers stand at y = 5, away from it.
        collider->AddComponent<BoxCollider2D>()->SetSize({1, 1});
        towers = std::make_shared<std::vector<RoleHandle>>();
        // The scene and the fixture must hold the same vector. Fall erases from it directly, and
        // the hit test expects the death state's removal to show up here.
        scene->SetTDRoleCtrls(towers);
        for (int i = 0; i < 2; ++i) {
            Handle<DefenseControl> tower = Unit<DefenseControl>("Tower" + std::to_string(i), {3.0f * i, 5, 0});
            auto td = std::make_shared<TDData>();
            td->Pos = i;
            tower->InitTD(td);
            towers->push_back(RoleHandle(tower));
        }
        // Fetched last, when the wall collider already stands, so that the grid's scan can record
        // it as blocked.
        grid = &AStar::Instance();
    }
    // Asks the grid's own record of the cell, not the wall object. The two can differ, because
    // switching the object off changes the paths only once the grid is scanned again.
    bool WallBlocks() const { return !grid->IsEnable({0, 0}); }
    // The death state's order: out of the battle's lists first, then the death effect.
    void Fall(size_t index) {
        // The handle is copied out before the erase, which shifts the later towers down. That
        // shift is also why calling Fall(0) twice fells both towers.
        RoleHandle tower = (*towers)[index];
        towers->erase(towers->begin() + static_cast<ptrdiff_t>(index));
        tower->isDied = true;
        tower->DieEffect();
    }

    Handle<SceneObject> wall;
    RoleList towers;
    AStar* grid = nullptr;
};

// After the first fall one tower is left and nothing may change; after the second the list is
// empty. The object and the grid cell are checked separately, so a wall that is switched off
// without a rescan would fail the last line.
TEST_F(TowerFall, OnlyTheLastTowerOpensTheWallAndRescansThePaths) {
    ASSERT_TRUE(WallBlocks());
    Fall(0);
    EXPECT_TRUE(wall->activeSelf());
    EXPECT_TRUE(WallBlocks());
    Fall(0);
    EXPECT_FALSE(wall->activeSelf());
    EXPECT_FALSE(WallBlocks());
}

// The falls are the same as in the previous test and only the battle type differs, so the type
// alone keeps the wall up even with the list empty.
TEST_F(TowerFall, TowersOfAnInvadeBattleLeaveTheWallStanding) {
    data->battleType = BattleType::Invade;
    Fall(0);
    Fall(0);
    EXPECT_TRUE(wall->activeSelf());
    EXPECT_TRUE(WallBlocks());
}

TEST_F(TowerFall, ATowerDestroyedWithoutDyingDoesNotHoldTheWall) {
    // This tower skips Fall, so its handle stays in the list with nothing behind it. After Fall(0)
    // the list still has one entry, yet the wall must open: the size of the list alone cannot
    // decide which tower is the last.
    Destroy((*towers)[1].Get());
    // Destroy takes effect with the frame, so one frame has to pass before the handle counts as
    // gone.
    Frames(1);
    Fall(0);
    EXPECT_FALSE(wall->activeSelf());
}

TEST_F(TowerFall, TheTowersObjectGoesTwoSecondsAfterItsFall) {
    // Taken before Fall, which erases the list entry. The handle itself turns false once the
    // object is destroyed, and the checks below rely on that.
    Handle<SceneObject> object = (*towers)[0]->sceneObjectHandle();
    Fall(0);
    Frames(80); // 80 / 45 s
    EXPECT_TRUE(object);
    // 95 frames in all, or 95 / 45 = 2.11 s, just past the two seconds; the 80 before them make
    // 1.78 s.
    Frames(15);
    EXPECT_FALSE(object);
}

TEST_F(TowerFall, TheLastTowerKilledByAHitOpensTheWallThroughItsDeathState) {
    std::shared_ptr<ActorProperty> entry = SideEntry(0, true);
    // Shot types and passive skills are emptied so that the entry's own ones play no part in the
    // hit.
    entry->SoliderProperty->TrueShotTypeList->clear();
    entry->SoliderProperty->PassiveSkillDictionary->clear();
    Handle<BuBingSoliderControl> attacker = Unit<BuBingSoliderControl>("Soldier", {0, 3, 0});
    attacker->InitData(entry);
    // A copy of the vector, not of the shared pointer: the death state shortens the shared list
    // during the test, while standing[1] must go on naming the second tower.
    const std::vector<RoleHandle> standing = *towers;
    for (const RoleHandle& tower : standing) {
        // With a single hit point one plain hit is enough to kill.
        tower->HeroInfo->TDProperty->Hp = tower->HeroInfo->TDProperty->MaxHP = 1;
        // The machine starts without a current state. Ready is entered first because its row
        // accepts Die, the transition the hit has to trigger.
        tower->GetFSMMachine().SetCurrentFSMState(FSMStateID::ReadyState);
    }
    // No frame passes between the hit and the checks, so the change to DieState, the removal from
    // the list and the opening of the wall must all happen inside this call.
    standing[0]->CaulateAttackDamage(RoleHandle(attacker));
    EXPECT_EQ(standing[0]->curFsmStateId, FSMStateID::DieState);
    EXPECT_EQ(towers->size(), 1u);
    EXPECT_TRUE(wall->activeSelf());
    standing[1]->CaulateAttackDamage(RoleHandle(attacker));
    EXPECT_EQ(standing[1]->curFsmStateId, FSMStateID::DieState);
    EXPECT_TRUE(towers->empty());
    EXPECT_FALSE(wall->activeSelf());
    EXPECT_FALSE(WallBlocks());
}

TEST_F(TowerFall, AMissingWallSetIsLoggedAndChangesNothing) {
    // Changed after SetUp has built "Wall_10001", so the wall exists but the name searched for
    // does not. The first fall leaves a tower standing and therefore must not look for the wall or
    // log anything.
    data->BackGroundImg = "20002";
    const int errors = Log::Count(Log::Level::Error);
    Fall(0);
    Fall(0);
    EXPECT_EQ(Log::Count(Log::Level::Error), errors + 1); // one line for the wall the last tower could not open
    EXPECT_TRUE(wall->activeSelf());
    EXPECT_TRUE(WallBlocks());
}

// ---- The tower's states ----

using S = FSMStateID;
using T = FSMStateTranstion;

// The real tower, but its shots are recorded instead of flown.
class ShootingTower : public DefenseControl {
public:
    using DefenseControl::AttackEffect;
    // Keeps the target and the aim for later comparison and drops the delay. Overriding one
    // signature hides any other overloads of the name, and the using-declaration above brings them
    // back.
    void AttackEffect(RoleHandle emenyer, Vector3 aim, float delayTime) override {
        shots.push_back({std::move(emenyer), aim});
    }
    struct Shot {
        RoleHandle at;
        Vector3 aim;
    };
    std::vector<Shot> shots;
};

// The scene's target choice, fixed by the test and counted.
class PickingScene : public UnitScene {
public:
    // The call is counted before the choice is made, so a scan that finds nothing counts too. With
    // `own` unset an empty `pick` stands for "no enemy".
    RoleHandle SelectTarget(RoleHandle role) override {
        ++selects;
        return own ? UnitScene::SelectTarget(std::move(role)) : pick;
    }
    bool own = false; // the scene's own choice instead of `pick`
    RoleHandle pick;
    int selects = 0;
};

// The target's own death, recorded.
class Fallen : public RoleState {
public:
    using RoleState::RoleState;
    void Enter(RoleHandle) override { ++entered; }
    void Excutor(RoleHandle) override {}
    void Exit(RoleHandle) override {}
    int entered = 0;
};
// Does nothing on purpose: a target in this state neither walks nor fights back, so a change in
// its HP comes from the tower or from the test itself.
class Standing : public RoleState {
public:
    using RoleState::RoleState;
    void Enter(RoleHandle) override {}
    void Excutor(RoleHandle) override {}
    void Exit(RoleHandle) override {}
};

// Tests set `picking->pick`, build a Tower and a Target, call Start and then count steps. Since a
// tower learns of targets through the scene, the test decides what it sees and can tell from
// `selects` when it looked.
class TowerStates : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        data->battleType = BattleType::PVE; // YRate 0.7
        picking = std::make_shared<PickingScene>();
        // The replacement scene is wired by hand to the manager and data that the base fixture
        // made.
        picking->battleSystemMgr = manager;
        picking->battleSystemData = data;
        scene = picking;
        // The tower's states reach the scene through the manager, so replacing the fixture's own
        // `scene` pointer alone would leave them asking the old one.
        manager->battleScene = picking;
    }

    // A tower at a position with the idle and attack clips of `attackFrames` frames, each frame shown for two
    // engine frames (one unit step), its record with reach 2 and the given wait.
    Handle<ShootingTower> Tower(Vector3 at = {}, int attackFrames = 5, float waitAtkTime = 0.5f) {
        Handle<SceneObject> object = SceneObject::Create("Tower");
        object->transform().SetPosition(at);
        object->layer = Layers::NameToLayer("Enemy");
        // The renderer and the animator go on before the control. Nothing here assigns the tower's
        // sprite or spriteAnim, yet the tests read them, so the control has to find both
        // components itself.
        object->AddComponent<SpriteRenderer>();
        Handle<SpriteAnimator> animator = object->AddComponent<SpriteAnimator>();
        for (const char* name : {"atkup", "atkdown", "atk180", "atk45-up", "atk45-down"})
            animator->library.push_back(Clip(name, attackFrames, SpriteWrapMode::Once));
        for (const char* name : {"idleup", "idledown", "idle180", "idle45-up", "idle45-down"})
            animator->library.push_back(Clip(name, 5, SpriteWrapMode::Loop));
        Handle<ShootingTower> tower = object->AddComponent<ShootingTower>();
        auto td = std::make_shared<TDData>();
        td->Attack = 100;
        td->Hp = td->MaxHP = 500;
        td->AttackDist = 2;
        td->WaitAtkTime = waitAtkTime;
        tower->InitTD(td);
        return tower;
    }
    static std::shared_ptr<SpriteAnimationClip> Clip(const char* name, int frames, SpriteWrapMode mode) {
        auto clip = std::make_shared<SpriteAnimationClip>();
        clip->name = name;
        clip->frames.resize(static_cast<size_t>(frames));
        // Half of the 45 engine frames a second, so a clip frame lasts two engine frames: a clip
        // of 5 frames runs for about 5 steps.
        clip->fps = 22.5f;
        clip->wrapMode = mode;
        return clip;
    }
    // A player soldier with HP and a size margin, whose machine only stands and records its death.
    Handle<BuBingSoliderControl> Target(Vector3 at, float hp = 1000, float size = 0.25f) {
        std::shared_ptr<ActorProperty> entry = SideEntry(0, true);
        entry->SoliderProperty->Def = 0;
        entry->SoliderProperty->Hp = entry->SoliderProperty->MaxHP = hp;
        entry->SoliderProperty->TrueShotTypeList->clear();
        entry->SoliderProperty->PassiveSkillDictionary->clear();
        Handle<BuBingSoliderControl> unit = Unit<BuBingSoliderControl>("Soldier", at);
        unit->InitData(entry);
        // Set after InitData so that this value stands. The size is subtracted from the distance
        // when a tower checks its reach.
        unit->roleSize = size;
        // Drops the soldier's regular machine, so AddStates fills a fresh one with just these two
        // rows.
        unit->stateMachine = nullptr;
        const StateRow rows[] = {
            {S::IdleState, MakeState<Standing>, {T::Die}},
            {S::DieState, MakeState<Fallen>, {}},
        };
        AddStates(*unit, rows);
        unit->GetFSMMachine().SetCurrentFSMState(S::IdleState);
        return unit;
    }
    static float Hp(const RoleControl& unit) { return unit.HeroInfo->Hp(); }

    // The set-up's Ready and the battle start's transition.
    static void Start(RoleControl& tower) {
        tower.GetFSMMachine().SetCurrentFSMState(S::ReadyState);
        // WaitAnimation passes straight on to Idle, so the tower is already idle when Start
        // returns, and step counts begin with Idle's first wait.
        tower.GetFSMMachine().SetCurrentStateTransition(T::WaitAnimation);
    }
    // One unit step as the driver makes it: two engine frames, then the step.
    static void Step(RoleControl& tower, int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            Frames(2);
            // Two frames pass, but the states' timers lose only one frame's delta of 1/45 s a
            // step. A timer of one second therefore takes about 45 steps, which is two seconds of
            // game time.
            tower.OnUpdate();
        }
    }
    // Steps until the tower is in `state` (at most `limit` steps); the steps taken, or -1.
    static int StepUntil(RoleControl& tower, S state, int limit = 200) {
        // Steps before it looks, so a tower already in `state` still takes at least one step. The
        // state is read only between steps; one entered and left within a single step goes unseen.
        for (int i = 1; i <= limit; ++i) {
            Step(tower);
            if (tower.curFsmStateId == state) return i;
        }
        return -1;
    }
    // Steps until the tower asks the scene for a target (at most 100 steps); the steps taken, or -1.
    int StepsToScan(RoleControl& tower) {
        // Compares with the count at the start, so earlier scans do not matter and the helper can
        // be called repeatedly to measure one interval after another.
        const int before = picking->selects;
        for (int i = 1; i <= 100; ++i) {
            Step(tower);
            if (picking->selects != before) return i;
        }
        return -1;
    }
    template <class State>
    static State& StateOf(RoleControl& tower, S id) {
        // The cast is unchecked: `State` must be the class that the tower's table builds for `id`.
        return static_cast<State&>(*tower.GetFSMMachine().GetFSMState(id));
    }
    static SpriteAnimator& Animator(RoleControl& unit) { return *unit.spriteAnim; }
    static std::string ClipName(RoleControl& unit) {
        auto clip = Animator(unit).CurrentClip();
        return clip ? clip->name : "";
    }

    std::shared_ptr<PickingScene> picking;
};

TEST_F(TowerStates, TheTableHoldsTheFiveTowerStatesAndDieInOrderWithTheirTransitions) {
    struct Row {
        S id;
        const TypeInfo* type;
        std::vector<T> accepts;
    };
    const Row rows[] = {
        {S::ReadyState, &ClassType<DefenseReadyState>(), {T::WaitAnimation, T::Die}},
        {S::WaitAnimationState, &ClassType<DefenseWaitAnimationState>(), {T::Idle}},
        {S::IdleState, &ClassType<DefenseIdleState>(), {T::Die, T::Attack}},
        {S::AttackState, &ClassType<DefenseAttackState>(), {T::Die, T::WaitAttack, T::Idle}},
        {S::WaitAttackState, &ClassType<DefenseWaitAttackState>(), {T::Die, T::Attack, T::Idle}},
        {S::DieState, &ClassType<RoleDieState>(), {}},
    };
    Handle<ShootingTower> tower = Tower();
    const auto& states = tower->GetFSMMachine().FSMStateDict;
    // An ASSERT, because the loop below indexes `rows` once for each state and would run past the
    // end if the machine held more.
    ASSERT_EQ(states.size(), std::size(rows));
    size_t i = 0;
    for (const auto& [id, state] : states) {
        const Row& row = rows[i++];
        EXPECT_EQ(id, row.id);
        // Compares the runtime class, so a row built with the wrong state class fails even when
        // its id is right.
        EXPECT_EQ(&DynamicTypeOf(state.get()), row.type) << row.type->name;
        std::vector<T> accepts;
        for (const auto& [transition, target] : state->FsmStateDict) {
            accepts.push_back(transition);
            // Holds the two enums to the same numbering: a transition leads to the state with its
            // own number, such as T::Idle to S::IdleState.
            EXPECT_EQ(static_cast<int>(target), static_cast<int>(transition));
        }
        EXPECT_EQ(accepts, row.accepts) << row.type->name;
    }
    EXPECT_FALSE(tower->GetFSMMachine().GetCurrentState()); // no state entered by the creation step
}

TEST_F(TowerStates, TheGameMakesEveryTowerStateByNameAndReachesItsMembers) {
    struct Row {
        const char* name;
        S id;
        std::vector<const char*> members;
    };
    const Row rows[] = {
        {"DefenseReadyState", S::ReadyState, {"Enter", "Excutor", "Exit", "Action", "SetActorDirection"}},
        {"DefenseWaitAnimationState", S::WaitAnimationState, {"dirction", "FindTargetDirection"}},
        {"DefenseIdleState", S::IdleState, {"waitTime", "ActorDirectionChange"}},
        {"DefenseAttackState", S::AttackState, {"enemyCtl", "isUseWeapon", "weaponFrame", "ActorDirectionObserver"}},
        {"DefenseWaitAttackState", S::WaitAttackState, {"attWaitTime", "attTime", "enemyCtl"}},
    };
    Handle<ShootingTower> tower = Tower();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TypeInfo* type = TypeInfo::Find(std::string("BattleSystemMachine.") + row.name);
        ASSERT_TRUE(type);
        EXPECT_EQ(type->base, &TypeOf<FSMState<RoleControl>>());
        // A member may be a field, a property or a method; being found as either kind is enough.
        for (const char* member : row.members)
            EXPECT_TRUE(type->FindField(member) || !type->FindMethods(member).empty()) << member;
        const MethodInfo* make = type->FindMethod(".ctor", 2);
        ASSERT_TRUE(make);
        std::vector<Value> args{ToValue(row.id), ToValue(RoleHandle(tower))};
        // Builds the state through reflection alone, from its id and the tower. The checks that
        // follow show that both arguments arrived in the new object.
        auto state = FromValue<std::shared_ptr<FSMState<RoleControl>>>(make->Invoke(Value(), args));
        ASSERT_TRUE(state);
        EXPECT_EQ(state->ID(), row.id);
        EXPECT_EQ(state->mTarget, RoleHandle(tower));
    }
    const TypeInfo* idle = TypeInfo::Find("BattleSystemMachine.DefenseIdleState");
    EXPECT_FALSE(idle->FindField("waitTime")->isProperty);
    const FieldInfo* frame = TypeInfo::Find("BattleSystemMachine.DefenseAttackState")->FindField("weaponFrame");
    // Read with an empty Value in place of an instance, so weaponFrame belongs to the class and
    // not to one state object. Frame 3 is also where the shot test expects the projectile.
    EXPECT_EQ(FromValue<int>(frame->Get(Value())), 3);
}

TEST_F(TowerStates, ReadyFacesLeftDownAndTheBattleStartLeadsStraightIntoIdle) {
    Handle<ShootingTower> tower = Tower();
    tower->GetFSMMachine().SetCurrentFSMState(S::ReadyState);
    EXPECT_EQ(tower->curFsmStateId, S::ReadyState);
    EXPECT_EQ(tower->actorDirectionId, ActorDirectionID::LeftDown);
    EXPECT_EQ(ClipName(*tower), "idle45-down");
    // The side clips are drawn facing left, so left-hand facings stay unmirrored. The shot test
    // sees the opposite, with "atk180" flipped for Right.
    EXPECT_FALSE(tower->sprite->flipX);
    EXPECT_TRUE(Animator(*tower).Playing());

    // A target is planted only so that the check after the transition can show Idle clearing it.
    tower->attackTarget = Handle<Transform>(&Target({5, 5, 0})->transform());
    tower->GetFSMMachine().SetCurrentStateTransition(T::WaitAnimation);
    EXPECT_EQ(tower->curFsmStateId, S::IdleState);
    // WaitAnimation is over before the call returns, so the machine's previous state is the only
    // trace that it was entered.
    EXPECT_EQ(tower->GetFSMMachine().GetPreState()->ID(), S::WaitAnimationState);
    EXPECT_FALSE(tower->attackTarget); // cleared on entering Idle
    EXPECT_EQ(ClipName(*tower), "idle45-down");

    // A tower has no walk, ordered move, stun or link attack.
    for (T ignored : {T::Walk, T::TargetPosition, T::Dizziness, T::LinkAttack, T::WaitAttack}) {
        // None of these is in Idle's row, which holds Die and Attack, so the machine must ignore
        // them and stay where it is.
        tower->GetFSMMachine().SetCurrentStateTransition(ignored);
        EXPECT_EQ(tower->curFsmStateId, S::IdleState);
    }
}

TEST_F(TowerStates, ScansAfterATenthFirstAndAfterAFullSecondOfStepsWhenNothingWasInReach) {
    Handle<ShootingTower> tower = Tower();
    picking->pick = RoleHandle(Target({10, 0, 0}));
    Start(*tower);
    EXPECT_EQ(StepsToScan(*tower), 5); // 0.1 at one frame's delta a step
    EXPECT_EQ(tower->curFsmStateId, S::IdleState); // out of reach
    // One second at 1/45 a step is 45 steps. The extra one allows for rounding when the float
    // deltas add up.
    const int second = StepsToScan(*tower);
    EXPECT_GE(second, 45);
    EXPECT_LE(second, 46);

    // Without a battle scene the scan is skipped, and the next one still waits a full second.
    DefenseIdleState& idle = StateOf<DefenseIdleState>(*tower, S::IdleState);
    manager->battleScene = nullptr;
    for (int i = 0; i < 50 && idle.waitTime < 0.9f; ++i) Step(*tower);
    ASSERT_GE(idle.waitTime, 0.9f);
    manager->battleScene = picking;
    const int after = StepsToScan(*tower);
    EXPECT_GE(after, 44);
    EXPECT_LE(after, 46);
    EXPECT_EQ(picking->selects, 3);
}

TEST_F(TowerStates, TheReachIsTheBattleDistanceLessTheTargetsSizeAndItsEdgeIsInside) {
    struct Case {
        Vector3 at;
        bool taken;
    };
    const Case cases[] = {
        {{2.25f, 0, 0}, true},  // exactly atkDist + 0 = 2.25 - 0.25
        {{2.3f, 0, 0}, false},
        {{0, 1.5f, 0}, true},   // 1.5 / 0.7 - 0.25 = 1.89
        {{0, 1.6f, 0}, false},  // 1.6 / 0.7 - 0.25 = 2.04: the plain distance would be in reach
    };
    for (const Case& c : cases) {
        Handle<ShootingTower> tower = Tower();
        Handle<BuBingSoliderControl> target = Target(c.at);
        picking->pick = RoleHandle(target);
        Start(*tower);
        // Five steps bring exactly the first scan, so an unreachable target leaves the tower in
        // Idle and a reachable one has just moved it to Attack.
        Step(*tower, 5);
        EXPECT_EQ(tower->curFsmStateId, c.taken ? S::AttackState : S::IdleState) << c.at.x << "," << c.at.y;
        if (c.taken) {
            EXPECT_EQ(tower->attackTarget, Handle<Transform>(&target->transform()));
            // The aim is the target's centre object, not the root transform its position was set
            // on.
            EXPECT_EQ(tower->atkPos, target->centerObject->position());
        }
        // Both objects go before the next case, and the extra frame lets the destruction take
        // effect.
        Destroy(&tower->sceneObject());
        Destroy(&target->sceneObject());
        Frames(1);
    }
}

TEST_F(TowerStates, WithTheScenesOwnChoiceTheTowerShootsTheNearestUnitOfTheOtherSide) {
    picking->own = true;
    Handle<ShootingTower> tower = Tower();
    Handle<BuBingSoliderControl> far = Target({1.8f, 0, 0});
    // Both units are in reach, so nearness decides. With y divided by 0.7 this one is sqrt(1.2² +
    // 0.43²) = 1.27 away, against 1.8 for the other.
    Handle<BuBingSoliderControl> near = Target({-1.2f, 0.3f, 0});
    // The scene's own choice looks through its lists, so the targets have to be filed. With a
    // fixed `pick` that is not needed.
    picking->File(RoleHandle(far));
    picking->File(RoleHandle(near));
    Start(*tower);
    ASSERT_EQ(StepUntil(*tower, S::AttackState), 5);
    EXPECT_EQ(tower->attackTarget, Handle<Transform>(&near->transform()));
    ASSERT_GT(StepUntil(*tower, S::WaitAttackState, 20), 0);
    EXPECT_LT(Hp(*near), 1000);
    EXPECT_EQ(Hp(*far), 1000);
}

TEST_F(TowerStates, TheShotFliesAtFrameThreeAndTheDamageLandsWhenTheClipEnds) {
    Handle<ShootingTower> tower = Tower();
    Handle<BuBingSoliderControl> target = Target({1, 0, 0});
    picking->pick = RoleHandle(target);
    Start(*tower);
    ASSERT_EQ(StepUntil(*tower, S::AttackState), 5);
    EXPECT_EQ(tower->actorDirectionId, ActorDirectionID::Right);
    EXPECT_EQ(ClipName(*tower), "atk180");
    EXPECT_TRUE(tower->sprite->flipX);

    int steps = 0;
    while (tower->shots.empty() && ++steps < 20) Step(*tower);
    ASSERT_EQ(tower->shots.size(), 1u);
    EXPECT_EQ(Animator(*tower).CurrentFrame(), 3);
    EXPECT_EQ(tower->shots[0].at, RoleHandle(target));
    EXPECT_EQ(tower->shots[0].aim, target->centerObject->position());
    EXPECT_EQ(Hp(*target), 1000); // the projectile does no damage

    // Entering WaitAttack marks the end of the clip. The shot count is still one and the HP has
    // dropped, so the damage belongs to the clip's end and not to the projectile.
    ASSERT_GT(StepUntil(*tower, S::WaitAttackState, 10), 0);
    EXPECT_EQ(tower->shots.size(), 1u);
    EXPECT_LT(Hp(*target), 1000);
    // The flag that a shot was fired must be cleared on the way out, or the next clip would fire
    // none.
    EXPECT_FALSE(StateOf<DefenseAttackState>(*tower, S::AttackState).isUseWeapon);
}

TEST_F(TowerStates, AClipTooShortForTheShotStillDealsTheDamage) {
    // Three frames are numbered 0 to 2, so frame 3 never shows and no shot flies. The damage does
    // not depend on the shot.
    Handle<ShootingTower> tower = Tower({}, 3);
    Handle<BuBingSoliderControl> target = Target({1, 0, 0});
    picking->pick = RoleHandle(target);
    Start(*tower);
    ASSERT_GT(StepUntil(*tower, S::WaitAttackState, 20), 0);
    EXPECT_TRUE(tower->shots.empty());
    EXPECT_LT(Hp(*target), 1000);
}

TEST_F(TowerStates, ATargetThatDiesOrGoesDuringTheClipIsNotHitAndTheTowerWaitsAFullSecondInIdle) {
    for (bool destroyed : {false, true}) {
        Handle<ShootingTower> tower = Tower();
        Handle<BuBingSoliderControl> target = Target({1, 0, 0});
        picking->pick = RoleHandle(target);
        Start(*tower);
        ASSERT_EQ(StepUntil(*tower, S::AttackState), 5);
        // Emptied so that the tower, once back in Idle, finds nothing and its waiting can be
        // measured.
        picking->pick = RoleHandle();
        if (destroyed)
            Destroy(&target->sceneObject());
        else
            target->HeroInfo->SetHp(0);
        ASSERT_GT(StepUntil(*tower, S::IdleState, 10), 0) << destroyed;
        if (!destroyed) EXPECT_EQ(Hp(*target), 0);
        EXPECT_FALSE(tower->attackTarget);
        const int selects = picking->selects;
        // 43 steps stay short of the second and 3 more make 46, past it. The short first wait of
        // 0.1 would already have scanned at the fifth step.
        Step(*tower, 43);
        EXPECT_EQ(picking->selects, selects);
        Step(*tower, 3);
        EXPECT_EQ(picking->selects, selects + 1);

        // The shot of the clip that lost its target does not use up the next clip's shot.
        const size_t shots = tower->shots.size();
        // The count so far is the baseline, so the check holds whether or not the interrupted clip
        // had fired. Exactly one more shot must follow for the new target.
        Handle<BuBingSoliderControl> next = Target({1, 0, 0});
        picking->pick = RoleHandle(next);
        ASSERT_GT(StepUntil(*tower, S::WaitAttackState, 80), 0) << destroyed;
        EXPECT_EQ(tower->shots.size(), shots + 1) << destroyed;
        EXPECT_EQ(tower->shots.back().at, RoleHandle(next));
        Destroy(&tower->sceneObject());
        Destroy(&next->sceneObject());
        Frames(1);
    }
}

TEST_F(TowerStates, FromWaitAttackTheTowerAlwaysPassesThroughIdleBeforeItsNextShot) {
    Handle<ShootingTower> tower = Tower({}, 5, 0.5f);
    Handle<BuBingSoliderControl> target = Target({1, 0, 0});
    picking->pick = RoleHandle(target);
    Start(*tower);
    std::vector<S> visited{tower->curFsmStateId};
    int waiting = 0;
    // Stopping at the third shot leaves exactly two complete waits behind, which the step total
    // below counts on.
    for (int i = 0; i < 400 && tower->shots.size() < 3; ++i) {
        Step(*tower);
        if (tower->curFsmStateId == S::WaitAttackState) ++waiting;
        // Only changes are recorded, so neighbouring entries are successive states. WaitAttack's
        // row accepts Attack as well, and this list shows that the tower does not take that way.
        if (tower->curFsmStateId != visited.back()) visited.push_back(tower->curFsmStateId);
    }
    ASSERT_EQ(tower->shots.size(), 3u);
    for (size_t i = 1; i < visited.size(); ++i)
        if (visited[i - 1] == S::WaitAttackState) EXPECT_EQ(visited[i], S::IdleState);
    // Two waits of 0.5 s of frame deltas, at one delta a step: 22 or 23 steps each.
    EXPECT_GE(waiting, 44);
    EXPECT_LE(waiting, 46);
}

TEST_F(TowerStates, TheAttackVariantLooksUpLeftAndTheWaitVariantUpRightAtATargetStraightAbove) {
    Handle<ShootingTower> tower = Tower();
    // The target has the tower's x, so neither side is nearer. The two states settle the tie
    // differently, which shows in the direction only: both play an "up" clip unmirrored.
    Handle<BuBingSoliderControl> target = Target({0, 1, 0});
    picking->pick = RoleHandle(target);
    Start(*tower);
    ASSERT_EQ(StepUntil(*tower, S::AttackState), 5);
    EXPECT_EQ(tower->actorDirectionId, ActorDirectionID::UpLeft);
    EXPECT_EQ(ClipName(*tower), "atkup");
    EXPECT_FALSE(tower->sprite->flipX);
    ASSERT_GT(StepUntil(*tower, S::WaitAttackState, 20), 0);
    EXPECT_EQ(tower->actorDirectionId, ActorDirectionID::UpRight);
    EXPECT_EQ(ClipName(*tower), "idleup");
    EXPECT_FALSE(tower->sprite->flipX);
}

TEST_F(TowerStates, HalfAHitPointEndsIdleAndWaitAttackButAnAttackUnderWayStillHits) {
    // Idle: the whole part of 0.5 is 0.
    Handle<ShootingTower> idle = Tower();
    Start(*idle);
    idle->HeroInfo->TDProperty->Hp = 0.5f;
    // One step is too few for the first scan, so the tower dies from Idle's HP check before it
    // ever looks for a target.
    Step(*idle);
    EXPECT_EQ(idle->curFsmStateId, S::DieState);
    EXPECT_TRUE(idle->isDied);

    // Attack compares the HP itself: the hit lands, then WaitAttack's first step ends the tower.
    Handle<ShootingTower> tower = Tower();
    Handle<BuBingSoliderControl> target = Target({1, 0, 0});
    picking->pick = RoleHandle(target);
    Start(*tower);
    ASSERT_EQ(StepUntil(*tower, S::AttackState), 5);
    // Set after the attack has begun: 0.5 is still above 0, so Attack goes on, while WaitAttack
    // takes the whole part, 0, as dead.
    tower->HeroInfo->TDProperty->Hp = 0.5f;
    ASSERT_GT(StepUntil(*tower, S::WaitAttackState, 20), 0);
    EXPECT_LT(Hp(*target), 1000);
    Step(*tower);
    EXPECT_EQ(tower->curFsmStateId, S::DieState);

    // At 0 the attack clip's end sends the tower to its death instead of hitting.
    Handle<ShootingTower> empty = Tower();
    Handle<BuBingSoliderControl> spared = Target({1, 0, 0});
    picking->pick = RoleHandle(spared);
    Start(*empty);
    ASSERT_EQ(StepUntil(*empty, S::AttackState), 5);
    empty->HeroInfo->TDProperty->Hp = 0;
    ASSERT_GT(StepUntil(*empty, S::DieState, 20), 0);
    EXPECT_EQ(Hp(*spared), 1000);
}

TEST_F(TowerStates, AReadyTowerDiesWhenTheDamageCodeSendsDie) {
    Handle<ShootingTower> tower = Tower();
    tower->GetFSMMachine().SetCurrentFSMState(S::ReadyState);
    // Ready's row accepts Die, so a tower hit before the battle starts can fall without passing
    // through Idle.
    tower->GetFSMMachine().SetCurrentStateTransition(T::Die);
    EXPECT_EQ(tower->curFsmStateId, S::DieState);
    EXPECT_TRUE(tower->isDied);
}

TEST_F(TowerStates, ATowerWithoutARecordStepsWithoutHarm) {
    Handle<ShootingTower> tower = Tower();
    tower->HeroInfo = nullptr;
    picking->pick = RoleHandle(Target({1, 0, 0}));
    tower->GetFSMMachine().SetCurrentFSMState(S::IdleState);
    // Ten steps are twice what the first scan needs and the target is in reach. The count of 0
    // therefore shows that a tower without a record does not even ask the scene.
    Step(*tower, 10);
    EXPECT_EQ(tower->curFsmStateId, S::IdleState);
    EXPECT_EQ(picking->selects, 0);
}

} // namespace
} // namespace garrison::testing
