/*
 * Turns the fields of a hot class into SerializeFieldInfo records, merges them with records stored
 * earlier, and converts the text of basic kinds. The upper half works on plain facts and records;
 * the lower half gathers those facts from Mono types and reads values out of managed objects. A
 * refresh enters at CompareNewSerialzeFieldInfo, which builds one record tree per stored field and
 * hands them to Reconcile, where an old record survives if IsSame accepts its shape.
 * GetFieldTypeEnum decides the kind of a type for both halves, and a PrototypeMaker supplies
 * sample elements so that collections can be compared by element type.
 */
#include "scripthost/serialize_field_tool.h"

#include "engine/layers.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <regex>
#include <stdexcept>

namespace garrison {
namespace {

// True when the first occurrence of `pattern` in `text` is at its very end.
bool FirstOccurrenceEnds(std::string_view text, std::string_view pattern) {
    size_t at = text.find(pattern);
    return at != std::string_view::npos && at + pattern.size() == text.size();
}

// Strips the whole run of brackets at the end, so "System.Int32[]" gives "System.Int32". A name
// made of brackets alone gives an empty string.
std::string TrimTrailingBrackets(std::string_view name) {
    size_t end = name.find_last_not_of("[]");
    return std::string(end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1));
}

std::string_view TrimSpaces(std::string_view text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

struct PrimitiveKind {
    std::string_view fullName;
    FieldTypeEnum kind;
};
// A primitive without a row here, such as System.SByte, has no stored kind, and GetFieldTypeEnum
// throws for it.
constexpr PrimitiveKind kPrimitiveKinds[] = {
    {"System.Single", FieldTypeEnum::Float}, {"System.Boolean", FieldTypeEnum::Bool},
    {"System.Int32", FieldTypeEnum::Int},    {"System.UInt32", FieldTypeEnum::Uint},
    {"System.Int16", FieldTypeEnum::Short},  {"System.UInt16", FieldTypeEnum::Ushort},
    {"System.Byte", FieldTypeEnum::Byte},    {"System.Double", FieldTypeEnum::Double},
    {"System.Int64", FieldTypeEnum::Long},   {"System.UInt64", FieldTypeEnum::Ulong},
    {"System.Char", FieldTypeEnum::Char},
};
// The whole full name has to match, so a type named Color inside a namespace is not taken for the
// engine's value type.
constexpr PrimitiveKind kEngineValueKinds[] = {
    {"Color", FieldTypeEnum::Color},     {"Vector2", FieldTypeEnum::Vector2}, {"Vector3", FieldTypeEnum::Vector3},
    {"Vector4", FieldTypeEnum::Vector4}, {"Rect", FieldTypeEnum::Rect},       {"LayerMask", FieldTypeEnum::LayerMask},
};

std::optional<FieldTypeEnum> KindByName(std::span<const PrimitiveKind> table, std::string_view fullName) {
    for (const PrimitiveKind& row : table)
        if (row.fullName == fullName) return row.kind;
    return std::nullopt;
}

// An array of arrays or of lists gets no element name, and IsStored turns down a collection that
// lacks one. "Game.Item[]" gives the element "Game.Item".
FieldKind ArrayKind(const FieldTypeFacts& type) {
    if (FirstOccurrenceEnds(type.fullName, "[][]") ||
        type.fullName.find(SerializeFieldTool::LisName) != std::string::npos)
        return {FieldTypeEnum::Array, std::nullopt};
    return {FieldTypeEnum::Array, TrimTrailingBrackets(type.fullName)};
}

FieldKind ListKind(const FieldTypeFacts& type) {
    const std::string& name = type.fullName;
    // The list name has to open the full name. Where it only appears further in, say as an
    // argument of another generic type, the type counts as a class.
    if (name.rfind(SerializeFieldTool::LisName, 0) != 0) return {FieldTypeEnum::Class, std::nullopt};
    if (FirstOccurrenceEnds(name, "[]")) return {FieldTypeEnum::Array, std::nullopt};
    // The element stands between "[[" and the comma before its assembly. In "[[Game.Item, Game"
    // the pattern cannot cross the space, so it takes "[[Game.Item," and the trimming below leaves
    // "Game.Item".
    static const std::regex kElement(R"(\[\[\S+,)");
    std::smatch match;
    if (!std::regex_search(name, match, kElement)) return {FieldTypeEnum::List, std::nullopt};
    std::string element = match.str();
    size_t begin = element.find_first_not_of("[,");
    size_t end = element.find_last_not_of("[,");
    element = begin == std::string::npos ? std::string() : element.substr(begin, end - begin + 1);
    // A list of lists keeps its kind but gives no element name, which keeps the field out of the
    // stored set.
    if (element.find(SerializeFieldTool::LisName) != std::string::npos) return {FieldTypeEnum::List, std::nullopt};
    return {FieldTypeEnum::List, element};
}

// ---- Numbers ----

[[noreturn]] void NotANumber(std::string_view text, std::string_view what) {
    throw std::invalid_argument(fmt::format("\"{}\" is not {}", text, what));
}

double ParseReal(std::string_view text) {
    std::string_view t = TrimSpaces(text);
    // std::from_chars accepts neither leading spaces nor a plus sign, so both are removed before
    // it runs.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0;
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The number has to use up the whole trimmed text: "12abc" is refused, not read as 12.
    if (t.empty() || error != std::errc() || end != t.data() + t.size()) NotANumber(text, "a number");
    return v;
}

// An integer text is taken as it is, so no digit is lost; a decimal text gives its integer part.
template <class I>
I ParseExactInteger(std::string_view text) {
    std::string_view t = TrimSpaces(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    I whole = 0;
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), whole);
    // Using every character means the text was a plain integer. An overflow then throws at once,
    // because the detour through a double below could round a large 64-bit number.
    if (!t.empty() && end == t.data() + t.size()) {
        if (error == std::errc()) return whole;
        if (error == std::errc::result_out_of_range)
            throw std::out_of_range(fmt::format("{} does not fit the field's integer kind", text));
    }
    // Decimal text lands here, so "3.7" gives 3 and "-3.7" gives -3. So does "-1" for an unsigned
    // kind, which from_chars refuses outright; it becomes -1.0 and fails the range test.
    double real = std::trunc(ParseReal(text));
    // The upper bound is excluded and equals 2 to the power of `digits`, 2147483648 for int32_t. A
    // double holds that power exactly, while the largest 64-bit value would be rounded. Infinity
    // and NaN have to go first, since casting them to an integer is undefined.
    if (!std::isfinite(real) || real < static_cast<double>(std::numeric_limits<I>::min()) ||
        real >= std::ldexp(1.0, std::numeric_limits<I>::digits))
        throw std::out_of_range(fmt::format("{} does not fit the field's integer kind", text));
    return static_cast<I>(real);
}

bool ParseBoolean(const SerializeFieldInfo& info) {
    // A null boolean reads as false, unlike the number kinds, for which ParseBasicUnit throws.
    if (info.valueIsNull) return false;
    std::string_view t = TrimSpaces(info.value);
    auto equalsIgnoringCase = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    // Case is ignored because FillValue writes both "True" and "false". Any other text, the empty
    // one included, throws.
    if (equalsIgnoringCase(t, "true")) return true;
    if (equalsIgnoringCase(t, "false")) return false;
    NotANumber(info.value, "a boolean");
}

} // namespace

