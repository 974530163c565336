// Instancing a live scene object: a copy made through reflection, stored field by stored field.

#include "engine/content/template.h"

#include "engine/reflect.h"
#include "engine/world.h"

#include <map>

namespace garrison {

namespace {

// Copies in two passes, like the document builder: first the objects and components, noting which
// copy belongs to which source, then the field values. The second pass needs the finished table to
// redirect references.
class Cloner {
public:
    // Position and rotation are given together or are both null, since only the position is tested
    // before both are read.
    Handle<SceneObject> Run(const SceneObject& original, Transform* parent, const Vector3* position,
                            const Quaternion* rotation) {
        if (!original.IsAlive()) throw ContentError("Instantiate: " + original.Path() + " is destroyed");
        if (parent != nullptr && !parent->IsAlive())
            throw ContentError("Instantiate: the parent " + parent->Path() + " is destroyed");
        World& world = World::Get();
        world.HoldActivation();
        try {
            // If this throws midway, the local handle is never set, so the clean-up uses the
            // member root_, which is filled as soon as the root exists.
            Handle<SceneObject> root = Create(original, parent, original.name + "(Clone)");
            for (const auto& [source, copy] : pairs_)
                CopyFields(*source, copy);
            // Placement must follow the field copy, which also sets the transform's stored fields
            // and would put the original's values back.
            if (position != nullptr) {
                root->transform().SetPosition(*position);
                root->transform().SetRotation(*rotation);
            }
        } catch (const std::exception& e) {
            // Destroyed while activation is still held, so a half-made copy never becomes active.
            if (root_) DestroyImmediate(root_.Get());
            world.ReleaseActivation();
            throw ContentError("Instantiate: " + original.Path() + ": " + e.what());
        }
        world.ReleaseActivation();
        return root_;
    }

private:
    struct Source {
        const SceneObject* object;
        int parent; // index in the list, -1 for the root
    };

    // The tree as it is before the first copy exists: the copy may be placed inside it.
    static void Collect(const SceneObject& object, int parent, std::vector<Source>& out) {
        // The object takes its place before its children are visited, so a parent comes earlier in
        // the list than its children.
        int index = static_cast<int>(out.size());
        out.push_back({&object, parent});
        // Destroyed children are left out together with everything below them.
        for (Transform* child : object.transform().Children())
            if (child->sceneObject().IsAlive()) Collect(child->sceneObject(), index, out);
    }

    Handle<SceneObject> Create(const SceneObject& original, Transform* parent, std::string rootName) {
        std::vector<Source> sources;
        Collect(original, -1, sources);
        std::vector<Handle<SceneObject>> made;
        for (const Source& source : sources) {
            // Copies are made in list order, so the parent's copy exists by now and sits at the
            // same index. For a root with children A and B the parents are -1, 0 and 0.
            Transform* under = source.parent < 0 ? parent : &made[source.parent]->transform();
            made.push_back(CreateOne(*source.object, under, source.parent < 0 ? rootName : source.object->name));
            if (source.parent < 0) root_ = made.back();
        }
        return made.front();
    }

    Handle<SceneObject> CreateOne(const SceneObject& original, Transform* parent, std::string name) {
        const Transform& transform = original.transform();
        bool rect = &transform.Type() != &ClassType<Transform>();
        // Creating the object also makes its transform, so the transform is paired with the
        // original's below and skipped in the component loop.
        Handle<SceneObject> copy = SceneObject::Create(std::move(name), parent, rect);
        copy->tag = original.tag;
        copy->layer = original.layer;
        if (!original.activeSelf()) copy->SetActive(false);
        // The object is entered as well as its components, because a field may refer to either.
        copies_[&original] = copy.Get();
        Pair(transform, copy->transform());
        for (Component* component : original.Components()) {
            if (component == &transform || !component->IsAlive()) continue;
            const TypeInfo& type = component->Type();
            // A component that can't be made stops the whole copy; it isn't silently left out.
            if (type.createObject == nullptr) throw ReflectionError(type.FullName() + " cannot be copied");
            Handle<Component> made = copy->AddComponent(type);
            Pair(*component, *made);
        }
        return copy;
    }

