#pragma once
// AStar: the battlefield's path grid. 93 x 55 cells of 0.3 x 0.3 from OriginPos cover the battle map; a cell is a
// wall when one of five short 2D rays along its edges and its centre line meets a collider on the layer "Wall".
// The first scan records, per name of a wall collider's parent object, the cells it blocks, so that a building
// that goes away re-tests only its own cells; a full rescan (FlushMapWall) drops those records.
//
// The cells are made once and reused; everything runs on the main thread.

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

    static constexpr float CellSize = 0.3f;
    float MapWidth = 27.71316f;
    float MapHeight = 16.4084f;
    Vector2 OriginPos{-19.1497f, -3.39f};
    int widthCellCount = 0;
    int heightCellCount = 0;
    std::vector<PointRef> map; // cell (x, y) at x + y * widthCellCount
    std::shared_ptr<garrison::AstarAreaTest> areaTest;
    uint32_t layerWall = 0;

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

private:
    static inline Handle<AStar> s_instance;
};

} // namespace garrison
