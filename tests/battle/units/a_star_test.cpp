// The path finder: the wall map (which cells the colliders on the "Wall" layer block, the full rescan, the
// re-test of one building's cells), the search against its plain-list reference on random maps, extraction and
// pruning, the opening of walled end cells, the path request and its walk, the debug view and the names the
// game reaches.

#include "a_star_list_search.h"
#include "battle/units/a_star.h"
#include "battle/units/building_control.h"
#include "engine/layers.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/reflect.h"
#include "engine/render/material.h"
#include "engine/render/sprite_renderer.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

// ---- The search ----

using CellList = std::vector<std::pair<int, int>>;

CellList CellsOf(const std::vector<PointRef>& list) {
    CellList cells;
    for (const PointRef& p : list) cells.emplace_back(p->X, p->Y);
    return cells;
}

class PathFinder : public WallMap {
protected:
    static Vector2 Centre(const AStar& grid, int x, int y) { return grid.ConvertVector(*grid.GetPoint(x, y)); }
    static std::vector<Vector2> Centres(const AStar& grid, const CellList& cells) {
        std::vector<Vector2> points;
        for (auto [x, y] : cells) points.push_back(Centre(grid, x, y));
        return points;
    }
    // Every cell a wall except those listed.
    static void OnlyFree(AStar& grid, const Cells& free) {
        for (const PointRef& p : grid.map) p->IsWall = !free.contains({p->X, p->Y});
    }
    static Cells Row(int y, int x0, int x1) { return Block(x0, y, x1 + 1, y + 1); }
    static Cells Column(int x, int y0, int y1) { return Block(x, y0, x + 1, y1 + 1); }
};

TEST_F(PathFinder, NeighboursComeInTheirOrderAndNoDiagonalCutsAWallCorner) {
    AStar& grid = AStar::Instance();
    struct Case {
        const char* what;
        int x, y;
        Cells walls;
        CellList expected;
    };
    const Case cases[] = {
        {"open ground: sides below, above, left, right, then diagonals up-left, down-left, up-right, down-right",
         10, 10, {}, {{10, 9}, {10, 11}, {9, 10}, {11, 10}, {9, 11}, {9, 9}, {11, 11}, {11, 9}}},
        {"a wall on the left takes both left diagonals", 10, 10, {{9, 10}},
         {{10, 9}, {10, 11}, {11, 10}, {11, 11}, {11, 9}}},
        {"a wall on a diagonal takes only it", 10, 10, {{9, 11}},
         {{10, 9}, {10, 11}, {9, 10}, {11, 10}, {9, 9}, {11, 11}, {11, 9}}},
        {"two walls touching at a corner: no step between them", 10, 10, {{9, 10}, {10, 11}},
         {{10, 9}, {11, 10}, {11, 9}}},
        {"lower left corner of the grid", 0, 0, {}, {{0, 1}, {1, 0}, {1, 1}}},
        {"upper right corner of the grid", 92, 54, {}, {{92, 53}, {91, 54}, {91, 53}}},
    };
    for (const Case& c : cases) {
        for (const PointRef& p : grid.map) p->IsWall = c.walls.contains({p->X, p->Y});
        grid.tempList.assign(3, grid.GetPoint(50, 50)); // the list is filled afresh
        grid.GetSurroundPoints(grid.tempList, *grid.GetPoint(c.x, c.y));
        EXPECT_EQ(CellsOf(grid.tempList), c.expected) << c.what;
    }
}

