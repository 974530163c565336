#pragma once
// Protocol Buffers views of hot message classes, for the engine's message codec.
//
// A hot message class numbers its properties with the contract's `MessageMember(number)` attribute. The host reads
// a class once through the runtime and hands it over as a HotMessageClass: its numbered members with the runtime's
// names of their types, and access to an instance. HotMessageTypes turns that into the MessageType view the codec
// reads and writes, choosing each field's encoding from the member's type name and the attribute's options, and
// finds embedded hot message classes by name. Unknown fields are kept only for classes that keep an extension
// store (`GetExtensionObject`); the others drop them.
//
// Nothing here touches the runtime: the host implements HotMessageClass over it.

#include "engine/message_codec.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {

// A type name as the runtime writes it, taken apart:
//   "System.Int32"                                                  name only
//   "GameData.Outer+Inner"                                          a nested class keeps its '+'
//   "System.Collections.Generic.List`1[[GameData.PosInfo, HotFix_Project, Version=0.0.0.0, ...]]"
//   "System.Collections.Generic.Dictionary`2[System.Int32,System.String]"
//   "System.Byte[]"                                                 an array of the name
// Assembly qualifications are dropped.
struct RuntimeTypeName {
    std::string name;                        // without generic arguments or array brackets
    std::vector<RuntimeTypeName> arguments;  // generic arguments, in order
    int arrayRank = 0;                       // 1 for "X[]", 2 for "X[][]"; the element is the rest

    // The name written back without assembly names: "System.Collections.Generic.List`1[GameData.PosInfo]".
    std::string Text() const;
    bool IsList() const; // List`1 or an array of rank 1
};
// Throws std::invalid_argument for text that is no type name, or an array of more than one dimension.
RuntimeTypeName ParseRuntimeTypeName(std::string_view text);

// One numbered member of a hot message class, as the host read it.
struct HotMessageMember {
    std::string name;
    std::string typeName; // the runtime's name of the property's type
    bool isEnum = false;  // the type (for a list, its element type) is an enumeration
    uint32_t number = 0;  // MessageMember(number)
    uint8_t flags = 0;    // message::k* from the attribute's options (required, zigzag, fixed, packed)
};

// A hot message class as the host reads it through the runtime. Members are addressed by their index in
// Members(). Values cross as the host's Values: numbers, text and bytes by value, embedded messages and the
// instances themselves as hot objects.
class HotMessageClass {
public:
    virtual ~HotMessageClass() = default;
    virtual const std::string& FullName() const = 0;
    virtual const std::vector<HotMessageMember>& Members() const = 0;
    virtual Value New() const = 0; // the public parameterless constructor's object
    virtual Value Get(const Value& message, size_t member) const = 0;
    virtual void Set(const Value& message, size_t member, const Value& value) const = 0;
    // List members: the list the constructor made.
    virtual size_t Count(const Value& message, size_t member) const = 0;
    virtual Value At(const Value& message, size_t member, size_t index) const = 0;
    virtual void Append(const Value& message, size_t member, const Value& item) const = 0;
    // Through the class's `GetExtensionObject(bool)`; null when the class has none.
    virtual std::shared_ptr<MessageExtension> Extension(const Value& message, bool create) const = 0;
};

// The encoding of a member whose type has this runtime name (for a list: its element's), or null when it is a
// class, which must then be an embedded message class. Throws MessageError, naming the member, for flags the type
// cannot take.
std::optional<MessageScalar> HotMessageScalar(const HotMessageMember& member, const RuntimeTypeName& type);

// One domain's views of its hot message classes, built on first use and dropped with the domain.
class HotMessageTypes {
public:
    // `find` answers the hot message class of a full name, or null when the domain has none of that name. The
    // classes it answers live as long as this object.
    using Finder = std::function<HotMessageClass*(std::string_view fullName)>;
    explicit HotMessageTypes(Finder find);
    ~HotMessageTypes();

    // Throws MessageError when the domain has no such class, or a member has a type no field can have.
    const MessageType& Of(std::string_view fullName);

private:
    class View;
    const MessageType& Resolve(std::string_view fullName);

    Finder find_;
    std::recursive_mutex mutex_;
    std::map<std::string, std::unique_ptr<View>, std::less<>> views_;
    std::vector<std::string> building_;
    int depth_ = 0;
};

} // namespace garrison
