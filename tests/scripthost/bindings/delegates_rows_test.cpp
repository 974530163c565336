// Every registered delegate row, passed from C# and called from native code: convertors by their native callback
// type, signatures where native code takes any value. The rows over the runtime's own types are the runtime's.

#include "battle/core/battle_system_data.h"
#include "battle/core/game_data.h"
#include "battle/core/unit_records.h"
#include "battle/units/role_control.h"
#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/texture.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "launch/master_records.h"
#include "net/net_packet.h"
#include "scripthost/bindings/script_host_launch.h"
#include "scripthost/call_registry.h"
#include "scripthost/extensible_message_adapter.h"
#include "scripthost/hot_behaviour_adapter.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"

#include "test_files.h"
#include "world_fixture.h"

#include <fmt/format.h>
#include <mono/metadata/object.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace garrison {
namespace {

using testing::ReadBytes;

class DelegatesTest : public testing::WorldTest {
public:
    void SetUp() override {
        WorldTest::SetUp();
        domain = ScriptDomain::Create();
        domain->LoadGame(ReadBytes(GARRISON_DELEGATE_FIXTURE),
                         ReadBytes(std::string(GARRISON_DELEGATE_FIXTURE) + ".mdb"));
        probe = SceneObject::Create("probe");
        asleep = SceneObject::Create("asleep");
        asleep->SetActive(false);
    }
    void TearDown() override {
        if (domain) domain->Drop();
        domain.reset();
        WorldTest::TearDown();
    }

    MonoObject* Call(const char* method, void** args = nullptr, int count = 0) {
        HotType* rows = domain->FindType("DelegateRows");
        if (rows == nullptr) throw std::runtime_error("the fixture has no DelegateRows");
        HotMethod* m = rows->FindMethod(method, count);
        if (m == nullptr) throw std::runtime_error(std::string("the fixture has no ") + method);
        return domain->Invoke(m->Method(), nullptr, args);
    }
    std::string Seen() {
        HotType* seen = domain->FindType("Seen");
        MonoObject* text = domain->Invoke(seen->FindMethod("Take", 0)->Method(), nullptr, nullptr);
        return NativeText(reinterpret_cast<MonoString*>(text));
    }
    Value Hot(int id) {
        void* args[] = {&id};
        return HotObjectValue(Call("Hot", args, 1));
    }
    // A message of the fixture's own class on the contract's message base, as native code holds it.
    Value Post(int id) {
        void* args[] = {&id};
        return ToValue(Call("Post", args, 1), ClassType<IExtensibleMessage>());
    }

