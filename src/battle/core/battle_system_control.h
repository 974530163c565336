#pragma once
// BattleSystemControl: the battle driver, a component of the battle scene. On its first run it picks the mode
// from the battle type (or the stand-alone test battle when no game is loaded); then on every second frame it
// steps the scene state machine and every player unit, enemy unit and tower.
//
// The unit lists are the manager's shared list objects; a unit's step can remove units from them and even close
// the battle, so each list is walked from its end, re-checking its size on every entry.

#include "battle/core/battle_system_data.h"
#include "battle/core/battle_types.h"
#include "engine/component.h"
#include "engine/routine.h"

#include <memory>

namespace garrison {

class BattleSystemControl : public Behaviour {
public:
    // The driver of the loaded battle scene: set on creation, never cleared.
    static Handle<BattleSystemControl> inst;

    std::shared_ptr<BattleSystemData> battleSystemData;
    RoleList playerRoleCtrls;
    RoleList enemyRoleCtrls;
    RoleList TDRoleCtrls;
    int frameCount = 2; // parity counter: the loop works when it is 2

    void Awake() override;
    void Start() override;
    void Update() override;

    // Mode selection: the test battle without a game manager, else the starter of the battle type.
    void InitBattleUI();

    void StartTeamBattleScene();
    void StartFBBattleScene();
    void StartPlunderBattleScene();
    void StartPlunderReportBattleScene();
    void StartCityPointBattleScene();
    void StartAreanBattleScene();
    void StartCityBossBattleScene();
    void StartUnionPlunderBattleScene();
    void StartInvadeBattleScene();
    void StartHedgingBattleScene();
    void StartDeathHedgingBattleScene();
    void StartHeroStoryBattleScene();
    void StartTowerPassBattleScene();
    void StartKingWayBattleScene();
    void StartAGCopyBattleScene();
    Routine StartTestBattleScene();
    void OnClose();

    // One working step of the drive loop (the scene machine, then the three lists); Update calls it on every
    // second frame.
    void DriveStep();
};

} // namespace garrison
