/*
 * Lets the native message codec read and write objects of hot classes. MessagesOf keeps one
 * DomainMessages per domain generation; its resolver turns a class name into a
 * RuntimeMessageClass, which reflects over the class once and then serves reads and writes by
 * member index. Encode and Decode fetch the codec's view through MessageTypeOf and pass the object
 * across as a Value. Property accessors and list methods run as managed code through the domain,
 * so encoding or decoding can execute the game's own code. GetType and GetListItemType work
 * without the cached views.
 */
#include "scripthost/protobuf_compatibility.h"

#include "scripthost/extensible_message_adapter.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace garrison {

namespace {

// These are looked up by name, the two types in the contract image with an empty namespace, so a
// rename in the contract must be repeated here.
constexpr const char* kMemberAttribute = "MessageMemberAttribute";
constexpr const char* kExtensible = "IExtensibleMessage";
constexpr const char* kGetExtensionObject = "GetExtensionObject";

std::string RuntimeName(ScriptDomain& domain, MonoType* type) {
    return domain.TypeOf(mono_class_from_mono_type(type)).FullName();
}

// Reads one field of an attribute object.
template <class T>
T AttributeField(MonoObject* attribute, const char* name) {
    // A field the attribute lacks reads as zero: a missing Number ends as 0 and is refused in Add,
    // a missing option counts as off. The runtime copies raw bytes into value, so T must have the
    // managed field's size, int32_t for an int and uint8_t for a bool.
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(attribute), name);
    T value{};
    if (field != nullptr) mono_field_get_value(attribute, field, &value);
    return value;
}

// A hot message class as the runtime shows it: its numbered properties and public fields, read once.
class RuntimeMessageClass final : public HotMessageClass {
public:
    // Collects the marked members and throws MessageError at the first one that cannot be encoded,
    // so a view that exists is complete. The domain and the type are kept by reference and must
    // outlive it.
    RuntimeMessageClass(ScriptDomain& domain, HotType& type) : domain_(domain), type_(type) {
        MonoClass* attribute = mono_class_from_name(domain.ContractImage(), "", kMemberAttribute);
        if (attribute == nullptr) throw MessageError("this contract has no " + std::string(kMemberAttribute));
        // Bases first, so that a base class's fields come before those of the class deriving from it.
        std::vector<MonoClass*> chain;
        // The runtime enumerates only what a class declares itself, so inherited members are found
        // by walking the parents. For C deriving from B the chain becomes Object, B, C.
        for (MonoClass* k = type.Class(); k != nullptr; k = mono_class_get_parent(k))
            chain.insert(chain.begin(), k);
        for (MonoClass* k : chain) {
            void* iter = nullptr;
            while (MonoProperty* property = mono_class_get_properties(k, &iter)) {
                MonoCustomAttrInfo* attrs = mono_custom_attrs_from_property(k, property);
                MonoObject* attr = attrs ? mono_custom_attrs_get_attr(attrs, attribute) : nullptr;
                // The attribute is a managed object of its own by now; this releases only the
                // native list it was made from.
                if (attrs) mono_custom_attrs_free(attrs);
                if (attr == nullptr) continue;
                Slot slot;
                slot.getter = mono_property_get_get_method(property);
                slot.setter = mono_property_get_set_method(property);
                // The getter supplies both the value and the member's type, so it is required. A
                // missing setter is accepted here and refused only when the member is written.
                if (slot.getter == nullptr)
                    throw MessageError("member " + std::string(mono_property_get_name(property)) + " of " + FullName() +
                                       " cannot be read");
                slot.type = mono_signature_get_return_type(mono_method_signature(slot.getter));
                Add(mono_property_get_name(property), slot, attr);
            }
            // A null iterator starts a new enumeration, this time over the fields.
            iter = nullptr;
            while (MonoClassField* field = mono_class_get_fields(k, &iter)) {
                uint32_t flags = mono_field_get_flags(field);
                // A static field belongs to the class and not to one message.
                if ((flags & MONO_FIELD_ATTR_STATIC) != 0) continue;
                MonoCustomAttrInfo* attrs = mono_custom_attrs_from_field(k, field);
                MonoObject* attr = attrs ? mono_custom_attrs_get_attr(attrs, attribute) : nullptr;
                if (attrs) mono_custom_attrs_free(attrs);
                if (attr == nullptr) continue;
                Slot slot;
                slot.field = field;
                slot.type = mono_field_get_type(field);
                Add(mono_field_get_name(field), slot, attr);
            }
        }
        // The store is reached through the class's GetExtensionObject(bool), whether it implements the contract's
        // interface or inherits the method (from the engine's ExtensibleMessage, say).
        MonoClass* extensible = mono_class_from_name(domain.ContractImage(), "", kExtensible);
        extensible_ = (extensible != nullptr && mono_class_is_assignable_from(extensible, type.Class())) ||
                      type.FindMethod(kGetExtensionObject, 1) != nullptr;
    }

