/*
 * Runs the tower-pass battle on the shared mode frame, which its trait table configures, and adds
 * one step to unit removal: the fallen hero is noted before the frame takes the unit out.
 */
#include "battle/modes/tower_pass_battle_scene.h"

#include "engine/reflect.h"

namespace garrison {

const ModeTraits TowerPassBattleScene::kTraits{
    .skillControl = ModeTraits::Skills::Dungeon,
    .enemyHarem = false,
    .towerAttackPositions = true,
    .walls = true,
    .soundFirst = true,
};

TowerPassBattleScene::TowerPassBattleScene(BattleSystemManager& manager) : ModeScene(manager, kTraits) {}

SceneRef TowerPassBattleScene::Create(BattleSystemManager& manager) {
    return std::make_shared<TowerPassBattleScene>(manager);
}

void TowerPassBattleScene::RemoveBattleActor(RoleHandle ctl) {
    // Must come first, since the next call moves ctl away.
    RecordFallenHero(dieHeros, ctl);
    ModeScene::RemoveBattleActor(std::move(ctl));
}

GARRISON_REFLECT_NAMED(TowerPassBattleScene, "BattleSystemMachine::TowerPassBattleScene") {
    ReflectModeFrame(r);
    r.Field("dieHeros", &TowerPassBattleScene::dieHeros);
}

} // namespace garrison
