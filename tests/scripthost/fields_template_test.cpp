// Stored field records through a real template: an adapter with a record of every kind restored into its hot
// object, reconciliation against a changed class, and records built from a live object.

#include "behaviour_fixture.h"
#include "domain_fixture.h"

#include "engine/ui/image.h"
#include "scripthost/deserialize_handler.h"
#include "scripthost/hot_type.h"
#include "scripthost/serialize_field_tool.h"

#include <fmt/format.h>

namespace garrison::testing {
namespace {

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class TemplateFields : public BehaviourTest {};

// The rest is pasted in as it stands after the type name, so it must be empty or begin with a
// comma. Doubled braces are how fmt writes a literal brace. Nothing is escaped, so names and
// values must not contain quotes.
std::string Rec(const char* name, const char* kind, const char* type, const std::string& rest) {
    return fmt::format(R"({{"name": "{}", "fieldType": "{}", "typeFullName": "{}"{}}})", name, kind, type, rest);
}
// Values of the basic kinds are stored as quoted text, numbers and booleans included, so the exact
// digits reach the parser without passing through a JSON number.
std::string Val(const char* name, const char* kind, const char* type, const char* value) {
    return Rec(name, kind, type, fmt::format(R"(, "value": "{}")", value));
}

const char* kIntList = "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
                       "PublicKeyToken=b77a5c561934e089]]";

// Each record names a field of the hot class AllKinds. Vectors, colours, rectangles, masks and
// references use keys of their own instead of the text value, and classes and collections nest
// further records under "list".
std::string AllKindsTemplate() {
    std::vector<std::string> records = {
        Val("f", "Float", "System.Single", "2.5"),
        Val("b", "Bool", "System.Boolean", "True"),
        Val("i", "Int", "System.Int32", "16777217"),
        Val("ui", "Uint", "System.UInt32", "4000000000"),
        Val("s", "Short", "System.Int16", "-12"),
        Val("us", "Ushort", "System.UInt16", "60000"),
        Val("by", "Byte", "System.Byte", "200"),
        Val("d", "Double", "System.Double", "0.125"),
        Val("l", "Long", "System.Int64", "9007199254740993"),
        Val("ul", "Ulong", "System.UInt64", "18446744073709551615"),
        Val("str", "String", "System.String", "stored"),
        Val("c", "Char", "System.Char", "z"),
        Val("kind", "Enum", "Kind", "5"),
        Val("fill", "Enum", "Image+FillMethod", "Radial180"),
        Rec("target", "EngineObject", "SceneObject", R"(, "resObject": "@Unit/Target")"),
        Rec("buddy", "EngineObject", "Mover", R"(, "resObject": "@Unit/Buddy")"),
        Rec("color", "Color", "Color", R"(, "colorValue": [0.25, 0.5, 0.75, 1])"),
        Rec("v2", "Vector2", "Vector2", R"(, "vectorValue": [1, 2, 0, 0])"),
        Rec("v3", "Vector3", "Vector3", R"(, "vectorValue": [1, 2, 3, 0])"),
        Rec("v4", "Vector4", "Vector4", R"(, "vectorValue": [1, 2, 3, 4])"),
        Rec("rect", "Rect", "Rect", R"(, "rectValue": [1, 2, 30, 40])"),
        Rec("mask", "LayerMask", "LayerMask", R"(, "layerMaskValue": 1536)"),
        Rec("spot", "EngineObject", "Transform", R"(, "resObject": "@Unit/Target")"),
        Rec("stats", "Class", "Stats",
            fmt::format(R"(, "list": [{}, {}])", Val("hp", "Int", "System.Int32", "33"),
                        Val("speed", "Float", "System.Single", "4.5"))),
        Rec("range", "Class", "Range",
            fmt::format(R"(, "list": [{}, {}])", Val("min", "Int", "System.Int32", "-3"),
                        Val("max", "Float", "System.Single", "8.5"))),
        Rec("ids", "List", kIntList,
            fmt::format(R"(, "unitTypeFullName": "System.Int32", "list": [{}, {}, {}])",
                        Val("Element 0", "Int", "System.Int32", "5"), Val("Element 1", "Int", "System.Int32", "6"),
                        Val("Element 2", "Int", "System.Int32", "7"))),
        Rec("crew", "List", "System.Collections.Generic.List`1[[Mover, Behaviours]]",
            fmt::format(R"(, "unitTypeFullName": "Mover", "list": [{}])",
                        Rec("Element 0", "EngineObject", "Mover", R"(, "resObject": "@Unit/Buddy")"))),
        Rec("names", "Array", "System.String[]",
            fmt::format(R"(, "unitTypeFullName": "System.String", "list": [{}, {}])",
                        Val("Element 0", "String", "System.String", "a"),
                        Val("Element 1", "String", "System.String", "b"))),
    };
    std::string joined;
    // The separator goes in front of each record except the first, as JSON allows no trailing
    // comma.
    for (const std::string& r : records)
        joined += (joined.empty() ? "" : ",\n") + r;
    // The references in the records, such as "@Unit/Target", begin at the root's name and lead to
    // the children written after the component. They can therefore be resolved only once the whole
    // tree exists.
    return fmt::format(R"({{"name": "Unit",
        "components": [{{"type": "HotBehaviourAdapter", "dllBehaviourTypeName": "AllKinds", "fieldDatas": [{}]}}],
        "children": [{{"name": "Target"}},
                     {{"name": "Buddy", "components": [{{"type": "HotBehaviourAdapter", "dllBehaviourTypeName": "Mover"}}]}}]}})",
                       joined);
}

