#pragma once
// ObjectPool: a process-wide pool of scene objects keyed by template name, so that effects, sounds, floating
// numbers and markers are reused instead of being created and destroyed.
//
// An object is either live (handed out, its instance id recorded with its name) or free (inactive, on its
// name's free list, which is a stack). The pool made by Instance survives scene loads; a pool component that
// a scene already holds is adopted and ends with that scene. Main thread only.

#include "engine/component.h"
#include "engine/ordered_map.h"
#include "engine/scene_object.h"

#include <climits>
#include <string>
#include <vector>

namespace garrison {

class ObjectPool : public Behaviour {
public:
    struct PoolData {
        Handle<SceneObject> prefab;                      // the template instanced for this name
        std::vector<Handle<SceneObject>> listGameObject; // free objects; the last one added goes out first
        int createTotal = 0;                             // objects instanced for this name
        int limitCount = INT_MAX;                        // creation limit
    };

    // Registered template names. Both indexes are hashed, so a take or a return costs the same however many
    // templates and live objects there are.
    OrderedMap<std::string, PoolData> dicPoolData;
    // Live objects: instance id -> template name.
    OrderedMap<int, std::string> dicAffiliation;

    // The singleton: adopts a pool already in the scene, else creates the persistent object "ObjectPool".
    static ObjectPool& Instance();
    // The singleton without creating it; null when there is none.
    static ObjectPool* GetInstanceRef();

    bool ExsitPrefab(const std::string& prefabName) const;
    // Registers a name (a limit of 0 means none). Throws std::invalid_argument for a name registered already.
    void AddPrefab(const std::string& prefabName, Handle<SceneObject> prefab, int limitCount);
    // A free or new object of a registered name; null when the name is unknown, the limit is used up or the
    // template is gone.
    Handle<SceneObject> CreateGameObject(const std::string& prefabName, bool changeParent);
    // A free or new object of a template, registering it (limit 200) when its name is new; no limit test.
    Handle<SceneObject> CreateGameObj(Handle<SceneObject> prefab, bool changeParent);
    // Gives an object back; one that the pool does not hold live is destroyed. A live object that was destroyed
    // behind the pool's back is forgotten.
    void DestoryObj(Handle<SceneObject> gameObj, bool changeParent);
    void ReduceCreateTotal(int objId, int count);
    // Drops one template and its free objects; false for an unknown name.
    bool Clear(const std::string& prefabName);
    // Forgets everything and destroys the pool's object with every object under it.
    void Clears();

    void OnDestroy() override;

    static constexpr int kImplicitLimit = 200;

private:
    PoolData* Entry(const std::string& name);
    Handle<SceneObject> Take(const std::string& name, PoolData& data, Handle<SceneObject> prefab, bool changeParent);
    void Record(const Handle<SceneObject>& object, const std::string& name);

    // Counts removals of templates: a reference into dicPoolData held across game code (an object's enable
    // or disable steps) is still good while this has not changed.
    uint64_t templateRemovals_ = 0;

    static inline Handle<ObjectPool> s_Instance;
};

} // namespace garrison
