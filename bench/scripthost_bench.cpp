// The script host against the bare runtime, each family beside its reference.

#include "engine/engine.h"
#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/scene_object.h"
#include "scripthost/runtime.h"
#include "scripthost/wrapper_cache.h"
#include "scripthost/hot_type.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"
#include "scripthost/script_host_manager.h"
#include "scripthost/hot_behaviour_adapter.h"
#include "scripthost/update_method_event.h"
#include "engine/world.h"

#include <mono/metadata/object.h>

#include <benchmark/benchmark.h>

#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace garrison {
namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The by-name fixture assembly in a fresh domain.
ScriptDomain& ByNameDomain() {
    ScriptHostManager::Reset();
    ScriptHostManager::InstanceAppDomain(ReadBytes(GARRISON_BYNAME_FIXTURE), {});
    return *ScriptHostManager::appdomain();
}

// ---- a notification by name ----

// The reference: the runtime's own call of the facade's SendNotification(string), its text made once.
void SendNotificationBare(benchmark::State& state) {
    ScriptDomain& domain = ByNameDomain();
    HotType& facade = *domain.FindType("QuietFacade");
    HotType* text = domain.RuntimeType("System.String");
    std::array<HotType*, 1> types{text};
    MonoMethod* send = facade.FindMethod("SendNotification", std::span<HotType* const>(types))->Method();
    MonoObject* object = facade.NewConstructed();
    void* args[1] = {mono_string_new(domain.RuntimeDomain(), "UPDATE_TOP_UI")};
    for (auto _ : state) {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(send, object, args, &exception));
    }
    ScriptHostManager::Reset();
}

// A one-step chain as the battle code sends it, the step built inside the loop.
void SendNotificationByName(benchmark::State& state) {
    ScriptDomain& domain = ByNameDomain();
    Value facade = ToValue(domain.FindType("QuietFacade")->NewConstructed());
    for (auto _ : state) {
        std::array<InvokeStack, 1> steps{InvokeStack{"SendNotification", InvokeType::Method,
                                                      Params({Value::Text("UPDATE_TOP_UI")}),
                                                      TypeNames({"System.String"})}};
        benchmark::DoNotOptimize(ScriptHostManager::Invoke(facade, steps));
    }
    ScriptHostManager::Reset();
}

BENCHMARK(SendNotificationBare)->Name("SendNotification/bare")->Unit(benchmark::kNanosecond);
BENCHMARK(SendNotificationByName)->Name("SendNotification/byName")->Unit(benchmark::kNanosecond);

// ---- a native float property read from C#, beside a bare internal call ----

int32_t BareCall(void*) { return 1; }
const ScriptRuntime::InternalCall kBareCall{"CallsBench::Bare", reinterpret_cast<const void*>(&BareCall)};

// The member-call fixture in a fresh domain of its own.
std::shared_ptr<ScriptDomain> CallsDomain() {
    Engine::Configure({.headless = true, .fast = true});
    std::shared_ptr<ScriptDomain> domain = ScriptDomain::Create();
    domain->LoadGame(ReadBytes(GARRISON_CALLS_FIXTURE), {}, "Calls.dll");
    return domain;
}

MonoMethod* BenchMethod(ScriptDomain& domain, std::string_view name, int parameters) {
    HotMethod* method = domain.FindType("CallsBench")->FindMethod(name, parameters);
    if (method == nullptr) throw std::runtime_error("no bench method " + std::string(name));
    return method->Method();
}

constexpr int32_t kCallsPerLoop = 100000;

