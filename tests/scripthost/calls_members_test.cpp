// Contract members reached from C# (tests/scripthost/managed/calls/Calls.cs), against the generated contract:
// engine objects, value types, enumerations, statics, overloads, constructors, live lists and maps, callbacks both
// ways, destroyed objects.

#include "common/language_mgr.h"
#include "common/ui/effect_curve.h"
#include "common/ui/energy_sprite_btn_listen.h"
#include "domain_fixture.h"
#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event.h"
#include "engine/ui/input_field.h"
#include "scripthost/call_registry.h"
#include "scripthost/contract/contract_model.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"
#include "world_fixture.h"

#include <mono/metadata/object.h>

#include <gtest/gtest.h>

#include <thread>

namespace garrison {
namespace {

using domain_test::LogCapture;
using domain_test::ReadBytes;

class CallsTest : public testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        LanguageMgr::dicLanguage.clear();
        LanguageMgr::language.clear();
        domain = ScriptDomain::Create();
        domain->LoadGame(ReadBytes(GARRISON_CALLS_FIXTURE), ReadBytes(std::string(GARRISON_CALLS_FIXTURE) + ".mdb"),
                         "Calls.dll");
        calls = domain->FindType("Calls");
        ASSERT_NE(calls, nullptr);
    }
    void TearDown() override {
        domain.reset();
        LanguageMgr::dicLanguage.clear();
        WorldTest::TearDown();
    }

    // Runs a static method of the fixture; value-typed arguments are given as pointers to their bytes.
    MonoObject* Run(std::string_view name, std::initializer_list<void*> args = {}) {
        HotMethod* method = calls->FindMethod(name, static_cast<int>(args.size()));
        if (method == nullptr) throw std::runtime_error("no fixture method " + std::string(name));
        std::vector<void*> argv(args);
        return domain->Invoke(method->Method(), nullptr, argv.empty() ? nullptr : argv.data());
    }
    std::string Text(std::string_view name, std::initializer_list<void*> args = {}) {
        return NativeText(reinterpret_cast<MonoString*>(Run(name, args)));
    }
    template <class T>
    T Unboxed(MonoObject* boxed) {
        return *static_cast<T*>(mono_object_unbox(boxed));
    }
    MonoObject* Wrap(const Value& v) { return ToManaged(v); }

    std::shared_ptr<ScriptDomain> domain;
    HotType* calls = nullptr;
};

TEST_F(CallsTest, EngineObjectMembersReadAndWriteTheNativeObject) {
    Handle<SceneObject> probe = SceneObject::Create("Probe");
    MonoObject* go = Wrap(ToValue(probe));
    EXPECT_EQ(Text("NameOf", {go}), "Probe");
    Run("Rename", {go, ManagedText("Renamed")});
    EXPECT_EQ(probe->name, "Renamed");
    probe->layer = 4;
    EXPECT_EQ(Unboxed<int32_t>(Run("NextLayer", {go})), 5);
    EXPECT_EQ(probe->layer, 5);

    probe->transform().SetPosition({1, 1, 1});
    Vector3 by{0.5f, -2, 10};
    EXPECT_EQ(Unboxed<Vector3>(Run("Move", {go, &by})), (Vector3{1.5f, -1, 11}));
    EXPECT_EQ(probe->transform().position(), (Vector3{1.5f, -1, 11}));

    EXPECT_TRUE(Unboxed<bool>(Run("SameWrappers", {go, Wrap(ToValue(probe))})));
    EXPECT_FALSE(Unboxed<bool>(Run("Toggle", {go})));
    EXPECT_FALSE(probe->activeSelf());
}

TEST_F(CallsTest, ADestroyedObjectsWrapperEqualsNullAndRefusesMethodCalls) {
    Handle<SceneObject> probe = SceneObject::Create("Doomed");
    MonoObject* go = Wrap(ToValue(probe));
    EXPECT_FALSE(Unboxed<bool>(Run("IsGone", {go})));
    DestroyImmediate(probe.Raw());
    EXPECT_TRUE(Unboxed<bool>(Run("IsGone", {go})));
    std::string error = Text("CallOnDestroyed", {go});
    EXPECT_TRUE(error.starts_with("NullReferenceException: ")) << error;
    EXPECT_NE(error.find("destroyed"), std::string::npos) << error;
}

TEST_F(CallsTest, EnumerationPropertiesCrossAsTheirValues) {
    Handle<SceneObject> probe = SceneObject::Create("Canvas");
    Handle<Canvas> canvas = probe->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    MonoObject* result = Run("ToWorldSpace", {Wrap(ToValue(canvas))});
    EXPECT_EQ(FromValue<RenderMode>(ToValue(result, TypeOf<RenderMode>())), RenderMode::WorldSpace);
    EXPECT_EQ(canvas->renderMode, RenderMode::WorldSpace);
}

