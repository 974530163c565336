/*
 * Carries calls from managed code into native members and brings the results back. A thunk packs
 * its raw arguments into tagged Args and enters Dispatch, while CallBoxed takes them from an
 * object[]; both find the calling domain, the slot by its number and the slot's cached types. A
 * redirect handler registered for the slot takes the call first, otherwise the arguments become
 * Values and go to CallReflected. Native callers enter through MemberCalls::Call, which makes the
 * same choice. The thunks register themselves by name during static initialisation, and the slot
 * types are computed on first use.
 */
#include "scripthost/icalls.h"

#include "engine/reflect.h"
#include "scripthost/call_registry.h"
#include "scripthost/contract/contract_model.h"
#include "scripthost/contract/shape.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/marshal.h"
#include "scripthost/native_callbacks.h"
#include "scripthost/runtime.h"
#include "scripthost/script_domain.h"
#include "scripthost/wrapper_cache.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <array>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace garrison {

namespace {

// ---- what each slot takes and gives, computed once for the process (the contract is the same in every domain)

struct SlotTypes {
    // In the order the arguments arrive, with the owner first when the receiver travels as an
    // argument. The generic arguments of an Extra slot are not counted here, so callers skip them
    // before indexing.
    std::vector<const TypeInfo*> params;
    // Null for void, for a field set and for a constructor, whose product is bound to the receiver
    // instead of being returned.
    const TypeInfo* result = nullptr;
};

const TypeInfo* TypeByParameterName(std::string_view name) {
    // The captureless lambdas become plain function pointers, so building the table touches no
    // TypeInfo; only the matching entry runs. System.Void has its own entry so that it gives null
    // at once and never reaches TypeInfo::Find.
    static const std::pair<std::string_view, const TypeInfo* (*)()> kSystem[] = {
        {"System.Boolean", [] { return &BoolType(); }},
        {"System.SByte", [] { return &TypeOf<int8_t>(); }},
        {"System.Byte", [] { return &TypeOf<uint8_t>(); }},
        {"System.Int16", [] { return &TypeOf<int16_t>(); }},
        {"System.UInt16", [] { return &TypeOf<uint16_t>(); }},
        {"System.Int32", [] { return &TypeOf<int32_t>(); }},
        {"System.UInt32", [] { return &TypeOf<uint32_t>(); }},
        {"System.Int64", [] { return &TypeOf<int64_t>(); }},
        {"System.UInt64", [] { return &TypeOf<uint64_t>(); }},
        {"System.Single", [] { return &TypeOf<float>(); }},
        {"System.Double", [] { return &TypeOf<double>(); }},
        {"System.String", [] { return &StringType(); }},
        {"System.Object", [] { return &AnyType(); }},
        {"System.Void", [] { return static_cast<const TypeInfo*>(nullptr); }},
    };
    for (const auto& [n, f] : kSystem)
        if (n == name) return f();
    return TypeInfo::Find(name);
}

// The result fixes both the argument count that Dispatch and CallBoxed accept and the type each
// argument is converted to. A method with two parameters whose receiver is passed as an argument
// gives three entries: the owner, then the two parameters.
SlotTypes ComputeTypes(const MemberSlot& slot) {
    SlotTypes t;
    // Must come first: both call paths take the receiver from position 0 and the declared
    // parameters from position 1 on.
    if (slot.receiverAsArgument) t.params.push_back(slot.owner);
    switch (slot.what) {
    case MemberSlot::What::FieldGet:
        t.result = slot.field->type;
        break;
    case MemberSlot::What::FieldSet:
        t.params.push_back(slot.field->type);
        break;
    case MemberSlot::What::Method:
    case MemberSlot::What::Constructor:
        // A constructor slot without a method keeps an empty list, so it accepts no arguments, and
        // CallReflected then makes the object through createRecord.
        if (slot.method != nullptr) {
            for (const ParamInfo& p : slot.method->params)
                t.params.push_back(p.type);
            if (slot.what == MemberSlot::What::Method) t.result = slot.method->result;
        }
        break;
    case MemberSlot::What::Extra:
        for (const char* p : slot.extra->parameterTypes)
            t.params.push_back(TypeByParameterName(p));
        t.result = TypeByParameterName(slot.extra->resultType);
        break;
    }
    // Reflected void is folded into null, so callers test one pointer instead of a pointer and a
    // kind.
    if (t.result != nullptr && t.result->kind == Kind::Void) t.result = nullptr;
    return t;
}

const SlotTypes& TypesOf(const MemberSlot& slot) {
    static std::once_flag once;
    static std::vector<SlotTypes> all;
    static const ContractModel* model = nullptr;
    // Later threads wait here until the table is full; after that it is only read, so the lookup
    // below needs no lock.
    std::call_once(once, [&] {
        const ContractModel& m = ScriptRuntime::Contract();
        model = &m;
        all.reserve(m.Slots().size());
        for (const MemberSlot& s : m.Slots())
            all.push_back(ComputeTypes(s));
    });
    // The id alone is not enough, since a slot of another model can carry the same number.
    // Comparing addresses proves that the slot is the very one the entry was computed from.
    if (slot.id < all.size() && &model->Slots()[slot.id] == &slot) return all[slot.id];
    // A slot of another model (tests build their own): computed each time, kept for the process.
    static std::mutex lock;
    // A deque, because references to its entries are handed out: adding at the end leaves existing
    // elements where they are, while a growing vector would move them.
    static std::deque<std::pair<const MemberSlot*, SlotTypes>> others;
    std::lock_guard guard(lock);
    for (auto& [s, types] : others)
        if (s == &slot) return types;
    return others.emplace_back(&slot, ComputeTypes(slot)).second;
}

std::string MemberName(const MemberSlot& slot) {
    return (slot.owner ? slot.owner->FullName() : "?") + "." + slot.name;
}

// ---- carriers in and out ----

struct Arg {
    // Says which one of the three fields below holds the argument; the other two stay zero or
    // null.
    Carrier carrier = Carrier::Obj;
    int64_t word = 0;
    void* ref = nullptr;
    MonoObject* obj = nullptr;
};

inline Arg MakeArg(int64_t w) {
    return {Carrier::Word, w, nullptr, nullptr};
}
inline Arg MakeArg(void* r) {
    return {Carrier::Ref, 0, r, nullptr};
}
// A MonoObject* would also convert to void*. This exact overload wins, so an object is tagged Obj
// and not treated as a pointer to raw value bytes.
inline Arg MakeArg(MonoObject* o) {
    return {Carrier::Obj, 0, nullptr, o};
}

enum class Res : uint8_t { None, Word, Ref, Obj };

// Holds word and object results only; a Ref result is written straight to the caller's address.
// The zero and null defaults are what a thunk returns when nothing was stored.
struct Out {
    int64_t word = 0;
    MonoObject* obj = nullptr;
};

Value ArgValue(const Arg& a, const TypeInfo* type, const MemberSlot& slot, size_t index) {
    // An object can be converted by its own class, but a word or a pointer to bytes means nothing
    // without a type, so those fail.
    if (type == nullptr) {
        if (a.carrier == Carrier::Obj) return ToValue(a.obj);
        Fail(FailureKind::Argument,
             MemberName(slot) + ": argument " + std::to_string(index + 1) + " has no native type");
    }
    switch (a.carrier) {
    case Carrier::Word:
        return FromWord(a.word, *type);
    case Carrier::Ref:
        // Checked before ReadRef so that the error names the member and the argument. The index
        // counts from 0 and the message from 1, so index 0 is reported as argument 1.
        if (a.ref == nullptr)
            Fail(FailureKind::NullReference, MemberName(slot) + ": no bytes for argument " + std::to_string(index + 1));
        return ReadRef(a.ref, *type);
    case Carrier::Obj:
        return ToValue(a.obj, *type);
    }
    return Value();
}

// Redirect handlers take objects only. An object passes through untouched, keeping its identity
// and needing no type; a word or bytes become a Value first and are then boxed as the parameter's
// type.
MonoObject* BoxArg(const Arg& a, const TypeInfo* type, const MemberSlot& slot, size_t index) {
    if (a.carrier == Carrier::Obj) return a.obj;
    if (type == nullptr)
        Fail(FailureKind::Argument,
             MemberName(slot) + ": argument " + std::to_string(index + 1) + " has no native type");
    return ToManagedAs(ArgValue(a, type, slot, index), *type);
}

void StoreValue(const Value& v, Res res, const TypeInfo* type, void* outRef, Out& out) {
    switch (res) {
    case Res::None:
        return;
    case Res::Word:
        out.word = ToWord(v);
        return;
    case Res::Ref:
        // With no type, no address or a void value, the caller's bytes are left as they were.
        if (type == nullptr || outRef == nullptr) return;
        if (v.IsVoid()) return;
        WriteRef(v, *type, outRef);
        return;
    case Res::Obj:
        // Without a concrete declared type, the value's own type decides how it is boxed.
        if (type == nullptr || type->kind == Kind::Any)
            out.obj = ToManaged(v);
        else
            out.obj = ToManagedAs(v, *type);
        return;
    }
}

// Takes the object a redirect handler returned. For an object result it goes out unchanged;
// otherwise it is unpacked into a Value and stored like a native result. A null return leaves a
// word result at 0 and a Ref result's bytes untouched.
void StoreManaged(MonoObject* r, Res res, const TypeInfo* type, void* outRef, Out& out) {
    if (res == Res::Obj) {
        out.obj = r;
        return;
    }
    if (res == Res::None || r == nullptr) return;
    StoreValue(type ? ToValue(r, *type) : ToValue(r), res, type, outRef, out);
}

// The cell of a receiver, read straight from its `cell` field: each thread remembers the class it last saw and
// the field's offset, so the common call (the same class again) costs one comparison. A live wrapper's cell is
// always valid: the native side frees a cell only once its wrapper has been finalised, after rebinding it to a
// new one, or with the whole domain, which cannot unload while one of its calls runs. Anything else goes
// through the wrapper cache.
WrapperCell* CellOfReceiver(ScriptDomain& domain, MonoObject* self) {
    struct Seen {
        // Compared together with the class, so an offset learnt under one generation is not used
        // under another.
        uint32_t generation = 0;
        MonoClass* klass = nullptr;
        int offset = -1;
    };
    // Starts with a null class, which no object has, so a thread's first call misses and the
    // offset of -1 is never used.
    thread_local Seen seen;
    MonoClass* klass = mono_object_get_class(self);
    if (seen.klass == klass && seen.generation == domain.Generation()) {
        WrapperCell* cell = *reinterpret_cast<WrapperCell**>(reinterpret_cast<char*>(self) + seen.offset);
        // A null here does not settle the matter: control falls through to the wrapper cache,
        // which has the final word.
        if (cell != nullptr) return cell;
    }
    WrapperCell* cell = domain.Wrappers().CellOf(self);
    if (cell == nullptr) return nullptr;
    // Which base holds the cell: the engine-object base or the record base.
    for (HotType* base : {domain.EngineObjectType(), domain.FindType("Garrison.NativeRecord")}) {
        if (base == nullptr || mono_object_isinst(self, base->Class()) == nullptr) continue;
        MonoClassField* field = mono_class_get_field_from_name(base->Class(), "cell");
        if (field == nullptr) continue;
        // Mono counts this offset from the start of the object, header included, so it is added to
        // the object pointer as it stands.
        int offset = static_cast<int>(mono_field_get_offset(field));
        // The offset is remembered only if the field really holds the cell that the cache
        // returned. If neither base matches, the cell is still returned and the next call takes
        // the slow path again.
        if (*reinterpret_cast<WrapperCell**>(reinterpret_cast<char*>(self) + offset) != cell) continue;
        seen = {domain.Generation(), klass, offset};
        break;
    }
    return cell;
}

// The native value a receiver stands for (the cell's own value: cells are freed on the main thread only, between
// frames).
const Value& SelfValue(ScriptDomain& domain, MonoObject* self, const MemberSlot& slot) {
    if (self == nullptr) Fail(FailureKind::NullReference, MemberName(slot) + " called on null");
    WrapperCell* cell = CellOfReceiver(domain, self);
    if (cell == nullptr)
        Fail(FailureKind::NullReference, MemberName(slot) + " called on a " + HotObject::TypeOf(self).FullName() +
                                             " that stands for no native object");
    // Returned by reference into the cell, so it lasts only as long as the cell does. Dispatch
    // copies it before running anything that may rebind the receiver.
    const Value& v = cell->value;
    if (v.GetKind() == Kind::Object) {
        Object* o = v.AsObject();
        if (o == nullptr) Fail(FailureKind::NullReference, MemberName(slot) + ": the object has been destroyed");
        // Stricter for methods than for fields: a field get or set needs only a non-null object
        // pointer, while a method also needs a live handle. Values of other kinds skip both tests.
        if (slot.what == MemberSlot::What::Method && !v.ObjectHandle())
            Fail(FailureKind::NullReference, MemberName(slot) + ": the object \"" + o->name + "\" has been destroyed");
    }
    return v;
}

// Reads the first `arity` arguments, which must be reflected types, as the generic arguments of an
// Extra slot. With arity 1 and the arguments (type, x), it returns the one type, and the caller
// starts its own loop at x.
std::vector<HotType*> GenericArguments(ScriptDomain& domain, std::span<const Arg> args, int arity,
                                       const MemberSlot& slot) {
    std::vector<HotType*> out;
    for (int i = 0; i < arity; ++i) {
        if (static_cast<size_t>(i) >= args.size() || args[i].carrier != Carrier::Obj || args[i].obj == nullptr)
            Fail(FailureKind::Argument, MemberName(slot) + ": generic argument " + std::to_string(i + 1) + " missing");
        MonoType* t = mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(args[i].obj));
        out.push_back(&domain.TypeOf(mono_class_from_mono_type(t)));
    }
    return out;
}