// The order of the tests matters. Arrays go first because the full name of an array of lists also
// contains the list name, and the class kind comes last as what remains when no other test
// matched. A primitive without a table row is logged and throws.
FieldKind SerializeFieldTool::GetFieldTypeEnum(const FieldTypeFacts& type) {
    if (type.isArray) return ArrayKind(type);
    if (type.fullName.find(LisName) != std::string::npos) return ListKind(type);
    if (type.isPrimitive) {
        if (auto kind = KindByName(kPrimitiveKinds, type.fullName)) return {*kind, std::nullopt};
        Log::Error("{}", type.fullName);
        throw std::logic_error("stored fields of type " + type.fullName + " are not supported");
    }
    if (auto kind = KindByName(kEngineValueKinds, type.fullName)) return {*kind, std::nullopt};
    if (type.baseFullName == kEnumBaseTypeName) return {FieldTypeEnum::Enum, std::nullopt};
    if (type.fullName == kStringTypeName) return {FieldTypeEnum::String, std::nullopt};
    return {type.derivesFromEngineObject ? FieldTypeEnum::EngineObject : FieldTypeEnum::Class, std::nullopt};
}

// Decides from the facts alone whether a field gets a record. Only the first attribute counts, so
// a marker placed second has no effect here.
bool SerializeFieldTool::IsStored(const StoredFieldFacts& field) {
    const FieldTypeEnum kind = field.kind.kind;
    const bool collection = kind == FieldTypeEnum::List || kind == FieldTypeEnum::Array;
    // The marker lets a non-public field in, but its type must still be storable: a collection
    // needs a known element type, and a class has to be hot or serializable.
    if (field.firstAttribute == kStoredFieldMarker) {
        if (collection) return field.kind.elementTypeName.has_value();
        if (kind == FieldTypeEnum::Class) return field.typeIsHotClass || field.typeIsSerializable;
        return true;
    }
    if (field.firstAttribute == kNotSerializedMarker || field.firstAttribute == kHideInEditorMarker) return false;
    if (!field.isPublic) return false;
    if (collection) return field.kind.elementTypeName.has_value();
    // Without the marker, being hot is not enough for a class: it must be serializable and its
    // name must not start with the platform's root namespace.
    if (kind == FieldTypeEnum::Class)
        return field.typeIsSerializable && field.typeFullName.rfind(kPlatformRootNamespace, 0) != 0;
    return true;
}