TEST_F(TemplateFields, ATemplateRestoresARecordOfEveryKind) {
    Handle<SceneObject> unit = FromTemplate(AllKindsTemplate());
    Handle<HotBehaviourAdapter> adapter = unit->GetComponent<HotBehaviourAdapter>();
    ASSERT_TRUE(adapter);
    Value hot = adapter->ILInstance();
    // Everything below reads from this object, so the test stops here if the adapter made none.
    ASSERT_TRUE(IsHotObject(hot));

    EXPECT_EQ(Read(hot, "f").AsDouble(), 2.5);
    EXPECT_TRUE(Read(hot, "b").AsBool());
    EXPECT_EQ(Read(hot, "i").AsInt(), 16777217); // integers are parsed exactly
    EXPECT_EQ(Read(hot, "ui").AsUInt(), 4000000000u);
    EXPECT_EQ(Read(hot, "s").AsInt(), -12);
    // 60000 is above the signed 16-bit maximum; a signed read would give -5536. In the same way,
    // the byte 200 in the next line would come out as -56.
    EXPECT_EQ(Read(hot, "us").AsInt(), 60000);
    EXPECT_EQ(Read(hot, "by").AsInt(), 200);
    EXPECT_EQ(Read(hot, "d").AsDouble(), 0.125);
    // This is 2^53 + 1, which a double would turn into 9007199254740992.
    EXPECT_EQ(Read(hot, "l").AsInt(), 9007199254740993);
    EXPECT_EQ(Read(hot, "ul").AsUInt(), 18446744073709551615u);
    EXPECT_EQ(Read(hot, "str").AsString(), "stored");
    // The record holds the text "z", but the field is a character and reads back as its code
    // number, 122.
    EXPECT_EQ(Read(hot, "c").AsInt(), 'z');
    // The enumerations are checked through methods of the hot class that return their numbers.
    // This one was stored as the text "5", the next one by its name, "Radial180".
    auto kind = std::array{InvokeStack{.Name = "KindNumber"}};
    EXPECT_EQ(ScriptHostManager::Invoke(hot, kind).AsInt(), 5);
    auto fill = std::array{InvokeStack{.Name = "FillNumber"}};
    EXPECT_EQ(ScriptHostManager::Invoke(hot, fill).AsInt(), static_cast<int>(FillMethod::Radial180));
    // Compares addresses: the field must refer to the child made by this very template, not to an
    // equal copy.
    EXPECT_EQ(Read(hot, "target").AsObject(), &unit->transform().Find("Target")->sceneObject());
    Handle<HotBehaviourAdapter> buddy =
        unit->transform().Find("Buddy")->sceneObject().GetComponent<HotBehaviourAdapter>();
    // The field holds the buddy's hot object, which crosses back to native code as its adapter.
    EXPECT_EQ(Read(hot, "buddy").AsObject(), buddy.Raw());
    EXPECT_EQ(FromValue<Color>(Read(hot, "color")), (Color{0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(FromValue<Vector2>(Read(hot, "v2")), Vector2(1, 2));
    EXPECT_EQ(FromValue<Vector3>(Read(hot, "v3")), Vector3(1, 2, 3));
    EXPECT_EQ(FromValue<Vector4>(Read(hot, "v4")), Vector4(1, 2, 3, 4));
    EXPECT_EQ(FromValue<Rect>(Read(hot, "rect")), (Rect{1, 2, 30, 40}));
    auto range = std::array{InvokeStack{.Name = "RangeText"}};
    EXPECT_EQ(ScriptHostManager::Invoke(hot, range).AsString(), "-3..8.5"); // a structure's members
    auto mask = std::array{InvokeStack{.Name = "MaskValue"}};
    // 1536 is 512 + 1024, that is bits 9 and 10, so a mask cut down to a single layer would be
    // noticed.
    EXPECT_EQ(ScriptHostManager::Invoke(hot, mask).AsInt(), 1536);
    // A reference to a scene object where a component is declared: that object's component of the type.
    EXPECT_EQ(Read(hot, "spot").AsObject(), &unit->transform().Find("Target")->sceneObject().transform());
    auto collections = std::array{InvokeStack{.Name = "Collections"}};
    // The leading numbers are the ids, "a b" is the array of names, and "33 4.5" are the two
    // members of the stats class, each restored from nested records.
    EXPECT_EQ(ScriptHostManager::Invoke(hot, collections).AsString(), "5 6 7|1:True|a b|33 4.5");
    // Fields that are not stored come from a freshly constructed instance, though the object was made without
    // running its constructor.
    EXPECT_EQ(Read(hot, "transient").AsInt(), 42);
    auto hidden = std::array{InvokeStack{.Name = "Hidden"}};
    EXPECT_EQ(ScriptHostManager::Invoke(hot, hidden).AsInt(), 3);
}

// Drives the same reconciliation as the rules test, this time through an adapter and a real class.
// The records are given in an order that fits neither the old class nor the present one.
TEST_F(TemplateFields, RenamedRetypedAndReorderedFieldsAreReconciled) {
    // Stored when Reshaped was { int count; Vector2 aim; List<int> ids; string old; }.
    std::string records =
        Rec("ids", "List", kIntList,
            fmt::format(R"(, "unitTypeFullName": "System.Int32", "list": [{}, {}])",
                        Val("Element 0", "Int", "System.Int32", "5"), Val("Element 1", "Int", "System.Int32", "6"))) +
        "," + Val("old", "String", "System.String", "lost") + "," +
        Rec("aim", "Vector2", "Vector2", R"(, "vectorValue": [1, 2, 0, 0])") + "," +
        Val("count", "Int", "System.Int32", "12");
    Handle<SceneObject> unit = FromTemplate(fmt::format(
        R"({{"name": "Unit", "components": [{{"type": "HotBehaviourAdapter", "dllBehaviourTypeName": "Reshaped",
            "fieldDatas": [{}]}}]}})",
        records));
    Handle<HotBehaviourAdapter> adapter = unit->GetComponent<HotBehaviourAdapter>();
    Value hot = adapter->ILInstance();
    // The record was an Int with the text "12". It is retyped to Float first and parsed after
    // that, so the field gets 12.0.
    EXPECT_EQ(Read(hot, "count").AsDouble(), 12.0);
    EXPECT_EQ(FromValue<Vector3>(Read(hot, "aim")), Vector3(1, 2, 0));
    auto ids = std::array{InvokeStack{.Name = "Ids"}};
    EXPECT_EQ(ScriptHostManager::Invoke(hot, ids).AsString(), "5 6");
    // No stored record bears this name, so the field keeps the value the class gives it, and the
    // text stored under "old" is not carried over.
    EXPECT_EQ(Read(hot, "renamed").AsString(), "fresh");

    // The adapter's own records are replaced by the reconciled ones, in the order of the class.
    // "old" is gone, and "renamed" has a record although the template had none.
    std::vector<std::string> order;
    for (const auto& record : adapter->fieldDatas)
        order.push_back(record->name);
    EXPECT_EQ(order, (std::vector<std::string>{"renamed", "count", "aim", "ids"}));
    // The positions follow from the order checked just above: 1 is "count" and 3 is "ids".
    EXPECT_EQ(adapter->fieldDatas[1]->fieldType, FieldTypeEnum::Float);
    EXPECT_EQ(adapter->fieldDatas[3]->fieldType, FieldTypeEnum::Array);
}

