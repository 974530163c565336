#pragma once
// CityPointBattleScene: the city-point battle (battle type CityPoint). Both sides' harem skills, the walls only,
// the sound last; the own finish logs the battle's whole seconds and gives the finish hook no data.

#include "battle/modes/mode_frame.h"

namespace garrison {

class CityPointBattleScene : public ModeScene {
public:
    static const ModeTraits kTraits;

    explicit CityPointBattleScene(BattleSystemManager& manager);

    void OnFinish() override;

    // The catalog's create function.
    static SceneRef Create(BattleSystemManager& manager);
};

} // namespace garrison
