/*
 * Implements a value whose type is known at run time. The factories record a TypeInfo and fill the
 * storage its kind uses: inline bytes, text, an object handle, or a pointer with a holder that
 * keeps its target alive. The accessors look at the kind first, then convert between numeric kinds
 * or throw a ReflectionError worded by Describe. Equality follows the same split, comparing
 * numbers by value across types and lists, maps, records and functions by identity.
 */
#include "engine/value.h"

#include "engine/numbers.h"
#include "engine/reflect.h"

#include <cmath>

namespace garrison {

// The kind is used directly as an index, so the names must stay in the order of the Kind
// enumerators.
const char* KindName(Kind kind) {
    static constexpr const char* kNames[] = {"void",   "bool",   "int8",  "uint8",  "int16",  "uint16", "int32",
                                             "uint32", "int64",  "uint64", "float", "double", "string", "enum",
                                             "struct", "object", "record", "list",  "map",    "function", "any"};
    return kNames[static_cast<size_t>(kind)];
}

// Both range tests rely on the numeric kinds being declared in one run from Int8 to Double. Enum
// lies outside it and is tested separately.
bool IsIntegerKind(Kind kind) { return kind >= Kind::Int8 && kind <= Kind::UInt64; }
bool IsNumberKind(Kind kind) { return (kind >= Kind::Int8 && kind <= Kind::Double) || kind == Kind::Enum; }

// Enums take the int32 range. The default serves UInt64 but also catches non-integer kinds, so the
// caller must check the kind first.
IntegerRange IntegerRangeOf(Kind kind) {
    switch (kind) {
    case Kind::Int8:
        return {INT8_MIN, INT8_MAX};
    case Kind::UInt8:
        return {0, UINT8_MAX};
    case Kind::Int16:
        return {INT16_MIN, INT16_MAX};
    case Kind::UInt16:
        return {0, UINT16_MAX};
    case Kind::Int32:
    case Kind::Enum:
        return {INT32_MIN, INT32_MAX};
    case Kind::UInt32:
        return {0, UINT32_MAX};
    case Kind::Int64:
        return {INT64_MIN, INT64_MAX};
    default:
        return {0, UINT64_MAX};
    }
}

// The value is stored without a check against the type's range, and the type is kept by address,
// so the TypeInfo must outlive the Value.
Value Value::Number(const TypeInfo& type, int64_t v) {
    Value out;
    out.type_ = &type;
    out.inline_.i = v;
    return out;
}

Value Value::Unsigned(const TypeInfo& type, uint64_t v) {
    Value out;
    out.type_ = &type;
    out.inline_.u = v;
    return out;
}

// Float is stored widened to double too, so readers treat both real kinds alike.
Value Value::Real(const TypeInfo& type, double v) {
    Value out;
    out.type_ = &type;
    out.inline_.d = v;
    return out;
}

Value Value::Boolean(bool v) {
    Value out;
    out.type_ = &BoolType();
    out.inline_.b = v;
    return out;
}

Value Value::Text(std::string v) {
    Value out;
    out.type_ = &StringType();
    out.text_ = std::move(v);
    return out;
}

Value Value::Null(const TypeInfo& type) {
    Value out;
    out.type_ = &type;
    out.null_ = true;
    return out;
}

// The type recorded is the one the object reports for itself, not plain Object. A null pointer has
// no object to ask and becomes a null of type Object.
Value Value::OfObject(Object* object) {
    if (object == nullptr) return Null(ClassType<Object>());
    Value out;
    out.type_ = &object->Type();
    out.object_ = Handle<Object>(object);
    out.ptr_ = object;
    return out;
}

Value Value::OfHandle(const Handle<Object>& object) { return OfObject(object.Raw()); }

// The holder owns the target while ptr is what gets read. With an empty holder the caller must
// keep the target alive.
Value Value::Reference(const TypeInfo& type, void* ptr, std::shared_ptr<void> holder) {
    Value out;
    out.type_ = &type;
    out.ptr_ = ptr;
    out.holder_ = std::move(holder);
    out.null_ = ptr == nullptr;
    return out;
}

Value Value::Struct(const TypeInfo& type, const void* bytes) {
    Value out;
    out.type_ = &type;
    // Small structs are copied into the Value itself, so copies of it are independent.
    if (type.size <= sizeof(out.inline_.bytes)) {
        type.copyStruct(out.inline_.bytes, bytes);
    } else {
        // Larger value types live on the heap; copying the Value copies the pointer, so detach on write is the
        // caller's business. Value types here are small vectors and colours.
        auto storage = std::shared_ptr<unsigned char[]>(new unsigned char[type.size]());
        type.copyStruct(storage.get(), bytes);
        out.ptr_ = storage.get();
        // Shares ownership with the array pointer, so the buffer is still released as an array
        // although the holder is typed void.
        out.holder_ = std::shared_ptr<void>(storage, storage.get());
    }
    return out;
}

Value Value::Function(const TypeInfo& type, std::shared_ptr<Callable> callable) {
    Value out;
    out.type_ = &type;
    out.null_ = callable == nullptr;
    out.ptr_ = callable.get();
    // Moved last, because the null flag and the raw pointer are read from callable above.
    out.holder_ = std::move(callable);
    return out;
}

Value::Value(int v) : Value(Number(TypeOf<int32_t>(), v)) {}
Value::Value(int64_t v) : Value(Number(TypeOf<int64_t>(), v)) {}
Value::Value(float v) : Value(Real(TypeOf<float>(), v)) {}
Value::Value(double v) : Value(Real(TypeOf<double>(), v)) {}

Kind Value::GetKind() const { return type_ ? type_->kind : Kind::Void; }

// A destroyed object still held by its handle does not count as null here; Describe marks that
// case separately.
bool Value::IsNull() const {
    switch (GetKind()) {
    case Kind::Object:
        return object_.IsNull();
    case Kind::Record:
    case Kind::List:
    case Kind::Map:
    case Kind::Function:
        return ptr_ == nullptr;
    default:
        return null_;
    }
}

bool Value::AsBool() const {
    Kind k = GetKind();
    if (k == Kind::Bool) return inline_.b;
    if (IsIntegerKind(k) || k == Kind::Enum) return inline_.i != 0;
    if (k == Kind::Float || k == Kind::Double) return inline_.d != 0;
    throw ReflectionError("expected a boolean, got " + Describe());
}

// Values out of range are capped rather than wrapped: a UInt64 of 2^63 gives INT64_MAX.
int64_t Value::AsInt() const {
    Kind k = GetKind();
    if (k == Kind::Float || k == Kind::Double) return SaturatingCast<int64_t>(inline_.d);
    if (k == Kind::UInt64) return inline_.u > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(inline_.u);
    if (IsIntegerKind(k) || k == Kind::Enum) return inline_.i;
    if (k == Kind::Bool) return inline_.b ? 1 : 0;
    throw ReflectionError("expected a number, got " + Describe());
}

// Negative numbers become 0. Only UInt64 is read at full range; other kinds go through AsInt and
// so cannot exceed INT64_MAX.
uint64_t Value::AsUInt() const {
    Kind k = GetKind();
    if (k == Kind::UInt64) return inline_.u;
    int64_t i = AsInt();
    return i < 0 ? 0 : static_cast<uint64_t>(i);
}

double Value::AsDouble() const {
    Kind k = GetKind();
    if (k == Kind::Float || k == Kind::Double) return inline_.d;
    if (k == Kind::UInt64) return static_cast<double>(inline_.u);
    if (IsIntegerKind(k) || k == Kind::Enum) return static_cast<double>(inline_.i);
    if (k == Kind::Bool) return inline_.b ? 1 : 0;
    throw ReflectionError("expected a number, got " + Describe());
}

// A null string passes the check as well, so a caller that must tell it from an empty one asks
// IsNull.
const std::string& Value::AsString() const {
    if (GetKind() != Kind::String) throw ReflectionError("expected a string, got " + Describe());
    return text_;
}

const Callable* Value::AsCallable() const {
    return GetKind() == Kind::Function ? static_cast<const Callable*>(ptr_) : nullptr;
}

Value Value::Call(std::span<Value> args) const {
    const Callable* c = AsCallable();
    // Rejects other kinds, a null function and a callable that holds no target.
    if (c == nullptr || !*c) throw ReflectionError("called " + Describe());
    return (*c)(args);
}

std::string Value::Describe() const {
    if (type_ == nullptr) return "void";
    std::string out = type_->FullName();
    switch (GetKind()) {
    case Kind::Bool:
        return out + " " + (inline_.b ? "true" : "false");
    case Kind::Float:
    case Kind::Double:
        return out + " " + FormatNumber(inline_.d);
    case Kind::UInt64:
        return out + " " + std::to_string(inline_.u);
    case Kind::Enum:
        // An enum number without a named constant falls through and is printed as an integer after
        // the type name.
        if (const EnumConstant* c = type_->FindConstant(inline_.i)) return out + "." + c->name;
        [[fallthrough]];
    case Kind::Int8:
    case Kind::UInt8:
    case Kind::Int16:
    case Kind::UInt16:
    case Kind::Int32:
    case Kind::UInt32:
    case Kind::Int64:
        return out + " " + std::to_string(inline_.i);
    case Kind::String:
        return null_ ? out + " null" : out + " \"" + text_ + "\"";
    case Kind::Object:
        if (object_.IsNull()) return out + " null";
        return out + " \"" + object_.Raw()->name + "\"" + (object_ ? "" : " (destroyed)");
    default:
        return IsNull() ? out + " null" : out;
    }
}

bool operator==(const Value& a, const Value& b) {
    Kind ka = a.GetKind(), kb = b.GetKind();
    if (IsNumberKind(ka) && IsNumberKind(kb)) {
        bool realA = ka == Kind::Float || ka == Kind::Double, realB = kb == Kind::Float || kb == Kind::Double;
        // One real operand makes the comparison real: float 0.1 differs from double 0.1 because
        // widening keeps the float's rounding.
        if (realA || realB) return a.AsDouble() == b.AsDouble();
        // Both views are needed because each one clamps. UInt64 0 and int64 -1 agree as unsigned
        // but not as signed; UInt64 2^63 and INT64_MAX agree as signed but not as unsigned.
        if (ka == Kind::UInt64 || kb == Kind::UInt64) return a.AsUInt() == b.AsUInt() && a.AsInt() == b.AsInt();
        return a.AsInt() == b.AsInt();
    }
    // Values of different kinds are equal only when both are null, so a null string equals a null
    // object. Void equals only void.
    if (ka != kb) return a.IsNull() && b.IsNull() && ka != Kind::Void && kb != Kind::Void;
    switch (ka) {
    case Kind::Void:
        return true;
    case Kind::Bool:
        return a.AsBool() == b.AsBool();
    case Kind::String:
        return a.null_ == b.null_ && a.text_ == b.text_;
    case Kind::Object:
        return a.object_ == b.object_;
    case Kind::Struct:
        // The type test comes first so that both sides have the same size. The comparison is
        // bytewise, so 0.0 and -0.0 in a field count as different.
        return a.type_ == b.type_ && std::memcmp(a.StructBytes(), b.StructBytes(), a.type_->size) == 0;
    default:
        return a.ptr_ == b.ptr_;
    }
}

} // namespace garrison
