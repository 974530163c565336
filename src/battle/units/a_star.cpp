/*
 * Turns two world points into a list of waypoints and keeps the wall grid that this needs. Init
 * builds the cells and has the wall tester cast rays for each of them, so walls are known before a
 * search starts; the flush methods re-test them later. A request that is not a clear straight line
 * goes from the points to their cells, through the search, and back along the Parent links from
 * goal to start. Those links, the stamps and the working lists are shared state, so one request
 * must finish before the next begins. The finished AStarPath casts rays of its own as it is
 * walked, and ShowPath draws a search for debugging.
 */
#include "battle/units/a_star.h"

#include "engine/layers.h"
#include "engine/log.h"
#include "engine/numbers.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/reflect.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>

namespace garrison {

namespace {

// Exactly the distance between two test corners: they sit 0.1499 either side of the centre, and 2
// * 0.1499 = 0.2998. Change it together with the corner offsets and offect.
constexpr float kRayLength = 0.2998f; // a little under the cell's edge, so that neighbours' walls do not count

uint32_t WallMask() { return Layers::GetMask({"Wall"}); }

// True when a wall collider lies on the segment from a to b.
bool WallBetween(Vector2 a, Vector2 b) {
    // The direction b - a is not a unit vector; the length of the ray comes from the separate
    // distance argument.
    return static_cast<bool>(Physics2D::Raycast(a, b - a, math::Distance(a, b), WallMask()));
}

// The five rays of a cell's wall test: along the four edges, each from a corner, and up the centre line.
struct CellRay {
    Vector2 origin;
    Vector2 direction;
};

} // namespace

// H stays as it is because it depends only on the cell and the goal. F changes here, so a cell
// that is in the open heap has to be sifted afterwards, as FindPath does.
void Point::UpdateParent(std::shared_ptr<Point> parent, float g) {
    Parent = std::move(parent);
    G = g;
    F = H + g;
}

// ---- The wall tester ----

AstarAreaTest::AstarAreaTest(int widthCellCount, int heightCellCount, Vector2 originPos)
    : widthCellCount(widthCellCount), heightCellCount(heightCellCount), origin_(originPos) {}

// Uses the origin copied at construction, while ConvertVector reads AStar::OriginPos. The two
// agree only while OriginPos keeps the value it had when Init made the tester.
Vector2 AstarAreaTest::Centre(const Point& point) const {
    return origin_ + Vector2{(static_cast<float>(point.X) + 0.5f) * AStar::CellSize,
                             (static_cast<float>(point.Y) + 0.5f) * AStar::CellSize};
}

namespace {

// The first four rays run round the cell: right edge downward, bottom edge to the left, left edge
// upward, top edge to the right. The fifth starts 0.15 - 0.0001 = 0.1499 below the centre and ends
// as far above it.
std::array<CellRay, 5> RaysOf(const AstarAreaTest& test, Vector2 c) {
    return {{
        {c + test.rightUp, -test.rayVertical},
        {c + test.rightDown, -test.rayHorizontal},
        {c + test.leftDown, test.rayVertical},
        {c + test.leftUp, test.rayHorizontal},
        {c + Vector2{0, -(test.halfCellSize - AstarAreaTest::offect)}, test.rayVertical},
    }};
}

} // namespace

// Stops at the first hit, since one blocked ray settles the answer. It records nothing, which lets
// FlushBuildWall call it while going through a recorded list.
bool AstarAreaTest::IsEnable(const Point& point) const {
    const uint32_t mask = WallMask();
    for (const CellRay& ray : RaysOf(*this, Centre(point)))
        if (Physics2D::Raycast(ray.origin, ray.direction, kRayLength, mask)) return false;
    return true;
}

bool AstarAreaTest::IsEnableCheckHit(const PointRef& point) {
    const uint32_t mask = WallMask();
    bool free = true;
    // There is no early return here: a later ray may meet another wall object, and that object's
    // record needs this cell too.
    for (const CellRay& ray : RaysOf(*this, Centre(*point))) {
        std::vector<RaycastHit2D> hits = Physics2D::RaycastAll(ray.origin, ray.direction, kRayLength, mask);
        if (!hits.empty()) free = false;
        CheckHit(hits, point);
    }
    return free;
}

void AstarAreaTest::CheckHit(const std::vector<RaycastHit2D>& hits, const PointRef& point) {
    for (const RaycastHit2D& hit : hits) {
        Collider2D* collider = hit.collider.Raw();
        Transform* parent = collider ? collider->transform().parent() : nullptr;
        // A collider without a parent still makes its cell a wall, but no name leads back to that
        // cell.
        if (!parent) continue; // wall colliders are recorded by the object they belong to
        std::vector<PointRef>& cells = dicWallList[parent->sceneObject().name];
        // Several rays of one cell often meet the same wall, so the cell is looked up before it is
        // added. Objects that share a name also share one list.
        if (std::find(cells.begin(), cells.end(), point) == cells.end()) cells.push_back(point);
    }
}

void AstarAreaTest::FlushBuildWall(const std::string& buildName) {
    auto it = dicWallList.find(buildName);
    if (it == dicWallList.end()) return;
    // Each cell is tested again rather than simply freed, because another object's wall may also
    // block it. The answer depends on the colliders present at the time of the call. The record is
    // kept, so the same name can be flushed again.
    for (const PointRef& cell : it->second) cell->IsWall = !IsEnable(*cell);
}

// ---- The grid ----

AStar& AStar::Instance() {
    if (AStar* current = Current()) return *current;
    Handle<SceneObject> holder = SceneObject::Create("AStar");
    Handle<AStar> grid = holder->AddComponent<AStar>();
    // Does nothing when Awake has already built the grid, so the grid is ready here whichever of
    // the two came first.
    grid->Init();
    return *grid;
}

AStar* AStar::Current() { return s_instance.Alive(); }

void AStar::Awake() {
    s_instance = Handle<AStar>(this);
    layerWall = WallMask();
    Init();
}

void AStar::OnDestroy() {
    // A later instance may have taken the slot in its Awake; only the instance that still holds it
    // may empty it.
    if (s_instance.Raw() == this) s_instance = nullptr;
    // The search's parent links would keep the cells alive in a ring of their own.
    for (const PointRef& cell : map)
        if (cell) cell->Parent = nullptr;
}

void AStar::Init() {
    // The tester doubles as the mark that the grid exists. Later changes to MapWidth, MapHeight or
    // OriginPos therefore do not rebuild anything.
    if (areaTest) return;
    // Rounding up covers a partly filled last column or row: 27.71316 / 0.3 is about 92.4 and
    // gives 93, 16.4084 / 0.3 is about 54.7 and gives 55, which makes 5115 cells.
    widthCellCount = CeilToInt(MapWidth / CellSize);
    heightCellCount = CeilToInt(MapHeight / CellSize);
    areaTest = std::make_shared<AstarAreaTest>(widthCellCount, heightCellCount, OriginPos);
    map.assign(static_cast<size_t>(widthCellCount) * static_cast<size_t>(heightCellCount), nullptr);
    // The cells must exist before the scan, which writes IsWall into them and stores references to
    // them in the tester's records.
    InitMap();
    UpdateMapWall();
}

void AStar::InitMap() {
    // New cells start out free, so a scan has to follow before IsWall means anything.
    for (int x = 0; x < widthCellCount; ++x)
        for (int y = 0; y < heightCellCount; ++y) SetPoint(x, y, std::make_shared<Point>(x, y));
}

void AStar::UpdateMapWall() {
    // Emptied first, so that names of objects that are gone do not keep their old cells.
    areaTest->dicWallList.clear();
    for (int x = 0; x < widthCellCount; ++x)
        for (int y = 0; y < heightCellCount; ++y) {
            // GetPoint returns a reference by value; binding it to a const reference keeps it
            // alive for the loop body.
            const PointRef& cell = GetPoint(x, y);
            cell->IsWall = !areaTest->IsEnableCheckHit(cell);
        }
}

void AStar::FlushMapWall() {
    if (!areaTest) Init();
    // With the records gone, FlushBuildWall finds no name and does nothing until UpdateMapWall
    // records again.
    areaTest->dicWallList.clear();
    for (int x = 0; x < widthCellCount; ++x)
        for (int y = 0; y < heightCellCount; ++y) {
            const PointRef& cell = GetPoint(x, y);
            cell->IsWall = !areaTest->IsEnable(*cell);
        }
}

PointRef AStar::CellAt(Vector2 pos) const {
    // Example with the default origin: x = -17.0 gives 2.1497 / 0.3 = 7.17, column 7; y = -3.0
    // gives 0.39 / 0.3 = 1.3, row 1.
    const float fx = (pos.x - OriginPos.x) / CellSize;
    const float fy = (pos.y - OriginPos.y) / CellSize;
    // NaN and infinity belong to no cell and are turned away before the conversion to int.
    if (!std::isfinite(fx) || !std::isfinite(fy)) return nullptr;
    // Truncation toward zero: a point less than a cell left of or below the origin is still in column or row 0.
    const int x = SaturatingCast<int>(std::trunc(fx));
    const int y = SaturatingCast<int>(std::trunc(fy));
    // Before Init both counts are 0, so every point is outside and a request that needs the grid
    // gets null.
    if (x < 0 || x >= widthCellCount || y < 0 || y >= heightCellCount) return nullptr;
    return GetPoint(x, y);
}

bool AStar::IsEnable(Vector2 pos) const {
    PointRef cell = CellAt(pos);
    return cell && !cell->IsWall;
}

Vector2 AStar::ConvertVector(const Point& point) const {
    // The half cell moves from the corner to the centre: with the default origin, cell (3, 3) lies
    // at -19.1497 + 3.5 * 0.3 = -18.0997 and -3.39 + 1.05 = -2.34.
    return OriginPos + Vector2{(static_cast<float>(point.X) + 0.5f) * CellSize,
                               (static_cast<float>(point.Y) + 0.5f) * CellSize};
}

// ---- The search ----

float AStar::CalcG(const Point& now, const Point& parent) {
    const int dx = now.X - parent.X;
    const int dy = now.Y - parent.Y;
    const int squared = dx * dx + dy * dy;
    // The search's steps are to neighbours: lengths 1 and sqrt(2) (the float nearest it, which is what the
    // root gives) without taking the root.
    constexpr float kDiagonal = 1.41421356f;
    // The root is needed only for cells that are not neighbours, which callers other than the
    // search may pass: an offset of (2, 1) gives sqrt(5), about 2.236.
    const float step = squared == 1 ? 1.0f : squared == 2 ? kDiagonal : std::sqrt(static_cast<float>(squared));
    return parent.G + step;
}

void AStar::CalcF(Point& now, const Point& end) {
    // For example, from cell (4, 4) to goal (10, 7) H is 6 + 3 = 9; reached by a diagonal from a
    // start at (3, 3), G is 1.414 and F 10.414.
    now.H = static_cast<float>(std::abs(end.X - now.X) + std::abs(end.Y - now.Y));
    // Reads the parent link, so the link must be set before the call, and the parent's G must
    // already be final enough to build on.
    now.G = now.Parent ? CalcG(now, *now.Parent) : 0.0f;
    now.F = now.G + now.H;
}

bool AStar::Walkable(int x, int y) const {
    // The bounds come first because Cell indexes the map without a check.
    return x >= 0 && x < widthCellCount && y >= 0 && y < heightCellCount && !Cell(x, y).IsWall;
}

int AStar::SurroundCells(int x, int y, int (&cells)[8]) const {
    // The sides are worked out before anything is added, since each diagonal depends on two of
    // them.
    const bool down = Walkable(x, y - 1), up = Walkable(x, y + 1);
    const bool left = Walkable(x - 1, y), right = Walkable(x + 1, y);
    int count = 0;
    auto add = [&](int cx, int cy) { cells[count++] = cx + cy * widthCellCount; };
    // The order of these additions is part of the result: cells are opened in this order, and the
    // opening order decides between equal F. Reordering them can change which route is found.
    if (down) add(x, y - 1);
    if (up) add(x, y + 1);
    if (left) add(x - 1, y);
    if (right) add(x + 1, y);
    // A diagonal needs both sides next to it free, so that no step cuts the corner of a wall cell.
    if (left && up && !Cell(x - 1, y + 1).IsWall) add(x - 1, y + 1);
    // No bounds check is needed for a diagonal: a walkable left cell proves that column x - 1
    // exists, and a walkable cell below proves row y - 1.
    if (left && down && !Cell(x - 1, y - 1).IsWall) add(x - 1, y - 1);
    if (right && up && !Cell(x + 1, y + 1).IsWall) add(x + 1, y + 1);
    if (right && down && !Cell(x + 1, y - 1).IsWall) add(x + 1, y - 1);
    return count;
}

void AStar::GetSurroundPoints(std::vector<PointRef>& list, const Point& point) const {
    list.clear();
    int cells[8];
    const int count = SurroundCells(point.X, point.Y, cells);
    for (int i = 0; i < count; ++i) list.push_back(map[static_cast<size_t>(cells[i])]);
}

void AStar::PointsFilter(std::vector<PointRef>& src, const std::vector<PointRef>& closeList) {
    // Each closed cell removes at most its first match, and the rest keep their order. The two
    // lists must be different objects, because src shrinks while closeList is being read.
    for (const PointRef& closed : closeList) {
        auto it = std::find(src.begin(), src.end(), closed);
        if (it != src.end()) src.erase(it);
    }
}

PointRef AStar::FindMinFOfPoint(const std::vector<PointRef>& openList) {
    float best = std::numeric_limits<float>::max();
    PointRef found;
    for (const PointRef& p : openList)
        if (p->F < best) {
            best = p->F;
            found = p;
        }
    return found;
}

bool AStar::ExpandsBefore(const Point& a, const Point& b) {
    // Opening numbers differ within one search, so two open cells never tie. The cell popped next
    // is thus fixed by the cells themselves and not by how the heap happens to be laid out.
    return a.F < b.F || (a.F == b.F && a.openOrder_ < b.openOrder_);
}

uint32_t AStar::NextStamp() {
    // Zero is what a new cell holds and means "in no search", so it must never be used as a stamp.
    // After a wrap the old marks are wiped, or they could match stamps handed out again.
    if (++s_searchStamp == 0) {
        for (const PointRef& cell : map) cell->openedIn_ = cell->closedIn_ = 0;
        s_searchStamp = 1;
    }
    return s_searchStamp;
}

void AStar::SiftUp(uint32_t slot) {
    // The cell is lifted out and its slot stays empty while parents move down into it; comparisons
    // must use `cell`, not openList[slot].
    PointRef cell = std::move(openList[slot]);
    while (slot > 0) {
        const uint32_t parent = (slot - 1) / 2;
        if (!ExpandsBefore(*cell, *openList[parent])) break;
        openList[slot] = std::move(openList[parent]);
        // Every move also updates heapSlot_, because FindPath uses it to find an open cell in the
        // heap without searching.
        openList[slot]->heapSlot_ = slot;
        slot = parent;
    }
    cell->heapSlot_ = slot;
    openList[slot] = std::move(cell);
}

void AStar::SiftDown(uint32_t slot) {
    const auto size = static_cast<uint32_t>(openList.size());
    PointRef cell = std::move(openList[slot]);
    for (;;) {
        // The children of slot s are 2s + 1 and 2s + 2, so slot 1 has 3 and 4; a child index past
        // the end means the cell has reached the bottom.
        uint32_t child = 2 * slot + 1;
        if (child >= size) break;
        // The child that goes first must move up; lifting the other would place it above a sibling
        // that should be expanded earlier.
        if (child + 1 < size && ExpandsBefore(*openList[child + 1], *openList[child])) ++child;
        if (!ExpandsBefore(*openList[child], *cell)) break;
        openList[slot] = std::move(openList[child]);
        openList[slot]->heapSlot_ = slot;
        slot = child;
    }
    cell->heapSlot_ = slot;
    openList[slot] = std::move(cell);
}

void AStar::PushOpen(const PointRef& cell) {
    cell->openedIn_ = s_searchStamp;
    // Set before sifting, which compares opening numbers. G, H and F must also be filled in by the
    // caller beforehand.
    cell->openOrder_ = openedCount_++;
    openList.push_back(cell);
    SiftUp(static_cast<uint32_t>(openList.size() - 1));
}

PointRef AStar::PopOpen() {
    // The list must not be empty. With a single entry, front and back are the same slot, so `last`
    // is null and the check below drops it.
    PointRef top = std::move(openList.front());
    PointRef last = std::move(openList.back());
    openList.pop_back();
    if (!openList.empty()) {
        openList.front() = std::move(last);
        SiftDown(0);
    }
    // The popped cell still carries its opened mark, and its heapSlot_ no longer means anything;
    // the caller marks it closed.
    return top;
}

void AStar::FindPath(const PointRef& start, const PointRef& end) {
    if (!start || !end) throw std::invalid_argument("AStar::FindPath: a cell is null");
    const uint32_t stamp = NextStamp();
    openedCount_ = 0;
    openList.clear();
    closeList.clear();
    tempList.clear();
    // Only links written under this stamp are ever read: the ends start without one, and every other cell on
    // the goal's chain gets its link when this search opens it.
    start->Parent = nullptr;
    // This null link also serves as the "no route" answer: it stays null unless the search opens
    // the goal.
    end->Parent = nullptr;
    CalcF(*start, *end);
    // A goal that is the start would never enter the open list; searching the whole map would find nothing.
    if (start == end) return;
    // The start has no parent, so its G is 0 and its F is just the estimate.
    PushOpen(start);
    PointRef current;
    while (!openList.empty()) {
        current = PopOpen();
        current->closedIn_ = stamp;
        closeList.push_back(current);
        // The neighbours by index: copying references into tempList for every cell would cost more than the
        // rest of the step.
        int cells[8];
        const int count = SurroundCells(current->X, current->Y, cells);
        for (int i = 0; i < count; ++i) {
            const PointRef& n = map[static_cast<size_t>(cells[i])];
            // This test has to come before the next one, because a closed cell still has its
            // opened mark. Without it, a cell no longer in the heap would be sifted by a stale
            // slot.
            if (n->closedIn_ == stamp) continue;
            if (n->openedIn_ == stamp) {
                const float g = CalcG(*n, *current);
                // Strictly less, so at equal cost the first link stays. For example, G 3.414 is
                // replaced by 2 + 1 = 3 through the current cell, and with H 5 F drops from 8.414
                // to 8.
                if (g < n->G) {
                    n->UpdateParent(current, g);
                    // F has just become smaller, so the cell can only move towards the top and
                    // SiftDown is not needed.
                    SiftUp(n->heapSlot_);
                }
            } else {
                // The order matters: CalcF takes G from the parent, and PushOpen sorts by the F
                // that CalcF writes.
                n->Parent = current;
                CalcF(*n, *end);
                PushOpen(n);
            }
        }
        // Checked after all neighbours are handled, so the goal is linked to the cell expanded
        // last and is never expanded itself.
        if (end->openedIn_ == stamp) break;
    }
    // tempList as the plain search leaves it: the last expanded cell's neighbours that are not closed.
    GetSurroundPoints(tempList, *current);
    // When a route was found, the goal is among the cells left here, being open but not closed.
    std::erase_if(tempList, [stamp](const PointRef& n) { return n->closedIn_ == stamp; });
}

std::vector<Vector2> AStar::FindPathList(const PointRef& start, const PointRef& end) {
    if (!start || !end) throw std::invalid_argument("AStar::FindPathList: a cell is null");
    FindPath(start, end);

    // From the goal back to the start: the goal, every cell where the direction changes, the start.
    listTemp.clear();
    const Vector2 none{0, 0};
    // Zero marks that no step has been taken yet; it cannot be a real direction, since a cell and
    // its parent differ.
    Vector2 previous = none;
    std::optional<Vector2> goalPoint;
    PointRef cell = end;
    // With no route, or with start and goal in one cell, the goal has no parent: the loop is
    // skipped and the result is that single centre.
    while (cell->Parent) {
        PointRef parent = std::move(cell->Parent); // the walk clears the links it follows
        // Neighbour offsets are whole numbers, so equal steps give identical floats and can be
        // compared exactly. For the chain (0,0), (1,0), (2,0), (3,1) the list becomes the centres
        // of (3,1), (2,0) and (0,0).
        const Vector2 direction = math::Normalized(
            Vector2{static_cast<float>(parent->X - cell->X), static_cast<float>(parent->Y - cell->Y)});
        if (previous == none) {
            goalPoint = ConvertVector(*cell);
            listTemp.push_back(*goalPoint);
        } else if (direction != previous) {
            listTemp.push_back(ConvertVector(*cell));
        }
        previous = direction;
        cell = std::move(parent);
    }
    const Vector2 startPoint = ConvertVector(*cell);
    listTemp.push_back(startPoint);

    // Keep a turning point only when the point after it cannot be seen from the last one kept.
    std::vector<Vector2> kept; // goal side first
    // Example with goal G, turns A and B, and start S: if a wall lies between G and B, A is kept
    // and becomes the anchor; if A then sees S, B is dropped, and the result is S, A, G.
    size_t anchor = 0;
    for (size_t k = 1; k + 1 < listTemp.size(); ++k)
        if (WallBetween(listTemp[anchor], listTemp[k + 1])) {
            kept.push_back(listTemp[k]);
            anchor = k;
        }
    std::vector<Vector2> result;
    result.reserve(kept.size() + 2);
    result.push_back(startPoint);
    // The points were gathered from the goal side, so they go in reversed to make the path start
    // first.
    result.insert(result.end(), kept.rbegin(), kept.rend());
    if (goalPoint) result.push_back(*goalPoint);
    return result;
}

void AStar::FaultTolerant(const PointRef& p) {
    if (!p) throw std::invalid_argument("AStar::FaultTolerant: the cell is null");
    if (!p->IsWall) return;
    p->IsWall = false;
    // Whatever is opened must be listed, because this list is what turns the cells back into
    // walls.
    listTempWall.push_back(p);
    static constexpr std::array<std::array<int, 2>, 8> kAround{
        {{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}}};
    for (const auto& [dx, dy] : kAround) {
        const int x = p->X + dx, y = p->Y + dy;
        // GetPoint does not check its range, so neighbours beyond the grid's border are skipped
        // first.
        if (x < 0 || x >= widthCellCount || y < 0 || y >= heightCellCount) continue;
        const PointRef& n = GetPoint(x, y);
        // A cell that was free must stay off the list; otherwise the request would leave it behind
        // as a wall.
        if (!n->IsWall) continue;
        n->IsWall = false;
        listTempWall.push_back(n);
    }
}

std::shared_ptr<std::vector<Vector2>> AStar::FindPathList(Vector2 startPos, Vector2 targetPos) {
    PointRef start = CellAt(startPos);
    PointRef end = CellAt(targetPos);
    if (!start || !end) return nullptr;
    // Must happen before cells are opened: entries from the previous request would be marked as
    // walls again at the end of this one.
    listTempWall.clear();
    FaultTolerant(start);
    // If opening the start has already freed the goal's cell, this call returns at once and the
    // goal's other walled neighbours stay closed.
    FaultTolerant(end);
    // The opened cells are walls again however the search ends.
    struct Rewall {
        std::vector<PointRef>& cells;
        // Runs after the returned path has been built, and also when the search throws. Opening
        // cells affects only IsWall; the pruning inside still tests the real colliders.
        ~Rewall() {
            for (const PointRef& cell : cells) cell->IsWall = true;
        }
    } rewall{listTempWall};
    return std::make_shared<std::vector<Vector2>>(FindPathList(start, end));
}

std::shared_ptr<AStar::AStarPath> AStar::FindPath(Vector2 startPos, Vector2 targetPos) {
    if (layer == -1) layer = static_cast<int>(WallMask());
    // Tested before any cell lookup, and a clear line returns the exact points given rather than
    // cell centres.
    const bool blocked = static_cast<bool>(Physics2D::Raycast(startPos, targetPos - startPos,
                                                              math::Distance(startPos, targetPos),
                                                              static_cast<uint32_t>(layer)));
    if (!blocked) return std::make_shared<AStarPath>(std::vector<Vector2>{startPos, targetPos});
    std::shared_ptr<std::vector<Vector2>> list = FindPathList(startPos, targetPos);
    // A single point means that no route was found or that both points share a cell; either way
    // there is nothing to walk.
    if (!list || list->size() < 2) return nullptr;
    return std::make_shared<AStarPath>(std::move(*list));
}

// ---- Walking a path ----

bool AStar::AStarPath::IsExist() const {
    // Count != index + 1 for every index the walk produces; written as a bound so that an empty path has none.
    return static_cast<int64_t>(index) + 1 < static_cast<int64_t>(listPos.size());
}

// Looks ahead from the current waypoint. With four waypoints and index 0, if 2 is visible but 3 is
// not, index becomes 2 and waypoint 2 is returned. The rays are cast on each call, so walls that
// changed since the search count as well.
Vector2 AStar::AStarPath::Next() {
    const auto count = static_cast<int64_t>(listPos.size());
    // `index` is a public field and may have been set from outside, so it is checked before it is
    // used.
    if (index < 0 || index >= count) throw std::out_of_range("AStarPath::Next: no waypoint " + std::to_string(index));
    int64_t b = index + 1;
    for (;;) {
        // Reached when nothing lies beyond b. A two-point path comes here at once and returns the
        // goal without casting a ray.
        if (b + 1 >= count) {
            index = static_cast<int>(count - 1);
            return listPos.back();
        }
        if (WallBetween(listPos[static_cast<size_t>(index)], listPos[static_cast<size_t>(b + 1)])) {
            index = static_cast<int>(b);
            return listPos[static_cast<size_t>(b)];
        }
        ++b;
    }
}

// ---- The debug view ----

namespace {

// A cube seen from the battle camera: a white square of one unit, tinted by its material.
std::shared_ptr<Sprite> UnitSquare() {
    // Built on the first call and shared by all cubes; their colours come from the material, not
    // from the texture.
    static const std::shared_ptr<Sprite> square = [] {
        auto texture = std::make_shared<Texture2D>(1, 1);
        texture->name = "Cube";
        texture->SetPixel(0, 0, Color::White());
        texture->Apply();
        return Sprite::Create(texture, 1.0f);
    }();
    return square;
}

constexpr int kShowPathStartX = 3;
constexpr int kShowPathStartY = 3;
constexpr int kCubeDepth = -1;

} // namespace

// Places the cube on the same centre that ConvertVector gives. Each call makes a new object, so
// repeated ShowPath calls add to the cubes already there.
Handle<SceneObject> AStar::CreateCube(int x, int y, int z, Color color) {
    Handle<SceneObject> cube = SceneObject::Create(std::to_string(x) + "," + std::to_string(y));
    cube->transform().SetPosition({OriginPos.x + (static_cast<float>(x) + 0.5f) * CellSize,
                                   OriginPos.y + (static_cast<float>(y) + 0.5f) * CellSize,
                                   static_cast<float>(z) * CellSize});
    cube->transform().SetLocalScale({CellSize, CellSize, CellSize});
    Handle<SpriteRenderer> renderer = cube->AddComponent<SpriteRenderer>();
    renderer->sprite = UnitSquare();
    renderer->material()->SetColor(color);
    return cube;
}

void AStar::ShowPath() {
    if (!areaTest) Init();
    const auto inGrid = [this](int x, int y) { return x >= 0 && x < widthCellCount && y >= 0 && y < heightCellCount; };
    if (!inGrid(kShowPathStartX, kShowPathStartY) || !inGrid(AstarManager::targetX, AstarManager::targetY)) {
        Log::Error("AStar::ShowPath: cell {},{} is outside the grid", AstarManager::targetX, AstarManager::targetY);
        return;
    }
    PointRef start = GetPoint(kShowPathStartX, kShowPathStartY);
    PointRef goal = GetPoint(AstarManager::targetX, AstarManager::targetY);
    const auto began = std::chrono::steady_clock::now();
    // The cell search is called directly because FindPathList would clear the links that the
    // drawing loop follows. Walled end cells are not opened here.
    FindPath(start, goal);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
    // A duration<double> counts seconds, so the logged number is in seconds.
    Log::Error("{}", took.count());

    // If the goal was not reached it has no parent, and only its own red cube is drawn for the
    // path. When start and goal are the same cell, the green test wins.
    for (PointRef cell = goal; cell; cell = cell->Parent) {
        const Color color = cell == start ? Color::Green() : cell == goal ? Color::Red() : Color::Gray();
        CreateCube(cell->X, cell->Y, kCubeDepth, color);
    }
    for (const PointRef& cell : map)
        if (cell->IsWall) CreateCube(cell->X, cell->Y, kCubeDepth, Color::Blue());
}

void AstarManager::Start() {
    // These values are static, so with several managers the one that starts last sets the goal.
    targetX = endX;
    targetY = endY;
    AStar::Instance();
}

// The stamps, opening order and heap slot are not registered; they belong to the search alone.
GARRISON_REFLECT(Point) {
    r.Constructor<int, int>();
    r.Field("X", &Point::X);
    r.Field("Y", &Point::Y);
    r.Field("G", &Point::G);
    r.Field("H", &Point::H);
    r.Field("F", &Point::F);
    r.Field("IsWall", &Point::IsWall);
    r.Field("Parent", &Point::Parent);
    r.Method("UpdateParent", &Point::UpdateParent);
}

GARRISON_REFLECT(AstarAreaTest) {
    r.Field("widthCellCount", &AstarAreaTest::widthCellCount);
    r.Field("heightCellCount", &AstarAreaTest::heightCellCount);
    r.Field("halfCellSize", &AstarAreaTest::halfCellSize);
    r.Field("leftUp", &AstarAreaTest::leftUp);
    r.Field("leftDown", &AstarAreaTest::leftDown);
    r.Field("rightDown", &AstarAreaTest::rightDown);
    r.Field("rightUp", &AstarAreaTest::rightUp);
    r.Field("rayHorizontal", &AstarAreaTest::rayHorizontal);
    r.Field("rayVertical", &AstarAreaTest::rayVertical);
    r.StaticProperty("offect", [] { return AstarAreaTest::offect; });
    r.Field("dicWallList", &AstarAreaTest::dicWallList);
    r.Method("IsEnable", &AstarAreaTest::IsEnable);
    r.Method("IsEnableCheckHit", &AstarAreaTest::IsEnableCheckHit);
    r.Method("FlushBuildWall", &AstarAreaTest::FlushBuildWall);
}

GARRISON_REFLECT(AStar) {
    r.Base<Behaviour>();
    // Reading this property creates the path finder when there is none, whereas "_instace" below
    // only looks it up.
    r.StaticProperty("Instance", [] { return HandleOf(&AStar::Instance()); });
    r.StaticProperty("CellSize", [] { return AStar::CellSize; });
    r.Field("MapWidth", &AStar::MapWidth);
    r.Field("MapHeight", &AStar::MapHeight);
    r.Field("OriginPos", &AStar::OriginPos);
    r.Field("widthCellCount", &AStar::widthCellCount);
    r.Field("heightCellCount", &AStar::heightCellCount);
    r.Field("map", &AStar::map).NotStored();
    r.Field("areaTest", &AStar::areaTest).NotStored();
    r.Field("layerWall", &AStar::layerWall);
    r.Method("Init", &AStar::Init);
    r.Method("InitMap", &AStar::InitMap);
    r.Method("UpdateMapWall", &AStar::UpdateMapWall);
    r.Method("FlushMapWall", &AStar::FlushMapWall);
    r.Method("GetPoint", &AStar::GetPoint);
    r.Method("SetPoint", &AStar::SetPoint);
    r.StaticProperty("_instace", [] { return HandleOf(AStar::Current()); });
    r.StaticField("layer", &AStar::layer);
    r.Field("openList", &AStar::openList).NotStored();
    r.Field("closeList", &AStar::closeList).NotStored();
    r.Field("tempList", &AStar::tempList).NotStored();
    r.Field("listTemp", &AStar::listTemp).NotStored();
    r.Field("listTempWall", &AStar::listTempWall).NotStored();
    r.Method("IsEnable", &AStar::IsEnable);
    r.Method("ConvertVector", &AStar::ConvertVector);
    // FindPath and FindPathList are overloaded, so the cast picks which one is meant; both
    // versions are registered under one name and differ in their arguments.
    r.Method("FindPath", static_cast<void (AStar::*)(const PointRef&, const PointRef&)>(&AStar::FindPath));
    r.Method("FindPathList",
             static_cast<std::vector<Vector2> (AStar::*)(const PointRef&, const PointRef&)>(&AStar::FindPathList));
    r.Method("FindPathList",
             static_cast<std::shared_ptr<std::vector<Vector2>> (AStar::*)(Vector2, Vector2)>(&AStar::FindPathList));
    r.Method("FindPath", static_cast<std::shared_ptr<AStar::AStarPath> (AStar::*)(Vector2, Vector2)>(&AStar::FindPath));
    // The list arguments are the caller's lists, changed in place.
    r.Method("GetSurroundPoints", [](AStar& a, std::shared_ptr<std::vector<PointRef>> list, PointRef point) {
        // The C++ methods take references and do not check them, so these wrappers reject null
        // before dereferencing.
        if (!list || !point) throw std::invalid_argument("AStar::GetSurroundPoints: the list or the cell is null");
        a.GetSurroundPoints(*list, *point);
    });
    r.Method("PointsFilter", [](AStar&, std::shared_ptr<std::vector<PointRef>> src,
                                std::shared_ptr<std::vector<PointRef>> closeList) {
        if (!src || !closeList) throw std::invalid_argument("AStar::PointsFilter: a list is null");
        // The method is static; the wrapper takes an unused AStar so that it has the same shape as
        // the instance methods.
        AStar::PointsFilter(*src, *closeList);
    });
    r.Method("FindMinFOfPoint", [](AStar&, std::shared_ptr<std::vector<PointRef>> openList) {
        if (!openList) throw std::invalid_argument("AStar::FindMinFOfPoint: the list is null");
        return AStar::FindMinFOfPoint(*openList);
    });
    r.Method("CalcG", [](AStar&, PointRef now, PointRef parent) {
        if (!now || !parent) throw std::invalid_argument("AStar::CalcG: a cell is null");
        return AStar::CalcG(*now, *parent);
    });
    r.Method("CalcF", [](AStar&, PointRef now, PointRef end) {
        if (!now || !end) throw std::invalid_argument("AStar::CalcF: a cell is null");
        AStar::CalcF(*now, *end);
    });
    r.Method("FaultTolerant", &AStar::FaultTolerant);
    r.Method("ShowPath", &AStar::ShowPath);
    r.Method("CreateCube", &AStar::CreateCube);
}

GARRISON_REFLECT_NAMED(AStar::AStarPath, "AStar.AStarPath") {
    // A path made from a list has index 0, so it begins at its first waypoint.
    r.Constructor<std::vector<Vector2>>();
    r.Field("listPos", &AStar::AStarPath::listPos);
    r.Field("index", &AStar::AStarPath::index);
    r.Method("IsExist", &AStar::AStarPath::IsExist);
    r.Method("Next", &AStar::AStarPath::Next);
}

GARRISON_REFLECT(AstarManager) {
    r.Base<Behaviour>();
    r.Field("endX", &AstarManager::endX);
    r.Field("endY", &AstarManager::endY);
    r.Field("start", &AstarManager::start);
    r.Field("end", &AstarManager::end);
    r.StaticField("targetX", &AstarManager::targetX);
    r.StaticField("targetY", &AstarManager::targetY);
}

} // namespace garrison
