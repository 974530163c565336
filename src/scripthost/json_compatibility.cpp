/*
 * Converts between JSON text and managed objects by giving the generic mapper a reflected view of
 * one script domain. JsonOf finds or makes the domain's DomainJson, whose finders turn type names
 * into RuntimeJsonClass views for hot classes or into engine type records. Those views read and
 * write members through Mono, while RuntimeCollections handles lists, arrays and dictionaries.
 * Both share one ClassNames table, which has to learn a class before the collections can find it
 * by name, so the entry points teach it the root class and each view teaches it its members'
 * classes. Values cross the border through Pass on the way in and Read on the way out.
 */
#include "scripthost/json_compatibility.h"

#include "engine/json_mapping.h"
#include "scripthost/hot_json.h"
#include "scripthost/hot_type.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace garrison {

namespace {

// Parsing the name and printing it again gives the same spelling that Find gets from
// RuntimeTypeName::Text, so both sides use equal keys.
std::string NameKey(ScriptDomain& domain, MonoClass* klass) {
    return ParseRuntimeTypeName(domain.TypeOf(klass).FullName()).Text();
}

// The classes of the domain by the names the views use, filled as members are read.
class ClassNames {
public:
    explicit ClassNames(ScriptDomain& domain) : domain_(domain) {}

    void Learn(MonoClass* klass) {
        if (klass == nullptr) return;
        std::string key = NameKey(domain_, klass);
        // The class is entered before its parts are visited, which ends the recursion for types
        // that refer to themselves and for repeated ones. A list of dictionaries from string to
        // int enters the list, then the dictionary from the list's Add, then string and int from
        // the dictionary's Add.
        if (!byName_.emplace(key, klass).second) return;
        if (mono_class_get_rank(klass) > 0) Learn(mono_class_get_element_class(klass));
        // The arguments of a list or dictionary, from its Add.
        if (MonoMethod* add =
                domain_.TypeOf(klass).IsGeneric() ? mono_class_get_method_from_name(klass, "Add", -1) : nullptr) {
            void* iter = nullptr;
            while (MonoType* p = mono_signature_get_params(mono_method_signature(add), &iter))
                Learn(mono_class_from_mono_type(p));
        }
    }

