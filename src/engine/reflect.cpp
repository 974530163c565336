/*
 * Holds the process-wide table of type descriptions and the operations on them: lookup by C++ type
 * or name, walks along the base chain, number clamping, and member access on a Value. A
 * description is first created by NewType, keyed by its C++ type, and can be found by name only
 * after RegisterName has run on it. Field and method calls resolve the target through InstanceOf,
 * which turns a Value into a pointer of the declaring type, and then hand over to the stored
 * getter, setter or invoker.
 */
#include "engine/reflect.h"

#include <algorithm>
#include <cxxabi.h>
#include <deque>
#include <typeindex>
#include <unordered_map>

namespace garrison {

namespace {

// The deque owns the descriptions and the three maps only point into it. std::less<> lets the name
// maps be searched with a string_view without building a string.
struct Registry {
    std::deque<TypeInfo> types; // stable addresses
    std::unordered_map<std::type_index, TypeInfo*> byCpp;
    std::map<std::string, TypeInfo*, std::less<>> byFullName;
    std::map<std::string, TypeInfo*, std::less<>> byShortName;
};

Registry& TheRegistry() {
    // Created on first use, so static initialisers in other files can register types in any order;
    // never deleted, so references to descriptions stay valid during shutdown.
    static Registry* registry = new Registry();
    return *registry;
}

TypeInfo& Scalar(const std::type_info& cpp, const char* name, Kind kind, size_t size) {
    return detail::NewType(cpp, name, kind, size);
}

} // namespace

namespace detail {

TypeInfo& NewType(const std::type_info& cpp, std::string name, Kind kind, size_t size) {
    Registry& r = TheRegistry();
    auto found = r.byCpp.find(std::type_index(cpp));
    // One description per C++ type: a repeated call returns the existing one and ignores the name,
    // kind and size passed in. IsA and CastTo compare addresses and depend on this.
    if (found != r.byCpp.end()) return *found->second;
    TypeInfo& t = r.types.emplace_back();
    if (name.empty()) {
        // An unregistered class is known by its C++ name until (and unless) its registration runs.
        int status = 0;
        // The demangled text is allocated with malloc, so it must be released with free, which
        // also accepts the null of a failed call.
        char* demangled = abi::__cxa_demangle(cpp.name(), nullptr, nullptr, &status);
        name = status == 0 && demangled ? demangled : cpp.name();
        std::free(demangled);
    }
    t.name = std::move(name);
    t.kind = kind;
    t.cppType = &cpp;
    t.size = size;
    r.byCpp.emplace(std::type_index(cpp), &t);
    return t;
}

// Splits a C++ name into namespace and short name: "::garrison::a::b::C" becomes name "C" in
// namespace "a.b", and "garrison::C" gets an empty namespace.
void RegisterName(TypeInfo& type, std::string_view qualifiedName) {
    std::string_view name = qualifiedName;
    while (name.starts_with("::")) name.remove_prefix(2);
    if (name.starts_with("garrison::")) name.remove_prefix(10);
    size_t split = name.rfind("::");
    std::string space;
    if (split != std::string_view::npos) {
        space = std::string(name.substr(0, split));
        for (size_t at; (at = space.find("::")) != std::string::npos;) space.replace(at, 2, ".");
        name = name.substr(split + 2);
    }
    type.name = std::string(name);
    type.nameSpace = std::move(space);
    type.registered = true;
    Registry& r = TheRegistry();
    // Registering the same type again under the same name passes; a different type with that full
    // name throws.
    auto [it, fresh] = r.byFullName.emplace(type.FullName(), &type);
    if (!fresh && it->second != &type)
        throw ReflectionError("two reflected types are named " + type.FullName());
    // emplace keeps the first entry, so a later type sharing the short name is found by its full
    // name only.
    r.byShortName.emplace(type.name, &type);
}

const TypeInfo* DynamicType(const std::type_info& type) {
    Registry& r = TheRegistry();
    auto found = r.byCpp.find(std::type_index(type));
    // A type that NewType created but that was never registered counts as unknown here.
    return found != r.byCpp.end() && found->second->registered ? found->second : nullptr;
}

void ThrowMismatch(const Value& value, const TypeInfo& wanted) {
    throw ReflectionError("expected " + wanted.FullName() + ", got " + value.Describe());
}

std::string GenericName(std::string_view base, std::initializer_list<const TypeInfo*> args) {
    std::string name(base);
    name += '<';
    bool first = true;
    for (const TypeInfo* t : args) {
        if (!first) name += ',';
        name += t->FullName();
        first = false;
    }
    name += '>';
    return name;
}

// A null result means nothing is returned. Parameters A and B give "Action<A,B>"; with result R,
// which goes last, "Func<A,B,R>"; no parameters and no result give plain "Action".
std::string FunctionName(const TypeInfo* result, std::initializer_list<const TypeInfo*> params) {
    if (result == nullptr) return params.size() == 0 ? "Action" : GenericName("Action", params);
    std::vector<const TypeInfo*> all(params);
    all.push_back(result);
    std::string name = "Func<";
    for (size_t i = 0; i < all.size(); ++i) name += (i ? "," : "") + all[i]->FullName();
    return name + ">";
}

} // namespace detail

const TypeInfo& BoolType() {
    static TypeInfo& t = Scalar(typeid(bool), "Boolean", Kind::Bool, 1);
    return t;
}
const TypeInfo& StringType() {
    static TypeInfo& t = Scalar(typeid(std::string), "String", Kind::String, sizeof(std::string));
    return t;
}
const TypeInfo& AnyType() {
    static TypeInfo& t = Scalar(typeid(Value), "Object", Kind::Any, sizeof(Value));
    return t;
}
const TypeInfo& VoidType() {
    static TypeInfo& t = Scalar(typeid(void), "Void", Kind::Void, 0);
    return t;
}

// Each use defines the NumberType specialisation for one C++ type, whose description is made on
// the first call and kept in a static reference.
#define GARRISON_NUMBER_TYPE(T, Name, K)                                      \
    template <>                                                               \
    const TypeInfo& NumberType<T>() {                                         \
        static TypeInfo& t = Scalar(typeid(T), Name, Kind::K, sizeof(T));     \
        return t;                                                             \
    }
GARRISON_NUMBER_TYPE(int8_t, "SByte", Int8)
GARRISON_NUMBER_TYPE(uint8_t, "Byte", UInt8)
GARRISON_NUMBER_TYPE(int16_t, "Int16", Int16)
GARRISON_NUMBER_TYPE(uint16_t, "UInt16", UInt16)
GARRISON_NUMBER_TYPE(int32_t, "Int32", Int32)
GARRISON_NUMBER_TYPE(uint32_t, "UInt32", UInt32)
GARRISON_NUMBER_TYPE(int64_t, "Int64", Int64)
GARRISON_NUMBER_TYPE(uint64_t, "UInt64", UInt64)
GARRISON_NUMBER_TYPE(float, "Single", Float)
GARRISON_NUMBER_TYPE(double, "Double", Double)
#undef GARRISON_NUMBER_TYPE

int64_t SaturateToRange(const Value& v, int64_t lo, int64_t hi) {
    // Fractions are cut toward zero and the rest is clamped: for -128 to 127, 300.7 gives 127 and
    // -5.9 gives -5. The NaN and UInt64 paths do not look at lo, so the range must include 0.
    Kind k = v.GetKind();
    if (k == Kind::Float || k == Kind::Double) {
        double d = v.AsDouble();
        if (d != d) return 0;
        if (d <= static_cast<double>(lo)) return lo;
        // The bounds are tested before the cast because converting an out-of-range double is
        // undefined. The largest int64_t rounds up to 2^63 as a double, and >= catches that value
        // too.
        if (d >= static_cast<double>(hi)) return hi;
        return static_cast<int64_t>(d);
    }
    if (k == Kind::UInt64) {
        uint64_t u = v.AsUInt();
        return u > static_cast<uint64_t>(hi) ? hi : static_cast<int64_t>(u);
    }
    int64_t i = v.AsInt();
    return std::clamp(i, lo, hi);
}

uint64_t SaturateToUnsigned(const Value& v, uint64_t hi) {
    Kind k = v.GetKind();
    if (k == Kind::Float || k == Kind::Double) {
        double d = v.AsDouble();
        // Written as a negation so that NaN, which fails every comparison, also gives 0.
        if (!(d > 0)) return 0;
        if (d >= static_cast<double>(hi)) return hi;
        return static_cast<uint64_t>(d);
    }
    if (k == Kind::UInt64) return std::min(v.AsUInt(), hi);
    int64_t i = v.AsInt();
    // Must come before the cast below, which would turn -1 into the largest uint64_t and then into
    // hi.
    if (i < 0) return 0;
    return std::min(static_cast<uint64_t>(i), hi);
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->base)
        if (t == &other) return true;
    return false;
}

