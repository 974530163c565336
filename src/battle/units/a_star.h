#pragma once
// AStar: the battlefield's path finder. 93 x 55 cells of 0.3 x 0.3 from OriginPos cover the battle map; a cell is
// a wall when one of five short 2D rays along its edges and its centre line meets a collider on the layer "Wall".
// The first scan records, per name of a wall collider's parent object, the cells it blocks, so that a building
// that goes away re-tests only its own cells; a full rescan (FlushMapWall) drops those records.
//
// A path request between two world points is the straight segment when no wall lies across it; otherwise an A*
// search between their cells (a walled end cell and its walled neighbours are opened for that one request), its
// cell chain reduced to the turning points and pruned by line of sight. The search expands, of the open cells,
// the one of least F, and of equal F the one that was opened first (a cell whose G is lowered keeps its place);
// it ends as soon as the goal is opened. Steps cost 1 and sqrt(2) cells, the estimate is the Manhattan distance,
// and a diagonal step never cuts the corner of a wall cell.
//
// The open list is a binary heap on (F, opening order), which expands exactly the cell that a scan of a plain
// list in opening order would. Every search has a stamp of its own, and a cell counts as open or closed only
// under the current stamp, so nothing is cleared between searches and no link of an earlier search is read.
//
// The cells are made once and reused; everything runs on the main thread, and requests do not nest.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ordered_map.h"

#include <memory>
#include <string>
#include <vector>

namespace garrison {

struct RaycastHit2D;

// One grid cell and the search's bookkeeping on it.
class Point {
public:
    Point() = default;
    Point(int x, int y) : X(x), Y(y) {}

    int X = 0;
    int Y = 0;
    float G = 0;
    float H = 0;
    float F = 0;
    bool IsWall = false;
    std::shared_ptr<Point> Parent;

    void UpdateParent(std::shared_ptr<Point> parent, float g);

private:
    friend class AStar;
    // The search's bookkeeping, meaningful only under the stamp of the search that wrote it.
    uint32_t openedIn_ = 0;  // stamp of the search that opened the cell
    uint32_t closedIn_ = 0;  // stamp of the search that expanded it
    uint32_t openOrder_ = 0; // its place in that search's opening order
    uint32_t heapSlot_ = 0;  // its index in the open heap while open
};
using PointRef = std::shared_ptr<Point>;

// The wall test of one cell, and the cells recorded per wall object's name.
class AstarAreaTest {
public:
    AstarAreaTest(int widthCellCount, int heightCellCount, Vector2 originPos);

    int widthCellCount = 0;
    int heightCellCount = 0;
    float halfCellSize = 0.15f;
    Vector2 leftUp{-0.1499f, 0.1499f};
    Vector2 leftDown{-0.1499f, -0.1499f};
    Vector2 rightDown{0.1499f, -0.1499f};
    Vector2 rightUp{0.1499f, 0.1499f};
    Vector2 rayHorizontal{1, 0};
    Vector2 rayVertical{0, 1};
    static constexpr float offect = 0.0001f;
    // Parent object name of a wall collider -> the cells it blocks, without duplicates, in the order met.
    OrderedMap<std::string, std::vector<PointRef>> dicWallList;

    // True when none of the cell's five rays meets a wall.
    bool IsEnable(const Point& point) const;
    // The same test, recording every wall object the rays meet.
    bool IsEnableCheckHit(const PointRef& point);
    void CheckHit(const std::vector<RaycastHit2D>& hits, const PointRef& point);
    // Re-tests the cells recorded under `buildName`; nothing when none are.
    void FlushBuildWall(const std::string& buildName);

private:
    Vector2 Centre(const Point& point) const;
    Vector2 origin_;
};

class AStar : public Behaviour {
public:
    // A path handed to a unit: its waypoints (start first, goal last) and the waypoint reached last.
    class AStarPath {
    public:
        AStarPath() = default;
        explicit AStarPath(std::vector<Vector2> listPos) : listPos(std::move(listPos)) {}

        std::vector<Vector2> listPos;
        int index = 0;

        // True while a waypoint lies beyond `index`.
        bool IsExist() const;
        // Advances to the waypoint just before the first later one that cannot be seen from the current one (the
        // one right after it is taken as reachable), or to the goal when all can be seen, and returns it. At the
        // goal it returns the goal again. Throws std::out_of_range for an empty path or an index outside it.
        Vector2 Next();
    };

    static constexpr float CellSize = 0.3f;
    float MapWidth = 27.71316f;
    float MapHeight = 16.4084f;
    Vector2 OriginPos{-19.1497f, -3.39f};
    int widthCellCount = 0;
    int heightCellCount = 0;
    std::vector<PointRef> map; // cell (x, y) at x + y * widthCellCount
    std::shared_ptr<garrison::AstarAreaTest> areaTest;
    uint32_t layerWall = 0;
    // Mask of the layer "Wall" for the straight-line test; -1 until the first request sets it.
    static inline int layer = -1;

    // The search's working lists, reused by every search: the open cells, kept as a binary heap on F and
    // opening order (see above); the expanded cells in the order expanded; the neighbours of the cell expanded
    // last that are not closed (the search itself takes each cell's neighbours by index).
    std::vector<PointRef> openList;
    std::vector<PointRef> closeList;
    std::vector<PointRef> tempList;
    // Goal, turning points and start of the last extraction.
    std::vector<Vector2> listTemp;
    // The wall cells opened for the current request.
    std::vector<PointRef> listTempWall;

