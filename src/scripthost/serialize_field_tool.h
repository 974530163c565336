#pragma once
// SerializeFieldTool: the rules of the stored field records of hot classes. Which fields are stored, the
// record kind of a declared type, whether a stored record may stand for the field as the class declares it
// now, how stored records are reconciled with the class when an adapter binds, and the values of the basic
// kinds.
//
// The rules here work on plain facts about types and fields (full names, flags, the first attribute), so that
// they read the same for the game assembly's classes and for native types; the script host fills the facts in
// from the loaded types and resolves element type names into prototype records.

#include "engine/value.h"
#include "scripthost/mono_types.h"
#include "scripthost/serialize_field_info.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {

class HotType;
class ScriptDomain;
struct HotField;

// What the kind of a declared type depends on.
struct FieldTypeFacts {
    std::string fullName; // "System.Int32", "Game.Unit+Stats", "System.Collections.Generic.List`1[[...]]"
    bool isArray = false;
    bool isPrimitive = false;             // one of the runtime's primitive types
    std::string baseFullName;             // the direct base type; empty at the root
    bool isHotClass = false;              // declared by the game assembly
    bool derivesFromEngineObject = false; // it or one of its bases is the engine's base object type
};

// A kind and, for a list or array whose element type was found, the element type's full name.
struct FieldKind {
    FieldTypeEnum kind = FieldTypeEnum::Class;
    std::optional<std::string> elementTypeName;
};

// What decides whether one field is stored.
struct StoredFieldFacts {
    bool isPublic = false;
    std::string
        firstAttribute; // full name of the field's first custom attribute (inherited ones included); empty: none
    FieldKind kind;
    bool typeIsHotClass = false;
    bool typeIsSerializable = false; // the type itself (not a base) carries the serializable marker
    std::string typeFullName;
};

// A record of an element type with no name and no value source, used to compare and convert list elements:
// made by the caller from the element type's full name (`parent` is the record whose elements are meant).
using PrototypeMaker =
    std::function<std::shared_ptr<SerializeFieldInfo>(const std::string& elementTypeName, SerializeFieldInfo* parent)>;

class SerializeFieldTool {
public:
    SerializeFieldTool() = delete; // statics only
    // The generic list's full name without its generic suffix: a full name holding it names a list.
    static constexpr std::string_view LisName = "System.Collections.Generic.List`1";
    // Full names the kind and storage rules compare with.
    static constexpr std::string_view kEngineObjectTypeName = "Object";
    static constexpr std::string_view kEnumBaseTypeName = "System.Enum";
    static constexpr std::string_view kStringTypeName = "System.String";
    static constexpr std::string_view kPlatformRootNamespace = "System.";
    static constexpr std::string_view kStoredFieldMarker = "SerializeFieldAttribute";
    static constexpr std::string_view kNotSerializedMarker = "System.NonSerializedAttribute";
    static constexpr std::string_view kHideInEditorMarker = "HideInEditorAttribute";

    // The record kind of a declared type. Throws std::logic_error for a primitive without a kind (signed bytes,
    // native-size integers), after logging its name.
    static FieldKind GetFieldTypeEnum(const FieldTypeFacts& type);

    // Whether a field is stored: decided by its first attribute only.
    static bool IsStored(const StoredFieldFacts& field);

    static bool IsNumber(FieldTypeEnum fieldType);
    static bool IsVector(FieldTypeEnum fieldType);

    // Whether the stored record `stored` may stand for the freshly built `fresh`. Sets the `parent` of the
    // stored members it visits.
    static bool IsSame(const SerializeFieldInfo& fresh, SerializeFieldInfo& stored, const PrototypeMaker& prototype);
    // `destination` takes the type of `source` (recursively), keeping its values.
    static void SynchronizedProperty(const SerializeFieldInfo& source, SerializeFieldInfo& destination,
                                     const PrototypeMaker& prototype);
    // The reconciled records of a class: for each fresh record (class order) the stored record of its name when
    // it is the same, retyped, else the fresh one. Matched records are taken out of `old`.
    static SerializeFieldList Reconcile(SerializeFieldList fresh, SerializeFieldList& old,
                                        const PrototypeMaker& prototype);

    // The value of a record of kind Float to Char: the number kinds parse exactly (an integer kind takes the
    // integer part of a decimal text, so "7.9" gives 7 and "-7.9" gives -7); void for the other kinds.
    // Throws std::invalid_argument for text that is no number or boolean, std::out_of_range for a number
    // outside its kind.
    static Value ParseBasicUnit(const SerializeFieldInfo& serializeInfo);

    // The text a record of a number kind stores, read back unchanged by ParseBasicUnit.
    static std::string FormatNumber(const Value& number);

    // ---- Over the loaded types of a script domain ----

    // A name as records spell it: a loaded hot or contract type, a type of the runtime's library (generic
    // instances included), an array of one of those; any other name without "]" is the engine's base object
    // type. Null only when the domain has not even that.
    static HotType* GetTypeByFullName(ScriptDomain& domain, std::string_view typeName);
    static FieldTypeFacts FactsOf(const HotType& type);
    // `sub` or one of its bases has that full name; false for no sub.
    static bool IsSubclassOf(std::string_view baseTypeFullName, const HotType* sub);
    // The instance field of that name of a hot object's class (its bases included); null when absent.
    static const HotField* GetFieldInfo(MonoObject* obj, std::string_view fieldName);
    static FieldKind GetFieldTypeEnum(const HotType& type);
    // The stored fields of a hot class, and the others, each in the class's field order.
    static std::vector<const HotField*> MatchingSerializeField(const HotType& type);
    static std::vector<const HotField*> MatchingNotSerializeField(const HotType& type);
    // A record tree of a value of `type` named `name`, its value read from the field `name` of `ownObj`
    // (absent when ownObj is null or has no such field).
    static std::shared_ptr<SerializeFieldInfo> NewSerializeInfo(const HotType& type, const std::string& name,
                                                                SerializeFieldInfo* parent, MonoObject* ownObj);
    static std::shared_ptr<SerializeFieldInfo> NewSerializeInfo(ScriptDomain& domain, const std::string& fullTypeName,
                                                                const std::string& name, SerializeFieldInfo* parent,
                                                                MonoObject* ownObj);
    // The records of all stored fields of `type`, values from objInstance (a fresh instance when null).
    static SerializeFieldList GetSerializeFieldInfos(const HotType& type, MonoObject* objInstance);
    // The reconciled records of a hot class (see Reconcile); an empty list and no type give an empty result.
    static SerializeFieldList CompareNewSerialzeFieldInfo(const HotType* dllBehaviourType, SerializeFieldList& old,
                                                          MonoObject* instanceObj);
    // Element prototypes resolved in `domain`.
    static PrototypeMaker PrototypesIn(ScriptDomain& domain);
};

} // namespace garrison
