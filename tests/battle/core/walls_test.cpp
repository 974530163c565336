// The city wall: its set-up, the towers its trigger registers, and what its fall takes with it; the sorting
// triggers of the battlefield.

#include "battle/core/tier_trigger_change.h"
#include "battle/core/unit_records.h"
#include "battle/core/wall_check_td.h"
#include "battle/core/wall_control.h"
#include "battle/units/a_star.h"
#include "battle/units/role_control.h"
#include "common/transform_helper.h"
#include "engine/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"

#include "world_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace garrison::testing {
namespace {

// The three components are checked with EXPECT, so a wrong position reports every bad axis in one
// run. The tolerance absorbs float rounding from adding wall and point positions.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A unit state that notes its entry; entering the death state marks the unit dead, as the unit's own does.
class NotedState : public FSMState<RoleControl> {
public:
    // The notes vector is borrowed, not owned; it has to outlive every state that writes to it.
    NotedState(FSMStateID id, RoleHandle unit, std::vector<std::string>* notes)
        : FSMState(id, std::move(unit)), notes_(notes) {}
    void Enter(RoleHandle unit) override {
        // One class serves as both idle and death state, so entering idle must leave no note and
        // must not mark the unit dead.
        if (ID() != FSMStateID::DieState) return;
        unit->isDied = true;
        notes_->push_back(unit->sceneObject().name);
    }
    void Excutor(RoleHandle) override {}
    void Exit(RoleHandle) override {}

private:
    std::vector<std::string>* notes_;
};

// An attack point as a child of "Poss". Names may repeat, as the two "u" points do, so the points
// are kept as a list and not keyed by name.
struct Point {
    const char* name;
    Vector3 local;
};

class Walls : public WorldTest {
protected:
    // The process's first frame has no time step and so no physics step: have it behind us.
    void SetUp() override {
        WorldTest::SetUp();
        Frames(1);
    }

    // A wall at `at` whose "Poss" holds `points`, with its tower trigger (a box of `triggerSize`) as a child.
    Handle<WallControl> MakeWall(Vector3 at, const std::vector<Point>& points, Vector3 triggerSize = {10, 4, 4}) {
        Handle<SceneObject> wall = SceneObject::Create("Wall");
        wall->tag = "Wall";
        wall->transform().SetPosition(at);
        SceneObject::Create("Centre", &wall->transform());
        Handle<SceneObject> poss = SceneObject::Create("Poss", &wall->transform());
        for (const Point& p : points)
            SceneObject::Create(p.name, &poss->transform())->transform().SetLocalPosition(p.local);
        Handle<SceneObject> check = SceneObject::Create("CheckTD", &wall->transform());
        check->transform().SetLocalPosition({0, 0, 0});
        Handle<BoxCollider> trigger = check->AddComponent<BoxCollider>();
        trigger->isTrigger = true;
        // With the default size, a wall at x 20 reaches from 15 to 25, so a tower at 21.5 stands
        // inside. Tests place towers by this reach.
        trigger->SetSize(triggerSize);
        check->AddComponent<WallCheckTD>();
        // The control goes on last, when "Centre", "Poss" and the trigger already hang under the
        // wall.
        return wall->AddComponent<WallControl>();
    }

    // Builds a unit with a tower's record, whatever the tag. A unit made with another tag
    // therefore differs from a tower by its tag alone, which is what the registration test relies
    // on.
    RoleHandle Tower(std::string name, Vector3 at, std::string tag = "TD") {
        Handle<SceneObject> o = SceneObject::Create(std::move(name));
        o->tag = std::move(tag);
        o->transform().SetPosition(at);
        o->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        RoleHandle tower = o->AddComponent<RoleControl>();
        tower->sprite = o->AddComponent<SpriteRenderer>();
        auto record = std::make_shared<PersonProperty>();
        record->AcotrType = ActorType::TD;
        record->TDProperty = std::make_shared<TDData>();
        // A non-zero start value, so that a tower killed by the wall (0) can be told from one the
        // fall skipped (still 100).
        record->TDProperty->Hp = 100;
        tower->HeroInfo = record;
        auto idle = std::make_shared<NotedState>(FSMStateID::IdleState, tower, &deaths);
        // Idle has the one way out, to death; the death state gets no transition of its own.
        idle->AddFSMState(FSMStateTranstion::Die, FSMStateID::DieState);
        tower->stateMachine = std::make_shared<FSMStateManager<RoleControl>>(tower); // this test's states only
        tower->stateMachine->AddFSMState(FSMStateID::IdleState, idle);
        tower->stateMachine->AddFSMState(FSMStateID::DieState,
                                         std::make_shared<NotedState>(FSMStateID::DieState, tower, &deaths));
        // The starting state is chosen only after both states are registered under their ids.
        tower->stateMachine->SetCurrentFSMState(FSMStateID::IdleState);
        return tower;
    }

    static std::shared_ptr<BuildingData> Stats(float hp) {
        auto stats = std::make_shared<BuildingData>();
        stats->Hp = stats->MaxHP = hp;
        return stats;
    }

