// Dropping and reloading script domains: statics reset, memory stays flat, everything of a dropped domain is
// inert, and a drop from inside one of the domain's own calls waits for the call to return.

#include "domain_fixture.h"

#include "common/ui/effect_curve.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "scripthost/managed_ref.h"
#include "scripthost/wrapper_cache.h"
#include "world_fixture.h"

#include <mono/metadata/appdomain.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>

namespace garrison {
namespace {

using namespace domain_test;

std::shared_ptr<ScriptDomain> gCreatedInside;
std::shared_ptr<ScriptDomain> gOwner; // a domain whose only owner is this

void DropDomainCall(bool createAnother) {
    Guarded<void>([&] {
        ScriptDomain* domain = ScriptDomain::Calling();
        domain->Drop();
        if (gOwner.get() == domain) gOwner.reset();
        if (createAnother) gCreatedInside = ScriptDomain::Create();
    });
}

// What the game reported after it dropped its own domain, and whether the domain was dropped but still loaded.
int gReported = 0;
bool gReportedWhileLoaded = false;

void ReportCall(int value) {
    Guarded<void>([&] {
        ScriptDomain* domain = ScriptDomain::Of(mono_domain_get());
        gReported = value;
        gReportedWhileLoaded = domain != nullptr && domain->IsDropped() && !domain->IsUnloaded();
    });
}

int DropInside(ScriptDomain& domain, bool createAnother) {
    gReported = 0;
    gReportedWhileLoaded = false;
    void* args[] = {&createAnother};
    MonoObject* result = domain.Invoke(MethodOf(domain, "DomainFixture.Lifetime", "DropInside", 1), nullptr, args);
    // The result went with the domain, which unloaded as the call returned.
    EXPECT_EQ(result, nullptr);
    return gReportedWhileLoaded ? gReported : -1;
}

const ScriptRuntime::InternalCall kDrop{"DomainFixture.Native::DropDomain",
                                        reinterpret_cast<const void*>(&DropDomainCall)};
const ScriptRuntime::InternalCall kReport{"DomainFixture.Native::Report", reinterpret_cast<const void*>(&ReportCall)};

int Touch(ScriptDomain& domain) {
    return IntOf(domain.Invoke(MethodOf(domain, "DomainFixture.Counter", "Touch", 0), nullptr, nullptr));
}

long ResidentKilobytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

TEST(DomainReload, StaticsStartAgainAndMemoryStaysFlat) {
    // Each reload keeps the contract's bytes for good unless the host closes its images: a toy contract hides
    // that, so the test needs the generated one.
    ASSERT_GT(ScriptRuntime::ContractBytes().size(), 100u * 1024) << "the contract is too small to show the leak";
    std::vector<uint8_t> game = Fixture("DomainPlain.dll"), symbols = Fixture("DomainPlain.dll.mdb");
    auto reload = [&](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            auto domain = ScriptDomain::Create();
            domain->LoadGame(game, symbols);
            ASSERT_EQ(Touch(*domain), 1) << "round " << i;
            ASSERT_EQ(Touch(*domain), 2);
            domain->Drop();
            ASSERT_TRUE(domain->IsUnloaded());
        }
    };
    reload(30); // warm-up
    long before = ResidentKilobytes();
    reload(100);
    double grownMegabytes = (ResidentKilobytes() - before) / 1024.0;
    std::printf("100 reloads of the contract (%zu KB) and a game: resident memory grew by %.1f MB\n",
                ScriptRuntime::ContractBytes().size() / 1024, grownMegabytes);
    RecordProperty("grown_mb_per_100_reloads", std::to_string(grownMegabytes));
#if defined(__has_feature) && __has_feature(address_sanitizer)
    // The address sanitizer keeps freed memory in its quarantine, which the resident size counts: the bound
    // holds for the plain build only.
    GTEST_SKIP() << "memory bound not checked under the address sanitizer; grew by " << grownMegabytes << " MB";
#else
    EXPECT_LT(grownMegabytes, 10.0);
#endif
}

TEST(DomainDrop, TwoDomainsOfOneGameLiveApartAndOutliveEachOther) {
    auto first = PlainDomain();
    auto second = PlainDomain();
    EXPECT_EQ(ScriptDomain::Current(), second.get());
    EXPECT_EQ(Touch(*first), 1);
    EXPECT_EQ(Touch(*first), 2);
    EXPECT_EQ(Touch(*second), 1) << "each domain has statics of its own";
    first->Drop();
    // The second one's classes are its own: nothing of them went with the first.
    EXPECT_EQ(Touch(*second), 2);
    MonoObject* square = second->FindType("DomainFixture.Square")->NewConstructed();
    EXPECT_EQ(HotObject::TypeOf(square).Fields().size(), 5u);
    EXPECT_NE(second->FindType("Transform"), nullptr);
}

TEST(DomainDrop, RefsOfADroppedDomainAreInertAndNeverFreeALaterDomainsHandles) {
    auto domain = PlainDomain();
    MonoObject* thing = domain->FindType("DomainFixture.Thing")->NewConstructed();
    auto strong = std::make_unique<ManagedRef>(thing, ManagedRef::Strength::Strong);
    auto weak = std::make_unique<ManagedRef>(thing, ManagedRef::Strength::Weak);
    auto copy = std::make_unique<ManagedRef>(*strong);
    ManagedRef moved = ManagedRef(*weak);
    for (const ManagedRef* ref : {strong.get(), weak.get(), copy.get(), &moved}) {
        EXPECT_EQ(ref->Target(), thing);
        EXPECT_FALSE(ref->IsInert());
        EXPECT_EQ(ref->Generation(), domain->Generation());
    }
    EXPECT_EQ(ManagedRef::LiveCount(domain->Generation()), 4u);

    domain->Drop();
    for (const ManagedRef* ref : {strong.get(), weak.get(), copy.get(), &moved}) {
        EXPECT_EQ(ref->Target(), nullptr);
        EXPECT_TRUE(ref->IsInert());
        EXPECT_FALSE(static_cast<bool>(*ref));
    }
    EXPECT_EQ(ManagedRef::LiveCount(domain->Generation()), 0u);
    ManagedRef copiedAfter = *strong;
    EXPECT_TRUE(copiedAfter.IsInert());

    // The runtime hands out the freed handle numbers again: the old refs going away must not free them.
    auto later = PlainDomain();
    MonoObject* other = later->FindType("DomainFixture.Thing")->NewConstructed();
    std::vector<ManagedRef> fresh;
    for (int i = 0; i < 8; ++i)
        fresh.emplace_back(other, i % 2 ? ManagedRef::Strength::Weak : ManagedRef::Strength::Strong);
    strong.reset();
    weak.reset();
    copy.reset();
    for (const ManagedRef& ref : fresh)
        EXPECT_EQ(ref.Target(), other);
}

TEST(DomainDrop, InsideItsOwnCallWaitsForTheOutermostCallToReturn) {
    auto domain = PlainDomain();
    MonoMethod* touch = MethodOf(*domain, "DomainFixture.Counter", "Touch", 0);
    HotType* counter = domain->FindType("DomainFixture.Counter");
    // The game's code goes on after its drop, in its domain, which is still loaded.
    EXPECT_EQ(DropInside(*domain, false), 42);
    EXPECT_TRUE(domain->IsDropped());
    EXPECT_TRUE(domain->IsUnloaded());
    EXPECT_EQ(ScriptDomain::Current(), nullptr);
    // Nothing of it reaches the runtime any more.
    EXPECT_THROW(domain->Invoke(touch, nullptr, nullptr), DomainDropped);
    EXPECT_THROW(domain->FindType("DomainFixture.Counter"), DomainDropped);
    EXPECT_THROW(counter->FindMethod("Touch", 0), DomainDropped);
    EXPECT_THROW(counter->NewUninitialised(), DomainDropped);
}

TEST(DomainDrop, ADomainCreatedInsideTheDroppedOnesCallIsCurrentAtOnce) {
    auto domain = PlainDomain();
    EXPECT_EQ(DropInside(*domain, true), 42);
    EXPECT_TRUE(domain->IsUnloaded());
    ASSERT_NE(gCreatedInside, nullptr);
    EXPECT_EQ(ScriptDomain::Current(), gCreatedInside.get());
    gCreatedInside->LoadGame(Fixture("DomainPlain.dll"), {});
    EXPECT_EQ(Touch(*gCreatedInside), 1);
    gCreatedInside.reset();
    EXPECT_EQ(ScriptDomain::Current(), nullptr);
}

TEST(DomainDrop, ReleasingTheLastOwnerInsideACallUnloadsWhenTheCallReturns) {
    gOwner = PlainDomain();
    std::weak_ptr<ScriptDomain> watch = gOwner;
    // The call drops the domain and lets go of its only owner while its frames still run.
    EXPECT_EQ(DropInside(*gOwner, false), 42);
    EXPECT_EQ(gOwner, nullptr);
    EXPECT_TRUE(watch.expired());
}

class WrapperLifetime : public testing::WorldTest {};

TEST_F(WrapperLifetime, OneWrapperPerObjectUntilTheDomainDrops) {
    auto domain = ScriptDomain::Create();
    domain->LoadGame(Fixture("ContractUser.dll"), Fixture("ContractUser.dll.mdb"));
    Handle<SceneObject> object = SceneObject::Create("wrapped");
    WrapperCache& wrappers = domain->Wrappers();
    MonoObject* wrapper = wrappers.WrapperOf(Value::OfObject(object.Get()));
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrappers.WrapperOf(Value::OfObject(object.Get())), wrapper);
    EXPECT_EQ(HotObject::TypeOf(wrapper).FullName(), "SceneObject");
    EXPECT_EQ(HotObject::NativeCounterpart(wrapper), object.Get());
    EXPECT_EQ(wrappers.Count(), 1u);

