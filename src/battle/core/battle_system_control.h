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

#include <functional>
#include <memory>

namespace garrison {

class BattleSystemControl : public Behaviour {
public:
    // What the program around the battle is told; the client sets them, and an empty one tells nobody.
    struct Listeners {
        // A battle scene's driver is being created: the battle starts, before any of its rules has run.
        std::function<void()> starting;
        // The battle began (true) or stopped (false) to play: its scene machine entered or left Playing, or its
        // driver went. Told on changes only.
        std::function<void(bool)> playing;
    };
    static Listeners listeners;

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
    void OnDestroy() override;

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

private:
    // Tells the playing listener when the scene machine's Playing state has been entered or left.
    static void ReportPlaying(bool playing);
};

} // namespace garrison
