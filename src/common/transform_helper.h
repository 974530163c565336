#pragma once
// TransformHelper: finding descendants and ancestors of scene objects. A missing transform or object gives
// a null handle. Main thread.

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

#include <string>

namespace garrison {

class TransformHelper {
public:
    // The engine's direct look-up of a name or path under `trans`, then a depth-first search through the
    // children in index order.
    static Handle<SceneObject> FindChild(Handle<Transform> trans, const std::string& childName);

    template <class T>
    static Handle<T> FindChild(Handle<SceneObject> go, const std::string& childName) {
        return go ? FindChild<T>(Handle<Transform>(&go->transform()), childName) : Handle<T>();
    }
    template <class T>
    static Handle<T> FindChild(Handle<Transform> trans, const std::string& childName) {
        Handle<SceneObject> found = FindChild(trans, childName);
        return found ? found->GetComponent<T>() : Handle<T>();
    }

    // The first component T on `trans` or one of its ancestors.
    template <class T>
    static Handle<T> FindParent(Handle<Transform> trans) {
        for (Transform* t = trans ? trans.Get() : nullptr; t != nullptr; t = t->parent())
            if (Handle<T> found = t->GetComponent<T>()) return found;
        return {};
    }
    // Component T of the first of `trans` and its ancestors named `name` or `name` + "(Clone)"; the walk stops
    // at that object even when it has no T.
    template <class T>
    static Handle<T> FindParent(Handle<Transform> trans, const std::string& name) {
        Transform* named = FindNamedAncestor(trans, name);
        return named ? named->GetComponent<T>() : Handle<T>();
    }

private:
    static Transform* FindNamedAncestor(Handle<Transform> trans, const std::string& name);
};

} // namespace garrison
