// The component look-ups and adds of scene objects and components, for native types and hot classes alike.

#include "engine/component.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "scripthost/bindings/component_instances.h"
#include "scripthost/bindings/redirect_bodies.h"
#include "scripthost/bindings/redirect_reading.h"
#include "scripthost/hot_behaviour_adapter.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace garrison::redirect {

// ---- Shared routines ------------------------------------------------------------------------------------------

bool IsSubclassOf(const HotType* base, const HotType* candidate) {
    if (base == nullptr) return false;
    for (const HotType* t = candidate; t != nullptr; t = t->Base())
        if (t == base) return true;
    return false;
}

MonoObject* NewHotInstance(ScriptDomain& domain, HotBehaviourAdapter& adapter, HotType& hotClass) {
    MonoObject* object = hotClass.NewUninitialised();
    adapter.SetILInstance(HotObjectValue(object));
    adapter.SetAppDomain(&domain);
    HotObject::SetNativeCounterpart(object, &adapter);
    adapter.ValueToHotInstance();
    return HotObjectOf(adapter.ILInstance()); // the restore ran managed code: read the object again
}

Value MatchAdapter(ScriptDomain& domain, HotBehaviourAdapter& adapter, HotType* type) {
    if (type == nullptr) return {};
    Value bound = adapter.ILInstance();
    if (MonoObject* object = HotObjectOf(bound))
        return IsSubclassOf(type, &HotObject::TypeOf(object)) ? bound : Value();
    if (adapter.dllBehaviourTypeName.empty()) return {};
    HotType* stored = domain.FindType(adapter.dllBehaviourTypeName);
    if (stored == nullptr || !stored->IsHot() || !IsSubclassOf(type, stored)) return {};
    NewHotInstance(domain, adapter, *stored);
    return adapter.ILInstance();
}

namespace {

bool IsNativeType(const HotType* type) {
    return type != nullptr && type->IsNative() && type->Native() != nullptr;
}

Value FirstMatch(ScriptDomain& domain, const std::vector<Handle<HotBehaviourAdapter>>& adapters, HotType* type) {
    for (const Handle<HotBehaviourAdapter>& adapter : adapters) {
        if (!adapter) continue;
        if (Value match = MatchAdapter(domain, *adapter, type); !match.IsVoid()) return match;
    }
    return {};
}

std::vector<Value> AllMatches(ScriptDomain& domain, const std::vector<Handle<HotBehaviourAdapter>>& adapters,
                              HotType* type) {
    std::vector<Value> matches;
    for (const Handle<HotBehaviourAdapter>& adapter : adapters) {
        if (!adapter) continue;
        if (Value match = MatchAdapter(domain, *adapter, type); !match.IsVoid()) matches.push_back(std::move(match));
    }
    return matches;
}

std::vector<Value> Values(const std::vector<Handle<Component>>& components) {
    std::vector<Value> out;
    out.reserve(components.size());
    for (const Handle<Component>& c : components)
        out.push_back(Value::OfHandle(c));
    return out;
}

Value ValueOf(const Handle<Component>& component) {
    return component ? Value::OfHandle(component) : Value();
}

} // namespace

Value GetComponentInstance(SceneObject* sceneObject, HotType* type, ScriptDomain& domain) {
    if (sceneObject == nullptr || !sceneObject->IsAlive()) return {};
    if (IsNativeType(type)) return ValueOf(sceneObject->GetComponent(*type->Native()));
    return FirstMatch(domain, sceneObject->GetComponents<HotBehaviourAdapter>(), type);
}

std::vector<Value> GetComponentsInstance(SceneObject& sceneObject, HotType* type, ScriptDomain& domain) {
    if (IsNativeType(type)) return Values(sceneObject.GetComponents(*type->Native()));
    return AllMatches(domain, sceneObject.GetComponents<HotBehaviourAdapter>(), type);
}

Value GetComponentInChildrenInstance(SceneObject& sceneObject, HotType* type, ScriptDomain& domain,
                                     bool includeInactive) {
    if (IsNativeType(type)) return ValueOf(sceneObject.GetComponentInChildren(*type->Native(), includeInactive));
    return FirstMatch(domain, sceneObject.GetComponentsInChildren<HotBehaviourAdapter>(includeInactive), type);
}

