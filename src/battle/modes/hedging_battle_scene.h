#pragma once
// HedgingBattleScene: the hedging battle (battle type Hedging). Each side has one camp building; no unit exists
// at set-up. The game sends every hero entry into the battle through CreateActor, on either side; the units
// fight each other and head for the opposing camp once no opposing unit is left. The battle is over as soon as
// either camp is gone. Every 0.1 s the scene tells the game's hedging mediator both camps' HP ratios.
//
// Each side's group map holds one list per group number. A second entry with a number still in use joins that
// group's list rather than replacing it, so that every unit stays reachable by targeting and removal. As the
// game's rules have it, the soldiers made here stay out of the soldier lists and the troop counters.
//
// Without a game there is nobody to answer the plot: the battle then starts at once.

#include "battle/modes/mode_frame.h"

#include <string>

namespace garrison {

class BuildingControl;
class SceneObject;

class HedgingBattleScene : public ModeScene {
public:
    static const ModeTraits kTraits;
    // The pooled effect shown where a hero arrives.
    static constexpr const char* kPresenceEffect = "BattleHedgingPresence";

    explicit HedgingBattleScene(BattleSystemManager& manager);

    // Sums of the camps' maximum HP per side, fixed at set-up.
    float enemyTotalMaxHp = 0;
    float playerTotalMaxHp = 0;

    void OnInit() override;
    Routine OnStart() override;
    void OnPlay() override;
    bool WaitBattleEnd() override;
    void OnFinish() override;
    void BattleSceneOver() override;
    RoleHandle SelectTarget(RoleHandle role) override;
    void OnActorDie(RoleHandle role) override;

    // The hedging background on the first sprite under "Map", and both camps' sprites.
    void CreateMap();
    // Both camp lists, each with its side's camp from "Build_Default".
    void InitBuildingInfo();
    // One camp unit made from a camp object; null for a missing object.
    Handle<BuildingControl> SetBuildInfo(Handle<SceneObject> build, bool isPlayer);
    // The sums of the camps' maximum HP per side.
    void InitTotalMaxHp();
    // The report routine: both camps' HP ratios to the game's hedging mediator every 0.1 s, until the close.
    Routine TotalHpUpdate();
    // Spawns one entry's hero and soldiers into the running battle; called by the game.
    void CreateActor(std::shared_ptr<ActorProperty> actorProperty);

    // A side's HP ratio: its camps' current HP over the set-up maximum; 0 for a side whose maximum is 0.
    float CampRatio(bool isPlayer) const;

    // The catalog's create function.
    static SceneRef Create(BattleSystemManager& manager);

protected:
    // Makes the start action and hands it to the game's plot; starts at once when the game has no plot.
    void StartThroughPlot();
};

} // namespace garrison
