#pragma once
// Reflection: each class names its public members once, in its own .cpp, one short line a member:
//
//     GARRISON_REFLECT(Tower) {
//         r.Base<Behaviour>();
//         r.Field("range", &Tower::range).Number(3);   // 3 is the Protocol Buffers field number
//         r.Property("Hp", &Tower::GetHp, &Tower::SetHp);
//         r.Method("Fire", &Tower::Fire);
//         r.Method("Fire", static_cast<void (Tower::*)(int)>(&Tower::Fire)); // an overload
//         r.Static("Find", &Tower::Find);
//     }
//     GARRISON_ENUM(TowerKind, Cannon, Laser, Slow)
//
// That one declaration drives scene and template loading, calls by name, the message and JSON mappings and the
// generated managed contract. Types are identified by their C++ type; TypeOf<T>() works for every type a member
// can have, registered or not, and a class's members appear once its registration has run (before main).

#include "engine/object.h"
#include "engine/value.h"
#include "engine/value_type.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace garrison {

struct TypeInfo;
struct FieldInfo;
struct MethodInfo;

struct ListOps {
    size_t (*size)(void* list);
    Value (*get)(void* list, size_t index, const Value& owner);
    void (*set)(void* list, size_t index, const Value& item);
    void (*insert)(void* list, size_t index, const Value& item);
    void (*removeAt)(void* list, size_t index);
    void (*clear)(void* list);
};

struct MapOps {
    size_t (*size)(void* map);
    bool (*contains)(void* map, const Value& key);
    Value (*get)(void* map, const Value& key, const Value& owner); // void when absent
    void (*set)(void* map, const Value& key, const Value& item);
    bool (*remove)(void* map, const Value& key);
    void (*clear)(void* map);
    std::vector<Value> (*keys)(void* map); // in the map's own order
};

// How a numbered field is written where the member's C++ type alone does not tell; combined with |, as in
// `.Number(1, message::kRequired)`.
namespace message {
constexpr uint8_t kRequired = 1; // always written, even when equal to its default
constexpr uint8_t kZigZag = 2;   // a signed integer as sint32 or sint64
constexpr uint8_t kFixed = 4;    // an integer as fixed32 or fixed64 (sfixed for signed types)
constexpr uint8_t kPacked = 8;   // a repeated number field as one packed block
} // namespace message

struct FieldInfo {
    std::string name;
    const TypeInfo* type = nullptr;
    const TypeInfo* owner = nullptr;
    bool isProperty = false;
    bool isStatic = false;
    bool readOnly = false;
    bool stored = true; // loaded from and saved to scenes and templates
    int number = 0;     // message field number; 0 when the member is not part of a message
    uint8_t messageFlags = 0; // message::k* flags: how the message codec writes the field
    // Data members of value types: the member's byte offset inside the value, so that the managed copy of
    // the value can be checked to have the same layout. -1 for every other member.
    ptrdiff_t offset = -1;

    Value Get(const Value& self) const;
    void Set(const Value& self, const Value& value) const;

    // Set by the Reflector.
    Value (*getter)(const FieldInfo&, void* instance, const Value& self) = nullptr;
    void (*setter)(const FieldInfo&, void* instance, const Value& value) = nullptr;
    // Plain data members: the member itself inside an instance of `owner`, and its exact C++ type, for bulk
    // readers (the message codec) that write members of a known C++ type without a Value. Null for accessor
    // properties and statics.
    void* (*address)(const FieldInfo&, void* instance) = nullptr;
    const std::type_info* memberType = nullptr;
    alignas(16) unsigned char storage[32]{};

    FieldInfo& Number(int n, uint8_t flags = 0) {
        number = n;
        messageFlags = flags;
        return *this;
    }
    FieldInfo& NotStored() {
        stored = false;
        return *this;
    }
};

struct ParamInfo {
    const TypeInfo* type = nullptr;
    bool byRef = false; // a non-const reference: the call writes the argument back
    bool out = false;   // a by-reference parameter that the call only writes (its value going in is unused)
};

struct MethodInfo {
    std::string name;
    const TypeInfo* owner = nullptr;
    const TypeInfo* result = nullptr; // null for void
    std::vector<ParamInfo> params;
    bool isStatic = false;
    bool isConstructor = false;

    // Arguments are converted to the parameter types; by-reference arguments are written back into `args`.
    Value Invoke(const Value& self, std::span<Value> args) const;
    // The full names of the parameter types, as an overload is chosen by them.
    bool Matches(std::span<const std::string> typeNames) const;

    // Marks by-reference parameter `index` as one the call only writes; throws if it is not by reference.
    MethodInfo& Out(size_t index);

    Value (*invoker)(const MethodInfo&, void* instance, const Value& self, std::span<Value> args) = nullptr;
    alignas(16) unsigned char storage[16]{};
};

struct EnumConstant {
    std::string name;
    int64_t value;
};

struct TypeInfo {
    std::string name;      // short name, e.g. "RoleControl", "List<Int32>"
    std::string nameSpace; // e.g. "BattleSystemMachine"; empty for the global namespace
    Kind kind = Kind::Void;
    const std::type_info* cppType = nullptr;
    size_t size = 0;
    bool registered = false; // a GARRISON_REFLECT or GARRISON_ENUM ran for it
    bool abstract = false;
    bool isInterface = false; // an abstract class whose reflected methods are all virtual, seen as an interface

