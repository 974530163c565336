// A whole battle through the driver, a real mode and the real spawner, and what its close leaves behind: once
// closed, nothing the battle made is alive but its scene's path finder, and nothing holds its scene, record or
// lists; once the next scene is loaded, nothing the battle made is left in memory, only what stood before it
// (the caches).

#include "battle_manager_fixture.h"
#include "spawn_scene.h"

#include "battle/core/battle_scene.h"
#include "battle/core/battle_scene_control.h"
#include "battle/core/battle_system_control.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/cache_object_manager.h"
#include "battle/units/a_star.h"
#include "battle/units/role_control.h"
#include "common/enum_coroutine.h"
#include "common/object_pool.h"
#include "engine/handle.h"
#include "engine/scene.h"
#include "scripthost/script_host_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace garrison::testing {
namespace {

constexpr const char* kNextScene = "garrison_after_the_battle";

// The scene the game loads after a battle: empty.
void AddNextScene() {
    static const bool added = [] {
        SceneLoader::AddFinder([](const std::string& name, std::string& json, std::string& origin) {
            if (name != kNextScene) return false;
            json = R"({"objects": []})";
            origin = name;
            return true;
        });
        return true;
    }();
    (void)added;
}

// An object's memory: its handle slot and that slot's generation.
using Slot = std::pair<uint32_t, uint32_t>;
using Slots = std::set<Slot>;

// Every object holding memory, alive or destroyed.
Slots Occupied() {
    Slots out;
    const std::vector<HandleTable::Slot>& slots = HandleTable::slots();
    for (uint32_t i = 0; i < slots.size(); ++i)
        if (slots[i].object != nullptr) out.emplace(i, slots[i].generation);
    return out;
}

float EnemyHp(const BattleScene& scene) {
    float hp = 0;
    for (const RoleHandle& unit : *scene.enemyRoles_)
        hp += unit->HeroInfo->Hp();
    return hp;
}

class ClosedBattle : public BattleManagerTest {
protected:
    void SetUp() override {
        BattleManagerTest::SetUp();
        AddNextScene();
        // What outlives every battle: the routine host, the object pool and the three caches, warm.
        EnumCoroutine::Instance();
        SpawnScene::WarmCaches("10000");
        BattleSystemManager::Instance().CacheManager();
        BattleSystemManager::Instance().BattleAudioCache();
    }

    // The battle input: `groups` groups a side, each a hero and `soldiers` soldiers.
    static void FillInput(int groups, int soldiers) {
        BattleSystemData& data = *BattleSystemManager::Instance().battleSystemData;
        data.battleType = BattleType::PVE;
        data.BackGroundImg = "10000";
        auto enemies = std::make_shared<std::vector<std::shared_ptr<ActorProperty>>>();
        for (int group = 0; group < groups; ++group) {
            for (bool isPlayer : {true, false}) {
                std::shared_ptr<ActorProperty> entry = SpawnScene::Group(isPlayer, group, 1, 1, soldiers);
                entry->HeroProperty->Attack = 40;
                entry->SoliderProperty->Attack = 10;
                (isPlayer ? *data.PlayerActorProperty : *enemies).push_back(entry);
            }
        }
        (*data.EnemyActorProperty)[0] = enemies;
    }

