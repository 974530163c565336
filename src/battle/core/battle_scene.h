#pragma once
// IBattleScene: how everything in a battle reaches the current battle scene. BattleScene: the base class of
// every battle mode; it holds the registry of the battle's units (per side the group map and the hero, soldier,
// building and all-unit lists, and the towers), picks targets, removes the dead with the troop counters, keeps
// the damage totals, and runs the shared steps of the life cycle (start routine, finish, close, tear-down) and
// the set-up steps the modes call (battle_scene_setup.cpp).
//
// Registry invariants: a living hero or soldier is in its side's all-unit list, its kind's list and exactly one
// group list, under its record's Group (a hero whose spawner gave no soldier list is only in the hero list);
// a group whose last unit is removed leaves the map; towers are only in TDRoleCtrls. The list objects are made
// once by the set-up and kept for the whole battle, since the manager caches them.

#include "battle/core/battle_types.h"
#include "battle/core/unit_records.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/ordered_map.h"
#include "engine/routine.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace garrison {

class BattleSystemManager;
class BattleSceneControl;
class ISkillBehavior;
class BattleSystemData;
class RoleSpawn;
class SceneObject;
class SkillFeature;
class Transform;
class TextureBackedSprite;

using ObjectList = std::shared_ptr<std::vector<Handle<SceneObject>>>;

class IBattleScene {
public:
    virtual ~IBattleScene() = default;

    virtual RoleMap playerRoleMap() = 0;
    virtual void SetplayerRoleMap(RoleMap value) = 0;
    virtual void SetenemyRoleMap(RoleMap value) = 0;
    virtual RoleMap enemyRoleMap() = 0;
    virtual void SetplayerHeroRoles(RoleList value) = 0;
    virtual RoleList playerHeroRoles() = 0;
    virtual void SetenemyHeroRoles(RoleList value) = 0;
    virtual RoleList enemyHeroRoles() = 0;
    virtual void SetenemySoldierRoles(RoleList value) = 0;
    virtual RoleList enemySoldierRoles() = 0;
    virtual void SetplayerSoldierRoles(RoleList value) = 0;
    virtual RoleList playerSoldierRoles() = 0;
    virtual void SetplayerRoles(RoleList value) = 0;
    virtual RoleList playerRoles() = 0;
    virtual void SetenemyRoles(RoleList value) = 0;
    virtual RoleList enemyRoles() = 0;
    virtual void SetTDRoleCtrls(RoleList value) = 0;
    virtual RoleList TDRoleCtrls() = 0;
    virtual void SetplayerBuildingCtrls(RoleList value) = 0;
    virtual RoleList playerBuildingCtrls() = 0;
    virtual void SetenemyBuildingCtrls(RoleList value) = 0;
    virtual RoleList enemyBuildingCtrls() = 0;
    virtual ObjectList poolListObj() = 0;
    virtual void SetpoolListObj(ObjectList value) = 0;

    virtual void OnInit() = 0;
    virtual Routine OnStart() = 0;
    virtual void OnPlay() = 0;
    virtual bool WaitBattleStart() = 0;
    virtual bool WaitBattleEnd() = 0;
    virtual void OnFinish() = 0;
    virtual void OnClose() = 0;
    virtual RoleHandle GetRandomRole(bool IsPlayer) = 0;
    virtual RoleHandle SelectTarget(RoleHandle role) = 0;
    virtual RoleList GetBattleActorList(int SlotIndex, bool IsPlayer) = 0;
    virtual RoleList GetBattleGroupList(int SlotIndex, bool IsPlayer) = 0;
    virtual RoleList GetBattleActivateActorAllList(bool IsPlayer) = 0;
    virtual RoleList GetBattleHeroList(bool IsPlayer) = 0;
    virtual void RemoveBattleActor(RoleHandle ctl) = 0;
    virtual void SetHeroBattleDamage(int id, int damage) = 0;
    virtual void SetRoleDamage(PersonRecord heroInfo, int damage) = 0;
    virtual void UpdateTotalHP(RoleHandle ctl) = 0;
    virtual void BattleFailAttributeEvent() = 0;
    virtual void BattleWinAttributeEvent() = 0;
    virtual std::shared_ptr<ActorProperty> InitHelpSolider(std::shared_ptr<ActorProperty> actorProp, int i,
                                                           Handle<Transform> root, Vector3 pos) = 0;
    virtual void OnActorDie(RoleHandle role) = 0;
};
using SceneRef = std::shared_ptr<IBattleScene>;

