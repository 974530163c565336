/*
 * Converts between the engine's reflected Value and managed objects, both ways, with a wanted type
 * or without one. Scalars, enumerations, structs and texts are copied; native lists and maps reach
 * managed code as live views, byte lists as new arrays, while collections made in managed code are
 * copied into native ones. Game objects without a native counterpart travel as hot objects, a
 * strong ref inside a Value. ToValue works in the domain its object lives in, whereas the way back
 * mostly uses the calling or current domain. The conversions call each other for members and
 * elements, and report a value that does not fit with ReflectionError.
 */
#include "scripthost/marshal.h"

#include "engine/reflect.h"
#include "scripthost/adaptors.h"
#include "scripthost/call_registry.h"
#include "scripthost/contract/csharp_names.h"
#include "scripthost/contract/shape.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/managed_ref.h"
#include "scripthost/native_callbacks.h"
#include "scripthost/script_domain.h"
#include "scripthost/wrapper_cache.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>

namespace garrison {

namespace {

// Carries no data: its typeid is the key under which HotObjectType registers its type.
struct HotObjectTag {};

// Managed boxes start with the object header (vtable and lock word); a value type's field offsets count it.
constexpr size_t kHeader = 2 * sizeof(void*);

// The domain an object lives in (a callback of one domain may run while another is current).
ScriptDomain& DomainOf(MonoObject* object) {
    if (ScriptDomain* d = ScriptDomain::Of(mono_object_get_domain(object)); d != nullptr && !d->IsDropped()) return *d;
    throw ReflectionError("the managed object belongs to no live script domain");
}

// The calling domain goes before the current one, since a callback can run for one domain while
// another is current. Throws when there is neither, so a conversion that needs a domain cannot run
// without one.
ScriptDomain& Domain() {
    if (ScriptDomain* d = ScriptDomain::Calling()) return *d;
    if (ScriptDomain* d = ScriptDomain::Current()) return *d;
    throw ReflectionError("no script domain to marshal a value into");
}

[[noreturn]] void Mismatch(MonoObject* object, const TypeInfo& wanted) {
    std::string got = object == nullptr ? std::string("null") : HotObject::TypeOf(object).FullName();
    throw ReflectionError("a managed " + got + " cannot be a " + wanted.FullName());
}

bool IsScalarKind(Kind k) {
    return k == Kind::Bool || IsNumberKind(k);
}

// The primitive class of a scalar kind.
MonoClass* PrimitiveClass(Kind kind) {
    // Null means the kind has no single primitive class, which ClassOf takes as the sign to look
    // further; enumerations, structs, objects, lists, maps and functions end there.
    switch (kind) {
    case Kind::Bool:
        return mono_get_boolean_class();
    case Kind::Int8:
        return mono_get_sbyte_class();
    case Kind::UInt8:
        return mono_get_byte_class();
    case Kind::Int16:
        return mono_get_int16_class();
    case Kind::UInt16:
        return mono_get_uint16_class();
    case Kind::Int32:
        return mono_get_int32_class();
    case Kind::UInt32:
        return mono_get_uint32_class();
    case Kind::Int64:
        return mono_get_int64_class();
    case Kind::UInt64:
        return mono_get_uint64_class();
    case Kind::Float:
        return mono_get_single_class();
    case Kind::Double:
        return mono_get_double_class();
    case Kind::String:
        return mono_get_string_class();
    case Kind::Any:
        return mono_get_object_class();
    case Kind::Void:
        return mono_get_void_class();
    default:
        return nullptr;
    }
}

// A scalar read from managed bytes of the given element type code; false when the code is no scalar.
bool ReadScalar(int code, const void* p, Value& out, const TypeInfo* as) {
    // When `as` is given the number carries that type instead of its own: an I4 field holding 5,
    // read with an enumeration as `as`, gives 5 of that enumeration. Booleans ignore `as`.
    auto num = [&](int64_t v, const TypeInfo& own) { out = Value::Number(as ? *as : own, v); };
    auto uns = [&](uint64_t v, const TypeInfo& own) { out = Value::Unsigned(as ? *as : own, v); };
    auto real = [&](double v, const TypeInfo& own) { out = Value::Real(as ? *as : own, v); };
    switch (code) {
    case MONO_TYPE_BOOLEAN:
        out = Value::Boolean(*static_cast<const uint8_t*>(p) != 0);
        return true;
    case MONO_TYPE_I1:
        num(*static_cast<const int8_t*>(p), TypeOf<int8_t>());
        return true;
    case MONO_TYPE_U1:
        uns(*static_cast<const uint8_t*>(p), TypeOf<uint8_t>());
        return true;
    case MONO_TYPE_I2:
        num(*static_cast<const int16_t*>(p), TypeOf<int16_t>());
        return true;
    case MONO_TYPE_U2:
    // A managed char crosses as the number of its UTF-16 unit: 'A' reads as 65.
    case MONO_TYPE_CHAR:
        uns(*static_cast<const uint16_t*>(p), TypeOf<uint16_t>());
        return true;
    case MONO_TYPE_I4:
        num(*static_cast<const int32_t*>(p), TypeOf<int32_t>());
        return true;
    case MONO_TYPE_U4:
        uns(*static_cast<const uint32_t*>(p), TypeOf<uint32_t>());
        return true;
    case MONO_TYPE_I8:
        num(*static_cast<const int64_t*>(p), TypeOf<int64_t>());
        return true;
    case MONO_TYPE_U8:
        uns(*static_cast<const uint64_t*>(p), TypeOf<uint64_t>());
        return true;
    case MONO_TYPE_R4:
        real(*static_cast<const float*>(p), TypeOf<float>());
        return true;
    case MONO_TYPE_R8:
        real(*static_cast<const double*>(p), TypeOf<double>());
        return true;
    default:
        return false;
    }
}

// The element type code of a class, enumerations by their underlying type.
int TypeCode(MonoClass* klass) {
    // An enumeration's own type code says value type, not which scalar it holds; its base type
    // does. An enumeration over byte gives MONO_TYPE_U1.
    MonoType* t = mono_class_get_type(klass);
    if (mono_class_is_enum(klass)) t = mono_class_enum_basetype(klass);
    return mono_type_get_type(t);
}

// Writes a scalar Value into managed bytes of the given type code.
void WriteScalar(int code, const Value& v, void* p) {
    switch (code) {
    case MONO_TYPE_BOOLEAN:
        *static_cast<uint8_t*>(p) = v.AsBool() ? 1 : 0;
        return;
    case MONO_TYPE_I1:
        *static_cast<int8_t*>(p) = FromValue<int8_t>(v);
        return;
    case MONO_TYPE_U1:
        *static_cast<uint8_t*>(p) = FromValue<uint8_t>(v);
        return;
    case MONO_TYPE_I2:
        *static_cast<int16_t*>(p) = FromValue<int16_t>(v);
        return;
    case MONO_TYPE_U2:
    case MONO_TYPE_CHAR:
        *static_cast<uint16_t*>(p) = FromValue<uint16_t>(v);
        return;
    case MONO_TYPE_I4:
        *static_cast<int32_t*>(p) = FromValue<int32_t>(v);
        return;
    case MONO_TYPE_U4:
        *static_cast<uint32_t*>(p) = FromValue<uint32_t>(v);
        return;
    // A UInt64 value keeps its bits when the target is signed, and a signed value keeps them in
    // the unsigned case below: 18446744073709551615 is written here as -1, and -1 there as
    // 18446744073709551615.
    case MONO_TYPE_I8:
        *static_cast<int64_t*>(p) = v.GetKind() == Kind::UInt64 ? static_cast<int64_t>(v.AsUInt()) : v.AsInt();
        return;
    case MONO_TYPE_U8:
        *static_cast<uint64_t*>(p) = v.GetKind() == Kind::UInt64 ? v.AsUInt() : static_cast<uint64_t>(v.AsInt());
        return;
    case MONO_TYPE_R4:
        *static_cast<float*>(p) = v.AsFloat();
        return;
    case MONO_TYPE_R8:
        *static_cast<double*>(p) = v.AsDouble();
        return;
    default:
        throw ReflectionError("a " + v.Describe() + " cannot be written as a managed scalar");
    }
}

} // namespace

// Null for a missing definition, so a failed class look-up can be passed straight in, and null
// when the runtime refuses the arguments. A managed exception raised on the way is not passed on,
// so callers must test the result.
MonoClass* InstantiateGeneric(MonoClass* definition, std::span<MonoClass* const> args) {
    if (definition == nullptr) return nullptr;
    // Through the runtime's own reflection: Type.MakeGenericType(Type[]).
    MonoDomain* md = mono_domain_get();
    MonoClass* typeClass = mono_class_from_name(mono_get_corlib(), "System", "Type");
    static MonoMethod* make = mono_class_get_method_from_name(typeClass, "MakeGenericType", 1);
    MonoArray* array = mono_array_new(md, typeClass, args.size());
    for (size_t i = 0; i < args.size(); ++i)
        mono_array_setref(array, i,
                          reinterpret_cast<MonoObject*>(mono_type_get_object(md, mono_class_get_type(args[i]))));
    void* argv[1] = {array};
    MonoObject* exception = nullptr;
    MonoObject* self = reinterpret_cast<MonoObject*>(mono_type_get_object(md, mono_class_get_type(definition)));
    // MakeGenericType is virtual on System.Type and the object is of a class derived from it, so
    // the override must be resolved before the call.
    MonoObject* made = mono_runtime_invoke(mono_object_get_virtual_method(self, make), self, argv, &exception);
    if (exception != nullptr || made == nullptr) return nullptr;
    return mono_class_from_mono_type(mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(made)));
}