    // The native argument for a parameter type; the second of two of one type differs where it matters.
    Value ArgFor(const TypeInfo* type, int index) {
        if (type == &AnyType()) return Value(5);
        if (type == &HotObjectType()) return Hot(index + 1);
        if (type == &BoolType()) return Value(true);
        if (type == &TypeOf<int32_t>()) return Value(7);
        if (type == &TypeOf<uint32_t>() || type == &TypeOf<uint16_t>()) return Value::Unsigned(*type, 'a');
        if (type == &TypeOf<float>()) return Value(2.5f);
        if (type == &StringType()) return Value("abc");
        if (type == &ClassType<Object>() || type == &ClassType<SceneObject>()) return ToValue(probe);
        if (type == &ClassType<Transform>()) return ToValue(Handle<Transform>(&probe->transform()));
        if (type == &ClassType<Texture2D>()) return ToValue(std::make_shared<Texture2D>(2, 2));
        if (type == &TypeOf<Vector2>()) return ToValue(Vector2(1, 2));
        if (type == &TypeOf<Vector3>()) return ToValue(Vector3(1, 2, 3));
        if (type == &TypeOf<Color>()) return ToValue(Color(1, 0, 0, 1));
        if (type == &TypeOf<std::vector<int32_t>>()) return ToValue(std::vector<int32_t>{1, 2, 3});
        if (type == &ClassType<SpriteAnimator>()) return ToValue(probe->AddComponent<SpriteAnimator>());
        if (type == &ClassType<SpriteAnimationClip>()) return ToValue(std::make_shared<SpriteAnimationClip>());
        if (type == &ClassType<IExtensibleMessage>()) return Post(index + 1);
        if (type == &ClassType<OneServerData>()) {
            auto server = std::make_shared<OneServerData>();
            server->svrid = 9;
            return ToValue(server);
        }
        if (type == &ClassType<AcountRegData>()) {
            auto role = std::make_shared<AcountRegData>();
            role->name = "role" + std::to_string(index + 1);
            return ToValue(role);
        }
        // The battle's records, keyed by their place among the arguments.
        const int key = index + 1;
        if (type == &ClassType<PBPlunderSceneInfoProperty>()) return Keyed<PBPlunderSceneInfoProperty>(key);
        if (type == &ClassType<CityAndMarchData>()) return Keyed<CityAndMarchData>(key);
        if (type == &ClassType<PBSkillProperty>()) return Keyed<PBSkillProperty>(key);
        if (type == &ClassType<PassData>()) return Keyed<PassData>(key);
        if (type == &ClassType<ActorProperty>()) return Keyed<ActorProperty>(key);
        if (type == &ClassType<PBtowerPassProperty>()) return Keyed<PBtowerPassProperty>(key);
        if (type == &ClassType<PBclearanceProperty>()) return Keyed<PBclearanceProperty>(key);
        if (type == &ClassType<OneHeroIdData>()) return Keyed<OneHeroIdData>(key);
        // A unit that never wakes, as the adapter below.
        if (type == &ClassType<RoleControl>()) return ToValue(asleep->AddComponent<RoleControl>());
        if (type == &ClassType<ClientNetwork::NetPacket>())
            return ToValue(std::make_shared<ClientNetwork::NetPacket>(std::vector<uint8_t>{1, 2}));
        // An adapter that never wakes: awake, an unbound one would ask the script host for its own domain.
        if (type == &ClassType<HotBehaviourAdapter>()) return ToValue(asleep->AddComponent<HotBehaviourAdapter>());
        if (type == &TypeOf<std::function<void()>>()) return ToValue(std::function<void()>([this] { ++nativeCalls; }));
        throw std::runtime_error("no test argument for " + type->FullName());
    }

    template <class R>
    static Value Keyed(int key) {
        auto record = std::make_shared<R>();
        if constexpr (requires(R & r) { r.Id; })
            record->Id = key;
        else if constexpr (requires(R & r) { r.Index; })
            record->Index = key;
        else if constexpr (requires(R & r) { r.mapid; })
            record->mapid = key;
        else
            record->id = key;
        return ToValue(record);
    }

    static std::string Render(const Value& v) {
        if (v.IsVoid()) return "void";
        if (v.Type() == &TypeOf<Vector3>()) {
            Vector3 r = FromValue<Vector3>(v);
            return fmt::format("{}/{}/{}", r.x, r.y, r.z);
        }
        switch (v.GetKind()) {
        case Kind::Bool:
            return v.AsBool() ? "true" : "false";
        case Kind::String:
            return v.AsString();
        case Kind::Float:
        case Kind::Double:
            return fmt::format("{}", v.AsDouble());
        default:
            break;
        }
        if (IsNumberKind(v.GetKind())) return std::to_string(v.AsInt());
        return v.Describe();
    }

