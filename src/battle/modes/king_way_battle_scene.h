#pragma once
// KingWayBattleScene: the king-way battle (battle type KingWay). The dungeon frame unchanged (the dungeon-skill
// control, the player's harem skills, tower attack positions and walls, the base finish with the hero damage
// totals) except that the start needs no answer from the game, and that every fallen hero of the player's side
// is listed in dieHeros for the game to read.

#include "battle/core/battle_system_data.h"
#include "battle/modes/mode_frame.h"

#include <memory>
#include <vector>

namespace garrison {

using HeroIdList = std::shared_ptr<std::vector<std::shared_ptr<OneHeroIdData>>>;

// Appends to `dieHeros` the hero id of `ctl` when it is a hero of the player's side.
void RecordFallenHero(const HeroIdList& dieHeros, const RoleHandle& ctl);

class KingWayBattleScene : public ModeScene {
public:
    static const ModeTraits kTraits;

    explicit KingWayBattleScene(BattleSystemManager& manager);

    // The player's heroes removed from the battle, in order of removal; never cleared by the scene.
    HeroIdList dieHeros = std::make_shared<std::vector<std::shared_ptr<OneHeroIdData>>>();

    void RemoveBattleActor(RoleHandle ctl) override;

    // The catalog's create function.
    static SceneRef Create(BattleSystemManager& manager);
};

} // namespace garrison