namespace {

MonoClass* Instantiate(MonoImage* image, const char* nameSpace, const std::string& name,
                       std::span<MonoClass* const> args) {
    // Metadata names carry the number of type parameters after a backtick: LiveMap with two
    // arguments is looked up as LiveMap`2.
    std::string full = name + "`" + std::to_string(args.size());
    return InstantiateGeneric(mono_class_from_name(image, nameSpace, full.c_str()), args);
}

// Per-domain cache of the classes of lists, maps and functions (generic instantiations are costly to name).
MonoClass* CachedClass(ScriptDomain& domain, const TypeInfo& type, MonoClass* (*make)(ScriptDomain&, const TypeInfo&)) {
    // Holds the classes of one generation at a time. A call for a domain of another generation
    // clears the map, as class pointers from one domain's images do not hold in the next; two
    // domains used in turn refill it at each change.
    static std::mutex lock;
    static uint32_t generation = 0;
    static std::map<const TypeInfo*, MonoClass*> classes;
    {
        std::lock_guard guard(lock);
        if (generation != domain.Generation()) {
            classes.clear();
            generation = domain.Generation();
        }
        if (auto it = classes.find(&type); it != classes.end()) return it->second;
    }
    // Made outside the lock: for a list of lists, MakeGenericClass comes back here through ClassOf
    // for the inner list, and the mutex is not recursive.
    MonoClass* made = make(domain, type);
    std::lock_guard guard(lock);
    // Another thread may have moved the cache to a different generation meanwhile; the class is
    // then returned but not stored. A null result is stored like any other.
    if (generation == domain.Generation()) classes[&type] = made;
    return made;
}

MonoClass* ClassOf(ScriptDomain& domain, const TypeInfo& type);

// ---- byte arrays ----

MonoClass* ByteArrayClass() {
    static MonoClass* const klass = mono_array_class_get(mono_get_byte_class(), 1);
    return klass;
}

// The byte[] class's table in a domain, which each thread keeps for the domain it last made arrays in: asking
// for it by class is a look-up under the runtime's lock at every array.
MonoVTable* ByteArrayTable(ScriptDomain& domain) {
    struct Seen {
        uint32_t generation = 0;
        MonoVTable* table = nullptr;
    };
    // Compared by generation and not by domain address, as a new domain could be given the address
    // of a dropped one.
    thread_local Seen seen;
    if (seen.generation != domain.Generation() || seen.table == nullptr)
        seen = {domain.Generation(), mono_class_vtable(domain.RuntimeDomain(), ByteArrayClass())};
    return seen.table;
}

// A native list of bytes as a new managed byte[] holding a copy of them.
MonoObject* NewByteArray(const Value& list, ScriptDomain& domain) {
    const ListOps& ops = *list.Type()->list;
    size_t n = ops.size(list.Ptr());
    MonoArray* array = mono_array_new_specific(ByteArrayTable(domain), n);
    auto* to = mono_array_addr(array, uint8_t, 0);
    // A native byte vector is contiguous and copied in one go; data() may be null when it is
    // empty, hence the test of n. Other lists are converted element by element through FromValue.
    if (IsByteArray(*list.Type())) {
        if (n != 0) std::memcpy(to, static_cast<const std::vector<uint8_t>*>(list.Ptr())->data(), n);
    } else {
        for (size_t i = 0; i < n; ++i)
            to[i] = FromValue<uint8_t>(ops.get(list.Ptr(), i, list));
    }
    return reinterpret_cast<MonoObject*>(array);
}

// A managed byte[] as a new native byte vector holding a copy of its bytes.
Value BytesOfArray(MonoObject* object) {
    auto* array = reinterpret_cast<MonoArray*>(object);
    const auto* from = mono_array_addr(array, uint8_t, 0);
    auto bytes = std::make_shared<std::vector<uint8_t>>(from, from + mono_array_length(array));
    // Taken before the move below: the order in which arguments are evaluated is not fixed, so
    // bytes.get() beside std::move(bytes) could read an emptied pointer.
    void* at = bytes.get();
    return Value::Reference(TypeOf<std::vector<uint8_t>>(), at, std::move(bytes));
}

// Builds the class from the inside out: the arguments come first, through ClassOf, and one without
// a class makes the whole type null. A function from text to int gives Func<string, int>, with the
// result as the last argument; a function without a result gives Action.
MonoClass* MakeGenericClass(ScriptDomain& domain, const TypeInfo& type) {
    std::vector<MonoClass*> args;
    for (const TypeInfo* a : type.args) {
        MonoClass* k = ClassOf(domain, *a);
        if (k == nullptr) return nullptr;
        args.push_back(k);
    }
    switch (type.kind) {
    case Kind::List:
        return Instantiate(domain.ContractImage(), "Garrison", "LiveList", args);
    case Kind::Map:
        return Instantiate(domain.ContractImage(), "Garrison", "LiveMap", args);
    case Kind::Function:
        if (type.result != nullptr) {
            MonoClass* r = ClassOf(domain, *type.result);
            if (r == nullptr) return nullptr;
            args.push_back(r);
            return Instantiate(mono_get_corlib(), "System", "Func", args);
        }
        if (args.empty()) return mono_class_from_name(mono_get_corlib(), "System", "Action");
        return Instantiate(mono_get_corlib(), "System", "Action", args);
    default:
        return nullptr;
    }
}

// The order of the tests matters. HotObjectType is of kind Record and would otherwise be looked up
// as a native type; byte vectors must be caught before the list kind, or they would become a
// LiveList. Null means that no managed class stands for the type.
MonoClass* ClassOf(ScriptDomain& domain, const TypeInfo& type) {
    if (&type == &HotObjectType()) return mono_get_object_class();
    if (MonoClass* p = PrimitiveClass(type.kind)) return p;
    if (IsByteArray(type)) return ByteArrayClass();
    if (type.kind == Kind::List || type.kind == Kind::Map || type.kind == Kind::Function)
        return CachedClass(domain, type, &MakeGenericClass);
    // A type unknown to the domain takes the class of its nearest base that the domain knows.
    for (const TypeInfo* t = &type; t != nullptr; t = t->base)
        if (HotType* h = domain.NativeType(*t)) return h->Class();
    return nullptr;
}

// The managed field of a value type's member: a property's is its backing field.
MonoClassField* ManagedStructField(MonoClass* klass, const FieldInfo& f) {
    if (f.isProperty)
        if (MonoClassField* backing = mono_class_get_field_from_name(klass, CSharpNames::BackingField(f.name).c_str()))
            return backing;
    return mono_class_get_field_from_name(klass, f.name.c_str());
}

// Field-by-field copies of value types that are not plain data.
void StructFieldsToManaged(ScriptDomain& domain, const Value& v, void* bytes) {
    const TypeInfo& type = *v.Type();
    MonoClass* klass = ClassOf(domain, type);
    if (klass == nullptr) throw ReflectionError("the contract has no struct " + type.FullName());
    for (const TypeInfo* t = &type; t != nullptr; t = t->base)
        for (const FieldInfo& f : t->fields) {
            if (f.isStatic) continue;
            MonoClassField* mf = ManagedStructField(klass, f);
            if (mf == nullptr) continue; // a computed property: the managed struct holds no field for it
            // The runtime counts the object header in a field's offset, but `bytes` starts at the
            // value itself: with 8-byte pointers the header is 16, so an offset of 24 becomes 8.
            void* at = static_cast<char*>(bytes) + mono_field_get_offset(mf) - kHeader;
            Value fv = f.Get(v);
            MonoClass* fk = mono_class_from_mono_type(mono_field_get_type(mf));
            if (mono_class_is_valuetype(fk)) {
                if (f.type->kind == Kind::Struct)
                    CopyStructToManaged(fv, at);
                else
                    WriteScalar(TypeCode(fk), fv, at);
            } else {
                // `bytes` may lie inside a box on the managed heap, where a reference stored
                // without a write barrier could be missed by the collector.
                mono_gc_wbarrier_generic_store(at, ToManaged(fv));
            }
        }
}

Value StructFieldsFromManaged(ScriptDomain& domain, const TypeInfo& type, const void* bytes) {
    MonoClass* klass = ClassOf(domain, type);
    if (klass == nullptr) throw ReflectionError("the contract has no struct " + type.FullName());
    // The native value below starts as zero bytes and not through a constructor, so a type for
    // which these are no valid state is refused.
    if (type.copyStruct == nullptr || !ZeroIsValid(type))
        throw ReflectionError(type.FullName() + " cannot be made from a managed value");
    std::vector<unsigned char> zero(type.size);
    // Start from the all-zero value of the native type, then set each stored field.
    Value out = Value::Struct(type, zero.data());
    for (const TypeInfo* t = &type; t != nullptr; t = t->base)
        for (const FieldInfo& f : t->fields) {
            // Read-only members cannot be set and keep their zero.
            if (f.isStatic || f.readOnly) continue;
            MonoClassField* mf = ManagedStructField(klass, f);
            if (mf == nullptr) continue;
            const void* at = static_cast<const char*>(bytes) + mono_field_get_offset(mf) - kHeader;
            MonoClass* fk = mono_class_from_mono_type(mono_field_get_type(mf));
            Value fv;
            // A managed value that is no scalar, in a member that is no struct, is passed over and
            // the member stays zero. Passing f.type gives the number the member's own type,
            // enumerations included.
            if (mono_class_is_valuetype(fk)) {
                if (f.type->kind == Kind::Struct)
                    fv = StructFromManaged(*f.type, at);
                else if (!ReadScalar(TypeCode(fk), at, fv, f.type))
                    continue;
            } else {
                // The field holds an object pointer, so it is loaded first; conversion by the
                // member's type then decides what null means.
                fv = ToValue(*static_cast<MonoObject* const*>(at), *f.type);
            }
            f.Set(out, fv);
        }
    return out;
}

// Managed exceptions do not unwind through native frames here: the runtime hands them back, and
// they go on as a ManagedError.
MonoObject* CallManaged(MonoMethod* method, MonoObject* self, void** args) {
    MonoObject* exception = nullptr;
    MonoObject* r = mono_runtime_invoke(method, self, args, &exception);
    if (exception != nullptr) throw ManagedError(exception);
    return r;
}

MonoMethod* MethodOf(MonoClass* klass, const char* name, int params) {
    // The look-up goes through the base classes too and tells overloads apart by the number of
    // parameters alone.
    MonoMethod* m = mono_class_get_method_from_name(klass, name, params);
    if (m == nullptr) throw ReflectionError(std::string(mono_class_get_name(klass)) + " has no " + name);
    return m;
}

// The elements of a LiveList / LiveMap made in managed code (its `detached` List or Dictionary), copied into a new
// native container of the wanted type.
Value CopyDetached(MonoObject* object, const TypeInfo& wanted) {
    MonoClass* klass = mono_object_get_class(object);
    MonoClassField* field = mono_class_get_field_from_name(klass, "detached");
    // An object without that field is no live collection; this is where other objects wanted as a
    // list or map are turned away.
    if (field == nullptr || wanted.createRecord == nullptr) Mismatch(object, wanted);
    MonoObject* items = nullptr;
    mono_field_get_value(object, field, &items);
    std::shared_ptr<void> made = wanted.createRecord();
    void* at = made.get();
    Value out = Value::Reference(wanted, at, std::move(made));
    // A missing inner collection reads as an empty one.
    if (items == nullptr) return out;
    MonoClass* itemsClass = mono_object_get_class(items);
    int32_t count =
        *static_cast<int32_t*>(mono_object_unbox(CallManaged(MethodOf(itemsClass, "get_Count", 0), items, nullptr)));
    if (wanted.kind == Kind::List) {
        MonoMethod* get = MethodOf(itemsClass, "get_Item", 1);
        for (int32_t i = 0; i < count; ++i) {
            void* args[1] = {&i};
            MonoObject* item = CallManaged(get, items, args);
            // Inserting at the current size appends, which keeps the order; elements are converted
            // by the wanted element type, so nested collections come back through ToValue.
            wanted.list->insert(at, wanted.list->size(at), ToValue(item, *wanted.args[0]));
        }
        return out;
    }
    // A Dictionary: its keys through Keys.CopyTo, then each value.
    MonoObject* keys = CallManaged(MethodOf(itemsClass, "get_Keys", 0), items, nullptr);
    MonoMethod* get = MethodOf(itemsClass, "get_Item", 1);
    // The parameter of the dictionary's get_Item names the exact key class, which the array for
    // CopyTo must have as its element.
    MonoMethodSignature* sig = mono_method_signature(get);
    void* iter = nullptr;
    MonoClass* keyClass = mono_class_from_mono_type(mono_signature_get_params(sig, &iter));
    MonoArray* array = mono_array_new(mono_domain_get(), keyClass, static_cast<uintptr_t>(count));
    int32_t zero = 0;
    void* copyArgs[2] = {array, &zero};
    CallManaged(MethodOf(mono_object_get_class(keys), "CopyTo", 2), keys, copyArgs);
    bool keyByValue = mono_class_is_valuetype(keyClass);
    uint32_t align = 0;
    // The stride of the array: the value's own size for value keys, a pointer's for references.
    // Int keys lie 4 bytes apart, string keys 8 on a 64-bit platform.
    int32_t size = keyByValue ? mono_class_value_size(keyClass, &align) : static_cast<int32_t>(sizeof(void*));
    for (int32_t i = 0; i < count; ++i) {
        char* slot = mono_array_addr_with_size(array, size, static_cast<uintptr_t>(i));
        MonoObject* key =
            keyByValue ? mono_value_box(mono_domain_get(), keyClass, slot) : *reinterpret_cast<MonoObject**>(slot);
        // The runtime takes value arguments by address and references as the object pointer, so
        // the two kinds of key are passed differently.
        void* args[1] = {keyByValue ? static_cast<void*>(slot) : static_cast<void*>(key)};
        MonoObject* value = CallManaged(get, items, args);
        wanted.map->set(at, ToValue(key, *wanted.args[0]), ToValue(value, *wanted.args[1]));
    }
    return out;
}

bool IsVectorClass(MonoClass* klass) {
    // SZARRAY is the one-dimensional, zero-based array; arrays of higher rank have another code
    // and are not matched.
    return mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_SZARRAY;
}

// A managed one-dimensional array, copied element by element into a new native list of the wanted type.
Value CopyArray(MonoObject* object, const TypeInfo& wanted) {
    if (wanted.createRecord == nullptr) Mismatch(object, wanted);
    auto* array = reinterpret_cast<MonoArray*>(object);
    MonoClass* element = mono_class_get_element_class(mono_object_get_class(object));
    bool byValue = mono_class_is_valuetype(element);
    int32_t size = mono_array_element_size(mono_object_get_class(object));
    std::shared_ptr<void> made = wanted.createRecord();
    void* at = made.get();
    Value out = Value::Reference(wanted, at, std::move(made));
    for (uintptr_t i = 0, n = mono_array_length(array); i < n; ++i) {
        char* slot = mono_array_addr_with_size(array, size, i);
        MonoObject* item = byValue ? mono_value_box(mono_object_get_domain(object), element, slot)
                                   : *reinterpret_cast<MonoObject**>(slot);
        wanted.list->insert(at, i, ToValue(item, *wanted.args[0]));
    }
    return out;
}

// A native list as a new managed array of `arrayClass`, each element converted to the array's element type.
MonoObject* ArrayOf(const Value& list, MonoClass* arrayClass, ScriptDomain& domain) {
    MonoClass* element = mono_class_get_element_class(arrayClass);
    // Conversion against the element type checks each element, so one that does not fit throws and
    // no array is returned.
    HotType& elementType = domain.TypeOf(element);
    bool byValue = mono_class_is_valuetype(element);
    const ListOps& ops = *list.Type()->list;
    size_t n = ops.size(list.Ptr());
    MonoArray* array = mono_array_new(domain.RuntimeDomain(), element, n);
    for (size_t i = 0; i < n; ++i) {
        MonoObject* item = ToManaged(ops.get(list.Ptr(), i, list), elementType);
        // A value's bytes are copied out of its box into the slot, a reference is stored as it is;
        // both calls apply the write barriers.
        if (byValue)
            mono_value_copy_array(array, static_cast<int>(i), mono_object_unbox(item), 1);
        else
            mono_array_setref(array, i, item);
    }
    return reinterpret_cast<MonoObject*>(array);
}

// The native list type standing for a managed array of scalars or texts; null for other arrays.
const TypeInfo* ListTypeOfArray(MonoClass* arrayClass) {
    // An array of enumerations has the value type code for its elements and so gives null, like an
    // array of objects or of arrays; int[] gives a vector of int32_t.
    switch (mono_type_get_type(mono_class_get_type(mono_class_get_element_class(arrayClass)))) {
    case MONO_TYPE_BOOLEAN:
        return &TypeOf<std::vector<bool>>();
    case MONO_TYPE_U1:
        return &TypeOf<std::vector<uint8_t>>();
    case MONO_TYPE_I2:
        return &TypeOf<std::vector<int16_t>>();
    case MONO_TYPE_I4:
        return &TypeOf<std::vector<int32_t>>();
    case MONO_TYPE_U4:
        return &TypeOf<std::vector<uint32_t>>();
    case MONO_TYPE_I8:
        return &TypeOf<std::vector<int64_t>>();
    case MONO_TYPE_R4:
        return &TypeOf<std::vector<float>>();
    case MONO_TYPE_R8:
        return &TypeOf<std::vector<double>>();
    case MONO_TYPE_STRING:
        return &TypeOf<std::vector<std::string>>();
    default:
        return nullptr;
    }
}

// A managed object whose class implements or derives from a native type, as the adaptor object native code
// holds for it; void when no registered adaptor gives a `wanted`.
Value AdaptorOf(ScriptDomain& domain, MonoObject* object, const TypeInfo& wanted) {
    const AdaptorRegistry::Adaptor* a = domain.Adaptors().ForClass(HotObject::TypeOf(object));
    // The adaptor's base type must itself be or derive from `wanted`, or native code would hold an
    // object of an unrelated type. The returned value carries the adaptor's base type, not
    // `wanted`.
    if (a == nullptr || a->baseType == nullptr || !a->baseType->IsA(wanted) || !a->make) return Value();
    std::shared_ptr<void> made = a->make(domain, object);
    void* at = made.get();
    return Value::Reference(*a->baseType, at, std::move(made));
}

} // namespace

