#pragma once
// MemberCalls: the internal calls behind every generated contract member.
//
// One thunk per shape (contract/shape.h) reads its carriers, finds the slot's member in the calling domain and
// runs it: the slot's redirection body when the domain's CallRegistry has one, else the reflected member
// (field read or write, method, constructor). By-reference arguments are written back; a constructor makes the
// record and binds the new managed object as its one wrapper. Every thunk runs its body through Guarded, so a
// C++ exception reaches managed code as a managed one and never crosses a managed frame.
//
// Hand-written contract methods with generic parameters pass the `System.Type` of each generic argument first,
// as Obj arguments, ahead of their own arguments: `Native.Call_O_O(Slots.X, this, typeof(T))`. The thunk hands
// them to the body as RedirectCall::genericArgs and the rest as RedirectCall::args.

#include "engine/value.h"
#include "scripthost/mono_types.h"

#include <cstdint>
#include <span>

namespace garrison {

class ScriptDomain;
struct MemberSlot;
struct TypeInfo;

class MemberCalls {
public:
    // The reflected types of a slot's parameters, in order (a setter: the field's type; a value type's member
    // whose receiver goes as an argument: the receiver's type first). Null for a parameter of a hand-written
    // method whose type has no reflected counterpart (`System.Type`, hot classes).
    static std::span<const TypeInfo* const> ParameterTypes(const MemberSlot& slot);
    // The reflected result type; null for none.
    static const TypeInfo* ResultType(const MemberSlot& slot);

    // Runs a slot with native values as a thunk would, the redirection first: for tests and for bodies that
    // fall back to the member. `self` is void for statics; by-reference arguments are written back into `args`.
    static Value Call(ScriptDomain& domain, const MemberSlot& slot, const Value& self, std::span<Value> args);
    // The reflected member alone, without looking at the registry.
    static Value CallReflected(ScriptDomain& domain, const MemberSlot& slot, MonoObject* receiver, const Value& self,
                               std::span<Value> args);

    // Internal calls registered so far (the shapes and the boxed call); for tests.
    static size_t RegisteredThunks();
};

} // namespace garrison
