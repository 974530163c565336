#include "scripthost/extensible_message_adapter.h"

#include "engine/reflect.h"
#include "scripthost/managed_error.h"
#include "scripthost/marshal.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace garrison {

GARRISON_REFLECT(IExtensibleMessage) {
    r.Interface();
    r.Method("GetExtensionObject", &IExtensibleMessage::GetExtensionObject);
}

std::shared_ptr<MessageExtension> ExtensibleMessageAdapter::Adaptor::GetExtensionObject(bool createIfMissing) {
    Value args[] = {ToValue(createIfMissing)};
    MonoObject* result = Forward(mGetObjectData, args);
    if (result == nullptr) return nullptr;
    Value store = ToValue(result);
    if (store.Type() == nullptr || !store.Type()->IsA(ClassType<MessageExtension>()))
        Fail(FailureKind::InvalidCast, std::string("GetExtensionObject answered a ") +
                                           mono_class_get_name(mono_object_get_class(result)) +
                                           ", not a MessageExtension");
    return FromValue<std::shared_ptr<MessageExtension>>(store);
}

const TypeInfo& ExtensibleMessageAdapter::BaseCLRType() const {
    return ClassType<IExtensibleMessage>();
}
std::string ExtensibleMessageAdapter::BaseManagedName() const {
    return ClassType<IExtensibleMessage>().FullName();
}
std::shared_ptr<void> ExtensibleMessageAdapter::CreateCLRInstance(ScriptDomain& domain, MonoObject* instance) const {
    return std::shared_ptr<IExtensibleMessage>(std::make_shared<Adaptor>(domain, instance));
}

} // namespace garrison