ScriptDomain& CallingDomain() {
    ScriptDomain* d = ScriptDomain::Calling();
    // Throws instead of returning null, so callers can hold a reference without a test of their
    // own.
    if (d == nullptr) throw DomainDropped("a contract member was called from a domain that has been dropped");
    return *d;
}

const MemberSlot& SlotById(ScriptDomain& domain, int32_t id) {
    std::span<const MemberSlot> slots = domain.Contract().Slots();
    // The number arrives from managed code as it is, so both ends are checked before indexing:
    // with 10 slots, 0 to 9 pass, while -1 and 10 fail.
    if (id < 0 || static_cast<size_t>(id) >= slots.size())
        Fail(FailureKind::Argument, "no contract member numbered " + std::to_string(id));
    return slots[static_cast<size_t>(id)];
}

// One call of a direct shape.
void Dispatch(int32_t id, MonoObject* self, std::span<Arg> args, Res res, void* outRef, Out& out) {
    ScriptDomain& domain = CallingDomain();
    const MemberSlot& slot = SlotById(domain, id);
    const SlotTypes& types = TypesOf(slot);
    int arity = slot.what == MemberSlot::What::Extra ? slot.genericArity : 0;

    // Looked up before any native body, so a handler replaces the native member. For an Extra slot
    // it is the only way to run, as the failure below shows.
    if (const RedirectHandler* handler = domain.Calls().Find(slot.id)) {
        std::vector<HotType*> generics = GenericArguments(domain, args, arity, slot);
        MonoObject* boxed[kMaxShapeArgs + 1]{};
        // Counts the boxed arguments from 0 after the generic ones. With arity 1 and three
        // arguments, args[1] and args[2] become boxed[0] and boxed[1], typed by params[0] and
        // params[1].
        size_t n = 0;
        for (size_t i = static_cast<size_t>(arity); i < args.size(); ++i, ++n)
            boxed[n] = BoxArg(args[i], n < types.params.size() ? types.params[n] : nullptr, slot, n);
        RedirectCall call{domain,
                          slot,
                          generics,
                          slot.shape.hasSelf ? self : nullptr,
                          std::span<MonoObject* const>(boxed, n),
                          slot.what == MemberSlot::What::Constructor};
        StoreManaged(handler->body(call, handler->bound), res, types.result, outRef, out);
        return;
    }
    if (slot.what == MemberSlot::What::Extra)
        Fail(FailureKind::NotImplemented, MemberName(slot) + " has no native body in this domain");

    size_t count = args.size();
    // Guards the indexing below, where each argument is paired with the type at the same position.
    if (count != types.params.size())
        Fail(FailureKind::Argument, MemberName(slot) + " takes " + std::to_string(types.params.size()) +
                                        " arguments, given " + std::to_string(count));
    // True when the native receiver must be looked up through the cell of `self`. A constructor is
    // left out because its object is only bound to a cell after the native value has been made;
    // looking it up here would fail.
    const bool onObject =
        slot.shape.hasSelf && slot.what != MemberSlot::What::Constructor && !slot.isStatic && !slot.receiverAsArgument;
    static const Value kNone;
    if (count == 0) {
        // Property reads, the commonest calls, read through the cell's own value; anything else keeps a copy of
        // it, since a method may rebind its receiver, which frees the old cell.
        if (!onObject) {
            // `self` is still passed on, since a constructor without arguments needs it as the
            // object to bind.
            StoreValue(MemberCalls::CallReflected(domain, slot, self, kNone, {}), res, types.result, outRef, out);
        } else if (slot.what == MemberSlot::What::FieldGet) {
            StoreValue(slot.field->Get(SelfValue(domain, self, slot)), res, types.result, outRef, out);
        } else {
            const Value selfValue = SelfValue(domain, self, slot);
            StoreValue(MemberCalls::CallReflected(domain, slot, self, selfValue, {}), res, types.result, outRef, out);
        }
        return;
    }
    std::array<Value, kMaxShapeArgs> values;
    for (size_t i = 0; i < count; ++i)
        values[i] = ArgValue(args[i], types.params[i], slot, i);
    std::span<Value> rest(values.data(), count);
    if (slot.receiverAsArgument) {
        // Moved out into its own variable, so the call works on `receiver` and the write-back
        // below reads what the call left there. The declared parameters start at rest[1].
        Value receiver = std::move(values[0]);
        Value result = MemberCalls::CallReflected(domain, slot, self, receiver, rest.subspan(1));
        // A value type's member may have changed its receiver: write it back into the caller's bytes.
        if (args[0].carrier == Carrier::Ref && args[0].ref != nullptr) CopyStructToManaged(receiver, args[0].ref);
        // Stored after the receiver is written back, so if both use the same bytes, the result is
        // what remains.
        StoreValue(result, res, types.result, outRef, out);
        return;
    }
    // A copy, not a reference, for the same reason as above: the call may free the cell it came
    // from.
    const Value selfValue = onObject ? SelfValue(domain, self, slot) : kNone;
    StoreValue(MemberCalls::CallReflected(domain, slot, self, selfValue, rest), res, types.result, outRef, out);
}

