#pragma once
// How a call of a contract member crosses from managed code into native code.
//
// Every generated C# body is one internal call of `Garrison.Interop.Native`, chosen by the *shape* of the
// member: how its result and each of its arguments are carried. The member itself is named by a constant slot
// number, so one native thunk per shape serves every member of that shape.
//
// Carriers (what one value is while it crosses):
//   Word  a 64-bit integer (`long` in C#, `int64_t` natively): booleans (0/1), every integer kind (unsigned
//         ones as their bits), enumerations (their value).
//   Ref   a pointer to the value's bytes in managed memory (`ref T` / `out T` in C#, `void*` natively):
//         floats, doubles and value types whose stored fields are all plain data (see IsBlittable).
//   Obj   a managed reference (`object` in C#, `MonoObject*` natively): texts, engine objects and records
//         (their wrappers), live lists and maps, byte arrays, delegates, `Any`, and value types that are not
//         plain data (boxed).
//
// Byte vectors (std::vector<uint8_t>: buffers, file contents, packets) are no live list: they cross as a C#
// `byte[]` copied at the crossing, a new managed array of the native bytes one way and a new native vector of
// the array's bytes the other, so that managed code reads and builds them with the runtime's own streams.
//
// Internal-call names and native signatures. `<name>` is ShapeName(shape), e.g. "V", "R", "O_WO":
//   instance  Garrison.Interop.Native::Call_<name>    (int32_t slot, MonoObject* self, a0, a1, [out])
//   static    Garrison.Interop.Native::Static_<name>  (int32_t slot, a0, a1, [out])
// where a0/a1 are the argument carriers in order (Word: int64_t, Ref: void*, Obj: MonoObject*) and the result is
//   none  void return
//   Word  int64_t return
//   Obj   MonoObject* return
//   Ref   void return and one more trailing parameter `void* out`: the native side writes the result's bytes
//         there (C# `out T r`, always the last parameter).
// The C# side declares one overload of a Ref-carrying shape per concrete type (`out float`, `out Vector3`);
// a single registration under the name without signature serves all of them.
//
// Members with three or more parameters, members with a by-reference (`ref`/`out`) parameter, and members of a
// generic family whose types mention the family's argument (so that every instantiation has one shape; the
// generic C# class finds each instantiation's slot in a table of its own) go boxed:
//   Garrison.Interop.Native::CallBoxed  MonoObject* (int32_t slot, MonoObject* self, MonoArray* args)
// `self` is null for statics; `args` is an `object[]` holding each argument boxed as its own C# type (scalars
// in their exact type, value types boxed, references as they are); the native side writes the final value of
// every by-reference parameter back into its element (boxed in its exact type); the result comes back boxed
// (null for void), and the C# body unboxes it.
//
// A value type's instance member (a method or computed property of a struct) has no `self`: it uses the static
// shape with the receiver as the first argument, by Ref when the struct is plain data (C# `ref this`, so the
// native side may change it in place) and boxed otherwise (then the call goes through CallBoxed with the
// receiver as args[0], written back). MemberSlot::receiverAsArgument marks such slots.
//
// Constructors use the instance shapes (or CallBoxed) with `self` = the new managed object and no result: the
// native side makes the record (the reflected constructor, or the type's default record when the slot has no
// method), stores its cell in `self` and registers `self` as the record's one wrapper.
//
// Every contract class has an internal field `IntPtr cell` (declared once by the engine-object base `Object`
// and once by `Garrison.NativeRecord`, the base of records, live lists and maps and native callables); the
// thunks read it at its offset, looked up once a class.
//
// The other internal calls of `Native` (hand-written in the contract's interop.cs; `int` is int32_t, `bool` is
// MonoBoolean, `IntPtr` is the cell, `out object` a MonoObject** to store through with a write barrier):
//   Release(IntPtr cell)                                    a wrapper's finalizer hands its cell back (any thread)
//   bool IsAlive(IntPtr cell)                               the cell's engine object or record still exists
//   int List_Count(IntPtr)  object List_Get(IntPtr, int)  void List_Set(IntPtr, int, object)
//   void List_Insert(IntPtr, int, object)  void List_RemoveAt(IntPtr, int)  void List_Clear(IntPtr)
//   int Map_Count(IntPtr)  bool Map_TryGet(IntPtr, object key, out object value)  void Map_Set(IntPtr, object, object)
//   bool Map_Remove(IntPtr, object)  void Map_Clear(IntPtr)  object[] Map_Keys(IntPtr)   (keys in the map's order)
//   object Callable_Invoke(IntPtr cell, object[] args)      calls the native callable a NativeAction/NativeFunc holds
// A list or map element, key or value crosses boxed in its exact C# type (wrappers for objects and records).
// Collections made in C# (`new LiveList<T>()`, a List<T> assigned to a list member) have no cell: their
// elements are in the managed field `detached` (a List<T> or Dictionary<K,V>), which the native side copies.
//
// Slots are dense numbers in the contract's canonical order (ContractModel::Slots()).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace garrison {

struct TypeInfo;

enum class Carrier : uint8_t { Word, Ref, Obj };

// The longest argument list a direct shape carries; longer lists and by-reference parameters go boxed.
inline constexpr size_t kMaxShapeArgs = 2;

struct Shape {
    std::optional<Carrier> result; // none: void
    std::vector<Carrier> args;     // at most kMaxShapeArgs unless boxed
    bool hasSelf = true;           // instance member (Call_) or static (Static_)
    bool boxed = false;            // CallBoxed; `args` then lists the parameters' carriers for information only

    friend bool operator==(const Shape&, const Shape&) = default;
};

// "V", "W", "R", "O" for the result, then "_" and one letter an argument when there are any: "V_R", "O_WO".
// A boxed shape is named "Boxed".
std::string ShapeName(const Shape& shape);
// The full internal-call name: "Garrison.Interop.Native::Call_O_WO", "...::Static_V", "...::CallBoxed".
std::string InternalCallName(const Shape& shape);
inline constexpr const char* kNativeClass = "Garrison.Interop.Native";

// Every direct shape: result {none, Word, Ref, Obj} x up to two argument carriers x {instance, static},
// 4 x 13 x 2 = 104 shapes, in a fixed order. The host registers one thunk for each, plus CallBoxed.
std::span<const Shape> AllDirectShapes();

char CarrierLetter(Carrier carrier);

// How a value of `type` crosses; nullopt for void. Throws nothing: types that cannot cross at all are the
// contract model's bind errors, and get Obj here.
std::optional<Carrier> CarrierOf(const TypeInfo& type);

// std::vector<uint8_t>, which crosses as a copied C# byte[] rather than as a live list.
bool IsByteArray(const TypeInfo& type);

// A value type whose reflected stored fields are all plain data (numbers, booleans, enumerations, plain value
// types), so that its managed and native bytes have one layout and it crosses as Ref. Other value types
// cross boxed, field by field.
bool IsBlittable(const TypeInfo& type);

} // namespace garrison
