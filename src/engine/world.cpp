/*
 * Runs the life of scenes, objects and behaviours. Activate and Deactivate walk the object tree
 * and notify its components; Enable runs Awake and OnEnable and queues Start, RunStarts works off
 * that queue, and CallStep calls the behaviours listed for each update step. Destruction goes
 * through DestroyNow, directly or from the queues that RunDeferredDestruction empties. Callbacks
 * may change the lists being walked, so the loops here use copies, walk by index, or leave null
 * entries to be compacted later.
 */
#include "engine/world.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/routine.h"
#include "engine/time.h"

#include <algorithm>

namespace garrison {

// Allocated and never deleted, so the reference stays good while other static objects are
// destroyed at exit.
World& World::Get() {
    static World* world = new World();
    return *world;
}

// The persistent scene is kept last in scenes_: PersistentScene takes the back, and the front
// serves as the active scene when the active one goes.
World::World() {
    scenes_.push_back(std::make_unique<Scene>("Untitled"));
    scenes_.push_back(std::make_unique<Scene>("DontDestroyOnLoad"));
    active_ = scenes_.front().get();
}

Scene& World::ActiveScene() { return *active_; }
Scene& World::PersistentScene() { return *scenes_.back(); }

Scene& World::NewScene(std::string name) {
    auto scene = std::make_unique<Scene>(std::move(name));
    Scene& s = *scene;
    // Inserted before the last entry, which must stay the persistent scene: Untitled, the new
    // scene, DontDestroyOnLoad.
    scenes_.insert(scenes_.end() - 1, std::move(scene));
    return s;
}

void World::SetActiveScene(Scene& scene) { active_ = &scene; }

void World::UnloadScene(Scene& scene) {
    if (&scene == &PersistentScene()) throw std::logic_error("the persistent scene cannot be unloaded");
    // A copy, because destroying a root removes it from scene.roots_. An OnDestroy may also
    // destroy other roots, hence the IsAlive test.
    std::vector<Transform*> roots = scene.roots_;
    for (Transform* root : roots)
        if (root->sceneObject().IsAlive()) DestroyNow(root->sceneObject());
    scene.loaded_ = false;
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == &scene; });
    // Compared before the erase, which frees the scene. If no ordinary scene remains, the front is
    // the persistent one and becomes active.
    bool wasActive = active_ == &scene;
    if (it != scenes_.end()) scenes_.erase(it);
    if (wasActive) active_ = scenes_.front().get();
    // Breaks reference cycles between destroyed objects.
    HandleTable::ReclaimAllDestroyed();
}

// The list that holds `t` now: its parent's children, or the roots of its scene. It goes by
// parent_, so callers must fetch the list before they change the parent or the scene.
std::vector<Transform*>& World::SiblingsOf(const Transform& t) {
    if (t.parent_ != nullptr) return t.parent_->children_;
    return t.sceneObject().scene_->roots_;
}

// Takes the object out of its old list, hooks it under the new parent, and then works out its
// activity again. Without a parent it becomes a root of the scene it is already in.
void World::Reparent(SceneObject& object, SceneObject* parent) {
    Transform& t = object.transform();
    std::vector<Transform*>& old = SiblingsOf(t);
    old.erase(std::remove(old.begin(), old.end(), &t), old.end());
    t.parent_ = parent ? &parent->transform() : nullptr;
    if (parent != nullptr) {
        parent->transform().children_.push_back(&t);
        // The whole subtree takes over the parent's scene, as the new parent may live in another
        // one.
        std::function<void(SceneObject&)> setScene = [&](SceneObject& o) {
            o.scene_ = parent->scene_;
            for (Transform* child : o.transform().children_) setScene(child->sceneObject());
        };
        setScene(object);
    } else {
        object.scene_->roots_.push_back(&t);
    }
    bool parentActive = parent == nullptr || parent->activeInHierarchy();
    object.UpdateActiveInHierarchy(parentActive);
}

void World::MoveToScene(SceneObject& root, Scene& scene) {
    Transform& t = root.transform();
    // Only roots stand in a scene's own list, so a child is detached from its parent before the
    // move.
    if (t.parent_ != nullptr) t.SetParent(nullptr, true);
    std::vector<Transform*>& old = SiblingsOf(t);
    old.erase(std::remove(old.begin(), old.end(), &t), old.end());
    std::function<void(SceneObject&)> setScene = [&](SceneObject& o) {
        o.scene_ = &scene;
        for (Transform* child : o.transform().children_) setScene(child->sceneObject());
    };
    setScene(root);
    scene.roots_.push_back(&t);
}

