#pragma once
// UnionPlunderBattleScene: the union plunder battle (battle type UnionPlunder); the rules of the plunder
// battle: both sides' harem skills, the walls only, the sound last, the own finish with the hero damage totals.

#include "battle/modes/mode_frame.h"

namespace garrison {

class UnionPlunderBattleScene : public ModeScene {
public:
    static const ModeTraits kTraits;

    explicit UnionPlunderBattleScene(BattleSystemManager& manager);

    void OnFinish() override;

    // The catalog's create function.
    static SceneRef Create(BattleSystemManager& manager);
};

} // namespace garrison
