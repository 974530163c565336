#include "scripthost/bindings/redirect_reading.h"

#include "engine/component.h"
#include "engine/object.h"
#include "scripthost/hot_behaviour_adapter.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"
#include "scripthost/wrapper_cache.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

namespace garrison::redirect {

MonoObject* Arg(const RedirectCall& call, size_t index) {
    if (index >= call.args.size())
        Fail(FailureKind::Argument, "the redirected call has " + std::to_string(call.args.size()) +
                                        " arguments; its body reads argument " + std::to_string(index + 1));
    return call.args[index];
}

bool IsHotInstance(MonoObject* object) {
    return object != nullptr && HotObject::TypeOf(object).IsHot();
}

Object* LiveNative(MonoObject* object) {
    Object* native = HotObject::NativeCounterpart(object);
    return native != nullptr && native->IsAlive() ? native : nullptr;
}

HotBehaviourAdapter* AdapterOf(MonoObject* hotObject) {
    return LiveNativeAs<HotBehaviourAdapter>(hotObject);
}

bool IsTypeObject(MonoObject* object) {
    // System.Type is the runtime library's, the same class in every domain.
    static MonoClass* const typeClass = mono_class_from_name(mono_get_corlib(), "System", "Type");
    return object != nullptr && mono_object_isinst(object, typeClass) != nullptr;
}

HotType& TypeArgument(ScriptDomain& domain, MonoObject* typeObject) {
    if (!IsTypeObject(typeObject)) Fail(FailureKind::NullReference, "the type argument is not a type object");
    MonoType* type = mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(typeObject));
    HotType& asked = domain.TypeOf(mono_class_from_mono_type(type));
    HotType* loaded = domain.FindType(asked.FullName());
    if (loaded == nullptr) Fail(FailureKind::KeyNotFound, asked.FullName() + " is not a loaded type");
    return *loaded;
}

HotType* GenericArgument(const RedirectCall& call) {
    return call.genericArgs.empty() ? nullptr : call.genericArgs.front();
}

std::optional<std::string> TextArgument(MonoObject* object) {
    if (object == nullptr || mono_object_get_class(object) != mono_get_string_class()) return std::nullopt;
    return NativeText(reinterpret_cast<MonoString*>(object));
}

bool FlagArgument(MonoObject* object) {
    MonoClass* klass = object ? mono_object_get_class(object) : nullptr;
    if (klass == mono_get_int32_class()) return *static_cast<int32_t*>(mono_object_unbox(object)) == 1;
    if (klass == mono_get_boolean_class()) return *static_cast<uint8_t*>(mono_object_unbox(object)) == 1;
    if (klass == mono_get_int64_class()) return *static_cast<int64_t*>(mono_object_unbox(object)) == 1;
    Fail(FailureKind::InvalidCast, "the flag argument is not an integer");
}

float FloatArgument(MonoObject* object) {
    if (object == nullptr || mono_object_get_class(object) != mono_get_single_class())
        Fail(FailureKind::InvalidCast, "the time argument is not a 32-bit float");
    return *static_cast<float*>(mono_object_unbox(object));
}

MonoObject* Boxed(bool value) {
    uint8_t b = value ? 1 : 0;
    return mono_value_box(mono_domain_get(), mono_get_boolean_class(), &b);
}

MonoObject* Boxed(int32_t value) {
    return mono_value_box(mono_domain_get(), mono_get_int32_class(), &value);
}

MonoObject* Managed(const Value& value) {
    if (value.IsVoid() || value.IsNull()) return nullptr;
    return ToManaged(value);
}

MonoObject* Managed(const Handle<Component>& component) {
    if (!component) return nullptr;
    return ToManaged(Value::OfHandle(component));
}

MonoObject* ArrayOf(HotType& element, std::span<const Value> items) {
    return ArrayOf(element.Class(), items);
}

MonoObject* ArrayOf(MonoClass* element, std::span<const Value> items) {
    MonoArray* array = mono_array_new(mono_domain_get(), element, items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        MonoObject* item = Managed(items[i]);
        // Storing into an array is not type-checked here, and a bound adapter crosses as its hot object, which
        // is no instance of the adapter's class: refuse what the array's type cannot hold.
        if (item != nullptr && mono_object_isinst(item, element) == nullptr)
            Fail(FailureKind::InvalidCast,
                 "a " + HotObject::TypeOf(item).FullName() + " is not a " + std::string(mono_class_get_name(element)));
        mono_array_setref(array, i, item);
    }
    return reinterpret_cast<MonoObject*>(array);
}

MonoObject* CallByName(ScriptDomain& domain, MonoObject* self, const char* name, std::span<MonoObject*> args) {
    HotType& type = HotObject::TypeOf(self);
    HotMethod* method = type.FindMethod(name, static_cast<int>(args.size()));
    if (method == nullptr)
        Fail(FailureKind::Argument,
             type.FullName() + " has no method " + name + " of " + std::to_string(args.size()) + " parameters");
    std::vector<void*> raw(args.begin(), args.end());
    return domain.Invoke(method->Method(), self, raw.empty() ? nullptr : raw.data());
}

Value WrappedValue(ScriptDomain& domain, MonoObject* object) {
    if (object == nullptr) return {};
    WrapperCell* cell = domain.Wrappers().CellOf(object);
    return cell ? cell->value : Value();
}

} // namespace garrison::redirect
