#pragma once
// InvadeBattleScene: the siege battle (battle type Invade). The player's heroes and soldiers attack an enemy base
// laid out by the game's invade record (BattleSystemData::invadeInfoProper): buildings, walls, tower spots and
// the enemy groups' spawn points. The player orders own heroes to places and targets; the game is told first at
// set-up, decides when the battle may start, and receives the hero damage totals at the end.
//
// Set-up: the init hook, the frame's links, the depth of the fixed map buildings, the record's layout under
// "BattleScreen", the building and wall units, towers, both sides' units (the enemy groups at the layout's
// points, which are ordered so that the spawner's child index is the group number), the player's harem skills,
// the troop counters, every unit ready, and the towers' trigger boxes deep for the first 0.1 s.
//
// Targets: while exactly five walls stand the player's units go for the nearest wall, then for the nearest enemy
// unit, then for the nearest building; enemy units take the nearest player unit. The battle is over when the
// player has no group left, or when the enemy has none and no building stands. Walls and towers do not count.

#include "battle/modes/mode_frame.h"

#include <memory>
#include <string>

namespace garrison {

struct PBInvadeSceneInfoProperty;

class InvadeBattleScene : public ModeScene {
public:
    static const ModeTraits kTraits;
    static constexpr const char* kBuildFolder = "NewPrefabs/BattleSystem/InvadeBattleRes/Build/";
    // The depth of the towers' trigger boxes right after set-up, and afterwards.
    static constexpr float kDeepTriggerZ = 10.0f;
    static constexpr float kTriggerZ = 0.1f;
    static constexpr float kDeepTriggerTime = 0.1f;
    // The player's units go for the walls only while exactly this many stand.
    static constexpr size_t kWallRuleCount = 5;

    explicit InvadeBattleScene(BattleSystemManager& manager);

    RoleList buildingCtrls; // the base's buildings, made at set-up
    RoleList wallCtrls;     // the base's walls, made at set-up
    bool isGo = false;      // set by the player's invade wait state, by name, when a player unit first moves

    void OnInit() override;
    Routine OnStart() override;
    void OnPlay() override;
    bool WaitBattleEnd() override;
    void OnFinish() override;
    RoleHandle SelectTarget(RoleHandle role) override;
    RoleList GetBattleActorList(int SlotIndex, bool IsPlayer) override;
    void RemoveBattleActor(RoleHandle ctl) override;

    // The player's and the enemy's cooldown schedulers only: no job-skill control, no job skills.
    void CreateAutoSkill() override;

    // Every child of "Build_Default" under the scene object moves to the depth of its "Centre" (y / 10).
    void InitMapBuildTier();
    // Buildings, tower spots and enemy group spawn points of the record, under "BattleScreen".
    void InitSceneInfo(std::shared_ptr<PBInvadeSceneInfoProperty> info);
    // The building and wall units of the record's building entries.
    void InitBuildingInfo(std::shared_ptr<PBInvadeSceneInfoProperty> info);
    // An instance of the building template `name` under `parent` at scale 1; null when there is no template.
    Handle<SceneObject> CreateBuild(const std::string& name, Handle<Transform> parent);
    // The towers' box colliders deep (10), and back (0.1); their x and y size stay.
    void TempSendUp_TD_TriggerZ();
    void Recover_TD_TriggerZ();

    // The catalog's create function.
    static SceneRef Create(BattleSystemManager& manager);

private:
    void SetTowerTriggerDepth(float depth);
};

} // namespace garrison