    const TypeInfo* base = nullptr;
    void* (*toBase)(void*) = nullptr;             // this type's pointer to its base's pointer
    void* (*fromObject)(Object*) = nullptr;       // engine objects: dynamic cast, null when not one
    std::shared_ptr<void> (*createRecord)() = nullptr; // records: a default-constructed one
    Object* (*createObject)() = nullptr;          // components: a new one, not yet attached
    void (*copyStruct)(void* dst, const void* src) = nullptr;

    std::vector<FieldInfo> fields;   // declared by this type only
    std::vector<MethodInfo> methods; // declared by this type only
    std::vector<EnumConstant> constants;

    // Lists: {element}; maps: {key, value}; functions: parameter types.
    std::vector<const TypeInfo*> args;
    const TypeInfo* result = nullptr; // functions: the result type, null for void
    const ListOps* list = nullptr;
    const MapOps* map = nullptr;

    std::string FullName() const { return nameSpace.empty() ? name : nameSpace + "." + name; }
    bool IsA(const TypeInfo& other) const;
    // Adjusts a pointer to an instance of this type into a pointer to its base `target`; throws if unrelated.
    void* CastTo(void* instance, const TypeInfo& target) const;

    // Member look-up, walking the bases.
    const FieldInfo* FindField(std::string_view name) const;
    const MethodInfo* FindMethod(std::string_view name, size_t argumentCount) const;
    std::vector<const MethodInfo*> FindMethods(std::string_view name) const;
    const EnumConstant* FindConstant(std::string_view name) const;
    const EnumConstant* FindConstant(int64_t value) const;

    // Registered classes, enumerations and value types by full or short name.
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(const std::type_info& type);
    // Every registered type, ordered by full name.
    static std::vector<const TypeInfo*> All();
};

// The address of the instance of `declaring` inside `self` (an object, record or value type).
void* InstanceOf(const Value& self, const TypeInfo& declaring);

namespace detail {
TypeInfo& NewType(const std::type_info& cpp, std::string name, Kind kind, size_t size);
void RegisterName(TypeInfo& type, std::string_view qualifiedName);
const TypeInfo* DynamicType(const std::type_info& type);
[[noreturn]] void ThrowMismatch(const Value& value, const TypeInfo& wanted);
std::string GenericName(std::string_view base, std::initializer_list<const TypeInfo*> args);
std::string FunctionName(const TypeInfo* result, std::initializer_list<const TypeInfo*> params);
} // namespace detail


template <class T, class Enable = void>
struct ValueTraits;

template <class T>
const TypeInfo& TypeOf() {
    return ValueTraits<std::remove_cvref_t<T>>::Type();
}

template <class T>
Value ToValue(const T& v) {
    return ValueTraits<std::remove_cvref_t<T>>::From(v);
}

template <class T>
T FromValue(const Value& v) {
    return ValueTraits<std::remove_cvref_t<T>>::To(v);
}

// ---- Classes: engine objects, records and value types ----

template <class C>
TypeInfo& ClassType() {
    static TypeInfo& type = []() -> TypeInfo& {
        constexpr Kind kind = std::is_base_of_v<Object, C> ? Kind::Object
                              : kValueType<C>              ? Kind::Struct
                                                           : Kind::Record;
        TypeInfo& t = detail::NewType(typeid(C), "", kind, sizeof(C));
        t.abstract = std::is_abstract_v<C>;
        if constexpr (std::is_base_of_v<Object, C>) {
            t.fromObject = [](Object* o) -> void* { return dynamic_cast<C*>(o); };
            if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
                t.createObject = []() -> Object* { return new C(); };
        } else if constexpr (kValueType<C>) {
            t.copyStruct = [](void* dst, const void* src) { *static_cast<C*>(dst) = *static_cast<const C*>(src); };
        } else if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>) {
            t.createRecord = [] { return std::static_pointer_cast<void>(std::make_shared<C>()); };
        }
        return t;
    }();
    return type;
}

// The reflected type of `p`'s most derived class, if that class is registered.
template <class C>
const TypeInfo& DynamicTypeOf(const C* p) {
    if constexpr (std::is_polymorphic_v<C>) {
        if (p != nullptr)
            if (const TypeInfo* t = detail::DynamicType(typeid(*p))) return *t;
    }
    return ClassType<C>();
}

template <class C>
C* CastInstance(const Value& v) {
    return static_cast<C*>(InstanceOf(v, ClassType<C>()));
}

// Engine objects through handles and raw pointers.
template <class C>
struct ValueTraits<Handle<C>> {
    static const TypeInfo& Type() { return ClassType<C>(); }
    static Value From(const Handle<C>& h) {
        Value v = Value::OfObject(h.Raw());
        return v.IsNull() ? Value::Null(Type()) : v;
    }
    static Value Ref(const Handle<C>& h, const Value&) { return From(h); }
    static Handle<C> To(const Value& v) {
        if (v.IsNull() || v.IsVoid()) return {};
        Object* o = v.AsObject();
        if (o == nullptr) return {};
        C* c = dynamic_cast<C*>(o);
        if (c == nullptr) detail::ThrowMismatch(v, Type());
        return Handle<C>(c);
    }
};

template <class C>
    requires std::is_base_of_v<Object, C>
struct ValueTraits<C*> {
    static const TypeInfo& Type() { return ClassType<C>(); }
    static Value From(C* p) { return p ? Value::OfObject(p) : Value::Null(Type()); }
    static Value Ref(C* p, const Value&) { return From(p); }
    static C* To(const Value& v) { return ValueTraits<Handle<C>>::To(v).Raw(); }
};

