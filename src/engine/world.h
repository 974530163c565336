#pragma once
// World: the scenes that are loaded, the objects in them, and the per-frame lists of behaviours.
//
// There is one world per process. It carries out activation, enabling and destruction with the life-cycle
// rules of Behaviour, and runs the steps of one frame in their fixed order (see Frame in engine.h). Lists that
// change while they are walked are walked by index, with removals compacted afterwards.

#include "engine/scene.h"
#include "engine/scene_object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace garrison {

class World {
public:
    static World& Get();

    // Scenes, in load order. The first is the active one; the last is the one that survives loads.
    Scene& ActiveScene();
    Scene& PersistentScene();
    const std::vector<std::unique_ptr<Scene>>& Scenes() const { return scenes_; }
    Scene& NewScene(std::string name);
    // Destroys every object of `scene` and removes it, then frees the memory of every destroyed object.
    void UnloadScene(Scene& scene);
    void SetActiveScene(Scene& scene);

    // Hierarchy bookkeeping used by Transform and SceneObject.
    void Reparent(SceneObject& object, SceneObject* parent);
    std::vector<Transform*>& SiblingsOf(const Transform& t);
    void MoveToScene(SceneObject& root, Scene& scene);

    // Life cycle.
    void Activate(SceneObject& object);   // the object just became active in the hierarchy
    void Deactivate(SceneObject& object); // the object just became inactive in the hierarchy
    void Enable(Behaviour& behaviour);
    void Disable(Behaviour& behaviour);
    void DestroyNow(Object& object);
    void DestroyLater(Object& object, float delay);
    // While loading a scene or template, activation waits until every object exists.
    void HoldActivation();
    void ReleaseActivation();

    // Frame steps (engine.cpp calls them in order).
    void RunStarts();
    void RunFixedUpdates();
    void RunUpdates();
    void RunLateUpdates();
    void RunDeferredDestruction();

    // Counts of escaped errors: an exception that left a behaviour step, routine, tween or callback.
    int ErrorCount() const { return errors_; }
    // Logs an escaped exception with the path of the object it came from and counts it.
    void ReportEscaped(const Object* source, const char* step, const std::exception_ptr& error);
    // Runs `step`, reporting anything that escapes it.
    template <class F>
    void Guard(const Object* source, const char* stepName, F&& step) {
        try {
            step();
        } catch (...) {
            ReportEscaped(source, stepName, std::current_exception());
        }
    }

    // Destroys everything: for tests and shut-down.
    void Reset();

private:
    World();
    void CallStep(std::vector<Behaviour*>& list, Behaviour::Step step, void (Behaviour::*method)(), const char* name);
    void Unlist(Behaviour& behaviour);
    void List(Behaviour& behaviour);
    void Compact(std::vector<Behaviour*>& list);
    void DestroyTree(SceneObject& object);
    void DestroyComponent(Component& component);

    std::vector<std::unique_ptr<Scene>> scenes_;
    std::vector<Handle<Behaviour>> pendingStarts_;
    std::vector<Behaviour*> fixedUpdates_, updates_, lateUpdates_;
    bool fixedDirty_ = false, updatesDirty_ = false, lateDirty_ = false;
    std::vector<Handle<Object>> deferred_;
    struct Delayed {
        double due;
        Handle<Object> object;
    };
    std::vector<Delayed> delayed_;
    int holdActivation_ = 0;
    std::vector<Handle<SceneObject>> heldActivations_;
    int errors_ = 0;
    Scene* active_ = nullptr;
};

} // namespace garrison