std::vector<Value> GetComponentsInChildrenInstance(SceneObject& sceneObject, HotType* type, ScriptDomain& domain,
                                                   bool includeInactive) {
    if (IsNativeType(type)) return Values(sceneObject.GetComponentsInChildren(*type->Native(), includeInactive));
    return AllMatches(domain, sceneObject.GetComponentsInChildren<HotBehaviourAdapter>(includeInactive), type);
}

Value GetComponentInParentInstance(SceneObject& sceneObject, HotType* type, ScriptDomain& domain) {
    if (IsNativeType(type)) return ValueOf(sceneObject.GetComponentInParent(*type->Native()));
    return FirstMatch(domain, sceneObject.GetComponentsInParent<HotBehaviourAdapter>(false), type);
}

std::vector<Value> GetComponentsInParentInstance(SceneObject& sceneObject, HotType* type, ScriptDomain& domain,
                                                 bool includeInactive) {
    if (IsNativeType(type)) return Values(sceneObject.GetComponentsInParent(*type->Native(), includeInactive));
    return AllMatches(domain, sceneObject.GetComponentsInParent<HotBehaviourAdapter>(includeInactive), type);
}

Value AddComponentInstance(ScriptDomain& domain, SceneObject& sceneObject, HotType* type) {
    if (IsNativeType(type)) return ValueOf(sceneObject.AddComponent(*type->Native()));
    if (type == nullptr) Fail(FailureKind::NullReference, "AddComponent: no type to add");
    if (type->Native() == nullptr)
        Fail(FailureKind::NullReference, "AddComponent: " + type->FullName() + " is not a behaviour");
    Handle<Component> added = sceneObject.AddComponent(*type->Native());
    auto* adapter = dynamic_cast<HotBehaviourAdapter*>(added ? added.Get() : nullptr);
    if (adapter == nullptr)
        Fail(FailureKind::NullReference, "AddComponent: " + type->FullName() + " is not a behaviour");
    MonoObject* object = type->NewUninitialised();
    Value bound = HotObjectValue(object); // holds the object while hot code runs below
    adapter->SetILInstance(bound);
    adapter->SetAppDomain(&domain);
    HotObject::SetNativeCounterpart(object, adapter);
    Handle<HotBehaviourAdapter> keep(adapter); // the hot creation step may destroy it
    adapter->Awake();
    // The engine's enable step ran before the object was bound, or, on an inactive object, has yet to run and
    // will find it bound: make up for the first case only, so that the hot OnEnable never runs twice.
    if (keep && adapter->isActiveAndEnabled()) adapter->OnEnable();
    return bound;
}

// ---- Reading the calls ----------------------------------------------------------------------------------------

