#include "scripthost/deserialize_handler.h"

#include "engine/layers.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "scripthost/hot_behaviour_adapter.h"
#include "scripthost/hot_component_helper.h"
#include "scripthost/hot_type.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"
#include "scripthost/serialize_field_tool.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <charconv>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace garrison {
namespace {

ScriptDomain& CurrentDomain() {
    ScriptDomain* domain = ScriptDomain::Current();
    if (domain == nullptr) throw std::logic_error("stored field records are read with no script domain");
    return *domain;
}

HotType* Resolve(const std::string& name) {
    if (name.empty()) return nullptr;
    return SerializeFieldTool::GetTypeByFullName(CurrentDomain(), name);
}

// Boxes `v` into `type` (or by its own type).
MonoObject* Box(const Value& v, HotType* type) {
    if (v.IsVoid()) return nullptr;
    return type ? ToManaged(v, *type) : ToManaged(v);
}

// Stores `value` in slot `i` of `array`, whose elements are of `element`.
void SetElement(MonoArray* array, MonoClass* element, uintptr_t i, MonoObject* value) {
    if (mono_class_is_valuetype(element)) {
        if (value == nullptr) return;
        int size = mono_class_array_element_size(element);
        std::memcpy(mono_array_addr_with_size(array, size, i), mono_object_unbox(value), static_cast<size_t>(size));
    } else {
        mono_array_setref(array, i, value);
    }
}

MonoObject* ParseArray(SerializeFieldInfo& record, HotType* target) {
    ScriptDomain& domain = CurrentDomain();
    MonoClass* element = nullptr;
    if (target != nullptr && mono_class_get_rank(target->Class()) > 0)
        element = mono_class_get_element_class(target->Class());
    if (element == nullptr) {
        HotType* named = domain.FindType(record.unitTypeFullName);
        element = named ? named->Class() : mono_get_object_class();
    }
    HotType& elementType = domain.TypeOf(element);
    MonoArray* array = mono_array_new(domain.RuntimeDomain(), element, record.list.size());
    for (size_t i = 0; i < record.list.size(); ++i) {
        SerializeFieldInfo& item = *record.list[i];
        item.parent = &record;
        DeserializeHandler::Parsed v = DeserializeHandler::Parse(item, &elementType);
        SetElement(array, element, i, v.object);
    }
    return reinterpret_cast<MonoObject*>(array);
}

MonoObject* ParseList(SerializeFieldInfo& record, HotType* target) {
    ScriptDomain& domain = CurrentDomain();
    HotType* listType = target != nullptr && target->FullName().rfind(SerializeFieldTool::LisName, 0) == 0
                            ? target
                            : Resolve(record.typeFullName);
    if (listType == nullptr) return nullptr;
    MonoObject* list = listType->NewConstructed();
    HotMethod* add = listType->FindMethod("Add", 1);
    if (add == nullptr) throw std::logic_error(listType->FullName() + " has no Add");
    HotType* elementType = add->ParameterTypes().empty() ? nullptr : add->ParameterTypes()[0];
    for (auto& item : record.list) {
        item->parent = &record;
        DeserializeHandler::Parsed v = DeserializeHandler::Parse(*item, elementType);
        void* args[] = {v.object != nullptr && elementType && elementType->IsValueType() ? mono_object_unbox(v.object)
                                                                                         : v.object};
        domain.Invoke(add->Method(), list, args);
    }
    return list;
}

MonoClassField* FieldNamed(MonoClass* klass, const std::string& name) {
    for (MonoClass* k = klass; k != nullptr; k = mono_class_get_parent(k)) {
        if (MonoClassField* field = mono_class_get_field_from_name(k, name.c_str()))
            if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) == 0) return field;
    }
    return nullptr;
}

