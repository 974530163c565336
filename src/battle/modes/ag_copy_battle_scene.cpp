// AGCopyBattleScene: the army-group copy's rounds and its own result.

#include "battle/modes/ag_copy_battle_scene.h"

#include "battle/core/battle_notify.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/units/role_control.h"
#include "battle/units/steering.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "scripthost/script_host_manager.h"

#include <array>
#include <vector>

namespace garrison {

namespace {

constexpr const char* kPreRoundEnemyHp = "SET_PREROUND_ENEMYHP_AGCOPY";
constexpr const char* kCloseBattleTimeUi = "CLOSE_BATTLE_TIME_UI";
constexpr const char* kResult = "BATTLE_RESULT_AGCOPY";

// SendNotification(name) without parameter type names: the facade's first method of that name answers.
void SendByName(const char* name) {
    // Without a facade the notification is dropped with a debug line, and the round or the finish
    // that sent it carries on.
    if (!BattleNotify::HasFacade()) {
        Log::Debug("battle: no game facade, notification {} skipped", name);
        return;
    }
    auto steps = std::array{InvokeStack{"SendNotification", InvokeType::Method, Params({Value::Text(name)}), nullptr}};
    BattleNotify::OnFacade(steps);
}

} // namespace

const ModeTraits AGCopyBattleScene::kTraits{
    .skillControl = ModeTraits::Skills::Standard,
    .playerHarem = false,
    .enemyHarem = false,
    .towerAttackPositions = true,
    .walls = true,
    .soundFirst = false,
};

AGCopyBattleScene::AGCopyBattleScene(BattleSystemManager& manager) : WaveBattleScene(manager, kTraits) {}

SceneRef AGCopyBattleScene::Create(BattleSystemManager& manager) {
    return std::make_shared<AGCopyBattleScene>(manager);
}

// Missing round data counts as done. NextWave uses that data unchecked, so it may run only after
// this has returned false. With MaxRound 3, CurRound 2 still allows a wave; NextWave raises it to
// 3 and the next check ends the rounds.
bool AGCopyBattleScene::WavesDone() const {
    const auto& rounds = battleSystemData ? battleSystemData->AGCopyData : nullptr;
    return !rounds || rounds->CurRound >= rounds->MaxRound;
}

// Counts the round up, announces it, then spawns its wave. The battle may be over after either
// step, so Over() is tested after each, and the auto-skill reset is reached only by a battle still
// going.
void AGCopyBattleScene::NextWave() {
    // This copy of the pointer keeps the round record alive while the notification runs game code.
    const std::shared_ptr<AGCopyBattleData> rounds = battleSystemData->AGCopyData;
    rounds->CurRound += 1;
    SetPreRoundEnemyHP();
    if (Over()) return; // closed by the game on the notification
    int key = -1;
    SpawnWave(WaveEntries(rounds->CurRound, key));
    if (Over()) return;
    ResetPlayerAutoSkillState();
}

void AGCopyBattleScene::SetPreRoundEnemyHP() {
    SendByName(kPreRoundEnemyHp);
}

void AGCopyBattleScene::OnFinish() {
    EndWaves();
    // The result is settled before the base finish and the notification run. A missing or empty
    // player map is a loss; the test looks at groups in the map, not at the units inside them.
    const bool won = playerRoleMap_ && !playerRoleMap_->empty();
    BattleScene::OnFinish();
    for (const RoleMap& map : {playerRoleMap_, enemyRoleMap_}) {
        if (!map) continue;
        // The handles are copied into a flat list first, so destroying components below does not
        // depend on the map staying unchanged.
        std::vector<RoleHandle> units;
        for (const auto& entry : *map)
            if (entry.second) units.insert(units.end(), entry.second->begin(), entry.second->end());
        for (const RoleHandle& role : units) {
            RoleControl* unit = role.Alive();
            if (unit == nullptr || !unit->sceneObject().activeInHierarchy()) continue;
            // The unit itself stays; it loses only its locomotion component. Dead handles and
            // inactive units were skipped above.
            if (LocomotionController* mover = unit->locomotion.Alive()) Destroy(mover);
        }
    }
    SendByName(kCloseBattleTimeUi);
    if (battleSystemMgr == nullptr) return; // closed by the game on the notification
    if (battleSystemData && battleSystemData->BattleTime)
        Log::Info("战斗结束!!!! 总时间:{}", battleSystemData->BattleTime->TotalTime);
    StopSound();
    if (won)
        WinFun();
    else
        FailFun();
}

// OnFinish ends with this or FailFun; both are virtual and also reflected, so they can be called
// by name.
void AGCopyBattleScene::WinFun() {
    BattleNotify::Send(kResult, Value(true), {});
}

void AGCopyBattleScene::FailFun() {
    BattleNotify::Send(kResult, Value(false), {});
}

GARRISON_REFLECT_NAMED(AGCopyBattleScene, "BattleSystemMachine::AGCopyBattleScene") {
    ReflectWaveFrame(r);
    // isStart and InitTDAtkPosArr are inherited: the cast here and the lambda below bind them to
    // this class.
    r.Field("isStart", static_cast<bool AGCopyBattleScene::*>(&ModeScene::isStart));
    r.Method("InitTDAtkPosArr", [](AGCopyBattleScene& scene) { scene.InitTDAtkPosArr(); });
    r.Method("SetPreRoundEnemyHP", &AGCopyBattleScene::SetPreRoundEnemyHP);
    r.Method("WinFun", &AGCopyBattleScene::WinFun);
    r.Method("FailFun", &AGCopyBattleScene::FailFun);
}

} // namespace garrison
