/*
 * Builds scene objects, attaches their components and answers look-ups by walking the transform
 * tree, which links each object to its parent and children. An object owns its components, while
 * changes of parent, activation and destruction are passed on to World. Searches over whole scenes
 * share ForEach, which skips an inactive object together with everything below it unless told
 * otherwise. Code that may call into components works on copies of the lists, as such calls can
 * change them. The reflection blocks at the end make the same operations callable by name.
 */
#include "engine/scene_object.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/world.h"

#include <algorithm>

namespace garrison {

// Every object starts as a root of its scene, and Reparent then moves it below the parent if there
// is one. The scene is taken from the parent, so a child of an object in a background scene does
// not end up in the active one.
Handle<SceneObject> SceneObject::Create(std::string name, Transform* parent, bool rect) {
    if (parent != nullptr && !parent->IsAlive()) throw HandleError(name + " created under a destroyed parent");
    auto* object = new SceneObject();
    object->name = std::move(name);
    object->scene_ = parent ? parent->sceneObject().scene_ : &World::Get().ActiveScene();
    Transform* transform = nullptr;
    if (rect) {
        // Looked up by its registered name, so this code needs no knowledge of the rectangle
        // class, only that it derives from Transform.
        const TypeInfo* rectType = TypeInfo::Find("RectTransform");
        if (rectType == nullptr || rectType->createObject == nullptr)
            throw std::logic_error("rectangle transforms are not available");
        transform = static_cast<Transform*>(rectType->createObject());
    } else {
        transform = new Transform();
    }
    // The transform is wired up by hand instead of through Attach, so no creation step runs for it
    // here. Being pushed into an empty list is what makes it the first component.
    transform->owner_ = object;
    transform->name = object->name;
    HandleTable::SetOwner(transform->SlotIndex(), object->SlotIndex());
    object->transform_ = transform;
    object->components_.push_back(transform);
    object->scene_->Roots().push_back(transform);
    Handle<SceneObject> handle(object);
    if (parent != nullptr) World::Get().Reparent(*object, &parent->sceneObject());
    return handle;
}

// Frees both the attached components and those removed earlier whose memory was kept. A component
// must therefore be in exactly one of the two lists, or it would be deleted twice or not at all.
SceneObject::~SceneObject() {
    deleting_ = true;
    auto drop = [](Component* c) {
        // The slot is given back while the component still exists, since its index is read from
        // the component.
        HandleTable::Free(c->SlotIndex(), c);
        delete c;
    };
    for (Component* c : components_) drop(c);
    for (Component* c : removedComponents_) drop(c);
}

// Covers the same two lists as the destructor, so the slots reported are those of all the
// components it will free.
void SceneObject::CollectOwnedSlots(std::vector<uint32_t>& slots) const {
    for (Component* c : components_) slots.push_back(c->SlotIndex());
    for (Component* c : removedComponents_) slots.push_back(c->SlotIndex());
}

// Takes ownership of the component in every case: if this object is already destroyed, the
// component is deleted before the exception is thrown, so the caller must not use or delete it
// afterwards.
Component& SceneObject::Attach(Component* component) {
    if (!IsAlive()) {
        delete component;
        throw std::logic_error("component added to destroyed object " + name);
    }
    component->owner_ = this;
    component->name = name;
    HandleTable::SetOwner(component->SlotIndex(), SlotIndex());
    components_.push_back(component);
    // Raised before the creation step, so a cache of the component list consulted during that step
    // already sees the change.
    ++componentsVersion_;
    Handle<Component> keep(component);
    // Runs last, when owner, name, slot and list entry are set, so the step can reach its object
    // and find itself among the components.
    World::Get().Guard(component, "creation", [&] { component->OnAttached(); });
    return *component;
}

Handle<Component> SceneObject::AddComponent(const TypeInfo& type) {
    // Both checks come before anything is made. The second one also ensures that the cast below
    // yields a component, which is why its result is used without a test.
    if (type.createObject == nullptr || !type.IsA(ClassType<Component>()))
        throw ReflectionError(type.FullName() + " is not a component that can be added");
    Object* made = type.createObject();
    auto* component = dynamic_cast<Component*>(made);
    return Handle<Component>(&Attach(component));
}

// Returns the first match in the order of attachment. A derived type counts as a match, so asking
// for a base type gives the earliest component of any type derived from it.
Handle<Component> SceneObject::GetComponent(const TypeInfo& type) const {
    for (Component* c : components_)
        if (c->Type().IsA(type)) return Handle<Component>(c);
    return {};
}

Handle<Component> SceneObject::GetComponent(std::string_view typeName) const {
    const TypeInfo* type = TypeInfo::Find(typeName);
    return type ? GetComponent(*type) : Handle<Component>();
}

std::vector<Handle<Component>> SceneObject::GetComponents(const TypeInfo& type) const {
    std::vector<Handle<Component>> out;
    for (Component* c : components_)
        if (c->Type().IsA(type)) out.emplace_back(c);
    return out;
}

// Looks at this object first, then at each child's whole subtree before the next child. An
// inactive object ends the search on its branch, as nothing below it can be active in the
// hierarchy.
Handle<Component> SceneObject::GetComponentInChildren(const TypeInfo& type, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return {};
    if (Handle<Component> own = GetComponent(type)) return own;
    for (Transform* child : transform_->Children())
        if (Handle<Component> found = child->sceneObject().GetComponentInChildren(type, includeInactive)) return found;
    return {};
}

std::vector<Handle<Component>> SceneObject::GetComponentsInChildren(const TypeInfo& type, bool includeInactive) const {
    std::vector<Handle<Component>> out;
    std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
        if (!includeInactive && !o.activeInHierarchy_) return;
        for (Component* c : o.components_)
            if (c->Type().IsA(type)) out.emplace_back(c);
        for (Transform* child : o.transform_->Children()) walk(child->sceneObject());
    };
    // The walk starts at this object, so its own components come first in the result, and an
    // inactive start gives an empty list unless inactive objects are included.
    walk(*this);
    return out;
}

