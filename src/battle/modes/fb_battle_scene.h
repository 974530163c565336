#pragma once
// FBBattleScene: the dungeon battle (battle type PVE). The frame's set-up with the dungeon-skill control, the
// player's harem skills, tower attack positions and walls; the battle waits in Ready until the game answers the
// start hook's callback; the base finish hands the hero damage totals to the finish hook; the tear-down closes
// the challenge plot.

#include "battle/modes/mode_frame.h"

namespace garrison {

class FBBattleScene : public ModeScene {
public:
    static const ModeTraits kTraits;

    explicit FBBattleScene(BattleSystemManager& manager);

    void BattleSceneOver() override;

    // The catalog's create function.
    static SceneRef Create(BattleSystemManager& manager);

protected:
    void StartStep() override { StartThroughHooks(); }
};

} // namespace garrison