// The unit registry every battle scene keeps, with the accessors through which the game and the rules reach it:
// the group maps by group number, the heroes, soldiers and all units of each side, the towers, the buildings, and
// the pooled objects to destroy at the close. A list the scene has not made yet is null.
class SceneRegistry : public IBattleScene {
public:
    ObjectList poolListObj_;
    RoleMap playerRoleMap_, enemyRoleMap_;
    RoleList playerHeroRoles_, enemyHeroRoles_;
    RoleList playerSoldierRoles_, enemySoldierRoles_;
    RoleList playerRoles_, enemyRoles_;
    RoleList TDRoleCtrls_;
    RoleList playerBuildingCtrls_, enemyBuildingCtrls_;

    RoleMap playerRoleMap() override { return playerRoleMap_; }
    void SetplayerRoleMap(RoleMap value) override { playerRoleMap_ = std::move(value); }
    void SetenemyRoleMap(RoleMap value) override { enemyRoleMap_ = std::move(value); }
    RoleMap enemyRoleMap() override { return enemyRoleMap_; }
    void SetplayerHeroRoles(RoleList value) override { playerHeroRoles_ = std::move(value); }
    RoleList playerHeroRoles() override { return playerHeroRoles_; }
    void SetenemyHeroRoles(RoleList value) override { enemyHeroRoles_ = std::move(value); }
    RoleList enemyHeroRoles() override { return enemyHeroRoles_; }
    void SetenemySoldierRoles(RoleList value) override { enemySoldierRoles_ = std::move(value); }
    RoleList enemySoldierRoles() override { return enemySoldierRoles_; }
    void SetplayerSoldierRoles(RoleList value) override { playerSoldierRoles_ = std::move(value); }
    RoleList playerSoldierRoles() override { return playerSoldierRoles_; }
    void SetplayerRoles(RoleList value) override { playerRoles_ = std::move(value); }
    RoleList playerRoles() override { return playerRoles_; }
    void SetenemyRoles(RoleList value) override { enemyRoles_ = std::move(value); }
    RoleList enemyRoles() override { return enemyRoles_; }
    void SetTDRoleCtrls(RoleList value) override { TDRoleCtrls_ = std::move(value); }
    RoleList TDRoleCtrls() override { return TDRoleCtrls_; }
    void SetplayerBuildingCtrls(RoleList value) override { playerBuildingCtrls_ = std::move(value); }
    RoleList playerBuildingCtrls() override { return playerBuildingCtrls_; }
    void SetenemyBuildingCtrls(RoleList value) override { enemyBuildingCtrls_ = std::move(value); }
    RoleList enemyBuildingCtrls() override { return enemyBuildingCtrls_; }
    ObjectList poolListObj() override { return poolListObj_; }
    void SetpoolListObj(ObjectList value) override { poolListObj_ = std::move(value); }
};

class BattleScene : public SceneRegistry, public std::enable_shared_from_this<BattleScene> {
public:
    BattleScene();
    ~BattleScene() override;

    // ---- The scene's links ----
    BattleSystemManager* battleSystemMgr = nullptr; // set by the mode's constructor; null after the tear-down
    Handle<BattleSceneControl> battleSceneCtrl;
    std::shared_ptr<BattleSystemData> battleSystemData;
    Handle<SceneObject> battleSceneObj;
    std::shared_ptr<OrderedMap<int, int64_t>> HeroBattleDamageMap;
    std::shared_ptr<OrderedMap<PersonRecord, int64_t>> roleDamageMap;
    std::shared_ptr<std::vector<Handle<TextureBackedSprite>>> backGroundImg;
    bool onStart = true;        // false while the carry-skill show runs
    bool ActivateActor = false; // true while the start routine runs

    // ---- Life cycle (battle_scene.cpp); the modes override these ----
    void OnInit() override {}
    Routine OnStart() override; // sets ActivateActor, waits 0.1 s steps for onStart, clears ActivateActor
    void OnPlay() override {}
    bool WaitBattleStart() override { return false; }
    bool WaitBattleEnd() override { return false; }
    void OnFinish() override;
    void OnClose() override;

