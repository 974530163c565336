#pragma once
// PlunderReportBattleScene: the replayed plunder battle (battle type PlunderReport); the rules of the plunder
// battle: both sides' harem skills, the walls only, the sound last, the own finish with the hero damage totals.

#include "battle/modes/mode_frame.h"

namespace garrison {

class PlunderReportBattleScene : public ModeScene {
public:
    static const ModeTraits kTraits;

    explicit PlunderReportBattleScene(BattleSystemManager& manager);

    void OnFinish() override;

    // The catalog's create function.
    static SceneRef Create(BattleSystemManager& manager);
};

} // namespace garrison
