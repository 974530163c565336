/*
 * Writes reflected objects in the protobuf wire format and reads them back. MessageTypeOf builds a
 * view of a class once: its numbered members, checked and sorted, with a default instance and the
 * offsets of members that can be written in place. The encoder walks those fields in number order
 * and leaves out optional values equal to the default. The decoder follows the keys in the input
 * and merges into an existing object, storing by offset where it can and through a Value
 * elsewhere. Fields the class does not know go to its extension object, if it has one, and are
 * written after the known ones.
 */
#include "engine/message_codec.h"

#include "engine/reflected_views.h"

#include <protozero/pbf_writer.hpp>
#include <protozero/varint.hpp>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <mutex>

namespace garrison {

GARRISON_REFLECT(MessageExtension) {
    r.Constructor<>();
}

GARRISON_REFLECT(ExtensibleMessage) {
    // ReflectedMessageType::Build looks this method up by name and signature; a class without a
    // match loses its unknown fields on reading.
    r.Method("GetExtensionObject", &ExtensibleMessage::GetExtensionObject);
}

std::shared_ptr<MessageExtension> ExtensibleMessage::GetExtensionObject(bool createIfMissing) {
    // Without createIfMissing the result may be null, so writing a message with no unknown fields
    // allocates nothing.
    if (!extension_ && createIfMissing) extension_ = std::make_shared<MessageExtension>();
    return extension_;
}

const char* MessageScalarName(MessageScalar scalar) {
    // Indexed by the enum's value, so the names must stay in the order of MessageScalar.
    static constexpr const char* kNames[] = {"int32",    "int64",    "uint32", "uint64", "sint32", "sint64",
                                             "bool",     "enum",     "fixed32", "fixed64", "sfixed32",
                                             "sfixed64", "float",    "double", "string", "bytes",  "message"};
    return kNames[static_cast<size_t>(scalar)];
}

const MessageField* MessageType::FindField(uint32_t number) const {
    // The binary search relies on the fields being sorted by number, which Build ensures. The
    // result is null when no field has the number.
    std::span<const MessageField> fields = Fields();
    auto it = std::lower_bound(fields.begin(), fields.end(), number,
                               [](const MessageField& f, uint32_t n) { return f.number < n; });
    return it != fields.end() && it->number == number ? &*it : nullptr;
}

namespace {

using Wire = MessageExtension::Wire;

// Protobuf's limit, 536870911: a key is the number shifted left by three bits, with the wire type
// below, and has to fit 32 bits.
constexpr uint32_t kMaxFieldNumber = (1u << 29) - 1;

// Both directions use this mapping: the encoder to lay out packed blocks, the decoder to check the
// wire type of what it reads. The default covers the plain and zigzag integers, bool and enum.
Wire WireOf(MessageScalar scalar) {
    switch (scalar) {
    case MessageScalar::Fixed32:
    case MessageScalar::SFixed32:
    case MessageScalar::Float:
        return Wire::Fixed32;
    case MessageScalar::Fixed64:
    case MessageScalar::SFixed64:
    case MessageScalar::Double:
        return Wire::Fixed64;
    case MessageScalar::String:
    case MessageScalar::Bytes:
    case MessageScalar::Message:
        return Wire::LengthDelimited;
    default:
        return Wire::Varint;
    }
}

// True for bool and enum too; these are the scalars that may be packed.
bool IsNumberScalar(MessageScalar scalar) { return WireOf(scalar) != Wire::LengthDelimited; }

// Takes the raw three bits of a key, since malformed input can hold values that Wire does not
// have, such as 6 or 7.
const char* WireName(uint64_t wire) {
    switch (wire) {
    case 0:
        return "varint";
    case 1:
        return "fixed64";
    case 2:
        return "length-delimited";
    case 3:
    case 4:
        return "group";
    case 5:
        return "fixed32";
    default:
        return "unknown";
    }
}

// By its kind this is a list like others, so the code compares the type's address to tell a bytes
// field from a repeated one.
const TypeInfo& BytesType() { return TypeOf<std::vector<uint8_t>>(); }

// ---- The view of a reflected class ----

class ReflectedMessageType final : public MessageType {
public:
    // Does no more than take the name. Reading the members waits for Build, so that classes
    // referring to each other can be given a reference to this view first.
    explicit ReflectedMessageType(const TypeInfo& type) : type_(type), name_(type.FullName()) {}

