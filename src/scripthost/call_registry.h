#pragma once
// The registries of a script domain: which native body serves each contract slot, which adaptor stands for a
// hot class deriving from a native base type, and which delegate types native members accept.
//
// CallRegistry: per slot, the first handler registered wins; later registrations for that slot are ignored.
// The start-up registers the redirection bodies first, then the reflected members of every generated slot, so a
// redirected slot keeps its body. A slot with no registration at all is served by its reflected member too.
//
// AdaptorRegistry: one adaptor per native base type; a second one for the same type is refused.
//
// DelegateRegistry: convertors (a native function type and the C# delegate type its members declare) and
// signatures (parameter and result types of the generic actions and functions that may cross). A managed
// delegate becomes a native callable only through one of them.

#include "engine/value.h"
#include "scripthost/mono_types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {

class ScriptDomain;
class HotType;
struct MemberSlot;
struct TypeInfo;

// One call of a redirected contract member, as its body sees it: the receiver (null for statics), the
// arguments boxed as managed objects (value types boxed, references as they are), and for a generic method its
// generic arguments. A body returns its result as a managed object (null for void or a null result).
struct RedirectCall {
    ScriptDomain& domain;
    const MemberSlot& slot;
    std::span<HotType* const> genericArgs; // the called method's generic arguments (typeof(T) at the call)
    MonoObject* receiver;                  // null for statics
    std::span<MonoObject* const> args;     // boxed values for value-typed parameters
    bool constructing = false;
};
using RedirectBody = MonoObject* (*)(const RedirectCall& call, void* bound);
struct RedirectHandler {
    RedirectBody body = nullptr;
    void* bound = nullptr; // what the body is bound to (the start-up object for the routine rows), or null
};

class CallRegistry {
public:
    // Keeps the first handler of a slot: false (and nothing changes) when the slot already has one, whether a
    // body or the reflected member.
    bool Register(uint32_t slot, RedirectHandler handler);
    // Marks the slot as served by its reflected member (the generated bindings); ignored after a body.
    bool RegisterMember(uint32_t slot);
    // The body registered for the slot; null when the reflected member serves it (registered as such or not
    // registered at all).
    const RedirectHandler* Find(uint32_t slot) const;
    // Whether anything was registered for the slot.
    bool IsRegistered(uint32_t slot) const;
    // Methods of the runtime's own library that the runtime runs itself (they cannot be replaced): the row and
    // what serves it, kept for the start-up's report.
    void MarkServedByRuntime(int row, std::string what);
    struct RuntimeServed {
        int row;
        std::string what;
    };
    std::span<const RuntimeServed> ServedByRuntime() const { return runtimeServed_; }
    // Slots with a registration (bodies and members).
    size_t Count() const { return count_; }
    size_t BodyCount() const { return bodies_; }

private:
    enum class State : uint8_t { None, Body, Member };
    struct Entry {
        State state = State::None;
        RedirectHandler handler;
    };
    std::vector<Entry> entries_;
    std::vector<RuntimeServed> runtimeServed_;
    size_t count_ = 0;
    size_t bodies_ = 0;
};

// A cross-binding adaptor: for hot classes deriving from (or implementing) a native base type, how native code
// holds one of their objects.
class AdaptorRegistry {
public:
    struct Adaptor {
        const TypeInfo* baseType = nullptr; // the native base type
        std::string baseManagedName;        // its contract class's full name
        // Makes the native object that stands for a hot object where native code wants the base type: a
        // pointer to the instance of `baseType` (marshalling hands it on as a Value of that type). May be empty
        // for bases whose hot objects are bound otherwise (a behaviour's adapter).
        std::function<std::shared_ptr<void>(ScriptDomain&, MonoObject*)> make;
    };
    // Throws ManagedFailure(General, "Crossbinding Adapter for <name> is already added.") for a second adaptor
    // of one base type.
    void Register(Adaptor adaptor);
    // The adaptor of the nearest base (or an interface) of `hotClass` that has one; null when none.
    const Adaptor* ForClass(const HotType& hotClass) const;
    const Adaptor* ForBase(const TypeInfo& baseType) const;
    size_t Count() const { return adaptors_.size(); }

private:
    std::vector<Adaptor> adaptors_;
};

// What a managed delegate signature is, in reflected types. `Any` stands for System.Object, HotObjectType() for
// a class of the game assembly; null result: no result.
struct DelegateSignature {
    std::vector<const TypeInfo*> params;
    const TypeInfo* result = nullptr;
    bool isFunction = false;
    friend bool operator==(const DelegateSignature&, const DelegateSignature&) = default;
    std::string Describe() const; // "Action<Int32, String>", "Func<Boolean>"
};

class DelegateRegistry {
public:
    // A native function type and the C# delegate type its members declare. A later registration for the same
    // native type replaces the earlier one.
    void RegisterConvertor(const TypeInfo& nativeFunctionType, std::string managedDelegateName);
    // A generic action (no result) or function over these types that managed code may hand to native code.
    void RegisterAction(std::vector<const TypeInfo*> params);
    void RegisterFunction(std::vector<const TypeInfo*> params, const TypeInfo& result);

    bool HasSignature(const DelegateSignature& signature) const;
    // The C# delegate type registered for a native function type; empty when none.
    std::string ConvertorFor(const TypeInfo& nativeFunctionType) const;
    size_t ConvertorCount() const;
    size_t SignatureCount() const;

    // A managed delegate as the native callback `nativeFunctionType`. Accepted when its class is the delegate type
    // of that function type's convertor, or when it is a generic action or function of a registered signature
    // (the parameterless action is always known). Throws ManagedFailure(InvalidCast) naming both types
    // otherwise. A null delegate gives the null function.
    Value Convert(MonoObject* managedDelegate, const TypeInfo& nativeFunctionType) const;
    // A managed delegate where native code takes any value: a function value typed by the delegate's own Invoke
    // signature, which must be registered (InvalidCast otherwise).
    Value ConvertAny(MonoObject* managedDelegate) const;

    // The signature of a managed delegate's Invoke, in reflected types; throws ManagedFailure(InvalidCast) for a
    // parameter type that has no reflected counterpart.
    static DelegateSignature SignatureOf(MonoObject* managedDelegate);

private:
    mutable std::mutex lock_; // delegates cross on socket threads too
    struct Convertor {
        const TypeInfo* type;
        std::string managedName;
    };
    std::vector<Convertor> convertors_;
    std::vector<DelegateSignature> signatures_;
};

} // namespace garrison