TEST_F(PathFinder, TheListHelpersDoWhatTheListSearchDoes) {
    AStar& grid = AStar::Instance();
    PointRef a = grid.GetPoint(1, 1), b = grid.GetPoint(2, 1), c = grid.GetPoint(3, 1), d = grid.GetPoint(4, 4);
    a->F = 7, b->F = 5, c->F = 5, d->F = 6;
    EXPECT_EQ(AStar::FindMinFOfPoint({a, b, c, d}), b) << "the first of equal F";
    EXPECT_EQ(AStar::FindMinFOfPoint({}), nullptr);
    std::vector<PointRef> src{a, b, c, d};
    AStar::PointsFilter(src, {c, a, grid.GetPoint(9, 9)});
    EXPECT_EQ(src, (std::vector<PointRef>{b, d}));

    d->G = 2.5f;
    EXPECT_EQ(AStar::CalcG(*grid.GetPoint(5, 5), *d), 2.5f + std::sqrt(2.0f));
    EXPECT_EQ(AStar::CalcG(*grid.GetPoint(4, 5), *d), 3.5f);
    EXPECT_EQ(AStar::CalcG(*grid.GetPoint(7, 8), *d), 7.5f) << "any two cells: the distance of their indices";
    PointRef n = grid.GetPoint(5, 5);
    n->Parent = d;
    AStar::CalcF(*n, *grid.GetPoint(8, 1)); // 3 across, 4 down
    EXPECT_FLOAT_EQ(n->H, 7);
    EXPECT_FLOAT_EQ(n->G, 2.5f + std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(n->F, n->G + 7);
    n->Parent = nullptr;
    AStar::CalcF(*n, *grid.GetPoint(8, 1));
    EXPECT_FLOAT_EQ(n->G, 0) << "a cell without parent";
    n->UpdateParent(a, 1.5f);
    EXPECT_EQ(n->Parent, a);
    EXPECT_FLOAT_EQ(n->F, 8.5f);
}

// A random map: every cell a wall but a random rectangle, in which a random share of cells are walls.
struct RandomMap {
    int x0, y0, x1, y1;

    static RandomMap Make(AStar& grid, std::mt19937& rng) {
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        const int w = pick(1, 30), h = pick(1, 24);
        RandomMap m{0, 0, 0, 0};
        m.x0 = pick(0, grid.widthCellCount - w);
        m.y0 = pick(0, grid.heightCellCount - h);
        m.x1 = m.x0 + w;
        m.y1 = m.y0 + h;
        const float density = std::array{0.0f, 0.1f, 0.25f, 0.4f}[static_cast<size_t>(pick(0, 3))];
        std::bernoulli_distribution wall(density);
        for (const PointRef& p : grid.map)
            p->IsWall = p->X < m.x0 || p->X >= m.x1 || p->Y < m.y0 || p->Y >= m.y1 || wall(rng);
        return m;
    }
    PointRef Cell(AStar& grid, std::mt19937& rng) const {
        return grid.GetPoint(std::uniform_int_distribution<int>(x0, x1 - 1)(rng),
                             std::uniform_int_distribution<int>(y0, y1 - 1)(rng));
    }
};

// What a search left: the goal's chain, goal first, the cells in the order expanded, the open cells (in any
// order: the heap keeps its own), the last expanded cell's neighbours that were still open.
struct SearchResult {
    CellList chain;
    CellList expanded;
    float goalG;
    Cells open;
    CellList neighbours;
};

// Both searches run on the same cells, one after the other, so each also runs on what the other left behind.
SearchResult ByList(ListSearch& list, const PointRef& start, const PointRef& end) {
    list.FindPath(start, end);
    const CellList open = CellsOf(list.openList);
    return {ListSearch::Chain(end), CellsOf(list.closeList), end->G, {open.begin(), open.end()}, CellsOf(list.tempList)};
}
SearchResult ByHeap(AStar& grid, const PointRef& start, const PointRef& end) {
    grid.FindPath(start, end);
    const CellList open = CellsOf(grid.openList);
    return {ListSearch::Chain(end), CellsOf(grid.closeList), end->G, {open.begin(), open.end()}, CellsOf(grid.tempList)};
}

void ExpectSameSearch(const SearchResult& list, const SearchResult& heap, bool sameCell, const std::string& what) {
    EXPECT_EQ(heap.chain, list.chain) << what;
    if (sameCell) {
        // The list search takes every cell it can reach before it gives up; the heap search need not start.
        EXPECT_EQ(heap.chain.size(), 1u) << what;
        EXPECT_TRUE(heap.expanded.empty()) << what;
        return;
    }
    EXPECT_EQ(heap.expanded, list.expanded) << what;
    EXPECT_EQ(heap.open, list.open) << what;
    EXPECT_EQ(heap.neighbours, list.neighbours) << what;
    if (list.chain.size() > 1) EXPECT_EQ(heap.goalG, list.goalG) << what;
}

TEST_F(PathFinder, TheHeapSearchExpandsExactlyLikeTheListSearchOnRandomMaps) {
    AStar& grid = AStar::Instance();
    ListSearch list(grid);
    list.countCases = true;
    std::mt19937 rng(20261229);
    int reached = 0, unreachable = 0, sameCell = 0;
    for (int map = 0; map < 250 && !HasFailure(); ++map) {
        const RandomMap m = RandomMap::Make(grid, rng);
        for (int pair = 0; pair < 4; ++pair) {
            const PointRef start = m.Cell(grid, rng);
            const PointRef end = pair == 3 && map % 5 == 0 ? start : m.Cell(grid, rng);
            const std::string what = "map " + std::to_string(map) + " from " + std::to_string(start->X) + "," +
                                     std::to_string(start->Y) + " to " + std::to_string(end->X) + "," +
                                     std::to_string(end->Y);
            // Alternate which search runs on the other's leftovers.
            SearchResult a, b;
            if (pair % 2 == 0) {
                a = ByList(list, start, end);
                b = ByHeap(grid, start, end);
            } else {
                b = ByHeap(grid, start, end);
                a = ByList(list, start, end);
            }
            ExpectSameSearch(a, b, start == end, what);
            if (start == end) ++sameCell;
            else if (a.chain.size() > 1) ++reached;
            else ++unreachable;
        }
    }
    // The maps met every case that could tell the two apart.
    EXPECT_GT(reached, 300);
    EXPECT_GT(unreachable, 100);
    EXPECT_GT(sameCell, 20);
    EXPECT_GT(list.ties, 1000) << "expansions with several open cells of the least F";
    EXPECT_GT(list.lowered, 100) << "open cells reached again by a shorter way";
}

TEST_F(PathFinder, TheBenchmarksSearchesAgreeAcrossTheMapAndToAWalledOffGoal) {
    AStar& grid = AStar::Instance();
    PathBattlefield::Build(grid);
    ListSearch list(grid);
    const PointRef start = grid.GetPoint(PathBattlefield::kStartX, PathBattlefield::kStartY);
    const PointRef across = grid.GetPoint(PathBattlefield::kGoalX, PathBattlefield::kGoalY);
    const PointRef walled = grid.GetPoint(PathBattlefield::kWalledX, PathBattlefield::kWalledY);
    SearchResult a = ByList(list, start, across), b = ByHeap(grid, start, across);
    ExpectSameSearch(a, b, false, "across the map");
    EXPECT_GT(a.chain.size(), 90u);
    a = ByList(list, start, walled);
    b = ByHeap(grid, start, walled);
    ExpectSameSearch(a, b, false, "to a walled-off goal");
    EXPECT_EQ(a.chain.size(), 1u);
    size_t free = 0;
    for (const PointRef& p : grid.map) free += !p->IsWall;
    EXPECT_EQ(a.expanded.size(), free - 9) << "every cell outside the ring";
}

TEST_F(PathFinder, ADiagonalLineOfWallsTouchingAtCornersIsAWall) {
    AStar& grid = AStar::Instance();
    Cells free = Block(10, 10, 20, 20);
    for (int i = 0; i < 10; ++i) free.erase({10 + i, 10 + i});
    OnlyFree(grid, free);
    std::vector<Vector2> path = grid.FindPathList(grid.GetPoint(15, 11), grid.GetPoint(11, 15));
    EXPECT_EQ(path, Centres(grid, {{11, 15}})) << "no route: the goal's centre alone";
}

// Fault: the cells kept the links of earlier searches, so a goal that had become unreachable gave an old path.
TEST_F(PathFinder, AGoalThatCannotBeReachedHasNoPathWhateverEarlierSearchesLeft) {
    AStar& grid = AStar::Instance();
    const PointRef start = grid.GetPoint(10, 10), goal = grid.GetPoint(20, 14);
    grid.FindPath(start, goal); // the cell search alone leaves its links
    ASSERT_NE(goal->Parent, nullptr);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) grid.GetPoint(20 + dx, 14 + dy)->IsWall = dx != 0 || dy != 0;
    EXPECT_EQ(grid.FindPathList(start, goal), Centres(grid, {{20, 14}}));
    EXPECT_EQ(goal->Parent, nullptr);

    // The same through the request, its straight line blocked by a wall collider: a cell that its search opened
    // off the path keeps its link, and once walled in it must not yield a path along it.
    Wall("Rock", 12, 5, 13, 30);
    grid.FlushMapWall();
    ASSERT_NE(grid.FindPath(Centre(grid, 10, 10), Centre(grid, 20, 14)), nullptr);
    PointRef opened;
    for (const PointRef& p : grid.map)
        if (p->Parent && p->X >= 16 && p->X <= 30 && p->Y >= 2 && p->Y <= 50) opened = p;
    ASSERT_NE(opened, nullptr);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) grid.GetPoint(opened->X + dx, opened->Y + dy)->IsWall = dx != 0 || dy != 0;
    EXPECT_EQ(grid.FindPath(Centre(grid, 10, 10), Centre(grid, opened->X, opened->Y)), nullptr);
}