    // Reads the numbered members; nested views come from `resolve`, which may hand back views still being built.
    void Build(const MessageType& (*resolve)(const TypeInfo&)) {
        if (type_.kind != Kind::Record) Fail("is not a record, so it cannot be a message");
        if (type_.createRecord == nullptr) Fail("has no public default constructor");
        // Each base is inserted at the front, so the chain runs from the root class to this one
        // and inherited members are taken first.
        std::vector<const TypeInfo*> chain;
        for (const TypeInfo* t = &type_; t != nullptr; t = t->base) chain.insert(chain.begin(), t);
        // A field number of 0 marks a member that is not part of the message.
        for (const TypeInfo* t : chain)
            for (const FieldInfo& f : t->fields)
                if (f.number != 0) fields_.push_back(Describe(f, resolve));
        if (fields_.empty()) Fail("has no member with a field number");
        // FindField's search and the encoder's output order both depend on this sort. Being
        // stable, it keeps a base's member before a derived one with the same number, which fixes
        // their order in the error below.
        std::stable_sort(fields_.begin(), fields_.end(),
                         [](const MessageField& a, const MessageField& b) { return a.number < b.number; });
        // Sorting has put equal numbers side by side, so comparing neighbours finds every clash,
        // including one between a base and a derived class.
        for (size_t i = 1; i < fields_.size(); ++i)
            if (fields_[i].number == fields_[i - 1].number)
                Fail("gives field number " + std::to_string(fields_[i].number) + " to both " + fields_[i - 1].name +
                     " and " + fields_[i].name);
        // The result and parameter types must match exactly, since Extension passes one bool and
        // unpacks a MessageExtension pointer. On a mismatch extension_ stays null and the class
        // simply keeps no unknown fields.
        if (const MethodInfo* m = type_.FindMethod("GetExtensionObject", 1);
            m != nullptr && m->result == &ClassType<MessageExtension>() && m->params[0].type == &BoolType())
            extension_ = m;
        // This default instance supplies the values Default returns and serves to measure the
        // offsets below.
        prototype_ = New();
        // A member lies at the same offset in every instance of this very class.
        char* base = static_cast<char*>(prototype_.Ptr());
        // Must run after the sort: offsets_ is indexed by a field's position in fields_. Each
        // field adds one entry, -1 included, to keep the two in step.
        for (const MessageField& field : fields_) {
            const FieldInfo& info = Info(field);
            ptrdiff_t offset = -1;
            // The member's address in the prototype minus the start of the object. InstanceOf is
            // asked for the class that declares the member, as an inherited one belongs to a base
            // part of the object.
            if (IsPlainMember(field))
                offset = static_cast<char*>(info.address(info, InstanceOf(prototype_, *info.owner))) - base;
            offsets_.push_back(offset);
            if (offsets_.back() >= 0) anyPlain_ = true;
        }
    }

    const std::string& Name() const override { return name_; }
    std::span<const MessageField> Fields() const override { return fields_; }
    // The Value refers to the record and also holds the shared pointer that keeps it alive.
    Value New() const override {
        std::shared_ptr<void> record = type_.createRecord();
        return Value::Reference(type_, record.get(), record);
    }
    Value Get(const Value& message, const MessageField& field) const override { return Info(field).Get(message); }
    void Set(const Value& message, const MessageField& field, const Value& value) const override {
        Info(field).Set(message, value);
    }
    // The default is what the class's constructor leaves, not zero. With a member initialised to
    // 5, the encoder omits 5 and writes 0, and a fresh object read from such bytes starts with the
    // same 5.
    Value Default(const MessageField& field) const override { return Info(field).Get(prototype_); }
    // A null list counts as empty, so Encoder::Repeated stops before calling At, which needs a
    // real list.
    size_t Count(const Value& message, const MessageField& field) const override {
        Value list = Info(field).Get(message);
        return list.IsNull() ? 0 : list.Type()->list->size(list.Ptr());
    }
    Value At(const Value& message, const MessageField& field, size_t index) const override {
        Value list = Info(field).Get(message);
        return list.Type()->list->get(list.Ptr(), index, list);
    }
    void Append(const Value& message, const MessageField& field, const Value& item) const override {
        Value list = Info(field).Get(message);
        if (list.IsNull()) throw MessageError(name_ + "." + field.name + " has no list to add to");
        const ListOps& ops = *list.Type()->list;
        // Inserting at the current size appends. The list is changed in place and the member never
        // assigned, which is why a get-only list works.
        ops.insert(list.Ptr(), ops.size(list.Ptr()), item);
    }
    const ptrdiff_t* PlainMembers(const Value& message, char*& base) const override {
        // The type is compared by address and has to be this exact class. On null, base is left
        // unset and the decoder goes through Set and Append instead.
        if (!anyPlain_ || message.Type() != &type_ || message.GetKind() != Kind::Record || message.Ptr() == nullptr)
            return nullptr; // an instance of a derived class may lay its members out otherwise
        base = static_cast<char*>(message.Ptr());
        return offsets_.data();
    }
    std::shared_ptr<MessageExtension> Extension(const Value& message, bool create) const override {
        // Null means the class keeps no unknown fields; callers have to test for it. With create
        // false, null can also mean that this object has none yet.
        if (extension_ == nullptr) return nullptr;
        Value args[1] = {Value(create)};
        return FromValue<std::shared_ptr<MessageExtension>>(extension_->Invoke(message, args));
    }

private:
    // The cast is valid because Describe stores the FieldInfo's own address in member.
    static const FieldInfo& Info(const MessageField& field) { return *static_cast<const FieldInfo*>(field.member); }

    [[noreturn]] void Fail(const std::string& what) const { throw MessageError("message " + name_ + " " + what); }

