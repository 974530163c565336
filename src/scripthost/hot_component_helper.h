#pragma once
// HotComponenetHelper adds, finds and destroys behaviour adapters by hot class; Extensions gives hot code a
// component look-up that understands hot classes.

#include "engine/handle.h"
#include "engine/value.h"

#include <string_view>

namespace garrison {

class Component;
class HotBehaviourAdapter;
class HotType;
class SceneObject;

class HotComponenetHelper {
public:
    // The first adapter (component order) whose stored class name is exactly `classFullName`.
    static Handle<HotBehaviourAdapter> GetComponent(SceneObject& object, std::string_view classFullName);
    // The first adapter whose bound hot object is of exactly `hotClass` (derived classes do not match).
    static Handle<HotBehaviourAdapter> GetComponent(SceneObject& object, const HotType& hotClass);
    // Destroys every adapter whose stored class name is `classFullName`.
    static void DestroyComponent(SceneObject& object, std::string_view classFullName);
    // A new adapter bound to a new hot object of that class (its constructor not run), woken and enabled by
    // hand; null when the current domain does not list the class, an invalid-cast failure when it is no hot
    // behaviour class. Its stored class name stays empty.
    static Handle<HotBehaviourAdapter> AddComponent(SceneObject& object, std::string_view fullName);
};

class Extensions {
public:
    // `sub` or one of its bases is `baseType`; false for no sub.
    static bool IsSubclassOf(const HotType& baseType, const HotType* sub);
    // For a hot class: the hot object of the first adapter whose class is it or derives from it, binding a
    // stored but unbound adapter on the way; for a wrapped native type, or no type, the engine's look-up.
    // Void when nothing matches.
    static Value _GetComponent(SceneObject& object, const HotType* type);
    static Value _GetComponent(const Component& component, const HotType* type);
    // The same by the loaded-type map's name; a name it does not list is a key-not-found failure.
    static Value _GetComponent(SceneObject& object, std::string_view fullName);
    static Value _GetComponent(const Component& component, std::string_view fullName);
};

} // namespace garrison
