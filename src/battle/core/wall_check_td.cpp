/*
 * Awake copies the points under the wall's "Poss" into points_ in wall space and schedules the
 * component's removal. OnTriggerEnter turns the points back into world space for an arriving tower
 * and picks the nearest of either kind. A tower's filled atkPosArr also marks it as registered, so
 * it is handled once.
 */
#include "battle/core/wall_check_td.h"

#include "battle/core/wall_control.h"
#include "battle/units/role_control.h"
#include "common/transform_helper.h"
#include "engine/physics/collider.h"
#include "engine/reflect.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

#include <limits>

namespace garrison {

namespace {

constexpr char kTowerTag[] = "TD";
constexpr char kTowerPoint[] = "u";
constexpr int kTowerSortingOrder = 1;

} // namespace

void WallCheckTD::Awake() {
    Invoke("DelayRemoveComponent", kRegisterTime);
    KeepWallPoints();
}

void WallCheckTD::DelayRemoveComponent() {
    Destroy(this);
}

void WallCheckTD::KeepWallPoints() {
    Transform* wall = transform().parent();
    if (wall == nullptr) return;
    Handle<SceneObject> poss = TransformHelper::FindChild(Handle<Transform>(wall), "Poss");
    // Leaving here keeps pointsKept_ false, so the next tower to enter tries to read the points
    // again.
    if (!poss) return;
    points_.clear();
    for (Transform* point : poss->transform().Children())
        points_.push_back({wall->InverseTransformPoint(point->position()), point->sceneObject().name == kTowerPoint});
    pointsKept_ = true;
}

void WallCheckTD::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(kTowerTag)) return;
    Handle<RoleControl> tower = other.GetComponent<RoleControl>();
    // An empty list counts as unregistered; a filled one stops a repeated entry from adding the
    // tower to listTD twice.
    if (!tower || (tower->atkPosArr && !tower->atkPosArr->empty())) return;
    Transform* wall = transform().parent();
    if (wall == nullptr) return;
    if (!pointsKept_) KeepWallPoints();

    if (tower->sprite) tower->sprite->sortingOrder = kTowerSortingOrder;
    const Vector3 p = tower->transform().position();
    // Index 0 is for the "u" points and index 1 for the others. An entry stays at the origin when
    // the wall has no point of its kind.
    tower->atkPosArr = std::make_shared<std::vector<Vector3>>(2, Vector3(0));
    if (Handle<WallControl> wallControl = wall->GetComponent<WallControl>()) wallControl->listTD->push_back(tower);

    float nearestTower = std::numeric_limits<float>::infinity();
    float nearestOther = std::numeric_limits<float>::infinity();
    for (const WallPoint& point : points_) {
        const Vector3 at = wall->TransformPoint(point.local);
        const float distance = math::Distance(at, p);
        // Each kind keeps its own minimum through this reference. The comparison is strict, so
        // with distances 3, 2, 2 the second point wins.
        float& nearest = point.forTower ? nearestTower : nearestOther;
        if (distance < nearest) {
            nearest = distance;
            (*tower->atkPosArr)[point.forTower ? 0 : 1] = at;
        }
    }
}

GARRISON_REFLECT(WallCheckTD) {
    r.Base<Behaviour>();
    r.Method("DelayRemoveComponent", &WallCheckTD::DelayRemoveComponent);
}

} // namespace garrison