// Records shared by pointer: the value refers to the record itself.
template <class C>
struct ValueTraits<std::shared_ptr<C>> {
    static const TypeInfo& Type() { return ClassType<C>(); }
    static Value From(const std::shared_ptr<C>& p) {
        if (!p) return Value::Null(Type());
        const TypeInfo& dynamic = DynamicTypeOf<C>(p.get());
        void* address = p.get();
        if constexpr (std::is_polymorphic_v<C>)
            if (&dynamic != &Type()) address = dynamic_cast<void*>(p.get());
        return Value::Reference(dynamic, address, std::const_pointer_cast<std::remove_const_t<C>>(p));
    }
    static Value Ref(const std::shared_ptr<C>& p, const Value&) { return From(p); }
    static std::shared_ptr<C> To(const Value& v) {
        if (v.IsVoid() || v.IsNull()) return nullptr;
        return std::shared_ptr<C>(v.Holder(), CastInstance<C>(v));
    }
};

// Value types: copied.
template <class C>
    requires(std::is_class_v<C> && kValueType<C>)
struct ValueTraits<C> {
    static const TypeInfo& Type() { return ClassType<C>(); }
    static Value From(const C& c) { return Value::Struct(Type(), &c); }
    static Value Ref(const C& c, const Value&) { return From(c); }
    static C To(const Value& v) {
        if (v.Type() == nullptr || !v.Type()->IsA(Type())) detail::ThrowMismatch(v, Type());
        return *static_cast<const C*>(v.StructBytes());
    }
};

// A record held by value inside another record or object: read as a live view, copied when passed by value.
template <class C>
    requires(std::is_class_v<C> && !kValueType<C> && !std::is_base_of_v<Object, C>)
struct ValueTraits<C> {
    static const TypeInfo& Type() { return ClassType<C>(); }
    static Value From(const C& c) {
        if constexpr (std::is_copy_constructible_v<C>) {
            auto copy = std::make_shared<C>(c);
            return Value::Reference(Type(), copy.get(), copy);
        } else {
            throw ReflectionError("record " + Type().name + " cannot be copied");
        }
    }
    static Value Ref(C& c, const Value& owner) {
        std::shared_ptr<void> keep = owner.Holder();
        return Value::Reference(Type(), &c, keep);
    }
    static C To(const Value& v) {
        if constexpr (std::is_copy_constructible_v<C>) {
            if (v.IsVoid() || v.IsNull()) return C{};
            return *CastInstance<C>(v);
        } else {
            throw ReflectionError("record " + Type().name + " cannot be copied");
        }
    }
};

// ---- Scalars ----

const TypeInfo& BoolType();
const TypeInfo& StringType();
const TypeInfo& AnyType();
const TypeInfo& VoidType();

template <class T>
const TypeInfo& NumberType();
template <>
const TypeInfo& NumberType<int8_t>();
template <>
const TypeInfo& NumberType<uint8_t>();
template <>
const TypeInfo& NumberType<int16_t>();
template <>
const TypeInfo& NumberType<uint16_t>();
template <>
const TypeInfo& NumberType<int32_t>();
template <>
const TypeInfo& NumberType<uint32_t>();
template <>
const TypeInfo& NumberType<int64_t>();
template <>
const TypeInfo& NumberType<uint64_t>();
template <>
const TypeInfo& NumberType<float>();
template <>
const TypeInfo& NumberType<double>();

// Saturating conversions of a number value into each arithmetic type.
int64_t SaturateToRange(const Value& v, int64_t lo, int64_t hi);
uint64_t SaturateToUnsigned(const Value& v, uint64_t hi);

template <>
struct ValueTraits<bool> {
    static const TypeInfo& Type() { return BoolType(); }
    static Value From(bool b) { return Value::Boolean(b); }
    static Value Ref(bool b, const Value&) { return From(b); }
    static bool To(const Value& v) { return v.AsBool(); }
};

