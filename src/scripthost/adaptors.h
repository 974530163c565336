#pragma once
// Cross-binding adaptors: how native code holds a hot object whose class implements a native interface or
// derives from a native class.
//
// Each adaptor names a native base type and makes, for a script domain and a hot object, the adaptor object
// native code keeps: a native object that implements the base type and forwards every call to the hot method
// of the same name and parameter count. The method is looked up once, on the first call; a missing one is
// remembered as missing, and the call then does nothing (or answers the operation's default). Each call passes
// its own arguments, so calls may nest. Calls go to the domain that made the adaptor object; once that domain
// is dropped the object is inert.
//
// The start-up registers them in this order: RoutineAdapter, Image_IComparerAdapter, the message adaptor,
// BehaviourAdapter, IHotBattleSceneAdapter.

#include "engine/handle.h"
#include "engine/value.h"
#include "scripthost/call_registry.h"
#include "scripthost/managed_ref.h"
#include "scripthost/mono_types.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace garrison {

class HotMethod;
class Image;
class ScriptDomain;

// A hot method of a hot object, looked up on first use by name and parameter count; the outcome is kept, a
// failed look-up too. Safe to share between threads.
class ForwardedMethod {
public:
    ForwardedMethod(const char* name, int parameterCount) : name_(name), parameterCount_(parameterCount) {}
    // Null when the hot class has no such method.
    HotMethod* Get(MonoObject* instance);
    // The look-up has been made.
    bool Got() const { return got_; }
    const char* Name() const { return name_; }

private:
    const char* name_;
    int parameterCount_;
    std::once_flag once_;
    HotMethod* method_ = nullptr;
    bool got_ = false;
};

// On a socket or worker thread: attaches the thread and makes `domain` its runtime domain while a call's values
// are marshalled, restoring the previous one after. Nothing on the main thread.
class ThreadDomainScope {
public:
    explicit ThreadDomainScope(ScriptDomain& domain);
    ~ThreadDomainScope();
    ThreadDomainScope(const ThreadDomainScope&) = delete;
    ThreadDomainScope& operator=(const ThreadDomainScope&) = delete;

private:
    MonoDomain* previous_ = nullptr;
    bool set_ = false;
};

// What every adaptor object holds: the hot object that calls are forwarded to and the domain that made it.
class HotAdaptorObject {
public:
    HotAdaptorObject(ScriptDomain& domain, MonoObject* instance);
    virtual ~HotAdaptorObject() = default;

    // The adaptor object `v` points at (as one of the adaptors' native base types); null for any other value.
    static const HotAdaptorObject* Of(const Value& v);

    // The hot object; null once its domain is dropped.
    MonoObject* ILInstance() const { return instance.Target(); }
    // The hot object's own text: its class's ToString override, else its class's full name.
    std::string ToString() const;

    ManagedRef instance;
    uint32_t appdomain; // the generation of the domain that made this object

protected:
    // Calls the hot method with `args` (one per parameter, in order; each call its own). Null when the method is
    // missing or the domain is gone; errors of the hot method propagate.
    MonoObject* Forward(ForwardedMethod& method, std::span<const Value> args) const;
    // The domain that made this object when it is still live; null otherwise.
    std::shared_ptr<ScriptDomain> Domain() const;
};

// Shared behaviour of the adaptors: the registration they hand to the domain's adaptor registry.
class CrossBindingAdaptor {
public:
    virtual ~CrossBindingAdaptor() = default;
    virtual const TypeInfo& BaseCLRType() const = 0; // the native base type
    virtual std::string BaseManagedName() const = 0; // its managed class or interface
    // The adaptor object, pointing at its BaseCLRType part.
    virtual std::shared_ptr<void> CreateCLRInstance(ScriptDomain& domain, MonoObject* instance) const = 0;
};