// Starts at this object, not at its parent, and ignores the active flags, unlike the list version
// below.
Handle<Component> SceneObject::GetComponentInParent(const TypeInfo& type) const {
    for (const Transform* t = transform_; t != nullptr; t = t->parent())
        if (Handle<Component> found = t->sceneObject().GetComponent(type)) return found;
    return {};
}

std::vector<Handle<Component>> SceneObject::GetComponentsInParent(const TypeInfo& type, bool includeInactive) const {
    std::vector<Handle<Component>> out;
    for (const Transform* t = transform_; t != nullptr; t = t->parent()) {
        const SceneObject& o = t->sceneObject();
        // Skips only this level and keeps climbing, because an inactive object can have active
        // ancestors. With an active Canvas, an inactive Panel and a Button below it, a search from
        // Button passes over Button and Panel but still searches Canvas.
        if (!includeInactive && !o.activeInHierarchy_) continue;
        for (Component* c : o.components_)
            if (c->Type().IsA(type)) out.emplace_back(c);
    }
    return out;
}

Handle<Component> SceneObject::FindObjectOfType(const TypeInfo& type, bool includeInactive) {
    Handle<Component> found;
    ForEach(
        [&](SceneObject& o) {
            found = o.GetComponent(type);
            // Going on only while nothing is found keeps the first match from being overwritten by
            // a later object.
            return !found;
        },
        includeInactive);
    return found;
}

std::vector<Handle<Component>> SceneObject::FindObjectsOfType(const TypeInfo& type, bool includeInactive) {
    std::vector<Handle<Component>> out;
    ForEach(
        [&](SceneObject& o) {
            for (Component* c : o.components_)
                if (c->Type().IsA(type)) out.emplace_back(c);
            return true;
        },
        includeInactive);
    return out;
}

// Changes the object's own flag even when an ancestor is inactive. Nothing is activated then, but
// the choice is remembered and takes effect when the ancestor is switched on.
void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active || !IsAlive()) return;
    activeSelf_ = active;
    Transform* parent = transform_->parent();
    UpdateActiveInHierarchy(parent == nullptr || parent->sceneObject().activeInHierarchy_);
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // If the effective state stays the same, nothing below can change either. For example,
    // switching on an object under an inactive parent gives false as before, so no steps run.
    if (now == activeInHierarchy_) return;
    // Flags first for the whole subtree, then the steps, so a step sees a consistent hierarchy.
    std::function<void(SceneObject&, bool)> setFlags = [&](SceneObject& o, bool parentOn) {
        // Each child combines its parent's new state with its own flag, so a child that was
        // switched off itself stays off when the parent comes on.
        o.activeInHierarchy_ = parentOn && o.activeSelf_;
        for (Transform* child : o.transform_->Children()) setFlags(child->sceneObject(), o.activeInHierarchy_);
    };
    setFlags(*this, parentActive);
    if (now) World::Get().Activate(*this);
    else World::Get().Deactivate(*this);
}

