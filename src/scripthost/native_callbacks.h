#pragma once
// Callbacks across the boundary, both ways.
//
// Managed to native: ManagedCallable is a managed delegate seen as a native Callable. It holds the delegate
// strongly and its Invoke method, boxes each argument into the delegate's own parameter type, attaches a
// calling thread that the runtime does not know yet, and converts the result to the native function type's
// result. Once its domain is dropped it is inert: it answers the result type's default and logs once.
//
// Native to managed: a native function value becomes a managed delegate through a carrier object of the
// contract (`Garrison.NativeAction<...>` / `Garrison.NativeFunc<...>`) whose cell holds the function value; the
// delegate the carrier's `ToDelegate()` makes calls back through the internal call
//   Garrison.Interop.Native::Callable_Invoke  object (IntPtr cell, object[] args)
// with every argument boxed in its own type; the result comes back boxed (null for none).
// A function value that came from managed code goes back as the very same delegate.

#include "engine/value.h"
#include "scripthost/managed_ref.h"
#include "scripthost/mono_types.h"

#include <atomic>
#include <memory>
#include <vector>

namespace garrison {

class HotType;
class ScriptDomain;
struct TypeInfo;

class ManagedCallable {
public:
    // `delegate` is a managed delegate of the current domain; `functionType` the native function type it stands
    // for (its result type converts the result; null: by the delegate's own result type).
    ManagedCallable(MonoObject* delegate, const TypeInfo* functionType);

    Value operator()(std::span<Value> args) const;

    // The delegate, or null once its domain was dropped.
    MonoObject* Delegate() const;
    bool IsInert() const;
    uint32_t Generation() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// A function Value around a managed delegate, typed `functionType`.
Value CallableValue(MonoObject* delegate, const TypeInfo& functionType);

// The native function value a managed delegate stands for when it is a carrier's delegate (or the carrier itself);
// false for a delegate of managed code.
bool NativeCallableOf(MonoObject* delegate, Value& out);

// A managed delegate of class `delegateClass` for a native function value: the original delegate for a callable
// that came from managed code (when it is of that class), else a carrier's delegate. Throws ReflectionError
// when the class is no generic action or function of the contract's carriers.
MonoObject* DelegateOf(ScriptDomain& domain, const Value& function, MonoClass* delegateClass);

// The default result of a function type: zero, false, empty text, a zeroed value type, or a null reference.
Value DefaultResult(const TypeInfo* resultType);

} // namespace garrison
