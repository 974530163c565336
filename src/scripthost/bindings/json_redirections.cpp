// Step 4 of the start-up: the JSON object mapper's generic to-object forms (from a text, from a JSON reader, from
// a text reader), redirected so that the type argument decides what is made. They are registered after the
// tables' redirections and the generated bindings, so neither is displaced by them.

#include "engine/json_mapping.h"
#include "scripthost/bindings/script_host_launch.h"
#include "scripthost/contract/contract_model.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <string>

namespace garrison {

namespace {

constexpr const char* kMapperClass = "JsonObjectMapper";
constexpr const char* kToObject = "ToObject";

// The JSON text a to-object form was given: the text itself, or everything a reader still holds.
std::string JsonTextOf(ScriptDomain& domain, MonoObject* source) {
    if (source == nullptr) Fail(FailureKind::NullReference, "ToObject was given no JSON");
    MonoClass* klass = mono_object_get_class(source);
    if (klass == mono_get_string_class()) return NativeText(reinterpret_cast<MonoString*>(source));
    HotType& type = domain.TypeOf(klass);
    HotMethod* readToEnd = type.FindMethod("ReadToEnd", 0);
    if (readToEnd == nullptr) Fail(FailureKind::Argument, "ToObject cannot read JSON from a " + type.FullName());
    MonoObject* text = domain.Invoke(readToEnd->Method(), source, nullptr);
    return NativeText(reinterpret_cast<MonoString*>(text));
}

MonoObject* JsonMapper_ToObject(const RedirectCall& call, void*) {
    if (call.genericArgs.empty() || call.args.empty())
        Fail(FailureKind::Argument, "ToObject needs a type argument and its JSON");
    HotType& target = *call.genericArgs.front();
    std::string text = JsonTextOf(call.domain, call.args.front());
    if (target.IsHot())
        Fail(FailureKind::NotImplemented, "ToObject<" + target.FullName() +
                                              ">: classes of the game assembly "
                                              "cannot be mapped from JSON yet");
    const TypeInfo* native = target.Native();
    if (native == nullptr) Fail(FailureKind::Argument, "ToObject<" + target.FullName() + ">: no JSON view of it");
    try {
        return ToManaged(JsonToObject(JsonTypeOf(*native), text));
    } catch (const JsonMappingError& e) {
        Fail(FailureKind::Format, e.what());
    }
}

} // namespace

void ScriptHostLaunch::RegisterJsonRedirections() {
    const ContractModel& contract = appdomain->Contract();
    const ContractType* mapper = contract.FindType(kMapperClass);
    if (mapper == nullptr) return; // this build's contract has no mapper entry
    static const RedirectHandler handler{&JsonMapper_ToObject, nullptr};
    for (uint32_t id : mapper->slots) {
        const MemberSlot& slot = contract.Slots()[id];
        if (slot.name == kToObject && slot.genericArity == 1 && slot.parameterTypeNames.size() == 1)
            appdomain->Calls().Register(id, handler);
    }
}

} // namespace garrison