// ---- the thunks ----

template <Carrier C>
struct CarrierType;
// These types must agree with the MakeArg overloads, which choose the tag from the C++ type alone.
template <>
struct CarrierType<Carrier::Word> {
    using type = int64_t;
};
template <>
struct CarrierType<Carrier::Ref> {
    using type = void*;
};
template <>
struct CarrierType<Carrier::Obj> {
    using type = MonoObject*;
};
template <Carrier C>
using CT = typename CarrierType<C>::type;

// One set of eight entry points for a list of argument carriers: with and without a receiver,
// times the four ways of returning. Each differs only in its native signature; all of them go
// through Run to Dispatch.
template <Carrier... A>
struct Thunks {
    static constexpr size_t N = sizeof...(A);
    template <class... T>
    static Out Run(int32_t slot, MonoObject* self, Res res, void* outRef, T... a) {
        // The extra empty element keeps the array legal when there are no arguments, as C++ has no
        // zero-length arrays. The span covers only the first N.
        Arg args[N + 1] = {MakeArg(a)..., Arg{}};
        Out out;
        Dispatch(slot, self, std::span<Arg>(args, N), res, outRef, out);
        return out;
    }
    static void CallV(int32_t slot, MonoObject* self, CT<A>... a) {
        Guarded<void>([&] { Run(slot, self, Res::None, nullptr, a...); });
    }
    static int64_t CallW(int32_t slot, MonoObject* self, CT<A>... a) {
        return Guarded<int64_t>([&] { return Run(slot, self, Res::Word, nullptr, a...).word; });
    }
    // The result address comes after all the arguments. A parameter may follow the pack here
    // because A belongs to the class and nothing has to be deduced.
    static void CallR(int32_t slot, MonoObject* self, CT<A>... a, void* out) {
        Guarded<void>([&] { Run(slot, self, Res::Ref, out, a...); });
    }
    static MonoObject* CallO(int32_t slot, MonoObject* self, CT<A>... a) {
        return Guarded<MonoObject*>([&] { return Run(slot, self, Res::Obj, nullptr, a...).obj; });
    }
    static void StaticV(int32_t slot, CT<A>... a) {
        Guarded<void>([&] { Run(slot, nullptr, Res::None, nullptr, a...); });
    }
    static int64_t StaticW(int32_t slot, CT<A>... a) {
        return Guarded<int64_t>([&] { return Run(slot, nullptr, Res::Word, nullptr, a...).word; });
    }
    static void StaticR(int32_t slot, CT<A>... a, void* out) {
        Guarded<void>([&] { Run(slot, nullptr, Res::Ref, out, a...); });
    }
    static MonoObject* StaticO(int32_t slot, CT<A>... a) {
        return Guarded<MonoObject*>([&] { return Run(slot, nullptr, Res::Obj, nullptr, a...).obj; });
    }
};