    // Whether the member's C++ type is exactly the one its encoding reads (int32_t for int32, std::string for
    // string, ...), so that the codec may write it in place. A get-only list is filled in place all the same.
    static bool IsPlainMember(const MessageField& field) {
        const FieldInfo& info = Info(field);
        // Without an address there is no storage to write to, so such a member has to go through
        // its Get and Set.
        if (info.address == nullptr || info.memberType == nullptr || info.isStatic) return false;
        if (info.readOnly && !field.repeated) return false;
        if (field.repeated && field.scalar == MessageScalar::Bool) return false; // std::vector<bool> is no vector
        // No expected type exists for enum, bytes and message fields, so these are never plain.
        // For the rest, the decoder casts a raw pointer to this type, so a near match such as a
        // wider integer must be refused.
        const std::type_info* expected = field.repeated ? NaturalListType(field.scalar) : NaturalType(field.scalar);
        return expected != nullptr && *expected == *info.memberType;
    }
    // These pairs have to agree with the types Decoder::StoreNumber and StoreText write; a
    // difference would write the wrong number of bytes into the object.
    static const std::type_info* NaturalType(MessageScalar scalar) {
        switch (scalar) {
        case MessageScalar::Int32:
        case MessageScalar::SInt32:
        case MessageScalar::SFixed32:
            return &typeid(int32_t);
        case MessageScalar::Int64:
        case MessageScalar::SInt64:
        case MessageScalar::SFixed64:
            return &typeid(int64_t);
        case MessageScalar::UInt32:
        case MessageScalar::Fixed32:
            return &typeid(uint32_t);
        case MessageScalar::UInt64:
        case MessageScalar::Fixed64:
            return &typeid(uint64_t);
        case MessageScalar::Bool:
            return &typeid(bool);
        case MessageScalar::Float:
            return &typeid(float);
        case MessageScalar::Double:
            return &typeid(double);
        case MessageScalar::String:
            return &typeid(std::string);
        default:
            return nullptr;
        }
    }
    static const std::type_info* NaturalListType(MessageScalar scalar) {
        const std::type_info* element = NaturalType(scalar);
        if (element == nullptr) return nullptr;
        // Going through the element type lets int32, sint32 and sfixed32 share one line, as all
        // three are held as int32_t.
        if (*element == typeid(int32_t)) return &typeid(std::vector<int32_t>);
        if (*element == typeid(int64_t)) return &typeid(std::vector<int64_t>);
        if (*element == typeid(uint32_t)) return &typeid(std::vector<uint32_t>);
        if (*element == typeid(uint64_t)) return &typeid(std::vector<uint64_t>);
        if (*element == typeid(float)) return &typeid(std::vector<float>);
        if (*element == typeid(double)) return &typeid(std::vector<double>);
        if (*element == typeid(std::string)) return &typeid(std::vector<std::string>);
        return nullptr;
    }

    MessageField Describe(const FieldInfo& f, const MessageType& (*resolve)(const TypeInfo&)) const {
        std::string where = "member " + f.name + " of " + name_;
        // Always throws, so the code after each call can rely on the condition that was checked.
        auto fail = [&](const std::string& why) -> MessageField { throw MessageError(where + ": " + why); };
        if (f.isStatic) fail("a static member cannot be a message field");
        // Protobuf reserves 19000 to 19999 for itself. The negative test comes first because the
        // cast would turn -1 into a large number.
        if (f.number < 0 || static_cast<uint32_t>(f.number) > kMaxFieldNumber ||
            (f.number >= 19000 && f.number <= 19999))
            fail("field number " + std::to_string(f.number) + " is out of range");
        MessageField field;
        field.number = static_cast<uint32_t>(f.number);
        field.name = f.name;
        field.member = &f;
        uint8_t flags = f.messageFlags;
        const TypeInfo* type = f.type;
        // A list means a repeated field of its element type, except a byte vector, which is one
        // bytes value. A vector of byte vectors is unwrapped once and becomes repeated bytes.
        if (type->kind == Kind::List && type != &BytesType()) {
            field.repeated = true;
            type = type->args[0];
        }
        field.required = (flags & message::kRequired) != 0;
        field.packed = (flags & message::kPacked) != 0;
        bool zigzag = (flags & message::kZigZag) != 0, fixed = (flags & message::kFixed) != 0;
        if (field.repeated && field.required) fail("a repeated field cannot be required");
        if (zigzag && fixed) fail("zigzag and fixed exclude each other");
        if (!field.repeated && f.readOnly) fail("a read-only member can only be a repeated field");
        // Picks the encoding from the flags. Unsigned types pass their plain scalar as the zigzag
        // one too, so asking for zigzag on a uint32 makes the two equal and fails.
        auto integer = [&](MessageScalar plain, MessageScalar zig, MessageScalar fix) {
            if (zigzag && zig == plain) fail("zigzag needs a signed integer");
            return zigzag ? zig : fixed ? fix : plain;
        };
        switch (type->kind) {
        case Kind::Bool:
            field.scalar = MessageScalar::Bool;
            break;
        case Kind::Int32:
            field.scalar = integer(MessageScalar::Int32, MessageScalar::SInt32, MessageScalar::SFixed32);
            break;
        case Kind::Int64:
            field.scalar = integer(MessageScalar::Int64, MessageScalar::SInt64, MessageScalar::SFixed64);
            break;
        case Kind::UInt32:
            field.scalar = integer(MessageScalar::UInt32, MessageScalar::UInt32, MessageScalar::Fixed32);
            break;
        case Kind::UInt64:
            field.scalar = integer(MessageScalar::UInt64, MessageScalar::UInt64, MessageScalar::Fixed64);
            break;
        case Kind::Enum:
            field.scalar = MessageScalar::Enum;
            break;
        case Kind::Float:
            field.scalar = MessageScalar::Float;
            break;
        case Kind::Double:
            field.scalar = MessageScalar::Double;
            break;
        case Kind::String:
            field.scalar = MessageScalar::String;
            break;
        case Kind::List:
            // One list level is already gone for repeated fields, so here only bytes can be valid.
            if (type != &BytesType()) fail("a list of lists cannot be a message field");
            field.scalar = MessageScalar::Bytes;
            break;
        case Kind::Record:
            field.scalar = MessageScalar::Message;
            // Only the address is taken: for a class that contains itself this view is still being
            // built and its fields are incomplete.
            field.message = &resolve(*type);
            break;
        default:
            fail("type " + type->FullName() + " cannot be a message field");
        }
        // The integer helper runs for these four kinds alone; on others the flags would otherwise
        // be ignored without a word.
        if ((zigzag || fixed) && type->kind != Kind::Int32 && type->kind != Kind::Int64 &&
            type->kind != Kind::UInt32 && type->kind != Kind::UInt64)
            fail("zigzag and fixed apply to integers only");
        // A packed block is a bare run of numbers with nothing to mark where a text or message
        // would end.
        if (field.packed && !(field.repeated && IsNumberScalar(field.scalar)))
            fail("only a repeated number field can be packed");
        return field;
    }

