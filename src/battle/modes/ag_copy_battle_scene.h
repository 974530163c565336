#pragma once
// AGCopyBattleScene: the army-group copy (battle type AGCopy). The enemy comes in rounds counted by the battle
// data's AGCopyData (CurRound up to MaxRound); the wave key of a round is CurRound modulo the number of waves.
// The set-up is the frame's without the harem skills, with the towers' attack positions and the walls; the start
// routine is the frame's; the battle decides win or loss itself and tells the game with "BATTLE_RESULT_AGCOPY".

#include "battle/modes/wave_battle_scene.h"

namespace garrison {

class AGCopyBattleScene : public WaveBattleScene {
public:
    static const ModeTraits kTraits;

    explicit AGCopyBattleScene(BattleSystemManager& manager);

    void OnFinish() override;

    // "SET_PREROUND_ENEMYHP_AGCOPY", before a round spawns.
    void SetPreRoundEnemyHP();
    // "BATTLE_RESULT_AGCOPY" with true or false.
    virtual void WinFun();
    virtual void FailFun();

    // The catalog's create function.
    static SceneRef Create(BattleSystemManager& manager);

protected:
    bool WavesDone() const override;
    void NextWave() override;
};

} // namespace garrison
