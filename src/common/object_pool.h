#pragma once
// ObjectPool: a process-wide pool of scene objects keyed by template name, so that effects, sounds, floating
// numbers and markers are reused instead of being created and destroyed.
//
// An object is either live (handed out, its instance id recorded with its name) or free (inactive, on its
// name's free list, which is a stack). The pool made by Instance survives scene loads; a pool component that
// a scene already holds is adopted and ends with that scene. Main thread only.

#include "engine/component.h"
#include "engine/scene_object.h"
#include "engine/value_type.h"

#include <climits>
#include <string>
#include <unordered_map>
#include <vector>

namespace garrison {

class ObjectPool : public Behaviour {
public:
    struct PoolData {
        Handle<SceneObject> prefab;                  // the template instanced for this name
        std::vector<Handle<SceneObject>> listGameObject; // free objects; the last one added goes out first
        int createTotal = 0;                         // objects instanced for this name
        int limitCount = INT_MAX;                    // creation limit
    };

    // Registered template names.
    std::unordered_map<std::string, PoolData> dicPoolData;
    // Live objects: instance id -> template name.
    std::unordered_map<int, std::string> dicAffiliation;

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
    // Gives an object back; one that the pool does not hold live is destroyed.
    void DestoryObj(Handle<SceneObject> gameObj, bool changeParent);
    void ReduceCreateTotal(int objId, int count);
    // Drops one template and its free objects; false for an unknown name.
    bool Clear(const std::string& prefabName);
    // Forgets everything and destroys the pool's object with every object under it.
    void Clears();

    void OnDestroy() override;

    static constexpr int kImplicitLimit = 200;

private:
    static inline Handle<ObjectPool> s_Instance;
};

template <>
inline constexpr bool kValueType<ObjectPool::PoolData> = true;

} // namespace garrison