    const std::string& FullName() const override { return type_.FullName(); }
    const std::vector<HotMessageMember>& Members() const override { return members_; }
    Value New() const override { return HotObjectValue(type_.NewConstructed()); }

    // A null reference gives an empty Value. Byte arrays are copied out, embedded messages are
    // wrapped as hot objects, and the rest goes through Plain.
    Value Get(const Value& message, size_t member) const override {
        const Slot& slot = slots_[member];
        MonoObject* value = Read(Instance(message), slot);
        if (value == nullptr) return Value();
        if (slot.bytes) return ToValue(BytesOf(value));
        return slot.message ? HotObjectValue(value) : Plain(value);
    }

    void Set(const Value& message, size_t member, const Value& value) const override {
        const Slot& slot = slots_[member];
        Write(Instance(message), slot, slot.type, value);
    }

    // A null list counts as having no items, whereas At throws MessageError for one, so At is for
    // indexes below this count.
    size_t Count(const Value& message, size_t member) const override {
        MonoObject* list = Read(Instance(message), slots_[member]);
        if (list == nullptr) return 0;
        // The result of get_Count arrives boxed, as value types do from an invoked method, hence
        // the unboxing.
        MonoObject* count = domain_.Invoke(ListMethod(list, "get_Count", 0), list, nullptr);
        return static_cast<size_t>(*static_cast<int32_t*>(mono_object_unbox(count)));
    }

    Value At(const Value& message, size_t member, size_t index) const override {
        const Slot& slot = slots_[member];
        MonoObject* list = Read(Instance(message), slot);
        // The indexer takes a 32-bit int, and a value-type argument is passed as a pointer to it,
        // so the size_t must be narrowed into a variable of the right width first.
        int32_t i = static_cast<int32_t>(index);
        void* args[] = {&i};
        MonoObject* item = domain_.Invoke(ListMethod(list, "get_Item", 1), list, args);
        if (item == nullptr) return Value();
        return slot.message ? HotObjectValue(item) : Plain(item);
    }

    // Goes through the list's own Add, so a property with only a getter can still be filled when
    // the message's constructor made the list. A null list is replaced by a new one, and that does
    // need a field or a setter.
    void Append(const Value& message, size_t member, const Value& item) const override {
        const Slot& slot = slots_[member];
        MonoObject* self = Instance(message);
        MonoObject* list = Read(self, slot);
        if (list == nullptr) {
            // A class whose constructor leaves the list out gets one made here.
            HotType& listType = domain_.TypeOf(mono_class_from_mono_type(slot.type));
            list = listType.NewConstructed();
            // Stored before the item is added, so a member that cannot take the new list fails
            // here and no item is lost in a detached one.
            WriteObject(self, slot, list);
        }
        MonoMethod* add = ListMethod(list, "Add", 1);
        MonoType* elementType = mono_class_get_type(slot.element);
        Box box = Boxed(elementType, item);
        void* args[] = {box.argument};
        domain_.Invoke(add, list, args);
    }

