#pragma once
// AreanBattleScene: the arena battle (battle type Arena). Both sides' harem skills; the set-up ends with the
// idle helpers (no tower attack positions, no walls); the sound last; the own finish logs both sides' group
// counts and gives the finish hook no data.

#include "battle/modes/mode_frame.h"

namespace garrison {

class AreanBattleScene : public ModeScene {
public:
    static const ModeTraits kTraits;

    explicit AreanBattleScene(BattleSystemManager& manager);

    void OnFinish() override;

    // The catalog's create function.
    static SceneRef Create(BattleSystemManager& manager);
};

// The finish's log line of the arena and the city boss: the number of groups left on each side, joined by ",";
// nothing when the scene has no enemy group map.
void LogGroupCounts(const BattleScene& scene);

} // namespace garrison
