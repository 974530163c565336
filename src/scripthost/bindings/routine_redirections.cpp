// Routines and delayed calls of hot behaviours. Routines run on the hot object's adapter, and those started
// here are recorded in the adapter's listCoroutine until they are stopped by handle or all together; delayed
// calls go to the timer pool, which calls the hot method itself.

#include "engine/component.h"
#include "engine/reflect.h"
#include "engine/routine.h"
#include "scripthost/bindings/redirect_bodies.h"
#include "scripthost/bindings/redirect_reading.h"
#include "scripthost/hot_behaviour_adapter.h"
#include "scripthost/hot_type.h"
#include "scripthost/il_invoke_pool.h"
#include "scripthost/managed_error.h"
#include "scripthost/managed_ref.h"
#include "scripthost/managed_routine.h"
#include "scripthost/script_domain.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace garrison::redirect {
namespace {

// The engine stops routines by handle only, so the enumerator each start was given is remembered beside its
// routine (weakly: the running routine holds its enumerator) for the stop by enumerator. Entries go with
// their routines.
struct StartedRoutine {
    std::weak_ptr<RoutineState> routine;
    ManagedRef enumerator;
};
std::vector<StartedRoutine>& Started() {
    static std::vector<StartedRoutine>& started = *new std::vector<StartedRoutine>(); // outlives the runtime at exit
    return started;
}

void Remember(const RoutineHandle& routine, MonoObject* enumerator) {
    std::erase_if(Started(), [](const StartedRoutine& s) {
        RoutineHandle running = s.routine.lock();
        return !running || running->finished;
    });
    if (routine && !routine->finished)
        Started().push_back({routine, ManagedRef(enumerator, ManagedRef::Strength::Weak)});
}

// The routine an enumerator argument stands for: a managed iterator, or a native routine built but not yet
// started. Anything else, none included, cannot be started.
Routine RoutineOf(ScriptDomain& domain, MonoObject* enumerator) {
    if (enumerator != nullptr && ManagedRoutine::IsEnumerator(enumerator))
        return ManagedRoutine::Run(ManagedRef(enumerator, ManagedRef::Strength::Strong));
    Value wrapped = WrappedValue(domain, enumerator);
    if (wrapped.Type() == &TypeOf<UnstartedRoutine>()) {
        UnstartedRoutine unstarted = FromValue<UnstartedRoutine>(wrapped);
        if (unstarted && !unstarted->await_ready()) return std::move(*unstarted);
    }
    Fail(FailureKind::NullReference, "StartCoroutine: the routine is null");
}

HotBehaviourAdapter& AdapterReceiver(const RedirectCall& call) {
    HotBehaviourAdapter* adapter = AdapterOf(call.receiver);
    if (adapter == nullptr) Fail(FailureKind::NullReference, "the hot object is bound to no live behaviour");
    return *adapter;
}

Behaviour& NativeBehaviourReceiver(const RedirectCall& call) {
    auto* behaviour = LiveNativeAs<Behaviour>(call.receiver);
    if (behaviour == nullptr) Fail(FailureKind::NullReference, "the receiver is not a live behaviour");
    return *behaviour;
}

MonoObject* HotReceiver(const RedirectCall& call) {
    if (!IsHotInstance(call.receiver)) Fail(FailureKind::NullReference, "the receiver is not a hot object");
    return call.receiver;
}

// The receiver's hot method of that name and parameter count, up its hot bases; null when the name is none or
// has no such method.
HotMethod* MethodNamed(MonoObject* receiver, MonoObject* name, int parameterCount) {
    std::optional<std::string> text = TextArgument(name);
    return text ? HotObject::TypeOf(receiver).FindMethod(*text, parameterCount) : nullptr;
}

// Starts on a hot object's adapter and records the handle there.
MonoObject* StartOnAdapter(HotBehaviourAdapter& adapter, Routine routine, MonoObject* enumerator) {
    RoutineHandle handle = adapter.StartRoutine(std::move(routine));
    if (!adapter.listCoroutine) adapter.listCoroutine = std::make_shared<std::vector<RoutineHandle>>();
    adapter.listCoroutine->push_back(handle);
    Remember(handle, enumerator);
    return Managed(ToValue(handle));
}

MonoObject* StartByName(const RedirectCall& call, int parameterCount) {
    MonoObject* self = HotReceiver(call);
    MonoObject* name = Arg(call, 0);
    HotMethod* method = MethodNamed(self, name, parameterCount);
    MonoObject* enumerator = nullptr;
    if (method != nullptr) {
        MonoObject* value = parameterCount == 1 ? Arg(call, 1) : nullptr;
        void* args[] = {value};
        enumerator = call.domain.Invoke(method->Method(), self, parameterCount == 1 ? args : nullptr);
    }
    if (enumerator == nullptr)
        Fail(FailureKind::NullReference, "StartCoroutine: " + TextArgument(name).value_or("null") +
                                             " gave no routine on " + HotObject::TypeOf(self).FullName());
    HotBehaviourAdapter& adapter = AdapterReceiver(call);
    return StartOnAdapter(adapter, RoutineOf(call.domain, enumerator), enumerator);
}

RoutineHandle HandleArgument(ScriptDomain& domain, MonoObject* object) {
    Value wrapped = WrappedValue(domain, object);
    return wrapped.Type() == &TypeOf<RoutineHandle>() ? FromValue<RoutineHandle>(wrapped) : RoutineHandle();
}

ILInvokePool& Pool() {
    return ILInvokePool::Instance();
}

} // namespace