// ---- hot objects ----

const TypeInfo& HotObjectType() {
    // One TypeInfo for the process: hot objects are recognised by comparing its address, so it
    // must be registered just once.
    static const TypeInfo& type = detail::NewType(typeid(HotObjectTag), "HotObject", Kind::Record, sizeof(ManagedRef));
    return type;
}

bool IsHotObject(const Value& v) {
    return v.Type() == &HotObjectType();
}

Value HotObjectValue(MonoObject* object) {
    // Null becomes the void value, not a null of the hot type.
    if (object == nullptr) return Value();
    // The value owns the ref through a shared pointer; the object is kept alive until the last
    // owner is gone or its domain is dropped.
    auto ref = std::make_shared<ManagedRef>(object, ManagedRef::Strength::Strong);
    ManagedRef* raw = ref.get();
    return Value::Reference(HotObjectType(), raw, std::move(ref));
}

MonoObject* HotObjectOf(const Value& v) {
    // Null for a value of another type, for one without a pointer, and after the object's domain
    // was dropped.
    if (!IsHotObject(v) || v.Ptr() == nullptr) return nullptr;
    return static_cast<ManagedRef*>(v.Ptr())->Target();
}

// ---- texts ----

namespace {

// A short text that the game also spells as a literal (a mark, a key, a name) crosses as the domain's own
// interned instance: no new string at each crossing, and the game's comparison with its literal finds the very
// same object. Each thread remembers the last few such texts by the domain it marshals into. Nothing is ever
// added to the domain's intern table, so texts that vary cost it nothing. The slots are never destroyed, so
// that a domain's drop can always reach their refs, and a thread's exit touches no runtime.
struct InternedText {
    uint32_t generation = 0;
    std::string text;
    ManagedRef interned; // strong; inert once its domain is dropped
};
constexpr size_t kInternedSlots = 16;

MonoString* InternedOrNew(MonoDomain* d, std::string_view text, const mono_unichar2* wide) {
    ScriptDomain* domain = ScriptDomain::Of(d);
    if (domain == nullptr || domain->IsDropped())
        return mono_string_new_utf16(d, wide, static_cast<int32_t>(text.size()));
    thread_local auto& slots = *new std::array<InternedText, kInternedSlots>();
    // One slot per hash remainder: an interned text that falls on an occupied slot replaces what
    // was there.
    InternedText& slot = slots[std::hash<std::string_view>()(text) % kInternedSlots];
    const uint32_t generation = domain->Generation();
    // The text is compared as well as the generation, since different texts share a slot. A ref
    // that has gone inert has no target and falls through to a new look-up.
    if (slot.generation == generation && slot.text == text)
        if (MonoObject* known = slot.interned.Target()) return reinterpret_cast<MonoString*>(known);
    MonoString* made = mono_string_new_utf16(d, wide, static_cast<int32_t>(text.size()));
    // This just looks the text up in the intern table, and answers null when it is not there; the
    // new string is then returned and the slot left as it was.
    MonoString* interned = mono_string_is_interned(made);
    if (interned == nullptr) return made;
    slot.interned = ManagedRef(reinterpret_cast<MonoObject*>(interned), ManagedRef::Strength::Strong);
    slot.generation = generation;
    slot.text.assign(text);
    return interned;
}

} // namespace

