/*
 * Carries calls in both directions between native function values and managed delegates. Going in,
 * a delegate is captured with its domain's generation and parameter types, and each call looks the
 * domain up again, boxes the arguments, invokes and converts the result. Going out, a function
 * value is bound to the cell of a carrier object, and the delegate made from that carrier calls
 * back through the internal call, which reads the function from the same cell. Both directions
 * first try to undo an earlier crossing, so a callable that returns to its own side need not be
 * wrapped twice.
 */
#include "scripthost/native_callbacks.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/marshal.h"
#include "scripthost/runtime.h"
#include "scripthost/script_domain.h"
#include "scripthost/wrapper_cache.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

#include <atomic>
#include <cstring>

namespace garrison {

namespace {

// Looked up once and kept, since System.Delegate belongs to the core library and not to a script
// domain that can be unloaded. The first call must come after the runtime has started.
MonoClassField* DelegateTargetField() {
    static MonoClassField* field =
        mono_class_get_field_from_name(mono_class_from_name(mono_get_corlib(), "System", "Delegate"), "m_target");
    return field;
}

// The parameter classes and result class of a delegate class's Invoke.
struct Signature {
    MonoMethod* invoke = nullptr;
    std::vector<MonoClass*> params;
    MonoClass* result = nullptr; // null for void
};

// Reads the signature from the delegate's Invoke method, so it works for any delegate class,
// generic or not. A class without Invoke throws before the signature is touched.
Signature SignatureOfClass(MonoClass* delegateClass) {
    Signature s;
    s.invoke = mono_get_delegate_invoke(delegateClass);
    if (s.invoke == nullptr)
        throw ReflectionError(std::string(mono_class_get_name(delegateClass)) + " is no delegate type");
    MonoMethodSignature* sig = mono_method_signature(s.invoke);
    // The iterator must start as null; the runtime advances it on each call and returns null after
    // the last parameter.
    void* iter = nullptr;
    while (MonoType* t = mono_signature_get_params(sig, &iter))
        s.params.push_back(mono_class_from_mono_type(t));
    MonoType* r = mono_signature_get_return_type(sig);
    if (r != nullptr && mono_type_get_type(r) != MONO_TYPE_VOID) s.result = mono_class_from_mono_type(r);
    return s;
}

// Makes the calling thread able to call into `domain`.
void EnterFromThisThread(ScriptDomain& domain) {
    // The main thread is left in whatever domain it has; the scoped switch in the call operator
    // deals with that case. Other threads have to be attached before their current domain can be
    // asked for or set.
    if (ScriptRuntime::IsMainThread()) return;
    ScriptRuntime::AttachThisThread();
    if (mono_domain_get() != domain.RuntimeDomain()) mono_domain_set(domain.RuntimeDomain(), false);
}

// Target of the carrier's internal call. The body runs inside Guarded because a C++ exception must
// not unwind through the managed frames that called it.
MonoObject* InvokeCallable(void* cellPointer, MonoArray* args) {
    return Guarded<MonoObject*>([&]() -> MonoObject* {
        auto* cell = static_cast<WrapperCell*>(cellPointer);
        if (cell == nullptr || cell->value.GetKind() != Kind::Function || cell->value.IsNull())
            Fail(FailureKind::NullReference, "the native callback has no callable");
        const Value& function = cell->value;
        const TypeInfo& type = *function.Type();
        // A null array counts as no arguments. The count must match exactly, because the loop
        // below uses the same index for the array and for the declared argument types.
        size_t n = args ? mono_array_length(args) : 0;
        if (n != type.args.size())
            Fail(FailureKind::Argument, "the native callback " + type.FullName() + " takes " +
                                            std::to_string(type.args.size()) + " arguments, given " +
                                            std::to_string(n));
        std::vector<Value> values;
        values.reserve(n);
        for (size_t i = 0; i < n; ++i)
            values.push_back(ToValue(mono_array_get(args, MonoObject*, i), *type.args[i]));
        Value result = function.Call(values);
        // Null stands for "no result" both when the function type declares none and when the call
        // gave back a void value.
        if (type.result == nullptr || result.IsVoid()) return nullptr;
        return ToManagedAs(result, *type.result);
    });
}

const ScriptRuntime::InternalCall kInvokeCallable{"Garrison.Interop.Native::Callable_Invoke",
                                                  reinterpret_cast<const void*>(&InvokeCallable)};

} // namespace

// ---- managed delegates as native callables ----

struct ManagedCallable::State {
    // Strong, because the native callable may be the last holder of the delegate and the collector
    // would otherwise be free to reclaim it.
    ManagedRef delegate;
    // The domain is remembered by number, not by pointer, so a call made after the drop finds
    // nothing instead of following a stale pointer.
    uint32_t generation = 0;
    MonoMethod* invoke = nullptr;
    std::vector<HotType*> params; // the delegate's own parameter types (boxing targets)
    std::vector<bool> byValue;    // value-typed parameters are passed as pointers to their bytes
    const TypeInfo* result = nullptr;
    bool hasResult = false;
    std::string name;
    // Atomic because calls can arrive on several threads at once. An atomic cannot be copied while
    // a callable must be, which the shared State allows: all copies of one callable share this
    // flag and so log once between them.
    mutable std::atomic<bool> loggedInert{false};
};

ManagedCallable::ManagedCallable(MonoObject* delegate, const TypeInfo* functionType)
    : state_(std::make_shared<State>()) {
    if (delegate == nullptr) throw ReflectionError("a null delegate cannot be a callable");
    ScriptDomain* domain = ScriptDomain::Of(mono_object_get_domain(delegate));
    if (domain == nullptr) throw DomainDropped("the delegate's domain has been dropped");
    MonoClass* klass = mono_object_get_class(delegate);
    Signature sig = SignatureOfClass(klass);
    state_->delegate = ManagedRef(delegate, ManagedRef::Strength::Strong);
    state_->generation = domain->Generation();
    state_->invoke = sig.invoke;
    // Parameter types are resolved once here, so that a call only has to index them. The two
    // vectors grow together and keep the same length.
    for (MonoClass* p : sig.params) {
        state_->params.push_back(&domain->TypeOf(p));
        state_->byValue.push_back(mono_class_is_valuetype(p));
    }
    state_->hasResult = sig.result != nullptr;
    if (functionType != nullptr)
        state_->result = functionType->result;
    else if (sig.result != nullptr)
        state_->result = ReflectedTypeOf(sig.result);
    // Keeps the result type non-null whenever the delegate returns something, which the call
    // operator relies on when it dereferences it. A delegate returning a class of the game
    // assembly, for instance, has no reflected type and is converted as Any.
    if (state_->hasResult && state_->result == nullptr) state_->result = &AnyType();
    char* name = mono_type_get_name(mono_class_get_type(klass));
    // The runtime allocates the name, so it is copied into the string before being freed.
    state_->name = name ? name : "delegate";
    mono_free(name);
}

MonoObject* ManagedCallable::Delegate() const {
    return state_->delegate.Target();
}
bool ManagedCallable::IsInert() const {
    return state_->delegate.IsInert() || ScriptDomain::Find(state_->generation) == nullptr;
}
uint32_t ManagedCallable::Generation() const {
    return state_->generation;
}

Value ManagedCallable::operator()(std::span<Value> args) const {
    const State& s = *state_;
    // Holding the shared pointer keeps the ScriptDomain object alive until the call returns.
    std::shared_ptr<ScriptDomain> domain = ScriptDomain::Find(s.generation);
    MonoObject* delegate = domain && !domain->IsDropped() ? s.delegate.Target() : nullptr;
    // Tested before the argument count, so an inert callback answers its default even when called
    // with the wrong number of arguments.
    if (delegate == nullptr) {
        // The exchange returns the old value, so of several threads arriving together just one
        // sees false and logs.
        if (!s.loggedInert.exchange(true))
            Log::Warning("a callback into the dropped script domain {} ({}) was called; it does nothing", s.generation,
                         s.name);
        return DefaultResult(s.result);
    }
    // The runtime's invoke takes a bare pointer array without a length, so a wrong count has to be
    // stopped here.
    if (args.size() != s.params.size())
        throw ReflectionError(s.name + " takes " + std::to_string(s.params.size()) + " arguments, given " +
                              std::to_string(args.size()));
    // Must precede the scoped switch below, which reads the thread's current domain.
    EnterFromThisThread(*domain);
    // Arguments and result are marshalled in the delegate's own domain, which need not be the current one.
    struct InDomain {
        MonoDomain* previous;
        MonoDomain* wanted;
        explicit InDomain(MonoDomain* d) : previous(mono_domain_get()), wanted(d) {
            if (previous != wanted) mono_domain_set(wanted, false);
        }
        // Runs on exceptions too, so a failed conversion or invocation still puts the caller's
        // domain back.
        ~InDomain() {
            if (previous != wanted && previous != nullptr) mono_domain_set(previous, false);
        }
    } inDomain(domain->RuntimeDomain());
    // Each call has its own argument array: callbacks nest and run on socket threads.
    std::vector<void*> argv(s.params.size());
    for (size_t i = 0; i < args.size(); ++i) {
        MonoObject* boxed = ToManaged(args[i], *s.params[i]);
        argv[i] = s.byValue[i] ? mono_object_unbox(boxed) : boxed;
    }
    MonoObject* result = domain->Invoke(s.invoke, delegate, argv.empty() ? nullptr : argv.data());
    if (!s.hasResult) return Value();
    return ToValue(result, *s.result);
}

Value CallableValue(MonoObject* delegate, const TypeInfo& functionType) {
    // A null delegate becomes a typed null function here, since the ManagedCallable constructor
    // throws on null.
    if (delegate == nullptr) return Value::Null(functionType);
    ManagedCallable callable(delegate, &functionType);
    return Value::Function(functionType, std::make_shared<Callable>(std::move(callable)));
}

// Finds the carrier through the delegate's target, then the function through the carrier's cell.
// On false, `out` is left as it was.
bool NativeCallableOf(MonoObject* delegate, Value& out) {
    if (delegate == nullptr) return false;
    ScriptDomain* domain = ScriptDomain::Of(mono_object_get_domain(delegate));
    if (domain == nullptr) return false;
    MonoObject* carrier = delegate;
    if (mono_class_is_delegate(mono_object_get_class(delegate))) {
        carrier = nullptr;
        mono_field_get_value(delegate, DelegateTargetField(), &carrier);
        // A delegate without a target object, such as one on a static method, cannot belong to a
        // carrier.
        if (carrier == nullptr) return false;
    }
    WrapperCell* cell = domain->Wrappers().CellOf(carrier);
    // Having a cell is not enough: a delegate bound to a method of a wrapped native object also
    // leads to one, but its value is of another kind.
    if (cell == nullptr || cell->value.GetKind() != Kind::Function) return false;
    out = cell->value;
    return true;
}

MonoObject* DelegateOf(ScriptDomain& domain, const Value& function, MonoClass* delegateClass) {
    if (function.IsVoid() || function.IsNull()) return nullptr;
    if (function.GetKind() != Kind::Function) throw ReflectionError(function.Describe() + " is no callable");
    // A callable that came from managed code goes back as its own delegate.
    if (std::shared_ptr<Callable> c = function.CallableHandle())
        if (const ManagedCallable* m = c->target<ManagedCallable>())
            if (MonoObject* d = m->Delegate(); d != nullptr && mono_object_isinst(d, delegateClass) != nullptr)
                return d;

    // Reached for a purely native function, and also for a managed one whose delegate is gone or
    // is of another class; the latter is then wrapped like any native function.
    Signature sig = SignatureOfClass(delegateClass);
    std::string base = sig.result ? "Garrison.NativeFunc" : "Garrison.NativeAction";
    std::vector<MonoClass*> args = sig.params;
    if (sig.result) args.push_back(sig.result);
    MonoClass* carrierClass = nullptr;
    if (args.empty()) {
        carrierClass = mono_class_from_name(domain.ContractImage(), "Garrison", "NativeAction");
    } else {
        // Builds the generic definition's name with its arity, the result counting as the last
        // argument. Two parameters and a result give "NativeFunc`3"; two parameters without a
        // result give "NativeAction`2".
        std::string name = base.substr(base.find('.') + 1) + "`" + std::to_string(args.size());
        carrierClass = InstantiateGeneric(mono_class_from_name(domain.ContractImage(), "Garrison", name.c_str()), args);
    }
    if (carrierClass == nullptr)
        throw ReflectionError("no native callback carrier for " + std::string(mono_class_get_name(delegateClass)));
    MonoMethod* toDelegate = mono_class_get_method_from_name(carrierClass, "ToDelegate", 0);
    if (toDelegate == nullptr) throw ReflectionError("the callback carrier has no ToDelegate");
    MonoObject* carrier = mono_object_new(domain.RuntimeDomain(), carrierClass);
    // The function has to be in the carrier's cell before the delegate is handed out, as the cell
    // is where a call looks for it.
    domain.Wrappers().Bind(carrier, function);
    MonoObject* made = domain.Invoke(toDelegate, carrier, nullptr);
    // Delegate classes with equal signatures are still distinct types, so a custom delegate class
    // with the same parameters is refused here.
    if (made == nullptr || mono_object_isinst(made, delegateClass) == nullptr)
        throw ReflectionError("the callback carrier makes no " + std::string(mono_class_get_name(delegateClass)));
    return made;
}

// Gives the answer of an inert callback without entering the runtime. A null type means no result
// and gives a void value.
Value DefaultResult(const TypeInfo* type) {
    if (type == nullptr) return Value();
    switch (type->kind) {
    case Kind::Void:
        return Value();
    case Kind::Bool:
        return Value::Boolean(false);
    case Kind::Float:
    case Kind::Double:
        return Value::Real(*type, 0);
    case Kind::UInt8:
    case Kind::UInt16:
    case Kind::UInt32:
    case Kind::UInt64:
        return Value::Unsigned(*type, 0);
    case Kind::String:
        return Value::Text("");
    case Kind::Struct: {
        // Zeroed bytes are used only for a struct that can be copied as bytes and for which zero
        // is valid; a struct with a text field, for example, gives a typed null.
        std::vector<unsigned char> zero(type->size);
        return type->copyStruct && ZeroIsValid(*type) ? Value::Struct(*type, zero.data()) : Value::Null(*type);
    }
    case Kind::Any:
        return Value();
    default:
        // The remaining number kinds give 0, and whatever is left gives a null that still carries
        // its type.
        if (IsNumberKind(type->kind)) return Value::Number(*type, 0);
        return Value::Null(*type);
    }
}

} // namespace garrison