    ManagedRef held(wrapper, ManagedRef::Strength::Weak);
    domain->Drop();
    EXPECT_TRUE(held.IsInert());
    EXPECT_EQ(wrappers.Count(), 0u);
    EXPECT_THROW(wrappers.WrapperOf(Value::OfObject(object.Get())), DomainDropped);
}

// Makes `count` wrappers that nothing holds. The collector scans native stacks conservatively, so the frames
// that made them are overwritten before it runs: a wrapper's address left in a dead slot would keep it alive.
[[gnu::noinline]] void MakeShortLivedWrappers(WrapperCache& wrappers, std::vector<Handle<SceneObject>>& objects,
                                              int count) {
    for (int i = 0; i < count; ++i) {
        objects.push_back(SceneObject::Create("short-lived"));
        wrappers.WrapperOf(Value::OfObject(objects.back().Get()));
    }
}

[[gnu::noinline]] void ClearDeadStack() {
    volatile unsigned char stack[64 * 1024];
    for (auto& byte : stack)
        byte = 0;
}

TEST_F(WrapperLifetime, CollectedWrappersHandTheirCellsBackOnTheMainThread) {
    auto domain = ScriptDomain::Create();
    domain->LoadGame(Fixture("ContractUser.dll"), Fixture("ContractUser.dll.mdb"));
    WrapperCache& wrappers = domain->Wrappers();
    {
        std::vector<Handle<SceneObject>> objects;
        MakeShortLivedWrappers(wrappers, objects, 200);
        EXPECT_EQ(wrappers.Count(), 200u);
    }
    ClearDeadStack();
    domain->Invoke(MethodOf(*domain, "Wrappers", "Collect", 0), nullptr, nullptr);
    // The finalizers queued the cells; they are freed by the frame's drain, not before.
    Frames(1);
    EXPECT_EQ(wrappers.Count(), 0u);
}