MonoObject* ParseClass(SerializeFieldInfo& record, HotType* target) {
    ScriptDomain& domain = CurrentDomain();
    HotType* type = Resolve(record.typeFullName);
    if (type == nullptr || (target != nullptr && type != target && !type->DerivesFrom(*target))) type = target;
    if (type == nullptr) return nullptr;
    MonoObject* instance = type->NewConstructed();
    for (auto& member : record.list) {
        member->parent = &record;
        MonoClassField* field = FieldNamed(type->Class(), member->name);
        if (field == nullptr) continue; // the class no longer has it
        HotType& declared = domain.TypeOf(mono_class_from_mono_type(mono_field_get_type(field)));
        DeserializeHandler::Parsed v = DeserializeHandler::Parse(*member, &declared);
        if (v.skip) continue;
        if (declared.IsValueType()) {
            if (v.object != nullptr) mono_field_set_value(instance, field, mono_object_unbox(v.object));
        } else {
            mono_field_set_value(instance, field, v.object);
        }
    }
    return instance;
}

// A hot enumeration's value from its text: a number, else the constant of that name, else 0.
MonoObject* HotEnum(const HotType& type, const std::string& text) {
    int64_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    bool isNumber = !text.empty() && error == std::errc() && end == text.data() + text.size() && number >= INT32_MIN &&
                    number <= INT32_MAX;
    MonoDomain* domain = type.Domain().RuntimeDomain();
    if (!isNumber) {
        number = 0;
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(type.Class(), &iterator)) {
            if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) == 0 || text != mono_field_get_name(field))
                continue;
            if (MonoObject* constant = mono_field_get_value_object(domain, field, nullptr)) return constant;
        }
    }
    int64_t bytes = number; // little-endian: the low bytes serve every underlying width
    return mono_value_box(domain, type.Class(), &bytes);
}

// A native enumeration's value: member names (case-sensitive), numbers, or flag names joined by ",".
Value NativeEnum(const TypeInfo& type, const std::string& text) {
    int64_t total = 0;
    size_t at = 0;
    do {
        size_t comma = text.find(',', at);
        std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        size_t b = part.find_first_not_of(' '), e = part.find_last_not_of(' ');
        part = b == std::string::npos ? std::string() : part.substr(b, e - b + 1);
        int64_t number = 0;
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), number);
        if (!part.empty() && error == std::errc() && end == part.data() + part.size()) {
            total |= number;
        } else if (const EnumConstant* constant = type.FindConstant(part)) {
            total |= constant->value;
        } else {
            throw std::invalid_argument("\"" + text + "\" names no member of " + type.FullName());
        }
        at = comma == std::string::npos ? std::string::npos : comma + 1;
    } while (at != std::string::npos);
    return Value::Number(type, total);
}

MonoObject* ParseEnum(SerializeFieldInfo& record, HotType* target) {
    std::string name = record.typeFullName;
    std::replace(name.begin(), name.end(), '/', '+');
    ScriptDomain& domain = CurrentDomain();
    HotType* type = target != nullptr && target->IsEnum() ? target : domain.FindType(name);
    if (type == nullptr) type = domain.RuntimeType(name);
    if (type == nullptr || !type->IsEnum()) return nullptr;
    if (type->IsHot()) return HotEnum(*type, record.value);
    if (const TypeInfo* native = type->Native()) return ToManaged(NativeEnum(*native, record.value), *type);
    return HotEnum(*type, record.value); // an enumeration of the runtime's own library: numbers and names
}

DeserializeHandler::Parsed ParseEngineObject(SerializeFieldInfo& record, HotType* target) {
    Object* object = record.resObject.Alive();
    if (object == nullptr) return {nullptr, true};
    // Scenes and templates refer to objects by path, so a reference to a component arrives as its scene
    // object: the component is the first one there of the declared type (for a hot class, its adapter's).
    HotType* declared = target ? target : Resolve(record.typeFullName);
    if (auto* holder = dynamic_cast<SceneObject*>(object); holder && declared) {
        if (declared->IsHot()) {
            Value hot = Extensions::_GetComponent(*holder, declared);
            return {HotObjectOf(hot), hot.IsVoid()};
        }
        const TypeInfo* native = declared->Native();
        if (native && native != &ClassType<SceneObject>() && native->IsA(ClassType<Component>())) {
            Handle<Component> component = holder->GetComponent(*native);
            if (!component) return {nullptr, true};
            object = component.Raw();
        }
    }
    if (auto* adapter = dynamic_cast<HotBehaviourAdapter*>(object);
        adapter && &object->Type() == &ClassType<HotBehaviourAdapter>()) {
        // A hot behaviour's adapter crosses to managed code as its hot object, at the top level and inside
        // lists alike (a list of hot behaviours holds hot objects).
        adapter->EnsureBound();
        MonoObject* hot = HotObjectOf(adapter->ILInstance());
        return {hot, hot == nullptr};
    }
    return {Box(Value::OfObject(object), target), false};
}

