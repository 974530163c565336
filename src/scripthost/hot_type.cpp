/*
 * Describes managed classes to the host through Mono: their names, bases, methods, fields and
 * construction, and the native object bound to an instance. The HotType constructor settles the
 * name and whether the class is native or hot, while methods, fields and parameter types are read
 * on first use under once flags and then kept. Lookups climb the base chain through
 * ScriptDomain::TypeOf, and the methods they find go through Remember, so a type holds one
 * HotMethod for a MonoMethod. HotObject starts from an instance and finds its domain first.
 */
#include "scripthost/hot_type.h"

#include "engine/reflect.h"
#include "scripthost/managed_error.h"
#include "scripthost/script_domain.h"
#include "scripthost/wrapper_cache.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <algorithm>
#include <stdexcept>

namespace garrison {
namespace {

// The runtime's reflection name: "Ns.Outer+Inner"; a generic instance as the runtime's Type.FullName gives it.
std::string NameOf(MonoClass* klass) {
    MonoType* type = mono_class_get_type(klass);
    // A name composed from namespace and class would lose the type arguments of a generic
    // instance, so FullName is asked through reflection. A missing getter, a null answer or a
    // raised exception falls through to the composed name below.
    if (mono_type_get_type(type) == MONO_TYPE_GENERICINST) {
        MonoObject* reflected = reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), type));
        MonoProperty* property = mono_class_get_property_from_name(mono_object_get_class(reflected), "FullName");
        MonoMethod* getter = property ? mono_property_get_get_method(property) : nullptr;
        MonoObject* raised = nullptr;
        MonoObject* text = getter ? mono_runtime_invoke(getter, reflected, nullptr, &raised) : nullptr;
        if (text != nullptr && raised == nullptr) {
            char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(text));
            std::string result = utf8;
            mono_free(utf8);
            return result;
        }
    }
    // The recursion brings in the namespace from the outermost class: for Inner in Outer in Ns it
    // gives "Ns.Outer", then adds "+Inner".
    if (MonoClass* outer = mono_class_get_nesting_type(klass)) return NameOf(outer) + "+" + mono_class_get_name(klass);
    std::string nameSpace = mono_class_get_namespace(klass);
    return nameSpace.empty() ? mono_class_get_name(klass) : nameSpace + "." + mono_class_get_name(klass);
}

// The reflected type of a contract class: its full name with nested classes written with dots.
const TypeInfo* ReflectedTypeNamed(std::string name) {
    // "GameData.Outer+Inner" is looked up as "GameData.Outer.Inner".
    std::replace(name.begin(), name.end(), '+', '.');
    return TypeInfo::Find(name);
}

bool IsStaticField(MonoClassField* field) {
    return (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0;
}

} // namespace

HotType::HotType(ScriptDomain& domain, MonoClass* klass) : domain_(&domain), class_(klass), fullName_(NameOf(klass)) {
    MonoImage* image = mono_class_get_image(klass);
    isNative_ = image == domain.ContractImage();
    isHot_ = image == domain.GameImage() && image != nullptr;
    if (isNative_) {
        native_ = ReflectedTypeNamed(fullName_);
    } else if (isHot_ && domain.BehaviourType() != nullptr) {
        // Only a class whose nearest native base is the behaviour base stands on an adapter: one deriving from
        // another native class (a Text, say) would be a native object the adapter is not.
        for (MonoClass* base = mono_class_get_parent(klass); base; base = mono_class_get_parent(base)) {
            // This test has to come before the image test that ends the loop: a behaviour base
            // lying in the contract image would otherwise stop the walk before native_ is set.
            if (base == domain.BehaviourType()->Class()) {
                native_ = TypeInfo::Find("HotBehaviourAdapter");
                break;
            }
            if (mono_class_get_image(base) == domain.ContractImage()) break;
        }
    }
}

HotType* HotType::Base() const {
    if (domain_->IsDropped()) throw DomainDropped("the script domain was dropped");
    MonoClass* parent = mono_class_get_parent(class_);
    return parent ? &domain_->TypeOf(parent) : nullptr;
}

bool HotType::IsEnum() const {
    return mono_class_is_enum(class_);
}
bool HotType::IsValueType() const {
    return mono_class_is_valuetype(class_);
}
bool HotType::IsInterface() const {
    return (mono_class_get_flags(class_) & MONO_TYPE_ATTR_INTERFACE) != 0;
}
bool HotType::IsGeneric() const {
    // Goes by the backtick of the arity mark, so a class nested in a generic one, as in
    // "Outer`1+Inner", counts as generic too.
    return fullName_.find('`') != std::string::npos;
}

bool HotType::DerivesFrom(const HotType& base) const {
    // Interfaces are not on the parent chain, so they answer false even when asked about
    // themselves. Any other type derives from itself, because the walk starts at class_.
    if (base.IsInterface()) return false;
    for (MonoClass* k = class_; k; k = mono_class_get_parent(k))
        if (k == base.class_) return true;
    return false;
}

