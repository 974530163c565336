#include "battle/units/building_control.h"

#include "battle/units/a_star.h"
#include "common/transform_helper.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/reflect.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"

namespace garrison {

void BuildingControl::Awake() {
    Handle<Transform> self(&transform());
    if (Handle<SceneObject> centre = TransformHelper::FindChild(self, "Centre"))
        centerObject = Handle<Transform>(&centre->transform());
    cacheTransform = self;
    sprite = GetComponent<SpriteRenderer>();
    spriteAnim = GetComponent<SpriteAnimator>();
    InitBattleFsmMachine();
}

void BuildingControl::OnDestroy() {
    Tweens::Kill(sceneObject());
    ClearReferences();
    // The building's colliders still stand while its object is being destroyed; take them out first, or the
    // re-test would find the cells blocked by the very building that is going away.
    DisableColliders();
    if (AStar* grid = AStar::Current(); grid && grid->areaTest) grid->areaTest->FlushBuildWall(sceneObject().name);
}

Vector2 BuildingControl::movePosition() const {
    Vector3 p = transform().position();
    return {p.x, p.y};
}

void BuildingControl::InitBuilding(std::shared_ptr<BuildingData> tdInfo, bool isPlayer) {
    if (!tdInfo) return;
    auto record = std::make_shared<PersonProperty>();
    record->AcotrType = ActorType::Building;
    record->IsPlayer = isPlayer;
    record->buildingProperty = std::move(tdInfo);
    HeroInfo = std::move(record);
    TakeAttackSlots();
    InitHUD();
}

void BuildingControl::TakeAttackSlots() {
    atkPosArr = std::make_shared<std::vector<Vector3>>();
    Handle<SceneObject> poss = TransformHelper::FindChild(Handle<Transform>(&transform()), "Poss");
    if (!poss) return;
    for (Transform* slot : poss->transform().Children()) atkPosArr->push_back(slot->position());
    // Detached before it goes, so that a second look-up in this frame does not find the old slots.
    poss->transform().SetParent(nullptr, true);
    Destroy(poss.Get());
}

void BuildingControl::DisableColliders() {
    for (Handle<Collider2D>& collider : sceneObject().GetComponentsInChildren<Collider2D>(true))
        if (collider) collider->SetEnabled(false);
    for (Handle<Collider>& collider : sceneObject().GetComponentsInChildren<Collider>(true))
        if (collider) collider->SetEnabled(false);
}

void BuildingControl::DieEffect() { Destroy(&sceneObject()); }

GARRISON_REFLECT(BuildingControl) {
    r.Base<RoleControl>();
    r.Method("InitBuilding", &BuildingControl::InitBuilding);
}

GARRISON_REFLECT(HedgingBuildingControl) { r.Base<BuildingControl>(); }

} // namespace garrison
