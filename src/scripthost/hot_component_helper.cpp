/*
 * Finds, adds and destroys behaviour adapters on a scene object and looks up components by hot
 * class. An adapter is matched by the class name it stores or by the class of its bound object,
 * and the two can give different answers: one made by AddComponent has an object but no stored
 * name. The _GetComponent overloads all end in the one that takes a scene object and a class,
 * which may bind an adapter while it searches.
 */
#include "scripthost/hot_component_helper.h"

#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "scripthost/hot_behaviour_adapter.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"
#include "scripthost/script_host_manager.h"

namespace garrison {
namespace {

HotType* BoundClass(const HotBehaviourAdapter& adapter) {
    MonoObject* object = HotObjectOf(adapter.ILInstance());
    return object ? &HotObject::TypeOf(object) : nullptr;
}

std::vector<Handle<HotBehaviourAdapter>> AdaptersOn(SceneObject& object) {
    return object.GetComponents<HotBehaviourAdapter>();
}

} // namespace

Handle<HotBehaviourAdapter> HotComponenetHelper::GetComponent(SceneObject& object, std::string_view classFullName) {
    for (Handle<HotBehaviourAdapter>& adapter : AdaptersOn(object))
        if (adapter->dllBehaviourTypeName == classFullName) return adapter;
    return {};
}

// Goes by the bound object, so it finds adapters made by AddComponent and passes over those not
// bound yet.
Handle<HotBehaviourAdapter> HotComponenetHelper::GetComponent(SceneObject& object, const HotType& hotClass) {
    for (Handle<HotBehaviourAdapter>& adapter : AdaptersOn(object))
        if (BoundClass(*adapter) == &hotClass) return adapter;
    return {};
}

void HotComponenetHelper::DestroyComponent(SceneObject& object, std::string_view classFullName) {
    // AdaptersOn returns a separate vector, so destroying a component does not disturb the loop.
    for (Handle<HotBehaviourAdapter>& adapter : AdaptersOn(object))
        if (adapter->dllBehaviourTypeName == classFullName) Destroy(adapter.Raw());
}

Handle<HotBehaviourAdapter> HotComponenetHelper::AddComponent(SceneObject& object, std::string_view fullName) {
    ScriptDomain* domain = ScriptHostManager::appdomain();
    HotType* type = domain ? domain->FindType(fullName) : nullptr;
    if (type == nullptr) return {};
    // Only a hot behaviour class may stand behind an adapter: a native type's wrapper bound to it would make
    // the adapter look like that native class to the game code.
    if (!type->IsBehaviour())
        Fail(FailureKind::InvalidCast, std::string(fullName) + " is no behaviour class of the game assembly");
    MonoObject* hot = type->NewUninitialised();
    Handle<HotBehaviourAdapter> adapter = object.AddComponent<HotBehaviourAdapter>();
    if (!adapter) return {};
    // Object, domain and back link are set before Awake. With instance_ filled, EnsureBound does
    // not call Bind, which would fail for lack of a stored name, and hot Awake can already reach
    // its adapter.
    adapter->SetILInstance(HotObjectValue(hot));
    adapter->SetAppDomain(domain);
    HotObject::SetNativeCounterpart(hot, adapter.Raw());
    adapter->Awake();
    // On an inactive object the engine's own enable step runs at activation and finds it bound.
    if (adapter && adapter->isActiveAndEnabled()) adapter->OnEnable();
    return adapter;
}

// The walk starts at sub itself, so a class counts as its own subclass. Classes are compared by
// address.
bool Extensions::IsSubclassOf(const HotType& baseType, const HotType* sub) {
    for (const HotType* t = sub; t != nullptr; t = t->Base())
        if (t == &baseType) return true;
    return false;
}

Value Extensions::_GetComponent(SceneObject& object, const HotType* type) {
    if (type == nullptr) return Value();
    if (!type->IsHot()) {
        if (type->Native() == nullptr) return Value();
        Handle<Component> found = object.GetComponent(*type->Native());
        return found ? Value::OfObject(found.Raw()) : Value();
    }
    ScriptDomain& domain = type->Domain();
    for (Handle<HotBehaviourAdapter>& adapter : AdaptersOn(object)) {
        // A bound adapter is judged by its object alone; its stored name is not looked at.
        if (HotType* bound = BoundClass(*adapter)) {
            if (IsSubclassOf(*type, bound)) return adapter->ILInstance();
            continue;
        }
        // The stored class is tested before EnsureBound, so that a search binds only an adapter
        // that matches. The name is looked up in the requested type's own domain because
        // IsSubclassOf compares addresses.
        HotType* stored =
            adapter->dllBehaviourTypeName.empty() ? nullptr : domain.FindType(adapter->dllBehaviourTypeName);
        if (stored != nullptr && stored->IsHot() && IsSubclassOf(*type, stored) && adapter->EnsureBound())
            return adapter->ILInstance();
    }
    return Value();
}

Value Extensions::_GetComponent(const Component& component, const HotType* type) {
    return _GetComponent(component.sceneObject(), type);
}

Value Extensions::_GetComponent(SceneObject& object, std::string_view fullName) {
    ScriptDomain* domain = ScriptDomain::Current();
    HotType* type = domain ? domain->FindType(fullName) : nullptr;
    // Also reached when there is no current domain. AddComponent, by contrast, returns null for an
    // unlisted name.
    if (type == nullptr) Fail(FailureKind::KeyNotFound, "the script domain lists no type " + std::string(fullName));
    return _GetComponent(object, type);
}

Value Extensions::_GetComponent(const Component& component, std::string_view fullName) {
    return _GetComponent(component.sceneObject(), fullName);
}

} // namespace garrison