TEST_F(WrapperLifetime, ReleasesOfUnknownOrAlreadyReturnedCellsAreIgnored) {
    auto domain = ScriptDomain::Create();
    domain->LoadGame(Fixture("ContractUser.dll"), Fixture("ContractUser.dll.mdb"));
    WrapperCache& wrappers = domain->Wrappers();
    Handle<SceneObject> object = SceneObject::Create("released");
    Handle<SceneObject> other = SceneObject::Create("kept");
    MonoObject* wrapper = wrappers.WrapperOf(Value::OfObject(object.Get()));
    ManagedRef keep(wrappers.WrapperOf(Value::OfObject(other.Get())), ManagedRef::Strength::Strong);
    WrapperCell* cell = wrappers.CellOf(wrapper);
    WrapperCell* kept = wrappers.CellOf(keep.Target());
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(kept, nullptr);

    int notACell = 0;
    WrapperCache::Release(cell);
    WrapperCache::Release(cell); // a second finalizer run
    WrapperCache::Release(&notACell);
    WrapperCache::Release(reinterpret_cast<char*>(kept) + 1); // inside a cell, not one
    WrapperCache::DrainReleased();
    EXPECT_EQ(wrappers.Count(), 1u);
    EXPECT_EQ(wrappers.CellOf(wrapper), nullptr); // freed, and no longer taken for a cell
    WrapperCache::Release(cell);                  // after it was freed
    WrapperCache::DrainReleased();
    EXPECT_EQ(wrappers.Count(), 1u);
    EXPECT_EQ(wrappers.CellOf(keep.Target()), kept);
    EXPECT_EQ(HotObject::NativeCounterpart(keep.Target()), other.Get());
    // A cell queued twice would be freed twice, and then given to two wrappers.
    Handle<SceneObject> first = SceneObject::Create("first");
    Handle<SceneObject> second = SceneObject::Create("second");
    ManagedRef a(wrappers.WrapperOf(Value::OfObject(first.Get())), ManagedRef::Strength::Strong);
    ManagedRef b(wrappers.WrapperOf(Value::OfObject(second.Get())), ManagedRef::Strength::Strong);
    EXPECT_NE(wrappers.CellOf(a.Target()), wrappers.CellOf(b.Target()));
    EXPECT_EQ(HotObject::NativeCounterpart(a.Target()), first.Get());
    EXPECT_EQ(HotObject::NativeCounterpart(b.Target()), second.Get());
}