// Repeats the parsing rules end to end, where the parsed value must also survive being written
// into a hot field of the declared width and read back.
TEST_F(TemplateFields, IntegerTextsReachTheFieldsExactlyAndDecimalsGiveTheirIntegerPart) {
    struct Row {
        const char* field;
        const char* kind;
        const char* type;
        const char* text;
        Value expected;
    };
    // The values sit at the edges: the largest 32-bit numbers, signed and unsigned, and 2^53 + 1
    // in both 64-bit kinds, where a detour through a double would lose the last digit.
    const Row rows[] = {
        {"i", "Int", "System.Int32", "7.9", ToValue<int32_t>(7)},
        {"i", "Int", "System.Int32", "-7.9", ToValue<int32_t>(-7)},
        {"i", "Int", "System.Int32", "2147483647", ToValue<int32_t>(2147483647)},
        {"s", "Short", "System.Int16", "-7.9", ToValue<int16_t>(-7)},
        {"ui", "Uint", "System.UInt32", "4294967295", ToValue<uint32_t>(4294967295u)},
        {"l", "Long", "System.Int64", "-9007199254740993", ToValue<int64_t>(-9007199254740993)},
        {"l", "Long", "System.Int64", "123456789.9", ToValue<int64_t>(123456789)},
        {"ul", "Ulong", "System.UInt64", "9007199254740993", ToValue<uint64_t>(9007199254740993u)},
    };
    // Each row gets an object of its own with a single record, so no value can be left over from
    // the row before.
    for (const Row& row : rows) {
        Handle<SceneObject> unit = FromTemplate(fmt::format(
            R"({{"name": "Unit", "components": [{{"type": "HotBehaviourAdapter", "dllBehaviourTypeName": "AllKinds",
                "fieldDatas": [{}]}}]}})",
            Val(row.field, row.kind, row.type, row.text)));
        Value hot = unit->GetComponent<HotBehaviourAdapter>()->ILInstance();
        Value read = Read(hot, row.field);
        // Unsigned expectations are read with the unsigned accessor and the rest with the signed
        // one, so both sides of a comparison have the same signedness.
        if (row.expected.GetKind() == Kind::UInt32 || row.expected.GetKind() == Kind::UInt64)
            EXPECT_EQ(read.AsUInt(), row.expected.AsUInt()) << row.field << " " << row.text;
        else
            EXPECT_EQ(read.AsInt(), row.expected.AsInt()) << row.field << " " << row.text;
    }
}