namespace {

enum class Receiver : uint8_t {
    SceneObject, // a live scene object
    Component,   // a live component, or a hot object bound to a live adapter
    Any,         // the two generic single look-ups: a scene object (a destroyed one answers none), a component
                 // or a hot object
};
enum class TypeFrom : uint8_t { Generic, TypeObject, TypeName };
enum class Range : uint8_t { Own, Children, Parents };
constexpr int kFlagClear = -1;

// The scene object a call works on; null only for a destroyed scene object reached through Receiver::Any.
SceneObject* ReceiverObject(const RedirectCall& call, Receiver kind) {
    MonoObject* self = call.receiver;
    if (self == nullptr) Fail(FailureKind::NullReference, "the receiver is null");
    if (IsHotInstance(self)) {
        Object* native = LiveNative(self);
        auto* component =
            kind == Receiver::Component ? dynamic_cast<HotBehaviourAdapter*>(native) : dynamic_cast<Component*>(native);
        if (component == nullptr || kind == Receiver::SceneObject)
            Fail(FailureKind::NullReference, "the receiver's hot object is bound to no live behaviour");
        return &component->sceneObject();
    }
    Object* native = HotObject::NativeCounterpart(self);
    if (kind != Receiver::Component) {
        if (auto* so = dynamic_cast<SceneObject*>(native)) {
            if (so->IsAlive()) return so;
            if (kind == Receiver::Any) return nullptr;
            Fail(FailureKind::NullReference, "the scene object has been destroyed");
        }
        if (kind == Receiver::SceneObject) Fail(FailureKind::NullReference, "the receiver is not a scene object");
    }
    auto* component = dynamic_cast<Component*>(native);
    if (component == nullptr || !component->IsAlive())
        Fail(FailureKind::NullReference, "the receiver is not a live component");
    return &component->sceneObject();
}

// Arguments after the receiver: [type] [flag] [list], the type only when it is not generic.
struct Reading {
    SceneObject* sceneObject = nullptr;
    HotType* type = nullptr;
    bool includeInactive = false;
    size_t next = 0; // the next argument
};

Reading Read(const RedirectCall& call, Receiver receiver, TypeFrom from, int flagArg) {
    Reading r;
    r.sceneObject = ReceiverObject(call, receiver);
    switch (from) {
    case TypeFrom::Generic:
        r.type = GenericArgument(call);
        break;
    case TypeFrom::TypeObject:
        r.type = &TypeArgument(call.domain, Arg(call, r.next++));
        break;
    case TypeFrom::TypeName: {
        std::optional<std::string> name = TextArgument(Arg(call, r.next++));
        r.type = name ? call.domain.FindType(*name) : nullptr;
        if (r.type == nullptr) Fail(FailureKind::KeyNotFound, (name ? *name : "null") + " is not a loaded type");
        break;
    }
    }
    if (flagArg != kFlagClear) r.includeInactive = FlagArgument(Arg(call, r.next++));
    return r;
}

// The element class of an array answer: T itself for the generic forms, the contract's Component for the forms
// by type object, whose C# result is Component[].
HotType& ElementOf(const RedirectCall& call, TypeFrom from, HotType* type) {
    if (from == TypeFrom::Generic && type != nullptr) return *type;
    HotType* component = call.domain.NativeType(ClassType<Component>());
    if (component == nullptr) Fail(FailureKind::General, "the contract has no Component class");
    return *component;
}

MonoObject* One(const RedirectCall& call, Receiver receiver, TypeFrom from, Range range, int flagArg) {
    Reading r = Read(call, receiver, from, flagArg);
    if (r.sceneObject == nullptr) return nullptr; // a destroyed scene object through a generic single look-up
    switch (range) {
    case Range::Own:
        return Managed(GetComponentInstance(r.sceneObject, r.type, call.domain));
    case Range::Children:
        return Managed(GetComponentInChildrenInstance(*r.sceneObject, r.type, call.domain, r.includeInactive));
    case Range::Parents:
        return Managed(GetComponentInParentInstance(*r.sceneObject, r.type, call.domain));
    }
    return nullptr;
}

std::vector<Value> Matches(const Reading& r, ScriptDomain& domain, Range range) {
    switch (range) {
    case Range::Own:
        return GetComponentsInstance(*r.sceneObject, r.type, domain);
    case Range::Children:
        return GetComponentsInChildrenInstance(*r.sceneObject, r.type, domain, r.includeInactive);
    case Range::Parents:
        return GetComponentsInParentInstance(*r.sceneObject, r.type, domain, r.includeInactive);
    }
    return {};
}

MonoObject* All(const RedirectCall& call, Receiver receiver, TypeFrom from, Range range, int flagArg) {
    Reading r = Read(call, receiver, from, flagArg);
    std::vector<Value> found = Matches(r, call.domain, range);
    return ArrayOf(ElementOf(call, from, r.type), found);
}

// The caller's list, cleared and filled through its non-generic list interface, which converts each item to
// the list's element type.
void Refill(ScriptDomain& domain, MonoObject* list, const std::vector<Value>& items) {
    static MonoClass* const listInterface = mono_class_from_name(mono_get_corlib(), "System.Collections", "IList");
    if (list == nullptr || mono_object_isinst(list, listInterface) == nullptr)
        Fail(FailureKind::NullReference, "the result list is not a list");
    static MonoMethod* const clear = mono_class_get_method_from_name(listInterface, "Clear", 0);
    static MonoMethod* const add = mono_class_get_method_from_name(listInterface, "Add", 1);
    domain.Invoke(mono_object_get_virtual_method(list, clear), list, nullptr);
    MonoMethod* addOfList = mono_object_get_virtual_method(list, add);
    for (const Value& item : items) {
        MonoObject* managed = Managed(item);
        void* args[] = {managed};
        domain.Invoke(addOfList, list, args);
    }
}

// The list forms fill the caller's list and answer nothing. The engine fills a list by the same rules as its
// array answer, so the native path refills the list with that answer too.
MonoObject* IntoList(const RedirectCall& call, Receiver receiver, TypeFrom from, Range range, int flagArg) {
    Reading r = Read(call, receiver, from, flagArg);
    MonoObject* list = Arg(call, r.next);
    if (list == nullptr) Fail(FailureKind::NullReference, "the result list is null");
    Refill(call.domain, list, Matches(r, call.domain, range));
    return nullptr;
}

MonoObject* Add(const RedirectCall& call, TypeFrom from) {
    Reading r = Read(call, Receiver::SceneObject, from, kFlagClear);
    if (from == TypeFrom::Generic && call.genericArgs.size() != 1) return nullptr;
    return Managed(AddComponentInstance(call.domain, *r.sceneObject, r.type));
}

constexpr Receiver kScene = Receiver::SceneObject;
constexpr Receiver kComp = Receiver::Component;
constexpr Receiver kAny = Receiver::Any;
constexpr TypeFrom kGen = TypeFrom::Generic;
constexpr TypeFrom kTyp = TypeFrom::TypeObject;
constexpr TypeFrom kName = TypeFrom::TypeName;
constexpr Range kOwn = Range::Own;
constexpr Range kKids = Range::Children;
constexpr Range kUp = Range::Parents;
constexpr int kFlag = 0; // the include-inactive flag is an argument

} // namespace