    // Knows only classes that Learn has seen; any other name is an error, not a null result.
    MonoClass* Find(const RuntimeTypeName& name) const {
        auto it = byName_.find(name.Text());
        if (it == byName_.end()) throw JsonMappingError("no managed class " + name.Text() + " is known");
        return it->second;
    }

private:
    ScriptDomain& domain_;
    std::map<std::string, MonoClass*> byName_;
};

// A managed value of `klass` to pass to a method or field: an object, or a pointer to a value type's bytes.
struct Passed {
    MonoObject* object = nullptr;
    // In the form Mono expects for an argument: the object itself for a reference type, a pointer
    // to the unboxed bytes for a value type. In the second case it points into the box held in
    // object.
    void* argument = nullptr;
};

// The target class picks the form, not the value: text for a string, a box for a value type, and
// otherwise the hot object itself or a wrapper. A void or null value becomes a null string.
Passed Pass(ScriptDomain& domain, MonoClass* klass, const Value& value) {
    Passed out;
    if (klass == mono_get_string_class()) {
        out.object =
            value.IsVoid() || value.IsNull() ? nullptr : reinterpret_cast<MonoObject*>(ManagedText(value.AsString()));
    } else if (mono_class_is_valuetype(klass)) {
        out.object = ToManaged(value, domain.TypeOf(klass));
        out.argument = mono_object_unbox(out.object);
        return out;
    } else if (IsHotObject(value)) {
        out.object = HotObjectOf(value);
    } else {
        // A record of the engine (or, for an object member, any scalar): its managed wrapper.
        out.object = ToManaged(value);
        // Mono's field store does not check the type of the object it is given, so a mismatch has
        // to be stopped here.
        if (out.object != nullptr && mono_object_isinst(out.object, klass) == nullptr)
            throw JsonMappingError(std::string("a ") + mono_class_get_name(mono_object_get_class(out.object)) +
                                   " cannot be stored as a " + mono_class_get_name(klass));
    }
    out.argument = out.object;
    return out;
}

// A managed value as the mapper reads it: numbers, texts and booleans by value, enumerations as their number,
// everything else as the object itself.
Value Read(MonoObject* value) {
    if (value == nullptr) return Value();
    MonoClass* klass = mono_object_get_class(value);
    // An enumeration is a value type too, so this test has to come before the next one.
    if (mono_class_is_enum(klass)) return Value::Number(TypeOf<int64_t>(), EnumNumber(value));
    if (mono_class_is_valuetype(klass) || klass == mono_get_string_class()) return ToValue(value);
    if (HotObject::TypeOf(value).IsNative()) return ToValue(value); // a wrapped native record
    return HotObjectValue(value);
}

// The count is the number of parameters and selects among overloads. A null object or an absent
// method becomes a JsonMappingError, so callers can use the result without a test.
MonoMethod* MethodOf(MonoObject* object, const char* name, int count) {
    if (object == nullptr) throw JsonMappingError(std::string("no collection to call ") + name + " on");
    MonoMethod* method = mono_class_get_method_from_name(mono_object_get_class(object), name, count);
    if (method == nullptr) throw JsonMappingError(std::string("a collection without ") + name);
    return method;
}

// Mono hands out parameters one at a time, so index 1 takes two steps of the iterator. The result
// is null when the method has fewer parameters.
MonoClass* ParameterClass(MonoMethod* method, int index) {
    void* iter = nullptr;
    MonoType* p = nullptr;
    for (int i = 0; i <= index; ++i)
        p = mono_signature_get_params(mono_method_signature(method), &iter);
    return p ? mono_class_from_mono_type(p) : nullptr;
}

// The mapper's view of one hot class. Members are listed once, in the constructor, and from then
// on are addressed by their index, which is the same in members_ and slots_.
class RuntimeJsonClass final : public HotJsonClass {
public:
    RuntimeJsonClass(ScriptDomain& domain, HotType& type, ClassNames& names) : domain_(domain), type_(type) {
        // An enumeration has no data members; its names are looked up by FindConstant.
        if (type.IsEnum()) return;
        std::vector<MonoClass*> chain;
        // Inserting at the front puts the base classes first: for B derived from A the chain is
        // Object, A, B, so A's members precede B's.
        for (MonoClass* k = type.Class(); k != nullptr; k = mono_class_get_parent(k))
            chain.insert(chain.begin(), k);
        // Declaration order: an auto-property sits where its backing field does; other properties follow their
        // class's fields. Properties without a public getter and setter (derived values) are no data.
        for (MonoClass* k : chain) {
            // Properties already handled at their backing field, kept per class so that the second
            // loop does not list them again.
            std::vector<std::string> placed;
            void* iter = nullptr;
            while (MonoClassField* field = mono_class_get_fields(k, &iter)) {
                uint32_t flags = mono_field_get_flags(field);
                if (flags & MONO_FIELD_ATTR_STATIC) continue;
                std::string_view name = mono_field_get_name(field);
                constexpr std::string_view kBacking = ">k__BackingField";
                if (name.size() > kBacking.size() + 1 && name.front() == '<' && name.ends_with(kBacking)) {
                    // For "<Level>k__BackingField" the length is 22 and the suffix with its '>' is
                    // 16, so 5 characters from index 1 give "Level".
                    std::string property(name.substr(1, name.size() - kBacking.size() - 1));
                    if (MonoProperty* p = mono_class_get_property_from_name(k, property.c_str())) AddProperty(names, p);
                    placed.push_back(std::move(property));
                } else if ((flags & MONO_FIELD_ATTR_FIELD_ACCESS_MASK) == MONO_FIELD_ATTR_PUBLIC) {
                    // Only public fields are data; a private field counts only when it backs a
                    // property that AddProperty accepts.
                    Add(names, mono_field_get_name(field), mono_field_get_type(field), {.field = field});
                }
            }
            iter = nullptr;
            while (MonoProperty* property = mono_class_get_properties(k, &iter))
                if (std::find(placed.begin(), placed.end(), mono_property_get_name(property)) == placed.end())
                    AddProperty(names, property);
        }
    }

    const std::string& FullName() const override { return type_.FullName(); }
    bool IsEnum() const override { return type_.IsEnum(); }

