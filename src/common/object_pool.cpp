#include "common/object_pool.h"

#include "engine/content/template.h"
#include "engine/platform/resources.h"
#include "engine/reflect.h"
#include "engine/transform.h"

#include <map>
#include <stdexcept>

namespace garrison {
namespace {

void RemoveAll(std::string& text, std::string_view what) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}

} // namespace

ObjectPool& ObjectPool::Instance() {
    if (!s_Instance) {
        if (Handle<ObjectPool> inScene = SceneObject::FindObjectOfType<ObjectPool>()) {
            s_Instance = inScene;
        } else {
            Handle<SceneObject> object = SceneObject::Create("ObjectPool");
            DontDestroyOnLoad(*object);
            s_Instance = object->AddComponent<ObjectPool>();
        }
    }
    return *s_Instance;
}

ObjectPool* ObjectPool::GetInstanceRef() { return s_Instance.Alive(); }

void ObjectPool::OnDestroy() {
    if (s_Instance.IsReadable() && s_Instance.Get() == this) s_Instance = nullptr;
}

bool ObjectPool::ExsitPrefab(const std::string& prefabName) const { return dicPoolData.contains(prefabName); }

void ObjectPool::AddPrefab(const std::string& prefabName, Handle<SceneObject> prefab, int limitCount) {
    if (dicPoolData.contains(prefabName))
        throw std::invalid_argument("ObjectPool: the template name \"" + prefabName + "\" is registered already");
    PoolData& data = dicPoolData[prefabName];
    data.prefab = std::move(prefab);
    data.limitCount = limitCount == 0 ? INT_MAX : limitCount;
}

Handle<SceneObject> ObjectPool::CreateGameObject(const std::string& prefabName, bool changeParent) {
    auto it = dicPoolData.find(prefabName);
    if (it == dicPoolData.end()) return {};
    PoolData& data = it->second;
    if (data.listGameObject.empty() && data.limitCount < data.createTotal) return {};
    if (!data.prefab) {
        dicPoolData.erase(it);
        return {};
    }
    return CreateGameObj(data.prefab, changeParent);
}

Handle<SceneObject> ObjectPool::CreateGameObj(Handle<SceneObject> prefab, bool changeParent) {
    if (!prefab) return {};
    const std::string name = prefab->name;
    for (;;) {
        auto it = dicPoolData.find(name);
        if (it == dicPoolData.end()) {
            AddPrefab(name, prefab, kImplicitLimit);
            changeParent = true;
            continue;
        }
        PoolData& data = it->second;
        Handle<SceneObject> object;
        if (!data.listGameObject.empty()) {
            object = std::move(data.listGameObject.back());
            data.listGameObject.pop_back();
            if (!object) {
                // Destroyed behind the pool's back: skip it.
                changeParent = true;
                continue;
            }
            if (changeParent) object->transform().SetParent(nullptr);
            object->SetActive(true);
        } else {
            object = Instantiate(*prefab, changeParent ? nullptr : &transform());
            ++data.createTotal;
            RemoveAll(object->name, "(Clone)");
        }
        dicAffiliation[object->GetInstanceID()] = name;
        return object;
    }
}

void ObjectPool::DestoryObj(Handle<SceneObject> gameObj, bool changeParent) {
    if (!gameObj) return;
    auto live = dicAffiliation.find(gameObj->GetInstanceID());
    if (live != dicAffiliation.end()) {
        auto entry = dicPoolData.find(live->second);
        if (entry != dicPoolData.end()) {
            gameObj->SetActive(false);
            if (changeParent) gameObj->transform().SetParent(&transform());
            dicAffiliation.erase(live);
            entry->second.listGameObject.push_back(std::move(gameObj));
            return;
        }
    }
    Destroy(gameObj.Get());
}

void ObjectPool::ReduceCreateTotal(int objId, int count) {
    auto live = dicAffiliation.find(objId);
    if (live == dicAffiliation.end()) return;
    auto entry = dicPoolData.find(live->second);
    if (entry == dicPoolData.end()) return;
    entry->second.createTotal = std::max(0, entry->second.createTotal - count);
}

bool ObjectPool::Clear(const std::string& prefabName) {
    auto it = dicPoolData.find(prefabName);
    if (it == dicPoolData.end()) return false;
    PoolData data = std::move(it->second);
    dicPoolData.erase(it);
    data.prefab = nullptr;
    for (const Handle<SceneObject>& object : data.listGameObject)
        if (object) Destroy(object.Get());
    Resources::UnloadUnusedAssets();
    return true;
}

void ObjectPool::Clears() {
    dicPoolData.clear();
    dicAffiliation.clear();
    if (s_Instance.Alive() == this) s_Instance = nullptr;
    Destroy(&sceneObject());
}

GARRISON_REFLECT_NAMED(ObjectPool::PoolData, "ObjectPool.PoolData") {
    r.Field("prefab", &ObjectPool::PoolData::prefab);
    r.Field("listGameObject", &ObjectPool::PoolData::listGameObject);
    r.Field("createTotal", &ObjectPool::PoolData::createTotal);
    r.Field("limitCount", &ObjectPool::PoolData::limitCount);
}

GARRISON_REFLECT(ObjectPool) {
    r.Base<Behaviour>();
    // Snapshots of the two indexes, for inspection by the game code.
    r.Property("dicPoolData", [](ObjectPool& p) {
        return std::map<std::string, ObjectPool::PoolData>(p.dicPoolData.begin(), p.dicPoolData.end());
    });
    r.Property("dicAffiliation", [](ObjectPool& p) {
        return std::map<int, std::string>(p.dicAffiliation.begin(), p.dicAffiliation.end());
    });
    r.StaticProperty("Instance", []() { return HandleOf(&ObjectPool::Instance()); });
    r.Static("GetInstanceRef", []() { return HandleOf(ObjectPool::GetInstanceRef()); });
    r.Method("ExsitPrefab", &ObjectPool::ExsitPrefab);
    r.Method("AddPrefab", &ObjectPool::AddPrefab);
    r.Method("CreateGameObject", &ObjectPool::CreateGameObject);
    r.Method("CreateGameObj", &ObjectPool::CreateGameObj);
    r.Method("DestoryObj", &ObjectPool::DestoryObj);
    r.Method("ReduceCreateTotal", &ObjectPool::ReduceCreateTotal);
    r.Method("Clear", &ObjectPool::Clear);
    r.Method("Clears", &ObjectPool::Clears);
}

} // namespace garrison
