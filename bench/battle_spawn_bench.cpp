// Spawning a full battlefield from warm caches: nine groups a side, each a hero and ten soldiers (198 units),
// placed by the two point holders' spawners with templates already in the actor cache, as the set-up does after
// the preload. The set-up spawns within one frame, so this must stay well under a frame at 45 frames a second
// (22.2 ms). The units are destroyed between iterations, outside the timing; their dust effects and HP bars
// are new instances each time, as in a battle's first spawn. The bar templates are files in a content folder of
// the benchmark's own, loaded once, as the units' HP bars are in a battle.

#include "spawn_scene.h"

#include "battle/core/hud.h"
#include "battle/units/role_control.h"
#include "common/resources/hot_data_context.h"
#include "engine/content.h"
#include "engine/engine.h"
#include "engine/platform/resources.h"
#include "engine/world.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace garrison {
namespace {

using testing::SpawnScene;

// The four HP-bar templates of heroes and soldiers of both sides.
std::filesystem::path WriteBarTemplates() {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("garrison_spawn_bench_" + std::to_string(::getpid()));
    const std::filesystem::path folder = root / "Resources" / "HotUpdate" / "NewPrefabs" / "BattleSystem" / "UI";
    std::filesystem::create_directories(folder);
    for (const char* bar : {"PlayerHeroHUD", "EnemyHeroHUD", "PlayerSoliderHP", "EnemySoliderHP"})
        std::ofstream(folder / (std::string(bar) + ".template.json")) << R"({"components": [{"type": "HUD"}]})";
    return root;
}

void SpawnNineGroupsASide(benchmark::State& state) {
    World::Get().Reset();
    Engine::Configure({.headless = true, .fast = true});
    const std::filesystem::path previousRoot = Content::Root();
    const std::filesystem::path content = WriteBarTemplates();
    Content::SetRoot(content);
    Resources::Clear();
    HotDataContext::IsHotUpdate = false;
    BattleSystemManager& manager = BattleSystemManager::Instance();
    manager.battleSystemData = std::make_shared<BattleSystemData>();
    manager.battleSystemData->battleType = BattleType::PVE;
    manager.battleSystemData->BackGroundImg = "10000";
    SpawnScene::WarmCaches("10000");
    Handle<RoleSpawn> sides[] = {SpawnScene::PointHolder("PlayerPoints", -3), SpawnScene::PointHolder("EnemyPoints", 3)};
    std::vector<std::shared_ptr<ActorProperty>> entries;
    for (bool isPlayer : {true, false})
        for (int group = 0; group < SpawnScene::kGroups; ++group)
            entries.push_back(SpawnScene::Group(isPlayer, group, 1 + group % 8, 1 + group % 8, 10));

    std::vector<RoleHandle> spawned;
    for (auto _ : state) {
        for (const auto& entry : entries) {
            Handle<RoleSpawn>& spawn = sides[entry->IsPlayer ? 0 : 1];
            RoleHandle hero = spawn->InitHeroActor(entry);
            RoleList soldiers = spawn->InitSoliderActor(entry, hero);
            spawned.push_back(hero);
            spawned.insert(spawned.end(), soldiers->begin(), soldiers->end());
        }
        state.PauseTiming();
        if (spawned.size() != 198) state.SkipWithError("not every unit was spawned");
        if (!spawned.front()->hud) state.SkipWithError("the units have no HP bars");
        for (RoleHandle& unit : spawned) {
            Handle<SceneObject> dust = unit->yanCenEffect;
            if (unit->hud) DestroyImmediate(&unit->hud->sceneObject());
            DestroyImmediate(&unit->sceneObject());
            ObjectPool::Instance().DestoryObj(dust, false); // the pool forgets the destroyed instance
        }
        spawned.clear();
        state.ResumeTiming();
    }
    state.counters["units"] = 198;
    World::Get().Reset();
    Resources::Clear();
    Content::SetRoot(previousRoot);
    std::filesystem::remove_all(content);
}

BENCHMARK(SpawnNineGroupsASide)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace garrison