template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
struct ValueTraits<T> {
    using Fixed = std::conditional_t<
        std::is_floating_point_v<T>, T,
        std::conditional_t<std::is_signed_v<T>,
                           std::conditional_t<sizeof(T) == 1, int8_t,
                                              std::conditional_t<sizeof(T) == 2, int16_t,
                                                                 std::conditional_t<sizeof(T) == 4, int32_t, int64_t>>>,
                           std::conditional_t<sizeof(T) == 1, uint8_t,
                                              std::conditional_t<sizeof(T) == 2, uint16_t,
                                                                 std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>>>;
    static const TypeInfo& Type() { return NumberType<Fixed>(); }
    static Value From(T v) {
        if constexpr (std::is_floating_point_v<T>) return Value::Real(Type(), v);
        else if constexpr (std::is_signed_v<T>) return Value::Number(Type(), v);
        else return Value::Unsigned(Type(), v);
    }
    static Value Ref(T v, const Value&) { return From(v); }
    static T To(const Value& v) {
        if constexpr (std::is_floating_point_v<T>) return static_cast<T>(v.AsDouble());
        else if constexpr (std::is_signed_v<T>)
            return static_cast<T>(SaturateToRange(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
        else return static_cast<T>(SaturateToUnsigned(v, std::numeric_limits<T>::max()));
    }
};



template <>
struct ValueTraits<std::string> {
    static const TypeInfo& Type() { return StringType(); }
    static Value From(const std::string& s) { return Value::Text(s); }
    static Value Ref(const std::string& s, const Value&) { return From(s); }
    static std::string To(const Value& v) { return v.IsNull() || v.IsVoid() ? std::string() : v.AsString(); }
};

template <>
struct ValueTraits<Value> {
    static const TypeInfo& Type() { return AnyType(); }
    static Value From(const Value& v) { return v; }
    static Value Ref(const Value& v, const Value&) { return v; }
    static Value To(const Value& v) { return v; }
};

// ---- Enumerations ----

template <class E>
TypeInfo& EnumType() {
    static TypeInfo& type = detail::NewType(typeid(E), "", Kind::Enum, sizeof(E));
    return type;
}

template <class E>
    requires std::is_enum_v<E>
struct ValueTraits<E> {
    static const TypeInfo& Type() { return EnumType<E>(); }
    static Value From(E e) { return Value::Number(Type(), static_cast<int64_t>(e)); }
    static Value Ref(E e, const Value&) { return From(e); }
    static E To(const Value& v) { return static_cast<E>(v.AsInt()); }
};

// ---- Lists and maps: live views ----

template <class E>
struct ValueTraits<std::vector<E>> {
    using List = std::vector<E>;
    static const TypeInfo& Type() {
        static TypeInfo& type = []() -> TypeInfo& {
            TypeInfo& t = detail::NewType(typeid(List), detail::GenericName("List", {&TypeOf<E>()}), Kind::List,
                                          sizeof(List));
            t.args = {&TypeOf<E>()};
            t.list = &kOps;
            t.createRecord = [] { return std::static_pointer_cast<void>(std::make_shared<List>()); };
            return t;
        }();
        return type;
    }
    static Value From(const List& l) {
        auto copy = std::make_shared<List>(l);
        return Value::Reference(Type(), copy.get(), copy);
    }
    static Value Ref(List& l, const Value& owner) { return Value::Reference(Type(), &l, owner.Holder()); }
    static List To(const Value& v) {
        if (v.IsVoid() || v.IsNull()) return {};
        if (v.Type() == &Type()) return *static_cast<List*>(v.Ptr());
        if (v.GetKind() != Kind::List) detail::ThrowMismatch(v, Type());
        List out;
        const ListOps& ops = *v.Type()->list;
        for (size_t i = 0, n = ops.size(v.Ptr()); i < n; ++i) out.push_back(FromValue<E>(ops.get(v.Ptr(), i, v)));
        return out;
    }

private:
    static List& L(void* p) { return *static_cast<List*>(p); }
    static void CheckIndex(void* p, size_t i, size_t limit) {
        if (i >= limit) throw ReflectionError("list index " + std::to_string(i) + " out of range");
    }
    static constexpr ListOps kOps{
        .size = [](void* p) { return L(p).size(); },
        .get = [](void* p, size_t i, const Value& owner) -> Value {
            CheckIndex(p, i, L(p).size());
            if constexpr (std::is_same_v<E, bool>) return ToValue<bool>(L(p)[i]);
            else return ValueTraits<E>::Ref(L(p)[i], owner);
        },
        .set = [](void* p, size_t i, const Value& item) {
            CheckIndex(p, i, L(p).size());
            L(p)[i] = FromValue<E>(item);
        },
        .insert = [](void* p, size_t i, const Value& item) {
            CheckIndex(p, i, L(p).size() + 1);
            L(p).insert(L(p).begin() + static_cast<ptrdiff_t>(i), FromValue<E>(item));
        },
        .removeAt = [](void* p, size_t i) {
            CheckIndex(p, i, L(p).size());
            L(p).erase(L(p).begin() + static_cast<ptrdiff_t>(i));
        },
        .clear = [](void* p) { L(p).clear(); },
    };
};

// Maps of any kind with find, operator[], erase and ordered iteration (std::map, insertion-ordered maps).
template <class M>
struct MapTraits {
    using K = typename M::key_type;
    using V = typename M::mapped_type;
    static const TypeInfo& Type() {
        static TypeInfo& type = []() -> TypeInfo& {
            TypeInfo& t = detail::NewType(typeid(M), detail::GenericName("Dictionary", {&TypeOf<K>(), &TypeOf<V>()}),
                                          Kind::Map, sizeof(M));
            t.args = {&TypeOf<K>(), &TypeOf<V>()};
            t.map = &kOps;
            t.createRecord = [] { return std::static_pointer_cast<void>(std::make_shared<M>()); };
            return t;
        }();
        return type;
    }
    static Value From(const M& m) {
        auto copy = std::make_shared<M>(m);
        return Value::Reference(Type(), copy.get(), copy);
    }
    static Value Ref(M& m, const Value& owner) { return Value::Reference(Type(), &m, owner.Holder()); }
    static M To(const Value& v) {
        if (v.IsVoid() || v.IsNull()) return {};
        if (v.Type() == &Type()) return *static_cast<M*>(v.Ptr());
        if (v.GetKind() != Kind::Map) detail::ThrowMismatch(v, Type());
        M out;
        const MapOps& ops = *v.Type()->map;
        for (const Value& k : ops.keys(v.Ptr())) out[FromValue<K>(k)] = FromValue<V>(ops.get(v.Ptr(), k, v));
        return out;
    }

private:
    static M& Of(void* p) { return *static_cast<M*>(p); }
    static constexpr MapOps kOps{
        .size = [](void* p) { return Of(p).size(); },
        .contains = [](void* p, const Value& k) { return Of(p).find(FromValue<K>(k)) != Of(p).end(); },
        .get = [](void* p, const Value& k, const Value& owner) -> Value {
            auto it = Of(p).find(FromValue<K>(k));
            if (it == Of(p).end()) return Value();
            if constexpr (requires { it.value(); }) return ValueTraits<V>::Ref(it.value(), owner);
            else return ValueTraits<V>::Ref(it->second, owner);
        },
        .set = [](void* p, const Value& k, const Value& item) { Of(p)[FromValue<K>(k)] = FromValue<V>(item); },
        .remove = [](void* p, const Value& k) {
            if constexpr (requires(M& m, const K& key) { m.unordered_erase(key); }) {
                // Insertion-ordered maps: erase keeping the order of the others.
                auto it = Of(p).find(FromValue<K>(k));
                if (it == Of(p).end()) return false;
                Of(p).erase(it);
                return true;
            } else {
                return Of(p).erase(FromValue<K>(k)) > 0;
            }
        },
        .clear = [](void* p) { Of(p).clear(); },
        .keys = [](void* p) {
            std::vector<Value> keys;
            keys.reserve(Of(p).size());
            for (const auto& entry : Of(p)) keys.push_back(ToValue<K>(entry.first));
            return keys;
        },
    };
};

template <class K, class V>
struct ValueTraits<std::map<K, V>> : MapTraits<std::map<K, V>> {};

// Lists and maps that several owners share (a battle's unit lists): the value is a live view that keeps the
// collection alive; a collection of another element type given from outside is copied into a new one.
template <class C>
struct SharedCollectionTraits {
    static const TypeInfo& Type() { return ValueTraits<C>::Type(); }
    static Value From(const std::shared_ptr<C>& p) {
        if (!p) return Value::Null(Type());
        return Value::Reference(Type(), p.get(), p);
    }
    static Value Ref(const std::shared_ptr<C>& p, const Value&) { return From(p); }
    static std::shared_ptr<C> To(const Value& v) {
        if (v.IsVoid() || v.IsNull()) return nullptr;
        if (v.Type() == &Type()) return std::shared_ptr<C>(v.Holder(), static_cast<C*>(v.Ptr()));
        return std::make_shared<C>(ValueTraits<C>::To(v));
    }
};

template <class E>
struct ValueTraits<std::shared_ptr<std::vector<E>>> : SharedCollectionTraits<std::vector<E>> {};
template <class K, class V>
struct ValueTraits<std::shared_ptr<std::map<K, V>>> : SharedCollectionTraits<std::map<K, V>> {};

// ---- Callbacks ----

template <class R, class... A>
struct ValueTraits<std::function<R(A...)>> {
    using F = std::function<R(A...)>;
    static const TypeInfo& Type() {
        static TypeInfo& type = []() -> TypeInfo& {
            const TypeInfo* result = nullptr;
            if constexpr (!std::is_void_v<R>) result = &TypeOf<R>();
            TypeInfo& t = detail::NewType(typeid(F), detail::FunctionName(result, {&TypeOf<A>()...}), Kind::Function,
                                          sizeof(F));
            t.args = {&TypeOf<A>()...};
            t.result = result;
            return t;
        }();
        return type;
    }
    static Value From(const F& f) {
        if (!f) return Value::Null(Type());
        auto callable = std::make_shared<Callable>([f](std::span<Value> args) -> Value {
            if (args.size() != sizeof...(A)) throw ReflectionError("callback given the wrong number of arguments");
            return Apply(f, args, std::index_sequence_for<A...>{});
        });
        return Value::Function(Type(), std::move(callable));
    }
    static Value Ref(const F& f, const Value&) { return From(f); }
    static F To(const Value& v) {
        if (v.IsVoid() || v.IsNull()) return {};
        if (v.GetKind() != Kind::Function) detail::ThrowMismatch(v, Type());
        std::shared_ptr<Callable> callable = v.CallableHandle();
        return [callable](A... a) -> R {
            Value args[sizeof...(A) + 1] = {ToValue<A>(a)...};
            Value result = (*callable)(std::span<Value>(args, sizeof...(A)));
            if constexpr (!std::is_void_v<R>) return FromValue<R>(result);
        };
    }

private:
    template <size_t... I>
    static Value Apply(const F& f, std::span<Value> args, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            f(FromValue<A>(args[I])...);
            return Value();
        } else {
            return ToValue<R>(f(FromValue<A>(args[I])...));
        }
    }
};

// ---- Declaring members ----

namespace detail {

template <class P>
void Store(unsigned char* storage, const P& p) {
    static_assert(sizeof(P) <= 32);
    std::memcpy(storage, &p, sizeof(P));
}
template <class P>
P Load(const unsigned char* storage) {
    P p;
    std::memcpy(&p, storage, sizeof(P));
    return p;
}

// How one argument of a native function is taken from a Value.
template <class A>
struct Arg {
    using Plain = std::remove_cvref_t<A>;
    static constexpr bool byRef = std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;
};

template <class A>
decltype(auto) ArgFrom(Value& v, std::remove_cvref_t<A>& local) {
    if constexpr (Arg<A>::byRef) return (local);
    else return std::move(local);
}

template <class... A, class F, size_t... I>
decltype(auto) CallWithArgsImpl(F&& call, std::span<Value> args, std::index_sequence<I...>) {
    if (args.size() != sizeof...(A)) throw ReflectionError("wrong number of arguments");
    std::tuple<std::remove_cvref_t<A>...> locals{FromValue<std::remove_cvref_t<A>>(args[I])...};
    struct WriteBack {
        std::span<Value> args;
        std::tuple<std::remove_cvref_t<A>...>& locals;
        ~WriteBack() { ((Arg<A>::byRef ? (void)(args[I] = ToValue(std::get<I>(locals))) : (void)0), ...); }
    } writeBack{args, locals};
    return call(ArgFrom<A>(args[I], std::get<I>(locals))...);
}

// Converts `args` to the parameter types A..., calls `call` and writes by-reference arguments back.
template <class... A, class F>
decltype(auto) CallWithArgs(F&& call, std::span<Value> args) {
    return CallWithArgsImpl<A...>(std::forward<F>(call), args, std::index_sequence_for<A...>{});
}

template <class R>
Value ResultOf(auto&& produce, const Value& self) {
    if constexpr (std::is_void_v<R>) {
        produce();
        return Value();
    } else if constexpr (std::is_lvalue_reference_v<R>) {
        using Plain = std::remove_cvref_t<R>;
        if constexpr (requires(Plain& x) { ValueTraits<Plain>::Ref(x, self); })
            return ValueTraits<Plain>::Ref(const_cast<Plain&>(produce()), self);
        else return ToValue<Plain>(produce());
    } else {
        return ToValue<std::remove_cvref_t<R>>(produce());
    }
}

template <class R>
const TypeInfo* ResultType() {
    if constexpr (std::is_void_v<R>) return nullptr;
    else return &TypeOf<std::remove_cvref_t<R>>();
}

template <class... A>
std::vector<ParamInfo> Params() {
    return {ParamInfo{&TypeOf<std::remove_cvref_t<A>>(), Arg<A>::byRef}...};
}

// Function signatures of members, with and without const and noexcept.
template <class F>
struct MemberFn;
template <class C, class R, class... A>
struct MemberFn<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    static constexpr size_t arity = sizeof...(A);
    template <class Fn>
    static Value Call(Fn fn, C* self, const Value& selfValue, std::span<Value> args) {
        return ResultOf<R>(
            [&]() -> decltype(auto) {
                return CallWithArgs<A...>(
                    [&](auto&&... a) -> decltype(auto) { return (self->*fn)(std::forward<decltype(a)>(a)...); }, args);
            },
            selfValue);
    }
    static std::vector<ParamInfo> Params() { return detail::Params<A...>(); }
};
template <class C, class R, class... A>
struct MemberFn<R (C::*)(A...) const> : MemberFn<R (C::*)(A...)> {
    template <class Fn>
    static Value Call(Fn fn, C* self, const Value& selfValue, std::span<Value> args) {
        return ResultOf<R>(
            [&]() -> decltype(auto) {
                return CallWithArgs<A...>(
                    [&](auto&&... a) -> decltype(auto) { return (self->*fn)(std::forward<decltype(a)>(a)...); }, args);
            },
            selfValue);
    }
};
template <class C, class R, class... A>
struct MemberFn<R (C::*)(A...) noexcept> : MemberFn<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct MemberFn<R (C::*)(A...) const noexcept> : MemberFn<R (C::*)(A...) const> {};

template <class F>
struct FreeFn;
template <class R, class... A>
struct FreeFn<R (*)(A...)> {
    using Result = R;
    static Value Call(R (*fn)(A...), std::span<Value> args) {
        return ResultOf<R>(
            [&]() -> decltype(auto) {
                return CallWithArgs<A...>(
                    [&](auto&&... a) -> decltype(auto) { return fn(std::forward<decltype(a)>(a)...); }, args);
            },
            Value());
    }
    static std::vector<ParamInfo> Params() { return detail::Params<A...>(); }
};
template <class R, class... A>
struct FreeFn<R (*)(A...) noexcept> : FreeFn<R (*)(A...)> {};

// A free function whose first parameter is the instance, used as an instance method.
template <class F>
struct SelfFn;
template <class C, class R, class... A>
struct SelfFn<R (*)(C&, A...)> {
    using Class = C;
    using Result = R;
    static Value Call(R (*fn)(C&, A...), C* self, const Value& selfValue, std::span<Value> args) {
        return ResultOf<R>(
            [&]() -> decltype(auto) {
                return CallWithArgs<A...>(
                    [&](auto&&... a) -> decltype(auto) { return fn(*self, std::forward<decltype(a)>(a)...); }, args);
            },
            selfValue);
    }
    static std::vector<ParamInfo> Params() { return detail::Params<A...>(); }
};

} // namespace detail