bool SerializeFieldTool::IsNumber(FieldTypeEnum t) {
    // Relies on the numbering of FieldTypeEnum: Int to Ulong is 2 to 9, which takes in Byte and
    // Double. Bool is 1 and stays out, so Float needs its own test.
    return t == FieldTypeEnum::Float || (t >= FieldTypeEnum::Int && t <= FieldTypeEnum::Ulong);
}

bool SerializeFieldTool::IsVector(FieldTypeEnum t) {
    return t == FieldTypeEnum::Vector2 || t == FieldTypeEnum::Vector3 || t == FieldTypeEnum::Vector4;
}

// Tells whether the value in `stored` can be kept for the field that `fresh` describes. It
// compares shape and type, not values, and sets `parent` on the stored members it visits.
bool SerializeFieldTool::IsSame(const SerializeFieldInfo& fresh, SerializeFieldInfo& stored,
                                const PrototypeMaker& prototype) {
    const FieldTypeEnum kind = fresh.fieldType;
    if (static_cast<int>(kind) < 0 || static_cast<int>(kind) >= kFieldTypeCount) return false;
    // Number kinds may replace one another because their values are kept as text. A Float record
    // holding "1.5" survives a change of the field to Int, and ParseBasicUnit then reads it as 1.
    if (IsNumber(kind)) return IsNumber(stored.fieldType);
    // Vector kinds share `vectorValue`, so a change from Vector3 to Vector2 keeps the record.
    if (IsVector(kind)) return IsVector(stored.fieldType);
    switch (kind) {
    case FieldTypeEnum::Enum: {
        // Nested types can be spelled with a slash or a plus sign. The fresh name is brought to
        // the plus form, so "Game.Unit/State" matches a stored "Game.Unit+State".
        std::string freshName = fresh.typeFullName;
        std::replace(freshName.begin(), freshName.end(), '/', '+');
        return stored.fieldType == FieldTypeEnum::Enum && stored.typeFullName == freshName;
    }
    case FieldTypeEnum::EngineObject:
        return stored.fieldType == FieldTypeEnum::EngineObject && stored.typeFullName == fresh.typeFullName;
    case FieldTypeEnum::Class: {
        // Members are matched by name, so their order may differ, but adding, removing or renaming
        // one makes the whole class value count as different.
        if (stored.fieldType != FieldTypeEnum::Class || stored.list.size() != fresh.list.size()) return false;
        for (const auto& member : fresh.list) {
            auto match = std::find_if(stored.list.begin(), stored.list.end(),
                                      [&](const auto& s) { return s && s->name == member->name; });
            if (match == stored.list.end()) return false;
            SerializeFieldInfo& storedMember = **match;
            // The link has to be set before the recursion, because the ancestor test on deeper
            // levels climbs through it.
            storedMember.parent = &stored;
            // A member of a type that encloses it: the structure refers to itself, and nothing below can differ.
            if (stored.HasAncestorOfType(storedMember.typeFullName)) return true;
            if (!IsSame(*member, storedMember, prototype)) return false;
        }
        return true;
    }
    case FieldTypeEnum::List:
    case FieldTypeEnum::Array: {
        if (stored.fieldType != FieldTypeEnum::List && stored.fieldType != FieldTypeEnum::Array) return false;
        // Element types are compared through one sample each, so an empty collection can be judged
        // too, and a list may turn into an array or back. The samples get the collection as parent
        // so that the ancestor test sees the enclosing types. PrototypeMaker takes a mutable
        // parent, hence the cast.
        auto freshElement = prototype(fresh.unitTypeFullName, const_cast<SerializeFieldInfo*>(&fresh));
        auto storedElement = prototype(stored.unitTypeFullName, &stored);
        return freshElement && storedElement && IsSame(*freshElement, *storedElement, prototype);
    }
    default:
        // Bool, String, Char, Color, LayerMask and Rect have no substitute: the kind must be
        // equal.
        return stored.fieldType == kind;
    }
}