    // The constants of an enumeration are its static fields, so the instance field holding the
    // number is skipped. Names must match exactly, case included. With Low = 1 and High = 5,
    // "High" sets value to 5 and returns true; an unknown name returns false and leaves value
    // untouched.
    bool FindConstant(std::string_view name, int64_t& value) const override {
        void* iter = nullptr;
        while (MonoClassField* field = mono_class_get_fields(type_.Class(), &iter)) {
            if (!(mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) || name != mono_field_get_name(field)) continue;
            MonoObject* boxed = mono_field_get_value_object(domain_.RuntimeDomain(), field, nullptr);
            Value v = Read(boxed);
            value = v.IsVoid() ? 0 : FromValue<int64_t>(v);
            return true;
        }
        return false;
    }

    const std::vector<HotJsonMember>& Members() const override { return members_; }
    Value New() const override { return HotObjectValue(type_.NewConstructed()); }

    Value Get(const Value& object, size_t member) const override {
        const Slot& slot = slots_[member];
        MonoObject* self = Self(object);
        // A slot has either a getter and setter or a field, so a missing getter means the field is
        // read directly.
        if (slot.getter) return Read(domain_.Invoke(slot.getter, self, nullptr));
        return Read(mono_field_get_value_object(domain_.RuntimeDomain(), slot.field, self));
    }

    void Set(const Value& object, size_t member, const Value& value) const override {
        const Slot& slot = slots_[member];
        MonoObject* self = Self(object);
        Passed passed = Pass(domain_, slot.klass, value);
        if (slot.field) {
            // A field store takes the same kind of pointer as a method argument: bytes for a value
            // type, the object for a reference type.
            mono_field_set_value(self, slot.field, passed.argument);
        } else {
            void* args[] = {passed.argument};
            domain_.Invoke(slot.setter, self, args);
        }
    }

private:
    struct Slot {
        MonoMethod* getter = nullptr;
        MonoMethod* setter = nullptr;
        MonoClassField* field = nullptr;
        // The member's class, filled in by Add; Set needs it to choose how the value is passed.
        MonoClass* klass = nullptr;
    };

    // Turns a non-public accessor into null, so that AddProperty treats a property with a private
    // setter like one without a setter.
    static MonoMethod* Public(MonoMethod* method) {
        if (method == nullptr) return nullptr;
        uint32_t access = mono_method_get_flags(method, nullptr) & MONO_METHOD_ATTR_ACCESS_MASK;
        return access == MONO_METHOD_ATTR_PUBLIC ? method : nullptr;
    }

    void AddProperty(ClassNames& names, MonoProperty* property) {
        Slot slot{.getter = Public(mono_property_get_get_method(property)),
                  .setter = Public(mono_property_get_set_method(property))};
        if (slot.getter == nullptr || slot.setter == nullptr) return;
        MonoMethodSignature* signature = mono_method_signature(slot.getter);
        if (mono_signature_get_param_count(signature) != 0) return; // an indexer
        if (mono_method_get_flags(slot.getter, nullptr) & MONO_METHOD_ATTR_STATIC) return;
        Add(names, mono_property_get_name(property), mono_signature_get_return_type(signature), slot);
    }

    void Add(ClassNames& names, const char* name, MonoType* type, Slot slot) {
        slot.klass = mono_class_from_mono_type(type);
        // The mapper later asks for the member's type by name, so a list or dictionary class has
        // to be known to the collections by then.
        names.Learn(slot.klass);
        HotJsonMember member;
        member.name = name;
        member.typeName = domain_.TypeOf(slot.klass).FullName();
        member.readable = slot.field != nullptr || slot.getter != nullptr;
        member.writable = slot.field != nullptr || slot.setter != nullptr;
        members_.push_back(std::move(member));
        // Pushed together with members_; the two vectors must keep the same length and order,
        // since Get and Set index slots_ with a position in Members().
        slots_.push_back(slot);
    }

    MonoObject* Self(const Value& object) const {
        MonoObject* self = HotObjectOf(object);
        if (self == nullptr) throw JsonMappingError("no " + FullName() + " object");
        return self;
    }

    ScriptDomain& domain_;
    HotType& type_;
    std::vector<HotJsonMember> members_;
    std::vector<Slot> slots_;
};

class RuntimeCollections final : public HotJsonCollections {
public:
    RuntimeCollections(ScriptDomain& domain, ClassNames& names) : domain_(domain), names_(names) {}

