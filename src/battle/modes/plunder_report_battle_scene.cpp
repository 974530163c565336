/*
 * Runs the PlunderReport battle on the shared ModeScene frame, with a trait row and a finish of
 * its own that hold the same values and steps as PlunderBattleScene's.
 */
#include "battle/modes/plunder_report_battle_scene.h"

#include "engine/reflect.h"

namespace garrison {

// The two rows are separate objects, so a change to the plunder battle's traits must be repeated
// here if both are to stay alike.
const ModeTraits PlunderReportBattleScene::kTraits{
    .skillControl = ModeTraits::Skills::Standard,
    .enemyHarem = true,
    .towerAttackPositions = false,
    .walls = true,
    .soundFirst = false,
};

PlunderReportBattleScene::PlunderReportBattleScene(BattleSystemManager& manager) : ModeScene(manager, kTraits) {}

SceneRef PlunderReportBattleScene::Create(BattleSystemManager& manager) {
    return std::make_shared<PlunderReportBattleScene>(manager);
}

// The own finish; the finish hook receives the live hero damage totals.
void PlunderReportBattleScene::OnFinish() {
    OwnFinish({.data = DamageMapValue()});
}

GARRISON_REFLECT_NAMED(PlunderReportBattleScene, "BattleSystemMachine::PlunderReportBattleScene") {
    ReflectModeFrame(r);
}

} // namespace garrison
