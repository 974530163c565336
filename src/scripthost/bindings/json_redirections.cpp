// Step 4 of the start-up: the JSON object mapper's generic to-object forms (from a text and from a text reader;
// the contract has no JSON reader type, so there is no form taking one), redirected so that the type argument
// decides what is made. They are registered after the tables' redirections and the generated bindings, so
// neither is displaced by them.

#include "engine/json_mapping.h"
#include "engine/reflect.h"
#include "scripthost/bindings/script_host_launch.h"
#include "scripthost/contract/contract_model.h"
#include "scripthost/hot_type.h"
#include "scripthost/json_compatibility.h"
#include "scripthost/managed_error.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <string>

namespace garrison {

// The contract class of the JSON object mapper's entry; its methods are the hand-written ones of the contract.
class JsonObjectMapper {};
GARRISON_REFLECT(JsonObjectMapper) {}

namespace {

constexpr const char* kMapperClass = "JsonObjectMapper";
constexpr const char* kToObject = "ToObject";
constexpr const char* kToJson = "ToJson";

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

// ToObject<T>(json): a new T, of the game's classes or the engine's, mapped from the text.
MonoObject* JsonMapper_ToObject(const RedirectCall& call, void*) {
    if (call.genericArgs.empty() || call.args.empty())
        Fail(FailureKind::Argument, "ToObject needs a type argument and its JSON");
    HotType& target = *call.genericArgs.front();
    std::string text = JsonTextOf(call.domain, call.args.front());
    try {
        return JsonCompatibility::ToObject(call.domain, target, text);
    } catch (const JsonMappingError& e) {
        Fail(FailureKind::Format, std::string("ToObject<") + target.FullName() + ">: " + e.what());
    }
}

// ToJson(object) and ToJson(object, pretty): the object's JSON text, by its own class.
MonoObject* JsonMapper_ToJson(const RedirectCall& call, void*) {
    if (call.args.empty()) Fail(FailureKind::Argument, "ToJson needs an object");
    const bool pretty =
        call.args.size() > 1 && call.args[1] != nullptr && *static_cast<bool*>(mono_object_unbox(call.args[1]));
    try {
        return reinterpret_cast<MonoObject*>(
            ManagedText(JsonCompatibility::ToJson(call.domain, call.args.front(), pretty)));
    } catch (const JsonMappingError& e) {
        Fail(FailureKind::Format, std::string("ToJson: ") + e.what());
    }
}

} // namespace

void ScriptHostLaunch::RegisterJsonRedirections() {
    const ContractModel& contract = appdomain->Contract();
    const ContractType* mapper = contract.FindType(kMapperClass);
    if (mapper == nullptr) return; // this build's contract has no mapper entry
    static const RedirectHandler handler{&JsonMapper_ToObject, nullptr};
    static const RedirectHandler toJson{&JsonMapper_ToJson, nullptr};
    for (uint32_t id : mapper->slots) {
        const MemberSlot& slot = contract.Slots()[id];
        if (slot.name == kToObject && slot.genericArity == 1 && slot.parameterTypeNames.size() == 1)
            appdomain->Calls().Register(id, handler);
        else if (slot.name == kToJson && slot.genericArity == 0)
            appdomain->Calls().Register(id, toJson);
    }
}

} // namespace garrison