    const TypeInfo& type_;
    std::string name_;
    std::vector<MessageField> fields_;
    const MethodInfo* extension_ = nullptr;
    std::vector<ptrdiff_t> offsets_; // by field position: a plain member's offset in an instance, or -1
    bool anyPlain_ = false;
    // Shared by all uses of this view, so it must not be changed: a different value here would
    // change which fields are written.
    Value prototype_;
};

// Views are built once and kept; a class that refers to itself (or to a class that refers back) gets the view
// under construction, which is complete before anyone outside the registry sees it.
ReflectedViews<ReflectedMessageType, MessageType>& Views() {
    // Never freed, so the references MessageTypeOf returns stay valid until the process ends.
    static auto* views = new ReflectedViews<ReflectedMessageType, MessageType>();
    return *views;
}

// The caller must hold the registry's mutex. It is not locked here because building a view calls
// this function again for each nested message class.
const MessageType& ResolveView(const TypeInfo& type) {
    return Views().Resolve(type, &ResolveView);
}

// ---- Writing ----

class Encoder {
public:
    void Message(const MessageType& type, const Value& message, protozero::pbf_writer& out, int depth) {
        // The outermost message has depth 0. The limit also ends objects that contain each other
        // in a loop, which would otherwise recurse until the stack ran out.
        if (depth > kMaxMessageDepth)
            throw MessageError("message " + type.Name() + " is nested deeper than " + std::to_string(kMaxMessageDepth));
        for (const MessageField& field : type.Fields()) {
            try {
                if (field.repeated) Repeated(type, message, field, out, depth);
                else Singular(type, message, field, out, depth);
            } catch (const MessageError&) {
                // A MessageError passes through unchanged, so an error deep inside names the field
                // where it arose and is not wrapped again at every level above.
                throw;
            } catch (const std::exception& e) {
                throw MessageError("writing " + type.Name() + "." + field.name + ": " + e.what());
            }
        }
        // Unknown fields follow the known ones whatever their numbers; protobuf readers accept any
        // order. Passing false avoids creating an extension just to find it empty.
        if (std::shared_ptr<MessageExtension> extension = type.Extension(message, false))
            for (const MessageExtension::Field& f : extension->Fields()) Unknown(f, out);
    }

private:
    // A present embedded message is written even when empty, which the writer's own sub-messages would drop.
    void Nested(const MessageType& type, const Value& message, uint32_t number, protozero::pbf_writer& out,
                int depth) {
        // The length comes before the contents on the wire, so the nested message is encoded in
        // full into its own buffer and then copied.
        std::string body;
        protozero::pbf_writer writer(body);
        Message(type, message, writer, depth + 1);
        out.add_message(number, body);
    }

    void Singular(const MessageType& type, const Value& message, const MessageField& field,
                  protozero::pbf_writer& out, int depth) {
        Value value = type.Get(message, field);
        if (field.scalar == MessageScalar::Message) {
            // Null means absent. A message that is present is always written, with no comparison
            // to a default, so the reader can tell an empty one from none.
            if (value.IsVoid() || value.IsNull()) {
                if (field.required) throw MessageError(type.Name() + "." + field.name + " is required but not set");
                return;
            }
            Nested(*field.message, value, field.number, out, depth);
            return;
        }
        // A required field is written even at its default, since a protobuf reader that enforces
        // required fields would reject its absence.
        if (!field.required && Same(field.scalar, value, type.Default(field))) return;
        Scalar(field.scalar, field.number, value, out);
    }

    void Repeated(const MessageType& type, const Value& message, const MessageField& field,
                  protozero::pbf_writer& out, int depth) {
        size_t count = type.Count(message, field);
        // Even a packed field writes nothing here, so the reader cannot tell an empty list from a
        // null one.
        if (count == 0) return;
        if (field.packed) {
            Packed(type, message, field, count, out);
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            Value item = type.At(message, field, i);
            if (field.scalar == MessageScalar::Message) {
                // The wire format has no null element, and skipping it would shift the later
                // items, so it is an error that names the index.
                if (item.IsVoid() || item.IsNull())
                    throw MessageError(type.Name() + "." + field.name + "[" + std::to_string(i) + "] is null");
                Nested(*field.message, item, field.number, out, depth);
            } else {
                Scalar(field.scalar, field.number, item, out);
            }
        }
    }

    static void Packed(const MessageType& type, const Value& message, const MessageField& field, size_t count,
                       protozero::pbf_writer& out) {
        // A packed field has one key and one length for all items. Field 4 with the int32 values
        // 1, 2, 300 becomes 22 04 01 02 AC 02: the key is 4 * 8 + 2 = 34, and the 4 counts the
        // bytes, not the items.
        std::string block;
        Wire wire = WireOf(field.scalar);
        for (size_t i = 0; i < count; ++i) {
            Value item = type.At(message, field, i);
            if (wire == Wire::Varint) {
                protozero::add_varint_to_buffer(&block, VarintBits(field.scalar, item));
                continue;
            }
            uint64_t bits = FixedBits(field.scalar, item);
            // Low byte first whatever the machine's own order, so a fixed32 of 1 is 01 00 00 00.
            for (int b = 0; b < (wire == Wire::Fixed32 ? 4 : 8); ++b) block.push_back(static_cast<char>(bits >> (8 * b)));
        }
        out.add_bytes(field.number, block);
    }