// Holds nest: after two calls it takes two ReleaseActivation calls before anything is activated.
void World::HoldActivation() { ++holdActivation_; }

void World::ReleaseActivation() {
    if (--holdActivation_ > 0) return;
    std::vector<Handle<SceneObject>> held;
    // Swapped out first, because the callbacks below may hold activation again and queue new
    // objects. An object can be in the list several times, since every held Enable adds its owner;
    // awoken_ and entered_ keep Enable from running Awake or OnEnable twice for that.
    held.swap(heldActivations_);
    for (const Handle<SceneObject>& o : held)
        if (o && o->activeInHierarchy()) Activate(*o);
}

void World::Activate(SceneObject& object) {
    if (holdActivation_ > 0) {
        heldActivations_.emplace_back(&object);
        return;
    }
    // Components first, then children: a parent's Awake runs before its children's.
    std::vector<Component*> components = object.components_;
    // Walks a copy, as a callback may add or remove components. The object's activity is tested
    // before each one: if the first component's Awake switches the object off, the rest are not
    // activated.
    for (Component* c : components)
        if (c->IsAlive() && object.activeInHierarchy_) Guard(c, "activation", [&] { c->OnHierarchyActivated(); });
    std::vector<Transform*> children = object.transform().children_;
    for (Transform* child : children) {
        SceneObject& o = child->sceneObject();
        if (o.IsAlive() && o.activeInHierarchy_) Activate(o);
    }
}

// Works down like Activate. Children whose own switch is off are passed over with their subtrees,
// since they were not active to begin with.
void World::Deactivate(SceneObject& object) {
    std::vector<Component*> components = object.components_;
    for (Component* c : components)
        if (c->IsAlive()) Guard(c, "deactivation", [&] { c->OnHierarchyDeactivated(); });
    std::vector<Transform*> children = object.transform().children_;
    for (Transform* child : children)
        if (child->sceneObject().IsAlive() && child->sceneObject().activeSelf_) Deactivate(child->sceneObject());
}

// Moves a behaviour through its states: awoken_ is set once for good, entered_ lasts from OnEnable
// to OnDisable, started_ is set by RunStarts, and listed_ says that the update steps call it. The
// flags are set before the callbacks, so a callback that enables its own behaviour again does not
// run twice.
void World::Enable(Behaviour& b) {
    if (holdActivation_ > 0) {
        // A scene or template is still being built: its objects are activated once all of them exist.
        heldActivations_.emplace_back(&b.sceneObject());
        return;
    }
    if (!b.awoken_) {
        // Awake runs once the object is active, whether or not the behaviour is enabled.
        b.awoken_ = true;
        Guard(&b, "Awake", [&] { b.Awake(); });
        // Awake may have destroyed the behaviour or switched its object off; OnEnable must then
        // not follow.
        if (!b.IsAlive() || !b.sceneObject().activeInHierarchy()) return;
    }
    if (!b.enabled_ || b.entered_) return;
    b.entered_ = true;
    Guard(&b, "OnEnable", [&] { b.OnEnable(); });
    if (!b.IsAlive() || !b.entered_) return;
    // A behaviour that has started before goes straight back to the update lists; a new one first
    // waits for its Start.
    if (b.started_) List(b);
    else pendingStarts_.emplace_back(&b);
}

void World::Disable(Behaviour& b) {
    if (!b.entered_) return;
    // Cleared before OnDisable runs, so a nested Disable returns at once. A Start still queued
    // stays in the queue, where RunStarts passes over it while entered_ is false.
    b.entered_ = false;
    Unlist(b);
    Guard(&b, "OnDisable", [&] { b.OnDisable(); });
}

void World::List(Behaviour& b) {
    // A Start that disables and enables its behaviour has listed it already.
    if (b.listed_) return;
    b.listed_ = true;
    // Steps already found to be unused are left out: once a class with just an Update has been
    // through the others, enabling it again adds it to updates_ alone.
    uint8_t unused = b.unusedSteps_;
    if (!(unused & Behaviour::kFixedUpdate)) fixedUpdates_.push_back(&b);
    if (!(unused & Behaviour::kUpdate)) updates_.push_back(&b);
    if (!(unused & Behaviour::kLateUpdate)) lateUpdates_.push_back(&b);
}

// Entries are set to null, not erased, because CallStep may be walking the same list by index; an
// erase would shift the rest and make it miss one.
void World::Unlist(Behaviour& b) {
    if (!b.listed_) return;
    b.listed_ = false;
    auto clear = [&](std::vector<Behaviour*>& list, bool& dirty) {
        for (Behaviour*& entry : list)
            if (entry == &b) {
                entry = nullptr;
                dirty = true;
            }
    };
    clear(fixedUpdates_, fixedDirty_);
    clear(updates_, updatesDirty_);
    clear(lateUpdates_, lateDirty_);
}

