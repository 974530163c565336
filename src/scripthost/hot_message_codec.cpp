/*
 * Turns managed type names and the numbered members of hot message classes into the MessageType
 * views the engine's codec walks. A name is parsed into a RuntimeTypeName tree, the member's flags
 * and element type choose a scalar encoding, and a View keeps the resulting fields sorted by
 * number. Building one view can resolve others for embedded messages, so views_, building_ and
 * depth_ are shared down that recursion and rolled back together when the outermost build fails.
 * Reads and writes go from a MessageField back to the HotMessageClass by the member index the
 * field carries.
 */
#include "scripthost/hot_message_codec.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace garrison {

// ---- Runtime type names ----

namespace {

class NameParser {
public:
    explicit NameParser(std::string_view text) : text_(text) {}

    RuntimeTypeName Whole() {
        RuntimeTypeName out = Type(false);
        Spaces();
        // Catches leftovers such as the comma in "System.Int32, mscorlib": Type(false) stops
        // there, because an assembly part is accepted only inside an argument's own brackets.
        if (pos_ != text_.size()) Fail("unexpected text after the type");
        return out;
    }

private:
    // One type; `qualified` when it sits inside "[...]" and may be followed by ", Assembly, Version=...".
    RuntimeTypeName Type(bool qualified) {
        Spaces();
        RuntimeTypeName out;
        size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != '[' && text_[pos_] != ']' && text_[pos_] != ',') ++pos_;
        out.name = std::string(Trim(text_.substr(start, pos_ - start)));
        if (out.name.empty()) Fail("a type without a name");
        // One character past '[' tells generic arguments from an array: "List`1[[A, B]]" has '['
        // next and goes to Arguments, while "Byte[]" has ']' and falls to the loop below.
        // "List`1[A][]" takes both steps and is an array of lists.
        if (Peek('[') && !Next(']')) Arguments(out);
        while (Peek('[')) {
            ++pos_;
            if (!Peek(']')) Fail("an array of more than one dimension");
            ++pos_;
            ++out.arrayRank;
        }
        // An unqualified type leaves the comma alone, as in "Dictionary`2[A,B]", where Arguments
        // needs it as a separator. In "[A, Asm, Version=1]" it starts the text to skip.
        if (qualified && Peek(',')) {
            // The assembly's name and its properties, up to the bracket that closes this type.
            while (pos_ < text_.size() && text_[pos_] != ']') ++pos_;
        }
        return out;
    }

    void Arguments(RuntimeTypeName& out) {
        ++pos_; // '['
        for (;;) {
            Spaces();
            if (Peek('[')) {
                ++pos_;
                out.arguments.push_back(Type(true));
                Expect(']');
            } else {
                out.arguments.push_back(Type(false));
            }
            Spaces();
            if (Peek(',')) {
                ++pos_;
                continue;
            }
            Expect(']');
            return;
        }
    }

    bool Peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool Next(char c) const { return pos_ + 1 < text_.size() && text_[pos_ + 1] == c; }
    void Expect(char c) {
        if (!Peek(c)) Fail(std::string("expected '") + c + "'");
        ++pos_;
    }
    void Spaces() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    }
    static std::string_view Trim(std::string_view s) {
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        return s;
    }
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::invalid_argument("type name \"" + std::string(text_) + "\": " + what + " at " +
                                    std::to_string(pos_));
    }

    std::string_view text_;
    size_t pos_ = 0;
};

constexpr std::string_view kListName = "System.Collections.Generic.List`1";

} // namespace

RuntimeTypeName ParseRuntimeTypeName(std::string_view text) { return NameParser(text).Whole(); }

std::string RuntimeTypeName::Text() const {
    std::string out = name;
    if (!arguments.empty()) {
        out += '[';
        for (size_t i = 0; i < arguments.size(); ++i) out += (i ? "," : "") + arguments[i].Text();
        out += ']';
    }
    for (int i = 0; i < arrayRank; ++i) out += "[]";
    return out;
}

bool RuntimeTypeName::IsList() const {
    return arrayRank == 1 || (arrayRank == 0 && name == kListName && arguments.size() == 1);
}

// ---- Encodings from type names ----