// CallBoxed: every argument boxed in an object[]; by-reference arguments are written back into it.
MonoObject* CallBoxed(int32_t id, MonoObject* self, MonoArray* array) {
    return Guarded<MonoObject*>([&]() -> MonoObject* {
        ScriptDomain& domain = CallingDomain();
        const MemberSlot& slot = SlotById(domain, id);
        const SlotTypes& types = TypesOf(slot);
        // A null array counts as no arguments.
        size_t n = array ? mono_array_length(array) : 0;
        int arity = slot.what == MemberSlot::What::Extra ? slot.genericArity : 0;
        std::vector<Arg> args(n);
        // Each element is tagged Obj, so ArgValue always takes its object branch here.
        for (size_t i = 0; i < n; ++i)
            args[i] = MakeArg(mono_array_get(array, MonoObject*, i));

        if (const RedirectHandler* handler = domain.Calls().Find(slot.id)) {
            std::vector<HotType*> generics = GenericArguments(domain, args, arity, slot);
            std::vector<MonoObject*> boxed;
            for (size_t i = static_cast<size_t>(arity); i < n; ++i)
                boxed.push_back(args[i].obj);
            RedirectCall call{domain, slot, generics, self, boxed, slot.what == MemberSlot::What::Constructor};
            return handler->body(call, handler->bound);
        }
        if (slot.what == MemberSlot::What::Extra)
            Fail(FailureKind::NotImplemented, MemberName(slot) + " has no native body in this domain");
        if (n != types.params.size())
            Fail(FailureKind::Argument, MemberName(slot) + " takes " + std::to_string(types.params.size()) +
                                            " arguments, given " + std::to_string(n));
        std::vector<Value> values(n);
        // The array position of the first declared parameter. With the receiver at position 0,
        // array element 2 is the method's params[1].
        const size_t first = slot.receiverAsArgument ? 1 : 0;
        for (size_t i = 0; i < n; ++i) {
            // An out parameter arrives as null; the call only writes it, so it starts as its type's default.
            bool out = slot.method != nullptr && i >= first && i - first < slot.method->params.size() &&
                       slot.method->params[i - first].out;
            values[i] = out && args[i].obj == nullptr ? DefaultResult(types.params[i])
                                                      : ArgValue(args[i], types.params[i], slot, i);
        }
        std::span<Value> rest(values);
        Value selfValue;
        if (slot.receiverAsArgument) {
            // A separate copy, so what the call does to its receiver ends up in `selfValue`;
            // values[0] is not read again.
            selfValue = values[0];
            rest = rest.subspan(1);
        } else if (slot.what != MemberSlot::What::Constructor && !slot.isStatic) {
            selfValue = SelfValue(domain, self, slot);
        }
        Value result = MemberCalls::CallReflected(domain, slot, self, selfValue, rest);
        // By-reference parameters: the final values go back into the array, boxed in their own types.
        if (slot.method != nullptr) {
            size_t offset = slot.receiverAsArgument ? 1 : 0;
            for (size_t i = 0; i < slot.method->params.size() && i + offset < n; ++i)
                if (slot.method->params[i].byRef)
                    mono_array_setref(array, i + offset, ToManagedAs(values[i + offset], *slot.method->params[i].type));
        }
        // The element is replaced by a newly boxed object, so the caller has to read element 0
        // again to see a changed receiver.
        if (slot.receiverAsArgument && n > 0) mono_array_setref(array, 0, ToManagedAs(selfValue, *slot.owner));
        if (types.result == nullptr || result.IsVoid()) return nullptr;
        if (types.result->kind == Kind::Any) return ToManaged(result);
        return ToManagedAs(result, *types.result);
    });
}

