#pragma once
// TestBattleScene: the stand-alone battle for trying one skill when the game's manager is absent. It is a
// component on the scene controller's object that answers IBattleScene itself (it is no BattleScene): it builds
// its own battle input (a player and an enemy hero with soldiers, five towers, a reinforcement record), reads the
// skill file, lets the skill test tool override or add the skill under test, preloads the caches and then runs
// on the ordinary scene state machine. It keeps a unit registry of the scene base's kind (SceneRegistry) and the
// rules that differ from the base's (test_battle_scene_rules.cpp); the group grid, the target rules and the tower
// attack offsets are the ones the base and the mode frame use (BattleScene::GridGroup, PickUnitTarget,
// NearestEnemy, TowerAttackOffsets).
//
// Life cycle: Init (battle input, skill file) -> the machine's Ready runs OnStart (clears isInitEnd) -> Start of
// this component: the preload routine, then OnInit one game second later (map, towers, skill managers, units,
// counters, all units ready, isInitEnd and isLoadFinish set, walls, tower attack positions) -> the manager sends
// "OPEN_TEST_BATTLE_UI" -> the opening tween's callback runs OnPlay -> WaitBattleEnd -> OnFinish writes who won.
// No battle hooks are called, no battle time is kept, and the close changes nothing.
//
// The component is owned by its scene object; the scene reference the controller and the manager hold (AsScene)
// does not own it, and is dropped from both when the component is destroyed.

#include "battle/core/battle_scene.h"
#include "battle/core/game_data.h"
#include "engine/component.h"
#include "engine/routine.h"

#include <cstdint>
#include <memory>
#include <string>

namespace garrison {

class BattleSystemManager;
class BattleSceneControl;
class BattleSystemData;
class SceneObject;
struct TestBattle;

class TestBattleScene : public Behaviour, public SceneRegistry {
public:
    TestBattleScene();
    ~TestBattleScene() override;

    // ---- Fields ----
    BattleSystemManager* battleSystemMgr = nullptr;
    Handle<BattleSceneControl> battleSceneCtrl;
    std::shared_ptr<BattleSystemData> battleSystemData;
    Handle<SceneObject> battleSceneObj;
    bool isInitEnd = false;
    bool isLoadFinish = false;
    RoleList tempList;
    std::shared_ptr<PBSkill> LocalPBSkill;

    // ---- Set-up and life cycle (test_battle_scene.cpp) ----
    // Before the scene machine starts: the empty lists, the facade's "StartUp", the manager and the scene's
    // controller, the battle input, the camera. A skill file that cannot be read stops the set-up here: no
    // unit is ever made and isLoadFinish stays false.
    void Init(BattleSystemManager& manager);
    void Start() override;
    void OnDestroy() override;

    void OnInit() override;
    Routine OnStart() override;
    void OnPlay() override;
    bool WaitBattleStart() override { return isInitEnd; }
    bool WaitBattleEnd() override;
    void OnFinish() override;
    void OnClose() override {}

    void InitBattleSystemData();
    void initGameData();
    void GetStreamWithPath(const std::string& fileName);
    void CreateMap();
    void CreateTD();
    void InitActorAutoSkillState();
    void CreateHeroAndSolider();
    void InitTotalActorNum();
    void InitPlayerIdleState();
    void InitEnemyIdleState();
    void InitTDIdleState();
    void SetPlayerState(FSMStateTranstion transition);
    void SetEnemyState(FSMStateTranstion transition);
    void SetTDIdleState(FSMStateTranstion transition);
    void MapWall();
    void InitTDAtkPosArr();
    void RefreshEnemyAutoSkill(int index);
    void ResetAutoSkillState() {}
    Routine InitAllCachePool();
    Routine InitAudioCachePool();
    Routine InitSkillCachePool();
    Routine InitActorCachePool();

    // ---- Registry and rules (test_battle_scene_rules.cpp) ----
    RoleHandle GetRandomRole(bool IsPlayer) override;
    RoleHandle SelectTarget(RoleHandle role) override;
    RoleHandle FindNearestTDTarget(RoleHandle role);
    RoleList GetBattleActorList(int SlotIndex, bool IsPlayer) override;
    RoleList GetBattleGroupList(int SlotIndex, bool IsPlayer) override;
    RoleList GetBattleActivateActorAllList(bool IsPlayer) override;
    RoleList GetBattleHeroList(bool IsPlayer) override;
    void RemoveBattleActor(RoleHandle ctl) override;
    void SetHeroBattleDamage(int, int) override {}
    void SetRoleDamage(PersonRecord, int) override {}
    void UpdateTotalHP(RoleHandle ctl) override;
    void BattleFailAttributeEvent() override {}
    void BattleWinAttributeEvent() override {}
    std::shared_ptr<ActorProperty> InitHelpSolider(std::shared_ptr<ActorProperty> Prop, int i, Handle<Transform> root,
                                                   Vector3 pos) override;
    std::shared_ptr<ActorProperty> InitHelpSoliderData(const std::shared_ptr<ActorProperty>& old);
    void OnActorDie(RoleHandle role) override;

    // The scene as the controller and the manager hold it; it does not own this component.
    SceneRef AsScene();
    // The catalog's create function: the component added to the controller's object, with its Init and flag.
    static TestBattle Create(SceneObject& controllerObject);

    // Whether the battle was closed since Init: a close while the component still loads leaves no set-up to
    // finish, and the manager it was given is no longer the battle's.
    bool Closed() const;

private:
    bool setUpFailed_ = false;
    uint64_t closesAtInit_ = 0;
    // Keeps the manager given to Init alive for as long as this component can reach it.
    std::shared_ptr<BattleSystemManager> managerHold_;
};

} // namespace garrison