// Makes the string in the runtime's current domain. Texts of up to 64 bytes that are pure ASCII
// take the short way, where one byte is one UTF-16 unit, so the byte count is also the string's
// length; an empty text goes this way too.
MonoString* ManagedText(std::string_view text) {
    MonoDomain* d = mono_domain_get();
    // Short ASCII texts (names, marks, keys: most of what crosses) are widened here, which spares the runtime's
    // general conversion a buffer of its own on the heap.
    constexpr size_t kShort = 64;
    if (text.size() <= kShort) {
        mono_unichar2 wide[kShort];
        bool ascii = true;
        for (size_t i = 0; i < text.size() && ascii; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            // The first byte of 0x80 or above ends the loop, and the whole text takes the general
            // path: "é" starts with 0xC3.
            ascii = c < 0x80;
            wide[i] = c;
        }
        if (ascii) return InternedOrNew(d, text, wide);
    }
    // The length is passed along, since a string_view need not end in a zero byte.
    return mono_string_new_len(d, text.data(), static_cast<unsigned>(text.size()));
}

std::string NativeText(MonoString* text) {
    if (text == nullptr) return {};
    char* utf8 = mono_string_to_utf8(text);
    std::string out = utf8 ? utf8 : "";
    mono_free(utf8);
    return out;
}