    // Names of units in the order they entered the death state. Towers hold a pointer to it
    // through their states.
    std::vector<std::string> deaths;
};

// The two "u" entries are the tower points, at y 1; "a" and "b" are the other points, at y -1. The
// order matters too, since the set-up test compares the wall's positions index by index.
const std::vector<Point> kWallPoints{
    {"u", {-2, 1, 0}}, {"a", {-1, -1, 0}}, {"u", {2, 1, 0}}, {"b", {3, -1, 0}}};

TEST_F(Walls, ATowerOnTheWallTakesTheNearestTowerPointAndTheNearestOtherPoint) {
    Handle<WallControl> wall = MakeWall({10, 0, 0}, kWallPoints);
    // The mode moves the wall into place and sets it up in the frame it was made: "Poss" goes at once.
    wall->transform().SetPosition({20, 0, 0});
    wall->InitWall(Stats(500));
    // Distances from (21.5, 0.5): the "u" points at x 18 and 22 are about 3.54 and 0.71 away, so
    // 22 wins; "a" at 19 and "b" at 23 are about 2.92 and 2.12 away, so "b" wins. Points taken
    // before the move would lie around x 10 instead.
    RoleHandle tower = Tower("Tower", {21.5f, 0.5f, 0});
    Frames(1);
    ASSERT_TRUE(tower->atkPosArr);
    ASSERT_EQ(tower->atkPosArr->size(), 2u);
    ExpectNear((*tower->atkPosArr)[0], {22, 1, 0});
    ExpectNear((*tower->atkPosArr)[1], {23, -1, 0});
    EXPECT_EQ(tower->sprite->sortingOrder, 1);
    ASSERT_EQ(wall->listTD->size(), 1u);
    EXPECT_EQ(wall->listTD->front(), tower);
}

TEST_F(Walls, OnlyTowersWithoutAttackPositionsAreRegistered) {
    Handle<WallControl> wall = MakeWall({0, 0, 0}, kWallPoints);
    RoleHandle placed = Tower("Placed", {1, 0, 0});
    // A one-element array with a value no wall point has: registering would replace it with two
    // positions.
    placed->atkPosArr = std::make_shared<std::vector<Vector3>>(1, Vector3(7, 7, 7));
    RoleHandle soldier = Tower("Soldier", {-1, 0, 0}, "EnemySoldier");
    Frames(1);
    ASSERT_EQ(placed->atkPosArr->size(), 1u);
    ExpectNear(placed->atkPosArr->front(), {7, 7, 7});
    // A missing array and an empty one both count as having no attack positions.
    EXPECT_FALSE(soldier->atkPosArr && !soldier->atkPosArr->empty());
    EXPECT_EQ(placed->sprite->sortingOrder, 0);
    EXPECT_EQ(soldier->sprite->sortingOrder, 0);
    EXPECT_TRUE(wall->listTD->empty());
}

TEST_F(Walls, WithOnlyTowerPointsTheSecondPositionIsZero) {
    Handle<WallControl> wall = MakeWall({0, 0, 0}, {{"u", {-2, 1, 0}}, {"u", {2, 1, 0}}});
    // The tower is about 1.12 from (-2, 1) and 3.64 from (2, 1). With no point of another name to
    // choose from, the second slot is still present and holds zero.
    RoleHandle tower = Tower("Tower", {-1.5f, 0, 0});
    Frames(1);
    ASSERT_TRUE(tower->atkPosArr);
    ASSERT_EQ(tower->atkPosArr->size(), 2u);
    ExpectNear((*tower->atkPosArr)[0], {-2, 1, 0});
    ExpectNear((*tower->atkPosArr)[1], {0, 0, 0});
}

TEST_F(Walls, TheTriggerRegistersForHalfASecondOnly) {
    Handle<WallControl> wall = MakeWall({0, 0, 0}, kWallPoints);
    Frames(30); // 0.67 s
    // The check component itself is gone by now, so a tower placed inside the box afterwards has
    // nothing to register it.
    EXPECT_FALSE(wall->GetComponentInChildren<WallCheckTD>());
    RoleHandle late = Tower("Late", {1, 0, 0});
    Frames(2);
    EXPECT_TRUE(wall->listTD->empty());
    EXPECT_FALSE(late->atkPosArr && !late->atkPosArr->empty());
}

TEST_F(Walls, SetUpMakesAWallOfTheEnemyWithItsAttackPositions) {
    Handle<WallControl> wall = MakeWall({5, 1, 0}, kWallPoints);
    // Set-up without stats must change nothing: "Poss" has to survive, because the second call
    // below still reads its points.
    wall->InitWall(nullptr);
    EXPECT_FALSE(wall->HeroInfo);
    EXPECT_TRUE(TransformHelper::FindChild(Handle<Transform>(&wall->transform()), "Poss"));

    auto stats = Stats(800);
    wall->InitWall(stats);
    ASSERT_TRUE(wall->HeroInfo);
    EXPECT_EQ(wall->HeroInfo->AcotrType, ActorType::Wall);
    EXPECT_FALSE(wall->HeroInfo->IsPlayer);
    // Compares pointers: the wall shares the caller's stats object and does not copy it.
    EXPECT_EQ(wall->HeroInfo->buildingProperty, stats);
    ASSERT_EQ(wall->atkPosArr->size(), kWallPoints.size());
    // Positions are stored in world space and in child order; the first is (5, 1, 0) + (-2, 1, 0)
    // = (3, 2, 0).
    for (size_t i = 0; i < kWallPoints.size(); ++i) ExpectNear((*wall->atkPosArr)[i], Vector3(5, 1, 0) + kWallPoints[i].local);
    // No frame has run since the set-up, so "Poss" must be removed within the call and not at the
    // end of a frame.
    EXPECT_FALSE(TransformHelper::FindChild(Handle<Transform>(&wall->transform()), "Poss"));
}

TEST_F(Walls, ItsFallKillsTheStandingTowersInTheOrderTheyCame) {
    Handle<WallControl> wall = MakeWall({0, 0, 0}, kWallPoints);
    wall->InitWall(Stats(500));
    RoleHandle first = Tower("First", {-1, 0, 0});
    // This frame registers First before Second exists, which fixes the order the fall is checked
    // against.
    Frames(1);
    RoleHandle second = Tower("Second", {1, 0, 0});
    RoleHandle fallen = Tower("Fallen", {2, 0, 0});
    RoleHandle gone = Tower("Gone", {3, 0, 0});
    Frames(1);
    ASSERT_EQ(wall->listTD->size(), 4u);
    // Fallen dies while still listed, and Gone leaves a dead handle in the list. The fall has to
    // step over both.
    fallen->stateMachine->SetCurrentStateTransition(FSMStateTranstion::Die);
    DestroyImmediate(&gone->sceneObject());
    // Drops the note Fallen has just left, so the list holds only deaths caused by the wall.
    deaths.clear();
    second->killRole = first;

    wall->DieEffect();
    EXPECT_EQ(deaths, (std::vector<std::string>{"First", "Second"})) << "the fallen and the gone die once only";
    for (const RoleHandle& tower : {first, second}) {
        EXPECT_EQ(tower->HeroInfo->TDProperty->Hp, 0);
        EXPECT_FALSE(tower->killRole);
    }
    EXPECT_EQ(fallen->HeroInfo->TDProperty->Hp, 100);
    // The fall does not prune the list, and the wall can still be read here; its object goes only
    // with the next frame.
    EXPECT_EQ(wall->listTD->size(), 4u);
    Frames(1);
    EXPECT_FALSE(wall);
}

TEST_F(Walls, ItsFallFreesItsPathCellsAtOnce) {
    Handle<WallControl> wall = MakeWall({0, 3, 0}, kWallPoints);
    Handle<BoxCollider2D> body = wall->sceneObject().AddComponent<BoxCollider2D>();
    body->SetSize({2, 2});
    wall->sceneObject().layer = Layers::NameToLayer("Wall");
    AStar& grid = AStar::Instance();
    // The cell has to be blocked first, or finding it free later would prove nothing. The 2 by 2
    // body at (0, 3) spans x -1 to 1 and y 2 to 4.
    ASSERT_FALSE(grid.IsEnable({0, 3}));
    wall->DieEffect();
    // Asked with no frame in between, while the wall's object may still await its removal.
    EXPECT_TRUE(grid.IsEnable({0, 3})) << "the rescan ran without the wall's own colliders";
}

TEST_F(Walls, UnitsEnteringASortingTriggerAreDrawnAtItsOrder) {
    Handle<SceneObject> zone = SceneObject::Create("Tier");
    Handle<BoxCollider2D> area = zone->AddComponent<BoxCollider2D>();
    area->isTrigger = true;
    area->SetSize({4, 4});
    zone->AddComponent<TierTriggerChange>()->sort = 7;

    Handle<SceneObject> unit = SceneObject::Create("Unit");
    RoleHandle role = unit->AddComponent<RoleControl>();
    role->sprite = unit->AddComponent<SpriteRenderer>();
    // The collider sits on a child while the role and sprite sit on the parent, so the trigger
    // must search upwards from what it touched.
    Handle<SceneObject> body = SceneObject::Create("Body", &unit->transform());
    body->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
    // The stone overlaps the same area and has a sprite but no RoleControl, so its order must stay
    // 0.
    Handle<SceneObject> stone = SceneObject::Create("Stone");
    stone->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
    Handle<SpriteRenderer> stoneSprite = stone->AddComponent<SpriteRenderer>();
    Frames(1);
    EXPECT_EQ(role->sprite->sortingOrder, 7) << "found on the collider's parent";
    EXPECT_EQ(stoneSprite->sortingOrder, 0);
}

} // namespace
} // namespace garrison::testing