template <class C>
class Reflector {
public:
    explicit Reflector(TypeInfo& type) : type_(type) {}

    template <class B>
    Reflector& Base() {
        static_assert(std::is_base_of_v<B, C>);
        type_.base = &ClassType<B>();
        type_.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<C*>(p)); };
        return *this;
    }

    // A stored data member.
    template <class M>
        requires(!std::is_function_v<M>)
    FieldInfo& Field(std::string name, M C::* member) {
        FieldInfo& f = Add(std::move(name), TypeOf<M>());
        detail::Store(f.storage, member);
        f.getter = [](const FieldInfo& fi, void* inst, const Value& self) -> Value {
            auto mp = detail::Load<M C::*>(fi.storage);
            if constexpr (std::is_same_v<M, bool>) return ToValue(static_cast<C*>(inst)->*mp);
            else return ValueTraits<M>::Ref(static_cast<C*>(inst)->*mp, self);
        };
        f.memberType = &typeid(M);
        f.address = [](const FieldInfo& fi, void* inst) -> void* {
            return const_cast<std::remove_const_t<M>*>(&(static_cast<C*>(inst)->*detail::Load<M C::*>(fi.storage)));
        };
        if constexpr (std::is_copy_assignable_v<M>) {
            f.setter = [](const FieldInfo& fi, void* inst, const Value& v) {
                auto mp = detail::Load<M C::*>(fi.storage);
                static_cast<C*>(inst)->*mp = FromValue<M>(v);
            };
        } else {
            f.readOnly = true;
        }
        if constexpr (kValueType<C> && std::is_default_constructible_v<C>) {
            const C sample{};
            f.offset = reinterpret_cast<const unsigned char*>(&(sample.*member)) -
                       reinterpret_cast<const unsigned char*>(&sample);
        }
        return f;
    }

    // A data member that the managed side sees as a property (trivial getter and setter).
    template <class M>
        requires(!std::is_function_v<M>)
    FieldInfo& Property(std::string name, M C::* member) {
        FieldInfo& f = Field(std::move(name), member);
        f.isProperty = true;
        return f;
    }

    // A property with a getter and, optionally, a setter: member functions, or captureless lambdas taking C&.
    // Not stored in scenes unless marked.
    template <class G>
        requires(!std::is_member_object_pointer_v<G>)
    FieldInfo& Property(std::string name, G getter) {
        using A = Accessor<G>;
        FieldInfo& f = Add(std::move(name), TypeOf<typename A::Result>());
        f.isProperty = true;
        f.readOnly = true;
        f.stored = false;
        typename A::Stored stored = getter;
        detail::Store(f.storage, stored);
        f.getter = [](const FieldInfo& fi, void* inst, const Value& self) -> Value {
            return A::Call(detail::Load<typename A::Stored>(fi.storage), static_cast<C*>(inst), self, {});
        };
        return f;
    }
    template <class G, class S>
        requires(!std::is_member_object_pointer_v<G>)
    FieldInfo& Property(std::string name, G getter, S setter) {
        FieldInfo& f = Property(std::move(name), getter);
        f.readOnly = false;
        using A = Accessor<S>;
        static_assert(sizeof(typename A::Stored) <= 16);
        typename A::Stored stored = setter;
        std::memcpy(f.storage + 16, &stored, sizeof(stored));
        f.setter = [](const FieldInfo& fi, void* inst, const Value& v) {
            typename A::Stored s;
            std::memcpy(&s, fi.storage + 16, sizeof(s));
            Value arg[1] = {v};
            A::Call(s, static_cast<C*>(inst), Value(), arg);
        };
        return f;
    }

    // A static variable.
    template <class M>
    FieldInfo& StaticField(std::string name, M* variable) {
        FieldInfo& f = Add(std::move(name), TypeOf<M>());
        f.isStatic = true;
        f.stored = false;
        detail::Store(f.storage, variable);
        f.getter = [](const FieldInfo& fi, void*, const Value&) -> Value {
            M* var = detail::Load<M*>(fi.storage);
            if constexpr (std::is_same_v<M, bool>) return ToValue(*var);
            else return ValueTraits<M>::Ref(*var, Value());
        };
        f.setter = [](const FieldInfo& fi, void*, const Value& v) { *detail::Load<M*>(fi.storage) = FromValue<M>(v); };
        return f;
    }

    // A static property through free functions.
    template <class G>
    FieldInfo& StaticProperty(std::string name, G getterFn) {
        using P = decltype(+getterFn);
        using R = std::remove_cvref_t<typename detail::FreeFn<P>::Result>;
        FieldInfo& f = Add(std::move(name), TypeOf<R>());
        f.isStatic = f.isProperty = f.readOnly = true;
        f.stored = false;
        P stored = getterFn;
        detail::Store(f.storage, stored);
        f.getter = [](const FieldInfo& fi, void*, const Value&) -> Value {
            return detail::FreeFn<P>::Call(detail::Load<P>(fi.storage), {});
        };
        return f;
    }
    template <class G, class S>
    FieldInfo& StaticProperty(std::string name, G getterFn, S setterFn) {
        using P = decltype(+setterFn);
        FieldInfo& f = StaticProperty(std::move(name), getterFn);
        f.readOnly = false;
        P stored = setterFn;
        std::memcpy(f.storage + 16, &stored, sizeof(P));
        f.setter = [](const FieldInfo& fi, void*, const Value& v) {
            P s;
            std::memcpy(&s, fi.storage + 16, sizeof(P));
            Value arg[1] = {v};
            detail::FreeFn<P>::Call(s, arg);
        };
        return f;
    }

    // An instance method: a member function, or a free function whose first parameter is C&.
    template <class F>
    MethodInfo& Method(std::string name, F fn) {
        if constexpr (std::is_member_function_pointer_v<F>) {
            MethodInfo& m = AddMethod(std::move(name), detail::ResultType<typename detail::MemberFn<F>::Result>(),
                                      detail::MemberFn<F>::Params());
            detail::Store(m.storage, fn);
            m.invoker = [](const MethodInfo& mi, void* inst, const Value& self, std::span<Value> args) -> Value {
                return detail::MemberFn<F>::Call(detail::Load<F>(mi.storage), static_cast<C*>(inst), self, args);
            };
            return m;
        } else {
            using P = decltype(+fn);
            using S = detail::SelfFn<P>;
            MethodInfo& m = AddMethod(std::move(name), nullptr, S::Params());
            m.result = ResultOfSelf(+fn);
            detail::Store(m.storage, +fn);
            m.invoker = [](const MethodInfo& mi, void* inst, const Value& self, std::span<Value> args) -> Value {
                return S::Call(detail::Load<P>(mi.storage), static_cast<C*>(inst), self, args);
            };
            return m;
        }
    }

    // A static method.
    template <class F>
    MethodInfo& Static(std::string name, F fn) {
        using P = decltype(+fn);
        MethodInfo& m =
            AddMethod(std::move(name), detail::ResultType<typename detail::FreeFn<P>::Result>(), detail::FreeFn<P>::Params());
        m.isStatic = true;
        detail::Store(m.storage, +fn);
        m.invoker = [](const MethodInfo& mi, void*, const Value&, std::span<Value> args) -> Value {
            return detail::FreeFn<P>::Call(detail::Load<P>(mi.storage), args);
        };
        return m;
    }

    // A constructor of a record, reached from the managed side as `new C(args...)`.
    template <class... A>
    MethodInfo& Constructor() {
        MethodInfo& m = AddMethod(".ctor", &ClassType<C>(), detail::Params<A...>());
        m.isStatic = m.isConstructor = true;
        m.invoker = [](const MethodInfo&, void*, const Value&, std::span<Value> args) -> Value {
            return detail::CallWithArgs<A...>(
                [](auto&&... a) { return ToValue(std::make_shared<C>(std::forward<decltype(a)>(a)...)); }, args);
        };
        return m;
    }

    // An abstract class whose reflected methods are all virtual: the managed side sees it as an interface that
    // managed classes implement.
    Reflector& Interface() {
        static_assert(std::is_abstract_v<C>, "only an abstract class can be seen as an interface");
        type_.isInterface = true;
        return *this;
    }

    // Enumerations: the constants in declaration order.
    Reflector& Constant(std::string name, int64_t value) {
        type_.constants.push_back({std::move(name), value});
        return *this;
    }

