// Player orders: the selection and its signs, the move order's pace and shared paths, the focus attack, what a
// medic and a unit that refuses an order do with one, and taps on units.

#include "battle/core/camera_ray_cast.h"
#include "battle/units/a_star.h"
#include "battle/units/arm_controls.h"
#include "battle/units/idle_walk_states.h"
#include "battle/units/role_order.h"
#include "battle/units/role_state.h"
#include "battle/units/steering.h"
#include "battle/units/target_position_state.h"
#include "common/object_pool.h"
#include "engine/layers.h"
#include "engine/physics/collider2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "log_capture.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace garrison::testing {
namespace {

using S = FSMStateID;
using T = FSMStateTranstion;
using Path = std::vector<Vector2>;

// Stands for a state an order does not lead to: it only says that it was entered.
class Marker : public RoleState {
public:
    using RoleState::RoleState;
    // The unit is found through Unit() rather than the handle argument. Writing curFsmStateId lets
    // the unit report the new state just as it would after entering a full state.
    void Enter(RoleHandle) override {
        if (RoleControl* unit = Unit()) unit->curFsmStateId = ID();
    }
    void Excutor(RoleHandle) override {}
    void Exit(RoleHandle) override {}
};

// The walk state as the focus attack finds it, recording what it was handed when it was entered.
class RecordingWalk : public RoleWalkState {
public:
    using RoleWalkState::RoleWalkState;
    // The order flag is copied before it is cleared, so a test can still prove that the order set
    // it ahead of the transition although IsOrder reads false afterwards. The hook runs last,
    // still inside the call that caused the transition, so it can look at conditions that hold
    // only during that call.
    void Enter(RoleHandle) override {
        ++entered;
        orderedAtEnter = IsOrder;
        IsOrder = false;
        if (RoleControl* unit = Unit()) unit->curFsmStateId = ID();
        if (onEnter) onEnter();
    }
    void Excutor(RoleHandle) override {}
    void Exit(RoleHandle) override {}

