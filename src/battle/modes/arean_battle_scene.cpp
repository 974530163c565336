/*
 * Runs the arena on the shared ModeScene frame with standard skills, and adds only its own finish,
 * which hands OwnFinish a callback that logs how many groups each side has left.
 */
#include "battle/modes/arean_battle_scene.h"

#include "engine/log.h"
#include "engine/reflect.h"

namespace garrison {

const ModeTraits AreanBattleScene::kTraits{
    .skillControl = ModeTraits::Skills::Standard,
    .enemyHarem = true,
    .towerAttackPositions = false,
    .walls = false,
    .soundFirst = false,
};

AreanBattleScene::AreanBattleScene(BattleSystemManager& manager) : ModeScene(manager, kTraits) {}

SceneRef AreanBattleScene::Create(BattleSystemManager& manager) {
    return std::make_shared<AreanBattleScene>(manager);
}

void LogGroupCounts(const BattleScene& scene) {
    if (!scene.enemyRoleMap_) return;
    // A missing player map counts as 0, so with two enemy groups the line then reads "0,2".
    const size_t player = scene.playerRoleMap_ ? scene.playerRoleMap_->size() : 0;
    Log::Info("{},{}", player, scene.enemyRoleMap_->size());
}

// The own finish with the group counts logged; the finish hook gets no data.
void AreanBattleScene::OnFinish() {
    OwnFinish({.logLine = [this] { LogGroupCounts(*this); }});
}

GARRISON_REFLECT_NAMED(AreanBattleScene, "BattleSystemMachine::AreanBattleScene") {
    ReflectModeFrame(r);
}

} // namespace garrison
