#pragma once
// The Protocol Buffers codec: reads and writes message classes in the standard wire format.
//
// The codec sees a message class through a MessageType view: its numbered fields in ascending order, how each is
// encoded, and access to the fields of an instance, which is a Value. Reflected classes get their view from
// their reflection (`MessageTypeOf`): a member is a message field when it carries a field number, and its C++ type
// with the member's message::k* flags says how it is encoded. The script host gives managed message classes a
// view of their own; the codec treats both alike.
//
// The rules, the same for every class:
//   - reading starts from a new instance as its constructor makes it, so fields that do not occur keep their
//     defaults; each occurrence of a repeated field appends one element, in the order read; a singular message
//     field that occurs twice merges; a repeated number field is read packed or unpacked, whichever was written;
//   - writing goes in ascending field number and leaves out optional fields equal to their defaults, empty lists
//     and absent messages; required fields are always written; repeated fields are unpacked unless marked packed;
//   - fields the class does not declare are kept in its MessageExtension (reached through the class's
//     `GetExtensionObject(bool createIfMissing)`) and written back after the declared fields. A class without
//     one drops them.
// Malformed input (a truncated varint or field, a length past the end, a wire type that is not the field's, a
// field number 0, nesting deeper than kMaxMessageDepth) is a MessageError naming the class, the field and the
// byte offset. No length read from the input is ever used to allocate before it has been checked against the
// bytes that are left.

#include "engine/reflect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {

class MessageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Nested messages deeper than this are refused, reading and writing, so that hostile input or a record that
// contains itself cannot exhaust the stack.
constexpr int kMaxMessageDepth = 100;

// The fields of a message that its class does not declare, kept as read: number, wire type and raw value.
class MessageExtension {
public:
    enum class Wire : uint8_t { Varint = 0, Fixed64 = 1, LengthDelimited = 2, Fixed32 = 5 };
    struct Field {
        uint32_t number = 0;
        Wire wire = Wire::Varint;
        uint64_t bits = 0;   // varint and fixed values
        std::string payload; // length-delimited values
    };

    std::span<const Field> Fields() const { return fields_; }
    bool Empty() const { return fields_.empty(); }
    void Add(Field field) { fields_.push_back(std::move(field)); }
    void Clear() { fields_.clear(); }

private:
    std::vector<Field> fields_; // in the order read
};

// A base for native message classes: the store of their undeclared fields, as the codec and the managed side
// reach it.
class ExtensibleMessage {
public:
    // The store, made first when `createIfMissing`; null when there is none and none was asked for.
    std::shared_ptr<MessageExtension> GetExtensionObject(bool createIfMissing);

private:
    std::shared_ptr<MessageExtension> extension_;
};

// How one field goes on the wire.
enum class MessageScalar : uint8_t {
    Int32,    // varint, two's complement (a negative value takes ten bytes)
    Int64,    // varint
    UInt32,   // varint
    UInt64,   // varint
    SInt32,   // zigzag varint
    SInt64,   // zigzag varint
    Bool,     // varint 0 or 1
    Enum,     // varint, as int32
    Fixed32,  // 4 bytes little-endian, unsigned
    Fixed64,  // 8 bytes little-endian, unsigned
    SFixed32, // 4 bytes little-endian, signed
    SFixed64, // 8 bytes little-endian, signed
    Float,    // 4 bytes IEEE 754 single
    Double,   // 8 bytes IEEE 754 double
    String,   // length-delimited UTF-8
    Bytes,    // length-delimited
    Message,  // length-delimited embedded message
};

const char* MessageScalarName(MessageScalar scalar);

class MessageType;

struct MessageField {
    uint32_t number = 0;
    std::string name;
    MessageScalar scalar = MessageScalar::Int32;
    bool repeated = false;
    bool required = false;
    bool packed = false;                 // repeated numbers only: written as one block
    const MessageType* message = nullptr; // MessageScalar::Message: the embedded message's view
    const void* member = nullptr;        // the view's own handle of the member
};

// A view of one message class. Values handed to Set and Append are of the natural C++ type of the field's
// encoding (int32_t for Int32, SInt32, SFixed32 and Enum; uint32_t for UInt32 and Fixed32; int64_t, uint64_t,
// float, double, bool, text; a list of bytes for Bytes; an instance of the embedded view for Message); Get and
// At may answer any value that converts to that type.
class MessageType {
public:
    virtual ~MessageType() = default;

    virtual const std::string& Name() const = 0;
    // In ascending field number, numbers unique.
    virtual std::span<const MessageField> Fields() const = 0;
    // A new instance, fields at their defaults.
    virtual Value New() const = 0;
    // A singular field: its value (a null value for an absent message) and its default.
    virtual Value Get(const Value& message, const MessageField& field) const = 0;
    virtual void Set(const Value& message, const MessageField& field, const Value& value) const = 0;
    virtual Value Default(const MessageField& field) const = 0;
    // A repeated field.
    virtual size_t Count(const Value& message, const MessageField& field) const = 0;
    virtual Value At(const Value& message, const MessageField& field, size_t index) const = 0;
    virtual void Append(const Value& message, const MessageField& field, const Value& item) const = 0;
    // The store of undeclared fields; null when the class keeps none (or has none yet and `create` is false).
    virtual std::shared_ptr<MessageExtension> Extension(const Value& message, bool create) const = 0;
    // The number, bool and text fields of `message` that are plain members of the natural C++ type of their
    // encoding (a repeated one: a std::vector of it; never a message, an enumeration or a repeated bool), which
    // the codec then reads into in place: `base` and, by field position, each member's byte offset from it, -1
    // for the others. Null: the codec goes through Set and Append for every field.
    virtual const ptrdiff_t* PlainMembers(const Value& message, char*& base) const { return nullptr; }

    // The field of that number, or null.
    const MessageField* FindField(uint32_t number) const;
};

// The view of a reflected class, built on first use and kept for the process. Throws MessageError when the class
// has no numbered member, two members share a number, or a numbered member has a type or flags no field can
// have (named in the message).
const MessageType& MessageTypeOf(const TypeInfo& type);

// Appends the encoding of `message` (an instance of `type`) to `out`.
void EncodeMessage(const MessageType& type, const Value& message, std::string& out);
std::string EncodeMessage(const MessageType& type, const Value& message);
// Reads `bytes` into a new instance of `type`.
Value DecodeMessage(const MessageType& type, std::string_view bytes);
// Reads `bytes` into an existing instance, as a second occurrence of an embedded message merges.
void MergeMessage(const MessageType& type, const Value& message, std::string_view bytes);

// Reflected records shared by pointer.
template <class T>
std::string Serialize(const std::shared_ptr<T>& message) {
    if (!message) throw MessageError("cannot write a null " + ClassType<T>().name);
    return EncodeMessage(MessageTypeOf(ClassType<T>()), ToValue(message));
}
template <class T>
std::shared_ptr<T> Deserialize(std::string_view bytes) {
    return FromValue<std::shared_ptr<T>>(DecodeMessage(MessageTypeOf(ClassType<T>()), bytes));
}

} // namespace garrison