TEST_F(CallsTest, StaticsAndALiveMapEditTheNativeState) {
    EXPECT_EQ(Text("SetLanguage", {ManagedText("fr")}), "fr");
    EXPECT_EQ(LanguageMgr::language, "fr");

    LanguageMgr::isLoad = true;
    LanguageMgr::dicLanguage["hello"] = "bonjour";
    EXPECT_EQ(Text("Lookup", {ManagedText("hello")}), "bonjour");
    EXPECT_EQ(Text("Lookup", {ManagedText("absent")}), "absent");

    LanguageMgr::dicLanguage.clear();
    LanguageMgr::dicLanguage["kept"] = "K";
    LanguageMgr::dicLanguage["removed"] = "R";
    EXPECT_EQ(Text("EditMap"), "2|True|K|False|True");
    EXPECT_EQ(LanguageMgr::dicLanguage.count("removed"), 0u);
    EXPECT_EQ(LanguageMgr::dicLanguage["added"], "from C#");
    // Enumeration follows the native map's own (insertion) order.
    EXPECT_EQ(Text("MapKeys"), "kept=K;added=from C#;");

    Run("ReplaceMap");
    ASSERT_EQ(LanguageMgr::dicLanguage.size(), 2u);
    EXPECT_EQ(LanguageMgr::dicLanguage["a"], "1");
    EXPECT_EQ(LanguageMgr::dicLanguage["b"], "2");
}

TEST_F(CallsTest, ConstructorsMakeTheRecordAndItsOneWrapper) {
    MonoObject* managed = Run("MakeCurve");
    ASSERT_NE(managed, nullptr);
    auto curve =
        FromValue<std::shared_ptr<AnimationCurve>>(ToValue(managed, TypeOf<std::shared_ptr<AnimationCurve>>()));
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->keys.size(), 2u);
    EXPECT_EQ(curve->keys[1].time, 1);
    EXPECT_EQ(curve->keys[1].value, 10);
    // Handed back to managed code, the record is the very object its constructor made.
    EXPECT_EQ(ToManaged(ToValue(curve)), managed);
    EXPECT_TRUE(Unboxed<bool>(Run("SameCurve", {managed, ToManaged(ToValue(curve))})));
    // A float argument and a float result, by reference.
    float t = 0.25f;
    EXPECT_FLOAT_EQ(Unboxed<float>(Run("Evaluate", {managed, &t})), curve->Evaluate(0.25f));

    // A constructor with an argument: a C# list is copied into the native one.
    auto fromList = FromValue<std::shared_ptr<AnimationCurve>>(
        ToValue(Run("CurveFromList"), TypeOf<std::shared_ptr<AnimationCurve>>()));
    ASSERT_NE(fromList, nullptr);
    ASSERT_EQ(fromList->keys.size(), 2u);
    EXPECT_EQ(fromList->keys[0].value, 4);
    EXPECT_EQ(fromList->keys[1].time, 2);
}

TEST_F(CallsTest, LiveListsAreTheNativeListsAndWalkByIndex) {
    auto curve = std::make_shared<AnimationCurve>(std::vector<CurveKey>{{0, 1}, {1, 2}, {2, 3}});
    MonoObject* managed = ToManaged(ToValue(curve));
    EXPECT_EQ(Text("WalkAndAdd", {managed}), "1;2;3;99;4");
    ASSERT_EQ(curve->keys.size(), 4u);
    EXPECT_EQ(curve->keys[3].value, 99);
    EXPECT_EQ(Text("ListErrors", {managed}), "out of range");
    EXPECT_TRUE(Unboxed<bool>(Run("SameViews", {managed})));
}

TEST_F(CallsTest, OverloadsEachReachTheirOwnMember) {
    std::string names = Text("Materials");
    EXPECT_NE(names.find("[Named]"), std::string::npos) << names;
    EXPECT_FALSE(names.starts_with("[Named]")) << names;
}

TEST_F(CallsTest, ManagedListenersRunWhenNativeCodeCallsThem) {
    domain->Delegates().RegisterAction({&StringType()});
    MonoObject* managed = Run("Listen");
    auto event =
        FromValue<std::shared_ptr<Event<std::string>>>(ToValue(managed, TypeOf<std::shared_ptr<Event<std::string>>>()));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetListenerCount(), 1u);
    event->Invoke("ping");
    EXPECT_EQ(Text("Heard"), "heard ping");

    // From a thread the runtime has not seen: the callable attaches it.
    std::thread worker([&] { event->Invoke("from a worker"); });
    worker.join();
    EXPECT_EQ(Text("Heard"), "heard from a worker");

    // While another domain is current, a listener's arguments are still made in the listener's own domain: the
    // scene object arrives as this domain's one wrapper of it.
    Handle<SceneObject> button = SceneObject::Create("Button");
    Handle<EnergySpriteBtnListen> listen = button->AddComponent<EnergySpriteBtnListen>();
    domain->Delegates().RegisterAction({&ClassType<SceneObject>()});
    Run("ListenForClicks", {Wrap(ToValue(listen))});
    ASSERT_TRUE(listen->onClickAction);
    MonoObject* buttonWrapper = Wrap(ToValue(button)); // made while this domain is the current one
    {
        std::shared_ptr<ScriptDomain> other = ScriptDomain::Create();
        event->Invoke("across domains");
        listen->onClickAction(button);
    }
    EXPECT_EQ(Text("Heard"), "heard across domains");
    EXPECT_TRUE(Unboxed<bool>(Run("ClickedWas", {buttonWrapper})));

    // A delegate whose signature is not registered is refused where it is passed.
    std::string refused = Text("RefusedListener");
    EXPECT_TRUE(refused.starts_with("InvalidCastException: ")) << refused;

    // After the domain is dropped the listener is inert: nothing runs, nothing crashes, one warning.
    LogCapture log;
    domain->Drop();
    event->Invoke("late");
    event->Invoke("later");
    EXPECT_TRUE(log.Contains("dropped script domain"));
}