    // The varint of a number field, as the writer's add_* functions encode it.
    static uint64_t VarintBits(MessageScalar scalar, const Value& v) {
        // Must give the same bits as Scalar does for the same type, as readers may see either
        // form. Zigzag folds the sign into the lowest bit, so -1 becomes 1 and 1 becomes 2.
        switch (scalar) {
        case MessageScalar::SInt32:
            return protozero::encode_zigzag32(static_cast<int32_t>(v.AsInt()));
        case MessageScalar::SInt64:
            return protozero::encode_zigzag64(v.AsInt());
        case MessageScalar::UInt32:
            return static_cast<uint32_t>(v.AsUInt());
        case MessageScalar::UInt64:
            return v.AsUInt();
        case MessageScalar::Bool:
            return v.AsBool() ? 1 : 0;
        case MessageScalar::Int64:
            return static_cast<uint64_t>(v.AsInt());
        default: // int32 and enum: sign-extended to 64 bits
            // A negative int32 therefore takes ten bytes: -1 is written as 64 one bits, and a
            // reader that treats the field as int64 also gets -1.
            return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(v.AsInt())));
        }
    }

    static uint64_t FixedBits(MessageScalar scalar, const Value& v) {
        // Returns the value's bit pattern. The 32-bit kinds pass through uint32_t so that the
        // upper half is zero rather than a copied sign.
        switch (scalar) {
        case MessageScalar::Float:
            return std::bit_cast<uint32_t>(v.AsFloat());
        case MessageScalar::Double:
            return std::bit_cast<uint64_t>(v.AsDouble());
        case MessageScalar::SFixed32:
            return static_cast<uint32_t>(static_cast<int32_t>(v.AsInt()));
        case MessageScalar::Fixed32:
            return static_cast<uint32_t>(v.AsUInt());
        case MessageScalar::SFixed64:
            return static_cast<uint64_t>(v.AsInt());
        default:
            return v.AsUInt();
        }
    }

    static void Scalar(MessageScalar scalar, uint32_t number, const Value& v, protozero::pbf_writer& out) {
        // Writes the key and one value, for singular fields and for unpacked lists. Enums share
        // the int32 form, so negative enum values are sign-extended as well.
        switch (scalar) {
        case MessageScalar::Int32:
        case MessageScalar::Enum:
            out.add_int32(number, static_cast<int32_t>(v.AsInt()));
            break;
        case MessageScalar::Int64:
            out.add_int64(number, v.AsInt());
            break;
        case MessageScalar::UInt32:
            out.add_uint32(number, static_cast<uint32_t>(v.AsUInt()));
            break;
        case MessageScalar::UInt64:
            out.add_uint64(number, v.AsUInt());
            break;
        case MessageScalar::SInt32:
            out.add_sint32(number, static_cast<int32_t>(v.AsInt()));
            break;
        case MessageScalar::SInt64:
            out.add_sint64(number, v.AsInt());
            break;
        case MessageScalar::Bool:
            out.add_bool(number, v.AsBool());
            break;
        case MessageScalar::Fixed32:
            out.add_fixed32(number, static_cast<uint32_t>(v.AsUInt()));
            break;
        case MessageScalar::Fixed64:
            out.add_fixed64(number, v.AsUInt());
            break;
        case MessageScalar::SFixed32:
            out.add_sfixed32(number, static_cast<int32_t>(v.AsInt()));
            break;
        case MessageScalar::SFixed64:
            out.add_sfixed64(number, v.AsInt());
            break;
        case MessageScalar::Float:
            out.add_float(number, v.AsFloat());
            break;
        case MessageScalar::Double:
            out.add_double(number, v.AsDouble());
            break;
        case MessageScalar::String:
            // Wire text cannot be null. A null item in a list, or a null in a field whose default
            // is not empty, is written as empty text and read back as such.
            out.add_string(number, v.IsNull() || v.IsVoid() ? std::string() : v.AsString());
            break;
        case MessageScalar::Bytes:
            out.add_bytes(number, BytesOf(v));
            break;
        case MessageScalar::Message:
            break; // written by the callers
        }
    }

    static void Unknown(const MessageExtension::Field& f, protozero::pbf_writer& out) {
        // Each field goes back with the wire type it arrived with. The bits were never
        // interpreted, so a zigzag or float value survives although its real type is not known.
        switch (f.wire) {
        case Wire::Varint:
            out.add_uint64(f.number, f.bits);
            break;
        case Wire::Fixed64:
            out.add_fixed64(f.number, f.bits);
            break;
        case Wire::Fixed32:
            out.add_fixed32(f.number, static_cast<uint32_t>(f.bits));
            break;
        case Wire::LengthDelimited:
            out.add_bytes(f.number, f.payload);
            break;
        }
    }

    static std::string BytesOf(const Value& v) {
        if (v.IsVoid() || v.IsNull()) return {};
        // The usual byte vector is copied in one go; another kind of list is read item by item
        // below, each cut to its low 8 bits.
        if (v.Type() == &BytesType()) {
            const auto& bytes = *static_cast<const std::vector<uint8_t>*>(v.Ptr());
            return std::string(bytes.begin(), bytes.end());
        }
        if (v.GetKind() != Kind::List) throw ReflectionError("expected bytes, got " + v.Describe());
        const ListOps& ops = *v.Type()->list;
        std::string out;
        for (size_t i = 0, n = ops.size(v.Ptr()); i < n; ++i)
            out.push_back(static_cast<char>(ops.get(v.Ptr(), i, v).AsUInt()));
        return out;
    }