    int entered = 0;
    bool orderedAtEnter = false;
    // Static because the walk states are built by MakeState inside Member, where a test has no
    // instance to hook. All walk states share it, so it must be reset around each test.
    static inline std::function<void()> onEnter;
};

// Fixture that drives RoleOrderExecute directly and reads the results back from the units' state
// machines. Units come from Member, Hero or Medic with their states in place, and the static
// helpers below return an empty or Null value for a missing state or path, so a failed order shows
// as a failed expectation and not as a null dereference.
class Orders : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        RecordingWalk::onEnter = nullptr;
        // The scene gets this same vector, so a unit that Member or Medic appends later is in the
        // scene's player list without another call.
        players = std::make_shared<std::vector<RoleHandle>>();
        scene->SetplayerRoles(players);
        // This list stays empty: enemies made by Member are not filed in the scene, and the tests
        // hand them to the order themselves.
        scene->SetenemyRoles(std::make_shared<std::vector<RoleHandle>>());
        // The selection sign's template, as the content provides it.
        Handle<SceneObject> sign = SceneObject::Create("Sign");
        ObjectPool::Instance().AddPrefab(RoleOrderExecute::signPrefabName, sign, 200);
        orders = &RoleOrderExecute::Instance();
        orders->anyHitOuthandle = [this] { ++cleared; };
    }
    void TearDown() override {
        // A test's hook may capture its local variables by reference. Those are gone by now, so
        // the hook is dropped before the base class takes the units down.
        RecordingWalk::onEnter = nullptr;
        UnitTest::TearDown();
    }

    // A hero or soldier of a side at a position, standing Idle in a machine of the states orders lead to.
    template <class C>
    Handle<C> Member(const std::string& name, Vector3 at, bool player = true, int group = 0) {
        Handle<SceneObject> object = SceneObject::Create(name);
        object->transform().SetPosition(at);
        object->layer = Layers::NameToLayer(player ? "Player" : "Enemy");
        object->AddComponent<SteeringForSeek>();
        Handle<C> unit = object->AddComponent<C>();
        std::shared_ptr<ActorProperty> entry = SideEntry(group, player);
        // Both passive dictionaries are emptied before InitData reads the entry, so that no
        // passive skill interferes with what the order does.
        entry->HeroProperty->PassiveSkillDictionary->clear();
        entry->SoliderProperty->PassiveSkillDictionary->clear();
        unit->InitData(entry);
        // The machine held after InitData is dropped, so the unit runs on the rows below and their
        // recording states rather than on its own.
        unit->stateMachine = nullptr;
        // Each row gives a state, its factory and the transitions it accepts. IdleState accepts
        // both Walk and TargetPosition, the two ways an order can lead. DieState accepts none,
        // which is how a test makes a unit that refuses every order.
        AddStates(*unit, std::vector<StateRow>{
                             {S::IdleState, MakeState<Marker>, {T::Die, T::Walk, T::TargetPosition}},
                             {S::TargetPositionState, MakeState<RoleTargetPositionState>, {T::Die, T::Idle, T::Walk}},
                             {S::WalkState, MakeState<RecordingWalk>, {T::Die, T::Idle, T::TargetPosition}},
                             {S::DieState, MakeState<Marker>, {}},
                         });
        unit->GetFSMMachine().SetCurrentFSMState(S::IdleState);
        if (player) {
            players->push_back(RoleHandle(unit));
            scene->File(RoleHandle(unit));
        }
        return unit;
    }
    Handle<BuBingHeroControl> Hero(const std::string& name, Vector3 at, int group = 0) {
        return Member<BuBingHeroControl>(name, at, true, group);
    }
    // A medic of group 0 in its own machine, standing Idle.
    Handle<YiLiaoSoliderControl> Medic(Vector3 at) {
        // Unlike Member, this keeps the medic's own states, because the focus attack test steps
        // its real behaviour with OnUpdate.
        Handle<SceneObject> object = SceneObject::Create("Medic");
        object->transform().SetPosition(at);
        object->layer = Layers::NameToLayer("Player");
        Handle<SteeringForSeek> seek = object->AddComponent<SteeringForSeek>();
        Handle<YiLiaoSoliderControl> medic = object->AddComponent<YiLiaoSoliderControl>();
        std::shared_ptr<ActorProperty> entry = SideEntry(0, true);
        entry->HeroProperty->PassiveSkillDictionary->clear();
        entry->SoliderProperty->PassiveSkillDictionary->clear();
        medic->InitData(entry);
        // Full health keeps the medic from counting as a wounded unit itself.
        medic->HeroInfo->SetHp(medic->HeroInfo->MaxHP());
        seek->stopDistance = medic->atkDist;
        medic->GetFSMMachine().SetCurrentFSMState(S::IdleState);
        players->push_back(RoleHandle(medic));
        scene->File(RoleHandle(medic));
        return medic;
    }
    static Handle<SceneObject> Wall(Vector2 at, Vector2 size) {
        Handle<SceneObject> wall = SceneObject::Create("Wall");
        wall->layer = Layers::NameToLayer("Wall");
        wall->transform().SetPosition({at.x, at.y, 0});
        wall->AddComponent<BoxCollider2D>()->SetSize(size);
        return wall;
    }

    static FSMStateID Current(RoleControl& unit) {
        auto state = unit.GetFSMMachine().GetCurrentState();
        return state ? state->ID() : FSMStateID::Null;
    }
    // Gives null both when the machine lacks the state and when the state is of another class. A
    // unit whose walk state is not a RecordingWalk therefore has an empty WalkPath.
    template <class St>
    static std::shared_ptr<St> StateOf(RoleControl& unit, FSMStateID id) {
        return std::dynamic_pointer_cast<St>(unit.GetFSMMachine().GetFSMState(id));
    }
    static Path OrderedPath(RoleControl& unit) {
        auto state = StateOf<RoleTargetPositionState>(unit, S::TargetPositionState);
        return state && state->astarPath ? state->astarPath->listPos : Path{};
    }
    static Path WalkPath(RoleControl& unit) {
        auto state = StateOf<RecordingWalk>(unit, S::WalkState);
        return state && state->astarPath ? state->astarPath->listPos : Path{};
    }
    // Only active children count, so a sign that is switched off but still attached to the unit
    // reads as removed.
    static int SignsOn(RoleControl& unit) {
        int signs = 0;
        for (Transform* child : unit.transform().Children())
            if (child->sceneObject().name == RoleOrderExecute::signPrefabName && child->sceneObject().activeSelf())
                ++signs;
        return signs;
    }
    static Vector2 Flat(const RoleControl& unit) { return unit.movePosition(); }

    RoleList players;
    RoleOrderExecute* orders = nullptr;
    int cleared = 0;
};

