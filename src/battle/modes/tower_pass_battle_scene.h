#pragma once
// TowerPassBattleScene: the tower-pass battle (battle type TowerPass). The rules of the king-way battle: the
// dungeon frame with a start that needs no answer from the game, and every fallen hero of the player's side
// listed in dieHeros for the game to read.

#include "battle/modes/king_way_battle_scene.h"
#include "battle/modes/mode_frame.h"

#include <memory>
#include <vector>

namespace garrison {

class TowerPassBattleScene : public ModeScene {
public:
    static const ModeTraits kTraits;

    explicit TowerPassBattleScene(BattleSystemManager& manager);

    // The player's heroes removed from the battle, in order of removal; never cleared by the scene.
    HeroIdList dieHeros = std::make_shared<std::vector<std::shared_ptr<OneHeroIdData>>>();

    void RemoveBattleActor(RoleHandle ctl) override;

    // The catalog's create function.
    static SceneRef Create(BattleSystemManager& manager);
};

} // namespace garrison