// Gives a stored record the current types while leaving its name, parent and values alone.
// Reconcile calls it after IsSame has accepted the pair, so what is kept under the new kind can
// still be read.
void SerializeFieldTool::SynchronizedProperty(const SerializeFieldInfo& source, SerializeFieldInfo& destination,
                                              const PrototypeMaker& prototype) {
    // The old kind is saved before it is overwritten, since it tells how the contents of `list`
    // are to be read.
    const FieldTypeEnum was = destination.fieldType;
    destination.typeFullName = source.typeFullName;
    destination.unitTypeFullName = source.unitTypeFullName;
    destination.fieldType = source.fieldType;
    if ((was == FieldTypeEnum::List || was == FieldTypeEnum::Array) && !destination.list.empty()) {
        // One sample serves all stored elements. If a list of Float becomes an array of Int, each
        // element turns into an Int record and keeps its text.
        auto element = prototype(source.unitTypeFullName, const_cast<SerializeFieldInfo*>(&source));
        if (!element) return;
        for (auto& stored : destination.list)
            if (stored) SynchronizedProperty(*element, *stored, prototype);
    } else if (was == FieldTypeEnum::Class) {
        for (auto& stored : destination.list) {
            if (!stored) continue;
            // A stored member without a counterpart of the same name is left as it is.
            auto match = std::find_if(source.list.begin(), source.list.end(),
                                      [&](const auto& s) { return s && s->name == stored->name; });
            if (match != source.list.end()) SynchronizedProperty(**match, *stored, prototype);
        }
    }
}

// Merges by name: a stored record that still fits replaces the fresh one, and other fields keep
// their fresh record. Records taken over are removed from `old`, so on return it holds those that
// found no use, unless it was empty from the start.
SerializeFieldList SerializeFieldTool::Reconcile(SerializeFieldList fresh, SerializeFieldList& old,
                                                 const PrototypeMaker& prototype) {
    if (old.empty()) return fresh;
    std::vector<std::string> classOrder;
    classOrder.reserve(fresh.size());
    for (const auto& record : fresh)
        classOrder.push_back(record->name);

    SerializeFieldList result;
    // Running backwards lets the loop erase entry i without moving the entries still to be
    // visited.
    for (size_t i = fresh.size(); i-- > 0;) {
        auto stored =
            std::find_if(old.begin(), old.end(), [&](const auto& o) { return o && o->name == fresh[i]->name; });
        if (stored == old.end() || !IsSame(*fresh[i], **stored, prototype)) continue;
        SynchronizedProperty(*fresh[i], **stored, prototype);
        // The stored object itself moves over, not a copy, so other holders of the shared pointer
        // keep seeing the live record. It must be pushed before the erase, which invalidates the
        // iterator.
        result.push_back(*stored);
        old.erase(stored);
        fresh.erase(fresh.begin() + static_cast<ptrdiff_t>(i));
    }
    result.insert(result.end(), fresh.begin(), fresh.end());

    // Restores the declared order. With fresh a, b, c and stored c, a, the result so far is c, a,
    // b; bringing a to place 0 gives a, c, b, and bringing b to place 1 gives a, b, c. Searching
    // from k on leaves the places already settled untouched.
    for (size_t k = 0; k < classOrder.size() && k < result.size(); ++k) {
        auto named = std::find_if(result.begin() + static_cast<ptrdiff_t>(k), result.end(),
                                  [&](const auto& r) { return r->name == classOrder[k]; });
        if (named != result.end()) std::rotate(result.begin() + static_cast<ptrdiff_t>(k), named, named + 1);
    }
    return result;
}

// Turns stored text into a typed value. A null record throws for the number kinds, is false for
// Bool and becomes a null string for String and Char.
Value SerializeFieldTool::ParseBasicUnit(const SerializeFieldInfo& info) {
    const std::string& text = info.value;
    auto requireText = [&] {
        if (info.valueIsNull) throw std::invalid_argument("record " + info.name + " holds no value");
    };
    switch (info.fieldType) {
    case FieldTypeEnum::Float:
        requireText();
        return Value::Real(NumberType<float>(), static_cast<float>(ParseReal(text)));
    case FieldTypeEnum::Bool:
        return Value::Boolean(ParseBoolean(info));
    // The narrow kinds come back as a 32-bit integer too, and int32_t is the range that gets
    // checked.
    case FieldTypeEnum::Int:
    case FieldTypeEnum::Short:
    case FieldTypeEnum::Ushort:
    case FieldTypeEnum::Byte:
        requireText();
        return Value::Number(NumberType<int32_t>(), ParseExactInteger<int32_t>(text));
    case FieldTypeEnum::Uint:
        requireText();
        return Value::Unsigned(NumberType<uint32_t>(), ParseExactInteger<uint32_t>(text));
    case FieldTypeEnum::Double:
        requireText();
        return Value::Real(NumberType<double>(), ParseReal(text));
    case FieldTypeEnum::Long:
        requireText();
        return Value::Number(NumberType<int64_t>(), ParseExactInteger<int64_t>(text));
    case FieldTypeEnum::Ulong:
        requireText();
        return Value::Unsigned(NumberType<uint64_t>(), ParseExactInteger<uint64_t>(text));
    case FieldTypeEnum::String:
    case FieldTypeEnum::Char:
        return info.valueIsNull ? Value::Null(StringType()) : Value::Text(text);
    // Enum, engine objects, engine values, classes and collections have no basic value and give an
    // empty Value.
    default:
        return Value();
    }
}