    std::shared_ptr<MessageExtension> Extension(const Value& message, bool create) const override {
        // Classes without a store are answered from the flag set at construction, without making
        // an adaptor.
        if (!extensible_) return nullptr;
        std::shared_ptr<IExtensibleMessage> adaptor =
            ProtobufCompatibility::ConvertCLRInstance(domain_, Instance(message));
        return adaptor ? adaptor->GetExtensionObject(create) : nullptr;
    }

private:
    // How to reach one member: either a getter with an optional setter, or a field, but not both.
    // The slot at index i belongs to members_[i]. For a list, type is the list's own type and
    // element that of its items.
    struct Slot {
        MonoMethod* getter = nullptr;
        MonoMethod* setter = nullptr;
        MonoClassField* field = nullptr;
        MonoType* type = nullptr;
        MonoClass* element = nullptr; // a list's element class
        bool message = false;         // the value (or element) is an embedded message
        bool bytes = false;
    };
    // A managed value to pass: the object itself for classes, a pointer to the unboxed bytes for value types.
    struct Box {
        MonoObject* object = nullptr;
        void* argument = nullptr;
    };

    // Derives a member's encoding from its declared type and the attribute's options. With PosInfo
    // a hot class, List<PosInfo> gets PosInfo as element and message set; byte[] gets bytes set;
    // an int gets neither flag. Both vectors are extended last, so their indexes keep matching.
    void Add(const char* name, Slot slot, MonoObject* attribute) {
        HotMessageMember member;
        member.name = name;
        member.typeName = RuntimeName(domain_, slot.type);
        member.number = static_cast<uint32_t>(AttributeField<int32_t>(attribute, "Number"));
        // The signed value is tested, because the unsigned copy hides a negative one: -1 would
        // pass as 4294967295.
        if (AttributeField<int32_t>(attribute, "Number") <= 0)
            throw MessageError("member " + member.name + " of " + FullName() + ": field number " +
                               std::to_string(AttributeField<int32_t>(attribute, "Number")) + " is out of range");
        if (AttributeField<uint8_t>(attribute, "Required")) member.flags |= message::kRequired;
        if (AttributeField<uint8_t>(attribute, "ZigZag")) member.flags |= message::kZigZag;
        if (AttributeField<uint8_t>(attribute, "Fixed")) member.flags |= message::kFixed;
        if (AttributeField<uint8_t>(attribute, "Packed")) member.flags |= message::kPacked;
        MonoClass* klass = mono_class_from_mono_type(slot.type);
        RuntimeTypeName parsed = ParseRuntimeTypeName(member.typeName);
        // Only a one-dimensional byte array is bytes. This is settled first, because it exempts
        // the array from the list checks that follow.
        slot.bytes = parsed.arrayRank == 1 && parsed.name == "System.Byte";
        MonoClass* valueClass = klass;
        if (parsed.IsList() && !slot.bytes) {
            if (parsed.arrayRank != 0)
                throw MessageError("member " + member.name + " of " + FullName() +
                                   ": a repeated field must be a List<T>, not an array");
            valueClass = ElementOf(klass);
            if (valueClass == nullptr)
                throw MessageError("member " + member.name + " of " + FullName() +
                                   ": a repeated field must be a List<T>");
            slot.element = valueClass;
        }
        // From here on the checks look at the element for a list and at the member's own class
        // otherwise, so a list of enumeration values is marked as an enumeration too.
        member.isEnum = valueClass != nullptr && mono_class_is_enum(valueClass);
        // A member of one of the engine's types (a record, a value type) has no message view among the game's
        // classes: refused here by name, rather than later as a class the domain lacks.
        if (valueClass != nullptr && !member.isEnum && !slot.bytes && valueClass != mono_get_string_class() &&
            domain_.TypeOf(valueClass).IsNative())
            throw MessageError("member " + member.name + " of " + FullName() + ": " +
                               domain_.TypeOf(valueClass).FullName() +
                               " is a type of the engine; a message of the game can embed only its own message "
                               "classes");
        // After the refusals above, a class other than string is one of the game's own messages;
        // enumerations and numbers are value types and stay plain.
        slot.message = !slot.bytes && valueClass != nullptr && !mono_class_is_valuetype(valueClass) &&
                       valueClass != mono_get_string_class();
        members_.push_back(std::move(member));
        slots_.push_back(slot);
    }