// Whether the engine object or record a wrapper's cell names still exists.
uint8_t IsAlive(void* cellPointer) {
    return Guarded<uint8_t>([&]() -> uint8_t {
        auto* cell = static_cast<WrapperCell*>(cellPointer);
        if (cell == nullptr) return 0;
        const Value& v = cell->value;
        // For an engine object the handle decides, not the presence of a cell, since a wrapper and
        // its cell can outlast the object. Other values count as alive unless null.
        if (v.GetKind() == Kind::Object) return v.ObjectHandle() ? 1 : 0;
        return v.IsNull() ? 0 : 1;
    });
}

// Whether two wrappers' cells name one engine object or record (a hot behaviour and a wrapper of its adapter
// made before the hot object was bound do), and a hash that agrees with it.
uint8_t SameObject(void* a, void* b) {
    // Compares the two key words, not the cell addresses, as separate cells can name one object. A
    // null cell equals nothing, not even another null.
    auto* x = static_cast<WrapperCell*>(a);
    auto* y = static_cast<WrapperCell*>(b);
    return x != nullptr && y != nullptr && x->key[0] == y->key[0] && x->key[1] == y->key[1] ? 1 : 0;
}

int32_t ObjectHash(void* cellPointer) {
    auto* cell = static_cast<WrapperCell*>(cellPointer);
    if (cell == nullptr) return 0;
    // Built from the same two key words that SameObject compares, so equal objects hash alike. The
    // shift folds the high half into the 32 bits that the cast keeps: the key (0, 0x200000001)
    // gives 1 ^ 2 = 3, where the low half alone would give 1.
    uint64_t h = cell->key[0] * 0x9E3779B97F4A7C15ull ^ cell->key[1];
    return static_cast<int32_t>(h ^ (h >> 32));
}