void World::Compact(std::vector<Behaviour*>& list) { list.erase(std::remove(list.begin(), list.end(), nullptr), list.end()); }

void World::RunStarts() {
    // Starts queued by a Start run in this same step, after the ones before them.
    for (size_t i = 0; i < pendingStarts_.size(); ++i) {
        // A copy of the handle, since a Start that enables others can make the vector grow and
        // move its elements.
        Handle<Behaviour> h = pendingStarts_[i];
        Behaviour* b = h.Alive();
        // Disabling and enabling a behaviour before its Start queues it twice; started_ lets the
        // second entry pass.
        if (b == nullptr || b->started_ || !b->entered_) continue;
        // Set before the call, so a Start that disables and enables its own behaviour reaches List
        // instead of queueing another Start.
        b->started_ = true;
        Guard(b, "Start", [&] { b->Start(); });
        if (b->IsAlive() && b->entered_) List(*b);
    }
    pendingStarts_.clear();
}

void World::CallStep(std::vector<Behaviour*>& list, Behaviour::Step step, void (Behaviour::*method)(),
                     const char* name) {
    bool& dirty = &list == &fixedUpdates_ ? fixedDirty_ : &list == &updates_ ? updatesDirty_ : lateDirty_;
    // The length is fixed at the beginning: behaviours listed during the step get their first call
    // in the next one. The loop also checks the current size, in case the list shrinks under it.
    size_t count = list.size();
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (b == nullptr) continue;
        Guard(b, name, [&] { (b->*method)(); });
        // A step the class does not override marks itself on its first call; drop it from the list for good.
        if (i < list.size() && list[i] == b && (b->unusedSteps_ & step)) {
            list[i] = nullptr;
            dirty = true;
        }
    }
    if (dirty) {
        // Nulls go once the walk is over, with the order kept: A, null, C becomes A, C.
        Compact(list);
        dirty = false;
    }
}

void World::RunFixedUpdates() { CallStep(fixedUpdates_, Behaviour::kFixedUpdate, &Behaviour::FixedUpdate, "FixedUpdate"); }
void World::RunUpdates() { CallStep(updates_, Behaviour::kUpdate, &Behaviour::Update, "Update"); }
void World::RunLateUpdates() { CallStep(lateUpdates_, Behaviour::kLateUpdate, &Behaviour::LateUpdate, "LateUpdate"); }

// At time 10 a delay of 2.5 is due at 12.5; a delay of zero or less goes to the next
// RunDeferredDestruction. The queues hold handles, so an object destroyed in the meantime is
// simply skipped.
void World::DestroyLater(Object& object, float delay) {
    if (delay > 0) delayed_.push_back({Time::time() + delay, Handle<Object>(&object)});
    else deferred_.emplace_back(&object);
}