TEST_F(TemplateFields, ARecordThatCannotBeReadCostsOnlyItsOwnField) {
    // Must be alive before the template is loaded, since the messages checked at the end are
    // written during loading.
    domain_test::LogCapture log;
    // The two unreadable records stand in front of the readable one. Had the first failure ended
    // the restoring, "str" would not hold its stored text.
    Handle<SceneObject> unit = FromTemplate(fmt::format(
        R"({{"name": "Unit", "components": [{{"type": "HotBehaviourAdapter", "dllBehaviourTypeName": "AllKinds",
            "fieldDatas": [{}, {}, {}]}}]}})",
        Val("i", "Int", "System.Int32", "seven"), Val("b", "Bool", "System.Boolean", "maybe"),
        Val("str", "String", "System.String", "stored")));
    Handle<HotBehaviourAdapter> adapter = unit->GetComponent<HotBehaviourAdapter>();
    ASSERT_TRUE(adapter);
    Value hot = adapter->ILInstance();
    EXPECT_EQ(Read(hot, "i").AsInt(), -1) << "the class's own initial value";
    EXPECT_FALSE(Read(hot, "b").AsBool());
    EXPECT_EQ(Read(hot, "str").AsString(), "stored") << "the records after a bad one are still restored";
    EXPECT_EQ(Read(hot, "f").AsFloat(), -1.0f) << "fields without records still come from a fresh instance";
    // The parser's exception ends inside the loading and becomes a log line that names the class
    // and the field.
    EXPECT_TRUE(log.Contains("AllKinds.i: its stored value cannot be read"));
    EXPECT_TRUE(log.Contains("AllKinds.b: its stored value cannot be read"));
}

