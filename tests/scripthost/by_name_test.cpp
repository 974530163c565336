// Calls by name into a real game assembly: chains by class and by object (hot objects, native objects,
// adaptor objects), overloads chosen by parameter type names, the caller's argument list growing, null steps,
// base classes and statics, the entry objects across a reload, and the one-call operations.

#include "by_name_fixture.h"

#include "common/config.h"
#include "engine/content.h"
#include "engine/platform/preferences.h"
#include "engine/routine.h"
#include "scripthost/adaptors.h"
#include "scripthost/managed_routine.h"

#include <filesystem>
#include <functional>

#include <unistd.h>

namespace garrison::testing {
namespace {

using Steps = std::vector<InvokeStack>;

Value OnClass(std::string_view className, Steps steps) {
    return ScriptHostManager::Invoke(className, steps);
}
Value OnObject(const Value& instance, Steps steps) {
    return ScriptHostManager::Invoke(instance, steps);
}

TEST_F(ByNameTest, AClassTheDomainDoesNotListGivesNothingAndRunsNoStep) {
    // The step would fail if it ran: no such member anywhere.
    EXPECT_TRUE(OnClass("NoSuchClass", {Method("NoSuchMethod")}).IsVoid());
    ScriptHostManager::Reset();
    ScriptHostManager::InstanceAppDomain({}, {}); // an empty domain lists no game class
    EXPECT_FALSE(ScriptHostManager::isLoading());
    EXPECT_TRUE(OnClass("Counter", {Property("Instance")}).IsVoid());
}

TEST_F(ByNameTest, AChainByClassReadsTheStaticInstanceAndCallsOnIt) {
    EXPECT_EQ(OnClass("Counter", {Property("Instance"), Method("Add", Params({Int(2), Int(3)}))}).AsInt(), 5);
    EXPECT_EQ(OnClass("Counter", {Method("Twice", Params({Int(21)}))}).AsInt(), 42);
    EXPECT_EQ(OnClass("Counter", {Field("staticCount")}).AsInt(), 11);
    EXPECT_EQ(
        OnClass("AppFacade", {Property("Instance"), Method("RetrieveProxy", Params({Value::Text("HeroStoryProxy")})),
                              Property("curHeroStoryConfig"), Property("type")})
            .AsInt(),
        2);
}

TEST_F(ByNameTest, ValueTypedArgumentsAndResultsCrossByValue) {
    struct Row {
        int32_t module;
        bool tip;
        bool open;
    };
    for (Row row : {Row{30, false, true}, Row{30, true, false}, Row{31, false, false}}) {
        Value open =
            OnClass("ModuleHelper", {Method("IsModuleOpen", Params({Int(row.module), Value::Boolean(row.tip)}))});
        EXPECT_EQ(open.AsBool(), row.open) << row.module << " " << row.tip;
    }
}

TEST_F(ByNameTest, ParameterTypeNamesChooseTheOverload) {
    struct Row {
        std::vector<std::string> types;
        std::vector<Value> args;
        std::string result;
    };
    const Row rows[] = {
        {{"System.Int32"}, {Int(4)}, "int:4"},
        {{"System.String"}, {Value::Text("x")}, "string:x"},
        {{"System.String"}, {Value::Text("y")}, "string:y"}, // the same step with another text: its own text
        {{"System.String", "System.Object"}, {Value::Text("x"), Value::Text("y")}, "string,object:x:y"},
    };
    for (const Row& row : rows) {
        auto types = std::make_shared<std::vector<std::string>>(row.types);
        EXPECT_EQ(OnClass("Picker", {Method("Pick", std::make_shared<std::vector<Value>>(row.args), types)}).AsString(),
                  row.result);
    }
    // By name alone the first overload the class declares is taken.
    EXPECT_EQ(OnClass("Picker", {Method("Pick", Params({Int(1)}))}).AsString(), "int:1");
}

TEST_F(ByNameTest, MissingArgumentsArePaddedWithNullInTheCallersOwnList) {
    auto args = Params({Value::Text("x")});
    EXPECT_EQ(OnClass("Picker", {Method("Pick", args, TypeNames({"System.String", "System.Object"}))}).AsString(),
              "string,object:x:null");
    ASSERT_EQ(args->size(), 2u);
    EXPECT_TRUE((*args)[1].IsNull());
    // No list at all: a new one for this call, the step keeps none.
    Steps steps{Method("Pick", nullptr, TypeNames({"System.String", "System.Object"}))};
    EXPECT_EQ(ScriptHostManager::Invoke(std::string_view("Picker"), steps).AsString(), "string,object::null");
    EXPECT_EQ(steps[0].param, nullptr);
}

TEST_F(ByNameTest, AnEmptyTypeNameListLooksUpByNameAndPassesNoArguments) {
    Value facade = OnClass("AppFacade", {Property("Instance")});
    EXPECT_TRUE(OnObject(facade, {Method("Quiet", nullptr, TypeNames({}))}).IsVoid());
    Value counter = OnClass("Counter", {Property("Instance")});
    EXPECT_EQ(FailureOf([&] { OnObject(counter, {Method("Add", nullptr, TypeNames({}))}); }), FailureKind::Argument);
}

TEST_F(ByNameTest, NotificationsReachTheirOverloadWithTheCallback) {
    Value facade = ScriptHostManager::AppFacadeObj();
    ASSERT_FALSE(facade.IsVoid());
    int called = 0;
    Value callback = ToValue(std::function<void()>([&called] { ++called; }));
    OnObject(facade,
             {Method("SendNotification", Params({Value::Text("UPDATE_TOP_UI")}), TypeNames({"System.String"}))});
    OnObject(facade, {Method("SendNotification", Params({Value::Text("OPEN_BATTLE_TWEEN"), callback}),
                             TypeNames({"System.String", "System.Action"}))});
    OnObject(facade, {Method("SendNotification", Params({Value::Text("ADD_LITTLE_MAP_ACTOR"), Value::Text("unit")}),
                             TypeNames({"System.String", "System.Object", "System.Action"}))});
    EXPECT_EQ(TakeCalls(), "1:UPDATE_TOP_UI|2:OPEN_BATTLE_TWEEN:callback|3:ADD_LITTLE_MAP_ACTOR:unit:null");
    EXPECT_EQ(called, 1);
    // The same object every time: the facade is cached.
    EXPECT_EQ(HotObjectOf(ScriptHostManager::AppFacadeObj()), HotObjectOf(facade));
}

TEST_F(ByNameTest, WritingAPropertyOrFieldPassesTheSameObjectOn) {
    Value counter = OnClass("Counter", {Property("Instance")});
    EXPECT_EQ(OnObject(counter, {Property("Count", Params({Int(9)})), Property("Count")}).AsInt(), 9);
    EXPECT_EQ(OnObject(counter, {Field("label", Params({Value::Text("set")})), Field("label")}).AsString(), "set");
    EXPECT_EQ(OnObject(counter, {Field("count")}).AsInt(), 9);
    // A write needs a value: an empty list fails.
    EXPECT_THROW(OnObject(counter, {Property("Count", Params({}))}), std::exception);
}

TEST_F(ByNameTest, NullObjectsRaiseNullReferenceInChainsByObject) {
    EXPECT_EQ(FailureOf([] { OnObject(Value(), {Method("Self")}); }), FailureKind::NullReference);
    Value counter = OnClass("Counter", {Property("Instance")});
    EXPECT_EQ(FailureOf([&] { OnObject(counter, {Method("Nothing"), Method("Self")}); }), FailureKind::NullReference);
}

TEST_F(ByNameTest, AChainByClassKeepsTheLastTypeAcrossANullResult) {
    // After Nothing() answers null the type stays Counter, so its statics are still reached.
    EXPECT_EQ(OnClass("Counter", {Property("Instance"), Method("Nothing"), Method("Twice", Params({Int(3)}))}).AsInt(),
              6);
    // An instance member there has no object.
    EXPECT_EQ(FailureOf([] {
                  OnClass("Counter", {Property("Instance"), Method("Nothing"), Method("Self")});
              }),
              FailureKind::NullReference);
}

TEST_F(ByNameTest, MembersAreFoundUpTheBaseChainAndOverridesWin) {
    Value dog = New("Dog");
    EXPECT_EQ(OnObject(dog, {Method("Kind")}).AsString(), "animal");
    EXPECT_EQ(OnObject(dog, {Method("Speak")}).AsString(), "woof");
    EXPECT_EQ(OnObject(dog, {Field("legs")}).AsInt(), 4);
    // The member cache is per class: the same step on the base class gives the base's answer.
    EXPECT_EQ(OnObject(New("Animal"), {Method("Speak")}).AsString(), "...");
    EXPECT_EQ(OnObject(dog, {Method("Speak")}).AsString(), "woof");
}

TEST_F(ByNameTest, PropertiesOfTheBaseClassAndStaticFieldsAreWrittenWhereTheyAreDeclared) {
    Value dog = New("Dog");
    EXPECT_EQ(OnObject(dog, {Property("Nick", Params({Value::Text("rex")})), Property("Nick")}).AsString(), "rex");
    EXPECT_EQ(OnClass("Counter", {Field("staticCount", Params({Int(12)})), Field("staticCount")}).AsInt(), 12);
    EXPECT_EQ(OnClass("Counter", {Method("Twice", Params({Int(1)}))}).AsInt(), 2); // the class still works
    // Statics of the base class reached through the derived class: the base's own storage, as its code sees it.
    OnClass("Dog", {Field("census", Params({Int(7)})), Field("motto", Params({Value::Text("woof")}))});
    EXPECT_EQ(OnClass("Animal", {Method("Census")}).AsString(), "7 woof");
    EXPECT_EQ(OnClass("Dog", {Field("census")}).AsInt(), 7);
    // A static initialiser that throws reaches the caller, for a read and for a write.
    for (auto step : {Field("value"), Field("value", Params({Int(1)}))}) {
        try {
            OnClass("Broken", {step});
            ADD_FAILURE() << "the initialiser's error was lost";
        } catch (const ManagedError& e) {
            EXPECT_EQ(e.TypeName(), "System.TypeInitializationException");
        }
    }
}

TEST_F(ByNameTest, ChainsReachNativeObjectsAndClassesThroughTheirContractClasses) {
    Handle<SceneObject> probe = SceneObject::Create("Probe");
    probe->tag = "Player";
    Value object = Value::OfObject(probe.Get());
    EXPECT_EQ(OnObject(object, {Property("name")}).AsString(), "Probe"); // declared by the engine-object base
    EXPECT_TRUE(OnObject(object, {Method("CompareTag", Params({Value::Text("Player")}))}).AsBool());
    // A static of a native class, and a step on the native object it answers.
    EXPECT_EQ(OnClass("SceneObject", {Method("Find", Params({Value::Text("Probe")})), Property("tag")}).AsString(),
              "Player");
    // A native class's plain field, by a field step; its properties are no fields.
    float before = Config::preEffectSoundVolume;
    OnClass("Config", {Field("preEffectSoundVolume", Params({Value::Real(TypeOf<float>(), 0.5)}))});
    EXPECT_EQ(Config::preEffectSoundVolume, 0.5f);
    EXPECT_EQ(OnClass("Config", {Field("preEffectSoundVolume")}).AsDouble(), 0.5);
    Config::preEffectSoundVolume = before;
    EXPECT_EQ(FailureOf([] { OnClass("Config", {Field("EffectSoundVolume")}); }), FailureKind::NullReference);
    // By name alone an overloaded native method is ambiguous; its parameter type names choose it.
    EXPECT_THROW(OnObject(object, {Method("SendMessage", Params({Value::Text("Nothing")}))}), std::invalid_argument);
    EXPECT_TRUE(OnObject(object, {Method("SendMessage", Params({Value::Text("Nothing")}), TypeNames({"System.String"}))})
                    .IsVoid());
}

TEST_F(ByNameTest, AChainOnACrossBindingAdaptorActsOnItsHotObject) {
    Value hot = New("HooksWithoutPlay");
    auto hooks = std::static_pointer_cast<IHotBattleScene>(
        IHotBattleSceneAdapter().CreateCLRInstance(Domain(), HotObjectOf(hot)));
    Value adaptor = Value::Reference(ClassType<IHotBattleScene>(), hooks.get(), hooks);
    // Members of the hot class that the native interface does not have.
    EXPECT_EQ(OnObject(adaptor, {Field("label")}).AsString(), "hooks");
    OnObject(adaptor, {Method("OnInit", Params({Value::Text("scene"), Value::Text("data")}))});
    EXPECT_EQ(TakeCalls(), "init:scene:data");
    ScriptHostManager::set_appdomain(nullptr);
    LoadFixture();
    EXPECT_EQ(FailureOf([&] { OnObject(adaptor, {Field("label")}); }), FailureKind::NullReference);
}

TEST_F(ByNameTest, MissingMembersAndUnknownTypeNamesAreErrors) {
    Value counter = OnClass("Counter", {Property("Instance")});
    EXPECT_EQ(FailureOf([&] { OnObject(counter, {Method("NoSuchMethod")}); }), FailureKind::NullReference);
    EXPECT_EQ(FailureOf([&] { OnObject(counter, {Property("NoSuchProperty")}); }), FailureKind::NullReference);
    EXPECT_EQ(FailureOf([&] { OnObject(counter, {Field("NoSuchField")}); }), FailureKind::NullReference);
    // A chain by object wants every parameter type loaded; a chain by class fails the look-up.
    EXPECT_EQ(FailureOf([&] { OnObject(counter, {Method("Add", Params({Int(1)}), TypeNames({"No.Such.Type"}))}); }),
              FailureKind::KeyNotFound);
    EXPECT_EQ(FailureOf([] { OnClass("Picker", {Method("Pick", Params({Int(1)}), TypeNames({"No.Such.Type"}))}); }),
              FailureKind::NullReference);
}

TEST_F(ByNameTest, ErrorsOfTheCalledCodeReachTheCallerWithTheirType) {
    try {
        OnClass("Counter", {Method("Throw")});
        ADD_FAILURE() << "the hot exception was lost";
    } catch (const ManagedError& e) {
        EXPECT_EQ(e.TypeName(), "System.InvalidOperationException");
        EXPECT_EQ(e.Message(), "thrown by the game");
        // The assembly was loaded with its symbols: the trace names the file and line.
        EXPECT_NE(e.Trace().find("ByName.cs:"), std::string::npos) << e.Trace();
    }
    // A wrong argument is refused before the call.
    Value counter = OnClass("Counter", {Property("Instance")});
    EXPECT_THROW(OnObject(counter, {Method("Add", Params({Int(1), Value::Text("not a number")}))}), std::exception);
}

TEST_F(ByNameTest, ASecondDomainWithoutDroppingTheFirstIsIgnoredAndADroppedOneIsReplaced) {
    ScriptDomain* first = &Domain();
    LoadFixture();
    EXPECT_EQ(&Domain(), first);
    EXPECT_EQ(OnClass("Counter", {Property("Instance"), Method("Add", Params({Int(1), Int(1)}))}).AsInt(), 2);
    ScriptHostManager::set_appdomain(nullptr);
    EXPECT_FALSE(ScriptHostManager::isLoading());
    LoadFixture();
    EXPECT_TRUE(ScriptHostManager::isLoading());
    // The member caches died with the old domain; the same chain works in the new one.
    EXPECT_EQ(OnClass("Counter", {Property("Instance"), Method("Add", Params({Int(1), Int(1)}))}).AsInt(), 2);
}

TEST_F(ByNameTest, RefusedBytesLeaveAnEmptyDomainThatTakesNoOtherUntilItIsDropped) {
    ScriptHostManager::Reset();
    std::vector<uint8_t> junk(512, 0x5a);
    EXPECT_THROW(ScriptHostManager::InstanceAppDomain(junk, {}), AssemblyRefused);
    EXPECT_FALSE(ScriptHostManager::isLoading());
    ASSERT_NE(ScriptHostManager::appdomain(), nullptr);
    EXPECT_FALSE(ScriptHostManager::appdomain()->HasGame());
    LoadFixture(); // a domain exists: ignored
    EXPECT_FALSE(ScriptHostManager::isLoading());
    EXPECT_TRUE(OnClass("Counter", {Property("Instance")}).IsVoid());
    ScriptHostManager::set_appdomain(nullptr);
    LoadFixture();
    EXPECT_TRUE(ScriptHostManager::isLoading());
    EXPECT_FALSE(OnClass("Counter", {Property("Instance")}).IsVoid());
}

TEST_F(ByNameTest, ReadingTheDomainFallsBackToTheShippedAssemblyOnlyWhenItExists) {
    namespace fs = std::filesystem;
    fs::path before = Content::Root();
    fs::path root = fs::temp_directory_path() / ("garrison-by-name-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "StreamingAssets/HotUpdate/DLL");
    Content::SetRoot(root);
    // The content root and the folder are put back however the test ends.
    struct Restore {
        fs::path before, root;
        ~Restore() {
            ScriptHostManager::SetStartupRegistrations({});
            Content::SetRoot(before);
            fs::remove_all(root);
        }
    } restore{before, root};

    ScriptHostManager::Reset();
    ScriptDomain* empty = ScriptHostManager::appdomain(); // nothing shipped: an empty domain
    EXPECT_FALSE(ScriptHostManager::isLoading());
    EXPECT_TRUE(OnClass("Counter", {Property("Instance")}).IsVoid());

    fs::copy_file(GARRISON_BYNAME_FIXTURE, root / "StreamingAssets/HotUpdate" / ScriptHostManager::dllPath);
    fs::copy_file(std::string(GARRISON_BYNAME_FIXTURE) + ".mdb",
                  root / "StreamingAssets/HotUpdate" / ScriptHostManager::pdbPath);
    EXPECT_EQ(ScriptHostManager::appdomain(), empty); // the same domain, now loaded
    EXPECT_TRUE(ScriptHostManager::isLoading());
    EXPECT_EQ(OnClass("Counter", {Method("Twice", Params({Int(4)}))}).AsInt(), 8);

    // A domain whose start-up registrations failed holds its game: the shipped copy is not loaded over it.
    ScriptHostManager::Reset();
    ScriptHostManager::SetStartupRegistrations([](ScriptDomain&) { throw std::runtime_error("registration failed"); });
    EXPECT_THROW(LoadFixture(), std::runtime_error);
    EXPECT_FALSE(ScriptHostManager::isLoading());
    ASSERT_NO_THROW(ScriptHostManager::appdomain());
    EXPECT_TRUE(ScriptHostManager::appdomain()->HasGame());
    EXPECT_EQ(OnClass("Counter", {Method("Twice", Params({Int(5)}))}).AsInt(), 10);
}

TEST_F(ByNameTest, TheLoginNoticeIsAnEnumeratorThatRunsAsARoutine) {
    Value notice = ScriptHostManager::GetLoginNotice();
    ASSERT_FALSE(notice.IsVoid());
    RoutineHandle routine = Routines::Start(std::move(*ManagedRoutine::Make(HotObjectOf(notice))));
    EXPECT_EQ(TakeCalls(), "notice started");
    Frames(2);
    EXPECT_EQ(TakeCalls(), "notice done");
    EXPECT_TRUE(routine->finished);
    ScriptHostManager::ShowServerSelect();
    EXPECT_EQ(TakeCalls(), "server select");
}

TEST_F(ByNameTest, EntryObjectsAreFetchedAgainAfterTheGameManagerIsReplaced) {
    auto ownerOf = [](const Value& v) { return OnObject(v, {Field("owner")}).AsInt(); };
    ScriptHostManager::ReLoadingComponent();
    Value first = ScriptHostManager::GameManagerObj();
    ASSERT_FALSE(first.IsVoid());
    int firstId = static_cast<int>(OnObject(first, {Field("id")}).AsInt());
    EXPECT_EQ(ownerOf(ScriptHostManager::NetworkManagerObj()), firstId);
    EXPECT_EQ(ownerOf(ScriptHostManager::UserInfoObj()), firstId);
    ScriptHostManager::InitGameData();
    ScriptHostManager::ReloadGame();
    EXPECT_EQ(TakeCalls(), "init " + std::to_string(firstId) + "|reload " + std::to_string(firstId));

    ScriptHostManager::ReLoadingComponent();
    Frames(1); // the old game manager's object goes at the end of the frame
    Value second = ScriptHostManager::GameManagerObj();
    int secondId = static_cast<int>(OnObject(second, {Field("id")}).AsInt());
    EXPECT_NE(secondId, firstId);
    EXPECT_EQ(ownerOf(ScriptHostManager::NetworkManagerObj()), secondId);
    EXPECT_EQ(ownerOf(ScriptHostManager::UserInfoObj()), secondId);
    EXPECT_FALSE(ScriptHostManager::AppFacadeObj().IsVoid());
    EXPECT_EQ(SceneObject::Find("GameManager")->name, "GameManager");
}

TEST_F(ByNameTest, EntryObjectsOfADroppedDomainAreFetchedFromTheNextOne) {
    ScriptHostManager::ReLoadingComponent();
    ASSERT_FALSE(ScriptHostManager::GameManagerObj().IsVoid());
    ASSERT_FALSE(ScriptHostManager::UserInfoObj().IsVoid());
    ASSERT_FALSE(ScriptHostManager::AppFacadeObj().IsVoid());

    ScriptHostManager::set_appdomain(nullptr);
    LoadFixture();
    // The new domain's statics start again: no game manager until the start-up binds one.
    EXPECT_TRUE(ScriptHostManager::GameManagerObj().IsVoid());
    Value facade = ScriptHostManager::AppFacadeObj();
    ASSERT_FALSE(facade.IsVoid());
    EXPECT_EQ(OnObject(facade, {Field("created")}).AsInt(), 1);

    ScriptHostManager::ReLoadingComponent();
    Value gameManager = ScriptHostManager::GameManagerObj();
    ASSERT_FALSE(gameManager.IsVoid());
    EXPECT_EQ(OnObject(gameManager, {Field("id")}).AsInt(), 1);
    EXPECT_EQ(OnObject(ScriptHostManager::UserInfoObj(), {Field("owner")}).AsInt(), 1);
    EXPECT_EQ(OnObject(ScriptHostManager::NetworkManagerObj(), {Field("owner")}).AsInt(), 1);
}

TEST_F(ByNameTest, AChangedMusicVolumeIsToldToTheGamesAudioManagerOnlyWhenThereIsOne) {
    namespace fs = std::filesystem;
    fs::path prefs = fs::temp_directory_path() / ("garrison-by-name-prefs-" + std::to_string(::getpid()) + ".json");
    PlayerPrefs::SetFile(prefs.string());
    Config::SetMusicVolumeListener(&ScriptHostManager::ChangeBGVolume);

    Config::SetBJSoundVolume(0.5f); // no game manager yet: nothing to tell
    EXPECT_EQ(TakeCalls(), "");
    ScriptHostManager::ReLoadingComponent();
    TakeCalls();
    Config::SetBJSoundVolume(0.25f);
    EXPECT_EQ(TakeCalls(), "music volume 0.25");

    // Without a game assembly nothing is told, and no domain is made for it.
    ScriptHostManager::Reset();
    Config::SetBJSoundVolume(0.75f);
    EXPECT_EQ(ScriptDomain::Current(), nullptr);

    Config::SetMusicVolumeListener({});
    PlayerPrefs::SetFile((prefs.string() + ".unused"));
    fs::remove(prefs);
}

TEST_F(ByNameTest, WithoutAGameManagerTheEntryObjectsAreNothing) {
    EXPECT_TRUE(ScriptHostManager::GameManagerObj().IsVoid());
    EXPECT_EQ(FailureOf([] { ScriptHostManager::NetworkManagerObj(); }), FailureKind::NullReference);
}

} // namespace
} // namespace garrison::testing