// Produces the text that the parsers above read back. Like std::from_chars, fmt's plain "{}"
// ignores the locale, so the decimal sign is a point on both sides.
std::string SerializeFieldTool::FormatNumber(const Value& number) {
    switch (number.GetKind()) {
    case Kind::Float:
        return fmt::format("{}", number.AsFloat());
    case Kind::Double:
        return fmt::format("{}", number.AsDouble());
    case Kind::UInt8:
    case Kind::UInt16:
    case Kind::UInt32:
    case Kind::UInt64:
        return fmt::format("{}", number.AsUInt());
    case Kind::Bool:
        return number.AsBool() ? "True" : "False";
    default:
        return fmt::format("{}", number.AsInt());
    }
}

} // namespace garrison

// ---- Over the loaded types of a script domain ----

namespace garrison {
namespace {

constexpr uint32_t kSerializableFlag = 0x2000; // the type's serializable marker, kept by the runtime as a flag

// Wider than kPrimitiveKinds: signed bytes and native integers count as primitive too, so
// GetFieldTypeEnum refuses them instead of treating them as classes.
bool IsPrimitiveClass(MonoClass* klass) {
    switch (mono_type_get_type(mono_class_get_type(klass))) {
    case MONO_TYPE_BOOLEAN:
    case MONO_TYPE_CHAR:
    case MONO_TYPE_I1:
    case MONO_TYPE_U1:
    case MONO_TYPE_I2:
    case MONO_TYPE_U2:
    case MONO_TYPE_I4:
    case MONO_TYPE_U4:
    case MONO_TYPE_I8:
    case MONO_TYPE_U8:
    case MONO_TYPE_R4:
    case MONO_TYPE_R8:
    case MONO_TYPE_I:
    case MONO_TYPE_U:
        return true;
    default:
        return false;
    }
}

// A value of a field or element, or none at all.
struct Source {
    // True with a null `value` means the field exists and holds null; false means there was no
    // owner or no such field. FillEnum treats the two differently.
    bool present = false;
    MonoObject* value = nullptr; // boxed for value types
};

// Searches from the object's own class towards its bases, so the nearest field of that name wins.
Source FieldSource(MonoObject* owner, const std::string& name) {
    if (owner == nullptr) return {};
    for (MonoClass* k = mono_object_get_class(owner); k != nullptr; k = mono_class_get_parent(k))
        if (MonoClassField* field = mono_class_get_field_from_name(k, name.c_str()))
            return {true, mono_field_get_value_object(mono_object_get_domain(owner), field, owner)};
    return {};
}

std::string TextOf(MonoObject* value) {
    return value == nullptr ? std::string() : NativeText(reinterpret_cast<MonoString*>(value));
}


// The numeric text of the first constant a hot enumeration declares.
std::string FirstHotConstant(const HotType& type) {
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(type.Class(), &iterator)) {
        // An enumeration's constants are static fields; the instance field holding its number is
        // skipped. Without any constant the result is "0".
        if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) == 0) continue;
        MonoObject* constant = mono_field_get_value_object(type.Domain().RuntimeDomain(), field, nullptr);
        if (constant != nullptr) return std::to_string(EnumNumber(constant));
    }
    return "0";
}

// A native enumeration is stored by constant name where the number has one, otherwise as the
// number. A hot one, when no native description is found, is stored as the number.
void FillEnum(SerializeFieldInfo& record, const HotType& type, const Source& source, bool hasOwner) {
    const TypeInfo* native = type.Native();
    if (source.present && source.value != nullptr) {
        int64_t number = EnumNumber(source.value);
        const EnumConstant* constant = native ? native->FindConstant(number) : nullptr;
        record.value = constant ? constant->name : std::to_string(number);
    } else if (hasOwner && !source.present) {
        // The owner exists but has no such field, so the record is marked null instead of getting
        // a default.
        record.valueIsNull = true;
    } else if (type.IsHot()) {
        // Default for a record without an owner, such as a list prototype: the first declared
        // constant, as a number for a hot type and as a name for a native one.
        record.value = FirstHotConstant(type);
    } else {
        record.value = native && !native->constants.empty() ? native->constants.front().name : std::string();
    }
}

