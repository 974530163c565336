// The stored field records' rules that need no loaded assembly: kinds of declared types, which fields are
// stored, the values of the basic kinds, sameness and the reconciliation of stored records with a class.

#include "scripthost/serialize_field_tool.h"

#include "engine/reflect.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace garrison {
namespace {

using F = FieldTypeEnum;

// Only the four basic fields are filled in. Parent, members, element type and the null flag keep
// their defaults, so a test that needs one of them sets it on the returned record.
std::shared_ptr<SerializeFieldInfo> Record(std::string name, F kind, std::string typeName = "",
                                           std::string value = "") {
    auto r = std::make_shared<SerializeFieldInfo>();
    r->name = std::move(name);
    r->fieldType = kind;
    r->typeFullName = std::move(typeName);
    r->value = std::move(value);
    return r;
}

// Element prototypes for the few element types these tests use.
std::shared_ptr<SerializeFieldInfo> Prototype(const std::string& elementType, SerializeFieldInfo* parent) {
    // IsSame and Reconcile receive this function as a callback and ask it what an element of a
    // collection would look like today. Stored elements are then compared with that prototype or
    // retyped to it.
    static const std::pair<const char*, F> kKinds[] = {
        {"System.Int32", F::Int}, {"System.Single", F::Float}, {"System.String", F::String},
        {"Vector2", F::Vector2},  {"Vector3", F::Vector3},     {"Game.Kind", F::Enum},
    };
    auto r = std::make_shared<SerializeFieldInfo>();
    r->parent = parent;
    r->typeFullName = elementType;
    r->fieldType = F::EngineObject; // what an unknown name resolves to
    // A name in the table replaces the default kind, so "System.Single" ends as Float, while a
    // name outside it, such as "Sprite", stays an EngineObject.
    for (auto [name, kind] : kKinds)
        if (elementType == name) r->fieldType = kind;
    return r;
}

TEST(FieldKinds, DeclaredTypesMapToTheirKinds) {
    // An empty element stands for two cases: the type is no collection, or it is a collection
    // whose elements are arrays or lists themselves.
    struct Row {
        FieldTypeFacts type;
        F kind;
        std::optional<std::string> element;
    };
    // Generic names are built from this prefix plus the argument in double brackets, followed by
    // the assembly, which is the form the rows below take apart.
    const std::string list = "System.Collections.Generic.List`1";
    const Row rows[] = {
        {{.fullName = "System.Single", .isPrimitive = true}, F::Float, {}},
        {{.fullName = "System.Boolean", .isPrimitive = true}, F::Bool, {}},
        {{.fullName = "System.UInt64", .isPrimitive = true}, F::Ulong, {}},
        {{.fullName = "System.Char", .isPrimitive = true}, F::Char, {}},
        {{.fullName = "System.String", .baseFullName = "System.Object"}, F::String, {}},
        {{.fullName = "Vector3", .baseFullName = "System.ValueType"}, F::Vector3, {}},
        {{.fullName = "LayerMask"}, F::LayerMask, {}},
        {{.fullName = "Game.Kind", .baseFullName = "System.Enum"}, F::Enum, {}},
        {{.fullName = "Game.Unit", .isHotClass = true, .derivesFromEngineObject = true}, F::EngineObject, {}},
        {{.fullName = "Game.Stats", .isHotClass = true}, F::Class, {}},
        {{.fullName = "System.Int32[]", .isArray = true}, F::Array, "System.Int32"},
        {{.fullName = "System.Int32[][]", .isArray = true}, F::Array, {}},                    // jagged
        {{.fullName = list + "[[System.Int32, mscorlib]][]", .isArray = true}, F::Array, {}}, // array of lists
        {{.fullName = list + "[[System.Int32, mscorlib, Version=4.0.0.0]]"}, F::List, "System.Int32"},
        {{.fullName = list + "[[Game.Unit+Stats, Game]]"}, F::List, "Game.Unit+Stats"},
        {{.fullName = list + "[[" + list + "[[System.Int32, mscorlib]], mscorlib]]"}, F::List, {}}, // list of lists
        {{.fullName = "Game.Holder`1[[" + list + "[[System.Int32, mscorlib]], mscorlib]]"}, F::Class, {}},
    };
    for (const Row& row : rows) {
        FieldKind kind = SerializeFieldTool::GetFieldTypeEnum(row.type);
        EXPECT_EQ(kind.kind, row.kind) << row.type.fullName;
        // The optional is compared as a whole, so a jagged array that reported "System.Int32[]" as
        // its element would fail here even though its kind is still Array.
        EXPECT_EQ(kind.elementTypeName, row.element) << row.type.fullName;
    }
}

// A primitive that has no kind raises an error instead of falling through to Class or
// EngineObject, as a type that is not primitive could.
TEST(FieldKinds, PrimitivesWithoutAKindAreRefused) {
    for (const char* name : {"System.SByte", "System.IntPtr"})
        EXPECT_THROW(SerializeFieldTool::GetFieldTypeEnum({.fullName = name, .isPrimitive = true}), std::logic_error);
}

// The facts carry one attribute, the first, so a second one appears only in a row's label. With a
// tooltip first, a public field stays stored whatever follows it.
TEST(StoredFields, OnlyTheFirstAttributeDecides) {
    const FieldKind number{F::Int, {}};
    const FieldKind klass{F::Class, {}};
    const FieldKind listWithElement{F::List, "System.Int32"};
    // This is the kind a jagged array or a list of lists gets: a collection without an element
    // name. Neither being public nor carrying the marker makes such a field stored.
    const FieldKind listWithout{F::List, std::nullopt};
    struct Row {
        const char* what;
        StoredFieldFacts field;
        bool stored;
    };
    // The marker stands in for being public, but classes need more. A marked class must be hot or
    // serializable. A public one must be serializable and its name must not begin with the
    // platform library's namespace: "System.Version" is refused, "Game.System.Thing" is accepted.
    const Row rows[] = {
        {"public number", {.isPublic = true, .kind = number}, true},
        {"private number", {.isPublic = false, .kind = number}, false},
        {"private number with the marker", {.firstAttribute = "SerializeFieldAttribute", .kind = number}, true},
        {"public, a tooltip first, not-serialized second",
         {.isPublic = true, .firstAttribute = "TooltipAttribute", .kind = number},
         true},
        {"public, not-serialized first",
         {.isPublic = true, .firstAttribute = "System.NonSerializedAttribute", .kind = number},
         false},
        {"public, hidden in the editor",
         {.isPublic = true, .firstAttribute = "HideInEditorAttribute", .kind = number},
         false},
        {"marked class whose native type is not serializable",
         {.firstAttribute = "SerializeFieldAttribute", .kind = klass, .typeFullName = "Game.Native"},
         false},
        {"marked class that is a hot class",
         {.firstAttribute = "SerializeFieldAttribute",
          .kind = klass,
          .typeIsHotClass = true,
          .typeFullName = "Game.Hot"},
         true},
        {"public serializable class of the platform library",
         {.isPublic = true, .kind = klass, .typeIsSerializable = true, .typeFullName = "System.Version"},
         false},
        {"the same with the marker",
         {.firstAttribute = "SerializeFieldAttribute",
          .kind = klass,
          .typeIsSerializable = true,
          .typeFullName = "System.Version"},
         true},
        {"public serializable class naming the library further in",
         {.isPublic = true, .kind = klass, .typeIsSerializable = true, .typeFullName = "Game.System.Thing"},
         true},
        {"public class that is not serializable",
         {.isPublic = true, .kind = klass, .typeIsHotClass = true, .typeFullName = "Game.Hot"},
         false},
        {"public list of integers", {.isPublic = true, .kind = listWithElement}, true},
        {"public list of lists", {.isPublic = true, .kind = listWithout}, false},
        {"marked list of lists", {.firstAttribute = "SerializeFieldAttribute", .kind = listWithout}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SerializeFieldTool::IsStored(row.field), row.stored) << row.what;
}

// Short and Byte come back as 32-bit integer values, so narrowing to the field's own size is left
// to whoever writes the field.
TEST(BasicUnits, IntegerKindsParseExactlyAndTakeTheIntegerPartOfDecimals) {
    struct Row {
        F kind;
        const char* text;
        Value expected;
    };
    // Decimals are cut towards zero, not rounded or floored: "-7.9" gives -7, where flooring would
    // give -8. The Long row 9007199254740993 is 2^53 + 1, which a double cannot hold, so whole
    // numbers must not pass through floating point on their way.
    const Row rows[] = {
        {F::Int, "7.9", ToValue<int32_t>(7)},
        {F::Int, "-7.9", ToValue<int32_t>(-7)},
        {F::Int, "2.5", ToValue<int32_t>(2)},
        {F::Int, "16777217", ToValue<int32_t>(16777217)}, // a 32-bit float would give 16777216
        {F::Int, " 42 ", ToValue<int32_t>(42)},
        {F::Int, "+5", ToValue<int32_t>(5)},
        {F::Int, "1e3", ToValue<int32_t>(1000)},
        {F::Int, "2147483647", ToValue<int32_t>(std::numeric_limits<int32_t>::max())},
        {F::Short, "-12", ToValue<int32_t>(-12)},
        {F::Byte, "200", ToValue<int32_t>(200)},
        {F::Uint, "4000000000", ToValue<uint32_t>(4000000000u)},
        {F::Long, "9007199254740993", ToValue<int64_t>(9007199254740993)},
        {F::Long, "-3.99", ToValue<int64_t>(-3)},
        {F::Ulong, "18446744073709551615", ToValue<uint64_t>(std::numeric_limits<uint64_t>::max())},
        {F::Float, "2.5", ToValue(2.5f)},
        {F::Float, "-0.1", ToValue(-0.1f)},
        {F::Double, "0.1", ToValue(0.1)},
        {F::Bool, " TRUE ", Value::Boolean(true)},
        {F::Bool, "False", Value::Boolean(false)},
        {F::String, "a b", Value::Text("a b")},
        {F::Char, "x", Value::Text("x")},
    };
    for (const Row& row : rows) {
        Value v = SerializeFieldTool::ParseBasicUnit(*Record("f", row.kind, "", row.text));
        // The type is checked apart from the value, so a right number carried in the wrong width
        // or signedness is reported as such.
        EXPECT_EQ(v.Type(), row.expected.Type()) << row.text;
        EXPECT_EQ(v, row.expected) << row.text;
    }
}

// The two exceptions separate text that is no value of the kind from a number that does not fit.
// Neither type derives from the other, so a mix-up between them fails the test.
TEST(BasicUnits, BadTextAndNumbersOutsideTheirKindAreErrors) {
    EXPECT_THROW(SerializeFieldTool::ParseBasicUnit(*Record("f", F::Int, "", "seven")), std::invalid_argument);
    EXPECT_THROW(SerializeFieldTool::ParseBasicUnit(*Record("f", F::Float, "", "")), std::invalid_argument);
    EXPECT_THROW(SerializeFieldTool::ParseBasicUnit(*Record("f", F::Bool, "", "yes")), std::invalid_argument);
    // 3000000000 is above the 32-bit maximum of 2147483647. In the next two rows, -1 must not wrap
    // round to 4294967295, and 1e30 is far beyond the 64-bit range of about 9.2e18.
    EXPECT_THROW(SerializeFieldTool::ParseBasicUnit(*Record("f", F::Int, "", "3000000000")), std::out_of_range);
    EXPECT_THROW(SerializeFieldTool::ParseBasicUnit(*Record("f", F::Uint, "", "-1")), std::out_of_range);
    EXPECT_THROW(SerializeFieldTool::ParseBasicUnit(*Record("f", F::Long, "", "1e30")), std::out_of_range);
}

// Null text is a state of its own, kept in a flag beside the text. For a Bool it means false and
// for a String it means null, whereas empty text stays an ordinary value to be parsed.
TEST(BasicUnits, NullTextGivesFalseOrNullAndOtherKindsGiveNothing) {
    auto r = Record("f", F::Bool);
    r->valueIsNull = true;
    EXPECT_EQ(SerializeFieldTool::ParseBasicUnit(*r), Value::Boolean(false));
    r->fieldType = F::String;
    EXPECT_TRUE(SerializeFieldTool::ParseBasicUnit(*r).IsNull());
    // The text "1" would parse as a number, so the void result comes from the kind alone. Void
    // says that the record holds no basic value, which differs from the null of a String.
    for (F kind : {F::Enum, F::EngineObject, F::Color, F::Class, F::List, F::Array})
        EXPECT_TRUE(SerializeFieldTool::ParseBasicUnit(*Record("f", kind, "", "1")).IsVoid());
}

// FormatNumber must write enough digits for ParseBasicUnit to rebuild the same bits. 0.1f has no
// exact decimal form, and the smallest 64-bit integer has no positive counterpart, so parsing the
// digits first and negating them later would overflow.
TEST(BasicUnits, WrittenNumbersReadBackUnchanged) {
    const Value numbers[] = {ToValue(0.1f),
                             ToValue(-1e-7f),
                             ToValue(3.0f),
                             ToValue(0.1),
                             ToValue<int32_t>(-16777217),
                             ToValue<int64_t>(std::numeric_limits<int64_t>::min()),
                             ToValue<uint64_t>(std::numeric_limits<uint64_t>::max())};
    // Runs parallel to the array above: entry i is the kind under which number i is read back, so
    // both must be extended together.
    const F kinds[] = {F::Float, F::Float, F::Float, F::Double, F::Int, F::Long, F::Ulong};
    for (size_t i = 0; i < std::size(numbers); ++i) {
        std::string text = SerializeFieldTool::FormatNumber(numbers[i]);
        EXPECT_EQ(SerializeFieldTool::ParseBasicUnit(*Record("f", kinds[i], "", text)), numbers[i]) << text;
    }
}

// The comparison has a direction: the first record describes the class as it is now, the second is
// what was saved. Each label reads "stored for fresh".
TEST(Sameness, StoredRecordsStandForCompatibleFreshOnes) {
    struct Row {
        const char* what;
        std::shared_ptr<SerializeFieldInfo> fresh, stored;
        bool same;
    };
    // Collections here carry an element type name and no elements, so IsSame has to decide from
    // the element prototypes. An array and a list are interchangeable if their elements are.
    auto list = [](F kind, const char* element) {
        auto r = Record("l", kind, "");
        r->unitTypeFullName = element;
        return r;
    };
    // Numbers stand for one another across widths, but not for Bool. A Vector2 can fill a Vector3,
    // while Color and Vector4 stay apart despite both having four parts. Kind 40 lies beyond the
    // last constant, 22, and is refused even against itself.
    const Row rows[] = {
        {"int for float", Record("a", F::Float), Record("a", F::Int), true},
        {"ulong for double", Record("a", F::Double), Record("a", F::Ulong), true},
        {"bool for int", Record("a", F::Int), Record("a", F::Bool), false},
        {"int for bool", Record("a", F::Bool), Record("a", F::Int), false},
        {"vector2 for vector3", Record("a", F::Vector3), Record("a", F::Vector2), true},
        {"colour for vector4", Record("a", F::Vector4), Record("a", F::Color), false},
        {"string for char", Record("a", F::Char), Record("a", F::String), false},
        {"nested enum spelt with a slash", Record("a", F::Enum, "Game.Unit/Kind"),
         Record("a", F::Enum, "Game.Unit+Kind"), true},
        {"another enum", Record("a", F::Enum, "Game.Kind"), Record("a", F::Enum, "Game.Other"), false},
        {"the same engine object type", Record("a", F::EngineObject, "Sprite"), Record("a", F::EngineObject, "Sprite"),
         true},
        {"another engine object type", Record("a", F::EngineObject, "Sprite"), Record("a", F::EngineObject, "Texture"),
         false},
        {"array of ints for list of floats", list(F::List, "System.Single"), list(F::Array, "System.Int32"), true},
        {"list of strings for list of ints", list(F::List, "System.Int32"), list(F::List, "System.String"), false},
        {"a kind outside the table", Record("a", static_cast<F>(40)), Record("a", static_cast<F>(40)), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SerializeFieldTool::IsSame(*row.fresh, *row.stored, Prototype), row.same) << row.what;
}

// A class is the same if each fresh member finds a stored one of its name that is itself
// compatible. Position plays no part.
TEST(Sameness, ClassesCompareTheirMembersByName) {
    auto fresh = Record("stats", F::Class, "Game.Stats");
    fresh->list = {Record("hp", F::Int), Record("speed", F::Float)};
    auto stored = Record("stats", F::Class, "Game.Stats");
    // Both the order and the number types differ from the fresh members, so one check covers
    // matching by name and the widening between Int and Long, Float and Double.
    stored->list = {Record("speed", F::Double), Record("hp", F::Long)};
    EXPECT_TRUE(SerializeFieldTool::IsSame(*fresh, *stored, Prototype)) << "members in another order";

    // Entry 0 is "speed" in the stored order. Once it is called "pace", the fresh "speed" has no
    // partner, and one such member makes the whole class different.
    stored->list[0]->name = "pace";
    EXPECT_FALSE(SerializeFieldTool::IsSame(*fresh, *stored, Prototype)) << "a renamed member";

    // Dropping the last entry removes "hp". The name "speed" is put back so that the missing
    // member is the sole difference left.
    stored->list.pop_back();
    stored->list[0]->name = "speed";
    EXPECT_FALSE(SerializeFieldTool::IsSame(*fresh, *stored, Prototype)) << "a missing member";
}

TEST(Sameness, ASelfReferringMemberEndsTheComparison) {
    // Node { Node next; int v; }: the stored member of the enclosing type makes the records the same at once,
    // even though what follows would differ.
    auto fresh = Record("head", F::Class, "Game.Node");
    fresh->list = {Record("next", F::Class, "Game.Node"), Record("v", F::Int)};
    auto stored = Record("head", F::Class, "Game.Node");
    // An Int and a String are not compatible, so a comparison that went on past "next" would
    // return false.
    stored->list = {Record("next", F::Class, "Game.Node"), Record("v", F::String)};
    EXPECT_TRUE(SerializeFieldTool::IsSame(*fresh, *stored, Prototype));
    // Record leaves the parent unset, so this link was made by the comparison itself on its way
    // down. The caller's stored records are therefore changed by IsSame.
    EXPECT_EQ(stored->list[0]->parent, stored.get());
}

// Covers in one pass a kept value, a retyped number, a widened vector, a list turned into an
// array, a renamed field and a new one, with each list in an order of its own.
TEST(Reconciliation, StoredValuesSurviveCompatibleChangesAndTheClassOrderWins) {
    // Stored when the class was { int count; Vector2 aim; List<int> ids; string old; Kind kind; }, read
    // now that it is { Kind kind; float count; string renamed; Vector3 aim; int[] ids; bool flag; }.
    auto stored = [] {
        SerializeFieldList old;
        old.push_back(Record("count", F::Int, "System.Int32", "12"));
        auto aim = Record("aim", F::Vector2, "Vector2");
        // All vector kinds share one field of four components. A Vector2 leaves the last two at
        // zero, which is where the z of the later Vector3 comes from.
        aim->vectorValue = {1, 2, 0, 0};
        old.push_back(aim);
        auto ids = Record("ids", F::List, "System.Collections.Generic.List`1[[System.Int32, mscorlib]]");
        ids->unitTypeFullName = "System.Int32";
        ids->list = {Record("Element 0", F::Int, "System.Int32", "5"),
                     Record("Element 1", F::Int, "System.Int32", "6")};
        old.push_back(ids);
        old.push_back(Record("old", F::String, "System.String", "kept?"));
        old.push_back(Record("kind", F::Enum, "Game.Kind", "2"));
        return old;
    }();
    SerializeFieldList fresh;
    fresh.push_back(Record("kind", F::Enum, "Game.Kind", "0"));
    fresh.push_back(Record("count", F::Float, "System.Single", "0"));
    fresh.push_back(Record("renamed", F::String, "System.String", "fresh"));
    // The fresh record has no vector value of its own, so the 1, 2 found in the result can only
    // have come from the stored one.
    auto aim = Record("aim", F::Vector3, "Vector3");
    fresh.push_back(aim);
    auto ids = Record("ids", F::Array, "System.Single[]");
    ids->unitTypeFullName = "System.Single";
    fresh.push_back(ids);
    fresh.push_back(Record("flag", F::Bool, "System.Boolean", "True"));

    // The stored list is an in-out argument: matched records are taken out of it and handed back
    // in the result, while fresh supplies the order and the types.
    SerializeFieldList result = SerializeFieldTool::Reconcile(fresh, stored, Prototype);

    // This one must stop the test, because the checks below index the result up to entry 5.
    ASSERT_EQ(result.size(), 6u);
    const char* order[] = {"kind", "count", "renamed", "aim", "ids", "flag"};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(result[i]->name, order[i]);
    EXPECT_EQ(result[0]->value, "2");          // kept
    EXPECT_EQ(result[1]->fieldType, F::Float); // retyped...
    EXPECT_EQ(result[1]->typeFullName, "System.Single");
    // Reconciling changes the kind but does not convert the text; "12" becomes 12.0 later, when
    // the record is parsed as a Float.
    EXPECT_EQ(result[1]->value, "12");    // ...keeping its text
    EXPECT_EQ(result[2]->value, "fresh"); // renamed: the fresh value
    EXPECT_EQ(result[3]->fieldType, F::Vector3);
    EXPECT_EQ(result[3]->vectorValue, Vector4(1, 2, 0, 0));
    EXPECT_EQ(result[4]->fieldType, F::Array); // list to array keeps the elements, retyped
    ASSERT_EQ(result[4]->list.size(), 2u);
    EXPECT_EQ(result[4]->list[1]->value, "6");
    // The new kind of the elements comes from the prototype for "System.Single", the element type
    // of the fresh array, not from the stored elements, which were Int.
    EXPECT_EQ(result[4]->list[1]->fieldType, F::Float);
    EXPECT_EQ(result[5]->value, "True");
    ASSERT_EQ(stored.size(), 1u); // what was matched left the stored list
    EXPECT_EQ(stored[0]->name, "old");
}

// A match by name is not enough: text stored for a field that is now an integer would be
// unreadable, so the field starts again from the fresh value.
TEST(Reconciliation, AnIncompatibleStoredRecordGivesWayToTheFreshOne) {
    SerializeFieldList stored{Record("target", F::String, "System.String", "Tower")};
    SerializeFieldList fresh{Record("target", F::Int, "System.Int32", "3")};
    SerializeFieldList result = SerializeFieldTool::Reconcile(fresh, stored, Prototype);
    ASSERT_EQ(result.size(), 1u);
    // These are shared pointers, so equality means the very same record and not a copy. The
    // refused record stays behind in the stored list, as one without any match does.
    EXPECT_EQ(result[0], fresh[0]);
    EXPECT_EQ(stored.size(), 1u);
}

TEST(Reconciliation, NothingStoredGivesTheFreshRecords) {
    SerializeFieldList stored;
    SerializeFieldList fresh{Record("a", F::Int), Record("b", F::Int)};
    // The vectors compare pointer by pointer, which checks that the fresh records come back
    // untouched and in their order.
    EXPECT_EQ(SerializeFieldTool::Reconcile(fresh, stored, Prototype), fresh);
}

TEST(Records, AreStoredThroughReflection) {
    const TypeInfo* type = TypeInfo::Find("SerializeFieldInfo");
    ASSERT_NE(type, nullptr);
    // Templates use these names as their keys, so renaming a member of the record would leave
    // values in existing templates without a field to go to.
    for (const char* name : {"name", "list", "fieldType", "typeFullName", "unitTypeFullName", "value", "colorValue",
                             "vectorValue", "layerMaskValue", "rectValue", "resObject"}) {
        const FieldInfo* field = type->FindField(name);
        ASSERT_NE(field, nullptr) << name;
        EXPECT_TRUE(field->stored) << name;
    }
    // The parent is a link set while records are walked, as IsSame does, and is kept out of
    // reflection so that it is not written along with the data.
    EXPECT_EQ(type->FindField("parent"), nullptr);
    const TypeInfo* kinds = TypeInfo::Find("FieldTypeEnum");
    ASSERT_NE(kinds, nullptr);
    // Twenty-three constants with Array at 22 pin the size of the enumeration and the number of
    // this entry. Adding a kind or renumbering Array has to be reflected here.
    ASSERT_EQ(kinds->constants.size(), 23u);
    EXPECT_EQ(kinds->FindConstant("Array")->value, 22);
}

} // namespace
} // namespace garrison