    // The battle scene as the game loads it: the controller on the battlefield's root (the driver joins it once
    // the battle has started), the point holders under it, near enough for the sides to fight where they stand.
    static Handle<SceneObject> BuildBattleScene() {
        Handle<SceneObject> screen = SceneObject::Create("BattleScreen");
        screen->AddComponent<BattleSceneControl>();
        for (auto [name, x] : {std::pair{"PlayerPoints", -0.4f}, std::pair{"EnemyPoints", 0.4f}})
            SpawnScene::PointHolder(name, x)->transform().SetParent(&screen->transform());
        return screen;
    }
};

TEST_F(ClosedBattle, LeavesNothingAliveAtItsCloseAndNothingAtAllAfterTheNextSceneLoad) {
    // Before the battle the game stands in a scene of its own, the caches warm.
    SceneLoader::LoadNow(kNextScene, LoadSceneMode::Single);
    Frames(1);
    const Slots before = Occupied();

    FillInput(3, 10);
    Handle<SceneObject> screen = BuildBattleScene();
    BattleSystemManager& manager = BattleSystemManager::Instance();
    manager.StartCatalogMode(BattleType::PVE);
    screen->AddComponent<BattleSystemControl>(); // a battle has started: the driver runs no test battle
    std::shared_ptr<BattleScene> scene = std::dynamic_pointer_cast<BattleScene>(manager.battleScene);
    ASSERT_TRUE(scene);
    ASSERT_TRUE(scene->playerRoles_ && scene->enemyRoles_);
    ASSERT_EQ(scene->playerRoles_->size(), 33u);
    ASSERT_EQ(scene->enemyRoles_->size(), 33u);

    // What must go with the battle.
    std::weak_ptr<BattleScene> weakScene = scene;
    std::weak_ptr<BattleSystemData> weakData = manager.battleSystemData;
    std::vector<std::weak_ptr<std::vector<RoleHandle>>> lists{scene->playerRoles_, scene->enemyRoles_,
                                                              scene->playerHeroRoles_, scene->enemySoldierRoles_};
    std::vector<std::weak_ptr<PersonProperty>> records;
    for (const RoleList& side : {scene->playerRoles_, scene->enemyRoles_})
        for (const RoleHandle& unit : *side)
            records.push_back(unit->HeroInfo);
    const auto liveRecords = [&] {
        size_t n = 0;
        for (const auto& record : records)
            n += !record.expired();
        return n;
    };

    // Ready, Playing for a while, then the enemy falls and the battle ends.
    const float enemyHp = EnemyHp(*scene);
    Frames(120);
    ASSERT_EQ(BattleSceneControl::instance->curFsmStateId, FSMStateID::PlayingState);
    EXPECT_LT(EnemyHp(*scene), enemyHp) << "the sides fought";
    for (const RoleHandle& unit : std::vector<RoleHandle>(*scene->enemyRoles_))
        scene->RemoveBattleActor(unit);
    Frames(4);
    ASSERT_EQ(BattleSceneControl::instance->curFsmStateId, FSMStateID::EndState);
    scene.reset();

    manager.OnClose();
    Frames(2); // memory that no handle refers to goes at the frame's safe point
    // The controller and the driver stay readable through their statics, and hold nothing of the battle.
    EXPECT_TRUE(BattleSceneControl::instance.IsReadable());
    EXPECT_TRUE(BattleSystemControl::inst.IsReadable());
    EXPECT_TRUE(weakScene.expired()) << "the scene outlives its close";
    EXPECT_TRUE(weakData.expired()) << "the battle record outlives its close";
    for (const auto& list : lists)
        EXPECT_TRUE(list.expired()) << "a unit list outlives its close";
    // Every object the battle made is destroyed but the path finder, which lives with the battle's scene. The
    // units that name each other keep their memory until the next scene load at the latest, as every destroyed
    // object whose handles form a cycle does.
    Slots pathFinder;
    if (AStar* grid = AStar::Current()) {
        SceneObject& holder = grid->sceneObject();
        for (Object* part : std::initializer_list<Object*>{grid, &holder, &holder.transform()}) {
            Handle<Object> handle(part);
            pathFinder.emplace(handle.Slot(), handle.GenerationNumber());
        }
    }
    Slots alive;
    for (const Slot& slot : Occupied())
        if (!before.contains(slot) && !pathFinder.contains(slot) && HandleTable::IsAlive(slot.first, slot.second))
            alive.insert(slot);
    EXPECT_TRUE(alive.empty()) << alive.size() << " objects of the battle still alive after its close";

    SceneLoader::LoadNow(kNextScene, LoadSceneMode::Single);
    Frames(1);
    size_t left = 0;
    for (const Slot& slot : Occupied())
        left += !before.contains(slot);
    EXPECT_EQ(left, 0u) << "objects of the battle still in memory after the next scene load";
    EXPECT_EQ(liveRecords(), 0u) << "unit records outlive the next scene load";
}

} // namespace
} // namespace garrison::testing
