// The start-up registrations on a real domain: the six steps, their order, the first handler winning, the
// handler caches, the rows the runtime serves and a repeated start-up.

#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "scripthost/adaptors.h"
#include "scripthost/bindings/redirection_tables.h"
#include "scripthost/bindings/script_host_launch.h"
#include "scripthost/call_registry.h"
#include "scripthost/contract/contract_model.h"
#include "scripthost/extensible_message_adapter.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"
#include "scripthost/script_host_manager.h"

#include "world_fixture.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace garrison {
namespace {

using testing::ReadBytes;

class LaunchTest : public testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        domain = NewDomain();
    }
    void TearDown() override {
        for (auto& d : {domain, other})
            if (d) d->Drop();
        domain.reset();
        other.reset();
        WorldTest::TearDown();
    }
    static std::shared_ptr<ScriptDomain> NewDomain() {
        std::shared_ptr<ScriptDomain> d = ScriptDomain::Create();
        d->LoadGame(ReadBytes(GARRISON_DELEGATE_FIXTURE), ReadBytes(std::string(GARRISON_DELEGATE_FIXTURE) + ".mdb"));
        return d;
    }
    // The slot a row selected in this program's contract (the first, when several methods fit it).
    static uint32_t SlotOf(const ScriptHostLaunch& launch, int row) {
        for (const ScriptHostLaunch::Redirected& r : launch.RedirectedSlots())
            if (r.row == row) return r.slot;
        ADD_FAILURE() << "row " << row << " selected no method";
        return 0;
    }

    std::shared_ptr<ScriptDomain> domain, other;
};

TEST_F(LaunchTest, RunsTheSixStepsInOrder) {
    ScriptHostLaunch launch(*domain);
    EXPECT_EQ(launch.appdomain, domain.get());
    EXPECT_EQ(domain->Calls().Count(), 0u); // the constructor registers nothing
    launch.InitializeScriptHost();
    EXPECT_TRUE(launch.Problems().empty()) << launch.Problems().front();

    // Step 1: the adaptors.
    EXPECT_EQ(domain->Adaptors().Count(), 5u);
    EXPECT_NE(domain->Adaptors().ForBase(ClassType<Behaviour>()), nullptr);
    EXPECT_NE(domain->Adaptors().ForBase(ExtensibleMessageAdapter().BaseCLRType()), nullptr);

    // Step 2 before step 3: every selected slot keeps its body, and the generated bindings cover the rest.
    CallRegistry& calls = domain->Calls();
    for (const ScriptHostLaunch::Redirected& r : launch.RedirectedSlots()) {
        EXPECT_TRUE(r.registered) << "row " << r.row;
        const RedirectHandler* handler = calls.Find(r.slot);
        ASSERT_NE(handler, nullptr) << "row " << r.row;
        EXPECT_EQ(handler->body, RedirectionRow(r.row).body) << "row " << r.row;
    }
    const ContractModel& contract = domain->Contract();
    // Every slot is served; a hand-written method, which has no reflected member, by a body (else game code that
    // calls it fails).
    for (const MemberSlot& slot : contract.Slots()) {
        if (slot.what == MemberSlot::What::Extra)
            EXPECT_NE(calls.Find(slot.id), nullptr) << slot.owner->FullName() << "." << slot.name;
        else
            EXPECT_TRUE(calls.IsRegistered(slot.id)) << slot.name;
    }

    // Rows 98-104 are recorded as served by the runtime's own library.
    std::set<int> served;
    for (const CallRegistry::RuntimeServed& s : calls.ServedByRuntime())
        served.insert(s.row);
    EXPECT_EQ(served, (std::set<int>{98, 99, 100, 101, 102, 103, 104}));

    // Steps 5 and 6.
    std::set<const TypeInfo*> convertorTypes;
    size_t signatures = 0;
    for (const DelegateRow& row : DelegateConvertorRows())
        if (row.deferred.empty()) convertorTypes.insert(row.nativeType);
    for (const DelegateRow& row : DelegateSignatureRows())
        if (row.deferred.empty()) ++signatures;
    EXPECT_EQ(domain->Delegates().ConvertorCount(), convertorTypes.size());
    EXPECT_EQ(domain->Delegates().SignatureCount(), signatures);
}

// The first handler of a slot wins: the redirections of step 2 stay in force over the generated binding of the
// same member, which is registered after them; the other way round the binding would win.
TEST_F(LaunchTest, KeepsTheFirstHandlerOverTheGeneratedBindings) {
    ScriptHostLaunch launch(*domain);
    launch.InitializeScriptHost();
    const uint32_t byName = SlotOf(launch, 17); // the engine's reflected GetComponent(type name)
    ASSERT_EQ(domain->Contract().Slots()[byName].what, MemberSlot::What::Method);
    ASSERT_NE(domain->Calls().Find(byName), nullptr);
    EXPECT_EQ(domain->Calls().Find(byName)->body, RedirectionRow(17).body);
    EXPECT_FALSE(domain->Calls().RegisterMember(byName));

    other = NewDomain();
    ScriptHostLaunch reversed(*other);
    reversed.RegisterGeneratedBindings();
    reversed.SetupCLRRedirection();
    EXPECT_EQ(other->Calls().Find(byName), nullptr); // served by the reflected member
    for (const ScriptHostLaunch::Redirected& r : reversed.RedirectedSlots())
        if (r.slot == byName) EXPECT_FALSE(r.registered);
}

