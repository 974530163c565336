// Typed resource loads of the engine's resource folder and of HotResources. A native type loads as the engine
// or HotResources loads it. A hot behaviour class loads the template at the path and answers the hot object of
// its adapter for that class: the one already bound, or one bound there on demand. Unlike the component
// look-ups these match the stored class name exactly (no base classes) and restore no stored fields.
//
// Main thread only.

#include "common/resources/hot_resources.h"
#include "engine/content/template.h"
#include "engine/log.h"
#include "engine/platform/resources.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "scripthost/bindings/redirect_bodies.h"
#include "scripthost/bindings/redirect_reading.h"
#include "scripthost/hot_behaviour_adapter.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/managed_ref.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace garrison::redirect {
namespace {

constexpr const char* kNoAsyncHotLoad = "不支持 dll热更类型的异步加载,请使用主工程类型进行异步加载";

bool IsNativeType(const HotType* type) {
    return type != nullptr && type->IsNative() && type->Native() != nullptr;
}

bool Matches(const HotBehaviourAdapter& adapter, const HotType* type) {
    return type != nullptr && adapter.dllBehaviourTypeName == type->FullName();
}

// Binding on demand: fields at their defaults, no constructor, no stored records restored, no engine steps.
Value BindOnDemand(ScriptDomain& domain, HotBehaviourAdapter& adapter, HotType& type) {
    MonoObject* object = type.NewUninitialised();
    adapter.SetILInstance(HotObjectValue(object));
    HotObject::SetNativeCounterpart(object, &adapter);
    adapter.SetAppDomain(&domain);
    return adapter.ILInstance();
}

// The adapter's hot object, binding it when unbound.
Value HotObjectOfAdapter(ScriptDomain& domain, HotBehaviourAdapter& adapter, HotType& type) {
    Value bound = adapter.ILInstance();
    return HotObjectOf(bound) != nullptr ? bound : BindOnDemand(domain, adapter, type);
}

// A template asset is a document, not objects. The hot classes on it are answered from one inactive instance
// of it kept for as long as the template asset lives (its behaviours never wake), so that a second load finds
// the adapters it bound before.
struct Prototype {
    std::weak_ptr<Template> source;
    Handle<SceneObject> object;
};

Handle<SceneObject>& PrototypeHolderHandle() {
    static Handle<SceneObject>& holder = *new Handle<SceneObject>(); // outlives the world at exit
    return holder;
}

SceneObject& PrototypeHolder() {
    Handle<SceneObject>& holder = PrototypeHolderHandle();
    if (!holder) {
        holder = SceneObject::Create("HotTemplatePrototypes");
        holder->SetActive(false);
        DontDestroyOnLoad(*holder);
    }
    return *holder;
}

SceneObject* PrototypeOf(const std::shared_ptr<Template>& source) {
    static std::vector<Prototype>& prototypes = *new std::vector<Prototype>(); // outlives the world at exit
    std::erase_if(prototypes, [](const Prototype& p) {
        if (!p.source.expired()) return !p.object;
        if (p.object) Destroy(p.object.Get()); // the asset is gone: so are the hot objects loaded from it
        return true;
    });
    for (const Prototype& p : prototypes)
        if (p.source.lock() == source) return p.object.Get();
    Handle<SceneObject> object = Instantiate(*source, &PrototypeHolder().transform());
    object->name = source->name(); // it stands for the asset itself, not for a copy
    prototypes.push_back({source, object});
    return object.Get();
}

// The scene object standing for a template asset (or the scene object itself); null for other assets.
SceneObject* TemplateOf(const Value& asset) {
    if (asset.IsVoid() || asset.IsNull()) return nullptr;
    if (asset.Type() == &ClassType<Template>()) {
        auto source = FromValue<std::shared_ptr<Template>>(asset);
        return source ? PrototypeOf(source) : nullptr;
    }
    auto* so = dynamic_cast<SceneObject*>(asset.AsObject());
    return so != nullptr && so->IsAlive() ? so : nullptr;
}

// An asset that stands for a hot object (an adapter with one bound): that hot object; void otherwise.
Value StandsFor(const Value& asset) {
    if (asset.IsVoid() || asset.IsNull()) return {};
    auto* adapter = dynamic_cast<HotBehaviourAdapter*>(asset.AsObject());
    return adapter != nullptr && HotObjectOf(adapter->ILInstance()) != nullptr ? adapter->ILInstance() : Value();
}

// The first adapter of the template that matches, bound when needed; void when none does.
Value FirstOnTemplate(ScriptDomain& domain, SceneObject& prefab, HotType* type) {
    for (const Handle<HotBehaviourAdapter>& adapter : prefab.GetComponents<HotBehaviourAdapter>())
        if (adapter && Matches(*adapter, type)) return HotObjectOfAdapter(domain, *adapter, *type);
    return {};
}

MonoClass* ElementClass(HotType* type) {
    return type != nullptr ? type->Class() : mono_get_object_class();
}

// ---- The six loading routines ---------------------------------------------------------------------------------

MonoObject* Resources_Load(const std::string& path, HotType* type, ScriptDomain& domain) {
    if (IsNativeType(type)) return Managed(Resources::Load(path, *type->Native()));
    Value asset = Resources::Load(path);
    if (SceneObject* prefab = TemplateOf(asset)) {
        // Every matching unbound adapter before the first bound one is bound; the answer is the first bound
        // match or else the object bound last.
        Value last;
        for (const Handle<HotBehaviourAdapter>& adapter : prefab->GetComponents<HotBehaviourAdapter>()) {
            if (!adapter || !Matches(*adapter, type)) continue;
            if (HotObjectOf(adapter->ILInstance()) != nullptr) return Managed(adapter->ILInstance());
            last = BindOnDemand(domain, *adapter, *type);
        }
        return Managed(last);
    }
    Value hot = StandsFor(asset);
    if (hot.IsVoid()) Fail(FailureKind::NullReference, "Resources.Load: no template or hot object at " + path);
    return Managed(hot);
}

MonoObject* Resources_LoadAsync(const std::string& path, HotType* type) {
    if (IsNativeType(type)) return Managed(ToValue(Resources::LoadAsync(path, type->Native())));
    Log::Error("{}", kNoAsyncHotLoad);
    return nullptr;
}

MonoObject* Resources_LoadAll(const std::string& path, HotType* type, ScriptDomain& domain) {
    if (IsNativeType(type)) return ArrayOf(*type, Resources::LoadAll(path, *type->Native()));
    std::vector<Value> found;
    for (const Value& asset : Resources::LoadAll(path)) {
        if (SceneObject* prefab = TemplateOf(asset)) {
            for (const Handle<HotBehaviourAdapter>& adapter : prefab->GetComponents<HotBehaviourAdapter>())
                if (adapter && Matches(*adapter, type)) found.push_back(HotObjectOfAdapter(domain, *adapter, *type));
            continue;
        }
        Value hot = StandsFor(asset);
        if (hot.IsVoid())
            Fail(FailureKind::NullReference,
                 "Resources.LoadAll: an asset under " + path + " is neither a template nor a hot object");
        found.push_back(std::move(hot));
    }
    return ArrayOf(ElementClass(type), found);
}

MonoObject* HotResources_Load(const std::string& path, HotType* type, ScriptDomain& domain) {
    if (IsNativeType(type)) return Managed(HotResources::Load(path, *type->Native()));
    SceneObject* prefab = TemplateOf(HotResources::Load(path, ClassType<Template>()));
    if (prefab == nullptr) Fail(FailureKind::NullReference, "HotResources.Load: no template at " + path);
    return Managed(FirstOnTemplate(domain, *prefab, type));
}

MonoObject* HotResources_LoadAll(const std::string& path, HotType* type, ScriptDomain& domain) {
    if (IsNativeType(type)) return ArrayOf(*type, HotResources::LoadAll(path, *type->Native()));
    std::vector<Value> found;
    for (const Value& asset : HotResources::LoadAll(path, ClassType<Template>()))
        if (SceneObject* prefab = TemplateOf(asset))
            if (Value first = FirstOnTemplate(domain, *prefab, type); !first.IsVoid()) {
                found.push_back(std::move(first));
                break;
            }
    return ArrayOf(ElementClass(type), found);
}

// The caller's finish callback: a managed delegate of one parameter, called with the asset's managed form.
// It keeps the delegate alive until the answer comes; once its domain has been dropped the answer is dropped.
class FinishCallback {
public:
    explicit FinishCallback(MonoObject* delegate) : delegate_(delegate, ManagedRef::Strength::Strong) {}
    void operator()(const Value& asset) const {
        MonoObject* delegate = delegate_.Target();
        std::shared_ptr<ScriptDomain> domain = ScriptDomain::Find(delegate_.Generation());
        if (delegate == nullptr || domain == nullptr || domain->IsDropped()) return;
        MonoObject* managed = Managed(asset);
        void* args[] = {managed};
        domain->Invoke(mono_get_delegate_invoke(mono_object_get_class(delegate)), delegate, args);
    }

private:
    ManagedRef delegate_;
};

FinishCallback CallbackArgument(MonoObject* delegate) {
    static MonoClass* const delegateClass = mono_class_from_name(mono_get_corlib(), "System", "Delegate");
    if (delegate == nullptr || mono_object_isinst(delegate, delegateClass) == nullptr)
        Fail(FailureKind::NullReference, "HotResources.LoadAsync: the finish callback is not a delegate");
    MonoMethod* invoke = mono_get_delegate_invoke(mono_object_get_class(delegate));
    if (invoke == nullptr || mono_signature_get_param_count(mono_method_signature(invoke)) != 1)
        Fail(FailureKind::NullReference, "HotResources.LoadAsync: the finish callback does not take one object");
    return FinishCallback(delegate);
}

void HotResources_LoadAsync(const std::string& path, HotType* type, ScriptDomain& domain, FinishCallback finish) {
    if (IsNativeType(type)) {
        HotResources::LoadAsync(path, *type->Native(), std::move(finish));
        return;
    }
    const uint32_t generation = domain.Generation();
    HotResources::LoadAsync(path, [finish = std::move(finish), type, generation](Value asset) {
        std::shared_ptr<ScriptDomain> live = ScriptDomain::Find(generation);
        SceneObject* prefab = TemplateOf(asset);
        if (live == nullptr || prefab == nullptr) return finish(Value());
        for (const Handle<HotBehaviourAdapter>& adapter : prefab->GetComponents<HotBehaviourAdapter>())
            if (adapter && Matches(*adapter, type)) {
                HotObjectOfAdapter(*live, *adapter, *type);
                return finish(Value::OfHandle(adapter)); // crosses as its hot object
            }
        finish(Value());
    });
}

// ---- Reading the calls ----------------------------------------------------------------------------------------

std::string PathArgument(const RedirectCall& call) {
    return TextArgument(Arg(call, 0)).value_or("");
}
HotType* TypeAt(const RedirectCall& call, size_t index) {
    return &TypeArgument(call.domain, Arg(call, index));
}

} // namespace

