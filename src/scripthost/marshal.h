#pragma once
// Marshal: reflected values to managed values and back, for every kind.
//
//   Bool, integers, enumerations   boxed in their exact managed type, or carried as a 64-bit word
//   Float, Double                  boxed, or carried by reference to the bytes
//   String                         a managed text (UTF-8 natively, UTF-16 managed)
//   Struct                         the contract's struct; plain-data structs are copied as bytes, the others
//                                  field by field
//   Object, Record                 the one wrapper of the native object (WrapperCache)
//   List, Map                      a LiveList / LiveMap bound to the live view of the native container (made
//                                  anew each time the view crosses); one made in managed code is copied in
//   std::vector<uint8_t>           a new byte[] copied from the bytes; a byte[] is copied into a new vector
//   Function                       a managed delegate: the native callable's carrier, or the managed delegate
//                                  itself when the callable came from managed code
//   Any                            whatever the value is; a hot object travels inside a Value and comes back as
//                                  the very same object
//
// Native values become managed ones in the current script domain; managed objects are read in the domain they
// live in. On the main thread or an attached thread.

#include "engine/value.h"
#include "scripthost/mono_types.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace garrison {

class HotType;
class ManagedRef;
class ScriptDomain;
struct TypeInfo;

// The reflected type that carries a hot object inside a Value: Kind::Record, Ptr() = the ManagedRef (strong),
// Holder() = the shared_ptr<ManagedRef>. Native code passes such values on (by-name arguments, Any fields,
// callbacks) and they come back to managed code as the same object. It is no contract type.
const TypeInfo& HotObjectType();
bool IsHotObject(const Value& v);
// A hot-object Value of `object` (void for null).
Value HotObjectValue(MonoObject* object);
// The managed object of a hot-object Value; null when void, null or of a dropped domain.
MonoObject* HotObjectOf(const Value& v);

// A managed value as a Value of the type native code wants: boxed scalars are converted to that kind, wrappers
// give their native value (checked to be of that type), delegates become callables (DelegateRegistry), and for
// Any the value's own type is used. Throws ReflectionError on a mismatch.
Value ToValue(MonoObject* object, const TypeInfo& wanted);
// By the object's own type: boxed scalars and enumerations, texts, contract structs, wrappers (their native
// value), delegates (a callable of their own signature), and anything else as a hot object. Void for null.
Value ToValue(MonoObject* object);

// The integer value of a boxed enumeration, whatever its underlying type (unsigned ones read as such).
int64_t EnumNumber(MonoObject* boxed);

// A Value as a managed object: wrappers, boxes, texts, delegates; null for void and null values.
MonoObject* ToManaged(const Value& v);
// Boxed into the exact managed type asked for (an int32 box for `int`, the enumeration's box for an enum, a
// delegate of that delegate type for a function). Throws ReflectionError when the value cannot be one.
MonoObject* ToManaged(const Value& v, HotType& wanted);
// Boxed into the managed type of a reflected type (the contract's class for enums, structs, objects).
MonoObject* ToManagedAs(const Value& v, const TypeInfo& type);

// Value types travel as bytes when they are plain data (managed layout == native layout, checked at load);
// the others field by field through their boxed managed struct.
void CopyStructToManaged(const Value& v, void* managedBytes);
Value StructFromManaged(const TypeInfo& type, const void* managedBytes);

// Whether all-zero bytes are a valid value of a value type: numbers, handles and nested such structs are; texts,
// callables and shared records are not.
bool ZeroIsValid(const TypeInfo& type);

// Carriers of the member thunks (see contract/shape.h).
int64_t ToWord(const Value& v);                                   // booleans, integers, enumerations
Value FromWord(int64_t word, const TypeInfo& type);               // by the type's kind
void WriteRef(const Value& v, const TypeInfo& type, void* bytes); // floats, doubles, plain structs
Value ReadRef(const void* bytes, const TypeInfo& type);

// Texts.
MonoString* ManagedText(std::string_view text);
std::string NativeText(MonoString* text); // "" for null

// The managed class standing for a reflected type in the current domain (primitives, text, the contract's
// classes); null when it has none.
MonoClass* ManagedClassOf(const TypeInfo& type);
// The reflected type standing for a managed class: primitives, text, object (Any), contract classes; null for
// classes of the game assembly and others without one.
const TypeInfo* ReflectedTypeOf(MonoClass* klass);
// A generic class definition ("LiveList`1") instantiated over `args` in the current domain; null on failure.
MonoClass* InstantiateGeneric(MonoClass* definition, std::span<MonoClass* const> args);

} // namespace garrison
