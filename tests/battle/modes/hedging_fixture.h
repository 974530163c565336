#pragma once
// A hedging battlefield on the real engine, headless, with the hedging game side loaded: the battle scene's
// object with its map sprite, the two camp objects (a "Centre" and one attack slot each), the two point holders
// with their group anchors and the unit templates, and a recording double of the game's battle hooks.

#include "../core/battle_manager_fixture.h"
#include "../core/game_calls.h"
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
#include "recording_hooks.h"
#include "scripthost/adaptors.h"
#include "scripthost/script_host_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace garrison::testing {

class HedgingTest : public BattleManagerTest {
protected:
    static constexpr int kCampHp = 5000;
    static constexpr float kCentreY = 4.0f; // the camps' "Centre" stands this high above the scene's origin

    void SetUp() override {
        BattleManagerTest::SetUp();
        LoadGame(GARRISON_HEDGING_GAME_FIXTURE);
        CallGame("AppFacade", "Reset");
        SetCampMaxHp(kCampHp);

        data = std::make_shared<BattleSystemData>();
        data->battleType = BattleType::Hedging;
        data->FBData = std::make_shared<PassData>();
        data->FBData->id = 3107;
        hooks = std::make_shared<RecordingHooks>();
        Manager().battleSystemData = data;
        Manager().hotBattleScene = hooks;
        SpawnScene::WarmCaches("10000");

        MakeBattleObject();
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

    static void SetCampMaxHp(int hp) { SetGameMember("BattleHedgingProxy", "BigCampMaxHp", InvokeType::Property, hp); }
    static std::string TakeNotes() { return CallGame("AppFacade", "TakeNotes").AsString(); }
    static int Reports() { return static_cast<int>(CallGame("BattleHedgingMediator", "Reports").AsInt()); }
    static float LastPlayerRatio() { return CallGame("BattleHedgingMediator", "LastPlayer").AsFloat(); }
    static float LastEnemyRatio() { return CallGame("BattleHedgingMediator", "LastEnemy").AsFloat(); }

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

    Handle<SceneObject> playerCampObject, enemyCampObject;
    Handle<TextureBackedSprite> background;
    BattleData data;
    std::shared_ptr<RecordingHooks> hooks;
};

} // namespace garrison::testing