TEST_F(TemplateFields, HotCodeReadsTheKindTestsAndBasicValues) {
    // Here a type name is passed to Invoke in place of an object, so the methods run without an
    // instance.
    auto kinds = std::array{InvokeStack{.Name = "KindTests"}};
    EXPECT_EQ(ScriptHostManager::Invoke(std::string_view("RecordRules"), kinds).AsString(), "0 2 3 4 5 6 7 8 9|15 16 17");
    auto parse = std::array{
        InvokeStack{.Name = "ParseLong", .param = Params({Value::Text("9007199254740993")})}};
    // The number is 2^53 + 1, so the trip from text through hot code and back must stay in
    // integers all the way.
    EXPECT_EQ(ScriptHostManager::Invoke(std::string_view("RecordRules"), parse).AsInt(), 9007199254740993);
    auto bad = std::array{InvokeStack{.Name = "ParseLong", .param = Params({Value::Text("many")})}};
    // Called directly, the failed parse comes out of Invoke as an exception, unlike a bad record
    // in a template, which is logged. The type of the exception is left open.
    EXPECT_ANY_THROW(ScriptHostManager::Invoke(std::string_view("RecordRules"), bad));
}

TEST_F(TemplateFields, HotEnumTextsAreNumbersOrNamesElseZero) {
    // The three texts cover a number taken as it is, a name looked up, and a name the enumeration
    // lacks. A newly constructed AllKinds has 1 in this field, as the test of records built from a
    // live object shows, so the 0 for "Gamma" is really written.
    for (auto [text, expected] : {std::pair{"3", 3}, std::pair{"Beta", 5}, std::pair{"Gamma", 0}}) {
        Handle<SceneObject> unit = FromTemplate(fmt::format(
            R"({{"name": "Unit", "components": [{{"type": "HotBehaviourAdapter", "dllBehaviourTypeName": "AllKinds",
                "fieldDatas": [{}]}}]}})",
            Val("kind", "Enum", "Kind", text)));
        Value hot = unit->GetComponent<HotBehaviourAdapter>()->ILInstance();
        auto kind = std::array{InvokeStack{.Name = "KindNumber"}};
        EXPECT_EQ(ScriptHostManager::Invoke(hot, kind).AsInt(), expected) << text;
    }
}

