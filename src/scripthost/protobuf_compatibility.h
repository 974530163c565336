#pragma once
// The message codec's hooks for hot message classes.
//
// A hot message class is read once per domain through the runtime: each property (or public field) that carries
// the contract's `MessageMember(number)` attribute is a field, its type and the attribute's options give its
// encoding (see hot_message_codec.h). The views live as long as their domain.

#include "engine/message_codec.h"
#include "scripthost/hot_message_codec.h"
#include "scripthost/mono_types.h"

#include <memory>
#include <string_view>

namespace garrison {

class HotType;
class IExtensibleMessage;
class ScriptDomain;

class ProtobufCompatibility {
public:
    // A hot object crosses to the codec as the message adaptor that reaches its store of unknown fields; null
    // for null and for objects that are not of the game assembly.
    static std::shared_ptr<IExtensibleMessage> ConvertCLRInstance(ScriptDomain& domain, MonoObject* item);
    // The hot class an object is of: the adaptor's hot object's class, else the object's own class.
    static HotType* GetType(ScriptDomain& domain, MonoObject* obj);
    static HotType* GetType(ScriptDomain& domain, const IExtensibleMessage& adaptor);
    // The element class of a list property of a hot message class, from the text of its definition ("List<T>
    // name": from the first '<' to the last '>'); null when the text has no '<'. KeyNotFound when the domain has
    // no class of that name.
    static HotType* GetListItemType(ScriptDomain& domain, MonoProperty* member);

    // The codec's view of a hot message class of `domain`. MessageError when it is no message class.
    static const MessageType& MessageTypeOf(ScriptDomain& domain, const HotType& type);
    // Reading and writing a hot message object.
    static std::string Encode(ScriptDomain& domain, MonoObject* message);
    static MonoObject* Decode(ScriptDomain& domain, const HotType& type, std::string_view bytes);
};

} // namespace garrison