    // For an array type the result is a growable list of the element, because an array's length
    // must be known when it is made. FinishList turns it into the array.
    Value NewList(const RuntimeTypeName& type) override {
        MonoClass* list = ListClass(type);
        return HotObjectValue(domain_.TypeOf(list).NewConstructed());
    }
    Value FinishList(const RuntimeTypeName& type, const Value& filled) override {
        // A real list is already the result. For a string array, the filled list of strings goes
        // through ToArray, which gives an array of exactly the appended length.
        if (type.arrayRank == 0) return filled;
        MonoObject* list = HotObjectOf(filled);
        return HotObjectValue(domain_.Invoke(MethodOf(list, "ToArray", 0), list, nullptr));
    }
    size_t Count(const Value& list) override {
        MonoObject* object = HotObjectOf(list);
        // Arrays have no public get_Count, so their length is read directly. A null list falls
        // through to MethodOf, which throws.
        if (object && mono_class_get_rank(mono_object_get_class(object)) == 1)
            return mono_array_length(reinterpret_cast<MonoArray*>(object));
        MonoObject* count = domain_.Invoke(MethodOf(object, "get_Count", 0), object, nullptr);
        return static_cast<size_t>(*static_cast<int32_t*>(mono_object_unbox(count)));
    }
    Value At(const Value& list, size_t index) override {
        MonoObject* object = HotObjectOf(list);
        int32_t i = static_cast<int32_t>(index);
        void* args[] = {&i};
        MonoClass* klass = object ? mono_object_get_class(object) : nullptr;
        // The runtime gives each array class a Get method, while lists have an indexer; both take
        // one int index.
        const char* getter = klass && mono_class_get_rank(klass) == 1 ? "Get" : "get_Item";
        return Read(domain_.Invoke(MethodOf(object, getter, 1), object, args));
    }
    void Append(const Value& list, const Value& item) override {
        MonoObject* object = HotObjectOf(list);
        MonoMethod* add = MethodOf(object, "Add", 1);
        // The parameter of Add tells whether the item goes as bytes or as an object.
        Passed passed = Pass(domain_, ParameterClass(add, 0), item);
        void* args[] = {passed.argument};
        domain_.Invoke(add, object, args);
    }
    Value NewMap(const RuntimeTypeName& type) override {
        return HotObjectValue(domain_.TypeOf(names_.Find(type)).NewConstructed());
    }
    // Copies the keys into an array of the key type, taken from the first parameter of Add, and
    // reads them back one by one, so no managed enumerator is needed. For two string keys it makes
    // a string array of length 2, calls CopyTo with start 0, then Get with 0 and 1. An empty map
    // gives an empty vector.
    std::vector<Value> Keys(const Value& map) override {
        MonoObject* object = HotObjectOf(map);
        MonoClass* keyClass = ParameterClass(MethodOf(object, "Add", 2), 0);
        MonoObject* keys = domain_.Invoke(MethodOf(object, "get_Keys", 0), object, nullptr);
        size_t n = Count(HotObjectValue(keys));
        MonoArray* array = mono_array_new(domain_.RuntimeDomain(), keyClass, n);
        int32_t start = 0;
        void* args[] = {array, &start};
        domain_.Invoke(MethodOf(keys, "CopyTo", 2), keys, args);
        std::vector<Value> out;
        MonoMethod* get = MethodOf(reinterpret_cast<MonoObject*>(array), "Get", 1);
        for (int32_t i = 0; i < static_cast<int32_t>(n); ++i) {
            void* at[] = {&i};
            out.push_back(Read(domain_.Invoke(get, reinterpret_cast<MonoObject*>(array), at)));
        }
        return out;
    }
    Value Lookup(const Value& map, const Value& key) override {
        MonoObject* object = HotObjectOf(map);
        // A dictionary's indexer raises an error for an absent key, so the key should be one that
        // Keys returned.
        MonoMethod* get = MethodOf(object, "get_Item", 1);
        Passed k = Pass(domain_, ParameterClass(get, 0), key);
        void* args[] = {k.argument};
        return Read(domain_.Invoke(get, object, args));
    }
    void Put(const Value& map, const Value& key, const Value& item) override {
        MonoObject* object = HotObjectOf(map);
        // The indexer replaces the item of a key that is already present, where Add would raise an
        // error; for a repeated key the last item wins.
        MonoMethod* set = MethodOf(object, "set_Item", 2);
        Passed k = Pass(domain_, ParameterClass(set, 0), key);
        Passed v = Pass(domain_, ParameterClass(set, 1), item);
        void* args[] = {k.argument, v.argument};
        domain_.Invoke(set, object, args);
    }

private:
    // An array is filled as a list of its element.
    MonoClass* ListClass(const RuntimeTypeName& type) {
        if (type.arrayRank == 0) return names_.Find(type);
        // Taking one off the rank names the element: rank 1 of string looks up string itself and
        // makes a list of strings. The element is known because Learn enters an array's element
        // class along with the array.
        MonoClass* element = names_.Find(RuntimeTypeName{type.name, type.arguments, type.arrayRank - 1});
        MonoClass* definition = mono_class_from_name(mono_get_corlib(), "System.Collections.Generic", "List`1");
        MonoClass* list = InstantiateGeneric(definition, std::span<MonoClass* const>(&element, 1));
        if (list == nullptr) throw JsonMappingError("cannot make a list for " + type.Text());
        return list;
    }