// ---- classes ----

MonoClass* ManagedClassOf(const TypeInfo& type) {
    return ClassOf(Domain(), type);
}

const TypeInfo* ReflectedTypeOf(MonoClass* klass) {
    if (klass == nullptr) return nullptr;
    if (klass == mono_get_string_class()) return &StringType();
    if (klass == mono_get_object_class()) return &AnyType();
    if (klass == mono_get_void_class()) return &VoidType();
    // Enumerations are kept out, so that they reach the domain's look-up below and keep their own
    // type instead of passing as their number.
    if (!mono_class_is_enum(klass) && mono_class_is_valuetype(klass)) {
        switch (mono_type_get_type(mono_class_get_type(klass))) {
        case MONO_TYPE_BOOLEAN:
            return &BoolType();
        case MONO_TYPE_I1:
            return &TypeOf<int8_t>();
        case MONO_TYPE_U1:
            return &TypeOf<uint8_t>();
        case MONO_TYPE_I2:
            return &TypeOf<int16_t>();
        case MONO_TYPE_U2:
        case MONO_TYPE_CHAR:
            return &TypeOf<uint16_t>();
        case MONO_TYPE_I4:
            return &TypeOf<int32_t>();
        case MONO_TYPE_U4:
            return &TypeOf<uint32_t>();
        case MONO_TYPE_I8:
            return &TypeOf<int64_t>();
        case MONO_TYPE_U8:
            return &TypeOf<uint64_t>();
        case MONO_TYPE_R4:
            return &TypeOf<float>();
        case MONO_TYPE_R8:
            return &TypeOf<double>();
        default:
            break;
        }
    }
    // Arrays of scalars and texts stand for native lists of them, the parameterless action for the native
    // callback without arguments.
    if (IsVectorClass(klass)) return ListTypeOfArray(klass);
    static MonoClass* const action = mono_class_from_name(mono_get_corlib(), "System", "Action");
    if (klass == action) return &TypeOf<std::function<void()>>();
    HotType& h = Domain().TypeOf(klass);
    if (h.IsNative()) return h.Native();
    if (h.IsHot()) return &HotObjectType();
    return nullptr;
}