bool IsTemplateAsset(Object* object) {
    const Handle<SceneObject>& holder = PrototypeHolderHandle();
    if (!holder || object == nullptr || !object->IsAlive()) return false;
    auto* component = dynamic_cast<Component*>(object);
    SceneObject* so = component != nullptr ? &component->sceneObject() : dynamic_cast<SceneObject*>(object);
    return so != nullptr && &so->transform().root()->sceneObject() == holder.Get();
}

#define BODY(name) MonoObject* name(const RedirectCall& call, void*)

BODY(Resources_LoadGeneric) {
    return Resources_Load(PathArgument(call), GenericArgument(call), call.domain);
}
BODY(Resources_LoadType) {
    return Resources_Load(PathArgument(call), TypeAt(call, 1), call.domain);
}
BODY(Resources_LoadAsyncGeneric) {
    return Resources_LoadAsync(PathArgument(call), GenericArgument(call));
}
BODY(Resources_LoadAsyncType) {
    return Resources_LoadAsync(PathArgument(call), TypeAt(call, 1));
}
BODY(Resources_LoadAllGeneric) {
    return Resources_LoadAll(PathArgument(call), GenericArgument(call), call.domain);
}
BODY(Resources_LoadAllType) {
    return Resources_LoadAll(PathArgument(call), TypeAt(call, 1), call.domain);
}
BODY(HotResources_LoadGeneric) {
    return HotResources_Load(PathArgument(call), GenericArgument(call), call.domain);
}
BODY(HotResources_LoadType) {
    return HotResources_Load(PathArgument(call), TypeAt(call, 1), call.domain);
}
BODY(HotResources_LoadAllGeneric) {
    return HotResources_LoadAll(PathArgument(call), GenericArgument(call), call.domain);
}
BODY(HotResources_LoadAllType) {
    return HotResources_LoadAll(PathArgument(call), TypeAt(call, 1), call.domain);
}

BODY(HotResources_LoadAsyncGeneric) {
    std::string path = PathArgument(call);
    FinishCallback finish = CallbackArgument(Arg(call, 1));
    HotResources_LoadAsync(path, GenericArgument(call), call.domain, std::move(finish));
    return nullptr;
}

BODY(HotResources_LoadAsyncType) {
    std::string path = PathArgument(call);
    HotType* type = TypeAt(call, 1);
    FinishCallback finish = CallbackArgument(Arg(call, 2));
    HotResources_LoadAsync(path, type, call.domain, std::move(finish));
    return nullptr;
}

#undef BODY

} // namespace garrison::redirect