// Taps toggle one hero, while select-all appends every hero without looking for those already
// chosen. With first tapped beforehand the list becomes first, first, second, and first carries
// two signs. Both have to go in one clear.
TEST_F(Orders, ASecondTapDeselectsAndASelectAllAddsASecondEntryThatAClearTakesWithIt) {
    Handle<BuBingHeroControl> first = Hero("First", {0, 0, 0});
    Handle<BuBingSoliderControl> soldier = Member<BuBingSoliderControl>("Soldier", {1, 0, 0});
    Handle<BuBingHeroControl> second = Hero("Second", {2, 0, 0}, 1);

    orders->SelectHero(RoleHandle(first));
    EXPECT_EQ(SignsOn(*first), 1);
    orders->SelectHero(RoleHandle(first));
    EXPECT_EQ(SignsOn(*first), 0);
    EXPECT_TRUE(orders->playerHeroList->empty());

    orders->SelectHero(RoleHandle(first));
    orders->SelectAnyPlayerHero();
    EXPECT_EQ(*orders->playerHeroList, (std::vector<RoleHandle>{first, first, second}));
    EXPECT_EQ(SignsOn(*first), 2);
    EXPECT_EQ(SignsOn(*second), 1);
    EXPECT_EQ(SignsOn(*soldier), 0);
    EXPECT_TRUE(orders->isSelectAnyHero);
    // Neither the deselecting tap nor the first select-all ran the handler; it belongs to clearing
    // the whole selection.
    EXPECT_EQ(cleared, 0);

    // The second select-all clears.
    orders->SelectAnyPlayerHero();
    EXPECT_TRUE(orders->playerHeroList->empty());
    EXPECT_EQ(SignsOn(*first), 0);
    EXPECT_EQ(SignsOn(*second), 0);
    EXPECT_FALSE(orders->isSelectAnyHero);
    EXPECT_EQ(cleared, 1);
}

TEST_F(Orders, AMoveOrderSendsAHeroEveryTenthOfASecondWithItsGroupOnTheVisiblePartOfItsPath) {
    Handle<BuBingHeroControl> heroes[] = {Hero("A", {0, 0, 0}, 0), Hero("B", {0, 1, 0}, 1), Hero("C", {0, 2, 0}, 2)};
    Handle<BuBingSoliderControl> member = Member<BuBingSoliderControl>("Member", {-1, 0, 0});
    for (auto& hero : heroes)
        orders->SelectHero(RoleHandle(hero));
    // Read before the order is given, because the first hero is sent inside GotoPosition itself
    // and its time must come out as exactly 0.
    const double start = Time::time();
    orders->GotoPosition({5, 3, 7});

    // A value of -1 means not seen yet. If it survives the loop, the checks below fail, since the
    // first time must be 0 and each later one must lie at least 0.1 s after the one before.
    double orderedAt[3] = {-1, -1, -1};
    double clearedAt = -1;
    for (int frame = 0; frame < 30; ++frame) {
        // The states are read before the frame is advanced, so the first pass sees what
        // GotoPosition did at once.
        for (int i = 0; i < 3; ++i)
            if (orderedAt[i] < 0 && Current(*heroes[i]) == S::TargetPositionState) orderedAt[i] = Time::time() - start;
        if (clearedAt < 0 && orders->playerHeroList->empty()) clearedAt = Time::time() - start;
        Frames(1);
    }
    // Each wait of 0.1 s ends in the first frame at or after it.
    const double frame = 1.0 / 45;
    // The clearing is timed like a fourth hero: the selection goes one more wait after the last
    // hero was sent. At 45 frames a second 0.1 s is 4.5 frames, so a wait ends on the fifth, about
    // 0.111 s, between the bounds of 0.1 and 0.122.
    const double times[] = {orderedAt[0], orderedAt[1], orderedAt[2], clearedAt};
    EXPECT_EQ(times[0], 0);
    for (int i = 1; i < 4; ++i) {
        EXPECT_GE(times[i] - times[i - 1], 0.1 - 1e-6) << i;
        EXPECT_LT(times[i] - times[i - 1], 0.1 + frame) << i;
    }
    EXPECT_EQ(cleared, 1);

    // The hero on its own search, its group member from its own position to the last waypoint it can see.
    EXPECT_EQ(OrderedPath(*heroes[0]), (Path{{0, 0}, {5, 3}}));
    EXPECT_EQ(OrderedPath(*member), (Path{{-1, 0}, {5, 3}}));
    EXPECT_EQ(Current(*member), S::TargetPositionState);
    // The order was given with a z of 7, which does not reach the target position.
    EXPECT_EQ(member->targetPos, Vector3(5, 3, 0));
    for (auto unit : {RoleHandle(heroes[0]), RoleHandle(heroes[2]), RoleHandle(member)})
        EXPECT_EQ(orders->dicRoleTargetPos.at(unit), Vector2(5, 3));
}