    // Equal to the default, as far as the wire can tell: floats by their bits, so that -0 is written.
    static bool Same(MessageScalar scalar, const Value& v, const Value& def) {
        // Compares in the type the encoder would write. The default case takes the signed integers
        // and enums. Comparing floats by bits also lets a NaN default match itself, which == would
        // deny.
        switch (scalar) {
        case MessageScalar::Float:
            return std::bit_cast<uint32_t>(v.AsFloat()) == std::bit_cast<uint32_t>(def.AsFloat());
        case MessageScalar::Double:
            return std::bit_cast<uint64_t>(v.AsDouble()) == std::bit_cast<uint64_t>(def.AsDouble());
        case MessageScalar::Bool:
            return v.AsBool() == def.AsBool();
        case MessageScalar::UInt32:
        case MessageScalar::UInt64:
        case MessageScalar::Fixed32:
        case MessageScalar::Fixed64:
            return v.AsUInt() == def.AsUInt();
        case MessageScalar::String: {
            // Null and empty text are the same on the wire, so neither is written when the default
            // is the other.
            auto text = [](const Value& x) { return x.IsNull() || x.IsVoid() ? std::string() : x.AsString(); };
            return text(v) == text(def);
        }
        case MessageScalar::Bytes:
            return BytesOf(v) == BytesOf(def);
        default:
            return v.AsInt() == def.AsInt();
        }
    }
};

// ---- Reading ----

class Decoder {
public:
    // Keeps the start of the whole input. Nested messages are read from the same buffer, so the
    // byte positions in errors count from the outermost message.
    explicit Decoder(std::string_view all) : begin_(all.data()) {}