    // Enters a component in both tables. The plain pointer serves for looking up references, while
    // the handle lets CopyFields notice a copy that has since been removed.
    void Pair(const Component& source, Component& copy) {
        copies_[&source] = &copy;
        pairs_.emplace_back(&source, Handle<Component>(&copy));
    }

    void CopyFields(const Component& source, const Handle<Component>& copy) {
        if (!copy) return;
        // The cast is needed to wrap the source in a Value; its fields are only read here.
        Value from = Value::OfObject(const_cast<Component*>(&source));
        Value to = Value::OfObject(copy.Get());
        // Base classes first, so a derived class's set-up sees the base's values in place.
        std::vector<const TypeInfo*> chain;
        // Inserting at the front reverses the walk up the chain: for C derived from B derived from
        // A, the result is A, B, C.
        for (const TypeInfo* t = &source.Type(); t != nullptr; t = t->base)
            chain.insert(chain.begin(), t);
        for (const TypeInfo* t : chain)
            for (const FieldInfo& field : t->fields) {
                // A component's name is its object's.
                if (!field.stored || field.isStatic || field.setter == nullptr || t == &ClassType<Object>()) continue;
                field.Set(to, Remap(field.Get(from)));
            }
    }

    // References into the copied tree point to the copies; everything else stays as it is.
    Value Remap(const Value& value) const {
        // Works by the kind of the value at hand and calls itself for the elements of lists and
        // maps, so nested containers are handled too.
        switch (value.GetKind()) {
        case Kind::Object: {
            // A null reference has no entry in the table and comes back unchanged, as do objects
            // outside the copied tree.
            auto found = copies_.find(value.AsObject());
            return found == copies_.end() ? value : Value::OfObject(found->second);
        }
        case Kind::List: {
            const TypeInfo& type = *value.Type();
            if (value.IsNull() || type.createRecord == nullptr) return value;
            // A new list is filled so that the original's isn't altered or shared. A list of a
            // hinge inside the tree and a lamp outside becomes a list of the hinge's copy and the
            // same lamp.
            std::shared_ptr<void> holder = type.createRecord();
            for (size_t i = 0, n = type.list->size(value.Ptr()); i < n; ++i)
                type.list->insert(holder.get(), i, Remap(type.list->get(value.Ptr(), i, value)));
            return Value::Reference(type, holder.get(), holder);
        }
        case Kind::Map: {
            const TypeInfo& type = *value.Type();
            if (value.IsNull() || type.createRecord == nullptr) return value;
            std::shared_ptr<void> holder = type.createRecord();
            // The values are redirected and the keys carried over as they are.
            for (const Value& key : type.map->keys(value.Ptr()))
                type.map->set(holder.get(), key, Remap(type.map->get(value.Ptr(), key, value)));
            return Value::Reference(type, holder.get(), holder);
        }
        default:
            return value;
        }
    }

    Handle<SceneObject> root_;
    std::map<const Object*, Object*> copies_;
    // Sources with their copies in order of creation, which is also the order in which fields are
    // set.
    std::vector<std::pair<const Component*, Handle<Component>>> pairs_;
};

} // namespace

Handle<SceneObject> Instantiate(const SceneObject& original, Transform* parent) {
    // Each call gets a new Cloner, because the tables describe a single copy.
    return Cloner().Run(original, parent, nullptr, nullptr);
}

Handle<SceneObject> Instantiate(const SceneObject& original, Transform* parent, Vector3 position, Quaternion rotation) {
    // The addresses are those of this function's own parameters, which live until Run returns.
    return Cloner().Run(original, parent, &position, &rotation);
}

// Copies the whole object the component sits on, then picks the component at the same position in
// the copy. The at() call throws if the copy's list is too short for that position.
Handle<Component> Instantiate(const Component& original, Transform* parent) {
    const SceneObject& owner = original.sceneObject();
    const std::vector<Component*>& components = owner.Components();
    size_t index = std::find(components.begin(), components.end(), &original) - components.begin();
    Handle<SceneObject> copy = Instantiate(owner, parent);
    return Handle<Component>(copy->Components().at(index));
}

} // namespace garrison