template <class T>
T StructOf(const Source& source) {
    // Without a value the struct stays value-initialized, so a prototype still gets a defined
    // content.
    T out{};
    if (source.present && source.value != nullptr)
        out = FromValue<T>(StructFromManaged(TypeOf<T>(), mono_object_unbox(source.value)));
    return out;
}

std::shared_ptr<SerializeFieldInfo> Build(const HotType& type, const std::string& name, SerializeFieldInfo* parent,
                                          const Source& source, bool hasOwner);

// The elements of a list or array value, boxed.
std::vector<MonoObject*> ElementsOf(const HotType& type, MonoObject* value, FieldTypeEnum kind) {
    std::vector<MonoObject*> out;
    if (value == nullptr) return out;
    MonoDomain* domain = type.Domain().RuntimeDomain();
    if (kind == FieldTypeEnum::Array) {
        // A value that is not an array at runtime yields no elements, as the array calls below
        // would misread its memory.
        if (mono_class_get_rank(mono_object_get_class(value)) == 0) return out;
        MonoArray* array = reinterpret_cast<MonoArray*>(value);
        MonoClass* element = mono_class_get_element_class(mono_object_get_class(value));
        int size = mono_array_element_size(mono_object_get_class(value));
        for (uintptr_t i = 0, n = mono_array_length(array); i < n; ++i) {
            char* at = mono_array_addr_with_size(array, size, i);
            // A value-type element lies inline in the array and has to be boxed to become an
            // object; for a reference type the slot already holds the pointer.
            out.push_back(mono_class_is_valuetype(element) ? mono_value_box(domain, element, at)
                                                           : *reinterpret_cast<MonoObject**>(at));
        }
        return out;
    }
    // A list is read through its own get_Count and get_Item, so nothing depends on its internal
    // layout. If either is not found, the result is empty.
    HotType& listType = HotObject::TypeOf(value);
    HotMethod* count = listType.FindMethod("get_Count", 0);
    HotMethod* item = listType.FindMethod("get_Item", 1);
    if (count == nullptr || item == nullptr) return out;
    MonoObject* n = type.Domain().Invoke(count->Method(), value, nullptr);
    for (int32_t i = 0, total = *static_cast<int32_t*>(mono_object_unbox(n)); i < total; ++i) {
        // The runtime's invoke convention takes a value-type argument as a pointer to it, here the
        // loop index.
        void* args[] = {&i};
        out.push_back(type.Domain().Invoke(item->Method(), value, args));
    }
    return out;
}

// Fills the one value member that fits the record's kind. Build must have set `parent`,
// `fieldType` and `typeFullName` before, because the class case tests the ancestors.
void FillValue(SerializeFieldInfo& record, const HotType& type, const Source& source, bool hasOwner,
               const std::optional<std::string>& element) {
    MonoObject* v = source.present ? source.value : nullptr;
    switch (record.fieldType) {
    case FieldTypeEnum::Bool:
        record.value = v ? (*static_cast<uint8_t*>(mono_object_unbox(v)) ? "True" : "False") : "false";
        break;
    case FieldTypeEnum::String:
        if (v)
            record.value = TextOf(v);
        else
            record.valueIsNull = true;
        break;
    case FieldTypeEnum::Char:
        if (v) {
            uint16_t unit = *static_cast<uint16_t*>(mono_object_unbox(v));
            MonoString* text = mono_string_new_utf16(type.Domain().RuntimeDomain(), &unit, 1);
            record.value = NativeText(text);
        } else {
            record.valueIsNull = true;
        }
        break;
    case FieldTypeEnum::Enum:
        FillEnum(record, type, source, hasOwner);
        break;
    case FieldTypeEnum::EngineObject:
        // No object reference is read here, so `resObject` keeps its empty default.
        break;
    case FieldTypeEnum::Color:
        record.colorValue = StructOf<Color>(source);
        break;
    case FieldTypeEnum::Vector2: {
        Vector2 p = StructOf<Vector2>(source);
        record.vectorValue = {p.x, p.y, 0, 0};
        break;
    }
    case FieldTypeEnum::Vector3: {
        Vector3 p = StructOf<Vector3>(source);
        record.vectorValue = {p.x, p.y, p.z, 0};
        break;
    }
    case FieldTypeEnum::Vector4:
        record.vectorValue = StructOf<Vector4>(source);
        break;
    case FieldTypeEnum::Rect:
        record.rectValue = StructOf<Rect>(source);
        break;
    case FieldTypeEnum::LayerMask:
        record.layerMaskValue = StructOf<LayerMask>(source).value;
        break;
    case FieldTypeEnum::Class:
        for (const HotField* member : SerializeFieldTool::MatchingSerializeField(type)) {
            // Cuts off recursion: a Node class with a `next` field of type Node gets a record
            // without `next`. The test includes the record itself, so direct self-reference is
            // caught at the first level.
            if (record.HasAncestorOfType(member->declaredType->FullName())) continue;
            // Members are built even when the class value is null, then with defaults and no
            // owner. The record thus keeps the same set of members, which IsSame needs because it
            // compares their count.
            Source memberSource = v ? FieldSource(v, member->name) : Source{};
            record.list.push_back(Build(*member->declaredType, member->name, &record, memberSource, v != nullptr));
        }
        break;
    case FieldTypeEnum::List:
    case FieldTypeEnum::Array: {
        HotType* elementType = element ? SerializeFieldTool::GetTypeByFullName(type.Domain(), *element) : nullptr;
        // Without a known element type the collection record stays empty.
        if (elementType == nullptr) break;
        std::vector<MonoObject*> elements = ElementsOf(type, v, record.fieldType);
        for (size_t i = 0; i < elements.size(); ++i)
            record.list.push_back(
                Build(*elementType, fmt::format("Element {}", i), &record, {true, elements[i]}, true));
        break;
    }
    default: // the number kinds
        record.value = v ? SerializeFieldTool::FormatNumber(ToValue(v)) : "0";
        break;
    }
}

