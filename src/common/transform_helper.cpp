/*
 * Searches the transform tree downwards for a name or path, and upwards for a name or a component.
 * C++ callers get typed components through the header's templates; the reflected forms repeat that
 * logic with the component type given as a string. The upward walks start at the given transform
 * itself, and the one by name also accepts the clone ending, so an instance answers to its
 * template's name.
 */
#include "common/transform_helper.h"

#include "engine/reflect.h"

namespace garrison {

namespace {
constexpr std::string_view kCloneSuffix = "(Clone)";

bool IsNamed(const std::string& objectName, const std::string& name) {
    // The length test leaves no room between name and ending: "Panel" matches "Panel(Clone)", 5 +
    // 7 = 12 characters, but not "Panel2(Clone)".
    return objectName == name || (objectName.size() == name.size() + kCloneSuffix.size() &&
                                  objectName.starts_with(name) && objectName.ends_with(kCloneSuffix));
}
// The first of `trans` and its ancestors named `name` or `name` + "(Clone)".
Transform* NamedAncestor(Handle<Transform> trans, const std::string& name) {
    for (Transform* t = trans ? trans.Get() : nullptr; t != nullptr; t = t->parent())
        if (IsNamed(t->sceneObject().name, name)) return t;
    return nullptr;
}
} // namespace

Handle<SceneObject> TransformHelper::FindChild(Handle<Transform> trans, const std::string& childName) {
    if (!trans) return {};
    // Tried before any recursion, so a direct child of that name wins over a deeper one under an
    // earlier sibling.
    if (Transform* direct = trans->Find(childName)) return direct->sceneObjectHandle();
    for (Transform* child : trans->Children())
        if (Handle<SceneObject> found = FindChild(Handle<Transform>(child), childName)) return found;
    return {};
}

// Gives the header's FindParent template access to NamedAncestor, which is local to this file.
Transform* TransformHelper::FindNamedAncestor(Handle<Transform> trans, const std::string& name) {
    return NamedAncestor(trans, name);
}

GARRISON_REFLECT(TransformHelper) {
    r.Static("FindChild",
             static_cast<Handle<SceneObject> (*)(Handle<Transform>, const std::string&)>(&TransformHelper::FindChild));
    // The generic forms take the component type's name last, as the engine's own GetComponent does.
    r.Static("FindChild", [](Handle<SceneObject> go, std::string childName, std::string t) {
        Handle<SceneObject> found =
            go ? TransformHelper::FindChild(Handle<Transform>(&go->transform()), childName) : Handle<SceneObject>();
        return found ? found->GetComponent(t) : Handle<Component>();
    });
    r.Static("FindChild", [](Handle<Transform> trans, std::string childName, std::string t) {
        Handle<SceneObject> found = TransformHelper::FindChild(trans, childName);
        return found ? found->GetComponent(t) : Handle<Component>();
    });
    // Objects without the component are passed over until one has it or the root is behind; the
    // named form below looks at one object only.
    r.Static("FindParent", [](Handle<Transform> trans, std::string t) {
        for (Transform* at = trans ? trans.Get() : nullptr; at != nullptr; at = at->parent())
            if (Handle<Component> found = at->sceneObject().GetComponent(t)) return found;
        return Handle<Component>();
    });
    r.Static("FindParent", [](Handle<Transform> trans, std::string name, std::string t) {
        Transform* named = NamedAncestor(trans, name);
        return named ? named->sceneObject().GetComponent(t) : Handle<Component>();
    });
}

} // namespace garrison