private:
    // A member function pointer, or a captureless lambda / function taking C& first.
    template <class F, class = void>
    struct Accessor {
        using Stored = decltype(+std::declval<F>());
        using Self = detail::SelfFn<Stored>;
        using Result = std::remove_cvref_t<typename Self::Result>;
        static Value Call(Stored fn, C* self, const Value& selfValue, std::span<Value> args) {
            return Self::Call(fn, self, selfValue, args);
        }
    };
    template <class F>
    struct Accessor<F, std::enable_if_t<std::is_member_function_pointer_v<F>>> {
        using Stored = F;
        using Result = std::remove_cvref_t<typename detail::MemberFn<F>::Result>;
        static Value Call(Stored fn, C* self, const Value& selfValue, std::span<Value> args) {
            return detail::MemberFn<F>::Call(fn, self, selfValue, args);
        }
    };

    template <class Cl, class R, class... A>
    static const TypeInfo* ResultOfSelf(R (*)(Cl&, A...)) {
        return detail::ResultType<R>();
    }
    FieldInfo& Add(std::string name, const TypeInfo& type) {
        FieldInfo& f = type_.fields.emplace_back();
        f.name = std::move(name);
        f.type = &type;
        f.owner = &type_;
        return f;
    }
    MethodInfo& AddMethod(std::string name, const TypeInfo* result, std::vector<ParamInfo> params) {
        MethodInfo& m = type_.methods.emplace_back();
        m.name = std::move(name);
        m.owner = &type_;
        m.result = result;
        m.params = std::move(params);
        return m;
    }
    TypeInfo& type_;
};