// ---- value types ----

bool ZeroIsValid(const TypeInfo& type) {
    // Nested structs are checked by recursion. Numbers, booleans and object members may start as
    // zero bytes; a text or list member may not, as it needs its constructor.
    for (const TypeInfo* t = &type; t != nullptr; t = t->base)
        for (const FieldInfo& f : t->fields) {
            if (f.isStatic || f.offset < 0) continue;
            Kind k = f.type->kind;
            if (k == Kind::Struct ? !ZeroIsValid(*f.type) : !(IsScalarKind(k) || k == Kind::Object)) return false;
        }
    return true;
}

void CopyStructToManaged(const Value& v, void* managedBytes) {
    const TypeInfo* type = v.Type();
    if (type == nullptr || type->kind != Kind::Struct)
        throw ReflectionError("expected a value type, got " + v.Describe());
    // Blittable types share one layout on both sides and are copied whole, without a domain.
    // Others need a live domain and go member by member. `managedBytes` must have room for the
    // whole struct.
    if (IsBlittable(*type)) {
        std::memcpy(managedBytes, v.StructBytes(), type->size);
        return;
    }
    StructFieldsToManaged(Domain(), v, managedBytes);
}

Value StructFromManaged(const TypeInfo& type, const void* managedBytes) {
    if (type.kind != Kind::Struct) throw ReflectionError(type.FullName() + " is no value type");
    if (IsBlittable(type)) return Value::Struct(type, managedBytes);
    return StructFieldsFromManaged(Domain(), type, managedBytes);
}

// ---- carriers ----

int64_t ToWord(const Value& v) {
    // Carries scalars in one 64-bit word. A UInt64 keeps its bits, so 18446744073709551615 travels
    // as -1, and FromWord casts it back to the same number.
    switch (v.GetKind()) {
    case Kind::Bool:
        return v.AsBool() ? 1 : 0;
    case Kind::UInt64:
        return static_cast<int64_t>(v.AsUInt());
    case Kind::Void:
        return 0;
    default:
        return v.AsInt();
    }
}

Value FromWord(int64_t word, const TypeInfo& type) {
    // Narrow kinds keep just the low bits of the word, which drops whatever stands above them: 300
    // read as UInt8 gives 44.
    switch (type.kind) {
    case Kind::Bool:
        return Value::Boolean(word != 0);
    case Kind::Int8:
        return Value::Number(type, static_cast<int8_t>(word));
    case Kind::Int16:
        return Value::Number(type, static_cast<int16_t>(word));
    case Kind::Int32:
        return Value::Number(type, static_cast<int32_t>(word));
    case Kind::Int64:
    case Kind::Enum:
        return Value::Number(type, word);
    case Kind::UInt8:
        return Value::Unsigned(type, static_cast<uint8_t>(word));
    case Kind::UInt16:
        return Value::Unsigned(type, static_cast<uint16_t>(word));
    case Kind::UInt32:
        return Value::Unsigned(type, static_cast<uint32_t>(word));
    case Kind::UInt64:
        return Value::Unsigned(type, static_cast<uint64_t>(word));
    // Floats, doubles and structs end here; WriteRef and ReadRef carry those.
    default:
        throw ReflectionError(type.FullName() + " does not cross as a word");
    }
}

void WriteRef(const Value& v, const TypeInfo& type, void* bytes) {
    switch (type.kind) {
    case Kind::Float:
        *static_cast<float*>(bytes) = v.AsFloat();
        return;
    case Kind::Double:
        *static_cast<double*>(bytes) = v.AsDouble();
        return;
    case Kind::Struct:
        // The type is checked before a byte is written, as the destination was laid out for
        // `type`.
        if (v.Type() == nullptr || !v.Type()->IsA(type))
            throw ReflectionError("expected " + type.FullName() + ", got " + v.Describe());
        CopyStructToManaged(v, bytes);
        return;
    default:
        throw ReflectionError(type.FullName() + " does not cross by reference");
    }
}

Value ReadRef(const void* bytes, const TypeInfo& type) {
    switch (type.kind) {
    case Kind::Float:
        return Value::Real(type, *static_cast<const float*>(bytes));
    case Kind::Double:
        return Value::Real(type, *static_cast<const double*>(bytes));
    case Kind::Struct:
        return StructFromManaged(type, bytes);
    default:
        throw ReflectionError(type.FullName() + " does not cross by reference");
    }
}

// ---- managed to native ----