// ---- Scene-object bodies --------------------------------------------------------------------------------------
#define BODY(name) MonoObject* name(const RedirectCall& call, void*)

BODY(AddComponent_Generic) {
    return Add(call, kGen);
}
BODY(AddComponent_Type) {
    return Add(call, kTyp);
}
BODY(GetComponent_Generic) {
    return One(call, kAny, kGen, kOwn, kFlagClear);
}
BODY(GetComponent_Type) {
    return One(call, kScene, kTyp, kOwn, kFlagClear);
}
BODY(GetComponent_TypeName) {
    return One(call, kScene, kName, kOwn, kFlagClear);
}
BODY(GetComponents_GenericAndResult) {
    return IntoList(call, kScene, kGen, kOwn, kFlagClear);
}
BODY(GetComponents_Generic) {
    return All(call, kScene, kGen, kOwn, kFlagClear);
}
BODY(GetComponents_TypeAndResult) {
    return IntoList(call, kScene, kTyp, kOwn, kFlagClear);
}
BODY(GetComponents_Type) {
    return All(call, kScene, kTyp, kOwn, kFlagClear);
}
BODY(GetComponentInChildren_GenericAndActive) {
    return One(call, kScene, kGen, kKids, kFlag);
}
BODY(GetComponentInChildren_Generic) {
    return One(call, kScene, kGen, kKids, kFlagClear);
}
BODY(GetComponentInChildren_TypeAndActive) {
    return One(call, kScene, kTyp, kKids, kFlag);
}
BODY(GetComponentInChildren_Type) {
    return One(call, kScene, kTyp, kKids, kFlagClear);
}
BODY(GetComponentInParent_Generic) {
    return One(call, kScene, kGen, kUp, kFlagClear);
}
BODY(GetComponentInParent_Type) {
    return One(call, kScene, kTyp, kUp, kFlagClear);
}
BODY(GetComponentsInChildren_GenericAndActive) {
    return All(call, kScene, kGen, kKids, kFlag);
}
BODY(GetComponentsInChildren_GAResult) {
    return IntoList(call, kScene, kGen, kKids, kFlag);
}
BODY(GetComponentsInChildren_GResult) {
    return IntoList(call, kScene, kGen, kKids, kFlagClear);
}
BODY(GetComponentsInChildren_Generic) {
    return All(call, kScene, kGen, kKids, kFlagClear);
}
BODY(GetComponentsInChildren_TypeAndActive) {
    return All(call, kScene, kTyp, kKids, kFlag);
}
BODY(GetComponentsInChildren_Type) {
    return All(call, kScene, kTyp, kKids, kFlagClear);
}
BODY(GetComponentsInParent_GenericAndActive) {
    return All(call, kScene, kGen, kUp, kFlag);
}
BODY(GetComponentsInParent_GAResult) {
    return IntoList(call, kScene, kGen, kUp, kFlag);
}
BODY(GetComponentsInParent_Generic) {
    return All(call, kScene, kGen, kUp, kFlagClear);
}
BODY(GetComponentsInParent_TypeAndActive) {
    return All(call, kScene, kTyp, kUp, kFlag);
}
BODY(GetComponentsInParent_Type) {
    return All(call, kScene, kTyp, kUp, kFlagClear);
}

