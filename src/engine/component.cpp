/*
 * Ties components to their scene object, to the world's life cycle and to reflection. Changes in
 * the hierarchy arrive through the protected hooks, which Behaviour turns into Enable and Disable
 * calls on the world. Routines and timed calls go to their own schedulers with the behaviour as
 * owner. They end differently: deactivating the object stops routines but leaves timed calls
 * pending, while destruction ends both.
 */
#include "engine/component.h"

#include "engine/reflect.h"
#include "engine/routine.h"
#include "engine/timed_calls.h"
#include "engine/world.h"

#include <algorithm>

namespace garrison {

Component::~Component() {
    // An owner that is itself being deleted needs no update. Otherwise the component leaves both
    // lists, so the owner keeps no pointer to freed memory.
    if (owner_ == nullptr || owner_->deleting_) return;
    auto drop = [this](std::vector<Component*>& list) { list.erase(std::remove(list.begin(), list.end(), this), list.end()); };
    drop(owner_->components_);
    drop(owner_->removedComponents_);
}

// Accessors that go through this, such as transform and tag, throw HandleError as well when there
// is no owner.
SceneObject& Component::sceneObject() const {
    if (owner_ == nullptr) throw HandleError("component is not attached to an object");
    return *owner_;
}

Handle<SceneObject> Component::sceneObjectHandle() const { return Handle<SceneObject>(owner_); }
Transform& Component::transform() const { return sceneObject().transform(); }
const std::string& Component::tag() const { return sceneObject().tag; }
bool Component::CompareTag(std::string_view t) const { return sceneObject().tag == t; }
void Component::SendMessage(std::string_view method, const Value& argument) const {
    sceneObject().SendMessage(method, argument);
}

// A message with an argument prefers the one-parameter method and falls back to one without
// parameters, dropping the argument. A message without an argument looks only for the latter.
bool Component::ReceiveMessage(std::string_view method, const Value& argument) {
    const TypeInfo& type = Type();
    size_t argc = argument.IsVoid() ? 0 : 1;
    const MethodInfo* m = type.FindMethod(method, argc);
    if (m == nullptr && argc == 1) {
        m = type.FindMethod(method, 0);
        argc = 0;
    }
    if (m == nullptr) return false;
    Value self = Value::OfObject(this);
    Value args[1] = {argument};
    // The span covers argc values, so after the fallback the method receives an empty list.
    m->Invoke(self, std::span<Value>(args, argc));
    return true;
}

std::string Component::Path() const { return owner_ ? owner_->Path() : name; }

void Behaviour::OnAttached() {
    // On an inactive object nothing happens yet; OnHierarchyActivated enables the behaviour later.
    if (sceneObject().activeInHierarchy()) World::Get().Enable(*this);
}

void Behaviour::OnHierarchyActivated() { World::Get().Enable(*this); }

void Behaviour::OnHierarchyDeactivated() {
    World::Get().Disable(*this);
    // Only deactivation of the object does this: SetEnabled(false) leaves routines running.
    StopAllRoutines();
}

void Behaviour::OnBeingDestroyed() {
    World& world = World::Get();
    // Leaving comes before OnDestroy, and only for a behaviour that had entered. One that never
    // awoke gets no OnDestroy either.
    if (entered_) world.Disable(*this);
    StopAllRoutines();
    TimedCalls::CancelAll(*this);
    if (awoken_) world.Guard(this, "OnDestroy", [&] { OnDestroy(); });
}

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    // Stored before the object is checked, so a change made on an inactive object is remembered
    // although no step runs now.
    enabled_ = value;
    if (!IsAlive() || !sceneObject().activeInHierarchy()) return;
    if (value) World::Get().Enable(*this);
    else World::Get().Disable(*this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!IsAlive()) throw std::logic_error("routine started on destroyed " + Path());
    if (!sceneObject().activeInHierarchy())
        throw std::logic_error("routine started on inactive object " + Path());
    RoutineHandle handle = Routines::Start(std::move(routine), this);
    // A routine may finish inside Start, and then there is nothing to track.
    if (handle && !handle->finished) {
        // Finished and expired entries are removed at each addition, so a behaviour that keeps
        // starting short routines does not grow the list forever. The weak pointers do not keep a
        // routine alive.
        std::erase_if(routines_, [](const std::weak_ptr<RoutineState>& w) {
            auto s = w.lock();
            return !s || s->finished;
        });
        routines_.push_back(handle);
    }
    return handle;
}

void Behaviour::StopRoutine(const RoutineHandle& routine) {
    // A handle owned by another behaviour is ignored, as is a null one.
    if (routine && routine->owner == this) Routines::Stop(routine);
}

void Behaviour::StopAllRoutines() {
    std::vector<std::weak_ptr<RoutineState>> routines;
    // The list is moved out first, so a change to routines_ while routines are being stopped
    // cannot disturb the loop.
    routines.swap(routines_);
    for (auto& weak : routines)
        if (auto state = weak.lock()) Routines::Stop(state);
}

// The period of -1 marks a single call. InvokeRepeating never passes less than 0, so the two
// cannot be confused.
void Behaviour::Invoke(std::string method, float delay) { TimedCalls::Add(*this, std::move(method), delay, -1); }
void Behaviour::InvokeRepeating(std::string method, float delay, float rate) {
    // A period of 0 or less (or not a number) repeats once a frame rather than without end inside one.
    TimedCalls::Add(*this, std::move(method), delay, rate > 0 ? rate : 0);
}
void Behaviour::CancelInvoke() { TimedCalls::CancelAll(*this); }
void Behaviour::CancelInvoke(std::string_view method) { TimedCalls::Cancel(*this, method); }
bool Behaviour::IsInvoking() const { return TimedCalls::IsPending(*this, {}); }
bool Behaviour::IsInvoking(std::string_view method) const { return TimedCalls::IsPending(*this, method); }

GARRISON_REFLECT(Component) {
    r.Base<Object>();
    // Returns a handle without the throwing accessor that transform and tag use.
    r.Property("gameObject", [](Component& c) { return c.sceneObjectHandle(); });
    r.Property("transform", [](Component& c) { return &c.transform(); });
    r.Property("tag", [](Component& c) { return c.tag(); });
    r.Method("CompareTag", [](Component& c, std::string t) { return c.CompareTag(t); });
    r.Method("SendMessage", [](Component& c, std::string m) { c.SendMessage(m); });
    r.Method("SendMessage", [](Component& c, std::string m, Value v) { c.SendMessage(m, v); });
    r.Method("GetComponent", [](Component& c, std::string t) { return c.sceneObject().GetComponent(t); });
}

GARRISON_REFLECT(Behaviour) {
    r.Base<Component>();
    r.Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled).stored = true;
    r.Property("isActiveAndEnabled", &Behaviour::isActiveAndEnabled);
    r.Method("Invoke", &Behaviour::Invoke);
    r.Method("InvokeRepeating", &Behaviour::InvokeRepeating);
    // CancelInvoke and IsInvoking are overloaded, so a lambda picks each form where a bare member
    // pointer would be ambiguous.
    r.Method("CancelInvoke", [](Behaviour& b) { b.CancelInvoke(); });
    r.Method("CancelInvoke", [](Behaviour& b, std::string m) { b.CancelInvoke(m); });
    r.Method("IsInvoking", [](Behaviour& b) { return b.IsInvoking(); });
    r.Method("IsInvoking", [](Behaviour& b, std::string m) { return b.IsInvoking(m); });
    // Reflected callers use a different name from the C++ method.
    r.Method("StopAllCoroutines", &Behaviour::StopAllRoutines);
}

} // namespace garrison
