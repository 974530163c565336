// The path grid's wall map: which cells the colliders on the "Wall" layer block, the full rescan, and the
// re-test of one building's cells when it goes away.

#include "battle/units/a_star.h"
#include "battle/units/building_control.h"
#include "engine/layers.h"
#include "engine/physics/collider2d.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace garrison::testing {
namespace {

using Cells = std::set<std::pair<int, int>>;

class WallMap : public UnitTest {
protected:
    // A wall collider (on a child "collider" of an object `owner`) covering the cells [x0, x1) x [y0, y1),
    // inset by a twentieth of a cell on every side so that it touches no neighbour.
    Handle<SceneObject> Wall(const std::string& owner, int x0, int y0, int x1, int y1) {
        const Vector2 origin{-19.1497f, -3.39f};
        constexpr float cell = 0.3f, inset = 0.05f;
        Handle<SceneObject> holder = SceneObject::Create(owner);
        Handle<SceneObject> child = SceneObject::Create("collider", &holder->transform());
        child->layer = Layers::NameToLayer("Wall");
        Vector2 centre = origin + Vector2{(x0 + x1) * cell / 2, (y0 + y1) * cell / 2};
        child->transform().SetPosition({centre.x, centre.y, 0});
        child->AddComponent<BoxCollider2D>()->SetSize(
            {(x1 - x0) * cell - 2 * inset, (y1 - y0) * cell - 2 * inset});
        return holder;
    }
    static Cells Block(int x0, int y0, int x1, int y1) {
        Cells cells;
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y) cells.insert({x, y});
        return cells;
    }
    static Cells WallCells(const AStar& grid) {
        Cells cells;
        for (const PointRef& p : grid.map)
            if (p->IsWall) cells.insert({p->X, p->Y});
        return cells;
    }
    static Cells Recorded(const AStar& grid, const std::string& name) {
        Cells cells;
        auto it = grid.areaTest->dicWallList.find(name);
        if (it != grid.areaTest->dicWallList.end())
            for (const PointRef& p : it->second) cells.insert({p->X, p->Y});
        return cells;
    }
};

TEST_F(WallMap, TheGridCoversTheMapWithCellsOfItsOwnIndices) {
    AStar& grid = AStar::Instance();
    EXPECT_EQ(&AStar::Instance(), &grid);
    EXPECT_EQ(grid.sceneObject().name, "AStar");
    EXPECT_EQ(grid.widthCellCount, 93);
    EXPECT_EQ(grid.heightCellCount, 55);
    ASSERT_EQ(grid.map.size(), 5115u);
    for (int x : {0, 41, 92})
        for (int y : {0, 17, 54}) {
            PointRef p = grid.GetPoint(x, y);
            EXPECT_EQ(p->X, x);
            EXPECT_EQ(p->Y, y);
        }
    EXPECT_TRUE(WallCells(grid).empty());

    const Vector2 origin = grid.OriginPos;
    struct Case {
        Vector2 point;
        bool inside;
        int x, y;
    };
    for (const Case& c : {Case{origin + Vector2{-0.2f, 0.1f}, true, 0, 0}, // truncated toward zero
                          Case{origin + Vector2{-0.4f, 0.1f}, false, 0, 0},
                          Case{origin + Vector2{0.1f, -0.2f}, true, 0, 0},
                          Case{origin + Vector2{0.65f, 0.95f}, true, 2, 3},
                          Case{origin + Vector2{27.85f, 1}, true, 92, 3},
                          Case{origin + Vector2{27.95f, 1}, false, 0, 0},
                          Case{origin + Vector2{1, 16.55f}, false, 0, 0},
                          Case{{std::nanf(""), 0}, false, 0, 0}}) {
        PointRef cell = grid.CellAt(c.point);
        ASSERT_EQ(static_cast<bool>(cell), c.inside) << c.point.x << "," << c.point.y;
        EXPECT_EQ(grid.IsEnable(c.point), c.inside);
        if (!cell) continue;
        EXPECT_EQ(cell->X, c.x);
        EXPECT_EQ(cell->Y, c.y);
    }
    const Vector2 centre = grid.ConvertVector(*grid.GetPoint(2, 3));
    EXPECT_NEAR(centre.x, origin.x + 0.75f, 1e-5f);
    EXPECT_NEAR(centre.y, origin.y + 1.05f, 1e-5f);
}

TEST_F(WallMap, TheFirstScanBlocksAndRecordsTheCellsUnderTheirWallObject) {
    Wall("Barracks", 10, 5, 13, 7);
    Wall("Gate", 40, 20, 41, 24);
    Handle<SceneObject> other = SceneObject::Create("NotAWall");
    other->AddComponent<BoxCollider2D>()->SetSize({3, 3}); // on the default layer: no wall
    AStar& grid = AStar::Instance();
    Cells expected = Block(10, 5, 13, 7);
    expected.merge(Block(40, 20, 41, 24));
    EXPECT_EQ(WallCells(grid), expected);
    EXPECT_EQ(Recorded(grid, "Barracks"), Block(10, 5, 13, 7));
    EXPECT_EQ(Recorded(grid, "Gate"), Block(40, 20, 41, 24));
    // A cell lists each wall object once however many of its rays meet it.
    auto it = grid.areaTest->dicWallList.find("Barracks");
    EXPECT_EQ(it->second.size(), 6u);
}

TEST_F(WallMap, FlushMapWallFollowsTheCollidersNowThereAndDropsTheRecords) {
    Handle<SceneObject> barracks = Wall("Barracks", 10, 5, 13, 7);
    AStar& grid = AStar::Instance();
    ASSERT_EQ(WallCells(grid), Block(10, 5, 13, 7));

    barracks->SetActive(false);
    Wall("Tower wall", 20, 30, 22, 31);
    grid.FlushMapWall();
    EXPECT_EQ(WallCells(grid), Block(20, 30, 22, 31));
    EXPECT_TRUE(grid.areaTest->dicWallList.empty());

    // With the records gone a building's own re-test changes nothing.
    barracks->SetActive(true);
    grid.areaTest->FlushBuildWall("Barracks");
    EXPECT_EQ(WallCells(grid), Block(20, 30, 22, 31));
}

TEST_F(WallMap, ADestroyedBuildingFreesItsOwnCellsAndNoOthers) {
    Handle<SceneObject> barracks = Wall("Barracks", 10, 5, 13, 7);
    Handle<BuildingControl> building = barracks->AddComponent<BuildingControl>();
    Wall("Gate", 12, 7, 14, 9);
    AStar& grid = AStar::Instance();
    Cells gate = Block(12, 7, 14, 9);
    Cells both = Block(10, 5, 13, 7);
    both.insert(gate.begin(), gate.end());
    ASSERT_EQ(WallCells(grid), both);

    building->DieEffect();
    Frames(1);
    EXPECT_FALSE(barracks);
    EXPECT_EQ(WallCells(grid), gate);
}

} // namespace
} // namespace garrison::testing