TEST_F(TemplateFields, AReferenceToADestroyedObjectLeavesTheFieldAsItIs) {
    Handle<SceneObject> unit = FromTemplate(fmt::format(
        R"({{"name": "Unit", "components": [{{"type": "HotBehaviourAdapter", "dllBehaviourTypeName": "AllKinds",
            "fieldDatas": [{}]}}]}})",
        Rec("target", "EngineObject", "SceneObject", "")));
    Value hot = unit->GetComponent<HotBehaviourAdapter>()->ILInstance();
    // Null and void are both accepted, since either says that the field refers to nothing.
    EXPECT_TRUE(Read(hot, "target").IsNull() || Read(hot, "target").IsVoid());
    EXPECT_EQ(Read(hot, "i").AsInt(), -1); // the fresh instance's value, no record for it
}

TEST_F(TemplateFields, AClassMemberReferringToADestroyedObjectKeepsItsConstructorValue) {
    // Must exist before the first parse: the last checks show that a newly constructed Anchor
    // refers to this object.
    Handle<SceneObject> fallback = SceneObject::Create("Default Anchor");
    Handle<SceneObject> doomed = SceneObject::Create("Doomed");
    // The record is put together by hand, not loaded, because the test needs to destroy the object
    // it refers to between two parses of the same record.
    auto record = std::make_shared<SerializeFieldInfo>();
    record->name = "anchor";
    record->fieldType = FieldTypeEnum::Class;
    record->typeFullName = "Anchor";
    auto where = std::make_shared<SerializeFieldInfo>();
    where->name = "where";
    where->fieldType = FieldTypeEnum::EngineObject;
    where->typeFullName = "SceneObject";
    where->resObject = Handle<Object>(doomed.Raw());
    // A second member with an ordinary value shows that a dead reference beside it does not stop
    // the rest of the class from being restored.
    auto weight = std::make_shared<SerializeFieldInfo>();
    weight->name = "weight";
    weight->fieldType = FieldTypeEnum::Int;
    weight->typeFullName = "System.Int32";
    weight->value = "7";
    record->list = {where, weight};

    HotType* anchor = ScriptHostManager::appdomain()->FindType("Anchor");
    // Run twice on the same record, before and after the destruction, so the state of the
    // referenced object is all that differs between the results.
    auto parse = [&] {
        DeserializeHandler::Parsed parsed = DeserializeHandler::Parse(*record, anchor);
        // The class as a whole is still delivered when one member has lost its object; skipping it
        // would leave the outer field without its other members.
        EXPECT_FALSE(parsed.skip);
        // The members were built without a parent, so Parse sets the link as it goes down.
        EXPECT_EQ(where->parent, record.get());
        return HotObjectValue(parsed.object);
    };
    Value live = parse();
    // While the object lives, the stored reference replaces the one set by the constructor.
    EXPECT_EQ(Read(live, "where").AsObject(), doomed.Raw());
    EXPECT_EQ(Read(live, "weight").AsInt(), 7);

    // Destroyed at once, so the handle in the record is already dead when the second parse reads
    // it.
    DestroyImmediate(doomed.Get());
    Value dead = parse();
    // The dead reference is not written as null over the member; what the constructor put there
    // remains.
    EXPECT_EQ(Read(dead, "where").AsObject(), fallback.Raw());
    EXPECT_EQ(Read(dead, "weight").AsInt(), 7);
}

TEST_F(TemplateFields, AnAdapterBoundBeforeItWakesTakesEveryFieldFromAFreshInstance) {
    Handle<SceneObject> object = SceneObject::Create("Bound");
    // The object is switched off before the component is added, so the adapter does not wake until
    // the hot object has been bound to it by hand.
    object->SetActive(false);
    auto adapter = object->AddComponent<HotBehaviourAdapter>();
    HotType* type = ScriptHostManager::appdomain()->FindType("AllKinds");
    // No constructor runs here, so -1, "fresh" and 42 cannot be this object's own values. They
    // have to be copied over from a constructed instance.
    MonoObject* hot = type->NewUninitialised();
    // Links both ways: the adapter gets its hot object, and the next line gives the hot object its
    // native side. Both are done before activation, because waking is what fills the fields.
    adapter->SetILInstance(HotObjectValue(hot));
    HotObject::SetNativeCounterpart(hot, adapter.Raw());
    object->SetActive(true);
    Value v = adapter->ILInstance();
    EXPECT_EQ(Read(v, "i").AsInt(), -1);
    EXPECT_EQ(Read(v, "str").AsString(), "fresh");
    EXPECT_EQ(Read(v, "transient").AsInt(), 42);
    EXPECT_TRUE(adapter->fieldDatas.empty()); // no record was read or made
}

