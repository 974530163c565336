#pragma once
// HeroStoryBattleScene: the hero-story battle (battle type HeroStory). The dungeon-skill control, the player's
// harem skills, tower attack positions and walls; after the towers the set-up builds the story intro's display
// armies (CreateAnimationNpcs). The battle waits in Ready until the game answers the callback sent with
// "OPEN_HEROSTORY_PLOT_UI". When the end rule finds the battle over, every unit leaves the ready state first;
// the base finish gives the finish hook no data.
//
// A story whose configuration plays the fight at once goes from Ready to Playing without the play step; its
// clock then starts when the mode answers ready (WaitBattleStart).

#include "battle/modes/mode_frame.h"

namespace garrison {

class HeroStoryBattleScene : public ModeScene {
public:
    static const ModeTraits kTraits;

    explicit HeroStoryBattleScene(BattleSystemManager& manager);

    bool WaitBattleStart() override;
    bool WaitBattleEnd() override;
    void OnFinish() override;

    // The display armies of the story intro, from the scene's HeroStoryBattleAnimation; logged and skipped when
    // the scene has none.
    void CreateAnimationNpcs();

    // The catalog's create function.
    static SceneRef Create(BattleSystemManager& manager);

protected:
    void StartStep() override;
    void SetUpAfterTowers() override { CreateAnimationNpcs(); }
};

} // namespace garrison