void SceneObject::SetLayerRecursively(int newLayer) {
    layer = newLayer;
    for (Transform* child : transform_->Children()) child->sceneObject().SetLayerRecursively(newLayer);
}

int SceneObject::SendMessage(std::string_view method, const Value& argument) const {
    int received = 0;
    // A copy, as a receiver may add or remove components. Those added meanwhile do not get this
    // message, and those destroyed meanwhile are skipped by the check below.
    std::vector<Component*> components = components_;
    Handle<SceneObject> self(const_cast<SceneObject*>(this));
    for (Component* c : components) {
        if (!c->IsAlive()) continue;
        World::Get().Guard(c, "message", [&] {
            // Counted only after the call has returned true, so a receiver that throws does not
            // add to the result.
            if (c->ReceiveMessage(method, argument)) ++received;
        });
    }
    return received;
}

int SceneObject::BroadcastMessage(std::string_view method, const Value& argument) const {
    int received = SendMessage(method, argument);
    std::vector<Transform*> children = transform_->Children();
    // The children are tested just before their turn, so one destroyed or deactivated by an
    // earlier receiver is left out with its subtree. The object the broadcast starts from is not
    // tested for being active.
    for (Transform* child : children)
        if (child->sceneObject().IsAlive() && child->sceneObject().activeInHierarchy_)
            received += child->sceneObject().BroadcastMessage(method, argument);
    return received;
}

void SceneObject::ForEach(const std::function<bool(SceneObject&)>& visit, bool includeInactive) {
    // The result means "go on", not "found": a skipped object returns true so that its siblings
    // are still visited, and false travels up through all levels to end the whole search.
    std::function<bool(Transform*)> walk = [&](Transform* t) {
        SceneObject& o = t->sceneObject();
        if (!o.IsAlive() || (!includeInactive && !o.activeInHierarchy_)) return true;
        if (!visit(o)) return false;
        // Copied after the visit, so children the visitor added to this object are walked too,
        // while changes made during the loop do not disturb it.
        std::vector<Transform*> children = t->Children();
        for (Transform* child : children)
            if (!walk(child)) return false;
        return true;
    };
    for (const auto& scene : World::Get().Scenes()) {
        std::vector<Transform*> roots = scene->Roots();
        for (Transform* root : roots)
            if (!walk(root)) return;
    }
}

Handle<SceneObject> SceneObject::Find(std::string_view nameOrPath) {
    Handle<SceneObject> found;
    std::string_view path = nameOrPath;
    // A leading slash ties the name to a root: "/Canvas" finds only a root object, "Canvas" finds
    // one at any depth. "/Canvas/Panel/Button" becomes the root name "Canvas" and the rest
    // "Panel/Button".
    bool rooted = path.starts_with('/');
    if (rooted) path.remove_prefix(1);
    size_t slash = path.find('/');
    if (slash != std::string_view::npos) {
        // A path: first part names a root object, the rest its descendants.
        std::string_view rootName = path.substr(0, slash);
        for (const auto& scene : World::Get().Scenes())
            for (Transform* root : scene->Roots()) {
                SceneObject& o = root->sceneObject();
                if (!o.IsAlive() || o.name != rootName) continue;
                Transform* t = root->Find(path.substr(slash + 1));
                // Several roots may share a name, so a root without an active match below it does
                // not end the search. Testing the target alone is enough, as its flag already
                // includes its ancestors.
                if (t != nullptr && t->sceneObject().activeInHierarchy()) return Handle<SceneObject>(&t->sceneObject());
            }
        return {};
    }
    ForEach([&](SceneObject& o) {
        if (o.name == path && (!rooted || o.transform().parent() == nullptr)) {
            found = Handle<SceneObject>(&o);
            return false;
        }
        return true;
    });
    return found;
}

// Only active objects are considered, and the first in visiting order wins.
Handle<SceneObject> SceneObject::FindWithTag(std::string_view t) {
    Handle<SceneObject> found;
    ForEach([&](SceneObject& o) {
        if (o.tag != t) return true;
        found = Handle<SceneObject>(&o);
        return false;
    });
    return found;
}

