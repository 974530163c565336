/*
 * Carries native calls over to hot managed objects and brings their results back. An adaptor
 * object's method packs its arguments as Values and calls Forward, which finds the live domain,
 * prepares the thread, looks up the hot method, marshals the arguments and invokes it. The adapter
 * classes give a domain the native type, the managed name and the way to make an instance. Battle
 * scenes and image comparers get forwarding objects, iterators go to ManagedRoutine, and
 * behaviours are refused.
 */
#include "scripthost/adaptors.h"

#include "engine/component.h"
#include "engine/reflect.h"
#include "engine/ui/image.h"
#include "scripthost/extensible_message_adapter.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/managed_routine.h"
#include "scripthost/marshal.h"
#include "scripthost/runtime.h"
#include "scripthost/script_domain.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <vector>

namespace garrison {

// ---- forwarding ----

HotMethod* ForwardedMethod::Get(MonoObject* instance) {
    // call_once lets threads that arrive together wait for one look-up. If the look-up throws, the
    // flag stays open and the next call tries again. A null instance on the first call uses up the
    // look-up and is remembered as a missing method.
    std::call_once(once_, [&] {
        if (instance != nullptr) method_ = HotObject::TypeOf(instance).FindMethod(name_, parameterCount_);
        got_ = true;
    });
    return method_;
}

ThreadDomainScope::ThreadDomainScope(ScriptDomain& domain) {
    // On this early return previous_ and set_ keep their defaults, so the destructor changes
    // nothing.
    if (!ScriptRuntime::Started() || ScriptRuntime::IsMainThread()) return;
    // Mono requires a thread to be attached before it touches managed objects, so this precedes
    // the domain switch. The destructor restores the domain but does not detach the thread.
    ScriptRuntime::AttachThisThread();
    previous_ = mono_domain_get();
    if (previous_ != domain.RuntimeDomain()) {
        mono_domain_set(domain.RuntimeDomain(), false);
        set_ = true;
    }
}

ThreadDomainScope::~ThreadDomainScope() {
    if (set_ && previous_ != nullptr) mono_domain_set(previous_, false);
}

// The strong reference keeps the hot object from being collected while native code holds the
// adaptor. The domain is stored as its generation number, so an adaptor does not keep a dropped
// domain alive.
HotAdaptorObject::HotAdaptorObject(ScriptDomain& domain, MonoObject* hotObject)
    : instance(hotObject, ManagedRef::Strength::Strong), appdomain(domain.Generation()) {}

// The value's address is untyped, so it is first cast to exactly the base type it was stored as.
// The dynamic_cast then crosses to the HotAdaptorObject part of the same object, and gives null
// for a native implementation that is no adaptor.
const HotAdaptorObject* HotAdaptorObject::Of(const Value& v) {
    const TypeInfo* type = v.Type();
    if (type == nullptr || v.Ptr() == nullptr) return nullptr;
    // The value points at the part of the adaptor object that is the native base type.
    if (type == &ClassType<IHotBattleScene>())
        return dynamic_cast<const HotAdaptorObject*>(static_cast<const IHotBattleScene*>(v.Ptr()));
    if (type == &ClassType<ImageComparer>())
        return dynamic_cast<const HotAdaptorObject*>(static_cast<const ImageComparer*>(v.Ptr()));
    if (type == &ClassType<IExtensibleMessage>())
        return dynamic_cast<const HotAdaptorObject*>(static_cast<const IExtensibleMessage*>(v.Ptr()));
    return nullptr;
}

std::shared_ptr<ScriptDomain> HotAdaptorObject::Domain() const {
    std::shared_ptr<ScriptDomain> domain = ScriptDomain::Find(appdomain);
    return domain && !domain->IsDropped() ? domain : nullptr;
}

std::string HotAdaptorObject::ToString() const {
    MonoObject* object = instance.Target();
    if (object == nullptr) return {};
    // The runtime's own text form of an object without an override is its class's full name.
    MonoObject* exception = nullptr;
    MonoString* text = mono_object_to_string(object, &exception);
    // Mono reports an exception thrown by a ToString override through the out parameter, so it is
    // checked before the text is read.
    if (exception != nullptr) throw ManagedError(exception);
    return NativeText(text);
}

MonoObject* HotAdaptorObject::Forward(ForwardedMethod& method, std::span<const Value> args) const {
    // The shared pointer is held to the end of the call, so the ScriptDomain object outlives the
    // invocation.
    std::shared_ptr<ScriptDomain> domain = Domain();
    if (!domain) return nullptr;
    // Must stand before the look-up and the marshalling, which work with managed objects and may
    // run on a socket or worker thread.
    ThreadDomainScope scope(*domain);
    MonoObject* object = instance.Target();
    if (object == nullptr) return nullptr;
    HotMethod* hot = method.Get(object);
    if (hot == nullptr) return nullptr;
    // This call's own arguments: a hook may run another hook, and the packet sink is called from two threads.
    std::span<HotType* const> types = hot->ParameterTypes();
    std::vector<void*> raw(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        HotType* type = i < types.size() ? types[i] : nullptr;
        // A value type is passed as the address of its data inside a box, a reference type as the
        // object itself. If the third parameter of a hot OnActorDie were an int, raw[2] would
        // point into a box while raw[0] and raw[1] held objects.
        if (type != nullptr && type->IsValueType()) {
            MonoObject* boxed = ToManaged(args[i], *type);
            // Unboxing needs an object, so a null for a value type is refused here with the
            // method's name.
            if (boxed == nullptr) Fail(FailureKind::Argument, std::string(method.Name()) + ": a value type is null");
            raw[i] = mono_object_unbox(boxed);
        } else {
            raw[i] = ToManaged(args[i]);
        }
    }
    return domain->Invoke(hot->Method(), object, raw.empty() ? nullptr : raw.data());
}

// ---- the battle hooks ----

void IHotBattleSceneAdapter::Adaptor::OnActorDie(const Value& battleScene, const Value& role, const Value& data) {
    // The number and order of the entries must agree with the hot method: three here, matching the
    // count in mOnActorDie, and two for the other hooks. The result of Forward is ignored.
    Value args[] = {battleScene, role, data};
    Forward(mOnActorDie, args);
}
void IHotBattleSceneAdapter::Adaptor::OnInit(const Value& battleScene, const Value& data) {
    Value args[] = {battleScene, data};
    Forward(mOnInit, args);
}
void IHotBattleSceneAdapter::Adaptor::OnStart(const Value& battleScene, const Value& data) {
    Value args[] = {battleScene, data};
    Forward(mOnStart, args);
}
void IHotBattleSceneAdapter::Adaptor::OnPlay(const Value& battleScene, const Value& data) {
    Value args[] = {battleScene, data};
    Forward(mOnPlay, args);
}
void IHotBattleSceneAdapter::Adaptor::OnFinish(const Value& battleScene, const Value& data) {
    Value args[] = {battleScene, data};
    Forward(mOnFinish, args);
}

const TypeInfo& IHotBattleSceneAdapter::BaseCLRType() const {
    return ClassType<IHotBattleScene>();
}
std::string IHotBattleSceneAdapter::BaseManagedName() const {
    return ClassType<IHotBattleScene>().FullName();
}
// The record points at the native base type's part of the adaptor object: native code reads it as that type.
std::shared_ptr<void> IHotBattleSceneAdapter::CreateCLRInstance(ScriptDomain& domain, MonoObject* instance) const {
    return std::shared_ptr<IHotBattleScene>(std::make_shared<Adaptor>(domain, instance));
}

// ---- the comparer of interface images ----

int32_t Image_IComparerAdapter::Adaptor::Compare(const Handle<Image>& x, const Handle<Image>& y) {
    Value args[] = {ToValue(x), ToValue(y)};
    MonoObject* result = Forward(mCompare, args);
    if (result == nullptr) {
        // Get(nullptr) reads the remembered outcome of the look-up made in Forward. A missing
        // method makes the images count as equal, whereas a method that was found and answered
        // null is an error.
        if (mCompare.Get(nullptr) == nullptr) return 0; // no hot Compare (or its domain is gone)
        Fail(FailureKind::InvalidCast, "Compare answered null, not a 32-bit integer");
    }
    // The class must match exactly before the four bytes are read: a boxed 64-bit integer or an
    // enum value ends in the cast error.
    if (mono_object_get_class(result) != mono_get_int32_class())
        Fail(FailureKind::InvalidCast, std::string("Compare answered a ") +
                                           mono_class_get_name(mono_object_get_class(result)) +
                                           ", not a 32-bit integer");
    return *static_cast<int32_t*>(mono_object_unbox(result));
}

const TypeInfo& Image_IComparerAdapter::BaseCLRType() const {
    return ClassType<ImageComparer>();
}
std::string Image_IComparerAdapter::BaseManagedName() const {
    // This is the metadata form of a generic name: the 1 after the backtick counts the type
    // parameters, and the brackets hold the argument.
    return "System.Collections.Generic.IComparer`1[Image]";
}
std::shared_ptr<void> Image_IComparerAdapter::CreateCLRInstance(ScriptDomain& domain, MonoObject* instance) const {
    // The typed pointer is made before it becomes a void pointer. Of casts that address back to
    // ImageComparer, so it must be the address of that part and not of the whole Adaptor.
    return std::shared_ptr<ImageComparer>(std::make_shared<Adaptor>(domain, instance));
}

// ---- behaviours ----

const TypeInfo& BehaviourAdapter::BaseCLRType() const {
    return ClassType<Behaviour>();
}
std::string BehaviourAdapter::BaseManagedName() const {
    return ClassType<Behaviour>().FullName();
}
std::shared_ptr<void> BehaviourAdapter::CreateCLRInstance(ScriptDomain&, MonoObject* instance) const {
    Fail(FailureKind::NotImplemented,
         HotObject::TypeOf(instance).FullName() +
             " is a behaviour: add it to a scene object (AddComponent); it cannot exist on its own");
}

// ---- iterator routines ----

const TypeInfo& RoutineAdapter::BaseCLRType() const {
    return ClassType<Routine>();
}
std::string RoutineAdapter::BaseManagedName() const {
    return "System.Collections.IEnumerator";
}
std::shared_ptr<void> RoutineAdapter::CreateCLRInstance(ScriptDomain&, MonoObject* instance) const {
    // No forwarding object is made for an iterator; ManagedRoutine receives the instance itself
    // and the domain argument is not used.
    return ManagedRoutine::Make(instance);
}

// BaseManagedName of the battle adapter takes its answer from this type's full name, so the name
// given here must stay that of the managed interface.
GARRISON_REFLECT_NAMED(IHotBattleScene, "BattleSystemMachine.Hot.IHotBattleScene") {
    r.Interface();
    r.Method("OnActorDie", &IHotBattleScene::OnActorDie);
    r.Method("OnInit", &IHotBattleScene::OnInit);
    r.Method("OnStart", &IHotBattleScene::OnStart);
    r.Method("OnPlay", &IHotBattleScene::OnPlay);
    r.Method("OnFinish", &IHotBattleScene::OnFinish);
}

} // namespace garrison
