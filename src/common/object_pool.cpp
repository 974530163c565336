/*
 * Keeps deactivated scene objects for reuse, grouped by template name. dicPoolData holds each
 * template with its free objects and counts, and dicAffiliation maps the instance ID of each
 * object handed out to its template's name. Both create calls end in Take, which reuses a free
 * object or makes a new one and records it as live; DestoryObj undoes the record and puts the
 * object back. Activating, deactivating and instantiating run other code that may call the pool
 * again, so entries are looked up again after some of those steps.
 */
#include "common/object_pool.h"

#include "engine/content/template.h"
#include "engine/platform/resources.h"
#include "engine/reflect.h"
#include "engine/transform.h"

#include <stdexcept>

namespace garrison {
namespace {

// `what` must not be empty: an empty text would be found at the same place forever.
void RemoveAll(std::string& text, std::string_view what) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

} // namespace

ObjectPool& ObjectPool::Instance() {
    if (!s_Instance) {
        // A pool already placed in the scene is preferred to a new one. Only a pool created here
        // is marked to survive scene loads.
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

// Unlike Instance, this never creates a pool, so callers must expect null.
ObjectPool* ObjectPool::GetInstanceRef() {
    return s_Instance.Alive();
}

void ObjectPool::OnDestroy() {
    // The identity test keeps the end of some other pool object from clearing the handle to the
    // current one.
    if (s_Instance.IsReadable() && s_Instance.Get() == this) s_Instance = nullptr;
}

bool ObjectPool::ExsitPrefab(const std::string& prefabName) const {
    // Tests the entry alone: it can still be there after its template was destroyed, until
    // CreateGameObject notices and drops it.
    return dicPoolData.contains(prefabName);
}

void ObjectPool::AddPrefab(const std::string& prefabName, Handle<SceneObject> prefab, int limitCount) {
    if (dicPoolData.contains(prefabName))
        throw std::invalid_argument("ObjectPool: the template name \"" + prefabName + "\" is registered already");
    PoolData& data = dicPoolData[prefabName];
    data.prefab = std::move(prefab);
    // A limit of 0 means practically none.
    data.limitCount = limitCount == 0 ? INT_MAX : limitCount;
}

ObjectPool::PoolData* ObjectPool::Entry(const std::string& name) {
    auto it = dicPoolData.find(name);
    return it == dicPoolData.end() ? nullptr : &it.value();
}

Handle<SceneObject> ObjectPool::CreateGameObject(const std::string& prefabName, bool changeParent) {
    auto it = dicPoolData.find(prefabName);
    if (it == dicPoolData.end()) return {};
    PoolData& data = it.value();
    // The limit holds back new instances only; while a free object is listed, the request goes on
    // to Take.
    if (data.listGameObject.empty() && data.limitCount < data.createTotal) return {};
    if (!data.prefab) {
        dicPoolData.erase(it);
        ++templateRemovals_;
        return {};
    }
    // Objects are kept under their template's name; a template registered under another name is looked up
    // again by its own.
    if (data.prefab->name != prefabName) return CreateGameObj(data.prefab, changeParent);
    return Take(prefabName, data, data.prefab, changeParent);
}

// An entry already present under the name keeps its registered template, yet a new instance is
// made from the `prefab` passed in.
Handle<SceneObject> ObjectPool::CreateGameObj(Handle<SceneObject> prefab, bool changeParent) {
    if (!prefab) return {};
    const std::string name = prefab->name;
    PoolData* data = Entry(name);
    if (data == nullptr) {
        AddPrefab(name, prefab, kImplicitLimit);
        data = Entry(name);
        // The first object of a template registered this way is always placed without a parent,
        // whatever the caller asked.
        changeParent = true;
    }
    return Take(name, *data, std::move(prefab), changeParent);
}

// A free object of `name` (skipping any destroyed behind the pool's back), else a new instance of `prefab`.
Handle<SceneObject> ObjectPool::Take(const std::string& name, PoolData& data, Handle<SceneObject> prefab,
                                     bool changeParent) {
    std::vector<Handle<SceneObject>>& free = data.listGameObject;
    while (!free.empty()) {
        // The object returned last is handed out first. It leaves the list before it is activated,
        // so a nested request cannot receive it too.
        Handle<SceneObject> object = std::move(free.back());
        free.pop_back();
        if (!object) {
            // Once a destroyed object was skipped, the one handed out instead is placed without a
            // parent.
            changeParent = true;
            continue;
        }
        // Live before its enable steps run, so that they may give it back.
        Record(object, name);
        // Without `changeParent` a reused object keeps the parent it has, whereas a new one is
        // created under the pool.
        if (changeParent) object->transform().SetParent(nullptr);
        object->SetActive(true);
        return object;
    }
    Handle<SceneObject> object = Instantiate(*prefab, changeParent ? nullptr : &transform());
    // The new object's creation steps may have registered or dropped templates: look the entry up again.
    if (PoolData* again = Entry(name)) ++again->createTotal;
    // Takes off the suffix of copies so that the object bears its template's name.
    RemoveAll(object->name, "(Clone)");
    Record(object, name);
    return object;
}

void ObjectPool::Record(const Handle<SceneObject>& object, const std::string& name) {
    dicAffiliation[object->GetInstanceID()] = name;
}

void ObjectPool::DestoryObj(Handle<SceneObject> gameObj, bool changeParent) {
    // The raw pointer still reaches an object that was destroyed elsewhere, so its ID can be
    // removed from dicAffiliation.
    SceneObject* object = gameObj.Raw();
    if (object == nullptr) return;
    auto live = dicAffiliation.find(object->GetInstanceID());
    const bool wasLive = live != dicAffiliation.end();
    std::string name;
    if (wasLive) {
        name = std::move(live.value());
        // Swapping the last entry into the hole keeps the return constant-time with many live objects.
        dicAffiliation.unordered_erase(live);
    }
    // A live object destroyed behind the pool's back is only forgotten.
    if (!gameObj) return;
    PoolData* data = wasLive ? Entry(name) : nullptr;
    // An object not listed as live, because the pool never made it or already took it back, is
    // destroyed rather than pooled, as is one whose template is gone. If it was still in a free
    // list, Take skips it later.
    if (data == nullptr) {
        Destroy(object);
        return;
    }
    // SetActive and SetParent can lead to Clear or another removal, which would leave `data`
    // pointing at an erased entry. A changed counter tells that it must be looked up again by
    // name.
    const uint64_t removals = templateRemovals_;
    object->SetActive(false);
    if (changeParent) object->transform().SetParent(&transform());
    if (removals != templateRemovals_ && (data = Entry(name)) == nullptr) {
        Destroy(object); // its template was dropped by the object's disable steps
        return;
    }
    data->listGameObject.push_back(std::move(gameObj));
}

// Works only while the object is live, so call it before DestoryObj, which removes the ID. The
// total stops at zero: 5 reduced by 7 gives 0.
void ObjectPool::ReduceCreateTotal(int objId, int count) {
    auto live = dicAffiliation.find(objId);
    if (live == dicAffiliation.end()) return;
    auto entry = dicPoolData.find(live->second);
    if (entry == dicPoolData.end()) return;
    entry.value().createTotal = std::max(0, entry->second.createTotal - count);
}

bool ObjectPool::Clear(const std::string& prefabName) {
    auto it = dicPoolData.find(prefabName);
    if (it == dicPoolData.end()) return false;
    // The entry is moved out and erased before the destroys, so code they run cannot find it half
    // emptied. Live objects are left alone; DestoryObj destroys them on return if the name has no
    // entry by then.
    PoolData data = std::move(it.value());
    dicPoolData.erase(it);
    ++templateRemovals_;
    data.prefab = nullptr;
    for (const Handle<SceneObject>& object : data.listGameObject)
        if (object) Destroy(object.Get());
    Resources::UnloadUnusedAssets();
    return true;
}

void ObjectPool::Clears() {
    dicPoolData.clear();
    ++templateRemovals_;
    // Objects still in use are forgotten, so a later DestoryObj on one destroys it.
    dicAffiliation.clear();
    // Cleared at once, so the next Instance call looks for or creates a pool instead of returning
    // this one.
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
    r.Field("dicPoolData", &ObjectPool::dicPoolData).NotStored();
    r.Field("dicAffiliation", &ObjectPool::dicAffiliation).NotStored();
    // The reference is wrapped in a handle, and reading this property creates the pool when there
    // is none; GetInstanceRef below does not.
    r.StaticProperty("Instance", []() { return HandleOf(&ObjectPool::Instance()); });
    r.StaticProperty("kImplicitLimit", [] { return ObjectPool::kImplicitLimit; });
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