// Creates one record with everything below it, recursing through FillValue for members and
// elements. `hasOwner` tells a field missing from an existing object apart from a prototype that
// has no object at all.
std::shared_ptr<SerializeFieldInfo> Build(const HotType& type, const std::string& name, SerializeFieldInfo* parent,
                                          const Source& source, bool hasOwner) {
    auto record = std::make_shared<SerializeFieldInfo>();
    FieldKind kind = SerializeFieldTool::GetFieldTypeEnum(type);
    record->parent = parent;
    record->name = name;
    record->fieldType = kind.kind;
    record->typeFullName = type.FullName();
    if (kind.elementTypeName) record->unitTypeFullName = *kind.elementTypeName;
    FillValue(*record, type, source, hasOwner, kind.elementTypeName);
    return record;
}

} // namespace

// Tries the domain's types, then the runtime's, then Mono's name parser for generic names, and
// last builds an array type from its element.
HotType* SerializeFieldTool::GetTypeByFullName(ScriptDomain& domain, std::string_view typeName) {
    if (HotType* loaded = domain.FindType(typeName)) return loaded;
    if (HotType* library = domain.RuntimeType(typeName)) return library;
    // The parser takes a mutable char pointer, so it gets a local copy of the name.
    std::string name(typeName);
    if (name.find('[') != std::string::npos && name.find("[[") != std::string::npos) {
        if (MonoType* t = mono_reflection_type_from_name(name.data(), domain.GameImage() ? domain.GameImage()
                                                                                         : domain.ContractImage()))
            return &domain.TypeOf(mono_class_from_mono_type(t));
    }
    // A plain name that nothing resolved falls back to the engine object type, so a result other
    // than null does not prove that the named type exists.
    if (name.find(']') == std::string::npos) return domain.EngineObjectType();
    // "Game.Unit[]" is resolved as "Game.Unit" first, then wrapped into a one-dimensional array
    // type.
    HotType* element = GetTypeByFullName(domain, TrimTrailingBrackets(name));
    if (element == nullptr) return nullptr;
    return &domain.TypeOf(mono_array_class_get(element->Class(), 1));
}

FieldTypeFacts SerializeFieldTool::FactsOf(const HotType& type) {
    FieldTypeFacts facts;
    facts.fullName = type.FullName();
    facts.isArray = mono_class_get_rank(type.Class()) > 0;
    facts.isPrimitive = IsPrimitiveClass(type.Class());
    if (HotType* base = type.Base()) facts.baseFullName = base->FullName();
    facts.isHotClass = type.IsHot();
    HotType* engineObject = type.Domain().EngineObjectType();
    // The engine object type itself counts as derived, so a field declared with it also becomes an
    // EngineObject.
    facts.derivesFromEngineObject =
        engineObject != nullptr && (&type == engineObject || type.DerivesFrom(*engineObject));
    return facts;
}

FieldKind SerializeFieldTool::GetFieldTypeEnum(const HotType& type) {
    return GetFieldTypeEnum(FactsOf(type));
}

// The type itself counts as its own subclass, and a null `sub` gives false.
bool SerializeFieldTool::IsSubclassOf(std::string_view baseTypeFullName, const HotType* sub) {
    for (const HotType* t = sub; t != nullptr; t = t->Base())
        if (t->FullName() == baseTypeFullName) return true;
    return false;
}

const HotField* SerializeFieldTool::GetFieldInfo(MonoObject* obj, std::string_view fieldName) {
    return obj == nullptr ? nullptr : HotObject::TypeOf(obj).FindField(fieldName);
}