// ---- registration ----

std::deque<std::string>& Names() {
    // A deque, so the strings stay in place as names are added and the c_str() pointers given to
    // AddInternalCall remain valid. Being local to the function, it is built on first use,
    // whenever static initialisation gets there.
    static std::deque<std::string> names;
    return names;
}

template <Carrier... A>
void RegisterList() {
    using T = Thunks<A...>;
    const std::vector<Carrier> args{A...};
    // The order here, in `statics` and in `results` must be the same, as one index picks from all
    // three. A mismatch would register a function under the name of a different signature.
    const void* instance[] = {reinterpret_cast<const void*>(&T::CallV), reinterpret_cast<const void*>(&T::CallW),
                              reinterpret_cast<const void*>(&T::CallR), reinterpret_cast<const void*>(&T::CallO)};
    const void* statics[] = {reinterpret_cast<const void*>(&T::StaticV), reinterpret_cast<const void*>(&T::StaticW),
                             reinterpret_cast<const void*>(&T::StaticR), reinterpret_cast<const void*>(&T::StaticO)};
    const std::optional<Carrier> results[] = {std::nullopt, Carrier::Word, Carrier::Ref, Carrier::Obj};
    for (int self = 0; self < 2; ++self)
        for (int r = 0; r < 4; ++r) {
            // `self` is a loop index, not a flag: 0 stands for the thunks that take a receiver and
            // 1 for the static ones.
            Shape shape{results[r], args, self == 0, false};
            const std::string& name = Names().emplace_back(InternalCallName(shape));
            ScriptRuntime::AddInternalCall(name.c_str(), self == 0 ? instance[r] : statics[r]);
        }
}