// ---- Component bodies: the same on the receiver's scene object ------------------------------------------------

BODY(Component_GetComponent_Generic) {
    return One(call, kAny, kGen, kOwn, kFlagClear);
}
BODY(Component_GetComponent_Type) {
    return One(call, kComp, kTyp, kOwn, kFlagClear);
}
BODY(Component_GetComponent_TypeName) {
    return One(call, kComp, kName, kOwn, kFlagClear);
}
BODY(Component_GetComponents_GenericAndResult) {
    return IntoList(call, kComp, kGen, kOwn, kFlagClear);
}
BODY(Component_GetComponents_Generic) {
    return All(call, kComp, kGen, kOwn, kFlagClear);
}
BODY(Component_GetComponents_TypeAndResult) {
    return IntoList(call, kComp, kTyp, kOwn, kFlagClear);
}
BODY(Component_GetComponents_Type) {
    return All(call, kComp, kTyp, kOwn, kFlagClear);
}
BODY(Component_GetComponentInChildren_GenericAndActive) {
    return One(call, kComp, kGen, kKids, kFlag);
}
BODY(Component_GetComponentInChildren_Generic) {
    return One(call, kComp, kGen, kKids, kFlagClear);
}
BODY(Component_GetComponentInChildren_TypeAndActive) {
    return One(call, kComp, kTyp, kKids, kFlag);
}
BODY(Component_GetComponentInChildren_Type) {
    return One(call, kComp, kTyp, kKids, kFlagClear);
}
BODY(Component_GetComponentInParent_Generic) {
    return One(call, kComp, kGen, kUp, kFlagClear);
}
BODY(Component_GetComponentInParent_Type) {
    return One(call, kComp, kTyp, kUp, kFlagClear);
}
BODY(Component_GetComponentsInChildren_GenericAndActive) {
    return All(call, kComp, kGen, kKids, kFlag);
}
BODY(Component_GetComponentsInChildren_GAResult) {
    return IntoList(call, kComp, kGen, kKids, kFlag);
}
BODY(Component_GetComponentsInChildren_GResult) {
    return IntoList(call, kComp, kGen, kKids, kFlagClear);
}
BODY(Component_GetComponentsInChildren_Generic) {
    return All(call, kComp, kGen, kKids, kFlagClear);
}
BODY(Component_GetComponentsInChildren_TypeAndActive) {
    return All(call, kComp, kTyp, kKids, kFlag);
}
BODY(Component_GetComponentsInChildren_Type) {
    return All(call, kComp, kTyp, kKids, kFlagClear);
}
BODY(Component_GetComponentsInParent_GenericAndActive) {
    return All(call, kComp, kGen, kUp, kFlag);
}
BODY(Component_GetComponentsInParent_GAResult) {
    return IntoList(call, kComp, kGen, kUp, kFlag);
}
BODY(Component_GetComponentsInParent_Generic) {
    return All(call, kComp, kGen, kUp, kFlagClear);
}
BODY(Component_GetComponentsInParent_TypeAndActive) {
    return All(call, kComp, kTyp, kUp, kFlag);
}
BODY(Component_GetComponentsInParent_Type) {
    return All(call, kComp, kTyp, kUp, kFlagClear);
}

#undef BODY

} // namespace garrison::redirect
