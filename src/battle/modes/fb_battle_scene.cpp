// FBBattleScene: the dungeon battle.

#include "battle/modes/fb_battle_scene.h"

#include "battle/core/battle_notify.h"
#include "engine/reflect.h"

namespace garrison {

const ModeTraits FBBattleScene::kTraits{
    .skillControl = ModeTraits::Skills::Dungeon,
    .enemyHarem = false,
    .towerAttackPositions = true,
    .walls = true,
    .soundFirst = true,
};

FBBattleScene::FBBattleScene(BattleSystemManager& manager) : ModeScene(manager, kTraits) {}

SceneRef FBBattleScene::Create(BattleSystemManager& manager) {
    return std::make_shared<FBBattleScene>(manager);
}

// The base tear-down comes first, so listeners are told to close the plot only after it has
// returned.
void FBBattleScene::BattleSceneOver() {
    BattleScene::BattleSceneOver();
    BattleNotify::Send("ChallengePlot_CLOSE_PLOT");
}

// Registered under a prefixed name that differs from the C++ class name; a look-up by text needs
// the whole of it. The frame's helper supplies the members.
GARRISON_REFLECT_NAMED(FBBattleScene, "BattleSystemMachine::FBBattleScene") {
    ReflectModeFrame(r);
}

} // namespace garrison