// Moves the pointer one base at a time, since a base part may lie at another address than the
// whole object. It throws when the chain ends, or a step has no toBase, before target is reached.
void* TypeInfo::CastTo(void* instance, const TypeInfo& target) const {
    void* p = instance;
    for (const TypeInfo* t = this; t != nullptr; t = t->base) {
        if (t == &target) return p;
        if (t->toBase == nullptr) break;
        p = t->toBase(p);
    }
    throw ReflectionError(FullName() + " is not a " + target.FullName());
}

// Searches the type itself before its bases, so a derived field hides a base field of the same
// name.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

// Compares only name and argument count, so between overloads such as the two Random::Range, both
// with two parameters, the first in the list wins. To choose by parameter type, use FindMethods
// with Matches.
const MethodInfo* TypeInfo::FindMethod(std::string_view methodName, size_t argumentCount) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->base)
        for (const MethodInfo& m : t->methods)
            if (m.name == methodName && m.params.size() == argumentCount) return &m;
    return nullptr;
}

// Collects derived methods before base ones and keeps base methods that a derived type declares
// again.
std::vector<const MethodInfo*> TypeInfo::FindMethods(std::string_view methodName) const {
    std::vector<const MethodInfo*> found;
    for (const TypeInfo* t = this; t != nullptr; t = t->base)
        for (const MethodInfo& m : t->methods)
            if (m.name == methodName) found.push_back(&m);
    return found;
}

