#include "battle/core/cache_pool_helper.h"

#include "battle/core/battle_scene.h"
#include "battle/core/battle_system_manager.h"
#include "common/enum_coroutine.h"
#include "common/object_pool.h"
#include "common/resources/asset_bundle_manager.h"
#include "common/resources/hot_resources.h"
#include "engine/content/template.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/selectable.h"

#include <algorithm>
#include <map>

namespace garrison {

Value CachePoolHelper::LoadAssetPrefab(const std::string& path, const TypeInfo& type) {
    Value asset = HotResources::Load(path, type);
    if (asset.IsVoid() || asset.IsNull()) return Value::Null(type);
    return asset;
}

CachePoolHelper::LoadedTemplate CachePoolHelper::LoadTemplate(const std::string& path) {
    const TypeInfo& templateType = TypeOf<std::shared_ptr<Template>>();
    Value asset = LoadAssetPrefab(path, templateType);
    if (asset.IsNothing()) return {};
    // A template answers a component load with that component of its prototype object; the transform every
    // object has leads to the prototype itself.
    Value root = TemplateComponent(asset, TypeOf<Handle<Transform>>());
    auto transform = root.IsNothing() ? Handle<Transform>() : FromValue<Handle<Transform>>(root);
    if (!transform) return {};
    auto source = FromValue<std::shared_ptr<Template>>(asset);
    // The pool keys instances by their template's name; the prototype stands for the asset, so it bears the
    // asset's name rather than an instance's.
    transform->sceneObject().name = source->name();
    return {std::move(source), transform->sceneObjectHandle()};
}

Handle<SceneObject> CachePoolHelper::LoadSceneTemplate(const std::string& path) {
    LoadedTemplate loaded = LoadTemplate(path);
    if (!loaded.asset) return {};
    static auto& kept = *new std::map<std::string, std::shared_ptr<Template>>(); // outlives the world at exit
    kept[path] = loaded.asset;
    return loaded.prototype;
}

Handle<SceneObject> CachePoolHelper::GetAudioPrefab(const std::string& name, const std::string& path) {
    return LoadSceneTemplate(path + "/" + name);
}
Handle<SceneObject> CachePoolHelper::GetSkillPrefab(const std::string& name, const std::string& path) {
    return LoadSceneTemplate(path + "/" + name);
}
Handle<SceneObject> CachePoolHelper::GetWeaponPrefab(const std::string& name, const std::string& path) {
    return LoadSceneTemplate(path + "/" + name);
}
Handle<SceneObject> CachePoolHelper::GetMapPrefab(const std::string& name, const std::string& path) {
    return LoadSceneTemplate(path + "/" + name);
}

bool CachePoolHelper::RegisterOnce(const std::string& name, Handle<SceneObject> prefab, int limit) {
    ObjectPool& pool = ObjectPool::Instance();
    if (pool.ExsitPrefab(name)) return false;
    pool.AddPrefab(name, std::move(prefab), limit);
    return true;
}

Handle<SceneObject> CachePoolHelper::Take(const std::string& name, const std::string& templatePath, int limit,
                                          bool changeParent) {
    ObjectPool& pool = ObjectPool::Instance();
    if (!pool.ExsitPrefab(name)) RegisterOnce(name, LoadSceneTemplate(templatePath), limit);
    return pool.CreateGameObject(name, changeParent);
}

namespace {

void Warm(Handle<SceneObject> prefab, const std::string& name, int limit) {
    if (!prefab) return;
    CachePoolHelper::RegisterOnce(name, prefab, limit);
    ObjectPool& pool = ObjectPool::Instance();
    if (Handle<SceneObject> instance = pool.CreateGameObject(name, false)) pool.DestoryObj(instance, true);
}

} // namespace

void CachePoolHelper::CachePrefabObjectWithPool(Handle<SceneObject> prefab, const std::string& name) {
    Warm(std::move(prefab), name, kPrefabLimit);
}

void CachePoolHelper::CacheBattlePrefabObjectWithPool(Handle<SceneObject> prefab, const std::string& name) {
    Warm(std::move(prefab), name, kBattlePrefabLimit);
}

bool CachePoolHelper::IsOut(const Handle<SceneObject>& object) {
    ObjectPool* pool = ObjectPool::GetInstanceRef();
    return object && pool != nullptr && pool->dicAffiliation.contains(object->GetInstanceID());
}

bool CachePoolHelper::GiveBack(const Handle<SceneObject>& object, bool changeParent) {
    // Readable covers an instance destroyed while it was out: the pool then only forgets it.
    SceneObject* readable = object.Raw();
    ObjectPool* pool = ObjectPool::GetInstanceRef();
    if (readable == nullptr || pool == nullptr || !pool->dicAffiliation.contains(readable->GetInstanceID())) return false;
    pool->DestoryObj(object, changeParent);
    return static_cast<bool>(object);
}

namespace {

// The current lend of each object out to a scene, by instance id: a timed return acts only for its own lend,
// not for a later one of the same pooled instance.
std::map<int, uint64_t>& Lends() {
    static auto& lends = *new std::map<int, uint64_t>();
    return lends;
}

ObjectList LentList() {
    BattleSystemManager* manager = BattleSystemManager::Current();
    SceneRef scene = manager != nullptr ? manager->battleScene : nullptr;
    return scene ? scene->poolListObj() : nullptr;
}

} // namespace

bool CachePoolHelper::LendToScene(const Handle<SceneObject>& object, float seconds) {
    ObjectList lent = LentList();
    if (!lent || !object) return false;
    lent->push_back(object);
    static uint64_t lastLend = 0;
    const int id = object->GetInstanceID();
    const uint64_t lend = ++lastLend;
    Lends()[id] = lend;
    // The list, not the scene, is what the close empties: holding it tells whether the object is still lent.
    EnumCoroutine::Instance().DelayAction(
        [object, lent, id, lend] {
            auto current = Lends().find(id);
            if (current == Lends().end() || current->second != lend) return;
            Lends().erase(current);
            auto at = std::find(lent->begin(), lent->end(), object);
            if (at == lent->end()) return;
            lent->erase(at);
            // Back under the pool: an effect lent on a unit must not die with the unit while it waits there.
            CachePoolHelper::GiveBack(object, true);
        },
        seconds);
    return true;
}

bool CachePoolHelper::Recall(const Handle<SceneObject>& object, bool changeParent) {
    if (SceneObject* readable = object.Raw()) {
        auto current = Lends().find(readable->GetInstanceID());
        if (current != Lends().end()) {
            Lends().erase(current);
            if (ObjectList lent = LentList()) {
                auto at = std::find(lent->begin(), lent->end(), object);
                if (at != lent->end()) lent->erase(at);
            }
        }
    }
    return GiveBack(object, changeParent);
}

void CachePoolHelper::AdvanceSlider(const Handle<Slider>& slider, int total) {
    if (!slider || total < 1) return;
    slider->SetValue(slider->value() + 1.0f / static_cast<float>(total));
}

GARRISON_REFLECT(CachePoolHelper) {
    r.Static("GetAudioPrefab", &CachePoolHelper::GetAudioPrefab);
    r.Static("GetSkillPrefab", &CachePoolHelper::GetSkillPrefab);
    r.Static("GetWeaponPrefab", &CachePoolHelper::GetWeaponPrefab);
    r.Static("GetMapPrefab", &CachePoolHelper::GetMapPrefab);
    r.Static("CachePrefabObjectWithPool", &CachePoolHelper::CachePrefabObjectWithPool);
    r.Static("CacheBattlePrefabObjectWithPool", &CachePoolHelper::CacheBattlePrefabObjectWithPool);
}

} // namespace garrison