// ---- Extraction and pruning ----

TEST_F(PathFinder, ThePathKeepsTheTurningPointsThatLineOfSightCannotSkip) {
    // A corridor one cell wide: right along row 5, up column 15, right along row 15. Its turning points are
    // (15, 5) and (15, 15); wall colliders off the corridor block some of the sight lines between them.
    const Cells corridor = [] {
        Cells c = Row(5, 5, 15);
        c.merge(Column(15, 5, 15));
        c.merge(Row(15, 15, 25));
        return c;
    }();
    struct Case {
        const char* what;
        bool lowBlock;  // across the line from the goal to the start, and from (15, 15) to the start
        bool highBlock; // across the line from the goal to (15, 5)
        CellList expected;
    };
    const Case cases[] = {
        {"every turning point is seen past", false, false, {{5, 5}, {25, 15}}},
        {"the goal cannot see the start", true, false, {{5, 5}, {15, 5}, {25, 15}}},
        {"the goal cannot see (15, 5)", false, true, {{5, 5}, {15, 15}, {25, 15}}},
        {"both", true, true, {{5, 5}, {15, 5}, {15, 15}, {25, 15}}},
    };
    Handle<SceneObject> low = Wall("Low", 7, 6, 13, 10);
    Handle<SceneObject> high = Wall("High", 19, 9, 22, 12);
    AStar& grid = AStar::Instance();
    OnlyFree(grid, corridor);
    for (const Case& c : cases) {
        low->SetActive(c.lowBlock);
        high->SetActive(c.highBlock);
        std::vector<Vector2> path = grid.FindPathList(grid.GetPoint(5, 5), grid.GetPoint(25, 15));
        EXPECT_EQ(path, Centres(grid, c.expected)) << c.what;
        EXPECT_EQ(grid.listTemp, Centres(grid, {{25, 15}, {15, 15}, {15, 5}, {5, 5}}))
            << c.what << ": goal, turning points from the goal back, start";
        for (auto [x, y] : corridor) EXPECT_EQ(grid.GetPoint(x, y)->Parent, nullptr) << "the walk clears the links";
    }
}