// The hero's waypoints are tried from the goal backwards. From (4, 0) the line to (4, 4) runs
// through the wall at (4, 2), but the line to (0, 4) passes that height at x = 2, clear of it, so
// the path joins there. From (-4, 2) the tall wall at x = -3 cuts the lines to all three
// waypoints.
TEST_F(Orders, AGroupMemberTakesTheHerosPathFromTheLastWaypointItCanSeeElseSearchesItsOwn) {
    Wall({4, 2}, {1, 0.5f});  // between the member and the goal
    Wall({-3, 2}, {0.5f, 6}); // far away, for the blind member below
    AStar::AStarPath heroPath(Path{{0, 0}, {0, 4}, {4, 4}});
    // A clear line to the goal.
    EXPECT_EQ(RoleOrderExecute::SharePath(heroPath, {2, 4.5f}, {4, 4})->listPos, (Path{{2, 4.5f}, {4, 4}}));
    // The goal hidden by the wall: the waypoint before it.
    EXPECT_EQ(RoleOrderExecute::SharePath(heroPath, {4, 0}, {4, 4})->listPos, (Path{{4, 0}, {0, 4}, {4, 4}}));
    // Every waypoint hidden: its own search.
    const Vector2 blind{-4, 2};
    const auto own = RoleOrderExecute::SharePath(heroPath, blind, {4, 4});
    const auto search = AStar::Instance().FindPath(blind, {4, 4});
    // Both paths are checked first because the comparisons below dereference them.
    ASSERT_TRUE(own && search);
    EXPECT_EQ(own->listPos, search->listPos);
    // The second point is not the hero's first waypoint, so the path was not simply joined at its
    // start.
    EXPECT_NE(own->listPos[1], Vector2(0, 0));
}

TEST_F(Orders, AHeroWithoutAPathEndsTheMoveOrderAndLaterHeroesGetNone) {
    Handle<BuBingHeroControl> clear = Hero("Clear", {0, 0, 0}, 0);
    Handle<BuBingHeroControl> walled = Hero("Walled", {0, 4, 0}, 1);
    // This hero has a clear line to the goal as well, so if it stays Idle the cause is the order
    // ending at the walled hero and not a missing path.
    Handle<BuBingHeroControl> last = Hero("Last", {0, 0.5f, 0}, 2);
    Wall({1, 4}, {0.5f, 2});
    for (auto& hero : {clear, walled, last})
        orders->SelectHero(RoleHandle(hero));
    // Outside the grid: only a straight line reaches it.
    orders->GotoPosition({60, 4, 0});
    // Twenty frames are about 0.44 s, enough for three waits of five frames, so the last hero
    // would have had its turn.
    Frames(20);
    EXPECT_EQ(Current(*clear), S::TargetPositionState);
    EXPECT_EQ(Current(*walled), S::IdleState);
    EXPECT_EQ(Current(*last), S::IdleState);
    EXPECT_TRUE(orders->playerHeroList->empty());
    EXPECT_EQ(cleared, 1);
}

