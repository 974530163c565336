#pragma once
// SceneObject: a named node of a scene, with a transform, components, a tag, a layer and an active flag.
//
// An object is active in the hierarchy when it and all its ancestors are active. Components are kept in the
// order they were added; the transform is always the first.

#include "engine/cached_cast.h"
#include "engine/component.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {

struct TypeInfo;
class Scene;

class SceneObject : public Object {
public:
    // A new active object at the root of the active scene, or under `parent`. With `rect`, its transform is a
    // rectangle transform for the interface.
    static Handle<SceneObject> Create(std::string name, Transform* parent = nullptr, bool rect = false);

    Transform& transform() const { return *transform_; }

    // Components.
    template <class T>
    Handle<T> AddComponent();
    Handle<Component> AddComponent(const TypeInfo& type);
    // Attaches a component made elsewhere; the creation and enable steps run here.
    Component& Attach(Component* component);

    template <class T>
    Handle<T> GetComponent() const {
        for (Component* c : components_)
            if (T* t = CachedCast<T>(c)) return Handle<T>(t);
        return {};
    }
    template <class T>
    std::vector<Handle<T>> GetComponents() const {
        std::vector<Handle<T>> out;
        for (Component* c : components_)
            if (T* t = dynamic_cast<T*>(c)) out.emplace_back(t);
        return out;
    }
    template <class T>
    Handle<T> GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<Handle<T>> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    Handle<T> GetComponentInParent() const;
    template <class T>
    std::vector<Handle<T>> GetComponentsInParent(bool includeInactive = false) const;

    // The same look-ups by reflected type, for calls by name.
    Handle<Component> GetComponent(const TypeInfo& type) const;
    Handle<Component> GetComponent(std::string_view typeName) const;
    std::vector<Handle<Component>> GetComponents(const TypeInfo& type) const;
    Handle<Component> GetComponentInChildren(const TypeInfo& type, bool includeInactive = false) const;
    std::vector<Handle<Component>> GetComponentsInChildren(const TypeInfo& type, bool includeInactive = false) const;
    Handle<Component> GetComponentInParent(const TypeInfo& type) const;
    std::vector<Handle<Component>> GetComponentsInParent(const TypeInfo& type, bool includeInactive = false) const;
    const std::vector<Component*>& Components() const { return components_; }
    // Changes whenever a component is attached; caches of the component list compare it.
    uint64_t ComponentsVersion() const { return componentsVersion_; }

    // Activation.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    std::string tag = "Untagged";
    int layer = 0;
    bool CompareTag(std::string_view t) const { return tag == t; }
    // Sets the layer of this object and everything below it.
    void SetLayerRecursively(int layer);

    Scene* scene() const { return scene_; }

    // Calls `method` on every component of this object that has a reflected method of that name taking no
    // argument or one (components that lack it are skipped). Returns how many received it.
    int SendMessage(std::string_view method, const Value& argument = Value()) const;
    // The same on this object and every active object below it.
    int BroadcastMessage(std::string_view method, const Value& argument = Value()) const;

    // Look-ups over every loaded scene, in load order, depth first. Inactive objects are not found.
    // A name containing '/' is a path from a root object.
    static Handle<SceneObject> Find(std::string_view nameOrPath);
    static Handle<SceneObject> FindWithTag(std::string_view tag);
    static std::vector<Handle<SceneObject>> FindGameObjectsWithTag(std::string_view tag);
    template <class T>
    static Handle<T> FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<Handle<T>> FindObjectsOfType(bool includeInactive = false);
    static Handle<Component> FindObjectOfType(const TypeInfo& type, bool includeInactive = false);
    static std::vector<Handle<Component>> FindObjectsOfType(const TypeInfo& type, bool includeInactive = false);
    // Visits every object of every loaded scene, depth first; stops when `visit` returns false.
    static void ForEach(const std::function<bool(SceneObject&)>& visit, bool includeInactive = false);

    // The path from the root, e.g. "Canvas/Panel/Button".
    std::string Path() const;

    ~SceneObject() override;
    void CollectOwnedSlots(std::vector<uint32_t>& slots) const override;

private:
    friend class World;
    friend class Transform;
    friend class Scene;
    friend class Component;
    SceneObject() = default;
    void UpdateActiveInHierarchy(bool parentActive);

    Transform* transform_ = nullptr;
    std::vector<Component*> components_;
    std::vector<Component*> removedComponents_; // destroyed one by one, memory not yet reclaimed
    uint64_t componentsVersion_ = 0;
    Scene* scene_ = nullptr;
    bool deleting_ = false;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
};

// Destruction: deferred to the end of the frame, after a delay of scaled seconds, or at once. Destroying a
// component removes only it; destroying an object removes it, its components and everything below it.
void Destroy(Object* object, float delay = 0);
void DestroyImmediate(Object* object);
// Keeps a root object (or the root of the given object) alive across scene loads.
void DontDestroyOnLoad(SceneObject& object);

} // namespace garrison

#include "engine/transform.h"

namespace garrison {

template <class T>
Handle<T> SceneObject::AddComponent() {
    return Handle<T>(static_cast<T*>(&Attach(new T())));
}

template <class T>
Handle<T> SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return {};
    if (Handle<T> own = GetComponent<T>()) return own;
    for (Transform* child : transform_->Children())
        if (Handle<T> found = child->sceneObject().GetComponentInChildren<T>(includeInactive)) return found;
    return {};
}

template <class T>
std::vector<Handle<T>> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<Handle<T>> out;
    std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
        if (!includeInactive && !o.activeInHierarchy_) return;
        for (Component* c : o.components_)
            if (T* t = dynamic_cast<T*>(c)) out.emplace_back(t);
        for (Transform* child : o.transform_->Children())
            walk(child->sceneObject());
    };
    walk(*this);
    return out;
}

template <class T>
Handle<T> SceneObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t != nullptr; t = t->parent())
        if (Handle<T> found = t->sceneObject().GetComponent<T>()) return found;
    return {};
}

template <class T>
std::vector<Handle<T>> SceneObject::GetComponentsInParent(bool includeInactive) const {
    std::vector<Handle<T>> out;
    for (const Transform* t = transform_; t != nullptr; t = t->parent()) {
        const SceneObject& o = t->sceneObject();
        if (!includeInactive && !o.activeInHierarchy_) continue;
        for (Component* c : o.components_)
            if (T* found = dynamic_cast<T*>(c)) out.emplace_back(found);
    }
    return out;
}

template <class T>
Handle<T> SceneObject::FindObjectOfType(bool includeInactive) {
    Handle<T> found;
    ForEach(
        [&](SceneObject& o) {
            found = o.GetComponent<T>();
            return !found;
        },
        includeInactive);
    return found;
}

template <class T>
std::vector<Handle<T>> SceneObject::FindObjectsOfType(bool includeInactive) {
    std::vector<Handle<T>> out;
    ForEach(
        [&](SceneObject& o) {
            for (Component* c : o.components_)
                if (T* t = dynamic_cast<T*>(c)) out.emplace_back(t);
            return true;
        },
        includeInactive);
    return out;
}

template <class T>
Handle<T> Component::GetComponent() const {
    return sceneObject().GetComponent<T>();
}
template <class T>
Handle<T> Component::GetComponentInChildren(bool includeInactive) const {
    return sceneObject().GetComponentInChildren<T>(includeInactive);
}
template <class T>
Handle<T> Component::GetComponentInParent() const {
    return sceneObject().GetComponentInParent<T>();
}

} // namespace garrison