    void Message(const MessageType& type, const Value& message, const char* p, const char* end, int depth) {
        // Checked before anything is read, so input nested to any depth cannot use up the stack.
        if (depth > kMaxMessageDepth)
            Fail(type, nullptr, p, "messages nested deeper than " + std::to_string(kMaxMessageDepth));
        std::span<const MessageField> fields = type.Fields();
        char* base = nullptr;
        // Fetched once for each message, since base belongs to this object. Null sends all its
        // fields through Values.
        const ptrdiff_t* plain = type.PlainMembers(message, base);
        size_t next = 0; // fields are usually written in number order: try the one after the last first
        while (p != end) {
            const char* at = p;
            // The low three bits are the wire type and the rest the field number: key 34 (0x22) is
            // 4 * 8 + 2, field 4 with a length-delimited value.
            uint64_t key = Varint(type, nullptr, p, end);
            uint64_t wire = key & 7;
            uint64_t number = key >> 3;
            // Tested while still 64 bits wide; the cast to 32 bits below could otherwise turn a
            // huge number into that of a real field.
            if (number == 0 || number > kMaxFieldNumber)
                Fail(type, nullptr, at, "field number " + std::to_string(number) + " is out of range");
            const MessageField* field = next < fields.size() && fields[next].number == number
                                            ? &fields[next]
                                            : type.FindField(static_cast<uint32_t>(number));
            // Moves past the field just read. A further item of an unpacked list, or a field out
            // of order, misses this guess and is found by the binary search.
            if (field != nullptr) next = static_cast<size_t>(field - fields.data()) + 1;
            if (field == nullptr) {
                // Has to move p past the value even when nothing keeps it, or the next key would
                // be read from the middle of this field.
                Unknown(type, message, static_cast<uint32_t>(number), wire, at, p, end);
                continue;
            }
            try {
                ptrdiff_t offset = plain != nullptr ? plain[field - fields.data()] : -1;
                Field(type, message, *field, offset >= 0 ? base + offset : nullptr, wire, at, p, end, depth);
            } catch (const MessageError&) {
                throw;
            } catch (const std::exception& e) {
                // Adds the field and position to errors raised by reflection, such as a setter
                // that throws. The position is that of the key.
                Fail(type, field, at, e.what());
            }
        }
    }

private:
    // `member`: the field's plain member, read into in place without a Value for each element; or null.
    void Field(const MessageType& type, const Value& message, const MessageField& field, void* member, uint64_t wire,
               const char* at, const char*& p, const char* end, int depth) {
        Wire expected = WireOf(field.scalar);
        // A length-delimited number field is a packed block. It is accepted whether or not the
        // field is marked packed, as protobuf requires; the reverse case, single items for a
        // packed field, falls through to the code below.
        if (field.repeated && IsNumberScalar(field.scalar) && wire == static_cast<uint64_t>(Wire::LengthDelimited)) {
            std::string_view block = Length(type, &field, p, end);
            const char* q = block.data();
            const char* blockEnd = q + block.size();
            while (q != blockEnd) {
                // Bounded by the block and not by the message, so a value cut off at the block's
                // end is an error instead of taking bytes from the next field. An empty block adds
                // nothing.
                uint64_t bits = Bits(type, field, expected, q, blockEnd);
                if (member != nullptr)
                    StoreNumber(field, member, bits);
                else
                    type.Append(message, field, NumberValue(type, field, bits, q));
            }
            return;
        }
        if (wire != static_cast<uint64_t>(expected))
            Fail(type, &field, at,
                 std::string("wire type ") + WireName(wire) + " where " + MessageScalarName(field.scalar) + " needs " +
                     WireName(static_cast<uint64_t>(expected)));
        if (field.scalar == MessageScalar::Message) {
            std::string_view bytes = Length(type, &field, p, end);
            // A singular message that already exists is merged into, so a field that occurs twice
            // combines both occurrences. Each item of a repeated field starts as a new object.
            Value nested = field.repeated ? Value() : type.Get(message, field);
            bool fresh = nested.IsVoid() || nested.IsNull();
            if (fresh) nested = field.message->New();
            Message(*field.message, nested, bytes.data(), bytes.data() + bytes.size(), depth + 1);
            // A new object is attached only after it was read completely, so an error inside it
            // does not leave a half-read one in the parent. One that existed before needs no Set,
            // as it was filled where it is.
            if (field.repeated)
                type.Append(message, field, nested);
            else if (fresh)
                type.Set(message, field, nested);
            return;
        }
        // Only text and numbers get here with a member, as IsPlainMember refuses bytes, enums and
        // messages.
        if (member != nullptr) {
            if (field.scalar == MessageScalar::String)
                StoreText(field, member, Length(type, &field, p, end));
            else
                StoreNumber(field, member, Bits(type, field, expected, p, end));
            return;
        }
        Value value;
        if (field.scalar == MessageScalar::String) {
            value = Value::Text(std::string(Length(type, &field, p, end)));
        } else if (field.scalar == MessageScalar::Bytes) {
            std::string_view bytes = Length(type, &field, p, end);
            value = ToValue(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        } else {
            value = NumberValue(type, field, Bits(type, field, expected, p, end), p);
        }
        // For a singular field that occurs more than once, the last value wins, as in protobuf.
        if (field.repeated) type.Append(message, field, value);
        else type.Set(message, field, value);
    }

    // The raw bits of one number: a varint, or a fixed value of 4 or 8 bytes.
    uint64_t Bits(const MessageType& type, const MessageField& field, Wire wire, const char*& p, const char* end) {
        if (wire == Wire::Varint) return Varint(type, &field, p, end);
        size_t size = wire == Wire::Fixed32 ? 4 : 8;
        // Compares the bytes left rather than p + size, which could point beyond the buffer.
        if (static_cast<size_t>(end - p) < size)
            Fail(type, &field, p, "a " + std::to_string(size) + "-byte value runs past the end");
        uint64_t bits = 0;
        // Builds the number low byte first on any machine: 2C 01 00 00 gives 0x2C + (1 << 8) =
        // 300.
        for (size_t i = 0; i < size; ++i)
            bits |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
        p += size;
        return bits;
    }

    Value NumberValue(const MessageType& type, const MessageField& field, uint64_t bits, const char* at) {
        // The inverse of VarintBits and FixedBits. The 32-bit kinds keep only the low half, so the
        // ten-byte form of -1 comes back as -1. StoreNumber has to make the same conversions.
        switch (field.scalar) {
        case MessageScalar::Int32:
        case MessageScalar::Enum:
        case MessageScalar::SFixed32:
            return ToValue(static_cast<int32_t>(static_cast<uint32_t>(bits)));
        case MessageScalar::SInt32:
            return ToValue(protozero::decode_zigzag32(static_cast<uint32_t>(bits)));
        case MessageScalar::UInt32:
        case MessageScalar::Fixed32:
            return ToValue(static_cast<uint32_t>(bits));
        case MessageScalar::Int64:
        case MessageScalar::SFixed64:
            return ToValue(static_cast<int64_t>(bits));
        case MessageScalar::SInt64:
            return ToValue(protozero::decode_zigzag64(bits));
        case MessageScalar::UInt64:
        case MessageScalar::Fixed64:
            return ToValue(bits);
        case MessageScalar::Bool:
            return Value(bits != 0);
        case MessageScalar::Float:
            return ToValue(std::bit_cast<float>(static_cast<uint32_t>(bits)));
        case MessageScalar::Double:
            return ToValue(std::bit_cast<double>(bits));
        default:
            // Text, bytes and messages are length-delimited, and the callers handle them before
            // asking for a number.
            Fail(type, &field, at, "is not a number field");
        }
    }

    template <class T>
    static void Put(void* member, bool repeated, T value) {
        // The cast from void* is unchecked: T must be exactly the member's type, or the element
        // type of its vector, as NaturalType and NaturalListType name it.
        if (repeated)
            static_cast<std::vector<T>*>(member)->push_back(value);
        else
            *static_cast<T*>(member) = value;
    }

    // A number into a plain member (ReflectedMessageType::IsPlainMember says which C++ type it has).
    static void StoreNumber(const MessageField& field, void* member, uint64_t bits) {
        // A new case here needs the matching type in NaturalType. Enums are missing because they
        // are never plain and so go through NumberValue.
        switch (field.scalar) {
        case MessageScalar::Int32:
        case MessageScalar::SFixed32:
            return Put(member, field.repeated, static_cast<int32_t>(static_cast<uint32_t>(bits)));
        case MessageScalar::SInt32:
            return Put(member, field.repeated, protozero::decode_zigzag32(static_cast<uint32_t>(bits)));
        case MessageScalar::UInt32:
        case MessageScalar::Fixed32:
            return Put(member, field.repeated, static_cast<uint32_t>(bits));
        case MessageScalar::Int64:
        case MessageScalar::SFixed64:
            return Put(member, field.repeated, static_cast<int64_t>(bits));
        case MessageScalar::SInt64:
            return Put(member, field.repeated, protozero::decode_zigzag64(bits));
        case MessageScalar::UInt64:
        case MessageScalar::Fixed64:
            return Put(member, field.repeated, bits);
        case MessageScalar::Bool:
            *static_cast<bool*>(member) = bits != 0; // repeated bools are never plain members
            return;
        case MessageScalar::Float:
            return Put(member, field.repeated, std::bit_cast<float>(static_cast<uint32_t>(bits)));
        case MessageScalar::Double:
            return Put(member, field.repeated, std::bit_cast<double>(bits));
        default:
            return;
        }
    }

    static void StoreText(const MessageField& field, void* member, std::string_view text) {
        // Both branches copy the text, so the object does not depend on the input buffer after
        // reading.
        if (field.repeated)
            static_cast<std::vector<std::string>*>(member)->emplace_back(text);
        else
            static_cast<std::string*>(member)->assign(text);
    }

    void Unknown(const MessageType& type, const Value& message, uint32_t number, uint64_t wire, const char* at,
                 const char*& p, const char* end) {
        MessageExtension::Field f;
        f.number = number;
        switch (wire) {
        // The raw wire numbers are used here, as the type of an unknown field is not known beyond
        // them. Varint and fixed values are kept as bits, without deciding on sign or float.
        case 0:
            f.wire = Wire::Varint;
            f.bits = Varint(type, nullptr, p, end);
            break;
        case 1:
        case 5: {
            size_t size = wire == 5 ? 4 : 8;
            if (static_cast<size_t>(end - p) < size)
                Fail(type, nullptr, p, "field " + std::to_string(number) + ": value runs past the end");
            f.wire = wire == 5 ? Wire::Fixed32 : Wire::Fixed64;
            for (size_t i = 0; i < size; ++i) f.bits |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
            p += size;
            break;
        }
        case 2:
            f.wire = Wire::LengthDelimited;
            // Copied, because Length returns a view into the input, which may be gone when the
            // message is written again.
            f.payload = std::string(Length(type, nullptr, p, end));
            break;
        default:
            // Groups (3 and 4) and the undefined types 6 and 7 give no length to skip by, so
            // reading cannot go on past them.
            Fail(type, nullptr, at,
                 "field " + std::to_string(number) + " has wire type " + WireName(wire) + ", which is not supported");
        }
        // The value was read first, so p is past it whether or not the class keeps it. Passing
        // true creates the extension on the first unknown field.
        if (std::shared_ptr<MessageExtension> extension = type.Extension(message, true)) extension->Add(std::move(f));
    }

    uint64_t Varint(const MessageType& type, const MessageField* field, const char*& p, const char* end) {
        // A value below 128 is a single byte, as are the keys of fields 1 to 15, so most short
        // fields avoid the general decoder and its try block. An empty range falls through and is
        // reported as truncated.
        if (p != end && static_cast<unsigned char>(*p) < 0x80) return static_cast<unsigned char>(*p++);
        const char* at = p;
        try {
            return protozero::decode_varint(&p, end);
        } catch (const protozero::end_of_buffer_exception&) {
            Fail(type, field, at, "truncated varint");
        } catch (const protozero::varint_too_long_exception&) {
            Fail(type, field, at, "varint longer than 10 bytes");
        }
    }

    std::string_view Length(const MessageType& type, const MessageField* field, const char*& p, const char* end) {
        const char* at = p;
        uint64_t length = Varint(type, field, p, end);
        // Compared as 64-bit before p moves: a length near the maximum would overflow the pointer
        // if it were added first.
        if (length > static_cast<uint64_t>(end - p))
            Fail(type, field, at,
                 "length " + std::to_string(length) + " runs past the end (" + std::to_string(end - p) + " bytes left)");
        // A view into the input, not a copy; callers copy what they keep.
        std::string_view out(p, static_cast<size_t>(length));
        p += length;
        return out;
    }

    [[noreturn]] void Fail(const MessageType& type, const MessageField* field, const char* at,
                           const std::string& what) const {
        std::string where = "reading " + type.Name();
        // The field is null while a key or an unknown field is being read. A full message looks
        // like "reading T.name (field 4) at byte 12: truncated varint".
        if (field != nullptr) where += "." + field->name + " (field " + std::to_string(field->number) + ")";
        throw MessageError(where + " at byte " + std::to_string(at - begin_) + ": " + what);
    }

    const char* begin_;
};

} // namespace