std::vector<Handle<SceneObject>> SceneObject::FindGameObjectsWithTag(std::string_view t) {
    std::vector<Handle<SceneObject>> found;
    ForEach([&](SceneObject& o) {
        if (o.tag == t) found.emplace_back(&o);
        return true;
    });
    return found;
}

std::string SceneObject::Path() const {
    std::string path = name;
    // An object whose transform is not set yet gives just its name. Otherwise the ancestors are
    // put in front one by one: "Button", "Panel/Button", "Canvas/Panel/Button".
    for (Transform* t = transform_ ? transform_->parent() : nullptr; t != nullptr; t = t->parent())
        path = t->sceneObject().name + "/" + path;
    return path;
}

void Destroy(Object* object, float delay) {
    // Destroying nothing, or the same object a second time, has no effect.
    if (object == nullptr || !object->IsAlive()) return;
    World::Get().DestroyLater(*object, delay);
}

void DestroyImmediate(Object* object) {
    if (object == nullptr) return;
    World::Get().DestroyNow(*object);
}

void DontDestroyOnLoad(SceneObject& object) {
    if (!object.IsAlive()) return; // it has left its scene already
    // The whole tree is moved from its root, siblings of the given object included. The persistent
    // scene is the one that a single-mode load leaves in place.
    Transform* root = object.transform().root();
    World::Get().MoveToScene(root->sceneObject(), World::Get().PersistentScene());
}

namespace {
// Runs a look-up for the registered type of that name; an unknown name finds nothing, as no object has it.
template <class F>
auto ByTypeName(const std::string& name, F lookUp) -> decltype(lookUp(std::declval<const TypeInfo&>())) {
    const TypeInfo* type = TypeInfo::Find(name);
    // The return type is that of the look-up, so the empty braces become an empty handle or an
    // empty list.
    if (type == nullptr) return {};
    return lookUp(*type);
}
} // namespace

GARRISON_REFLECT(SceneObject) {
    r.Base<Object>();
    r.Property("transform", [](SceneObject& o) { return &o.transform(); });
    r.Property("tag", &SceneObject::tag);
    r.Property("layer", &SceneObject::layer);
    r.Property("activeSelf", &SceneObject::activeSelf);
    r.Property("activeInHierarchy", &SceneObject::activeInHierarchy);
    r.Method("SetActive", &SceneObject::SetActive);
    r.Method("CompareTag", [](SceneObject& o, std::string t) { return o.CompareTag(t); });
    // Default arguments do not carry over to calls by name, so each shorter form is registered as
    // its own overload. The number of receivers is not handed back.
    r.Method("SendMessage", [](SceneObject& o, std::string m) { o.SendMessage(m); });
    r.Method("SendMessage", [](SceneObject& o, std::string m, Value v) { o.SendMessage(m, v); });
    r.Method("BroadcastMessage", [](SceneObject& o, std::string m) { o.BroadcastMessage(m); });
    r.Method("GetComponent", [](SceneObject& o, std::string t) { return o.GetComponent(t); });
    r.Method("GetComponents", [](SceneObject& o, std::string t) {
        return ByTypeName(t, [&](const TypeInfo& type) { return o.GetComponents(type); });
    });
    r.Method("GetComponentInChildren", [](SceneObject& o, std::string t) {
        return ByTypeName(t, [&](const TypeInfo& type) { return o.GetComponentInChildren(type); });
    });
    r.Method("GetComponentInChildren", [](SceneObject& o, std::string t, bool inactive) {
        return ByTypeName(t, [&](const TypeInfo& type) { return o.GetComponentInChildren(type, inactive); });
    });
    r.Method("GetComponentsInChildren", [](SceneObject& o, std::string t) {
        return ByTypeName(t, [&](const TypeInfo& type) { return o.GetComponentsInChildren(type); });
    });
    r.Method("GetComponentsInChildren", [](SceneObject& o, std::string t, bool inactive) {
        return ByTypeName(t, [&](const TypeInfo& type) { return o.GetComponentsInChildren(type, inactive); });
    });
    r.Method("GetComponentInParent", [](SceneObject& o, std::string t) {
        return ByTypeName(t, [&](const TypeInfo& type) { return o.GetComponentInParent(type); });
    });
    r.Method("GetComponentsInParent", [](SceneObject& o, std::string t) {
        return ByTypeName(t, [&](const TypeInfo& type) { return o.GetComponentsInParent(type); });
    });
    r.Method("GetComponentsInParent", [](SceneObject& o, std::string t, bool inactive) {
        return ByTypeName(t, [&](const TypeInfo& type) { return o.GetComponentsInParent(type, inactive); });
    });
    r.Method("AddComponent", [](SceneObject& o, std::string t) -> Handle<Component> {
        const TypeInfo* type = TypeInfo::Find(t);
        // Unlike the look-ups, adding an unknown type throws, since the caller expects a component
        // to exist afterwards.
        if (type == nullptr) throw ReflectionError("no component type " + t);
        return o.AddComponent(*type);
    });
    r.Static("Find", [](std::string n) { return SceneObject::Find(n); });
    r.Static("FindWithTag", [](std::string t) { return SceneObject::FindWithTag(t); });
    r.Static("FindGameObjectsWithTag", [](std::string t) { return SceneObject::FindGameObjectsWithTag(t); });
    r.Static("Create", [](std::string n) { return SceneObject::Create(n); });
}