    // The T of List<T>, from the list's Add(T).
    MonoClass* ElementOf(MonoClass* list) const {
        // The signature of a constructed generic type already names the real T, so the Add of
        // List<int> yields Int32. Null when the class has no Add with one parameter, which the
        // caller reports as not being a List<T>.
        MonoMethod* add = mono_class_get_method_from_name(list, "Add", 1);
        if (add == nullptr) return nullptr;
        void* iter = nullptr;
        MonoType* parameter = mono_signature_get_params(mono_method_signature(add), &iter);
        return parameter ? mono_class_from_mono_type(parameter) : nullptr;
    }

    // The lookup uses the class of the object at hand. A null list or an absent method becomes a
    // MessageError naming the message class, so callers can pass the result straight to Invoke.
    MonoMethod* ListMethod(MonoObject* list, const char* name, int count) const {
        if (list == nullptr) throw MessageError(FullName() + ": a repeated field's list is null");
        MonoMethod* method = mono_class_get_method_from_name(mono_object_get_class(list), name, count);
        if (method == nullptr) throw MessageError(FullName() + ": a repeated field is no list");
        return method;
    }

    // Turns a null from HotObjectOf into an error, so that the accessors need not check the object
    // themselves.
    static MonoObject* Instance(const Value& message) {
        MonoObject* object = HotObjectOf(message);
        if (object == nullptr) throw MessageError("no message object (null, or of a dropped domain)");
        return object;
    }

    // Both ways yield an object, with value types boxed, so callers treat properties and fields
    // alike.
    MonoObject* Read(MonoObject* self, const Slot& slot) const {
        if (slot.getter) return domain_.Invoke(slot.getter, self, nullptr);
        return mono_field_get_value_object(domain_.RuntimeDomain(), slot.field, self);
    }

    // For reference values only: the runtime takes the object itself as the field's value or the
    // argument, not a pointer to the reference.
    void WriteObject(MonoObject* self, const Slot& slot, MonoObject* value) const {
        if (slot.field) {
            mono_field_set_value(self, slot.field, value);
        } else if (slot.setter) {
            void* args[] = {value};
            domain_.Invoke(slot.setter, self, args);
        } else {
            throw MessageError("a member of " + FullName() + " has no setter");
        }
    }

    // The test for a missing setter precedes the conversion, so a read-only property is refused
    // before a managed object is made for it.
    void Write(MonoObject* self, const Slot& slot, MonoType* type, const Value& value) const {
        if (slot.field == nullptr && slot.setter == nullptr)
            throw MessageError("a member of " + FullName() + " has no setter");
        Box box = Boxed(type, value);
        if (slot.field) {
            mono_field_set_value(self, slot.field, box.argument);
        } else {
            void* args[] = {box.argument};
            domain_.Invoke(slot.setter, self, args);
        }
    }

    // Converts by the declared type and not by what the Value holds. The order of the tests
    // matters: string and byte[] are classes too and must be caught before the last branch, which
    // expects a hot object.
    Box Boxed(MonoType* type, const Value& value) const {
        MonoClass* klass = mono_class_from_mono_type(type);
        Box box;
        if (klass == mono_get_string_class()) {
            // An empty Value is written as empty text rather than as a null string.
            box.object = reinterpret_cast<MonoObject*>(ManagedText(value.IsVoid() ? "" : value.AsString()));
        } else if (mono_class_get_rank(klass) == 1 && mono_class_get_element_class(klass) == mono_get_byte_class()) {
            auto bytes = FromValue<std::vector<uint8_t>>(value);
            MonoArray* array = mono_array_new(domain_.RuntimeDomain(), mono_get_byte_class(), bytes.size());
            // An empty array has no first element to address, so the copy is left out.
            if (!bytes.empty()) std::memcpy(mono_array_addr(array, uint8_t, 0), bytes.data(), bytes.size());
            box.object = reinterpret_cast<MonoObject*>(array);
        } else if (mono_class_is_valuetype(klass)) {
            box.object = ToManaged(value, domain_.TypeOf(klass));
            // The argument points inside the boxed object and is good only while that object
            // lives. The early return keeps the assignment at the end from replacing it with the
            // object itself.
            box.argument = mono_object_unbox(box.object);
            return box;
        } else {
            box.object = HotObjectOf(value);
        }
        box.argument = box.object;
        return box;
    }