void World::RunDeferredDestruction() {
    double now = Time::time();
    // The index stays put after an erase, because the next entry has moved into its place.
    for (size_t i = 0; i < delayed_.size();) {
        if (delayed_[i].due <= now) {
            deferred_.push_back(delayed_[i].object);
            delayed_.erase(delayed_.begin() + static_cast<ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // Destroying can queue more (OnDestroy destroying others); those go too.
    for (size_t i = 0; i < deferred_.size(); ++i)
        if (Object* o = deferred_[i].Alive()) DestroyNow(*o);
    deferred_.clear();
    // Comes after the clear, so the queue's own handles no longer refer to the objects just
    // destroyed.
    HandleTable::ReclaimUnreferenced();
}

// Sorts by type: a scene object goes with its whole subtree, a component leaves its owner, and
// anything else is just marked destroyed. An object already dead is ignored.
void World::DestroyNow(Object& object) {
    if (!object.IsAlive()) return;
    if (auto* o = dynamic_cast<SceneObject*>(&object)) {
        // An OnDestroy may destroy its own object again while DestroyTree is still at work on it.
        if (o->destroying_) return;
        DestroyTree(*o);
        return;
    }
    if (auto* c = dynamic_cast<Component*>(&object)) {
        if (dynamic_cast<Transform*>(c) != nullptr) {
            Log::Error("Destroying the transform component is not permitted; destroy the object instead: {}", c->Path());
            return;
        }
        DestroyComponent(*c);
        return;
    }
    HandleTable::MarkDestroyed(object.SlotIndex());
}

void World::DestroyComponent(Component& c) {
    Guard(&c, "OnDestroy", [&] { c.OnBeingDestroyed(); });
    // The callback may itself have destroyed the component, or the object that owns it.
    if (!c.IsAlive()) return;
    if (SceneObject* owner = c.owner_) {
        auto& list = owner->components_;
        list.erase(std::remove(list.begin(), list.end(), &c), list.end());
        owner->removedComponents_.push_back(&c);
    }
    HandleTable::MarkDestroyed(c.SlotIndex());
}

// Runs the OnDestroy callbacks of this object first, then handles each child completely, and marks
// this object and its components last, so children are destroyed while their parent is still
// alive.
void World::DestroyTree(SceneObject& o) {
    o.destroying_ = true;
    // Parent's components first, then children; memory goes when the last handle does.
    std::vector<Component*> components = o.components_;
    for (Component* c : components)
        if (c->IsAlive()) Guard(c, "OnDestroy", [&] { c->OnBeingDestroyed(); });
    // Each child removes itself from this object's list of children, so the walk needs a copy.
    std::vector<Transform*> children = o.transform().children_;
    for (Transform* child : children)
        if (child->sceneObject().IsAlive()) DestroyTree(child->sceneObject());
    if (o.transform_ != nullptr) {
        Transform& t = *o.transform_;
        // Fetched while parent_ is still set; once that is null, the lookup would lead to the
        // scene's roots instead.
        std::vector<Transform*>& siblings = SiblingsOf(t);
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &t), siblings.end());
        // The parent's memory may go before this object's, which a handle can keep readable: the dead object
        // leaves the hierarchy, its world values becoming its local ones.
        if (t.parent_ != nullptr) {
            // Read before parent_ is cleared, as world values depend on the parent. Under an
            // unrotated, unscaled parent at x = 10, a child at local x = 2 keeps 12.
            Vector3 position = t.position();
            Quaternion rotation = t.rotation();
            Vector3 scale = t.lossyScale();
            t.parent_ = nullptr;
            t.localPosition_ = position;
            t.localRotation_ = rotation;
            t.localScale_ = scale;
            t.dirty_ = true;
        }
    }
    // Goes through the current list, not the copy above, so components added during the callbacks
    // are marked too.
    for (Component* c : o.components_) HandleTable::MarkDestroyed(c->SlotIndex());
    HandleTable::MarkDestroyed(o.SlotIndex());
}

// Counts the error and logs it with the step and the source, as a path for components and scene
// objects or a name for others, followed by the type in brackets. The exception is thrown again
// locally because that is how its message can be read from an exception_ptr.
void World::ReportEscaped(const Object* source, const char* step, const std::exception_ptr& error) {
    ++errors_;
    std::string where = "(no object)";
    if (source != nullptr) {
        if (auto* c = dynamic_cast<const Component*>(source); c && c->owner_) where = c->Path();
        else if (auto* o = dynamic_cast<const SceneObject*>(source)) where = o->Path();
        else where = source->name;
        where += " [" + source->Type().FullName() + "]";
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Error("escaped error in {} of {}: {}", step, where, e.what());
    } catch (...) {
        Log::Error("escaped error in {} of {}: unknown exception", step, where);
    }
}

void World::Reset() {
    // Routines stop first, so that none goes on while its objects are being destroyed.
    Routines::StopAll();
    for (auto& scene : scenes_) {
        std::vector<Transform*> roots = scene->roots_;
        for (Transform* root : roots)
            if (root->sceneObject().IsAlive()) DestroyNow(root->sceneObject());
    }
    scenes_.clear();
    scenes_.push_back(std::make_unique<Scene>("Untitled"));
    scenes_.push_back(std::make_unique<Scene>("DontDestroyOnLoad"));
    active_ = scenes_.front().get();
    // Emptied after the destruction above, whose callbacks can still add entries. The handles go
    // with them before the final reclaim.
    pendingStarts_.clear();
    fixedUpdates_.clear();
    updates_.clear();
    lateUpdates_.clear();
    deferred_.clear();
    delayed_.clear();
    heldActivations_.clear();
    holdActivation_ = 0;
    errors_ = 0;
    HandleTable::ReclaimAllDestroyed();
}

std::vector<Handle<SceneObject>> Scene::GetRootGameObjects() const {
    std::vector<Handle<SceneObject>> out;
    for (Transform* t : roots_) out.emplace_back(&t->sceneObject());
    return out;
}

void AsyncOperation::Finish() {
    // Set before the callback, which thus sees a finished operation.
    progress_ = 1;
    done_ = true;
    if (completed) {
        // Called through a copy, so the callback can replace or clear `completed` without
        // destroying the function that is running.
        auto callback = completed;
        callback(*this);
    }
}

} // namespace garrison