std::optional<MessageScalar> HotMessageScalar(const HotMessageMember& member, const RuntimeTypeName& type) {
    auto fail = [&](const std::string& why) -> MessageError {
        return MessageError("member " + member.name + " (" + type.Text() + "): " + why);
    };
    bool zigzag = (member.flags & message::kZigZag) != 0, fixed = (member.flags & message::kFixed) != 0;
    if (zigzag && fixed) throw fail("zigzag and fixed exclude each other");
    // Picks one of three encodings of an integer type. System.Int32 gives Int32 without flags,
    // SInt32 with kZigZag and SFixed32 with kFixed; unsigned types pass nullopt for zig, so
    // kZigZag throws before *zig is read.
    auto integer = [&](MessageScalar plain, std::optional<MessageScalar> zig, MessageScalar fix) -> MessageScalar {
        if (zigzag && !zig) throw fail("zigzag needs a signed integer");
        return zigzag ? *zig : fixed ? fix : plain;
    };
    auto plainOnly = [&](MessageScalar scalar) -> MessageScalar {
        if (zigzag || fixed) throw fail("zigzag and fixed apply to integers only");
        return scalar;
    };
    // Tested ahead of the names, since an enumeration has a type name of its own and would
    // otherwise fall through to the embedded message case.
    if (member.isEnum) return plainOnly(MessageScalar::Enum);
    const std::string& n = type.name;
    if (type.arrayRank == 1 && n == "System.Byte" && type.arguments.empty()) return plainOnly(MessageScalar::Bytes);
    if (type.arrayRank != 0 || !type.arguments.empty()) throw fail("a message field cannot have this type");
    if (n == "System.Int32") return integer(MessageScalar::Int32, MessageScalar::SInt32, MessageScalar::SFixed32);
    if (n == "System.Int64") return integer(MessageScalar::Int64, MessageScalar::SInt64, MessageScalar::SFixed64);
    if (n == "System.UInt32") return integer(MessageScalar::UInt32, std::nullopt, MessageScalar::Fixed32);
    if (n == "System.UInt64") return integer(MessageScalar::UInt64, std::nullopt, MessageScalar::Fixed64);
    if (n == "System.Boolean") return plainOnly(MessageScalar::Bool);
    if (n == "System.Single") return plainOnly(MessageScalar::Float);
    if (n == "System.Double") return plainOnly(MessageScalar::Double);
    if (n == "System.String") return plainOnly(MessageScalar::String);
    if (n.starts_with("System.")) throw fail("a message field cannot have this type");
    // Called for its throw alone: a class takes neither zigzag nor fixed, and the empty result
    // tells the caller to resolve a message view.
    plainOnly(MessageScalar::Message);
    return std::nullopt;
}

// ---- The view of one hot message class ----

class HotMessageTypes::View final : public MessageType {
public:
    explicit View(HotMessageClass& cls) : class_(cls) {}

    void Build(HotMessageTypes& types) {
        const std::vector<HotMessageMember>& members = class_.Members();
        for (size_t i = 0; i < members.size(); ++i) fields_.push_back(Describe(members[i], i, types));
        if (fields_.empty()) throw MessageError("message " + Name() + " has no member with a field number");
        // Sorting puts equal numbers side by side, so comparing neighbours finds duplicates. Being
        // stable, it leaves them in Members() order, which is the order the error names them in.
        std::stable_sort(fields_.begin(), fields_.end(),
                         [](const MessageField& a, const MessageField& b) { return a.number < b.number; });
        for (size_t i = 1; i < fields_.size(); ++i)
            if (fields_[i].number == fields_[i - 1].number)
                throw MessageError("message " + Name() + " gives field number " + std::to_string(fields_[i].number) +
                                   " to both " + fields_[i - 1].name + " and " + fields_[i].name);
    }

    const std::string& Name() const override { return class_.FullName(); }
    std::span<const MessageField> Fields() const override { return fields_; }
    Value New() const override { return class_.New(); }
    Value Get(const Value& m, const MessageField& f) const override { return class_.Get(m, Index(f)); }
    void Set(const Value& m, const MessageField& f, const Value& v) const override { class_.Set(m, Index(f), v); }
    Value Default(const MessageField& f) const override {
        // The defaults are what the constructor gives: read from one object made for the purpose.
        std::call_once(prototypeOnce_, [&] { prototype_ = class_.New(); });
        // Concurrent readers share one prototype_ through the once flag. If New throws, the flag
        // stays unset and the next call tries again.
        return class_.Get(prototype_, Index(f));
    }
    size_t Count(const Value& m, const MessageField& f) const override { return class_.Count(m, Index(f)); }
    Value At(const Value& m, const MessageField& f, size_t i) const override { return class_.At(m, Index(f), i); }
    void Append(const Value& m, const MessageField& f, const Value& item) const override {
        class_.Append(m, Index(f), item);
    }
    std::shared_ptr<MessageExtension> Extension(const Value& m, bool create) const override {
        return class_.Extension(m, create);
    }

private:
    static size_t Index(const MessageField& f) { return reinterpret_cast<uintptr_t>(f.member); }