    // A number, text or boolean; a hot enumeration's value as its number.
    static Value Plain(MonoObject* value) {
        MonoClass* klass = mono_object_get_class(value);
        // An enumeration leaves as a 64-bit number, so the codec needs no knowledge of the hot
        // type: a member with value 2 becomes the number 2.
        if (!mono_class_is_enum(klass)) return ToValue(value);
        return Value::Number(TypeOf<int64_t>(), EnumNumber(value));
    }

    static std::vector<uint8_t> BytesOf(MonoObject* object) {
        auto* array = reinterpret_cast<MonoArray*>(object);
        size_t n = mono_array_length(array);
        // With length 0 both ends of the range are null, which gives an empty vector without
        // addressing an element.
        const uint8_t* data = n ? mono_array_addr(array, uint8_t, 0) : nullptr;
        return std::vector<uint8_t>(data, data + n);
    }

    ScriptDomain& domain_;
    HotType& type_;
    std::vector<HotMessageMember> members_;
    std::vector<Slot> slots_;
    bool extensible_ = false;
};

// One domain's message classes and views.
struct DomainMessages {
    // The resolver captures this, so the object must stay at one address; AllMessages therefore
    // holds it by pointer. classes is declared before types and so is destroyed after it.
    explicit DomainMessages(ScriptDomain& domain)
        : types([this, &domain](std::string_view name) -> HotMessageClass* {
              HotType* type = domain.FindType(name);
              // Unknown names and engine types resolve to null; only a hot class gets a view,
              // built on first request and reused afterwards.
              if (type == nullptr || !type->IsHot()) return nullptr;
              auto it = classes.find(type);
              if (it == classes.end())
                  it = classes.emplace(type, std::make_unique<RuntimeMessageClass>(domain, *type)).first;
              return it->second.get();
          }) {}
    std::map<const HotType*, std::unique_ptr<RuntimeMessageClass>> classes;
    HotMessageTypes types;
};

std::mutex& MessagesLock() {
    static std::mutex lock;
    return lock;
}
std::map<uint32_t, std::unique_ptr<DomainMessages>>& AllMessages() {
    static std::map<uint32_t, std::unique_ptr<DomainMessages>> all;
    return all;
}

DomainMessages& MessagesOf(ScriptDomain& domain) {
    std::lock_guard lock(MessagesLock());
    auto& all = AllMessages();
    // The views of dropped domains go with them.
    for (auto it = all.begin(); it != all.end();)
        it = ScriptDomain::Find(it->first) == nullptr && it->first != domain.Generation() ? all.erase(it) : ++it;
    // The calling domain's generation is exempt from the sweep above, so it keeps its views even
    // when Find does not return it. References into another domain's entry end once that domain is
    // dropped and swept.
    auto& entry = all[domain.Generation()];
    if (!entry) entry = std::make_unique<DomainMessages>(domain);
    return *entry;
}

// A property's definition text, its type written as in source with full names: "System.Collections.Generic.
// List<GameData.PosInfo> path".
std::string DefinitionText(ScriptDomain& domain, MonoType* type, const char* name) {
    RuntimeTypeName parsed = ParseRuntimeTypeName(RuntimeName(domain, type));
    // A std::function, because the lambda calls itself for nested arguments. The runtime's List`1
    // with argument GameData.PosInfo loses the part from the backtick on and is written as
    // List<GameData.PosInfo>.
    std::function<std::string(const RuntimeTypeName&)> write = [&](const RuntimeTypeName& t) {
        std::string out = t.name;
        if (auto tick = out.find('`'); tick != std::string::npos) out.resize(tick);
        if (!t.arguments.empty()) {
            out += '<';
            for (size_t i = 0; i < t.arguments.size(); ++i)
                out += (i ? "," : "") + write(t.arguments[i]);
            out += '>';
        }
        for (int i = 0; i < t.arrayRank; ++i)
            out += "[]";
        return out;
    };
    return write(parsed) + " " + name;
}

} // namespace

