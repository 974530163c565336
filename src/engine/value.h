#pragma once
// Value: one reflected value of any kind, as scenes, calls by name and the script host pass it around.
//
// Numbers, booleans, enumerations and texts are held by value. Small value types (vectors, colours) are held
// inline. Records, lists and maps are held by reference: `ptr` points at the native object and `holder`
// keeps it (or the object that contains it) alive, so a list read from a record is a live view of that
// record's list. Engine objects are held through a handle.

#include "engine/handle.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace garrison {

class Object;
struct TypeInfo;

enum class Kind : uint8_t {
    Void,
    Bool,
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Float,
    Double,
    String,
    Enum,
    Struct,   // a value type: copied on every pass
    Object,   // an engine object, through a handle
    Record,   // a plain native record, by reference
    List,     // a live view of a native list
    Map,      // a live view of a native map
    Function, // a callable
    Any,      // a parameter or field that takes any value
};

const char* KindName(Kind kind);
bool IsIntegerKind(Kind kind);
bool IsNumberKind(Kind kind);

// The values an integer kind holds; an enumeration holds those of Int32, any other kind those of UInt64.
struct IntegerRange {
    int64_t lo;
    uint64_t hi;
};
IntegerRange IntegerRangeOf(Kind kind);

// Thrown when a value does not fit where it is used, or a member is missing.
class ReflectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Value;
using Callable = std::function<Value(std::span<Value>)>;

class Value {
public:
    Value() = default;

    static Value Number(const TypeInfo& type, int64_t v);
    static Value Unsigned(const TypeInfo& type, uint64_t v);
    static Value Real(const TypeInfo& type, double v);
    static Value Boolean(bool v);
    static Value Text(std::string v);
    static Value Null(const TypeInfo& type);
    static Value OfObject(Object* object);
    static Value OfHandle(const Handle<Object>& object);
    static Value Reference(const TypeInfo& type, void* ptr, std::shared_ptr<void> holder);
    static Value Struct(const TypeInfo& type, const void* bytes);
    static Value Function(const TypeInfo& type, std::shared_ptr<Callable> callable);

    // Shorthands for the common scalars.
    Value(bool v) : Value(Boolean(v)) {}
    Value(int v);
    Value(int64_t v);
    Value(float v);
    Value(double v);
    Value(std::string v) : Value(Text(std::move(v))) {}
    Value(const char* v) : Value(Text(v)) {}

    const TypeInfo* Type() const { return type_; }
    Kind GetKind() const;
    bool IsVoid() const { return type_ == nullptr; }
    // No referent: a null record, list, map, function, text or object handle. Destroyed objects are not null.
    bool IsNull() const;
    // No value at all, or a null one: what a by-name step answers when there is nothing there.
    bool IsNothing() const { return IsVoid() || IsNull(); }

    // Scalars, converted between the number kinds (saturating into integers).
    bool AsBool() const;
    int64_t AsInt() const;
    uint64_t AsUInt() const;
    double AsDouble() const;
    float AsFloat() const { return static_cast<float>(AsDouble()); }
    const std::string& AsString() const;

    // References.
    Object* AsObject() const { return object_.Raw(); }
    const Handle<Object>& ObjectHandle() const { return object_; }
    void* Ptr() const { return ptr_; }
    const std::shared_ptr<void>& Holder() const { return holder_; }
    const Callable* AsCallable() const;
    const std::shared_ptr<Callable> CallableHandle() const { return std::static_pointer_cast<Callable>(holder_); }

    // The bytes of a value type.
    const void* StructBytes() const { return holder_ ? ptr_ : inline_.bytes; }
    void* StructBytes() { return holder_ ? ptr_ : inline_.bytes; }

    // Calls a function value.
    Value Call(std::span<Value> args) const;

    // A short description for logs and errors: kind, type and, for scalars, the value.
    std::string Describe() const;

    friend bool operator==(const Value& a, const Value& b);

private:
    const TypeInfo* type_ = nullptr;
    union {
        bool b;
        int64_t i;
        uint64_t u;
        double d;
        alignas(8) unsigned char bytes[16];
    } inline_{};
    std::string text_;
    std::shared_ptr<void> holder_;
    void* ptr_ = nullptr;
    Handle<Object> object_;
    bool null_ = false;
};

} // namespace garrison