    std::shared_ptr<ScriptDomain> domain;
    Handle<SceneObject> probe, asleep;
    int nativeCalls = 0;
};

struct Expect {
    const char* seen;   // what the C# delegate noted
    const char* result; // the native result, rendered
};

// What each row's delegate notes for the arguments ArgFor gives, and what the call answers natively.
const std::map<std::string, Expect>& Expected() {
    static const std::map<std::string, Expect> expected = {
        {"C1", {"C1()", "void"}},
        {"C2", {"C2(SceneObject)", "void"}},
        {"C4", {"C4(HotPost:1)", "true"}},
        {"C5", {"C5(Int32:9)", "true"}},
        {"C6", {"C6(Int32:7)", "true"}},
        {"C7", {"C7(HotThing)", "true"}},
        {"C8", {"C8(HotPost:1,HotPost:2)", "-1"}},
        {"C9", {"C9()", "void"}},
        {"C10", {"C10(Vector2:1/2)", "void"}},
        {"C11", {"C11(Boolean:True)", "void"}},
        {"C12", {"C12(HotThing,HotThing)", "3"}},
        {"C13", {"C13(HotBehaviourAdapter,HotBehaviourAdapter)", "2"}},
        {"C14", {"C14()", "1/2/3"}},
        {"C15", {"C15(Vector3:1/2/3)", "void"}},
        {"C16", {"C16(String:1,2,3)", "true"}},
        {"C17", {"C17(HotBehaviourAdapter)", "true"}},
        {"C18", {"C18(String:abc)", "void"}},
        {"C19", {"C19()", "0.5"}},
        {"C20", {"C20(Single:2.5)", "void"}},
        {"C21", {"C21(Int32:7,Int32:7)", "0"}},
        {"C22", {"C22(SceneObject)", "true"}},
        {"C23", {"C23(Int32:1)", "true"}},
        {"C24", {"C24(Int32:1)", "true"}},
        {"C25", {"C25(Int32:7)", "void"}},
        {"C26", {"C26(Single:2.5)", "void"}},
        {"C27", {"C27(String:abc,Int32:7,UInt32:97)", "42"}},
        {"C28", {"C28(Int32:1,Int32:2)", "-1"}},
        {"C29", {"C29(Int32:1)", "true"}},
        {"C30", {"C30(Int32:1)", "true"}},
        {"C31", {"C31(Int32:1)", "true"}},
        {"C32", {"C32(RoleControl)", "true"}},
        {"C33", {"C33(Int32:1,Int32:2)", "1"}},
        {"C34", {"C34(Int32:1)", "true"}},
        {"C35", {"C35(Int32:1)", "true"}},
        {"C37", {"C37(String:role1)", "true"}},
        {"A1", {"A1(Int32:5)", "void"}},
        {"A2", {"A2(Int32:5,Int32:5)", "void"}},
        {"A3", {"A3(Int32:5,Int32:5,Int32:5)", "void"}},
        {"A4", {"A4(Int32:5,Int32:5,Int32:5,Int32:5)", "void"}},
        {"A5", {"A5(SceneObject)", "void"}},
        {"A6", {"A6(Int32:1)", "void"}},
        {"A7", {"A7(Int32:1,Int32:2)", "void"}},
        {"A9", {"A9(String:receiveMessage)", "void"}},
        {"A10", {"A10(Texture2D)", "void"}},
        {"A11", {"A11(Vector2:1/2)", "void"}},
        {"A12", {"A12(Single:2.5)", "void"}},
        {"A13", {"A13(SceneObject)", "void"}},
        {"A14", {"A14(Int32:7)", "void"}},
        {"A15", {"A15(Int32:5,Transform)", "void"}},
        {"A16", {"A16(Boolean:True)", "void"}},
        {"A17", {"A17(SpriteAnimator,SpriteAnimationClip)", "void"}},
        {"A18", {"A18(Vector3:1/2/3)", "void"}},
        {"A19", {"A19(String:abc)", "void"}},
        {"A20", {"A20(Single:2.5,Int32:5)", "void"}},
        {"A21", {"A21(Color)", "void"}},
        {"A22", {"A22(SceneObject,Int32:5,Delegate)", "void"}},
        {"F1", {"F1(Int32:5)", "true"}},
        {"F2", {"F2(Int32:5)", "r"}},
        {"F3", {"F3(Int32:5,Int32:5)", "r"}},
        {"F4", {"F4(Int32:5,Int32:5,Int32:5)", "r"}},
        {"F5", {"F5(Int32:5,Int32:5,Int32:5,Int32:5)", "r"}},
        {"F6", {"F6(Int32:1,Int32:2)", "true"}},
        {"F7", {"F7(HotPost:1)", "true"}},
        {"F8", {"F8(Int32:9)", "true"}},
        {"F9", {"F9(HotPost:1)", "42"}},
        {"F10", {"F10(Int32:1)", "42"}},
        {"F11", {"F11(Int32:7)", "true"}},
        {"F12", {"F12(Int32:1)", "true"}},
        {"F13", {"F13(HotPost:1,HotPost:2)", "42"}},
        {"F15", {"F15(Int32:1,Int32:2)", "42"}},
        {"F16", {"F16(HotBehaviourAdapter,HotBehaviourAdapter)", "42"}},
        {"F17", {"F17()", "1/2/3"}},
        {"F18", {"F18(String:1,2,3)", "true"}},
        {"F19", {"F19(HotBehaviourAdapter)", "true"}},
        {"F20", {"F20(HotPost:1,HotPost:2)", "true"}},
        {"F21", {"F21(Int32:7,Int32:7)", "true"}},
        {"F22", {"F22(String:abc,String:abc)", "true"}},
        {"F23", {"F23()", "0.5"}},
        {"F24", {"F24(Int32:7,Int32:7)", "42"}},
        {"F25", {"F25(SceneObject)", "true"}},
        {"F26", {"F26(Int32:1)", "true"}},
        {"F27", {"F27(Int32:1)", "true"}},
        {"F28", {"F28(String:abc,Int32:7,Char:a)", "42"}},
        {"F29", {"F29(Int32:1,Int32:2)", "42"}},
        {"F30", {"F30(Int32:1)", "true"}},
        {"F31", {"F31(Int32:1)", "true"}},
        {"F32", {"F32(Int32:1)", "true"}},
        {"F33", {"F33(RoleControl)", "true"}},
        {"F34", {"F34(Int32:1,Int32:2)", "42"}},
        {"F35", {"F35(Int32:1)", "true"}},
        {"F36", {"F36(Int32:1)", "true"}},
        {"F37", {"F37(Int32:1)", "42"}},
        {"F38", {"F38(String:role1,String:role2)", "true"}},
        {"F39", {"F39(String:role1)", "true"}},
    };
    return expected;
}

// One row: the fixture's delegate for it, converted as the row says and called with native arguments.
void CheckRow(DelegatesTest& t, const DelegateRow& row, bool convertor) {
    SCOPED_TRACE(row.label + " " + row.describe);
    auto it = Expected().find(row.label);
    ASSERT_NE(it, Expected().end()) << "no expectation for a registered row";
    MonoObject* delegate = t.Call(row.label.c_str());
    ASSERT_NE(delegate, nullptr);
    Value function = convertor ? t.domain->Delegates().Convert(delegate, *row.nativeType)
                               : t.domain->Delegates().ConvertAny(delegate);
    ASSERT_EQ(function.GetKind(), Kind::Function);
    const std::vector<const TypeInfo*>& types = convertor ? row.nativeType->args : row.params;
    std::vector<Value> args;
    for (size_t i = 0; i < types.size(); ++i)
        args.push_back(t.ArgFor(types[i], static_cast<int>(i)));
    Value result = function.Call(args);
    EXPECT_EQ(t.Seen(), it->second.seen);
    EXPECT_EQ(DelegatesTest::Render(result), it->second.result);
}

// Each row on its own: a row that throws is reported by its label and the others still run.
void CheckEachRow(DelegatesTest& t, const DelegateRow& row, bool convertor) {
    try {
        CheckRow(t, row, convertor);
    } catch (const std::exception& e) {
        ADD_FAILURE() << row.label << " (" << row.describe << "): " << e.what();
        t.Seen(); // what it noted before failing is not the next row's
    }
}

TEST_F(DelegatesTest, EveryConvertorRowPassedFromManagedCodeIsCalledByItsNativeType) {
    ScriptHostLaunch(*domain).InitializeScriptHost();
    int checked = 0;
    for (const DelegateRow& row : DelegateConvertorRows()) {
        if (!row.deferred.empty()) continue;
        CheckEachRow(*this, row, true);
        ++checked;
    }
    EXPECT_EQ(checked, 35); // all but the runtime's C3 and C36
}

TEST_F(DelegatesTest, EverySignatureRowPassedFromManagedCodeIsCalledWhereAnyValueIsTaken) {
    ScriptHostLaunch(*domain).InitializeScriptHost();
    int checked = 0;
    for (const DelegateRow& row : DelegateSignatureRows()) {
        if (!row.deferred.empty()) continue;
        CheckEachRow(*this, row, false);
        ++checked;
    }
    EXPECT_EQ(checked, 59);    // all but the runtime's A8 and F14
    EXPECT_EQ(nativeCalls, 1); // A22's action, called back from C#
}

// Through native members: a lambda added as a button's click action runs when the button is clicked, and one
// set as an input field's validation gives the field its replacement character.
TEST_F(DelegatesTest, CallbacksSetThroughNativeMembersRunWhenNativeCodeCallsThem) {
    ScriptHostLaunch(*domain).InitializeScriptHost();
    Handle<Button> button = probe->AddComponent<Button>();
    void* buttonArgs[] = {ToManaged(ToValue(button))};
    Call("WireClick", buttonArgs, 1);
    button->onClick.Invoke();
    button->onClick.Invoke();
    EXPECT_EQ(Seen(), "click();click()");

    Handle<InputField> field = probe->AddComponent<InputField>();
    void* fieldArgs[] = {ToManaged(ToValue(field))};
    Call("SetValidation", fieldArgs, 1);
    ASSERT_TRUE(field->onValidateInput);
    EXPECT_EQ(field->onValidateInput("abc", 1, 'x'), static_cast<uint32_t>('*'));
    EXPECT_EQ(Seen(), "validate(String:abc,Int32:1,Char:x)");
    // The tables' own shape, over 16-bit characters, serves the field too.
    Value validation = domain->Delegates().Convert(Call("F28"), TypeOf<decltype(InputField::onValidateInput)>());
    field->onValidateInput = FromValue<decltype(InputField::onValidateInput)>(validation);
    EXPECT_EQ(field->onValidateInput("abc", 2, 'y'), static_cast<uint32_t>('*'));
    EXPECT_EQ(Seen(), "F28(String:abc,Int32:2,Char:y)");
}

// Messages of the game's own classes reach a predicate and a comparison over message wrappers (rows C4 and C8)
// as themselves, whether they derive from the contract's message base or from the engine's: a native search and a
// native sort of them run the C# lambdas on the game's own fields.
TEST_F(DelegatesTest, MessagePredicatesAndComparisonsSeeTheGamesOwnMessages) {
    ScriptHostLaunch(*domain).InitializeScriptHost();
    using Message = std::shared_ptr<IExtensibleMessage>;
    const DelegateRow& c4 = DelegateConvertorRows()[3];
    const DelegateRow& c8 = DelegateConvertorRows()[7];
    ASSERT_EQ(c4.label, "C4");
    ASSERT_EQ(c8.label, "C8");
    auto isEven =
        FromValue<std::function<bool(Message)>>(domain->Delegates().Convert(Call("MessageIsEven"), *c4.nativeType));
    auto order = FromValue<std::function<int32_t(Message, Message)>>(
        domain->Delegates().Convert(Call("MessageOrder"), *c8.nativeType));
    for (const char* make : {"Post", "Note"}) {
        SCOPED_TRACE(make);
        std::vector<MonoObject*> hot;
        std::vector<Message> messages;
        for (int id : {5, 2, 9, 4}) {
            void* args[] = {&id};
            hot.push_back(Call(make, args, 1));
            messages.push_back(FromValue<Message>(ToValue(hot.back(), ClassType<IExtensibleMessage>())));
        }
        auto found = std::find_if(messages.begin(), messages.end(), isEven);
        ASSERT_NE(found, messages.end());
        EXPECT_EQ(found - messages.begin(), 1);
        EXPECT_EQ(Seen(), "even(Int32:5);even(Int32:2)");

        std::vector<Message> sorted = messages;
        std::sort(sorted.begin(), sorted.end(), [&](const Message& a, const Message& b) { return order(a, b) < 0; });
        EXPECT_EQ(sorted, (std::vector<Message>{messages[1], messages[3], messages[0], messages[2]}));
        // What native code sorted goes back to C# as the game's own objects.
        EXPECT_EQ(ToManaged(ToValue(sorted[0])), hot[1]);
    }
}

// A native sort and search of skill records run the C# comparison and predicate given as rows C28 and C29: the
// sort orders by what the comparison answers, the search stops at the first record the predicate accepts. A
// search of units runs a predicate of row C32 on the units' own objects.
TEST_F(DelegatesTest, BattleRecordComparisonsAndPredicatesServeNativeSortsAndSearches) {
    ScriptHostLaunch(*domain).InitializeScriptHost();
    using Skill = std::shared_ptr<PBSkillProperty>;
    const DelegateRow& c28 = DelegateConvertorRows()[27];
    const DelegateRow& c29 = DelegateConvertorRows()[28];
    const DelegateRow& c32 = DelegateConvertorRows()[31];
    ASSERT_EQ(c28.label, "C28");
    ASSERT_EQ(c29.label, "C29");
    ASSERT_EQ(c32.label, "C32");
    ASSERT_TRUE(c28.deferred.empty() && c29.deferred.empty() && c32.deferred.empty());
    auto order = FromValue<std::function<int32_t(Skill, Skill)>>(
        domain->Delegates().Convert(Call("SkillOrder"), *c28.nativeType));
    auto isEven =
        FromValue<std::function<bool(Skill)>>(domain->Delegates().Convert(Call("SkillIsEven"), *c29.nativeType));

    std::vector<Skill> skills;
    for (int id : {5, 2, 9, 4}) {
        skills.push_back(std::make_shared<PBSkillProperty>());
        skills.back()->Id = id;
    }
    std::vector<Skill> sorted = skills;
    std::sort(sorted.begin(), sorted.end(), [&](const Skill& a, const Skill& b) { return order(a, b) < 0; });
    EXPECT_EQ(sorted, (std::vector<Skill>{skills[1], skills[3], skills[0], skills[2]}));
    EXPECT_EQ(order(skills[0], skills[2]), -4);
    EXPECT_EQ(order(skills[2], skills[2]), 0);
    auto found = std::find_if(skills.begin(), skills.end(), isEven);
    EXPECT_EQ(found - skills.begin(), 1);
    EXPECT_EQ(Seen(), "even(Int32:5);even(Int32:2)");

    std::vector<Handle<RoleControl>> roles;
    for (const char* name : {"archer", "knight", "medic"}) {
        Handle<SceneObject> go = SceneObject::Create(name);
        go->SetActive(false);
        roles.push_back(go->AddComponent<RoleControl>());
    }
    std::string wanted = "knight";
    void* args[] = {ToManaged(Value(wanted))};
    auto named = FromValue<std::function<bool(Handle<RoleControl>)>>(
        domain->Delegates().Convert(Call("RoleIsNamed", args, 1), *c32.nativeType));
    EXPECT_EQ(std::find_if(roles.begin(), roles.end(), named) - roles.begin(), 1);
}

// An integer array crosses both ways: a native list reaches a C# predicate (row C16) as an array of its
// elements, empty or not, and an array that C# hands to a native predicate reaches it as a list.
TEST_F(DelegatesTest, IntegerArraysCrossBothWays) {
    ScriptHostLaunch(*domain).InitializeScriptHost();
    const DelegateRow& c16 = DelegateConvertorRows()[15];
    ASSERT_EQ(c16.label, "C16");
    MonoObject* predicate = Call("C16");
    Value function = domain->Delegates().Convert(predicate, *c16.nativeType);
    std::vector<Value> none = {ToValue(std::vector<int32_t>{})};
    EXPECT_FALSE(function.Call(none).AsBool());
    EXPECT_EQ(Seen(), "C16(String:)");
    std::vector<Value> three = {ToValue(std::vector<int32_t>{-1, 0, 2147483647})};
    EXPECT_TRUE(function.Call(three).AsBool());
    EXPECT_EQ(Seen(), "C16(String:-1,0,2147483647)");

    std::vector<int32_t> received;
    std::function<bool(std::vector<int32_t>)> native = [&](std::vector<int32_t> items) {
        received = std::move(items);
        return received.size() == 3;
    };
    void* args[] = {ToManaged(ToValue(native), domain->TypeOf(mono_object_get_class(predicate)))};
    MonoObject* answer = Call("AskWithArray", args, 1);
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(*static_cast<bool*>(mono_object_unbox(answer)));
    EXPECT_EQ(received, (std::vector<int32_t>{4, 5, 6}));
}

// A native callback of row A22's shape handed to C# receives the C# action among its arguments as a native
// callable (the other way, a native action reaching C#, is the row's own check above).
TEST_F(DelegatesTest, AnActionAmongACallbacksArgumentsCrossesFromManagedCode) {
    ScriptHostLaunch(*domain).InitializeScriptHost();
    std::string heard;
    std::function<void(Handle<SceneObject>, Value, std::function<void()>)> native =
        [&](Handle<SceneObject> go, Value with, std::function<void()> then) {
            heard = go->name + " " + with.AsString();
            then();
            then();
        };
    MonoObject* shape = Call("A22");
    void* args[] = {ToManaged(ToValue(native), domain->TypeOf(mono_object_get_class(shape))),
                    ToManaged(ToValue(probe))};
    Call("AskWithAction", args, 2);
    EXPECT_EQ(heard, "probe with");
    EXPECT_EQ(Seen(), "inner();inner()");
}

// A generic delegate of a registered shape whose parameter types do not fit the native callback is accepted
// when it is converted, and fails with an invalid cast (ReflectionError) when it is called.
TEST_F(DelegatesTest, ADelegateOfOtherParameterTypesFailsWhenCalledNotWhenConverted) {
    ScriptHostLaunch(*domain).InitializeScriptHost();
    Value function;
    ASSERT_NO_THROW(function =
                        domain->Delegates().Convert(Call("F22"), TypeOf<std::function<bool(int32_t, int32_t)>>()));
    std::vector<Value> args = {Value(1), Value(2)};
    EXPECT_THROW(function.Call(args), ReflectionError);
    EXPECT_EQ(Seen(), "");
}

// The rows of the runtime's own delegate types register nothing: game code hands those delegates to the
// runtime's own library, which calls them itself.
TEST_F(DelegatesTest, TheRuntimesOwnDelegatesAreCalledByItsLibrary) {
    ScriptHostLaunch(*domain).InitializeScriptHost();
    auto text = [&](const char* method) { return NativeText(reinterpret_cast<MonoString*>(Call(method))); };
    EXPECT_EQ(text("AsyncCallbackGetsTheResult"), "read 3 of s"); // C3, A8
    EXPECT_EQ(text("ThreadEntryRuns"), "own thread");             // C36
    EXPECT_EQ(text("PairKeyOrders"), "123");                      // F14
}

// Without the registrations a delegate of a generic shape is refused; a shape no row names stays refused.
TEST_F(DelegatesTest, RefusesShapesThatNoRowRegisters) {
    MonoObject* f11 = Call("F11");
    EXPECT_THROW(domain->Delegates().ConvertAny(f11), ManagedFailure);
    ScriptHostLaunch(*domain).InitializeScriptHost();
    EXPECT_NO_THROW(domain->Delegates().ConvertAny(f11));
    try {
        domain->Delegates().ConvertAny(Call("Unregistered"));
        FAIL() << "an unregistered shape was accepted";
    } catch (const ManagedFailure& e) {
        EXPECT_EQ(e.kind, FailureKind::InvalidCast);
    }
}

// A convertor alone lets its own delegate type cross to its native callback type.
TEST_F(DelegatesTest, AConvertorAcceptsItsDelegateTypeWithoutTheSignatures) {
    ScriptHostLaunch launch(*domain);
    launch.RegisterDelegateConvertors();
    for (const DelegateRow& row : DelegateConvertorRows()) {
        if (!row.deferred.empty() || row.params.empty()) continue;
        SCOPED_TRACE(row.label);
        EXPECT_EQ(domain->Delegates().ConvertorFor(*row.nativeType), ManagedDelegateName(row, domain->Contract()));
        EXPECT_NO_THROW(domain->Delegates().Convert(Call(row.label.c_str()), *row.nativeType));
    }
}

} // namespace
} // namespace garrison