TEST_F(TemplateFields, RecordsBuiltFromALiveObjectHoldItsValues) {
    HotType* type = ScriptHostManager::appdomain()->FindType("AllKinds");
    // This time the constructor does run, so a field the test does not touch holds its initial
    // value, and the records can be checked against that.
    MonoObject* live = type->NewConstructed();
    Value hot = HotObjectValue(live);
    // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold, so a record written
    // by way of a float would end in 6.
    Write(hot, "i", ToValue<int32_t>(16777217));
    Write(hot, "f", ToValue(0.1f));
    // After this call the text field is null, which the record must show by its flag and not by an
    // empty text.
    auto forget = std::array{InvokeStack{.Name = "ForgetText"}};
    ScriptHostManager::Invoke(hot, forget);
    auto add = [&](int v) {
        auto steps = std::array{InvokeStack{.Name = "AddId", .param = Params({ToValue<int32_t>(v)})}};
        ScriptHostManager::Invoke(hot, steps);
    };
    for (int v : {5, 6, 7})
        add(v);
    // Bit 9 alone, so the record's mask must be 512.
    auto mask = std::array{InvokeStack{.Name = "SetMask", .param = Params({ToValue<int32_t>(1 << 9)})}};
    ScriptHostManager::Invoke(hot, mask);

    SerializeFieldList records = SerializeFieldTool::GetSerializeFieldInfos(*type, live);
    // Looks a record up by name so that the checks do not depend on the order of the fields. A
    // missing record throws with its name in the message. The reference stays valid because the
    // list is not changed afterwards.
    auto named = [&](const char* name) -> SerializeFieldInfo& {
        for (auto& r : records)
            if (r->name == name) return *r;
        throw std::runtime_error(std::string("no record ") + name);
    };
    EXPECT_EQ(named("i").value, "16777217");
    // The text is parsed back instead of being compared with a literal: what counts is that it
    // yields the same float, not how many digits were written.
    EXPECT_EQ(SerializeFieldTool::ParseBasicUnit(named("f")), ToValue(0.1f));
    EXPECT_TRUE(named("str").valueIsNull);
    EXPECT_EQ(named("c").value, "q");
    EXPECT_EQ(named("kind").value, "1");        // a hot enumeration by number
    EXPECT_EQ(named("fill").value, "Vertical"); // a native one by name
    // Booleans are written with a capital letter; the parser ignores case, so both spellings can
    // be read again.
    EXPECT_EQ(named("b").value, "False");
    EXPECT_EQ(named("mask").fieldType, FieldTypeEnum::LayerMask);
    EXPECT_EQ(named("mask").layerMaskValue, 1 << 9);
    EXPECT_EQ(named("spot").fieldType, FieldTypeEnum::EngineObject);
    ASSERT_EQ(named("ids").list.size(), 3u);
    // Elements are named by their index from zero, the same form the templates above use, so the
    // third one is "Element 2".
    EXPECT_EQ(named("ids").list[2]->name, "Element 2");
    EXPECT_EQ(named("ids").list[2]->value, "7");
    EXPECT_EQ(named("ids").unitTypeFullName, "System.Int32");
    EXPECT_EQ(named("stats").list.size(), 2u);
    EXPECT_EQ(named("range").fieldType, FieldTypeEnum::Class);
    ASSERT_EQ(named("range").list.size(), 2u);
    // The members of a structure get records as those of a class do, and a number nobody has set
    // is written as "0", not left empty.
    EXPECT_EQ(named("range").list[0]->value, "0");
    EXPECT_EQ(named("names").fieldType, FieldTypeEnum::Array);
    // Fields that are not stored must be absent altogether; a record with an empty value would be
    // written back over the field on the next load.
    for (const char* notStored : {"transient", "hidden"})
        for (auto& r : records)
            EXPECT_NE(r->name, notStored);
}