TEST_F(CallsTest, CallbacksCrossBothWaysThroughOneMember) {
    Handle<SceneObject> probe = SceneObject::Create("Field");
    Handle<InputField> field = probe->AddComponent<InputField>();
    MonoObject* managed = Wrap(ToValue(field));

    // Native to managed: a native validator called from C#.
    field->onValidateInput = [](std::string text, int index, uint32_t added) {
        return added + 100 + static_cast<uint32_t>(text.size()) + static_cast<uint32_t>(index);
    };
    int32_t index = 1;
    uint32_t added = 65;
    EXPECT_EQ(Unboxed<uint32_t>(Run("Validate", {managed, ManagedText("ab"), &index, &added})), 65u + 100 + 2 + 1);

    // Managed to native: a C# lambda as the native validator.
    domain->Delegates().RegisterFunction({&StringType(), &TypeOf<int32_t>(), &TypeOf<uint32_t>()}, TypeOf<uint32_t>());
    Run("SetValidator", {managed});
    ASSERT_TRUE(field->onValidateInput);
    EXPECT_EQ(field->onValidateInput("abc", 2, 10), 15u);
    // Read back and called from C#, it runs the C# lambda.
    EXPECT_EQ(Unboxed<uint32_t>(Run("Validate", {managed, ManagedText("abcd"), &index, &added})), 65u + 4 + 1);

    domain->Drop();
    EXPECT_EQ(field->onValidateInput("abc", 2, 10), 0u); // inert: the result type's default
}

TEST_F(CallsTest, ByReferenceArgumentsAreWrittenBackAndValueTypesActOnThemselves) {
    EXPECT_EQ(Text("ParseDate", {ManagedText("2021-07-04 09:15")}), "True|2021-7-4 9:15");
    // A refused text leaves the argument as it was given.
    EXPECT_EQ(Text("ParseDate", {ManagedText("not a date")}), "False|42");
    EXPECT_EQ(Text("DateArithmetic"), "28|2-29 0:30");
}

// A redirection body for LanguageMgr.Get: answers its argument with a mark, and counts its calls.
int gRedirected = 0;
MonoObject* MarkedLookup(const RedirectCall& call, void* bound) {
    ++gRedirected;
    EXPECT_EQ(call.receiver, nullptr);
    EXPECT_EQ(call.args.size(), 1u);
    return reinterpret_cast<MonoObject*>(ManagedText(std::string(static_cast<const char*>(bound)) +
                                                     NativeText(reinterpret_cast<MonoString*>(call.args[0]))));
}
MonoObject* OtherLookup(const RedirectCall&, void*) {
    return reinterpret_cast<MonoObject*>(ManagedText("second"));
}

TEST_F(CallsTest, ARegisteredBodyServesItsSlotInPlaceOfTheReflectedMember) {
    const MemberSlot* get = nullptr;
    for (const MemberSlot& s : domain->Contract().Slots())
        if (s.owner == &TypeOf<LanguageMgr>() && s.name == "Get" && s.what == MemberSlot::What::Method) get = &s;
    ASSERT_NE(get, nullptr);
    LanguageMgr::isLoad = true;
    LanguageMgr::dicLanguage["hello"] = "bonjour";
    EXPECT_EQ(Text("Lookup", {ManagedText("hello")}), "bonjour");

    static const char kMark[] = "redirected:";
    gRedirected = 0;
    EXPECT_TRUE(domain->Calls().Register(get->id, {&MarkedLookup, const_cast<char*>(kMark)}));
    EXPECT_FALSE(domain->Calls().Register(get->id, {&OtherLookup, nullptr})); // the first body stays
    EXPECT_EQ(Text("Lookup", {ManagedText("hello")}), "redirected:hello");
    EXPECT_EQ(gRedirected, 1);

    // Another domain has registries of its own: there the reflected member serves the slot again.
    domain = ScriptDomain::Create();
    domain->LoadGame(ReadBytes(GARRISON_CALLS_FIXTURE), {}, "Calls.dll");
    calls = domain->FindType("Calls");
    EXPECT_EQ(Text("Lookup", {ManagedText("hello")}), "bonjour");
}

} // namespace
} // namespace garrison
