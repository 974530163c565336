#pragma once
// A hedging battlefield on the real engine, headless, with the hedging game side loaded: the battle scene's
// object with its map sprite, the two camp objects (a "Centre" and one attack slot each), the two point holders
// with their group anchors and the unit templates, and a recording double of the game's battle hooks.

#include "../core/spawn_scene.h"
#include "battle/core/battle_scene_control.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/modes/death_hedging_battle_scene.h"
#include "battle/modes/hedging_battle_scene.h"
#include "battle/units/building_control.h"
#include "battle/units/role_control.h"
#include "common/enum_coroutine.h"
#include "common/object_pool.h"
#include "common/transform_helper.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "scripthost/adaptors.h"
#include "scripthost/script_host_manager.h"
#include "test_files.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace garrison::testing {

// The game's battle hooks: records the calls and what they carried.
class HedgingHooks : public IHotBattleScene {
public:
    std::vector<std::string> calls;
    Value dieScene, dieRole, dieData, finishScene, finishData;
    std::function<void()> onFinish; // runs inside the finish hook

    void OnActorDie(const Value& scene, const Value& role, const Value& data) override {
        calls.push_back("OnActorDie");
        dieScene = scene;
        dieRole = role;
        dieData = data;
    }
    void OnInit(const Value&, const Value&) override { calls.push_back("OnInit"); }
    void OnStart(const Value&, const Value&) override { calls.push_back("OnStart"); }
    void OnPlay(const Value&, const Value&) override { calls.push_back("OnPlay"); }
    void OnFinish(const Value& scene, const Value& data) override {
        calls.push_back("OnFinish");
        finishScene = scene;
        finishData = data;
        if (onFinish) onFinish();
    }
};

class HedgingTest : public WorldTest {
protected:
    static constexpr int kCampHp = 5000;
    static constexpr float kCentreY = 4.0f; // the camps' "Centre" stands this high above the scene's origin

    void SetUp() override {
        WorldTest::SetUp();
        ScriptHostManager::Reset();
        if (BattleSystemManager* old = BattleSystemManager::Current()) old->OnClose();
        ScriptHostManager::InstanceAppDomain(ReadBytes(GARRISON_HEDGING_GAME_FIXTURE),
                                             ReadBytes(std::string(GARRISON_HEDGING_GAME_FIXTURE) + ".mdb"));
        Game("AppFacade", "Reset");
        SetCampMaxHp(kCampHp);

        data = std::make_shared<BattleSystemData>();
        data->battleType = BattleType::Hedging;
        data->FBData = std::make_shared<PassData>();
        data->FBData->id = 3107;
        hooks = std::make_shared<HedgingHooks>();
        Manager().battleSystemData = data;
        Manager().hotBattleScene = hooks;
        SpawnScene::WarmCaches("10000");

        battleObject = SceneObject::Create("Battle");
        control = battleObject->AddComponent<BattleSceneControl>();
        Handle<SceneObject> map = SceneObject::Create("Map", &battleObject->transform());
        background = SceneObject::Create("bg", &map->transform())->AddComponent<TextureBackedSprite>();
        Handle<SceneObject> camps = SceneObject::Create("Build_Default", &battleObject->transform());
        playerCampObject = Camp(camps, "PlayerBuild", {-6, 0, 0});
        enemyCampObject = Camp(camps, "EnemyBuild", {6, 0, 0});
        for (auto [name, x] : {std::pair{"PlayerPoints", -4.0f}, std::pair{"EnemyPoints", 4.0f}}) {
            Handle<RoleSpawn> spawn = SpawnScene::PointHolder(name, x);
            spawn->transform().SetParent(&battleObject->transform(), true);
        }
    }
    void TearDown() override {
        if (BattleSystemManager* current = BattleSystemManager::Current()) current->OnClose();
        ScriptHostManager::Reset();
        WorldTest::TearDown();
    }

    static BattleSystemManager& Manager() { return BattleSystemManager::Instance(); }

    // A camp object with a "Centre" above it, an attack slot one unit towards the field, and a sprite.
    Handle<SceneObject> Camp(const Handle<SceneObject>& parent, const char* name, Vector3 at) {
        Handle<SceneObject> camp = SceneObject::Create(name, &parent->transform());
        camp->transform().SetPosition(at);
        camp->AddComponent<SpriteRenderer>();
        SceneObject::Create("Centre", &camp->transform())->transform().SetPosition({at.x, kCentreY, 0});
        Handle<SceneObject> poss = SceneObject::Create("Poss", &camp->transform());
        SceneObject::Create("Pos0", &poss->transform())
            ->transform()
            .SetPosition({at.x > 0 ? at.x - 1 : at.x + 1, 0, 0});
        return camp;
    }

    // A static call on a class of the game side.
    static Value Game(const char* className, const char* method, std::vector<Value> args = {}) {
        auto steps = std::array{InvokeStack{.Name = method,
                                            .invokeType = InvokeType::Method,
                                            .param = std::make_shared<std::vector<Value>>(std::move(args))}};
        return ScriptHostManager::Invoke(std::string_view(className), steps);
    }
    static void SetCampMaxHp(int hp) {
        auto steps = std::array{InvokeStack{.Name = "BigCampMaxHp",
                                            .invokeType = InvokeType::Property,
                                            .param = std::make_shared<std::vector<Value>>(std::vector<Value>{hp})}};
        ScriptHostManager::Invoke(std::string_view("BattleHedgingProxy"), steps);
    }
    static std::string TakeNotes() { return Game("AppFacade", "TakeNotes").AsString(); }
    static int Reports() { return static_cast<int>(Game("BattleHedgingMediator", "Reports").AsInt()); }
    static float LastPlayerRatio() { return Game("BattleHedgingMediator", "LastPlayer").AsFloat(); }
    static float LastEnemyRatio() { return Game("BattleHedgingMediator", "LastEnemy").AsFloat(); }

    // A scene of the mode, installed as the manager's current scene (as the starters do) but not yet set up.
    template <class Mode = HedgingBattleScene>
    std::shared_ptr<Mode> MakeScene() {
        auto made = std::make_shared<Mode>(Manager());
        Manager().battleScene = made;
        Manager().battleSceneCtrl = control;
        control->SetBattleScene(made);
        return made;
    }

    static RoleHandle Front(const RoleList& list) { return list && !list->empty() ? list->front() : RoleHandle(); }

    Handle<SceneObject> battleObject, playerCampObject, enemyCampObject;
    Handle<BattleSceneControl> control;
    Handle<TextureBackedSprite> background;
    BattleData data;
    std::shared_ptr<HedgingHooks> hooks;
};

} // namespace garrison::testing