TEST_F(TemplateFields, TypesAndFieldsAreFoundByName) {
    ScriptDomain& domain = *ScriptHostManager::appdomain();
    HotType* fast = domain.FindType("FastMover");
    // The base is given by name and holds at more than one level: the same type counts as a
    // subclass of Mover and of Behaviour.
    EXPECT_TRUE(SerializeFieldTool::IsSubclassOf("Mover", fast));
    EXPECT_TRUE(SerializeFieldTool::IsSubclassOf("Behaviour", fast));
    EXPECT_FALSE(SerializeFieldTool::IsSubclassOf("Messages", fast));
    // A null type is answered with false, so callers may pass on the result of a failed lookup.
    EXPECT_FALSE(SerializeFieldTool::IsSubclassOf("Mover", nullptr));
    MonoObject* object = domain.FindType("AllKinds")->NewConstructed();
    ASSERT_NE(SerializeFieldTool::GetFieldInfo(object, "ids"), nullptr);
    // An unknown field name gives null and no exception, so the result has to be tested before
    // use.
    EXPECT_EQ(SerializeFieldTool::GetFieldInfo(object, "nope"), nullptr);

    struct Row {
        const char* name;
        std::string resolved;
    };
    // Hot types, native types, platform types, arrays and generic lists all go through one lookup.
    // The list must be found from its full assembly-qualified name and report that same name
    // again.
    const Row rows[] = {
        {"Mover", "Mover"},
        {"Transform", "Transform"},
        {"System.Int32", "System.Int32"},
        {"Mover[]", "Mover[]"},
        {"System.Int32[]", "System.Int32[]"},
        {"NoSuchType", "Object"}, // names that resolve to nothing are the engine's base object type
        {kIntList, "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
                   "PublicKeyToken=b77a5c561934e089]]"},
    };
    for (const Row& row : rows) {
        HotType* type = SerializeFieldTool::GetTypeByFullName(domain, row.name);
        // Even the unknown name has to give a type, since it falls back to the base object.
        // Without that, the next line would read through a null pointer.
        ASSERT_NE(type, nullptr) << row.name;
        EXPECT_EQ(type->FullName(), row.resolved) << row.name;
    }
}

// Applies the rules of the stored-field table to the fields of a real class, with the facts read
// from its metadata.
TEST_F(TemplateFields, TheFirstAttributeOfAFieldDecidesWhetherItIsStored) {
    HotType* marked = ScriptHostManager::appdomain()->FindType("Marked");
    std::vector<std::string> stored;
    for (const HotField* field : SerializeFieldTool::MatchingSerializeField(*marked))
        stored.push_back(field->name);
    // The comparison covers the order as well as the names. "platformClass" is absent here while
    // "markedPlatformClass" is present: the marker admits a platform library class that being
    // public does not.
    EXPECT_EQ(stored, (std::vector<std::string>{"secret", "hotClass", "tipped", "markedPlatformClass", "stats"}));
    std::vector<std::string> others;
    for (const HotField* field : SerializeFieldTool::MatchingNotSerializeField(*marked))
        others.push_back(field->name);
    // The two functions complement each other, and no name stands in both lists. A field that
    // changes sides has to be moved from one expectation to the other.
    EXPECT_EQ(others, (std::vector<std::string>{"hidden", "skipped", "platformClass", "nested", "jagged",
                                                "notSerializable", "unmarkedPrivate"}));
}

} // namespace
} // namespace garrison::testing