TEST_F(LaunchTest, RefusesASecondStartUpOnOneDomainAtTheFirstStep) {
    ScriptHostLaunch first(*domain);
    first.InitializeScriptHost();
    const size_t count = domain->Calls().Count();
    const size_t convertors = domain->Delegates().ConvertorCount();
    ScriptHostLaunch second(*domain);
    try {
        second.InitializeScriptHost();
        FAIL() << "a second start-up was accepted";
    } catch (const ManagedFailure& e) {
        EXPECT_EQ(e.kind, FailureKind::General);
        // The routine adaptor comes first, so it is the one refused.
        EXPECT_EQ(std::string(e.what()),
                  "Crossbinding Adapter for " + RoutineAdapter().BaseCLRType().FullName() + " is already added.");
    }
    EXPECT_EQ(domain->Calls().Count(), count);
    EXPECT_EQ(domain->Delegates().ConvertorCount(), convertors);
}

// Step 1 registers the five adaptors in a fixed order: with one of them already on the domain, the step stops
// at that one, after those before it.
TEST_F(LaunchTest, RegistersTheAdaptorsInTheirOrder) {
    const std::vector<AdaptorRegistry::Adaptor> inOrder = {
        RegistrationOf<RoutineAdapter>(), RegistrationOf<Image_IComparerAdapter>(),
        RegistrationOf<ExtensibleMessageAdapter>(), RegistrationOf<BehaviourAdapter>(),
        RegistrationOf<IHotBattleSceneAdapter>()};
    for (size_t k = 0; k < inOrder.size(); ++k) {
        std::shared_ptr<ScriptDomain> fresh = NewDomain();
        fresh->Adaptors().Register(inOrder[k]);
        try {
            ScriptHostLaunch(*fresh).BindingAdaptor();
            ADD_FAILURE() << "adaptor " << k + 1 << " was registered twice";
        } catch (const ManagedFailure& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Crossbinding Adapter for " + inOrder[k].baseType->FullName() + " is already added.");
        }
        EXPECT_EQ(fresh->Adaptors().Count(), k + 1) << "adaptor " << k + 1;
        fresh->Drop();
    }
}

// The static handlers are made once for the process: a second domain gets the same ones; the behaviour rows'
// handlers are bound to a start-up object of their own domain.
TEST_F(LaunchTest, SharesTheStaticHandlersBetweenDomainsAndBindsTheBehaviourRows) {
    ScriptHostLaunch launch(*domain);
    launch.InitializeScriptHost();
    other = NewDomain();
    ScriptHostLaunch next(*other);
    next.InitializeScriptHost();

    EXPECT_EQ(&ScriptHostLaunch::StaticHandler(16), &ScriptHostLaunch::StaticHandler(16));
    EXPECT_THROW(ScriptHostLaunch::StaticHandler(1), std::invalid_argument);
    EXPECT_THROW(ScriptHostLaunch::StaticHandler(98), std::invalid_argument);
    for (const ScriptHostLaunch::Redirected& r : launch.RedirectedSlots()) {
        const RedirectHandler* a = domain->Calls().Find(r.slot);
        const RedirectHandler* b = other->Calls().Find(r.slot);
        ASSERT_TRUE(a != nullptr && b != nullptr) << "row " << r.row;
        if (RedirectionRow(r.row).boundToLaunch) {
            ASSERT_NE(a->bound, nullptr);
            ASSERT_NE(b->bound, nullptr);
            EXPECT_EQ(static_cast<ScriptHostLaunch*>(a->bound)->appdomain, domain.get());
            EXPECT_EQ(static_cast<ScriptHostLaunch*>(b->bound)->appdomain, other.get());
        } else {
            EXPECT_EQ(a->bound, nullptr);
            EXPECT_EQ(a->body, b->body);
        }
    }
}

// A search the tables redirect keeps the engine's own overload that names the type by its text: game code that
// calls it after the start-up still gets the engine's answer.
TEST_F(LaunchTest, LeavesTheEnginesLookUpsByTypeNameToTheEngine) {
    ScriptHostLaunch(*domain).InitializeScriptHost();
    Handle<SceneObject> go = SceneObject::Create("holder");
    HotType* lookups = domain->FindType("Lookups");
    ASSERT_NE(lookups, nullptr);
    void* args[] = {ToManaged(ToValue(go))};
    MonoObject* answer = domain->Invoke(lookups->FindMethod("ChildByName", 1)->Method(), nullptr, args);
    EXPECT_EQ(NativeText(reinterpret_cast<MonoString*>(answer)), "Transform");
}

// Step 4: the mapper's to-object forms make objects of the game's own classes, from a text and from a reader.
TEST_F(LaunchTest, MapsJsonOntoTheGamesClassesThroughTheMappersForms) {
    ScriptHostLaunch(*domain).InitializeScriptHost();
    HotType* forms = domain->FindType("JsonForms");
    ASSERT_NE(forms, nullptr);
    auto run = [&](const char* name) {
        MonoObject* text = domain->Invoke(forms->FindMethod(name, 0)->Method(), nullptr, nullptr);
        return NativeText(reinterpret_cast<MonoString*>(text));
    };
    EXPECT_EQ(run("FromText"), "a3");
    EXPECT_EQ(run("FromReader"), "b4");
}

// Installed, the start-up runs once on the domain the script host loads the game into.
TEST_F(LaunchTest, RunsOnTheDomainTheScriptHostLoadsWhenInstalled) {
    ScriptHostLaunch::Install();
    ScriptHostManager::InstanceAppDomain(ReadBytes(GARRISON_DELEGATE_FIXTURE), {});
    ScriptDomain* loaded = ScriptHostManager::appdomain();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Adaptors().Count(), 5u);
    EXPECT_EQ(loaded->Calls().ServedByRuntime().size(), 7u);
    EXPECT_GT(loaded->Delegates().SignatureCount(), 0u);
    ScriptHostManager::SetStartupRegistrations({});
    ScriptHostManager::Reset();
}

} // namespace
} // namespace garrison