namespace detail {
template <class C>
struct Registrar {
    Registrar(std::string_view qualifiedName, void (*declare)(Reflector<C>&)) {
        TypeInfo& type = ClassType<C>();
        RegisterName(type, qualifiedName);
        Reflector<C> r(type);
        declare(r);
    }
};
template <class E>
struct EnumRegistrar {
    EnumRegistrar(std::string_view qualifiedName, std::string_view names, std::initializer_list<E> values) {
        TypeInfo& type = EnumType<E>();
        RegisterName(type, qualifiedName);
        size_t start = 0;
        for (E value : values) {
            while (start < names.size() && (names[start] == ' ' || names[start] == ',')) ++start;
            size_t end = names.find(',', start);
            if (end == std::string_view::npos) end = names.size();
            std::string_view name = names.substr(start, end - start);
            while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
            type.constants.push_back({std::string(name), static_cast<int64_t>(value)});
            start = end;
        }
    }
};
} // namespace detail

} // namespace garrison

#define GARRISON_CONCAT_INNER(a, b) a##b
#define GARRISON_CONCAT(a, b) GARRISON_CONCAT_INNER(a, b)

// Declares the members of class `Type`, registered under its C++ name (namespace kept as the managed namespace).
#define GARRISON_REFLECT(Type) GARRISON_REFLECT_NAMED(Type, #Type)
#define GARRISON_REFLECT_NAMED(Type, Name)                                                                         \
    static void GARRISON_CONCAT(garrisonDeclare, __LINE__)(::garrison::Reflector<Type> & r);                       \
    [[maybe_unused]] static const ::garrison::detail::Registrar<Type> GARRISON_CONCAT(garrisonRegistrar, __LINE__){ \
        Name, &GARRISON_CONCAT(garrisonDeclare, __LINE__)};                                                        \
    static void GARRISON_CONCAT(garrisonDeclare, __LINE__)([[maybe_unused]] ::garrison::Reflector<Type> & r)

#define GARRISON_ENUM_VALUE(Type, Name) Type::Name
// Declares an enumeration with its constants, which the compiler checks against the C++ enumeration.
#define GARRISON_ENUM(Type, ...) GARRISON_ENUM_NAMED(Type, #Type, __VA_ARGS__)
#define GARRISON_ENUM_NAMED(Type, Name, ...)                                                                  \
    [[maybe_unused]] static const ::garrison::detail::EnumRegistrar<Type> GARRISON_CONCAT(garrisonEnum, __LINE__){ \
        Name, #__VA_ARGS__, {GARRISON_FOR_EACH(GARRISON_ENUM_VALUE, Type, __VA_ARGS__)}};

#include "engine/reflect_for_each.h"