HotMethod* HotType::Remember(MonoMethod* method) const {
    // The lock covers search and append together, so two threads cannot add the same method twice.
    // Growth may move the unique_ptrs, but the HotMethod addresses already handed out stay put.
    std::lock_guard lock(methodsLock_);
    for (auto& known : methods_)
        if (known->Method() == method) return known.get();
    methods_.push_back(std::make_unique<HotMethod>(const_cast<HotType&>(*this), method));
    return methods_.back().get();
}

std::span<HotMethod* const> HotType::DeclaredMethods() const {
    std::call_once(methodsOnce_, [this] {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(class_, &iterator))
            declared_.push_back(Remember(method));
    });
    return declared_;
}

HotMethod* HotType::FindMethod(std::string_view name, int parameterCount) const {
    if (domain_->IsDropped()) throw DomainDropped("the script domain was dropped");
    // The runtime takes a terminated C string, which a string_view does not promise.
    std::string wanted(name);
    for (const HotType* type = this; type; type = type->Base()) {
        // The nearest class with a match wins. That class remembers the method, so the HotMethod's
        // owner is the type it was found on and not the one first asked.
        if (MonoMethod* method = mono_class_get_method_from_name(type->class_, wanted.c_str(), parameterCount))
            return type->Remember(method);
    }
    return nullptr;
}

HotMethod* HotType::FindMethod(std::string_view name, std::span<HotType* const> parameterTypes) const {
    if (domain_->IsDropped()) throw DomainDropped("the script domain was dropped");
    for (const HotType* type = this; type; type = type->Base()) {
        for (HotMethod* method : type->DeclaredMethods()) {
            // The equal counts checked here are what let the loop below use one index for both
            // lists.
            if (method->Name() != name || method->ParameterCount() != static_cast<int>(parameterTypes.size())) continue;
            std::span<HotType* const> own = method->ParameterTypes();
            // Parameter types match by HotType address, with no conversions: a search for (Object)
            // does not find an overload taking (String). A null entry fails the match.
            bool same = true;
            for (size_t i = 0; i < own.size() && same; ++i)
                same = parameterTypes[i] != nullptr && own[i] == parameterTypes[i];
            if (same) return method;
        }
    }
    return nullptr;
}

void HotType::BuildFields() const {
    std::vector<const HotType*> chain;
    // Collected upwards and then reversed, so base fields come first: for hot classes C : B, B's
    // fields precede C's. The climb ends at the first class that is not hot, whose fields are left
    // out.
    for (const HotType* type = this; type && type->isHot_; type = type->Base())
        chain.push_back(type);
    std::reverse(chain.begin(), chain.end());
    for (const HotType* type : chain) {
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(type->class_, &iterator)) {
            if (IsStaticField(field)) continue;
            uint32_t flags = mono_field_get_flags(field);
            HotField entry;
            entry.name = mono_field_get_name(field);
            entry.field = field;
            entry.declaredType = &domain_->TypeOf(mono_class_from_mono_type(mono_field_get_type(field)));
            entry.isPublic = (flags & MONO_FIELD_ATTR_FIELD_ACCESS_MASK) == MONO_FIELD_ATTR_PUBLIC;
            if (MonoCustomAttrInfo* attributes = mono_custom_attrs_from_field(type->class_, field)) {
                for (int i = 0; i < attributes->num_attrs; ++i)
                    entry.attributeNames.push_back(NameOf(mono_method_get_class(attributes->attrs[i].ctor)));
                // Mono may answer from its own cache, and such a list must not be freed here.
                if (!attributes->cached) mono_custom_attrs_free(attributes);
            }
            // In metadata NonSerialized is a field flag and not a stored attribute, so the loop
            // above does not meet it. Adding the name lets readers of attributeNames treat it like
            // the others.
            if (flags & MONO_FIELD_ATTR_NOT_SERIALIZED) entry.attributeNames.push_back("System.NonSerializedAttribute");
            fields_.push_back(std::move(entry));
        }
    }
}

std::span<const HotField> HotType::Fields() const {
    if (domain_->IsDropped()) throw DomainDropped("the script domain was dropped");
    std::call_once(fieldsOnce_, [this] { BuildFields(); });
    return fields_;
}

const HotField* HotType::FindField(std::string_view name) const {
    // Base fields come first, so when a base and a derived class both declare the name, the base's
    // entry is the one found.
    for (const HotField& field : Fields())
        if (field.name == name) return &field;
    return nullptr;
}

MonoObject* HotType::NewUninitialised() const {
    if (domain_->IsDropped()) throw DomainDropped("the script domain was dropped");
    MonoObject* object = mono_object_new(domain_->RuntimeDomain(), class_);
    if (object == nullptr) throw ManagedError::Make("System", "TypeLoadException", fullName_ + " cannot be made");
    return object;
}

