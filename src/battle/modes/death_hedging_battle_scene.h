#pragma once
// DeathHedgingBattleScene: the death-hedging battle (battle type DeathHedging), the hedging battle with another
// start and finish. The enemy camp gets 100000000 HP, so the ratio the game is told for it starts far above 1,
// and the battle starts without the plot; the finish is the frame's own finish, which hands the game no data.

#include "battle/modes/hedging_battle_scene.h"

namespace garrison {

class DeathHedgingBattleScene : public HedgingBattleScene {
public:
    // The enemy camp's HP in the death mode.
    static constexpr float kDeathCampHp = 100000000.0f;

    explicit DeathHedgingBattleScene(BattleSystemManager& manager);

    Routine OnStart() override;
    void OnFinish() override;

    static SceneRef Create(BattleSystemManager& manager);
};

} // namespace garrison
