#pragma once
// A wave battle on the real engine, headless and with no game assembly: the battle scene's object with its
// controller and the two point holders, unit templates in the actor cache, and the mode started through the
// manager's starter (set-up, open-UI notification, Ready). No driver runs, so the units stand still and the
// test polls the end rule itself; the frames run the delayed calls, the camera tween and the spawn routine.

#include "../core/battle_manager_fixture.h"
#include "../core/spawn_scene.h"
#include "battle/core/battle_scene_control.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/camera_control.h"
#include "battle/modes/wave_battle_scene.h"
#include "battle/units/role_control.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "log_capture.h"
#include "recording_hooks.h"
#include "scripthost/adaptors.h"
#include "scripthost/script_host_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace garrison::testing {

template <class Mode>
class WaveTest : public BattleManagerTest {
protected:
    static constexpr int kFramesPerSecond = 45;

    void SetUp() override {
        BattleManagerTest::SetUp();
        data = std::make_shared<BattleSystemData>();
        data->BackGroundImg = "10000";
        data->BattleTime = std::make_shared<BattleTimeData>();
        data->PlayerActorProperty = Entries({SpawnScene::Group(true, 0, 1, 1, 2)});
        data->EnemyActorProperty = std::make_shared<OrderedMap<int, ActorList>>();
        SpawnScene::WarmCaches("10000");
    }
    void TearDown() override {
        scene.reset();
        BattleManagerTest::TearDown();
    }

    static ActorList Entries(std::vector<std::shared_ptr<ActorProperty>> entries) {
        return std::make_shared<std::vector<std::shared_ptr<ActorProperty>>>(std::move(entries));
    }
    // One enemy group `group` whose hero has the id `heroId`, with `soldiers` soldiers.
    static std::shared_ptr<ActorProperty> Enemy(int group, int heroId, int soldiers = 1) {
        std::shared_ptr<ActorProperty> entry = SpawnScene::Group(false, group, 1, 1, soldiers);
        entry->HeroProperty->ID = heroId;
        return entry;
    }
    void Wave(int key, std::vector<std::shared_ptr<ActorProperty>> entries) {
        (*data->EnemyActorProperty)[key] = Entries(std::move(entries));
    }

    // The battle scene's object, its holders, and the mode through the manager's starter.
    // `made`: the scene to start in place of the catalog's (a recording subclass).
    void Start(BattleType type, SceneRef made = nullptr) {
        data->battleType = type;
        Manager().battleSystemData = data;
        MakeBattleObject();
        for (auto [name, x] : {std::pair{"PlayerPoints", -3.0f}, std::pair{"EnemyPoints", 3.0f}}) {
            Handle<RoleSpawn> holder = SpawnScene::PointHolder(name, x);
            holder->transform().SetParent(&battleObject->transform());
        }
        camera = SceneObject::Create("BattleCamera")->AddComponent<CameraControl>();
        if (made)
            Manager().StartModeScene(made, "OPEN_UI");
        else
            Manager().StartCatalogMode(type);
        scene = std::dynamic_pointer_cast<Mode>(Manager().battleScene);
        ASSERT_TRUE(scene);
        Manager().CameraCtrl = camera; // no main camera in a headless world
    }

    // Every enemy unit leaves the registry, as the dead do; the wave is cleared.
    void ClearWave() {
        RoleList enemies = scene->enemyRoles();
        ASSERT_TRUE(enemies);
        for (const RoleHandle& unit : std::vector<RoleHandle>(*enemies))
            scene->RemoveBattleActor(unit);
        ASSERT_TRUE(!scene->enemyRoleMap() || scene->enemyRoleMap()->empty());
    }
    // The ids of the enemy heroes, in list order.
    std::vector<int> EnemyHeroIds() {
        std::vector<int> ids;
        if (RoleList heroes = scene->enemyHeroRoles())
            for (const RoleHandle& hero : *heroes)
                ids.push_back(hero->HeroInfo->HeroProperty->ID);
        return ids;
    }
    static int UnitsIn(const RoleMap& map) {
        int count = 0;
        if (map)
            for (const auto& entry : *map)
                count += static_cast<int>(entry.second->size());
        return count;
    }
    // Runs frames for `seconds` (of real time: frames are 1/45 s each), and one more.
    static void Run(float seconds) { Frames(static_cast<int>(std::ceil(seconds * kFramesPerSecond)) + 1); }
    // The whole of a scheduled wave: the 2 s delay, then every group's 0.7 s at time scale 0, and a few frames
    // for the steps to fall due.
    static void RunWave(int groups) {
        Run(WaveBattleScene::kNextWaveDelay + groups * WaveBattleScene::kGroupSpawnSeconds + 0.2f);
    }

