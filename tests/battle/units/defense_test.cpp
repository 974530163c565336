// A tower's fall: its object goes two seconds later, and the last tower outside the invade battles opens the
// map's tower wall for the paths.

#include "battle/units/a_star.h"
#include "battle/units/defense_control.h"
#include "engine/layers.h"
#include "engine/physics/collider2d.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

namespace garrison::testing {
namespace {

class TowerFall : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        data->BackGroundImg = "10001";
        data->battleType = BattleType::PVE;
        Handle<SceneObject> screen = SceneObject::Create("BattleScreen");
        Handle<SceneObject> map = SceneObject::Create("Map", &screen->transform());
        Handle<SceneObject> set = SceneObject::Create("Wall_10001", &map->transform());
        wall = SceneObject::Create("Wall", &set->transform());
        Handle<SceneObject> collider = SceneObject::Create("segment", &wall->transform());
        collider->layer = Layers::NameToLayer("Wall");
        collider->AddComponent<BoxCollider2D>()->SetSize({1, 1});
        towers = std::make_shared<std::vector<RoleHandle>>();
        scene->SetTDRoleCtrls(towers);
        for (int i = 0; i < 2; ++i) {
            Handle<DefenseControl> tower = Unit<DefenseControl>("Tower" + std::to_string(i), {3.0f * i, 5, 0});
            auto td = std::make_shared<TDData>();
            td->Pos = i;
            tower->InitTD(td);
            towers->push_back(RoleHandle(tower));
        }
        grid = &AStar::Instance();
    }
    bool WallBlocks() const { return !grid->IsEnable({0, 0}); }
    // The death state's order: out of the battle's lists first, then the death effect.
    void Fall(size_t index) {
        RoleHandle tower = (*towers)[index];
        towers->erase(towers->begin() + static_cast<ptrdiff_t>(index));
        tower->isDied = true;
        tower->DieEffect();
    }

    Handle<SceneObject> wall;
    RoleList towers;
    AStar* grid = nullptr;
};

TEST_F(TowerFall, OnlyTheLastTowerOpensTheWallAndRescansThePaths) {
    ASSERT_TRUE(WallBlocks());
    Fall(0);
    EXPECT_TRUE(wall->activeSelf());
    EXPECT_TRUE(WallBlocks());
    Fall(0);
    EXPECT_FALSE(wall->activeSelf());
    EXPECT_FALSE(WallBlocks());
}

TEST_F(TowerFall, TowersOfAnInvadeBattleLeaveTheWallStanding) {
    data->battleType = BattleType::Invade;
    Fall(0);
    Fall(0);
    EXPECT_TRUE(wall->activeSelf());
    EXPECT_TRUE(WallBlocks());
}

TEST_F(TowerFall, ATowerDestroyedWithoutDyingDoesNotHoldTheWall) {
    Destroy((*towers)[1].Get());
    Frames(1);
    Fall(0);
    EXPECT_FALSE(wall->activeSelf());
}

TEST_F(TowerFall, TheTowersObjectGoesTwoSecondsAfterItsFall) {
    Handle<SceneObject> object = (*towers)[0]->sceneObjectHandle();
    Fall(0);
    Frames(80); // 80 / 45 s
    EXPECT_TRUE(object);
    Frames(15);
    EXPECT_FALSE(object);
}

TEST_F(TowerFall, AMissingWallSetIsLoggedAndChangesNothing) {
    data->BackGroundImg = "20002";
    Fall(0);
    Fall(0);
    EXPECT_TRUE(wall->activeSelf());
    EXPECT_TRUE(WallBlocks());
}

} // namespace
} // namespace garrison::testing
