#pragma once
// Component and Behaviour: what sits on a scene object.
//
// A component belongs to exactly one scene object for its whole life. A behaviour adds the enabled flag and the
// life-cycle steps: Awake and OnEnable run inside AddComponent or activation, Start once before the first
// Update after the first enable, then FixedUpdate, Update and LateUpdate each frame while it is enabled and its
// object active; OnDisable and OnDestroy on the way out. A step a class does not override costs nothing after
// its first frame.

#include "engine/object.h"
#include "engine/value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {

class SceneObject;
class Transform;
class Behaviour;
class Collider2D;
class Collider;
struct RoutineState;
class Routine;
using RoutineHandle = std::shared_ptr<RoutineState>;

class Component : public Object {
public:
    SceneObject& sceneObject() const;
    Handle<SceneObject> sceneObjectHandle() const;
    Transform& transform() const;

    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T>
    Handle<T> GetComponent() const;
    template <class T>
    Handle<T> GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    Handle<T> GetComponentInParent() const;

    // Calls the method `method` on every component of this object that has it; see SceneObject::SendMessage.
    void SendMessage(std::string_view method, const Value& argument = Value()) const;

    // Delivers a message by name to this component: the reflected method of that name taking no argument or
    // one. Returns false when this component has no such method. The script host's adapter overrides it.
    virtual bool ReceiveMessage(std::string_view method, const Value& argument);

    // The path of the object from its root, e.g. "Canvas/Panel/Button", for logs.
    std::string Path() const;

    ~Component() override;

protected:
    Component() = default;

    // Called by the engine; Behaviour implements them.
    virtual void OnAttached() {}
    virtual void OnHierarchyActivated() {}
    virtual void OnHierarchyDeactivated() {}
    virtual void OnBeingDestroyed() {}

private:
    friend class SceneObject;
    friend class World;
    friend class Behaviour;
    SceneObject* owner_ = nullptr;
};

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    // Life-cycle steps, called by the engine.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { unusedSteps_ |= kFixedUpdate; }
    virtual void Update() { unusedSteps_ |= kUpdate; }
    virtual void LateUpdate() { unusedSteps_ |= kLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics messages. Like the steps above, one the class does not override marks itself on its first call,
    // and the trigger step stops calling it; an override never calls these.
    virtual void OnTriggerEnter2D(Collider2D&) { unusedTriggers_ |= kEnter2D; }
    virtual void OnTriggerStay2D(Collider2D&) { unusedTriggers_ |= kStay2D; }
    virtual void OnTriggerExit2D(Collider2D&) { unusedTriggers_ |= kExit2D; }
    virtual void OnTriggerEnter(Collider&) { unusedTriggers_ |= kEnter3D; }
    virtual void OnTriggerStay(Collider&) { unusedTriggers_ |= kStay3D; }
    virtual void OnTriggerExit(Collider&) { unusedTriggers_ |= kExit3D; }

    // Routines owned by this behaviour; they end when it is destroyed or its object deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& routine);
    void StopAllRoutines();

    // Timed calls of a method by name on scaled time. They go on while the behaviour is disabled or its object
    // inactive, and end with the behaviour. Repeats due within one frame all run in it; a rate of 0 or less
    // repeats once a frame.
    void Invoke(std::string method, float delay);
    void InvokeRepeating(std::string method, float delay, float rate);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view method) const;

    bool HasStarted() const { return started_; }
    bool HasAwoken() const { return awoken_; }

    enum Step : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };
    uint8_t UnusedSteps() const { return unusedSteps_; }
    enum Trigger : uint8_t { kEnter2D = 1, kStay2D = 2, kExit2D = 4, kEnter3D = 8, kStay3D = 16, kExit3D = 32 };
    uint8_t UnusedTriggers() const { return unusedTriggers_; }

protected:
    Behaviour() = default;

    void OnAttached() override;
    void OnHierarchyActivated() override;
    void OnHierarchyDeactivated() override;
    void OnBeingDestroyed() override;

private:
    friend class World;
    friend class Routines;

    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool entered_ = false; // OnEnable ran and OnDisable has not
    bool listed_ = false;  // in the world's per-frame lists
    uint8_t unusedSteps_ = 0;
    uint8_t unusedTriggers_ = 0;
    std::vector<std::weak_ptr<RoutineState>> routines_;
};

} // namespace garrison
