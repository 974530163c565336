/*
 * Supplies the union plunder battle with its trait table and create function, leaving everything
 * but the finish to the shared mode frame.
 */
#include "battle/modes/union_plunder_battle_scene.h"

#include "engine/reflect.h"

namespace garrison {

const ModeTraits UnionPlunderBattleScene::kTraits{
    .skillControl = ModeTraits::Skills::Standard,
    .enemyHarem = true,
    .towerAttackPositions = false,
    .walls = true,
    .soundFirst = false,
};

UnionPlunderBattleScene::UnionPlunderBattleScene(BattleSystemManager& manager) : ModeScene(manager, kTraits) {}

SceneRef UnionPlunderBattleScene::Create(BattleSystemManager& manager) {
    return std::make_shared<UnionPlunderBattleScene>(manager);
}

// The own finish; the finish hook receives the live hero damage totals.
void UnionPlunderBattleScene::OnFinish() {
    OwnFinish({.data = DamageMapValue()});
}

GARRISON_REFLECT_NAMED(UnionPlunderBattleScene, "BattleSystemMachine::UnionPlunderBattleScene") {
    // No field is added here because the class declares no data of its own beyond the static
    // traits.
    ReflectModeFrame(r);
}

} // namespace garrison
