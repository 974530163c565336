#pragma once
// TeamCopyBattleScene: the team copy (battle type Team). The enemy comes in batches counted by the battle data's
// TeamData (curTeamNum up to TeamNum); each batch brings its own enemy job skills from TeamSkillMap, and the
// game server's verdict (NetWorkWinFailState) tilts both sides' attack and defence at every batch start. The
// set-up is the frame's without the harem skills and the towers' attack positions, with the team skill control;
// the start is the base's only (no mount or carry skills) and the battle is ready at once; the finish is the
// base finish with no data for the finish hook, which decides the result.

#include "battle/modes/wave_battle_scene.h"

namespace garrison {

class TeamCopyBattleScene : public WaveBattleScene {
public:
    static const ModeTraits kTraits;

    explicit TeamCopyBattleScene(BattleSystemManager& manager);

    void CreateAutoSkill() override;
    Routine OnStart() override;
    bool WaitBattleStart() override { return true; }
    void OnPlay() override;
    void OnFinish() override;

    // The enemy job skills of batch `index`; nothing without TeamSkillMap or past its end. A batch the map lacks
    // within that range keeps the skills of the batch before.
    void RefreshEnemyAutoSkill(int index);

    // The catalog's create function.
    static SceneRef Create(BattleSystemManager& manager);

protected:
    bool WavesDone() const override;
    void NextWave() override;
};

} // namespace garrison
