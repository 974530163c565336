/*
 * Runs the PVP plunder battle on the shared ModeScene frame, giving it a row of traits and
 * replacing only the finish.
 */
#include "battle/modes/plunder_battle_scene.h"

#include "engine/reflect.h"

namespace garrison {

// `playerHarem` is not named here and keeps its default of true, so both sides' skills are
// applied.
const ModeTraits PlunderBattleScene::kTraits{
    .skillControl = ModeTraits::Skills::Standard,
    .enemyHarem = true,
    .towerAttackPositions = false,
    .walls = true,
    .soundFirst = false,
};

PlunderBattleScene::PlunderBattleScene(BattleSystemManager& manager) : ModeScene(manager, kTraits) {}

SceneRef PlunderBattleScene::Create(BattleSystemManager& manager) {
    return std::make_shared<PlunderBattleScene>(manager);
}

// The own finish; the finish hook receives the live hero damage totals.
void PlunderBattleScene::OnFinish() {
    OwnFinish({.data = DamageMapValue()});
}

GARRISON_REFLECT_NAMED(PlunderBattleScene, "BattleSystemMachine::PlunderBattleScene") {
    ReflectModeFrame(r);
}

} // namespace garrison