#define BODY(name) MonoObject* name(const RedirectCall& call, void*)

// ---- Routines -------------------------------------------------------------------------------------------------

BODY(StartRoutineMethod_1) {
    return StartByName(call, 0);
}
BODY(StartRoutineMethod_2) {
    return StartByName(call, 1);
}

BODY(StartRoutineMethod_3) {
    MonoObject* enumerator = Arg(call, 0);
    if (IsHotInstance(call.receiver))
        return StartOnAdapter(AdapterReceiver(call), RoutineOf(call.domain, enumerator), enumerator);
    Behaviour& behaviour = NativeBehaviourReceiver(call);
    RoutineHandle handle = behaviour.StartRoutine(RoutineOf(call.domain, enumerator));
    Remember(handle, enumerator);
    return Managed(ToValue(handle));
}

// Stops the routines started here with that enumerator on that behaviour; listCoroutine keeps their handles.
BODY(StopRoutineMethod_1) {
    MonoObject* enumerator = Arg(call, 0);
    Behaviour& behaviour = IsHotInstance(call.receiver) ? AdapterReceiver(call) : NativeBehaviourReceiver(call);
    if (enumerator == nullptr) return nullptr;
    std::vector<RoutineHandle> stop;
    for (const StartedRoutine& s : Started())
        if (RoutineHandle routine = s.routine.lock();
            routine && routine->owner == &behaviour && s.enumerator.Target() == enumerator)
            stop.push_back(routine);
    for (const RoutineHandle& routine : stop)
        behaviour.StopRoutine(routine);
    return nullptr;
}

BODY(StopRoutineMethod_2) {
    RoutineHandle handle = HandleArgument(call.domain, Arg(call, 0));
    if (!IsHotInstance(call.receiver)) {
        NativeBehaviourReceiver(call).StopRoutine(handle);
        return nullptr;
    }
    HotBehaviourAdapter& adapter = AdapterReceiver(call);
    adapter.StopRoutine(handle);
    if (adapter.listCoroutine && handle) {
        auto& list = *adapter.listCoroutine;
        if (auto it = std::find(list.begin(), list.end(), handle); it != list.end()) list.erase(it);
    }
    return nullptr;
}

// Stops the routines recorded in listCoroutine and empties it; other routines of the adapter go on.
BODY(StopAllRoutinesMethod) {
    if (!IsHotInstance(call.receiver)) {
        NativeBehaviourReceiver(call).StopAllRoutines();
        return nullptr;
    }
    HotBehaviourAdapter& adapter = AdapterReceiver(call);
    if (!adapter.listCoroutine) return nullptr;
    std::vector<RoutineHandle> recorded;
    recorded.swap(*adapter.listCoroutine);
    for (const RoutineHandle& handle : recorded)
        if (handle) adapter.StopRoutine(handle);
    return nullptr;
}

// Stopping a routine by method name is not redirected, and the contract has no such stop: a routine is stopped
// by its handle or its enumerator. No row registers this body.
BODY(StopRoutineMethod_3) {
    return nullptr;
}

// ---- Delayed calls through the timer pool ---------------------------------------------------------------------

BODY(Invoke) {
    MonoObject* self = HotReceiver(call);
    MonoObject* name = Arg(call, 0);
    float delay = FloatArgument(Arg(call, 1));
    Pool().Invoke(MethodNamed(self, name, 0), self, delay);
    return nullptr;
}

BODY(InvokeRepeating) {
    MonoObject* self = HotReceiver(call);
    MonoObject* name = Arg(call, 0);
    float delay = FloatArgument(Arg(call, 1));
    float repeatRate = FloatArgument(Arg(call, 2));
    Pool().InvokeRepeating(MethodNamed(self, name, 0), self, delay, repeatRate);
    return nullptr;
}

BODY(IsInvokingName) {
    MonoObject* self = HotReceiver(call);
    HotMethod* method = MethodNamed(self, Arg(call, 0), 0);
    return Boxed(method != nullptr && Pool().IsInvoking(self, method));
}

BODY(IsInvoking) {
    MonoObject* self = IsHotInstance(call.receiver) ? call.receiver : nullptr;
    return Boxed(self != nullptr && Pool().IsInvoking(self));
}

// A method of that name: the first queued call of it, whichever object queued it. No such method: every
// queued call of the receiver.
BODY(CancelInvokeName) {
    MonoObject* self = HotReceiver(call);
    if (HotMethod* method = MethodNamed(self, Arg(call, 0), 0))
        Pool().CancelInvoke(method);
    else
        Pool().CancelInvoke(self);
    return nullptr;
}

BODY(CancelInvoke) {
    if (IsHotInstance(call.receiver)) Pool().CancelInvoke(call.receiver);
    return nullptr;
}

#undef BODY

} // namespace garrison::redirect