Value ToValue(MonoObject* object) {
    if (object == nullptr) return Value();
    // The object's own domain is used and not the current one, as its wrapper and delegates are
    // looked up there.
    ScriptDomain& domain = DomainOf(object);
    MonoClass* klass = mono_object_get_class(object);
    if (klass == mono_get_string_class()) return Value::Text(NativeText(reinterpret_cast<MonoString*>(object)));
    if (mono_class_is_valuetype(klass)) {
        HotType& h = domain.TypeOf(klass);
        // A native struct is copied into a native value and a native enumeration keeps its type,
        // where a plain scalar read would leave just the number.
        if (h.IsNative() && h.Native() != nullptr) {
            const TypeInfo& t = *h.Native();
            if (t.kind == Kind::Struct) return StructFromManaged(t, mono_object_unbox(object));
            if (t.kind == Kind::Enum) {
                Value n;
                ReadScalar(TypeCode(klass), mono_object_unbox(object), n, nullptr);
                return Value::Number(t, n.AsInt());
            }
        }
        Value scalar;
        // Hot enumerations must not pass as scalars, or their class would be lost on the way back.
        if (!mono_class_is_enum(klass) && ReadScalar(TypeCode(klass), mono_object_unbox(object), scalar, nullptr))
            return scalar;
        return HotObjectValue(object); // hot enumerations and structs travel as themselves
    }
    // A wrapper gives back the very value it stands for; this comes before the hot object at the
    // end, which would hide the native object behind a ref.
    if (WrapperCell* cell = domain.Wrappers().CellOf(object)) return cell->value;
    if (mono_class_is_delegate(klass)) {
        Value native;
        if (NativeCallableOf(object, native)) return native;
        return domain.Delegates().ConvertAny(object);
    }
    // Reached by game objects without a wrapper, and by managed arrays too, which are copied just
    // when a list type is asked for.
    return HotObjectValue(object);
}

Value ToValue(MonoObject* object, const TypeInfo& wanted) {
    // Tested before the switch, as this type is of kind Record and would be sent to the wrappers.
    if (&wanted == &HotObjectType()) return HotObjectValue(object);
    switch (wanted.kind) {
    case Kind::Void:
        return Value();
    case Kind::Any:
        return ToValue(object);
    case Kind::String:
        if (object == nullptr) return Value::Null(StringType());
        if (mono_object_get_class(object) != mono_get_string_class()) Mismatch(object, wanted);
        return Value::Text(NativeText(reinterpret_cast<MonoString*>(object)));
    case Kind::Struct: {
        if (object == nullptr) Mismatch(object, wanted);
        Value v = ToValue(object);
        if (v.Type() == nullptr || !v.Type()->IsA(wanted)) Mismatch(object, wanted);
        return v;
    }
    case Kind::Object:
    case Kind::Record:
    case Kind::List:
    case Kind::Map: {
        if (object == nullptr) return Value::Null(wanted);
        // A byte[] is copied in one go; CopyArray would box each byte.
        if (IsByteArray(wanted) && mono_object_get_class(object) == ByteArrayClass()) return BytesOfArray(object);
        ScriptDomain& domain = DomainOf(object);
        if (WrapperCell* cell = domain.Wrappers().CellOf(object)) {
            const Value& v = cell->value;
            if (v.Type() != nullptr && (v.Type() == &wanted || v.Type()->IsA(wanted))) return v;
            // A wrapped record may still stand for an interface its managed class implements: a game message
            // on the engine's message base, wanted as an extensible message, is held through its adaptor.
            if (Value held = AdaptorOf(domain, object, wanted); !held.IsVoid()) return held;
            Mismatch(object, wanted);
        }
        // A live collection made in managed code, or a managed array, holds its own elements: native code gets a
        // copy of them.
        if (wanted.kind == Kind::List && IsVectorClass(mono_object_get_class(object))) return CopyArray(object, wanted);
        // Lists and maps leave the function here, with a copy or a Mismatch, so the adaptors below
        // serve objects and records.
        if (wanted.kind == Kind::List || wanted.kind == Kind::Map) return CopyDetached(object, wanted);
        if (Value held = AdaptorOf(domain, object, wanted); !held.IsVoid()) return held;
        Mismatch(object, wanted);
    }
    case Kind::Function: {
        if (object == nullptr) return Value::Null(wanted);
        if (!mono_class_is_delegate(mono_object_get_class(object))) Mismatch(object, wanted);
        Value native;
        // The native function goes back as it is when its type is exactly the wanted one;
        // otherwise the delegate is converted.
        if (NativeCallableOf(object, native) && native.Type() == &wanted) return native;
        return DomainOf(object).Delegates().Convert(object, wanted);
    }
    case Kind::Enum: {
        if (object == nullptr || !mono_class_is_valuetype(mono_object_get_class(object))) Mismatch(object, wanted);
        Value n;
        // Accepts a boxed scalar or another enumeration as well: a boxed int 2 becomes the wanted
        // enumeration's 2.
        if (!ReadScalar(TypeCode(mono_object_get_class(object)), mono_object_unbox(object), n, nullptr))
            Mismatch(object, wanted);
        return Value::Number(wanted, n.AsInt());
    }
    default: {
        // Booleans and numbers: a boxed scalar of any numeric kind, converted.
        if (object == nullptr || !mono_class_is_valuetype(mono_object_get_class(object))) Mismatch(object, wanted);
        Value n;
        if (!ReadScalar(TypeCode(mono_object_get_class(object)), mono_object_unbox(object), n, nullptr))
            Mismatch(object, wanted);
        // The wanted kind picks the reader, not the boxed one: a boxed int 3 wanted as Float
        // becomes 3.0.
        if (wanted.kind == Kind::Bool) return Value::Boolean(n.AsBool());
        if (wanted.kind == Kind::Float || wanted.kind == Kind::Double) return Value::Real(wanted, n.AsDouble());
        if (wanted.kind == Kind::UInt64 || wanted.kind == Kind::UInt32 || wanted.kind == Kind::UInt16 ||
            wanted.kind == Kind::UInt8)
            return Value::Unsigned(wanted, n.AsUInt());
        return Value::Number(wanted, n.AsInt());
    }
    }
}

// ---- native to managed ----

MonoObject* ToManaged(const Value& v) {
    if (v.IsVoid() || v.IsNull()) return nullptr;
    if (IsHotObject(v)) return HotObjectOf(v);
    const TypeInfo& type = *v.Type();
    return ToManagedAs(v, type);
}