// Seconds per call inside the managed loop.
benchmark::Counter PerCall() {
    return benchmark::Counter(kCallsPerLoop, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void FloatPropertyBare(benchmark::State& state) {
    std::shared_ptr<ScriptDomain> domain = CallsDomain();
    MonoMethod* loop = BenchMethod(*domain, "BareLoop", 1);
    int32_t n = kCallsPerLoop;
    void* args[1] = {&n};
    for (auto _ : state) benchmark::DoNotOptimize(domain->Invoke(loop, nullptr, args));
    state.counters["per_call"] = PerCall();
}

void FloatPropertyContract(benchmark::State& state) {
    std::shared_ptr<ScriptDomain> domain = CallsDomain();
    Handle<SceneObject> holder = SceneObject::Create("Camera");
    Handle<Camera> camera = holder->AddComponent<Camera>();
    MonoMethod* loop = BenchMethod(*domain, "PropertyLoop", 2);
    int32_t n = kCallsPerLoop;
    void* args[2] = {ToManaged(ToValue(camera)), &n};
    for (auto _ : state) benchmark::DoNotOptimize(domain->Invoke(loop, nullptr, args));
    state.counters["per_call"] = PerCall();
    domain.reset();
    DestroyImmediate(holder.Raw());
}

BENCHMARK(FloatPropertyBare)->Name("FloatProperty/bareInternalCall")->Unit(benchmark::kMillisecond);
BENCHMARK(FloatPropertyContract)->Name("FloatProperty/contract")->Unit(benchmark::kMillisecond);

// ---- a million short-lived native objects touched from C# ----

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// One round: a million records made, read and dropped from C#, in batches with a collection between them; the
// cells the finalizers hand back are freed as the frame loop would.
void MillionObjects(ScriptDomain& domain, MonoMethod* touch, MonoMethod* collect) {
    constexpr int32_t kBatch = 10000;
    int32_t n = kBatch;
    void* args[1] = {&n};
    for (int batch = 0; batch < 1000000 / kBatch; ++batch) {
        domain.Invoke(touch, nullptr, args);
        domain.Invoke(collect, nullptr, nullptr);
        WrapperCache::DrainReleased();
    }
}

void ShortLivedObjects(benchmark::State& state) {
    std::shared_ptr<ScriptDomain> domain = CallsDomain();
    MonoMethod* touch = BenchMethod(*domain, "TouchRecords", 1);
    MonoMethod* collect = BenchMethod(*domain, "Collect", 0);
    MillionObjects(*domain, touch, collect); // warm-up
    double before = ResidentMegabytes();
    for (auto _ : state) MillionObjects(*domain, touch, collect);
    state.counters["growth_MB_per_million"] =
        (ResidentMegabytes() - before) / static_cast<double>(state.iterations());
    state.counters["live_wrappers"] = static_cast<double>(domain->Wrappers().Count());
    state.counters["per_object"] =
        benchmark::Counter(1000000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(ShortLivedObjects)->Name("ShortLivedObjects/million")->Iterations(4)->Unit(benchmark::kMillisecond);

// ---- reloading the script domain ----

// One reload as the start-up does it: a new domain with the contract, then dropped; with `withGame` the plain
// fixture and its symbols are loaded and called too. Memory is measured after a warm-up, per 100 reloads.
void Reload(bool withGame, const std::vector<uint8_t>& game, const std::vector<uint8_t>& symbols) {
    std::shared_ptr<ScriptDomain> domain = ScriptDomain::Create();
    if (withGame) {
        domain->LoadGame(game, symbols);
        HotType* counter = domain->FindType("DomainFixture.Counter");
        domain->Invoke(counter->FindMethod("Touch", 0)->Method(), nullptr, nullptr);
    }
    domain->Drop();
}

void DomainReload(benchmark::State& state, bool withGame) {
    std::vector<uint8_t> game = ReadBytes(GARRISON_DOMAIN_FIXTURES "/DomainPlain.dll");
    std::vector<uint8_t> symbols = ReadBytes(GARRISON_DOMAIN_FIXTURES "/DomainPlain.dll.mdb");
    for (int i = 0; i < 30; ++i) Reload(withGame, game, symbols); // warm-up
    double before = ResidentMegabytes();
    for (auto _ : state) Reload(withGame, game, symbols);
    state.counters["growth_MB_per_100"] = (ResidentMegabytes() - before) * 100.0 / static_cast<double>(state.iterations());
    state.counters["contract_KB"] = static_cast<double>(ScriptRuntime::ContractBytes().size()) / 1024.0;
}

BENCHMARK_CAPTURE(DomainReload, contractOnly, false)->Name("DomainReload/contractOnly")->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DomainReload, contractAndGame, true)->Name("DomainReload/contractAndGame")->Iterations(300)->Unit(benchmark::kMillisecond);

// ---- the per-frame calls of hot behaviours ----

#ifdef GARRISON_BEHAVIOUR_FIXTURE
constexpr int kBehaviours = 1000;

// 1,000 hot behaviours with an empty Update, each bound to its adapter on a scene object of its own.
std::vector<Handle<HotBehaviourAdapter>> IdleBehaviours() {
    World::Get().Reset();
    Engine::Configure({.headless = true, .fast = true});
    ScriptHostManager::Reset();
    ScriptHostManager::InstanceAppDomain(ReadBytes(GARRISON_BEHAVIOUR_FIXTURE), {});
    std::vector<Handle<HotBehaviourAdapter>> adapters;
    for (int i = 0; i < kBehaviours; ++i) {
        Handle<SceneObject> object = SceneObject::Create("idle");
        object->SetActive(false);
        Handle<HotBehaviourAdapter> adapter = object->AddComponent<HotBehaviourAdapter>();
        adapter->dllBehaviourTypeName = "Idle";
        object->SetActive(true);
        adapters.push_back(adapter);
    }
    return adapters;
}

void EndBehaviours() {
    World::Get().Reset();
    ScriptHostManager::Reset();
}

// The reference: the runtime's own call of each hot object's Update, the method looked up once.
void HotBehavioursBare(benchmark::State& state) {
    std::vector<Handle<HotBehaviourAdapter>> adapters = IdleBehaviours();
    std::vector<MonoObject*> objects;
    for (auto& adapter : adapters) objects.push_back(HotObjectOf(adapter->ILInstance()));
    MonoMethod* update = ScriptHostManager::appdomain()->FindType("Idle")->FindMethod("Update", 0)->Method();
    for (auto _ : state) {
        for (MonoObject* object : objects) {
            MonoObject* exception = nullptr;
            benchmark::DoNotOptimize(mono_runtime_invoke(update, object, nullptr, &exception));
        }
    }
    EndBehaviours();
}

// The dispatcher's each-frame walk over the same 1,000 adapters, as a frame runs it.
void HotBehavioursWalk(benchmark::State& state) {
    std::vector<Handle<HotBehaviourAdapter>> adapters = IdleBehaviours();
    UpdateMethodEvent& dispatcher = UpdateMethodEvent::Instance();
    if (dispatcher.FrameMethodLinked.size() != adapters.size()) throw std::logic_error("adapters not listed");
    for (auto _ : state) dispatcher.Update();
    EndBehaviours();
}

BENCHMARK(HotBehavioursBare)->Name("HotBehaviours/bareInvokes")->Unit(benchmark::kMicrosecond);
BENCHMARK(HotBehavioursWalk)->Name("HotBehaviours/perFrameWalk")->Unit(benchmark::kMicrosecond);
#endif

} // namespace
} // namespace garrison