    // ---- Targets and the registry (battle_scene.cpp) ----
    RoleHandle GetRandomRole(bool IsPlayer) override;
    RoleHandle SelectTarget(RoleHandle role) override;
    RoleHandle FindNearestTDTarget(const RoleHandle& role);
    // The nearest of the unit's enemy list by the seek distance less the enemy's size, the earlier on a tie; null
    // without a unit, a list or a position.
    static RoleHandle NearestEnemy(const RoleHandle& role);
    // The target rule among units, towers aside: a hero takes the last standing enemy hero in list order, else a
    // random enemy soldier; a soldier takes the enemy soldier of its own number, and without one heads for a
    // random soldier and takes no target. `soldiers` (empty on entry) receives the standing enemy soldiers.
    static RoleHandle PickUnitTarget(RoleControl& unit, const std::vector<RoleHandle>& enemies,
                                     std::vector<RoleHandle>& soldiers);
    RoleList GetBattleActorList(int SlotIndex, bool IsPlayer) override;
    // The group of a side's map that a unit of group `SlotIndex` faces: the first row of the 3 x 3 grid (groups
    // 0-2, 3-5, 6-8) that has a group, its column SlotIndex % 3, else the row's fallback. Null when none.
    static RoleList GridGroup(const RoleMap& side, int SlotIndex);
    RoleList GetBattleGroupList(int SlotIndex, bool IsPlayer) override;
    RoleList GetBattleActivateActorAllList(bool IsPlayer) override;
    RoleList GetBattleHeroList(bool IsPlayer) override;
    void RemoveBattleActor(RoleHandle ctl) override;
    void SetHeroBattleDamage(int id, int damage) override;
    void SetRoleDamage(PersonRecord heroInfo, int damage) override;
    void UpdateTotalHP(RoleHandle ctl) override {}
    void OnActorDie(RoleHandle role) override;
    virtual void InitTotalActorNum();
    virtual void CalucalateTotalActorNum(RoleHandle ctl);
    virtual void BattleSceneOver();
    void SetPlayerIdleState(FSMStateTranstion transition);
    void SetEnemyIdleState(FSMStateTranstion transition);
    void SetTDIdleState(FSMStateTranstion transition);

    // ---- Set-up (battle_scene_setup.cpp) ----
    void CreateMap();
    virtual void CreateTD();
    virtual void CreateHeroAndSolider();
    void CreateRole(Handle<RoleSpawn> spawn, std::shared_ptr<ActorProperty> proper);
    void OnCreateRolePassivaSkill(const RoleList& group);
    void InitTDWall();
    void OnMountSkill();
    void OnCarrySkill();
    // The carry-skill pairing of OnCarrySkill: both sides' lists lose the counters that have nothing to counter
    // and the counters that become children; the features of the player's, then the enemy's show.
    using CarryFeatures = std::vector<std::shared_ptr<SkillFeature>>;
    std::pair<CarryFeatures, CarryFeatures> PairCarrySkills();
    Routine PlayCarrySkill(CarryFeatures listPlayer, CarryFeatures listEnemy);
    void HaremSkill(SkillList skills, bool isPlayer);
    std::shared_ptr<ActorProperty> InitHelpSolider(std::shared_ptr<ActorProperty> actorProp, int i,
                                                   Handle<Transform> root, Vector3 pos) override;
    // Files a help soldier that has just been made as one of group `group` of its side (the group's list anew when
    // the group has died out), counts it in the side's troop counters, current and total, stands it idle and tells
    // the top bar.
    static void JoinHelpSoldier(const RoleHandle& unit, int group, bool isPlayer, RoleMap& map, RoleList& soldiers,
                                RoleList& all, BattleSystemData* data);
    void BattleFailAttributeEvent() override;
    void BattleWinAttributeEvent() override;
    virtual void StartSound();
    virtual void StopSound();

protected:
    // How the set-up makes the behaviour of a start or passive skill: SkillBehaviorMachine::Create.
    virtual std::shared_ptr<ISkillBehavior> CreateSkillBehavior(SkillRecord skill, bool isPlayer, RoleHandle caster);

    // The scratch list of SelectTarget, reused on every call.
    std::vector<RoleHandle> _soliders;

private:
    // One side's registry slots.
    struct Side {
        RoleMap& map;
        RoleList& heroes;
        RoleList& soldiers;
        RoleList& all;
    };
    Side SideOf(bool isPlayer);
    // Makes the side's map and lists that are still missing.
    void CreateSide(bool isPlayer);
    // Spawns one side entry's hero and soldiers and files them; see CreateRole.
    void FileRecord(RoleSpawn& spawn, const std::shared_ptr<ActorProperty>& record);
    void StartCreationPassives(const RoleHandle& unit);
    void ReleaseSkill(const SkillRecord& skill, bool isPlayer, const RoleHandle& caster = {});
    void ReleaseAsUnit(const SkillRecord& skill, const RoleHandle& unit);
    void ApplyBattleBuff(float playerFactor, float enemyFactor);
    void LogDamageReport() const;
    void ResetCamera();
};

} // namespace garrison
