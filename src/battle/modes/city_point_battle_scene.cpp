#include "battle/modes/city_point_battle_scene.h"

#include "battle/core/battle_system_data.h"
#include "engine/log.h"
#include "engine/reflect.h"

namespace garrison {

const ModeTraits CityPointBattleScene::kTraits{
    .skillControl = ModeTraits::Skills::Standard,
    .enemyHarem = true,
    .towerAttackPositions = false,
    .walls = true,
    .soundFirst = false,
};

CityPointBattleScene::CityPointBattleScene(BattleSystemManager& manager) : ModeScene(manager, kTraits) {}

SceneRef CityPointBattleScene::Create(BattleSystemManager& manager) {
    return std::make_shared<CityPointBattleScene>(manager);
}

// The own finish, logging the battle's whole seconds once the clock has stopped; the finish hook gets no data.
void CityPointBattleScene::OnFinish() {
    OwnFinish({.clockLogLine = [this] {
        if (battleSystemData && battleSystemData->BattleTime)
            Log::Info("战斗结束!!!! 总时间:{}", battleSystemData->BattleTime->TotalTime);
    }});
}

GARRISON_REFLECT_NAMED(CityPointBattleScene, "BattleSystemMachine::CityPointBattleScene") {
    ReflectModeFrame(r);
}

} // namespace garrison