const MessageType& MessageTypeOf(const TypeInfo& type) {
    // Held for the whole build, including nested classes, so no other thread gets an unfinished
    // view. Using the returned view needs no lock here, as it is not changed afterwards.
    std::lock_guard lock(Views().mutex);
    return ResolveView(type);
}

void EncodeMessage(const MessageType& type, const Value& message, std::string& out) {
    if (message.IsVoid() || message.IsNull()) throw MessageError("cannot write a null " + type.Name());
    // The writer appends, so what out already holds is kept. If a field fails, the fields written
    // before it remain in out.
    protozero::pbf_writer writer(out);
    Encoder().Message(type, message, writer, 0);
}

std::string EncodeMessage(const MessageType& type, const Value& message) {
    std::string out;
    EncodeMessage(type, message, out);
    return out;
}

void MergeMessage(const MessageType& type, const Value& message, std::string_view bytes) {
    if (message.IsVoid() || message.IsNull()) throw MessageError("cannot read into a null " + type.Name());
    // Fields absent from the input keep their present values, and lists grow instead of being
    // replaced. After an error the message holds whatever was read before it.
    Decoder(bytes).Message(type, message, bytes.data(), bytes.data() + bytes.size(), 0);
}

Value DecodeMessage(const MessageType& type, std::string_view bytes) {
    // Starting from a new instance gives absent fields their defaults, so empty input yields a
    // default object. On an error the partly read object is discarded.
    Value message = type.New();
    MergeMessage(type, message, bytes);
    return message;
}

} // namespace garrison