TEST_F(Orders, UnitsThatRefuseAnOrderOrAreGoneAreSkippedAndKeepNothingOfIt) {
    Handle<BuBingHeroControl> dying = Hero("Dying", {0, 0, 0}, 0);
    Handle<BuBingHeroControl> gone = Hero("Gone", {0, 1, 0}, 1);
    Handle<BuBingHeroControl> able = Hero("Able", {0, 2, 0}, 2);
    Handle<BuBingSoliderControl> enemy = Member<BuBingSoliderControl>("Enemy", {4, 0, 0}, false);
    // Put into DieState before being selected: selection still takes it, and only the transition
    // is refused.
    dying->GetFSMMachine().SetCurrentFSMState(S::DieState);

    for (auto& hero : {dying, gone, able})
        orders->SelectHero(RoleHandle(hero));
    Destroy(&gone->sceneObject());
    Frames(1);
    orders->GotoPosition({3, 3, 0});
    Frames(20);
    EXPECT_EQ(Current(*dying), S::DieState);
    EXPECT_TRUE(OrderedPath(*dying).empty());
    EXPECT_FALSE(orders->dicRoleTargetPos.contains(RoleHandle(dying)));
    EXPECT_EQ(Current(*able), S::TargetPositionState);

    for (auto& hero : {dying, able})
        orders->SelectHero(RoleHandle(hero));
    orders->SetAtkTarget(RoleHandle(enemy));
    // The walk state exists although it was never entered. An order flag or path left in it would
    // be picked up by the next walk, so both must still be unset after the refusal.
    auto walk = StateOf<RecordingWalk>(*dying, S::WalkState);
    EXPECT_EQ(walk->entered, 0);
    EXPECT_FALSE(walk->IsOrder);
    EXPECT_FALSE(walk->astarPath);
    EXPECT_EQ(Current(*able), S::WalkState);

    // No enemy: the order only clears the selection.
    orders->SelectHero(RoleHandle(able));
    // Earlier orders in this test already ran the handler, so only the increase is checked.
    const int before = cleared;
    orders->SetAtkTarget({});
    EXPECT_TRUE(orders->playerHeroList->empty());
    EXPECT_EQ(cleared, before + 1);
    EXPECT_EQ(StateOf<RecordingWalk>(*able, S::WalkState)->entered, 1);
}

TEST_F(Orders, AFocusAttackLocksTheTargetAndWalksTheGroupWhileAMedicTakesNoEnemy) {
    Handle<BuBingHeroControl> hero = Hero("Hero", {0, 0, 0});
    Handle<BuBingSoliderControl> soldier = Member<BuBingSoliderControl>("Soldier", {0, 1, 0});
    Handle<YiLiaoSoliderControl> medic = Medic({0, -1, 0});
    Handle<BuBingSoliderControl> enemy = Member<BuBingSoliderControl>("Enemy", {5, 0, 0}, false);
    enemy->HeroInfo->SetHp(10); // wounded: a medic with it as target would heal it
    // Nobody of its own wounded: the medic follows the hero, standing in reach. A step first, so that its next
    // choice is a second away and it would act on a target the order gave it.
    for (RoleControl* unit : {static_cast<RoleControl*>(hero.Raw()), static_cast<RoleControl*>(soldier.Raw())})
        unit->HeroInfo->SetHp(unit->HeroInfo->MaxHP());
    Frames(2);
    medic->OnUpdate();

    orders->SelectHero(RoleHandle(hero));
    orders->SetAtkTarget(RoleHandle(enemy));
    // The handles have different unit types, so both are brought to the common base to share the
    // same checks.
    for (RoleControl* unit : {static_cast<RoleControl*>(hero.Raw()), static_cast<RoleControl*>(soldier.Raw())}) {
        SCOPED_TRACE(unit->sceneObject().name);
        EXPECT_EQ(unit->attackTarget, Handle<Transform>(&enemy->transform()));
        EXPECT_EQ(unit->atkPos, enemy->transform().position());
        EXPECT_TRUE(unit->lockTarget);
        EXPECT_EQ(Current(*unit), S::WalkState);
        EXPECT_TRUE(StateOf<RecordingWalk>(*unit, S::WalkState)->orderedAtEnter);
        EXPECT_EQ(WalkPath(*unit), (Path{Flat(*unit), {5, 0}}));
    }
    EXPECT_TRUE(orders->playerHeroList->empty());

    EXPECT_NE(medic->attackTarget, Handle<Transform>(&enemy->transform()));
    EXPECT_FALSE(medic->lockTarget);
    EXPECT_EQ(Current(*medic), S::IdleState);
    // 120 steps of two frames are 240 frames, over five seconds, so the medic makes several
    // choices of target and must not pick the enemy in any of them.
    for (int step = 0; step < 120; ++step) {
        Frames(2);
        medic->OnUpdate();
        ASSERT_NE(medic->attackTarget, Handle<Transform>(&enemy->transform())) << step;
    }
    // Unchanged health shows the enemy was neither healed nor hit.
    EXPECT_EQ(enemy->HeroInfo->Hp(), 10);
}

