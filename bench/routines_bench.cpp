// A frame of the real loop with sleeping routines: they must cost nothing per frame.

#include "engine/engine.h"
#include "engine/routine.h"
#include "engine/time.h"
#include "engine/world.h"

#include <benchmark/benchmark.h>

namespace garrison {
namespace {

class Sleepy : public Behaviour {};

Routine SleepLong() {
    while (true) co_await WaitSeconds(3600);
}

void FrameWithSleepingRoutines(benchmark::State& state) {
    World::Get().Reset();
    Engine::Configure({.headless = true, .fast = true});
    Handle<SceneObject> object = SceneObject::Create("sleepers");
    Handle<Sleepy> host = object->AddComponent<Sleepy>();
    for (int64_t i = 0; i < state.range(0); ++i) host->StartRoutine(SleepLong());
    for (auto _ : state) Engine::RunFrame();
    state.counters["routines"] = static_cast<double>(Routines::SuspendedCount());
    World::Get().Reset();
}

BENCHMARK(FrameWithSleepingRoutines)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace garrison
