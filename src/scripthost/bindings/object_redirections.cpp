// Object search, destroy and keep-across-loads, the transform helper's generic searches, the engine's JSON
// utility (refused: the JSON object mapper reads and writes the game's classes) and the message serializer.
//
// The untyped list's index searches and the enumeration test are the runtime library's own methods and have no
// body here: a hot behaviour's adapter crosses to managed code as its hot object, so the library's search finds
// it by the hot class's equality, and hot enumerations are the runtime's own.

#include "common/transform_helper.h"
#include "engine/log.h"
#include "engine/message_codec.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "scripthost/bindings/component_instances.h"
#include "scripthost/bindings/redirect_bodies.h"
#include "scripthost/bindings/redirect_reading.h"
#include "scripthost/hot_behaviour_adapter.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/marshal.h"
#include "scripthost/protobuf_compatibility.h"
#include "scripthost/script_domain.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>

namespace garrison {

// The contract classes of the engine's JSON utility and of the message serializer. Their methods are the
// hand-written generic ones of the contract, each served by a body below.
class JsonUtility {};
class MessageSerializer {};

GARRISON_REFLECT(JsonUtility) {}
GARRISON_REFLECT(MessageSerializer) {}

namespace redirect {
namespace {

bool IsNativeType(const HotType* type) {
    return type != nullptr && type->IsNative() && type->Native() != nullptr;
}

// ---- Transform search -----------------------------------------------------------------------------------------

Transform& LiveTransform(MonoObject* object, const char* failure) {
    auto* transform = LiveNativeAs<Transform>(object);
    if (transform == nullptr) Fail(FailureKind::NullReference, failure);
    return *transform;
}

constexpr const char* kFindChildNull = "TransformHelper.FindChild<T>(gameObject,path)->gameObject isNull";

MonoObject* FindChild(const RedirectCall& call, Transform& from) {
    std::string path = TextArgument(Arg(call, 1)).value_or("");
    Handle<SceneObject> child = TransformHelper::FindChild(Handle<Transform>(&from), path);
    return Managed(GetComponentInstance(child ? child.Get() : nullptr, GenericArgument(call), call.domain));
}

// The transform itself or the first of its ancestors named `name` or `name` + "(Clone)"; null at the root.
Transform* FindParent(Transform* transform, const std::string& name) {
    for (Transform* t = transform; t != nullptr; t = t->parent()) {
        const std::string& own = t->sceneObject().name;
        if (own == name || own == name + "(Clone)") return t;
    }
    return nullptr;
}

// ---- Object search by type ------------------------------------------------------------------------------------

// Bound adapters whose hot object's class is exactly `type` (derived classes and unbound adapters do not count).
std::vector<Value> BoundOfExactly(HotType* type, bool includeInactive, bool firstOnly) {
    std::vector<Value> found;
    for (const Handle<HotBehaviourAdapter>& adapter :
         SceneObject::FindObjectsOfType<HotBehaviourAdapter>(includeInactive)) {
        if (!adapter) continue;
        MonoObject* object = HotObjectOf(adapter->ILInstance());
        if (object == nullptr || &HotObject::TypeOf(object) != type) continue;
        found.push_back(adapter->ILInstance());
        if (firstOnly) break;
    }
    return found;
}

// Loaded objects of a native type, each scene object followed by its components of the type: the scene objects
// themselves when the type is theirs or the engine-object base.
std::vector<Value> NativeObjectsOf(const TypeInfo& type, bool includeInactive, bool firstOnly) {
    const bool sceneObjects = ClassType<SceneObject>().IsA(type);
    std::vector<Value> found;
    SceneObject::ForEach(
        [&](SceneObject& o) {
            if (sceneObjects) found.push_back(Value::OfObject(&o));
            for (const Handle<Component>& c : o.GetComponents(type))
                found.push_back(Value::OfHandle(c));
            return !(firstOnly && !found.empty());
        },
        includeInactive);
    if (firstOnly && found.size() > 1) found.resize(1);
    return found;
}

MonoObject* FindObjectOfTypeInstance(HotType* type) {
    std::vector<Value> found =
        IsNativeType(type) ? NativeObjectsOf(*type->Native(), false, true) : BoundOfExactly(type, false, true);
    return found.empty() ? nullptr : Managed(found.front());
}

// Objects of every loaded scene, inactive ones included. Assets that no scene holds are not listed: the engine
// keeps no list of them.
MonoObject* FindObjectsOfTypeAllInstance(HotType* type, HotType& element) {
    if (IsNativeType(type)) return ArrayOf(element, NativeObjectsOf(*type->Native(), true, false));
    return ArrayOf(element, BoundOfExactly(type, true, false));
}

HotType& EngineObjectClass(ScriptDomain& domain) {
    HotType* object = domain.EngineObjectType();
    if (object == nullptr) Fail(FailureKind::General, "the contract has no engine-object class");
    return *object;
}

// ---- Destroy and persist --------------------------------------------------------------------------------------

// A hot object stands for its native counterpart; anything but a live engine object counts as none.
Object* EngineObjectArgument(MonoObject* object) {
    return LiveNative(object);
}

// A loaded template is an asset: destroying it would lose what later loads of it answer.
bool SparedAsAsset(Object* object, bool allowDestroyingAssets) {
    if (allowDestroyingAssets || !IsTemplateAsset(object)) return false;
    Log::Error("{} belongs to a loaded template, an asset, and is not destroyed: DestroyImmediate(object, true) "
               "removes it",
               object->Type().FullName());
    return true;
}

// ---- Message serializer ---------------------------------------------------------------------------------------

MonoClass* StreamClass() {
    static MonoClass* const stream = mono_class_from_name(mono_get_corlib(), "System.IO", "Stream");
    return stream;
}

MonoObject* StreamArgument(MonoObject* object) {
    if (object == nullptr || mono_object_isinst(object, StreamClass()) == nullptr)
        Fail(FailureKind::Argument, "the serializer was given no stream");
    return object;
}

void WriteAll(ScriptDomain& domain, MonoObject* stream, const std::string& bytes) {
    MonoArray* buffer = mono_array_new(mono_domain_get(), mono_get_byte_class(), bytes.size());
    if (!bytes.empty()) std::memcpy(mono_array_addr(buffer, char, 0), bytes.data(), bytes.size());
    int32_t offset = 0, count = static_cast<int32_t>(bytes.size());
    HotMethod* write = domain.TypeOf(mono_object_get_class(stream)).FindMethod("Write", 3);
    if (write == nullptr) Fail(FailureKind::Argument, "the stream cannot be written");
    void* args[] = {buffer, &offset, &count};
    domain.Invoke(write->Method(), stream, args);
}

std::string ReadAll(ScriptDomain& domain, MonoObject* stream) {
    constexpr int32_t kChunk = 4096;
    HotMethod* read = domain.TypeOf(mono_object_get_class(stream)).FindMethod("Read", 3);
    if (read == nullptr) Fail(FailureKind::Argument, "the stream cannot be read");
    MonoArray* buffer = mono_array_new(mono_domain_get(), mono_get_byte_class(), kChunk);
    std::string bytes;
    for (;;) {
        int32_t offset = 0, count = kChunk;
        void* args[] = {buffer, &offset, &count};
        MonoObject* got = domain.Invoke(read->Method(), stream, args);
        int32_t n = got ? *static_cast<int32_t*>(mono_object_unbox(got)) : 0;
        if (n <= 0) break;
        bytes.append(mono_array_addr(buffer, char, 0), static_cast<size_t>(n));
    }
    return bytes;
}

// The class a message of the game must be for the serializer to read or write it as `type`.
const HotType& MessageClassOf(const HotType& type) {
    if (!type.IsHot()) Fail(FailureKind::Argument, type.FullName() + " is no message class");
    return type;
}

// The native message type a value's wrapper stands for.
const TypeInfo& MessageTypeOfInstance(ScriptDomain& domain, MonoObject* instance) {
    if (instance == nullptr) Fail(FailureKind::NullReference, "the serializer was given no message");
    Value value = WrappedValue(domain, instance);
    if (value.IsVoid() || value.Type() == nullptr)
        Fail(FailureKind::Argument, HotObject::TypeOf(instance).FullName() + " is no message class");
    return *value.Type();
}

void SerializeAs(const RedirectCall& call, MonoObject* destination, HotType* type, MonoObject* instance) {
    MonoObject* stream = StreamArgument(destination);
    if (type == nullptr) Fail(FailureKind::NullReference, "the serializer was given no type");
    if (!IsNativeType(type)) {
        if (!IsHotInstance(instance)) Fail(FailureKind::NullReference, "the message is not an object of the game");
        const HotType& cls = MessageClassOf(*type);
        if (!HotObject::TypeOf(instance).DerivesFrom(cls))
            Fail(FailureKind::InvalidCast, HotObject::TypeOf(instance).FullName() + " is no " + cls.FullName());
        WriteAll(call.domain, stream,
                 EncodeMessage(ProtobufCompatibility::MessageTypeOf(call.domain, cls), HotObjectValue(instance)));
        return;
    }
    Value value = WrappedValue(call.domain, instance);
    if (value.IsVoid()) Fail(FailureKind::NullReference, "the serializer was given no message");
    WriteAll(call.domain, stream, EncodeMessage(MessageTypeOf(*type->Native()), value));
}

MonoObject* DeserializeAs(const RedirectCall& call, HotType* type, MonoObject* source) {
    MonoObject* stream = StreamArgument(source);
    if (type == nullptr) Fail(FailureKind::NullReference, "the serializer was given no type");
    if (!IsNativeType(type)) {
        const HotType& cls = MessageClassOf(*type);
        std::string bytes = ReadAll(call.domain, stream);
        return ProtobufCompatibility::Decode(call.domain, cls, bytes);
    }
    std::string bytes = ReadAll(call.domain, stream);
    return Managed(DecodeMessage(MessageTypeOf(*type->Native()), bytes));
}

} // namespace

#define BODY(name) MonoObject* name(const RedirectCall& call, void*)

// ---- Transform search -----------------------------------------------------------------------------------------

BODY(TransformHelperFindChild_1) {
    auto* so = LiveNativeAs<SceneObject>(Arg(call, 0));
    if (so == nullptr) Fail(FailureKind::NullReference, kFindChildNull);
    return FindChild(call, so->transform());
}

BODY(TransformHelperFindChild_2) {
    return FindChild(call, LiveTransform(Arg(call, 0), kFindChildNull));
}

BODY(TransformHelperFindParent_1) {
    Transform& from = LiveTransform(Arg(call, 0), "TransformHelper.FindParent<T>(transform)->transform isNull");
    HotType* type = GenericArgument(call);
    for (Transform* t = &from; t != nullptr; t = t->parent()) {
        if (IsNativeType(type)) {
            if (Handle<Component> found = t->sceneObject().GetComponent(*type->Native())) return Managed(found);
        } else if (Value found = GetComponentInstance(&t->sceneObject(), type, call.domain); !found.IsVoid()) {
            return Managed(found);
        }
    }
    return nullptr;
}

BODY(TransformHelperFindParent_2) {
    Transform& from = LiveTransform(Arg(call, 0), "TransformHelper.FindParent<T>(transform,name)->transform isNull");
    std::string name = TextArgument(Arg(call, 1)).value_or("");
    Transform* target = FindParent(&from, name);
    if (target == nullptr) return nullptr;
    HotType* type = GenericArgument(call);
    if (IsNativeType(type)) return Managed(target->sceneObject().GetComponent(*type->Native()));
    return Managed(GetComponentInstance(&target->sceneObject(), type, call.domain));
}

// ---- Object search by type ------------------------------------------------------------------------------------

BODY(FindObjectOfType_Generic) {
    return FindObjectOfTypeInstance(GenericArgument(call));
}
BODY(FindObjectOfType_Type) {
    return FindObjectOfTypeInstance(&TypeArgument(call.domain, Arg(call, 0)));
}

BODY(FindObjectsOfTypeAll_Generic) {
    HotType* type = GenericArgument(call);
    return FindObjectsOfTypeAllInstance(type, type ? *type : EngineObjectClass(call.domain));
}

BODY(FindObjectsOfTypeAll_Type) {
    HotType& type = TypeArgument(call.domain, Arg(call, 0));
    return FindObjectsOfTypeAllInstance(&type, EngineObjectClass(call.domain));
}

// ---- Destroy and persist --------------------------------------------------------------------------------------

BODY(Destroy_1) {
    Object* object = EngineObjectArgument(Arg(call, 0));
    if (!SparedAsAsset(object, false)) garrison::Destroy(object);
    return nullptr;
}

BODY(Destroy_2) {
    Object* object = EngineObjectArgument(Arg(call, 0));
    float delay = FloatArgument(Arg(call, 1));
    if (!SparedAsAsset(object, false)) garrison::Destroy(object, delay);
    return nullptr;
}

BODY(DestroyImmediate_1) {
    Object* object = EngineObjectArgument(Arg(call, 0));
    if (!SparedAsAsset(object, false)) garrison::DestroyImmediate(object);
    return nullptr;
}

BODY(DestroyImmediate_2) {
    Object* object = EngineObjectArgument(Arg(call, 0));
    bool allowDestroyingAssets = FlagArgument(Arg(call, 1));
    if (!SparedAsAsset(object, allowDestroyingAssets)) garrison::DestroyImmediate(object);
    return nullptr;
}

// A component keeps its scene object across loads.
BODY(DontDestroyOnLoad) {
    Object* object = EngineObjectArgument(Arg(call, 0));
    if (auto* so = dynamic_cast<SceneObject*>(object))
        garrison::DontDestroyOnLoad(*so);
    else if (auto* component = dynamic_cast<Component*>(object))
        garrison::DontDestroyOnLoad(component->sceneObject());
    return nullptr;
}

// ---- The engine's JSON utility --------------------------------------------------------------------------------

BODY(EngineJson_FromJson) {
    Log::Error("JsonUtility.FromJson does not read the game's classes: use the JSON object mapper's ToObject");
    return nullptr;
}

BODY(EngineJson_ToJson) {
    Log::Error("JsonUtility.ToJson does not write the game's classes: use the JSON object mapper's ToJson");
    return nullptr;
}

// ---- Message serializer ---------------------------------------------------------------------------------------

BODY(Serialize_Generic) {
    SerializeAs(call, Arg(call, 0), GenericArgument(call), Arg(call, 1));
    return nullptr;
}

BODY(Serialize_Type) {
    MonoObject* destination = Arg(call, 0);
    HotType* type = &TypeArgument(call.domain, Arg(call, 1));
    SerializeAs(call, destination, type, Arg(call, 2));
    return nullptr;
}

// The instance's own class decides.
BODY(Serialize) {
    MonoObject* stream = StreamArgument(Arg(call, 0));
    MonoObject* instance = Arg(call, 1);
    if (IsHotInstance(instance)) {
        WriteAll(call.domain, stream, ProtobufCompatibility::Encode(call.domain, instance));
        return nullptr;
    }
    const TypeInfo& type = MessageTypeOfInstance(call.domain, instance);
    WriteAll(call.domain, stream, EncodeMessage(MessageTypeOf(type), WrappedValue(call.domain, instance)));
    return nullptr;
}

BODY(Deserialize_Generic) {
    return DeserializeAs(call, GenericArgument(call), Arg(call, 0));
}

BODY(Deserialize_Type2) {
    HotType* type = &TypeArgument(call.domain, Arg(call, 0));
    return DeserializeAs(call, type, Arg(call, 1));
}

#undef BODY

} // namespace redirect
} // namespace garrison
