/*
 * Steps a managed iterator from an engine coroutine. Run calls Step on each pass, which invokes
 * MoveNext and Current and has Classify turn the yielded object into a native Yield; Run then
 * awaits the engine wait that matches it and goes round again. A domain dropped during a wait
 * shows as a missing target at the next step, which ends the loop.
 */
#include "scripthost/managed_routine.h"

#include "engine/reflect.h"
#include "scripthost/managed_error.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <optional>

namespace garrison {

namespace {

enum class Wait : uint8_t { NextFrame, Scaled, Real, EndOfFrame, Routine, Nested, Waitable };

// A yielded value read into native terms at once: no managed pointer survives a suspension.
struct Yield {
    Wait wait = Wait::NextFrame;
    double seconds = 0;
    RoutineHandle routine;
    ManagedRef object; // the nested iterator, or the waitable
};

MonoClass* Corlib(const char* nameSpace, const char* name) {
    return mono_class_from_name(mono_get_corlib(), nameSpace, name);
}

// The contract's own class of that name when `klass` is it or derives from it.
bool IsContractClass(ScriptDomain& domain, MonoClass* klass, const char* name) {
    // Looked up at each call because the contract image belongs to the domain: class pointers from
    // one domain's image do not hold for another's.
    MonoClass* contract = mono_class_from_name(domain.ContractImage(), "", name);
    return contract != nullptr && (klass == contract || mono_class_is_subclass_of(klass, contract, false));
}

double ReadSeconds(MonoObject* object) {
    MonoClass* klass = mono_object_get_class(object);
    MonoClassField* field = mono_class_get_field_from_name(klass, "seconds");
    if (field == nullptr) throw std::logic_error(std::string(mono_class_get_name(klass)) + " has no field seconds");
    int type = mono_type_get_type(mono_field_get_type(field));
    // The buffer must match the field's width: a double field writes eight bytes, a float field
    // four.
    if (type == MONO_TYPE_R8) {
        double seconds = 0;
        mono_field_get_value(object, field, &seconds);
        return seconds;
    }
    float seconds = 0;
    mono_field_get_value(object, field, &seconds);
    return seconds;
}

// The order decides for classes that match more than one test: a Waitable that is also an
// IEnumerator is polled, not run as a nested iterator.
Yield Classify(ScriptDomain& domain, MonoObject* yielded) {
    Yield y;
    if (yielded == nullptr) return y;
    MonoClass* klass = mono_object_get_class(yielded);
    if (IsContractClass(domain, klass, "WaitSeconds")) {
        y.wait = Wait::Scaled;
        y.seconds = ReadSeconds(yielded);
    } else if (IsContractClass(domain, klass, "WaitRealSeconds")) {
        y.wait = Wait::Real;
        y.seconds = ReadSeconds(yielded);
    } else if (IsContractClass(domain, klass, "EndOfFrame")) {
        y.wait = Wait::EndOfFrame;
    } else if (IsContractClass(domain, klass, "Waitable")) {
        y.wait = Wait::Waitable;
        y.object = ManagedRef(yielded, ManagedRef::Strength::Strong);
    } else if (ManagedRoutine::IsEnumerator(yielded)) {
        y.wait = Wait::Nested;
        y.object = ManagedRef(yielded, ManagedRef::Strength::Strong);
    } else if (IsContractClass(domain, klass, "RoutineHandle")) {
        Value v = ToValue(yielded);
        // A handle object that converts to some other type leaves the default, a wait for the next
        // frame.
        if (v.Type() == &TypeOf<RoutineHandle>()) {
            y.wait = Wait::Routine;
            y.routine = FromValue<RoutineHandle>(v);
        }
    }
    return y;
}

// The script domain of a live managed object, held for a call into it (the called code may drop it); null
// once it has been dropped.
std::shared_ptr<ScriptDomain> DomainOf(MonoObject* object) {
    ScriptDomain* domain = ScriptDomain::Of(mono_object_get_domain(object));
    return domain != nullptr && !domain->IsDropped() ? domain->shared_from_this() : nullptr;
}

MonoMethod* InterfaceMethod(MonoObject* object, MonoClass* iface, const char* name) {
    // The interface's method is resolved to the object's implementation, which finds explicit
    // implementations too; a look-up by the short name on the class would miss these, as their
    // names carry the interface.
    MonoMethod* declared = mono_class_get_method_from_name(iface, name, 0);
    return declared ? mono_object_get_virtual_method(object, declared) : nullptr;
}

// keepWaiting of a waitable, read in its own domain; false once the domain is gone.
bool KeepWaiting(const ManagedRef& waitable) {
    MonoObject* object = waitable.Target();
    std::shared_ptr<ScriptDomain> domain = object ? DomainOf(object) : nullptr;
    if (domain == nullptr) return false;
    MonoProperty* property = mono_class_get_property_from_name(mono_object_get_class(object), "keepWaiting");
    MonoMethod* getter = property ? mono_property_get_get_method(property) : nullptr;
    if (getter == nullptr) return false;
    MonoObject* result = domain->Invoke(mono_object_get_virtual_method(object, getter), object, nullptr);
    // The boxed bool is read through its unboxed address; a null result counts as false, which
    // ends the wait.
    return result != nullptr && *static_cast<bool*>(mono_object_unbox(result));
}

// One step: MoveNext, then Current read into native terms. Nothing when the iterator has ended or its domain is
// gone.
std::optional<Yield> Step(const ManagedRef& enumerator) {
    MonoObject* object = enumerator.Target();
    std::shared_ptr<ScriptDomain> domain = object ? DomainOf(object) : nullptr;
    if (domain == nullptr) return std::nullopt;
    MonoClass* iface = Corlib("System.Collections", "IEnumerator");
    MonoMethod* moveNext = InterfaceMethod(object, iface, "MoveNext");
    MonoMethod* current = InterfaceMethod(object, iface, "get_Current");
    if (moveNext == nullptr || current == nullptr) return std::nullopt;
    // MoveNext must run before Current, which has a meaning only after MoveNext has answered true.
    MonoObject* more = domain->Invoke(moveNext, object, nullptr);
    if (more == nullptr || !*static_cast<bool*>(mono_object_unbox(more))) return std::nullopt;
    return Classify(*domain, domain->Invoke(current, object, nullptr));
}

} // namespace

bool ManagedRoutine::IsEnumerator(MonoObject* object) {
    if (object == nullptr) return false;
    return mono_class_is_assignable_from(Corlib("System.Collections", "IEnumerator"), mono_object_get_class(object));
}

// The ref is taken by value so that it lives in the coroutine's frame; a reference could dangle
// after the first suspension.
Routine ManagedRoutine::Run(ManagedRef enumerator) {
    while (std::optional<Yield> y = Step(enumerator)) {
        switch (y->wait) {
        case Wait::NextFrame:
            co_await NextFrame();
            break;
        case Wait::Scaled:
            co_await WaitSeconds(y->seconds);
            break;
        case Wait::Real:
            co_await WaitRealSeconds(y->seconds);
            break;
        case Wait::EndOfFrame:
            co_await EndOfFrame();
            break;
        case Wait::Routine:
            co_await WaitRoutine(y->routine);
            break;
        case Wait::Nested:
            // The inner iterator runs to its end before this one's MoveNext is called again.
            co_await Run(std::move(y->object));
            break;
        case Wait::Waitable: {
            ManagedRef waitable = std::move(y->object);
            // Read once before waiting: a waitable that is already done goes straight on to
            // MoveNext in the same frame. The lambda holds its own copy of the ref, with its own
            // handle.
            if (KeepWaiting(waitable)) co_await WaitWhile([waitable] { return KeepWaiting(waitable); });
            break;
        }
        }
    }
}

UnstartedRoutine ManagedRoutine::Make(MonoObject* enumerator) {
    // Null is refused here as well, since IsEnumerator answers false for it. RaiseInManaged turns
    // this exception type into an ArgumentException.
    if (!IsEnumerator(enumerator)) throw std::invalid_argument("a routine needs an IEnumerator");
    return Unstarted(Run(ManagedRef(enumerator, ManagedRef::Strength::Strong)));
}

} // namespace garrison