    // When a test closes a wave battle: in each state of the scene machine, while the next wave waits for its
    // delay or comes in, and from inside the finish hook.
    enum class CloseAt { InReady, InPlaying, WhileAWaveIsPending, WhileAWaveComesIn, InEnd, InsideFinishHook };

    // Plays a battle of `type` on two waves of three groups and closes it at `at`, then runs past everything
    // that was pending: the battle stays closed at time scale 1, no wave starts after the close (`counter` is
    // the mode's wave counter) and the finish hook was called `finishHooked` times when the battle had ended.
    void CloseAndRunOn(BattleType type, CloseAt at, const std::function<int()>& counter, int finishHooked) {
        Wave(0, {Enemy(0, 500)});
        Wave(1, {Enemy(1, 501), Enemy(2, 502), Enemy(3, 503)});
        auto hooks = std::make_shared<RecordingHooks>();
        if (at == CloseAt::InsideFinishHook) hooks->insideFinish = [] { BattleSystemManager::Instance().OnClose(); };
        Manager().hotBattleScene = hooks;
        Start(type);
        auto close = [] { BattleSystemManager::Instance().OnClose(); };
        if (at == CloseAt::InReady) {
            ASSERT_EQ(SceneState(), FSMStateID::ReadyState);
            close();
        } else {
            Drive(90); // the start routine, then the opening tween, which has no facade and answers at once
            ASSERT_EQ(SceneState(), FSMStateID::PlayingState);
            if (at == CloseAt::InPlaying) close();
            if (at == CloseAt::WhileAWaveIsPending || at == CloseAt::WhileAWaveComesIn) {
                ClearWave();
                Drive(2);
                ASSERT_TRUE(scene->isCreateNext);
                if (at == CloseAt::WhileAWaveComesIn) {
                    Drive(static_cast<int>(std::ceil(WaveBattleScene::kNextWaveDelay * kFramesPerSecond)) + 2);
                    ASSERT_EQ(Time::timeScale(), 0) << "the wave is coming in";
                }
                close();
            }
            if (at == CloseAt::InEnd || at == CloseAt::InsideFinishHook) {
                scene->SetplayerRoleMap(nullptr);
                Drive(4);
                if (at == CloseAt::InEnd) {
                    ASSERT_EQ(SceneState(), FSMStateID::EndState);
                    close();
                }
            }
        }
        // The scene stays held, as the game's reference to it may keep it: its own guards must hold.
        const int counterAtClose = counter();
        Drive(static_cast<int>((WaveBattleScene::kNextWaveDelay + 4 * WaveBattleScene::kGroupSpawnSeconds + 1) *
                               kFramesPerSecond));
        EXPECT_EQ(BattleSystemManager::Current(), nullptr);
        EXPECT_FALSE(data->IsBattling);
        EXPECT_EQ(Time::timeScale(), 1);
        EXPECT_EQ(counter(), counterAtClose) << "no wave starts after the close";
        const bool ended = at == CloseAt::InEnd || at == CloseAt::InsideFinishHook;
        EXPECT_EQ(std::count(hooks->calls.begin(), hooks->calls.end(), "OnFinish"), ended ? finishHooked : 0);
    }

    // The notifications skipped for want of a facade since `log` began, in order.
    static std::vector<std::string> Notes() {
        std::vector<std::string> notes;
        const std::string marker = "notification ";
        for (const std::string& line : LogCapture::Captured()) {
            const size_t at = line.find(marker);
            const size_t end = line.find(" skipped");
            if (at == std::string::npos || end == std::string::npos) continue;
            notes.push_back(line.substr(at + marker.size(), end - at - marker.size()));
        }
        return notes;
    }

    BattleData data;
    Handle<CameraControl> camera;
    std::shared_ptr<Mode> scene;
};

} // namespace garrison::testing
