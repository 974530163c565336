#pragma once
// PlunderBattleScene: the plunder battle (battle type PVP). Both sides' harem skills, the walls without tower
// attack positions, the sound started last; the own finish hands the hero damage totals to the finish hook.

#include "battle/modes/mode_frame.h"

namespace garrison {

class PlunderBattleScene : public ModeScene {
public:
    static const ModeTraits kTraits;

    explicit PlunderBattleScene(BattleSystemManager& manager);

    void OnFinish() override;

    // The catalog's create function.
    static SceneRef Create(BattleSystemManager& manager);
};

} // namespace garrison