MonoObject* HotType::NewConstructed() const {
    // Allocation comes first because the constructor runs on an existing object. This call also
    // makes the check for a dropped domain.
    MonoObject* object = NewUninitialised();
    MonoMethod* constructor = mono_class_get_method_from_name(class_, ".ctor", 0);
    // Access is a small number inside the flag word, not a bit of its own, so it is masked out and
    // compared whole.
    bool isPublic = constructor != nullptr && (mono_method_get_flags(constructor, nullptr) &
                                               MONO_METHOD_ATTR_ACCESS_MASK) == MONO_METHOD_ATTR_PUBLIC;
    if (!isPublic) {
        if (IsValueType()) return object; // a value type's default needs no constructor
        throw ManagedError::Make("System", "MissingMethodException",
                                 fullName_ + " has no public parameterless constructor");
    }
    domain_->Invoke(constructor, object, nullptr);
    return object;
}

MonoReflectionType* HotType::ReflectionType() const {
    return mono_type_get_object(domain_->RuntimeDomain(), mono_class_get_type(class_));
}

HotMethod::HotMethod(HotType& owner, MonoMethod* method)
    : owner_(&owner), method_(method), name_(mono_method_get_name(method)) {
    // Reads what needs no other type. Parameter types wait for ParameterTypes, which calls TypeOf
    // on further classes.
    MonoMethodSignature* signature = mono_method_signature(method);
    parameterCount_ = static_cast<int>(mono_signature_get_param_count(signature));
    isStatic_ = (mono_method_get_flags(method, nullptr) & MONO_METHOD_ATTR_STATIC) != 0;
}

std::span<HotType* const> HotMethod::ParameterTypes() const {
    std::call_once(typesOnce_, [this] {
        ScriptDomain& domain = owner_->Domain();
        MonoMethodSignature* signature = mono_method_signature(method_);
        void* iterator = nullptr;
        while (MonoType* type = mono_signature_get_params(signature, &iterator))
            parameters_.push_back(&domain.TypeOf(mono_class_from_mono_type(type)));
        // Generic arguments come from the runtime's reflection of the method: there is no direct query.
        MonoReflectionMethod* reflected = mono_method_get_object(domain.RuntimeDomain(), method_, nullptr);
        MonoClass* reflectedClass =
            reflected ? mono_object_get_class(reinterpret_cast<MonoObject*>(reflected)) : nullptr;
        MonoMethod* arguments = nullptr;
        // Climbs from the reflected object's concrete class until some class on the chain answers
        // the lookup by name.
        for (MonoClass* k = reflectedClass; k && !arguments; k = mono_class_get_parent(k))
            arguments = mono_class_get_method_from_name(k, "GetGenericArguments", 0);
        if (arguments == nullptr) return;
        MonoObject* raised = nullptr;
        MonoObject* own = reinterpret_cast<MonoObject*>(reflected);
        // The method found may be a base declaration, so the virtual lookup picks this object's
        // override, with the found one as fallback.
        MonoMethod* virtualOne = mono_object_get_virtual_method(own, arguments);
        auto* array = reinterpret_cast<MonoArray*>(
            mono_runtime_invoke(virtualOne ? virtualOne : arguments, own, nullptr, &raised));
        // Leaving here keeps the parameters_ already filled and generics_ empty. The once flag is
        // still set, so there is no second attempt.
        if (raised != nullptr || array == nullptr) return;
        for (uintptr_t i = 0; i < mono_array_length(array); ++i) {
            auto* type = mono_array_get(array, MonoReflectionType*, i);
            generics_.push_back(&domain.TypeOf(mono_class_from_mono_type(mono_reflection_type_get_type(type))));
        }
    });
    return parameters_;
}

std::span<HotType* const> HotMethod::GenericArguments() const {
    // Called for its side effect: one once block fills both parameters_ and generics_, and without
    // it a first call would return an empty span.
    ParameterTypes();
    return generics_;
}

namespace {
ScriptDomain& DomainOf(MonoObject* object) {
    // Null has to be caught first, as the next line reads the object's domain.
    if (object == nullptr) throw HandleError("a null hot object");
    ScriptDomain* domain = ScriptDomain::Of(mono_object_get_domain(object));
    if (domain == nullptr) throw DomainDropped("a hot object of a dropped script domain");
    return *domain;
}
} // namespace

HotType& HotObject::TypeOf(MonoObject* object) {
    return DomainOf(object).TypeOf(mono_object_get_class(object));
}

Object* HotObject::NativeCounterpart(MonoObject* object) {
    // Null is an answer here, unlike in TypeOf, and an object without a cell gives null too. A
    // dropped domain still throws from DomainOf.
    if (object == nullptr) return nullptr;
    WrapperCell* cell = DomainOf(object).Wrappers().CellOf(object);
    return cell ? cell->value.AsObject() : nullptr;
}

void HotObject::SetNativeCounterpart(MonoObject* object, Object* native) {
    // Binds in the wrapper cache of the object's own domain, the same one NativeCounterpart reads.
    DomainOf(object).Wrappers().Bind(object, Value::OfObject(native));
}

} // namespace garrison