// Collects the facts IsStored asks for and keeps the order of Fields(), which becomes the record
// order. The pointers refer to the type's own field entries and are valid only as long as those
// are.
std::vector<const HotField*> SerializeFieldTool::MatchingSerializeField(const HotType& type) {
    std::vector<const HotField*> stored;
    for (const HotField& field : type.Fields()) {
        const HotType& declared = *field.declaredType;
        StoredFieldFacts facts{
            .isPublic = field.isPublic,
            .firstAttribute = field.attributeNames.empty() ? std::string() : field.attributeNames.front(),
            .kind = GetFieldTypeEnum(declared),
            .typeIsHotClass = declared.IsHot(),
            .typeIsSerializable = (mono_class_get_flags(declared.Class()) & kSerializableFlag) != 0,
            .typeFullName = declared.FullName(),
        };
        if (IsStored(facts)) stored.push_back(&field);
    }
    return stored;
}

std::vector<const HotField*> SerializeFieldTool::MatchingNotSerializeField(const HotType& type) {
    std::vector<const HotField*> stored = MatchingSerializeField(type);
    std::vector<const HotField*> others;
    for (const HotField& field : type.Fields())
        if (std::find(stored.begin(), stored.end(), &field) == stored.end()) others.push_back(&field);
    return others;
}

// `type` is the declared type of the field, while the value is looked up by `name` in `ownObj`. A
// null `ownObj` gives a record of defaults.
std::shared_ptr<SerializeFieldInfo> SerializeFieldTool::NewSerializeInfo(const HotType& type, const std::string& name,
                                                                         SerializeFieldInfo* parent,
                                                                         MonoObject* ownObj) {
    return Build(type, name, parent, FieldSource(ownObj, name), ownObj != nullptr);
}

std::shared_ptr<SerializeFieldInfo>
SerializeFieldTool::NewSerializeInfo(ScriptDomain& domain, const std::string& fullTypeName, const std::string& name,
                                     SerializeFieldInfo* parent, MonoObject* ownObj) {
    HotType* type = GetTypeByFullName(domain, fullTypeName);
    if (type == nullptr) throw std::invalid_argument("no type " + fullTypeName);
    return NewSerializeInfo(*type, name, parent, ownObj);
}

SerializeFieldList SerializeFieldTool::GetSerializeFieldInfos(const HotType& type, MonoObject* objInstance) {
    // Without an instance a new object is constructed, so the records take the values its fields
    // have after construction and not the bare defaults of their kinds.
    if (objInstance == nullptr) objInstance = type.NewConstructed();
    SerializeFieldList records;
    for (const HotField* field : MatchingSerializeField(type))
        records.push_back(NewSerializeInfo(*field->declaredType, field->name, nullptr, objInstance));
    return records;
}

// The returned function holds the domain by reference and must not be used after the domain is
// gone. Its records have an empty name and no owner, so enumerations in them take their default
// constant.
PrototypeMaker SerializeFieldTool::PrototypesIn(ScriptDomain& domain) {
    return [&domain](const std::string& elementTypeName,
                     SerializeFieldInfo* parent) -> std::shared_ptr<SerializeFieldInfo> {
        HotType* type = GetTypeByFullName(domain, elementTypeName);
        if (type == nullptr) return nullptr;
        return Build(*type, std::string(), parent, {}, false);
    };
}

// Brings stored records in line with the current class. The caller gets the merged list, and `old`
// loses the records that were taken over.
SerializeFieldList SerializeFieldTool::CompareNewSerialzeFieldInfo(const HotType* dllBehaviourType,
                                                                   SerializeFieldList& old, MonoObject* instanceObj) {
    // If the class no longer exists, its stored records are dropped as well, not kept for a later
    // return of the type.
    if (dllBehaviourType == nullptr) {
        old.clear();
        return {};
    }
    SerializeFieldList fresh = GetSerializeFieldInfos(*dllBehaviourType, instanceObj);
    return Reconcile(std::move(fresh), old, PrototypesIn(dllBehaviourType->Domain()));
}

// Hot code reads the kind tests and the values of the basic kinds.
GARRISON_REFLECT(SerializeFieldTool) {
    r.Static("IsNumber", &SerializeFieldTool::IsNumber);
    r.Static("IsVector", &SerializeFieldTool::IsVector);
    r.Static("ParseBasicUnit", [](std::shared_ptr<SerializeFieldInfo> serializeInfo) {
        // Hot code can pass null, which has to be reported as a failure before the record is
        // dereferenced.
        if (serializeInfo == nullptr) Fail(FailureKind::NullReference, "no record to parse");
        return SerializeFieldTool::ParseBasicUnit(*serializeInfo);
    });
}

} // namespace garrison