const EnumConstant* TypeInfo::FindConstant(std::string_view constantName) const {
    for (const EnumConstant& c : constants)
        if (c.name == constantName) return &c;
    return nullptr;
}

// When several constants share a value, the first in the list is returned.
const EnumConstant* TypeInfo::FindConstant(int64_t value) const {
    for (const EnumConstant& c : constants)
        if (c.value == value) return &c;
    return nullptr;
}

const TypeInfo* TypeInfo::Find(std::string_view typeName) {
    Registry& r = TheRegistry();
    // Full names go first, so a type's full name is never shadowed by another type's short name.
    if (auto it = r.byFullName.find(typeName); it != r.byFullName.end()) return it->second;
    if (auto it = r.byShortName.find(typeName); it != r.byShortName.end()) return it->second;
    return nullptr;
}

const TypeInfo* TypeInfo::Find(const std::type_info& type) { return detail::DynamicType(type); }

std::vector<const TypeInfo*> TypeInfo::All() {
    std::vector<const TypeInfo*> all;
    // The map is ordered, so the result is sorted by full name and holds registered types only.
    for (const auto& [name, type] : TheRegistry().byFullName) all.push_back(type);
    return all;
}

void* InstanceOf(const Value& self, const TypeInfo& declaring) {
    switch (self.GetKind()) {
    case Kind::Object: {
        Object* o = self.AsObject();
        if (o == nullptr) throw ReflectionError("member of " + declaring.FullName() + " used on a null object");
        // Objects convert through the declaring type's own fromObject; a missing converter and a
        // failed conversion both end in the error below.
        void* p = declaring.fromObject ? declaring.fromObject(o) : nullptr;
        if (p == nullptr) throw ReflectionError(o->Type().FullName() + " is not a " + declaring.FullName());
        return p;
    }
    case Kind::Record:
    case Kind::List:
    case Kind::Map:
        if (self.Ptr() == nullptr) throw ReflectionError("member of " + declaring.FullName() + " used on null");
        return self.Type()->CastTo(self.Ptr(), declaring);
    case Kind::Struct:
        // The pointer refers to the bytes self exposes, so it must not be used after they are
        // gone.
        return self.Type()->CastTo(const_cast<void*>(self.StructBytes()), declaring);
    default:
        throw ReflectionError("member of " + declaring.FullName() + " used on " + self.Describe());
    }
}

Value FieldInfo::Get(const Value& self) const {
    // Static members get a null instance and self is not checked, so any Value will do for it.
    void* instance = isStatic ? nullptr : InstanceOf(self, *owner);
    return getter(*this, instance, self);
}

void FieldInfo::Set(const Value& self, const Value& value) const {
    // Tested before self is resolved, so a read-only field reports this even on a null object.
    if (setter == nullptr) throw ReflectionError(owner->FullName() + "." + name + " is read-only");
    void* instance = isStatic ? nullptr : InstanceOf(self, *owner);
    setter(*this, instance, value);
}

Value MethodInfo::Invoke(const Value& self, std::span<Value> args) const {
    void* instance = isStatic ? nullptr : InstanceOf(self, *owner);
    return invoker(*this, instance, self, args);
}

MethodInfo& MethodInfo::Out(size_t index) {
    // index counts from 0 and must name a by-reference parameter. owner may still be null here, so
    // the message leaves it out in that case.
    if (index >= params.size() || !params[index].byRef)
        throw ReflectionError((owner ? owner->FullName() + "." : std::string()) + name + ": parameter " +
                              std::to_string(index) + " is not by reference, so it cannot be an out parameter");
    params[index].out = true;
    return *this;
}

bool MethodInfo::Matches(std::span<const std::string> typeNames) const {
    // Equal counts make the indexing below valid; an empty list matches only a method without
    // parameters.
    if (typeNames.size() != params.size()) return false;
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].type->FullName() != typeNames[i] && params[i].type->name != typeNames[i]) return false;
    return true;
}

} // namespace garrison