constexpr Carrier W = Carrier::Word, R = Carrier::Ref, O = Carrier::Obj;

[[maybe_unused]] const bool kRegistered = [] {
    RegisterList<>();
    RegisterList<W>();
    RegisterList<R>();
    RegisterList<O>();
    RegisterList<W, W>();
    RegisterList<W, R>();
    RegisterList<W, O>();
    RegisterList<R, W>();
    RegisterList<R, R>();
    RegisterList<R, O>();
    RegisterList<O, W>();
    RegisterList<O, R>();
    RegisterList<O, O>();
    Shape boxed{std::nullopt, {}, true, true};
    const std::string& name = Names().emplace_back(InternalCallName(boxed));
    ScriptRuntime::AddInternalCall(name.c_str(), reinterpret_cast<const void*>(&CallBoxed));
    ScriptRuntime::AddInternalCall("Garrison.Interop.Native::IsAlive", reinterpret_cast<const void*>(&IsAlive));
    ScriptRuntime::AddInternalCall("Garrison.Interop.Native::SameObject", reinterpret_cast<const void*>(&SameObject));
    ScriptRuntime::AddInternalCall("Garrison.Interop.Native::ObjectHash", reinterpret_cast<const void*>(&ObjectHash));
    return true;
}();

} // namespace

