#pragma once
// The message adaptor: how native code holds a hot message class that keeps the fields it does not declare.
//
// A hot message class implements IExtensibleMessage (the contract's message base does it for it). Where the
// message codec needs the store of unknown fields of such an object it holds the adaptor object, which forwards
// to the hot `GetExtensionObject(bool)`, looked up once.

#include "engine/message_codec.h"
#include "scripthost/adaptors.h"

#include <memory>
#include <string>

namespace garrison {

// A message that keeps its undeclared fields in a store of its own. Managed message classes implement it.
class IExtensibleMessage {
public:
    virtual ~IExtensibleMessage() = default;
    // The store, made first when `createIfMissing`; null when there is none and none was asked for.
    virtual std::shared_ptr<MessageExtension> GetExtensionObject(bool createIfMissing) = 0;
};

class ExtensibleMessageAdapter : public CrossBindingAdaptor {
public:
    class Adaptor : public IExtensibleMessage, public HotAdaptorObject {
    public:
        using HotAdaptorObject::HotAdaptorObject;
        // The hot GetExtensionObject(createIfMissing); null when the class has none or it answers null. Any
        // other answer than a store is a cast error.
        std::shared_ptr<MessageExtension> GetExtensionObject(bool createIfMissing) override;
        ForwardedMethod mGetObjectData{"GetExtensionObject", 1};
    };
    const TypeInfo& BaseCLRType() const override;
    std::string BaseManagedName() const override;
    std::shared_ptr<void> CreateCLRInstance(ScriptDomain& domain, MonoObject* instance) const override;
};

} // namespace garrison