    ScriptDomain& domain_;
    ClassNames& names_;
};

// All JSON state of one domain. The order of the fields matters: collections and types are built
// with references to what stands above them. The finders capture this, so the object must stay at
// its address, which the unique_ptr in JsonOf ensures.
struct DomainJson {
    explicit DomainJson(ScriptDomain& domain)
        : names(domain), collections(domain, names),
          types(HotJsonTypes::Finders{
                    .hotClass = [this, &domain](std::string_view name) -> HotJsonClass* {
                        HotType* type = domain.FindType(name);
                        if (type == nullptr || !type->IsHot()) return nullptr;
                        auto it = classes.find(type);
                        // Each view is built on first request and then reused. Building one only
                        // learns names and never asks for another view, so classes that contain
                        // each other do not recurse here. The unique_ptr keeps the returned
                        // pointer valid as the map grows.
                        if (it == classes.end())
                            it = classes.emplace(type, std::make_unique<RuntimeJsonClass>(domain, *type, names)).first;
                        return it->second.get();
                    },
                    .nativeType = [&domain](std::string_view name) -> const TypeInfo* {
                        HotType* type = domain.FindType(name);
                        return type && type->IsNative() ? type->Native() : nullptr;
                    }},
                collections) {}
    ClassNames names;
    RuntimeCollections collections;
    std::map<const HotType*, std::unique_ptr<RuntimeJsonClass>> classes;
    HotJsonTypes types;
};

std::mutex& JsonLock() {
    static std::mutex lock;
    return lock;
}

DomainJson& JsonOf(ScriptDomain& domain) {
    static std::map<uint32_t, std::unique_ptr<DomainJson>> all;
    std::lock_guard lock(JsonLock());
    // Drops the state of domains that are gone before looking up this one, whose own entry is kept
    // even if Find does not know it. Keys are generation numbers, so a reloaded domain with a new
    // generation starts with empty tables.
    for (auto it = all.begin(); it != all.end();)
        it = ScriptDomain::Find(it->first) == nullptr && it->first != domain.Generation() ? all.erase(it) : ++it;
    auto& entry = all[domain.Generation()];
    if (!entry) entry = std::make_unique<DomainJson>(domain);
    return *entry;
}

} // namespace

MonoObject* JsonCompatibility::ToObject(ScriptDomain& domain, HotType& type, std::string_view text) {
    DomainJson& json = JsonOf(domain);
    // The root class is nobody's member, so no view would teach it to the table; a list or array
    // as root could not be made without this.
    json.names.Learn(type.Class());
    Value value = JsonToObject(json.types.Of(type.FullName()), text);
    if (IsHotObject(value)) return HotObjectOf(value);
    // Anything but a hot object, such as a number or an engine record, still has to become a
    // managed object of the requested type.
    return ToManaged(value, type);
}

std::string JsonCompatibility::ToJson(ScriptDomain& domain, MonoObject* object, bool pretty) {
    if (object == nullptr) return "null";
    DomainJson& json = JsonOf(domain);
    // The object's own class decides which members are written, not a type declared by the caller.
    MonoClass* klass = mono_object_get_class(object);
    json.names.Learn(klass);
    return JsonFromObject(json.types.Of(domain.TypeOf(klass).FullName()), Read(object), pretty);
}

} // namespace garrison