// The registration of adaptor A for a domain's adaptor registry (it keeps its own A).
template <class A>
AdaptorRegistry::Adaptor RegistrationOf() {
    auto adaptor = std::make_shared<const A>();
    return {&adaptor->BaseCLRType(), adaptor->BaseManagedName(), [adaptor](ScriptDomain& domain, MonoObject* instance) {
                return adaptor->CreateCLRInstance(domain, instance);
            }};
}

// ---- the battle hooks ----

// The battle hooks that the game assembly implements and hands to the battle manager; a battle mode calls
// them. The scene and the unit are the battle core's objects, passed as they are; data is any object or none.
class IHotBattleScene {
public:
    virtual ~IHotBattleScene() = default;
    virtual void OnActorDie(const Value& battleScene, const Value& role, const Value& data) = 0;
    virtual void OnInit(const Value& battleScene, const Value& data) = 0;
    virtual void OnStart(const Value& battleScene, const Value& data) = 0;
    virtual void OnPlay(const Value& battleScene, const Value& data) = 0;
    virtual void OnFinish(const Value& battleScene, const Value& data) = 0;
};

class IHotBattleSceneAdapter : public CrossBindingAdaptor {
public:
    class Adaptor : public IHotBattleScene, public HotAdaptorObject {
    public:
        using HotAdaptorObject::HotAdaptorObject;
        void OnActorDie(const Value& battleScene, const Value& role, const Value& data) override;
        void OnInit(const Value& battleScene, const Value& data) override;
        void OnStart(const Value& battleScene, const Value& data) override;
        void OnPlay(const Value& battleScene, const Value& data) override;
        void OnFinish(const Value& battleScene, const Value& data) override;

        ForwardedMethod mOnActorDie{"OnActorDie", 3}, mOnInit{"OnInit", 2}, mOnStart{"OnStart", 2},
            mOnPlay{"OnPlay", 2}, mOnFinish{"OnFinish", 2};
    };

    const TypeInfo& BaseCLRType() const override;
    std::string BaseManagedName() const override;
    std::shared_ptr<void> CreateCLRInstance(ScriptDomain& domain, MonoObject* instance) const override;
};

// ---- the comparer of interface images ----

// Orders two interface images: negative, zero or positive.
class ImageComparer {
public:
    virtual ~ImageComparer() = default;
    virtual int32_t Compare(const Handle<Image>& x, const Handle<Image>& y) = 0;
};

class Image_IComparerAdapter : public CrossBindingAdaptor {
public:
    class Adaptor : public ImageComparer, public HotAdaptorObject {
    public:
        using HotAdaptorObject::HotAdaptorObject;
        // The hot Compare(x, y); 0 when the class has none. A result that is no 32-bit integer is a cast error.
        int32_t Compare(const Handle<Image>& x, const Handle<Image>& y) override;

        ForwardedMethod mCompare{"Compare", 2};
    };

    const TypeInfo& BaseCLRType() const override;
    std::string BaseManagedName() const override; // the runtime's generic comparer of images
    std::shared_ptr<void> CreateCLRInstance(ScriptDomain& domain, MonoObject* instance) const override;
};

// ---- behaviours ----

// A hot class deriving from the engine's behaviour base stands on its scene object as a HotBehaviourAdapter.
// Adapters exist only as components, so they are made by adding one to a scene object (the redirected
// AddComponent and the template loader), never free-standing: CreateCLRInstance refuses.
class BehaviourAdapter : public CrossBindingAdaptor {
public:
    const TypeInfo& BaseCLRType() const override;
    std::string BaseManagedName() const override;
    std::shared_ptr<void> CreateCLRInstance(ScriptDomain& domain, MonoObject* instance) const override;
};

// ---- iterator routines ----

// A hot iterator (System.Collections.IEnumerator) handed to native code where a routine is taken becomes a
// routine that ManagedRoutine drives: an UnstartedRoutine record.
class RoutineAdapter : public CrossBindingAdaptor {
public:
    const TypeInfo& BaseCLRType() const override;
    std::string BaseManagedName() const override;
    std::shared_ptr<void> CreateCLRInstance(ScriptDomain& domain, MonoObject* instance) const override;
};

} // namespace garrison