// The span points into the table kept for the process, so it stays valid after the call.
std::span<const TypeInfo* const> MemberCalls::ParameterTypes(const MemberSlot& slot) {
    return TypesOf(slot).params;
}

const TypeInfo* MemberCalls::ResultType(const MemberSlot& slot) {
    return TypesOf(slot).result;
}

size_t MemberCalls::RegisteredThunks() {
    return Names().size();
}

// Runs the native body without looking for a redirect handler, so a handler that calls this to
// reach the original behaviour does not enter itself again. `receiver` matters only to a
// constructor; the other members work on `self`.
Value MemberCalls::CallReflected(ScriptDomain& domain, const MemberSlot& slot, MonoObject* receiver, const Value& self,
                                 std::span<Value> args) {
    switch (slot.what) {
    case MemberSlot::What::FieldGet:
        return slot.field->Get(self);
    case MemberSlot::What::FieldSet:
        if (args.size() != 1) Fail(FailureKind::Argument, MemberName(slot) + " sets one value");
        slot.field->Set(self, args[0]);
        return Value();
    case MemberSlot::What::Method:
        return slot.method->Invoke(self, args);
    case MemberSlot::What::Constructor: {
        Value made;
        if (slot.method != nullptr) {
            made = slot.method->Invoke(Value(), args);
        } else {
            if (slot.owner == nullptr || slot.owner->createRecord == nullptr)
                Fail(FailureKind::General, MemberName(slot) + " cannot be made without arguments");
            std::shared_ptr<void> record = slot.owner->createRecord();
            // Taken before the record is moved. Argument evaluation order is not fixed, so calling
            // get() in the same call as the move could read an already emptied pointer.
            void* at = record.get();
            made = Value::Reference(*slot.owner, at, std::move(record));
        }
        // The new managed object is the record's one wrapper from now on.
        if (receiver != nullptr) domain.Wrappers().Bind(receiver, made);
        return made;
    }
    case MemberSlot::What::Extra:
        Fail(FailureKind::NotImplemented, MemberName(slot) + " has no native body in this domain");
    }
    return Value();
}

// The entry for native callers. It prefers a handler just as Dispatch does, but starts from
// Values, so the arguments and the receiver are boxed for the handler and its answer is unboxed
// again.
Value MemberCalls::Call(ScriptDomain& domain, const MemberSlot& slot, const Value& self, std::span<Value> args) {
    if (const RedirectHandler* handler = domain.Calls().Find(slot.id)) {
        std::vector<MonoObject*> boxed;
        const SlotTypes& types = TypesOf(slot);
        for (size_t i = 0; i < args.size(); ++i) {
            const TypeInfo* t = i < types.params.size() ? types.params[i] : nullptr;
            // An argument without a known type, or declared to take anything, is boxed by its own
            // type.
            boxed.push_back(t && t->kind != Kind::Any ? ToManagedAs(args[i], *t) : ToManaged(args[i]));
        }
        RedirectCall call{domain, slot, {}, ToManaged(self), boxed, slot.what == MemberSlot::What::Constructor};
        MonoObject* r = handler->body(call, handler->bound);
        // A handler's null comes back as an empty Value and is not converted to the result type.
        if (types.result == nullptr || r == nullptr) return Value();
        return ToValue(r, *types.result);
    }
    // With a null receiver, a constructor returns the value it made and binds no managed object to
    // it.
    return CallReflected(domain, slot, nullptr, self, args);
}

} // namespace garrison
