#pragma once
// CityBossBattleScene: the city-boss battle (battle type CityBoss). The player's harem skills, the walls only, the
// sound last; the own finish logs both sides' group counts and gives the finish hook no data.
//
// The troop counters carry the boss HP bar: CurPlayerCount and PlayerCount count the player's units, while
// CurEnemyCount and EnemyCount hold the current and the full HP of the enemy heroes. Every change after the
// set-up sends "UPDATE_TOP_UI". The current value is the HP of the enemy heroes that remain, so a soldier's or
// a tower's fall leaves a healthy boss's bar as it is.

#include "battle/modes/mode_frame.h"

namespace garrison {

class CityBossBattleScene : public ModeScene {
public:
    static const ModeTraits kTraits;

    explicit CityBossBattleScene(BattleSystemManager& manager);

    void OnFinish() override;
    void InitTotalActorNum() override;
    void CalucalateTotalActorNum(RoleHandle ctl) override;
    void UpdateTotalHP(RoleHandle ctl) override;

    // The catalog's create function.
    static SceneRef Create(BattleSystemManager& manager);

private:
    // The HP left to the enemy heroes of the group maps, less `leaving` (the unit being removed).
    float RemainingEnemyHeroHp(const RoleHandle& leaving) const;
};

} // namespace garrison
