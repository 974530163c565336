// DeathHedgingBattleScene: the death-hedging battle's start and finish.

#include "battle/modes/death_hedging_battle_scene.h"

#include "battle/units/a_star.h"
#include "battle/units/role_control.h"
#include "engine/reflect.h"

namespace garrison {

DeathHedgingBattleScene::DeathHedgingBattleScene(BattleSystemManager& manager) : HedgingBattleScene(manager) {}

SceneRef DeathHedgingBattleScene::Create(BattleSystemManager& manager) {
    return std::make_shared<DeathHedgingBattleScene>(manager);
}

// The enemy camp's maximum changes, the set-up sums do not: the ratio the game is told for it starts far above 1.
Routine DeathHedgingBattleScene::OnStart() {
    if (enemyBuildingCtrls_ && !enemyBuildingCtrls_->empty()) {
        RoleControl* camp = enemyBuildingCtrls_->front().Alive();
        if (camp != nullptr && camp->HeroInfo) {
            camp->HeroInfo->SetMaxHP(kDeathCampHp);
            camp->HeroInfo->SetHp(camp->HeroInfo->MaxHP());
        }
    }
    isStart = true;
    AStar::Instance().FlushMapWall();
    co_return;
}

void DeathHedgingBattleScene::OnFinish() {
    OwnFinish({.data = Value(), .activeSelf = true});
}

GARRISON_REFLECT_NAMED(DeathHedgingBattleScene, "BattleSystemMachine::DeathHedgingBattleScene") {
    r.Base<HedgingBattleScene>();
}

} // namespace garrison
