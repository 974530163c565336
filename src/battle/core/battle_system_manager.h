#pragma once
// BattleSystemManager: one battle from the game's request to its close. The game fills `battleSystemData` and
// `hotBattleScene` on `Instance` before it loads the battle scene; the driver picks the mode, a starter makes
// the mode's scene, initialises it, sends its open-UI notification and puts the scene machine into Ready. The
// game's close (OnClose) tears the scene down and drops the manager; the caches live on in their own objects.
//
// The manager never refreshes a cached unit list: whatever list object the scene returns first is used until
// the manager is dropped.

#include "battle/core/battle_scene.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_types.h"
#include "engine/handle.h"
#include "engine/routine.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace garrison {

class ActorCacheManager;
class BattleAudioCache;
class BattleSceneControl;
class CacheObjectManager;
class CameraControl;
class IHotBattleScene;
class SkillControl;
class SkillManager;

class BattleSystemManager {
public:
    BattleSystemManager();
    ~BattleSystemManager();

    // The current manager, made (with a new empty battle record) on first use and after a close.
    static BattleSystemManager& Instance();
    // The current manager without making one; null before first use and after a close.
    static BattleSystemManager* Current();
    // The current manager as a shared object (made on first use), for holders that must keep it alive.
    static std::shared_ptr<BattleSystemManager> InstancePtr();
    // How many closes have run in this process: a step that sees it change knows the battle was closed under it.
    static uint64_t CloseCount();
    // The vertical distance factor: 0.6 in hedging and death-hedging battles, else 0.7.
    static float YRate();

    std::shared_ptr<IHotBattleScene> hotBattleScene;
    Handle<BattleSceneControl> battleSceneCtrl;
    Handle<CameraControl> CameraCtrl;
    std::shared_ptr<SkillManager> playerSkillManager;
    std::shared_ptr<SkillManager> enemySkillManager;
    std::shared_ptr<SkillControl> skillControl;
    std::shared_ptr<BattleSystemData> battleSystemData;
    SceneRef battleScene;

    // The scene's lists, cached on their first non-null answer.
    RoleList playerRoleCtrls();
    RoleList enemyRoleCtrls();
    RoleList playerHeroRoles();
    RoleList enemyHeroRoles();
    RoleList playerSoldierRoles();
    RoleList enemySoldierRoles();
    RoleList TDRoleCtrls();

    SceneRef LoadBattleScene();

    // Forwards to the current scene.
    RoleList GetBattleActorList(int SlotIndex, bool IsPlayer);
    RoleList GetBattleGroupList(int SlotIndex, bool IsPlayer);
    RoleList GetBattleActivateActorAllList(bool IsPlayer);
    RoleHandle GetRandomRole(bool IsPlayer);
    RoleList GetBattleHeroActor(bool IsPlayer);
    void RemoveBattleActor(RoleHandle ctl);
    void SetHeroBattleDamage(int id, int damage);
    void UpdateTotalHP(RoleHandle ctl);
    void BattleFailAttributeEvent();
    void BattleWinAttributeEvent();

    // The first living hero of a formation group of a side; null when there is none.
    RoleHandle GetBattleHeroActor(int SlotIndex, bool IsPlayer);
    RoleList GetBattleActorAllList(bool IsPlayer);

    // The caches: found in the loaded scenes or made on first use, kept across scene loads and managers.
    Handle<CacheObjectManager> CacheManager();
    Handle<ActorCacheManager> ActorCacheMgr();
    Handle<BattleAudioCache> BattleAudioCache();

    // The fifteen mode starters and the test battle.
    void StartTeamBattleScene();
    void StartFBBattleScene();
    void StartPlunderBattleScene();
    void StartPlunderReportBattleScene();
    void StartCityPointBattleScene();
    void StartAreanBattleScene();
    void StartCityBossBattleScene();
    void StartUnionPlundertBattleScene();
    void StartInvadeBattleScene();
    void StartHedgingBattleScene();
    void StartDeathHedgingBattleScene();
    void StartHeroStoryBattleScene();
    void StartTowerPassBattleScene();
    void StartKingWayBattleScene();
    void StartAGCopyBattleScene();
    Routine StartTestBattleScene();
    void StartBattle();

    void OnBattleOver() {}
    void OnClose();

    // The one start of every mode: the loaded scene's controller gets `scene` as its current scene, which is
    // initialised; then the open-UI notification `notification` and StartBattle. The fifteen starters call it
    // with the scene their catalog row creates; nothing starts when the scene or the controller is missing.
    void StartModeScene(SceneRef scene, std::string_view notification);
    // The starter of a battle type: its catalog row's scene, or one error line when the mode is not built.
    void StartCatalogMode(BattleType type);

private:
    RoleList cached_[7];
    Handle<CacheObjectManager> cacheManager_;
    Handle<ActorCacheManager> actorCacheMgr_;
    Handle<garrison::BattleAudioCache> battleAudioCache_;
};

} // namespace garrison