// A new adaptor is made at each call, so two calls for one object return different pointers.
std::shared_ptr<IExtensibleMessage> ProtobufCompatibility::ConvertCLRInstance(ScriptDomain& domain, MonoObject* item) {
    if (item == nullptr || !HotObject::TypeOf(item).IsHot()) return nullptr;
    return std::make_shared<ExtensibleMessageAdapter::Adaptor>(domain, item);
}

HotType* ProtobufCompatibility::GetType(ScriptDomain& domain, MonoObject* obj) {
    return obj ? &domain.TypeOf(mono_object_get_class(obj)) : nullptr;
}

HotType* ProtobufCompatibility::GetType(ScriptDomain& domain, const IExtensibleMessage& adaptor) {
    // The interface does not expose the managed object, only this adaptor class does. Another
    // implementation, or an adaptor without an object, gives null.
    auto* held = dynamic_cast<const ExtensibleMessageAdapter::Adaptor*>(&adaptor);
    MonoObject* instance = held ? held->ILInstance() : nullptr;
    return instance ? &domain.TypeOf(mono_object_get_class(instance)) : nullptr;
}

HotType* ProtobufCompatibility::GetListItemType(ScriptDomain& domain, MonoProperty* member) {
    if (member == nullptr) return nullptr;
    MonoMethod* getter = mono_property_get_get_method(member);
    if (getter == nullptr) return nullptr;
    std::string text = DefinitionText(domain, mono_signature_get_return_type(mono_method_signature(getter)),
                                      mono_property_get_name(member));
    // For "System.Collections.Generic.List<GameData.PosInfo> path" the cut is
    // "<GameData.PosInfo>", and trimming the brackets leaves "GameData.PosInfo", the name looked
    // up in the domain.
    size_t first = text.find('<'), last = text.rfind('>');
    if (first == std::string::npos || last == std::string::npos || last < first) return nullptr;
    std::string name = text.substr(first, last - first + 1);
    while (!name.empty() && (name.front() == '<' || name.front() == '>'))
        name.erase(name.begin());
    while (!name.empty() && (name.back() == '<' || name.back() == '>'))
        name.pop_back();
    if (name.empty()) return nullptr;
    HotType* type = domain.FindType(name);
    // A property that is not generic gave null above; a named element class that the domain lacks
    // is an error instead.
    if (type == nullptr)
        Fail(FailureKind::KeyNotFound, "The given key '" + name + "' was not present in the dictionary.");
    return type;
}

// The full name is what the resolver in DomainMessages looks up. The reference belongs to the
// domain's entry in AllMessages and must not be kept beyond the domain.
const MessageType& ProtobufCompatibility::MessageTypeOf(ScriptDomain& domain, const HotType& type) {
    return MessagesOf(domain).types.Of(type.FullName());
}

std::string ProtobufCompatibility::Encode(ScriptDomain& domain, MonoObject* message) {
    if (message == nullptr) throw MessageError("cannot write a null message");
    // The object's actual class decides, so an instance of a derived class is written with its
    // derived members as well.
    HotType& type = domain.TypeOf(mono_object_get_class(message));
    return EncodeMessage(MessageTypeOf(domain, type), HotObjectValue(message));
}

// The encoded bytes do not name their message class, so the caller has to supply it.
MonoObject* ProtobufCompatibility::Decode(ScriptDomain& domain, const HotType& type, std::string_view bytes) {
    return HotObjectOf(DecodeMessage(MessageTypeOf(domain, type), bytes));
}

} // namespace garrison