// Entries dropped in any order among thousands: every entry left still finds its own wrapper, and every one
// dropped is made again, with a new wrapper. Objects and records are keyed apart, so their entries crowd into
// each other's places.
TEST_F(WrapperLifetime, DroppingSomeOfManyEntriesLeavesEveryOtherOneFound) {
    auto domain = ScriptDomain::Create();
    domain->LoadGame(Fixture("ContractUser.dll"), Fixture("ContractUser.dll.mdb"));
    WrapperCache& wrappers = domain->Wrappers();
    constexpr int kEach = 4000; // the entries' table grows several times on the way
    std::vector<Handle<SceneObject>> objects;
    std::vector<std::shared_ptr<AnimationCurve>> records;
    std::vector<Value> values;
    for (int i = 0; i < kEach; ++i) {
        objects.push_back(SceneObject::Create("one of many"));
        records.push_back(std::make_shared<AnimationCurve>());
        values.push_back(Value::OfObject(objects.back().Get()));
        values.push_back(ToValue(records.back()));
    }
    std::vector<ManagedRef> kept;
    for (const Value& value : values)
        kept.emplace_back(wrappers.WrapperOf(value), ManagedRef::Strength::Strong);
    std::vector<size_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    auto isDropped = [](size_t i) { return i % 3 == 0; };
    for (size_t i : order)
        if (isDropped(i)) WrapperCache::Release(wrappers.CellOf(kept[i].Target()));
    WrapperCache::DrainReleased();
    const size_t dropped = (values.size() + 2) / 3;
    EXPECT_EQ(wrappers.Count(), values.size() - dropped);
    size_t keptFound = 0, droppedMadeAgain = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        MonoObject* wrapper = wrappers.WrapperOf(values[i]);
        if (isDropped(i))
            droppedMadeAgain += wrapper != kept[i].Target() && wrappers.CellOf(wrapper) != nullptr;
        else
            keptFound += wrapper == kept[i].Target();
    }
    EXPECT_EQ(keptFound, values.size() - dropped);
    EXPECT_EQ(droppedMadeAgain, dropped);
    EXPECT_EQ(wrappers.Count(), values.size());
}

TEST_F(WrapperLifetime, AHotBehaviourBoundToItsNativeSideCrossesAsItself) {
    auto domain = ScriptDomain::Create();
    domain->LoadGame(Fixture("ContractUser.dll"), Fixture("ContractUser.dll.mdb"));
    HotType* mover = domain->FindType("Mover");
    ASSERT_NE(mover, nullptr);
    ASSERT_NE(domain->BehaviourType(), nullptr);
    EXPECT_TRUE(mover->DerivesFrom(*domain->BehaviourType()));
    EXPECT_EQ(mover->Native(), TypeInfo::Find("HotBehaviourAdapter"));
    MonoObject* hot = mover->NewUninitialised();
    ManagedRef keep(hot, ManagedRef::Strength::Strong);
    Handle<SceneObject> object = SceneObject::Create("adapter stand-in");
    HotObject::SetNativeCounterpart(hot, object.Get());
    EXPECT_EQ(HotObject::NativeCounterpart(hot), object.Get());
    EXPECT_EQ(domain->Wrappers().WrapperOf(Value::OfObject(object.Get())), keep.Target());
}

} // namespace
} // namespace garrison