    MessageField Describe(const HotMessageMember& member, size_t index, HotMessageTypes& types) const {
        MessageField field;
        field.number = member.number;
        field.name = member.name;
        // This is an index kept in a pointer-sized slot, which Index() turns back. It must not be
        // dereferenced, and member 0 is a null pointer here without meaning "absent".
        field.member = reinterpret_cast<const void*>(static_cast<uintptr_t>(index));
        auto fail = [&](const std::string& why) {
            return MessageError("member " + member.name + " of " + Name() + ": " + why);
        };
        // (1u << 29) - 1 is 536870911, the largest field number Protocol Buffers allows; 19000 to
        // 19999 is the range it reserves for itself.
        if (member.number == 0 || member.number > (1u << 29) - 1 || (member.number >= 19000 && member.number <= 19999))
            throw fail("field number " + std::to_string(member.number) + " is out of range");
        RuntimeTypeName type;
        try {
            type = ParseRuntimeTypeName(member.typeName);
        } catch (const std::invalid_argument& e) {
            throw fail(e.what());
        }
        // System.Byte[] passes IsList but is one bytes value. A List`1[System.Byte[]] is still
        // repeated, with System.Byte[] as its element.
        bool isBytes = type.arrayRank == 1 && type.name == "System.Byte";
        if (type.IsList() && !isBytes) {
            field.repeated = true;
            // From here on type is the element: System.Int32[] and List`1[System.Int32] both
            // become System.Int32. The conditional yields a fresh object, so type is not
            // overwritten while its own arguments are being copied.
            type = type.arrayRank == 1 ? RuntimeTypeName{type.name, type.arguments, 0} : type.arguments[0];
        }
        field.required = (member.flags & message::kRequired) != 0;
        field.packed = (member.flags & message::kPacked) != 0;
        if (field.repeated && field.required) throw fail("a repeated field cannot be required");
        std::optional<MessageScalar> scalar;
        try {
            scalar = HotMessageScalar(member, type);
        } catch (const MessageError& e) {
            throw fail(e.what());
        }
        if (scalar) {
            field.scalar = *scalar;
        } else {
            field.scalar = MessageScalar::Message;
            // The view answered may itself still be building when classes refer to each other, so
            // take its address here but do not read its fields.
            field.message = &types.Resolve(type.Text());
        }
        bool number = field.scalar != MessageScalar::String && field.scalar != MessageScalar::Bytes &&
                      field.scalar != MessageScalar::Message;
        if (field.packed && !(field.repeated && number)) throw fail("only a repeated number field can be packed");
        return field;
    }

    HotMessageClass& class_;
    std::vector<MessageField> fields_;
    mutable std::once_flag prototypeOnce_;
    mutable Value prototype_;
};

HotMessageTypes::HotMessageTypes(Finder find) : find_(std::move(find)) {}
HotMessageTypes::~HotMessageTypes() = default;

const MessageType& HotMessageTypes::Of(std::string_view fullName) {
    // Held through the whole build, so another thread calling Of waits instead of seeing a view
    // with incomplete fields. Embedded classes go straight to Resolve under this lock.
    std::lock_guard lock(mutex_);
    return Resolve(fullName);
}

const MessageType& HotMessageTypes::Resolve(std::string_view fullName) {
    if (auto it = views_.find(fullName); it != views_.end()) return *it->second;
    HotMessageClass* cls = find_(fullName);
    if (cls == nullptr) throw MessageError("no hot message class " + std::string(fullName) + " is loaded");
    auto view = std::make_unique<View>(*cls);
    View& built = *view;
    std::string key(fullName);
    // Registered before Build so that a class containing itself, directly or through others, finds
    // this entry and the recursion ends. The unique_ptr keeps the View's address fixed, which
    // built and field.message rely on.
    views_.emplace(key, std::move(view));
    building_.push_back(key);
    ++depth_;
    try {
        built.Build(*this);
    } catch (...) {
        // Views built with the failed one may refer to it: drop them all.
        if (--depth_ == 0) {
            // Inner failures just rethrow, and the outermost one cleans up. If A embeds B and B
            // fails, building_ holds A and B and both go, so a later Of for A starts afresh.
            for (const std::string& k : building_) views_.erase(k);
            building_.clear();
        }
        throw;
    }
    // An inner success can still be undone by an outer failure, so the names stay listed until the
    // depth is back at 0.
    if (--depth_ == 0) building_.clear();
    return built;
}

} // namespace garrison