// The boxed value of a contract value type made from its native value.
template <class T>
MonoObject* Struct(const T& value, HotType* target) {
    Value v = ToValue(value);
    return target ? ToManaged(v, *target) : ToManaged(v);
}

} // namespace

DeserializeHandler::Parsed DeserializeHandler::Parse(SerializeFieldInfo& record, HotType* target) {
    Parsed parsed;
    switch (record.fieldType) {
    case FieldTypeEnum::Array:
        parsed = {ParseArray(record, target), false};
        break;
    case FieldTypeEnum::List:
        parsed = {ParseList(record, target), false};
        break;
    case FieldTypeEnum::Class:
        parsed = {ParseClass(record, target), false};
        break;
    default:
        parsed = ParseBasicUnit(record, target);
        break;
    }
    // A record that no longer fits the declared type (stored for another one) leaves the field as it is rather
    // than putting a value of the wrong type into it.
    if (target != nullptr && parsed.object != nullptr &&
        mono_object_isinst(parsed.object, target->Class()) == nullptr) {
        Log::Warning("stored value of {} is a {}, not a {}: skipped", record.name,
                     mono_class_get_name(mono_object_get_class(parsed.object)), target->FullName());
        return {nullptr, true};
    }
    return parsed;
}

DeserializeHandler::Parsed DeserializeHandler::ParseBasicUnit(SerializeFieldInfo& record, HotType* target) {
    const Vector4& p = record.vectorValue;
    switch (record.fieldType) {
    case FieldTypeEnum::Enum:
        return {ParseEnum(record, target), false};
    case FieldTypeEnum::EngineObject:
        return ParseEngineObject(record, target);
    case FieldTypeEnum::Color:
        return {Struct(record.colorValue, target), false};
    case FieldTypeEnum::Vector2:
        return {Struct(Vector2(p.x, p.y), target), false};
    case FieldTypeEnum::Vector3:
        return {Struct(Vector3(p.x, p.y, p.z), target), false};
    case FieldTypeEnum::Vector4:
        return {Struct(p, target), false};
    case FieldTypeEnum::Rect:
        return {Struct(record.rectValue, target), false};
    case FieldTypeEnum::LayerMask:
        return {Struct(LayerMask{record.layerMaskValue}, target), false};
    case FieldTypeEnum::Char: {
        Value text = SerializeFieldTool::ParseBasicUnit(record);
        if (text.IsNull()) return {};
        MonoString* managed = ManagedText(text.AsString());
        if (mono_string_length(managed) != 1)
            throw std::invalid_argument("\"" + text.AsString() + "\" is not one character");
        return {Box(ToValue<uint16_t>(*mono_string_chars(managed)), target), false};
    }
    default: {
        Value v = SerializeFieldTool::ParseBasicUnit(record);
        if (v.IsNull()) return {};
        return {Box(v, target), false};
    }
    }
}

void DeserializeHandler::WriteField(MonoObject* object, const HotField& field, MonoObject* value) {
    if (field.declaredType->IsValueType()) {
        if (value != nullptr) mono_field_set_value(object, field.field, mono_object_unbox(value));
    } else {
        mono_field_set_value(object, field.field, value);
    }
}

void DeserializeHandler::CopyField(MonoObject* from, MonoObject* to, const HotField& field) {
    MonoObject* value = mono_field_get_value_object(mono_object_get_domain(from), field.field, from);
    WriteField(to, field, value);
}

} // namespace garrison