    // The scene's path finder; made (object "AStar", grid scanned) when there is none.
    static AStar& Instance();
    // The scene's path finder, or null; never makes one.
    static AStar* Current();

    void Awake() override;
    void OnDestroy() override;

    // Once per instance: the wall tester, the counts, the cells, the recording scan.
    void Init();
    void InitMap();
    void UpdateMapWall();
    // Rescans every cell from the colliders now on the "Wall" layer; drops the per-building records.
    void FlushMapWall();

    PointRef GetPoint(int x, int y) const { return map[static_cast<size_t>(x + y * widthCellCount)]; }
    void SetPoint(int x, int y, PointRef point) { map[static_cast<size_t>(x + y * widthCellCount)] = std::move(point); }
    // The cell of a world point, or null outside the grid.
    PointRef CellAt(Vector2 pos) const;
    // True when the point's cell is inside the grid and free.
    bool IsEnable(Vector2 pos) const;
    // A cell's centre in the world.
    Vector2 ConvertVector(const Point& point) const;

    // The path request of units and orders: the straight segment [startPos, targetPos] when no wall lies across
    // it (even outside the grid); else the searched path from the centre of startPos's cell to the centre of
    // targetPos's cell, or null when either point is outside the grid or no route joins them.
    std::shared_ptr<AStarPath> FindPath(Vector2 startPos, Vector2 targetPos);
    // The search between the points' cells with walled end cells opened for it; null when a point is outside.
    std::shared_ptr<std::vector<Vector2>> FindPathList(Vector2 startPos, Vector2 targetPos);
    // Search, extraction and pruning: start, the turning points that line of sight cannot skip, goal (cell
    // centres); the single end-cell centre when no route exists. Clears the parent links it walks.
    std::vector<Vector2> FindPathList(const PointRef& start, const PointRef& end);
    // The A* search; leaves the result in the cells' Parent links (the goal has none when it cannot be reached).
    // A null cell here, in the cells' FindPathList and in FaultTolerant throws std::invalid_argument.
    void FindPath(const PointRef& start, const PointRef& end);

    // Opens a walled cell and its walled neighbours (inside the grid) for one request, recording them in
    // listTempWall; nothing when the cell is free.
    void FaultTolerant(const PointRef& p);
    // Fills `list` with the cell's walkable neighbours: the four sides below, above, left, right, then the
    // diagonals up-left, down-left, up-right, down-right, each only when both sides next to it are free.
    void GetSurroundPoints(std::vector<PointRef>& list, const Point& point) const;
    // Removes from `src` every cell found in `closeList`.
    static void PointsFilter(std::vector<PointRef>& src, const std::vector<PointRef>& closeList);
    // The first cell of the list with the least F; null for an empty list.
    static PointRef FindMinFOfPoint(const std::vector<PointRef>& openList);
    // The parent's G plus the distance between the two cells' indices.
    static float CalcG(const Point& now, const Point& parent);
    // Scores a newly opened cell: H the Manhattan distance to `end`, G from its parent (0 without), F = G + H.
    static void CalcF(Point& now, const Point& end);

    // The debug view: searches from cell (3, 3) to AstarManager's goal cell, logs the search time, and puts
    // cubes on the path (start green, goal red, the others grey) and on every wall cell (blue).
    void ShowPath();
    // A cube of the cell's size over cell (x, y) at depth z cells, named "x,y", in `color`, without a collider.
    Handle<SceneObject> CreateCube(int x, int y, int z, Color color);

private:
    static inline Handle<AStar> s_instance;
    // A new stamp for a search; on the (theoretical) wrap-around every cell's bookkeeping is reset.
    uint32_t NextStamp();
    // The indices of the cell's walkable neighbours in GetSurroundPoints' order; returns their count.
    int SurroundCells(int x, int y, int (&cells)[8]) const;
    bool Walkable(int x, int y) const;
    // GetPoint without the copy of the reference.
    const Point& Cell(int x, int y) const { return *map[static_cast<size_t>(x + y * widthCellCount)]; }
    // Whether `a` is expanded before `b`: less F, or equal F and opened earlier.
    static bool ExpandsBefore(const Point& a, const Point& b);
    void PushOpen(const PointRef& cell);
    PointRef PopOpen();
    void SiftUp(uint32_t slot);
    void SiftDown(uint32_t slot);
    static inline uint32_t s_searchStamp = 0; // the current search's; shared by all grids, so cells never mix
    uint32_t openedCount_ = 0;                // cells opened by the current search
};

// The debug view's goal cell, set in the editor; copied into the class-level cell when it starts, which also
// makes sure the path finder exists.
class AstarManager : public Behaviour {
public:
    int endX = 0;
    int endY = 0;
    Handle<SceneObject> start;
    Handle<SceneObject> end;

    // The goal cell of AStar::ShowPath; (0, 0) until an AstarManager has started.
    static inline int targetX = 0;
    static inline int targetY = 0;

    void Start() override;
};

} // namespace garrison