// `type` decides the box and the value is converted to it: an Int64 value 5 sent as Int32 gives a
// boxed Int32. The null and hot object tests are repeated because this is also called directly.
MonoObject* ToManagedAs(const Value& v, const TypeInfo& type) {
    if (v.IsVoid() || v.IsNull()) return nullptr;
    if (IsHotObject(v)) return HotObjectOf(v);
    ScriptDomain& domain = Domain();
    MonoDomain* md = domain.RuntimeDomain();
    switch (type.kind) {
    case Kind::Void:
        return nullptr;
    case Kind::String:
        return reinterpret_cast<MonoObject*>(ManagedText(v.AsString()));
    case Kind::Any:
        return ToManaged(v);
    case Kind::Enum:
    case Kind::Struct: {
        MonoClass* klass = ClassOf(domain, type);
        if (klass == nullptr) throw ReflectionError("the contract has no type " + type.FullName());
        uint32_t align = 0;
        std::vector<unsigned char> bytes(std::max<size_t>(mono_class_value_size(klass, &align), 8));
        if (type.kind == Kind::Enum)
            WriteScalar(TypeCode(klass), v, bytes.data());
        else {
            // Build in the box itself so that references inside it get their write barriers.
            MonoObject* box = mono_object_new(md, klass);
            CopyStructToManaged(v, mono_object_unbox(box));
            return box;
        }
        return mono_value_box(md, klass, bytes.data());
    }
    case Kind::Object:
    case Kind::Record:
        // An adaptor object goes back as the hot object it stands for.
        if (const HotAdaptorObject* adaptor = HotAdaptorObject::Of(v)) return adaptor->ILInstance();
        return domain.Wrappers().WrapperOf(v);
    case Kind::List:
    case Kind::Map: {
        // Bytes: a new byte[] of them.
        if (v.GetKind() == Kind::List && (IsByteArray(type) || IsByteArray(*v.Type()))) return NewByteArray(v, domain);
        // A live view: a LiveList / LiveMap of the element types whose cell holds the view, one per collection.
        MonoClass* klass = ClassOf(domain, *v.Type());
        if (klass == nullptr) throw ReflectionError("the contract has no live collection for " + v.Type()->FullName());
        return domain.Wrappers().ViewOf(v, klass);
    }
    case Kind::Function: {
        MonoClass* klass = ClassOf(domain, type);
        if (klass == nullptr) throw ReflectionError("no managed delegate type for " + type.FullName());
        return DelegateOf(domain, v, klass);
    }
    default: {
        MonoClass* klass = PrimitiveClass(type.kind);
        if (klass == nullptr) throw ReflectionError("cannot box " + v.Describe());
        // Eight bytes hold the widest scalar; the box copies just what its class needs.
        unsigned char bytes[8]{};
        WriteScalar(TypeCode(klass), v, bytes);
        return mono_value_box(md, klass, bytes);
    }
    }
}

MonoObject* ToManaged(const Value& v, HotType& wanted) {
    // Null fits a reference type but has no form as a value type, so it is refused there.
    if (v.IsVoid() || v.IsNull()) {
        if (wanted.IsValueType()) throw ReflectionError("a null value cannot be a " + wanted.FullName());
        return nullptr;
    }
    MonoClass* klass = wanted.Class();
    ScriptDomain& domain = wanted.Domain();
    if (IsHotObject(v)) {
        MonoObject* o = HotObjectOf(v);
        if (o != nullptr && mono_object_isinst(o, klass) == nullptr)
            throw ReflectionError("a " + HotObject::TypeOf(o).FullName() + " is not a " + wanted.FullName());
        return o;
    }
    // Delegate and MulticastDelegate have no signature to build for; they fall through, and the
    // function gets the delegate class of its own type.
    if (mono_class_is_delegate(klass) && klass != mono_class_from_name(mono_get_corlib(), "System", "Delegate") &&
        klass != mono_class_from_name(mono_get_corlib(), "System", "MulticastDelegate")) {
        if (v.GetKind() != Kind::Function) throw ReflectionError(v.Describe() + " is not a " + wanted.FullName());
        return DelegateOf(domain, v, klass);
    }
    if (mono_class_is_valuetype(klass)) {
        const TypeInfo* native = wanted.IsNative() ? wanted.Native() : nullptr;
        // For anything but a native struct the bytes come from the scalar by the class's
        // underlying code, so a game enumeration over byte is written as one byte.
        if (native == nullptr || native->kind != Kind::Struct) {
            // Primitives and enumerations (the contract's and the game's): boxed from the scalar.
            if (!IsScalarKind(v.GetKind())) throw ReflectionError(v.Describe() + " is not a " + wanted.FullName());
            unsigned char bytes[8]{};
            WriteScalar(TypeCode(klass), v, bytes);
            return mono_value_box(domain.RuntimeDomain(), klass, bytes);
        }
        if (v.GetKind() != Kind::Struct || !v.Type()->IsA(*native))
            throw ReflectionError(v.Describe() + " is not a " + wanted.FullName());
        return ToManagedAs(v, *native);
    }
    // A native list where an array is wanted: a new array of its elements.
    if (v.GetKind() == Kind::List && klass == ByteArrayClass()) return NewByteArray(v, domain);
    if (v.GetKind() == Kind::List && IsVectorClass(klass)) return ArrayOf(v, klass, domain);
    MonoObject* o = ToManaged(v);
    // ToManaged picks the class from the value alone, so the result is checked here against the
    // wanted one.
    if (o != nullptr && mono_object_isinst(o, klass) == nullptr)
        throw ReflectionError(v.Describe() + " is not a " + wanted.FullName());
    return o;
}

// Widens by the underlying type, with its sign: a byte enumeration's 200 stays 200 and an sbyte's
// -1 stays -1. The argument must be a boxed enumeration.
int64_t EnumNumber(MonoObject* boxed) {
    MonoClass* klass = mono_object_get_class(boxed);
    const void* p = mono_object_unbox(boxed);
    switch (mono_type_get_type(mono_class_enum_basetype(klass))) {
    case MONO_TYPE_I1:
        return *static_cast<const int8_t*>(p);
    case MONO_TYPE_U1:
        return *static_cast<const uint8_t*>(p);
    case MONO_TYPE_I2:
        return *static_cast<const int16_t*>(p);
    case MONO_TYPE_U2:
        return *static_cast<const uint16_t*>(p);
    case MONO_TYPE_U4:
        return *static_cast<const uint32_t*>(p);
    case MONO_TYPE_I8:
    // Both eight-byte kinds are read as signed: an unsigned value above 9223372036854775807 comes
    // out negative, with the same bits.
    case MONO_TYPE_U8:
        return *static_cast<const int64_t*>(p);
    default:
        return *static_cast<const int32_t*>(p);
    }
}

} // namespace garrison
