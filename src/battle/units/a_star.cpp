#include "battle/units/a_star.h"

#include "engine/layers.h"
#include "engine/numbers.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace garrison {

namespace {

constexpr float kRayLength = 0.2998f; // a little under the cell's edge, so that neighbours' walls do not count

uint32_t WallMask() { return Layers::GetMask({"Wall"}); }

// The five rays of a cell's wall test: along the four edges, each from a corner, and up the centre line.
struct CellRay {
    Vector2 origin;
    Vector2 direction;
};

} // namespace

void Point::UpdateParent(std::shared_ptr<Point> parent, float g) {
    Parent = std::move(parent);
    G = g;
    F = H + g;
}

// ---- The wall tester ----

AstarAreaTest::AstarAreaTest(int widthCellCount, int heightCellCount, Vector2 originPos)
    : widthCellCount(widthCellCount), heightCellCount(heightCellCount), origin_(originPos) {}

Vector2 AstarAreaTest::Centre(const Point& point) const {
    return origin_ + Vector2{(static_cast<float>(point.X) + 0.5f) * AStar::CellSize,
                             (static_cast<float>(point.Y) + 0.5f) * AStar::CellSize};
}

namespace {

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

bool AstarAreaTest::IsEnable(const Point& point) const {
    const uint32_t mask = WallMask();
    for (const CellRay& ray : RaysOf(*this, Centre(point)))
        if (Physics2D::Raycast(ray.origin, ray.direction, kRayLength, mask)) return false;
    return true;
}

bool AstarAreaTest::IsEnableCheckHit(const PointRef& point) {
    const uint32_t mask = WallMask();
    bool free = true;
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
        if (!parent) continue; // wall colliders are recorded by the object they belong to
        std::vector<PointRef>& cells = dicWallList[parent->sceneObject().name];
        if (std::find(cells.begin(), cells.end(), point) == cells.end()) cells.push_back(point);
    }
}

void AstarAreaTest::FlushBuildWall(const std::string& buildName) {
    auto it = dicWallList.find(buildName);
    if (it == dicWallList.end()) return;
    for (const PointRef& cell : it->second) cell->IsWall = !IsEnable(*cell);
}

// ---- The grid ----

AStar& AStar::Instance() {
    if (AStar* current = Current()) return *current;
    Handle<SceneObject> holder = SceneObject::Create("AStar");
    Handle<AStar> grid = holder->AddComponent<AStar>();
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
    if (s_instance.Raw() == this) s_instance = nullptr;
    // The search's parent links would keep the cells alive in a ring of their own.
    for (const PointRef& cell : map)
        if (cell) cell->Parent = nullptr;
}

void AStar::Init() {
    if (areaTest) return;
    widthCellCount = CeilToInt(MapWidth / CellSize);
    heightCellCount = CeilToInt(MapHeight / CellSize);
    areaTest = std::make_shared<AstarAreaTest>(widthCellCount, heightCellCount, OriginPos);
    map.assign(static_cast<size_t>(widthCellCount) * static_cast<size_t>(heightCellCount), nullptr);
    InitMap();
    UpdateMapWall();
}

void AStar::InitMap() {
    for (int x = 0; x < widthCellCount; ++x)
        for (int y = 0; y < heightCellCount; ++y) SetPoint(x, y, std::make_shared<Point>(x, y));
}

void AStar::UpdateMapWall() {
    areaTest->dicWallList.clear();
    for (int x = 0; x < widthCellCount; ++x)
        for (int y = 0; y < heightCellCount; ++y) {
            const PointRef& cell = GetPoint(x, y);
            cell->IsWall = !areaTest->IsEnableCheckHit(cell);
        }
}

void AStar::FlushMapWall() {
    if (!areaTest) Init();
    areaTest->dicWallList.clear();
    for (int x = 0; x < widthCellCount; ++x)
        for (int y = 0; y < heightCellCount; ++y) {
            const PointRef& cell = GetPoint(x, y);
            cell->IsWall = !areaTest->IsEnable(*cell);
        }
}

PointRef AStar::CellAt(Vector2 pos) const {
    const float fx = (pos.x - OriginPos.x) / CellSize;
    const float fy = (pos.y - OriginPos.y) / CellSize;
    if (!std::isfinite(fx) || !std::isfinite(fy)) return nullptr;
    // Truncation toward zero: a point less than a cell left of or below the origin is still in column or row 0.
    const int x = SaturatingCast<int>(std::trunc(fx));
    const int y = SaturatingCast<int>(std::trunc(fy));
    if (x < 0 || x >= widthCellCount || y < 0 || y >= heightCellCount) return nullptr;
    return GetPoint(x, y);
}

bool AStar::IsEnable(Vector2 pos) const {
    PointRef cell = CellAt(pos);
    return cell && !cell->IsWall;
}

Vector2 AStar::ConvertVector(const Point& point) const {
    return OriginPos + Vector2{(static_cast<float>(point.X) + 0.5f) * CellSize,
                               (static_cast<float>(point.Y) + 0.5f) * CellSize};
}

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
    r.Method("IsEnable", &AStar::IsEnable);
    r.Method("ConvertVector", &AStar::ConvertVector);
}

} // namespace garrison
