#pragma once
// Reading a redirected call and making its result: what every redirection body shares.
//
// The arguments of a call arrive as managed objects (value types boxed). Misuse by the game is raised as a
// ManagedFailure of the kind the redirection rules name; none of these helpers logs. Results go back as managed
// objects: a component crosses as its one wrapper, an adapter with a bound hot object as that hot object.
//
// MonoObject pointers are only kept in locals here; lists of matches are gathered as Values (which hold their
// objects through handles or managed refs) and turned into managed objects at the end.

#include "engine/handle.h"
#include "engine/value.h"
#include "scripthost/call_registry.h"
#include "scripthost/mono_types.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace garrison {

class Object;
class Component;
class Behaviour;
class SceneObject;
class Transform;
class HotBehaviourAdapter;
class HotType;

namespace redirect {

// The argument at `index`; an Argument failure when the call has fewer (a contract method that does not fit
// its row).
MonoObject* Arg(const RedirectCall& call, size_t index);

// A managed object of a class of the game assembly.
bool IsHotInstance(MonoObject* object);
// The native object a wrapper or a bound hot object stands for, when it still exists; null otherwise.
Object* LiveNative(MonoObject* object);
// A live native object of class T behind `object`; null otherwise.
template <class T>
T* LiveNativeAs(MonoObject* object) {
    return dynamic_cast<T*>(LiveNative(object));
}
// The adapter a hot object is bound to, when it is a live HotBehaviourAdapter; null otherwise.
HotBehaviourAdapter* AdapterOf(MonoObject* hotObject);

// A System.Type argument as the domain's loaded type of that full name. Not a type object (none included):
// NullReference; not in the loaded-type map: KeyNotFound.
HotType& TypeArgument(ScriptDomain& domain, MonoObject* typeObject);
// Whether `object` is a System.Type.
bool IsTypeObject(MonoObject* object);
// The first generic argument of the called method; null when it has none.
HotType* GenericArgument(const RedirectCall& call);
// A text argument; none for null and for anything that is not a text.
std::optional<std::string> TextArgument(MonoObject* object);
// An include-inactive or allow-assets flag: a boxed integer or boolean, set exactly when it equals 1; anything
// else is an InvalidCast failure.
bool FlagArgument(MonoObject* object);
// A delay or interval: a boxed 32-bit float; anything else is an InvalidCast failure.
float FloatArgument(MonoObject* object);

// Boxed results.
MonoObject* Boxed(bool value);
MonoObject* Boxed(int32_t value);

// A native value as the managed object the game sees (null for none).
MonoObject* Managed(const Value& value);
MonoObject* Managed(const Handle<Component>& component);
// A managed array of `element` holding the managed forms of `items`, in order.
MonoObject* ArrayOf(HotType& element, std::span<const Value> items);
MonoObject* ArrayOf(MonoClass* element, std::span<const Value> items);

// Calls an instance method of a managed object's class by name and parameter count (Clear, Add of a caller's
// list); a Argument failure when the class has none.
MonoObject* CallByName(ScriptDomain& domain, MonoObject* self, const char* name, std::span<MonoObject*> args);

// The value a wrapper cell holds; void for objects that are no wrappers.
Value WrappedValue(ScriptDomain& domain, MonoObject* object);

} // namespace redirect
} // namespace garrison