TEST_F(Orders, ABuildingsWallLineIsOffOnlyWhileTheFocusAttacksSearchesRun) {
    Handle<BuBingHeroControl> hero = Hero("Hero", {0, 0, 0});
    Handle<BuBingSoliderControl> building = Member<BuBingSoliderControl>("Barracks", {5, 0, 0}, false);
    building->HeroInfo->AcotrType = ActorType::Building;
    Handle<SceneObject> line = SceneObject::Create("Wall_Line", &building->transform());
    line->layer = Layers::NameToLayer("Wall");
    // The box lies around the building's own position, the end point of the attack path, so while
    // active it would block the straight line there.
    line->AddComponent<BoxCollider2D>()->SetSize({1.5f, 1.5f});
    std::vector<bool> lineActive;
    // Samples the line as the hero enters its walk, while SetAtkTarget is still running. Checking
    // after the call could not show that it was ever off.
    RecordingWalk::onEnter = [&] { lineActive.push_back(line->activeSelf()); };

    orders->SelectHero(RoleHandle(hero));
    orders->SetAtkTarget(RoleHandle(building));
    // One entry, for the one hero, with the line still off at that moment; the next check shows it
    // is back on once the call returns.
    EXPECT_EQ(lineActive, std::vector<bool>{false});
    EXPECT_TRUE(line->activeSelf());
    // With its own wall out of the way the line to the building was clear.
    EXPECT_EQ(WalkPath(*hero), (Path{{0, 0}, {5, 0}}));
}

TEST_F(Orders, ATapSelectsAnOwnHeroOrSendsTheSelectionAtAnEnemy) {
    Handle<BuBingHeroControl> hero = Hero("Hero", {0, 0, 0});
    Handle<BuBingSoliderControl> soldier = Member<BuBingSoliderControl>("Soldier", {0, 1, 0});
    Handle<BuBingSoliderControl> enemy = Member<BuBingSoliderControl>("Enemy", {5, 0, 0}, false);
    auto listen = [](RoleControl& unit) {
        Handle<RoleOrderListen> l = unit.sceneObject().AddComponent<RoleOrderListen>();
        // Start is called by hand so that the listener has found its role before the first click.
        l->Start();
        return l;
    };
    Handle<RoleOrderListen> onHero = listen(*hero), onSoldier = listen(*soldier), onEnemy = listen(*enemy);
    EXPECT_EQ(onHero->role, RoleHandle(hero));
    EXPECT_TRUE(hero->GetComponent<SpriteButton>());

    onEnemy->OnClick(); // nobody selected: nothing
    EXPECT_EQ(Current(*hero), S::IdleState);
    EXPECT_EQ(cleared, 0);
    onSoldier->OnClick(); // own soldiers are not selected
    EXPECT_TRUE(orders->playerHeroList->empty());
    onHero->OnClick();
    EXPECT_EQ(*orders->playerHeroList, std::vector<RoleHandle>{hero});
    onEnemy->OnClick();
    EXPECT_EQ(Current(*hero), S::WalkState);
    EXPECT_TRUE(orders->playerHeroList->empty());

    // A press and release too far apart is no tap.
    onHero->OnClick();
    // Only the release point moves, putting it 31 away from the press. The hero is already
    // selected, so a click that counted would deselect it and leave the list empty; a size of 1
    // shows it was ignored.
    CameraRayCast::Instance()->upPos = {31, 0, 0};
    onHero->OnClick();
    EXPECT_EQ(orders->playerHeroList->size(), 1u);

    LogCapture log;
    Handle<SceneObject> prop = SceneObject::Create("Prop");
    Handle<RoleOrderListen> stray = prop->AddComponent<RoleOrderListen>();
    stray->Start();
    // The release point is put back first, otherwise the click would be dropped as no tap before
    // the missing unit is noticed and logged.
    CameraRayCast::Instance()->upPos = {};
    stray->OnClick();
    EXPECT_TRUE(log.Contains("点击物体不是角色单元"));
}

} // namespace
} // namespace garrison::testing