TEST_F(PathFinder, AWalledEndCellAndItsWalledNeighboursOpenForOneRequestOnly) {
    Wall("Barracks", 30, 20, 35, 25);
    AStar& grid = AStar::Instance();
    const Cells walls = WallCells(grid);
    ASSERT_EQ(walls, Block(30, 20, 35, 25));
    struct Case {
        const char* what;
        int fromX, toX;
        CellList opened; // the walled end cell, then its walled neighbours in their order
    };
    const Case cases[] = {
        {"the goal on the building's left edge", 20, 30,
         {{30, 22}, {30, 23}, {31, 22}, {30, 21}, {31, 23}, {31, 21}}},
        {"the start on its right edge", 34, 40, {{34, 22}, {34, 23}, {34, 21}, {33, 22}, {33, 21}, {33, 23}}},
    };
    for (const Case& c : cases) {
        std::shared_ptr<AStar::AStarPath> path =
            grid.FindPath(Centre(grid, c.fromX, 22) + Vector2{0.05f, -0.1f}, Centre(grid, c.toX, 22));
        ASSERT_NE(path, nullptr) << c.what;
        EXPECT_EQ(path->listPos, Centres(grid, {{c.fromX, 22}, {c.toX, 22}})) << c.what;
        EXPECT_EQ(CellsOf(grid.listTempWall), c.opened) << c.what;
        EXPECT_EQ(WallCells(grid), walls) << c.what << ": walls again afterwards";
    }
    // Both points in one cell inside the building: opened, nothing to search, no path, walls again.
    EXPECT_EQ(grid.FindPath(Centre(grid, 32, 22), Centre(grid, 32, 22) + Vector2{0.1f, 0.1f}), nullptr);
    EXPECT_EQ(grid.listTempWall.size(), 9u);
    EXPECT_EQ(WallCells(grid), walls);

    // In a corner of the grid only the neighbours inside it are opened.
    for (const PointRef& p : grid.map) p->IsWall = true;
    grid.listTempWall.clear();
    grid.FaultTolerant(grid.GetPoint(0, 0));
    EXPECT_EQ(CellsOf(grid.listTempWall), (CellList{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    EXPECT_EQ(WallCells(grid).size(), grid.map.size() - 4);
    grid.FaultTolerant(grid.GetPoint(1, 1));
    EXPECT_EQ(grid.listTempWall.size(), 4u) << "a free cell opens nothing";
}

// ---- The path request and its walk ----

TEST_F(PathFinder, ARequestIsTheStraightLineUnlessAWallColliderCrossesIt) {
    Wall("Rock", 20, 0, 21, 40); // a wall from the bottom of the map to row 39
    AStar& grid = AStar::Instance();
    AStar::layer = -1;
    const Vector2 left = Centre(grid, 15, 10) + Vector2{0.01f, 0.02f}, right = Centre(grid, 25, 10);

    // Clear line: the requested points themselves, without looking at the grid.
    grid.GetPoint(25, 10)->IsWall = true;
    std::shared_ptr<AStar::AStarPath> straight = grid.FindPath(left, left + Vector2{0, 3});
    ASSERT_NE(straight, nullptr);
    EXPECT_EQ(straight->listPos, (std::vector<Vector2>{left, left + Vector2{0, 3}}));
    EXPECT_EQ(straight->index, 0);
    EXPECT_EQ(AStar::layer, static_cast<int>(Layers::GetMask({"Wall"})));
    const Vector2 outside = grid.OriginPos + Vector2{-5, -5};
    straight = grid.FindPath(outside, grid.OriginPos + Vector2{-5, 10});
    ASSERT_NE(straight, nullptr) << "off the grid";
    EXPECT_EQ(straight->listPos.size(), 2u);
    grid.GetPoint(25, 10)->IsWall = false;

    // Blocked: the searched path round the top of the wall, from cell centre to cell centre.
    std::shared_ptr<AStar::AStarPath> around = grid.FindPath(left, right);
    ASSERT_NE(around, nullptr);
    ASSERT_GE(around->listPos.size(), 3u);
    EXPECT_EQ(around->listPos.front(), Centre(grid, 15, 10));
    EXPECT_EQ(around->listPos.back(), Centre(grid, 25, 10));
    const float top = grid.OriginPos.y + 40 * AStar::CellSize;
    bool overTheTop = false;
    for (Vector2 p : around->listPos) overTheTop |= p.y > top;
    EXPECT_TRUE(overTheTop);

    // Blocked, and a point off the grid or a goal without route: no path.
    EXPECT_EQ(grid.FindPath(grid.OriginPos + Vector2{-3, 3}, right), nullptr);
    EXPECT_EQ(grid.FindPathList(outside, right), nullptr);
    for (int x = 24; x <= 26; ++x)
        for (int y = 9; y <= 11; ++y) grid.GetPoint(x, y)->IsWall = x != 25 || y != 10;
    EXPECT_EQ(grid.FindPath(left, right), nullptr);
    EXPECT_EQ(grid.FindPathList(left, right)->size(), 1u);
}

TEST_F(PathFinder, WalkingAPathSkipsAheadToTheLastWaypointInSight) {
    Wall("Low", 7, 6, 13, 10);
    AStar& grid = AStar::Instance();
    const Vector2 s = Centre(grid, 5, 5), a = Centre(grid, 15, 5), b = Centre(grid, 15, 15), g = Centre(grid, 25, 15);
    struct Case {
        const char* what;
        std::vector<Vector2> waypoints;
        std::vector<Vector2> visits; // what each Next returns, until no waypoint is left
    };
    const Case cases[] = {
        {"the wall hides the goal and b from the start", {s, a, b, g}, {a, g}},
        {"all in sight: straight to the goal", {a, b, g}, {g}},
        {"the waypoint right after the current one is taken as reachable", {s, b, g}, {b, g}},
        {"two points", {s, g}, {g}},
    };
    for (const Case& c : cases) {
        AStar::AStarPath path(c.waypoints);
        std::vector<Vector2> visits;
        while (path.IsExist() && visits.size() < 10) visits.push_back(path.Next());
        EXPECT_EQ(visits, c.visits) << c.what;
        EXPECT_EQ(path.index, static_cast<int>(c.waypoints.size()) - 1) << c.what;
        EXPECT_EQ(path.Next(), c.waypoints.back()) << c.what << ": at the goal, the goal again";
    }
    AStar::AStarPath empty;
    EXPECT_FALSE(empty.IsExist());
    EXPECT_THROW(empty.Next(), std::out_of_range);
    AStar::AStarPath wrong({s, g});
    wrong.index = 5;
    EXPECT_FALSE(wrong.IsExist());
    EXPECT_THROW(wrong.Next(), std::out_of_range);
}

// ---- The debug view ----

std::vector<std::string>& ErrorLines() {
    static std::vector<std::string> lines;
    return lines;
}

TEST_F(PathFinder, TheDebugViewShowsThePathTheWallsAndTheSearchTime) {
    Wall("Rock", 20, 20, 22, 21);
    Handle<SceneObject> holder = SceneObject::Create("AstarManager");
    Handle<AstarManager> view = holder->AddComponent<AstarManager>();
    view->endX = 10;
    view->endY = 3;
    Frames(1);
    ASSERT_NE(AStar::Current(), nullptr) << "the manager makes sure the path finder exists";
    EXPECT_EQ(AstarManager::targetX, 10);
    EXPECT_EQ(AstarManager::targetY, 3);

    ErrorLines().clear();
    Log::SetSink([](Log::Level level, std::string_view text) {
        if (level == Log::Level::Error) ErrorLines().emplace_back(text);
    });
    AStar::Instance().ShowPath();
    Log::SetSink(nullptr);
    AstarManager::targetX = AstarManager::targetY = 0;

    ASSERT_EQ(ErrorLines().size(), 1u);
    char* rest = nullptr;
    const double seconds = std::strtod(ErrorLines()[0].c_str(), &rest);
    EXPECT_EQ(*rest, '\0') << ErrorLines()[0];
    EXPECT_GE(seconds, 0);

    struct Cube {
        int x, y;
        Color color;
    };
    std::vector<Cube> expected{{3, 3, Color::Green()}, {10, 3, Color::Red()}, {20, 20, Color::Blue()},
                               {21, 20, Color::Blue()}};
    for (int x = 4; x < 10; ++x) expected.push_back({x, 3, Color::Gray()});
    const Vector2 origin = AStar::Instance().OriginPos;
    for (const Cube& c : expected) {
        const std::string name = std::to_string(c.x) + "," + std::to_string(c.y);
        Handle<SceneObject> cube = SceneObject::Find(name);
        ASSERT_TRUE(cube) << name;
        const Vector3 at = cube->transform().position();
        EXPECT_NEAR(at.x, origin.x + (c.x + 0.5f) * 0.3f, 1e-4f) << name;
        EXPECT_NEAR(at.y, origin.y + (c.y + 0.5f) * 0.3f, 1e-4f) << name;
        EXPECT_NEAR(at.z, -0.3f, 1e-6f) << name;
        EXPECT_NEAR(cube->transform().localScale().x, 0.3f, 1e-6f);
        Handle<SpriteRenderer> renderer = cube->GetComponent<SpriteRenderer>();
        ASSERT_TRUE(renderer) << name;
        EXPECT_EQ(renderer->material()->color(), c.color) << name;
        EXPECT_FALSE(cube->GetComponent<Collider2D>()) << name;
        EXPECT_FALSE(cube->GetComponent<Collider>()) << name;
    }
    size_t cubes = 0;
    for (const Handle<SpriteRenderer>& r : SceneObject::FindObjectsOfType<SpriteRenderer>())
        cubes += r->sceneObject().name.find(',') != std::string::npos;
    EXPECT_EQ(cubes, expected.size());

    // A goal cell off the grid is told, not looked up.
    AstarManager::targetX = 93;
    EXPECT_NO_THROW(AStar::Instance().ShowPath());
    AstarManager::targetX = 0;
    EXPECT_EQ(SceneObject::FindObjectsOfType<SpriteRenderer>().size(), expected.size());
}

// ---- What the game reaches by name ----

TEST_F(PathFinder, TheGameRequestsAndWalksAPathByName) {
    Wall("Low", 7, 6, 13, 10);
    AStar& grid = AStar::Instance();
    const TypeInfo* type = TypeInfo::Find("AStar");
    ASSERT_NE(type, nullptr);
    const MethodInfo* request = nullptr;
    for (const MethodInfo* m : type->FindMethods("FindPath"))
        if (m->params.size() == 2 && m->params[0].type == &TypeOf<Vector2>()) request = m;
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(type->FindMethods("FindPath").size(), 2u);
    EXPECT_EQ(type->FindMethods("FindPathList").size(), 2u);
    for (const char* name : {"GetSurroundPoints", "PointsFilter", "FindMinFOfPoint", "CalcG", "CalcF",
                             "FaultTolerant", "ShowPath", "CreateCube"})
        EXPECT_EQ(type->FindMethods(name).size(), 1u) << name;
    for (const char* name : {"layer", "_instace", "openList", "closeList", "tempList", "listTemp", "listTempWall"})
        EXPECT_NE(type->FindField(name), nullptr) << name;

    std::vector<Value> args{ToValue(Centre(grid, 5, 5)), ToValue(Centre(grid, 25, 15))};
    Value path = request->Invoke(Value::OfObject(&grid), args);
    auto native = FromValue<std::shared_ptr<AStar::AStarPath>>(path);
    ASSERT_NE(native, nullptr);
    const TypeInfo* pathType = TypeInfo::Find("AStar.AStarPath");
    ASSERT_NE(pathType, nullptr);
    EXPECT_TRUE(FromValue<bool>(pathType->FindMethod("IsExist", 0)->Invoke(path, {})));
    const Vector2 next = FromValue<Vector2>(pathType->FindMethod("Next", 0)->Invoke(path, {}));
    EXPECT_EQ(next, native->listPos[static_cast<size_t>(native->index)]);
    EXPECT_GT(FromValue<int>(pathType->FindField("index")->Get(path)), 0);

    // The game's own list, filled in place.
    auto neighbours = std::make_shared<std::vector<PointRef>>();
    std::vector<Value> fill{ToValue(neighbours), ToValue(grid.GetPoint(0, 0))};
    type->FindMethod("GetSurroundPoints", 2)->Invoke(Value::OfObject(&grid), fill);
    EXPECT_EQ(neighbours->size(), 3u);
    // Null where a list or a cell is due is an error, as any null reference would be.
    std::vector<Value> none{ToValue(std::shared_ptr<std::vector<PointRef>>()), ToValue(grid.GetPoint(0, 0))};
    EXPECT_THROW(type->FindMethod("GetSurroundPoints", 2)->Invoke(Value::OfObject(&grid), none), std::exception);
    EXPECT_THROW(grid.FindPath(PointRef(), grid.GetPoint(1, 1)), std::invalid_argument);
}

} // namespace
} // namespace garrison::testing
