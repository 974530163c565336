// Taking an object from the pool and giving it back, with 10 and with 1,000 registered templates: a battle
// registers a template for every effect, sound and number it uses, and the cost must not grow with them.
//
// Each template holds one live object and one free one, so the indexes are as full as the template count makes
// them. TakeAndGiveBack takes from the same ten templates in turn whatever the count, as a battle's frame uses
// a few of its many templates: it measures the pool. TakeAndGiveBackFromEveryTemplate walks over all of them,
// so that with 1,000 it also pays for reaching 1,000 different objects in memory.

#include "common/object_pool.h"

#include "engine/engine.h"
#include "engine/world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace garrison {
namespace {

void TakeAndGiveBackCycling(benchmark::State& state, size_t usedTemplates) {
    World::Get().Reset();
    Engine::Configure({.headless = true, .fast = true});
    ObjectPool& pool = ObjectPool::Instance();
    const int64_t templates = state.range(0);
    std::vector<std::string> names;
    std::vector<Handle<SceneObject>> kept;
    for (int64_t i = 0; i < templates; ++i) {
        // Names as the game's effect templates have them: longer than a short-string buffer.
        names.push_back("Effects/Battle/Hit_Spark_" + std::to_string(i));
        Handle<SceneObject> prefab = SceneObject::Create(names.back());
        pool.AddPrefab(names.back(), prefab, 0);
        kept.push_back(pool.CreateGameObject(names.back(), false));
        pool.DestoryObj(pool.CreateGameObject(names.back(), false), false);
    }
    size_t next = 0;
    for (auto _ : state) {
        Handle<SceneObject> object = pool.CreateGameObject(names[next], false);
        benchmark::DoNotOptimize(object);
        pool.DestoryObj(std::move(object), false);
        if (++next == std::min(names.size(), usedTemplates)) next = 0;
    }
    state.counters["templates"] = static_cast<double>(pool.dicPoolData.size());
    kept.clear();
    World::Get().Reset();
}

void TakeAndGiveBack(benchmark::State& state) {
    TakeAndGiveBackCycling(state, 10);
}
void TakeAndGiveBackFromEveryTemplate(benchmark::State& state) {
    TakeAndGiveBackCycling(state, SIZE_MAX);
}

BENCHMARK(TakeAndGiveBack)->Arg(10)->Arg(1000)->Unit(benchmark::kNanosecond);
BENCHMARK(TakeAndGiveBackFromEveryTemplate)->Arg(10)->Arg(1000)->Unit(benchmark::kNanosecond);

} // namespace
} // namespace garrison
