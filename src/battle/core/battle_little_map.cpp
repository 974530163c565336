/*
 * Mirrors battle units as pooled dots. Awake must come first: it finds the dots' parent, registers
 * the dot template with the shared pool and fixes the factors that MapPos multiplies by. Add files
 * a dot in dicUnitGo under the unit's instance id and an entry in list; Update walks list, and
 * SetMapPos joins the two by that id. Delete changes dicUnitGo alone, so an entry may stay in list
 * without a dot, and SetMapPos then passes over it.
 */
#include "battle/core/battle_little_map.h"

#include "common/object_pool.h"
#include "common/transform_helper.h"
#include "engine/platform/screen.h"
#include "engine/reflect.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/image.h"

namespace garrison {

namespace {

constexpr float kMapScale = 0.2777778f;
constexpr float kDesignWidth = 1280, kDesignHeight = 720;
constexpr Color kEnemyColour{1, 0, 0, 1};
constexpr Color kPlayerColour{0, 1, 0, 1};

float ScreenAspectCorrection() {
    float width = static_cast<float>(Screen::width()), height = static_cast<float>(Screen::height());
    if (width <= 0 || height <= 0) return 1;
    // The screen's aspect over the design's 16:9. A 2560 by 1080 screen gives (720 / 1080) / (1280
    // / 2560) = 0.667 / 0.5 = 1.333; a 16:9 screen gives 1.
    return (kDesignHeight / height) / (kDesignWidth / width);
}

} // namespace

void BattleLittleMap::Awake() {
    Handle<Transform> self(&transform());
    if (Handle<SceneObject> map = TransformHelper::FindChild(self, "Map")) unitParent = Handle<Transform>(&map->transform());
    if (Handle<SceneObject> dot = TransformHelper::FindChild(self, "UnitGo")) {
        // The pool files the objects of a template by the template's own name, and only that name's entry
        // holds the creation limit: the template takes the name it is registered under. The pool outlives the
        // battle scene, so a template left by an earlier battle's map is replaced.
        dot->name = unitPrefabName;
        ObjectPool& pool = ObjectPool::Instance();
        if (pool.ExsitPrefab(unitPrefabName)) pool.Clear(unitPrefabName);
        pool.AddPrefab(unitPrefabName, dot, kDotLimit);
    }
    // Turns the default 360 into about 100. The product is stored back in s, so a second run of
    // Awake would shrink it again.
    s *= kMapScale;
    hws = ScreenAspectCorrection();
}

void BattleLittleMap::Add(std::shared_ptr<MapUnitGameObj> mapUnit) {
    if (!mapUnit || !mapUnit->go) return;
    const int key = mapUnit->go->GetInstanceID();
    if (dicUnitGo.count(key) != 0) return;
    Handle<SceneObject> dot = ObjectPool::Instance().CreateGameObject(unitPrefabName, false);
    if (!dot) return; // every dot is on the map already
    dot->SetActive(true);
    dicUnitGo[key] = dot;
    dot->transform().SetParent(unitParent ? unitParent.Get() : &transform(), false);
    dot->transform().SetLocalScale({1, 1, 1});
    // The list gets its own entry, so later changes to the caller's object do not reach the map.
    auto entry = std::make_shared<MapUnitGameObj>();
    entry->go = mapUnit->go;
    entry->unitType = mapUnit->unitType;
    list.push_back(entry);
    // Finds the dot through dicUnitGo, so the dot has to be filed before this call.
    SetMapPos(entry);
    if (Handle<Image> image = dot->GetComponent<Image>())
        image->color = mapUnit->unitType == UnitType::Enemy ? kEnemyColour : kPlayerColour;
}

void BattleLittleMap::Delete(Handle<SceneObject> go) {
    // Tests for a null handle and not for a dead object: Update passes units whose object is gone,
    // and their id still leads to the dot.
    if (go.IsNull()) return;
    auto it = dicUnitGo.find(go->GetInstanceID());
    if (it == dicUnitGo.end()) return;
    Handle<SceneObject> dot = it.value();
    dicUnitGo.erase(it);
    if (ObjectPool* pool = ObjectPool::GetInstanceRef()) pool->DestoryObj(dot, false);
}

void BattleLittleMap::Update() {
    if (Time::frameCount() % 2 != 0) return;
    // Runs backwards, so erasing entry i shifts only entries already visited.
    for (size_t i = list.size(); i-- > 0;) {
        if (i >= list.size()) continue; // a placement's side effects shortened the list
        std::shared_ptr<MapUnitGameObj> entry = list[i];
        if (!entry->go) {
            // The unit is gone without its death step: its dot goes back too.
            Delete(entry->go);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        SetMapPos(entry);
    }
}

void BattleLittleMap::SetMapPos(const std::shared_ptr<MapUnitGameObj>& mapUnit) {
    if (!mapUnit || !mapUnit->go) return;
    auto it = dicUnitGo.find(mapUnit->go->GetInstanceID());
    if (it == dicUnitGo.end()) return;
    MapPos(it.value(), mapUnit->go->transform().position());
}

void BattleLittleMap::MapPos(Handle<SceneObject> dot, Vector3 p) {
    if (!dot) return;
    Vector3 origin = mapCamera ? mapCamera->position() : Vector3(0);
    Vector3 d = (p - origin) * scale;
    // Only x takes the aspect factor. A unit 3 to the right of the camera, with scale 1, s 100 and
    // hws 1.333, lands at about x = 400.
    dot->transform().SetLocalPosition({d.x * hws * s, d.y * s, d.z * s});
}

GARRISON_ENUM_NAMED(BattleLittleMap::UnitType, "BattleLittleMap.UnitType", Player, Enemy)

GARRISON_REFLECT_NAMED(BattleLittleMap::MapUnitGameObj, "BattleLittleMap.MapUnitGameObj") {
    r.Field("go", &BattleLittleMap::MapUnitGameObj::go);
    r.Field("unitType", &BattleLittleMap::MapUnitGameObj::unitType);
}

GARRISON_REFLECT(BattleLittleMap) {
    r.Base<Behaviour>();
    r.Field("mapCamera", &BattleLittleMap::mapCamera);
    r.Field("scale", &BattleLittleMap::scale);
    r.Field("s", &BattleLittleMap::s);
    r.Field("hws", &BattleLittleMap::hws);
    r.Field("unitParent", &BattleLittleMap::unitParent);
    r.Field("list", &BattleLittleMap::list);
    r.Method("Add", &BattleLittleMap::Add);
    r.Method("Delete", &BattleLittleMap::Delete);
    r.Method("SetMapPos", &BattleLittleMap::SetMapPos);
    r.Method("MapPos", &BattleLittleMap::MapPos);
}

} // namespace garrison