// The engine-object base's statics that act on scene objects, where the game looks for them (a scene object
// reaches them as its base's).
GARRISON_REFLECT(Object) {
    r.Static("FindObjectOfType", [](std::string t) {
        return ByTypeName(t, [](const TypeInfo& type) { return SceneObject::FindObjectOfType(type); });
    });
    r.Static("FindObjectsOfType", [](std::string t) {
        return ByTypeName(t, [](const TypeInfo& type) { return SceneObject::FindObjectsOfType(type); });
    });
    r.Static("Destroy", [](Object* o) { Destroy(o); });
    r.Static("Destroy", [](Object* o, float delay) { Destroy(o, delay); });
    r.Static("DestroyImmediate", [](Object* o) { DestroyImmediate(o); });
    // A component keeps its scene object across loads.
    r.Static("DontDestroyOnLoad", [](Object* o) {
        // Null and objects of other kinds fail both casts and are ignored. A component is checked
        // for being alive before its scene object is asked for; the scene object's own check is in
        // DontDestroyOnLoad.
        if (auto* so = dynamic_cast<SceneObject*>(o))
            DontDestroyOnLoad(*so);
        else if (auto* c = dynamic_cast<Component*>(o); c != nullptr && c->IsAlive())
            DontDestroyOnLoad(c->sceneObject());
    });
}

// The look-ups by type name of components, beside those of scene objects that they forward to.
GARRISON_REFLECT(Component) {
    r.Method("GetComponents", [](Component& c, std::string t) {
        return ByTypeName(t, [&](const TypeInfo& type) { return c.sceneObject().GetComponents(type); });
    });
    r.Method("GetComponentInChildren", [](Component& c, std::string t) {
        return ByTypeName(t, [&](const TypeInfo& type) { return c.sceneObject().GetComponentInChildren(type); });
    });
    r.Method("GetComponentInChildren", [](Component& c, std::string t, bool inactive) {
        return ByTypeName(t, [&](const TypeInfo& type) {
            return c.sceneObject().GetComponentInChildren(type, inactive);
        });
    });
    r.Method("GetComponentsInChildren", [](Component& c, std::string t) {
        return ByTypeName(t, [&](const TypeInfo& type) { return c.sceneObject().GetComponentsInChildren(type); });
    });
    r.Method("GetComponentsInChildren", [](Component& c, std::string t, bool inactive) {
        return ByTypeName(t, [&](const TypeInfo& type) {
            return c.sceneObject().GetComponentsInChildren(type, inactive);
        });
    });
    // There is no form with a flag for inactive objects, because this look-up takes them into
    // account anyway.
    r.Method("GetComponentInParent", [](Component& c, std::string t) {
        return ByTypeName(t, [&](const TypeInfo& type) { return c.sceneObject().GetComponentInParent(type); });
    });
    r.Method("GetComponentsInParent", [](Component& c, std::string t) {
        return ByTypeName(t, [&](const TypeInfo& type) { return c.sceneObject().GetComponentsInParent(type); });
    });
    r.Method("GetComponentsInParent", [](Component& c, std::string t, bool inactive) {
        return ByTypeName(t, [&](const TypeInfo& type) {
            return c.sceneObject().GetComponentsInParent(type, inactive);
        });
    });
}

} // namespace garrison
