/*
 * Keeps one shared manager in a process-wide slot and takes a battle from its starter to its
 * close. A starter looks up its mode's catalog row, makes the scene, hands it to the controller
 * found in the loaded scene, initialises it, sends the notification and enters the Ready state.
 * Queries about units go to that scene, some through lists kept on the manager. Scene code and
 * notification handlers may close the battle from inside these steps, so a step that calls out
 * compares a close counter before and after and stops when it moved.
 */
#include "battle/core/battle_system_manager.h"

#include "battle/core/actor_cache_manager.h"
#include "battle/core/battle_audio_cache.h"
#include "battle/core/battle_notify.h"
#include "battle/core/battle_scene_control.h"
#include "battle/core/cache_object_manager.h"
#include "battle/core/camera_control.h"
#include "battle/modes/mode_catalog.h"
#include "battle/skills/skill_control.h"
#include "battle/skills/skill_manager.h"
#include "battle/units/role_control.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "scripthost/adaptors.h"

namespace garrison {

namespace {

// The owning reference to the current manager, returned by reference so that InstancePtr can fill
// it and OnClose can empty it. Other code takes copies to keep a manager alive past a close.
std::shared_ptr<BattleSystemManager>& Slot() {
    static std::shared_ptr<BattleSystemManager> current;
    return current;
}

// Kept outside the manager, so it can still be read after the manager is gone. It only grows: a
// step that saved 3 and then reads 4 knows that a close ran in between.
uint64_t closes = 0;

constexpr float kHedgingYRate = 0.6f;
constexpr float kYRate = 0.7f;

// The cached list of a role: the scene's answer on the first non-null read, then always that object.
RoleList Cached(RoleList& slot, const SceneRef& scene, RoleList (IBattleScene::*read)()) {
    // A null scene or a null answer leaves the slot empty, so the next call asks again. An empty
    // but non-null list counts as an answer and is kept.
    if (!slot && scene) slot = ((*scene).*read)();
    return slot;
}

// A cache component: the kept one while it lives, else one of the loaded scenes, else a new persistent one.
template <class T, class Init>
Handle<T> FindOrCreateCache(Handle<T>& kept, const char* objectName, Init init) {
    if (kept) return kept;
    // A found component is adopted as it is: `init` and DontDestroyOnLoad run only for one made
    // below. This is how a new manager, whose handles start empty, picks up the cache an earlier
    // manager made.
    if (Handle<T> found = SceneObject::FindObjectOfType<T>(true)) return kept = found;
    Handle<SceneObject> object = SceneObject::Create(objectName);
    // Stored in `kept` before `init` runs, so a request for the same cache from inside `init` gets
    // this component and does not create a second one.
    kept = object->AddComponent<T>();
    init(*kept);
    DontDestroyOnLoad(*object);
    return kept;
}

} // namespace

// The record exists from the start, but the member is public and can be replaced or reset, which
// is why YRate tests it for null.
BattleSystemManager::BattleSystemManager() : battleSystemData(std::make_shared<BattleSystemData>()) {}

BattleSystemManager::~BattleSystemManager() = default;

// Returned by value: the caller's copy keeps the manager alive even when a close empties the slot.
// Asking after a close makes a fresh manager, so code that must not do that uses Current().
std::shared_ptr<BattleSystemManager> BattleSystemManager::InstancePtr() {
    std::shared_ptr<BattleSystemManager>& current = Slot();
    if (!current) current = std::make_shared<BattleSystemManager>();
    return current;
}

// The reference owns nothing. It is good only while the slot or another holder keeps the manager,
// so do not carry it across a call that may close the battle.
BattleSystemManager& BattleSystemManager::Instance() {
    return *InstancePtr();
}

BattleSystemManager* BattleSystemManager::Current() {
    return Slot().get();
}

uint64_t BattleSystemManager::CloseCount() {
    return closes;
}

// Goes through Instance(), so reading the rate with no battle makes a manager. A missing record
// counts as BattleType::None and gives 0.7.
float BattleSystemManager::YRate() {
    BattleType type = Instance().battleSystemData ? Instance().battleSystemData->battleType : BattleType::None;
    return type == BattleType::Hedging || type == BattleType::DeathHedging ? kHedgingYRate : kYRate;
}

// ---- Unit lists ----

RoleList BattleSystemManager::playerRoleCtrls() {
    // Each of the seven list accessors has its own fixed index into `cached_`, 0 to 6. Another
    // list needs a new index and a larger array, as a shared index would return the wrong units.
    return Cached(cached_[0], LoadBattleScene(), &IBattleScene::playerRoles);
}
RoleList BattleSystemManager::enemyRoleCtrls() {
    return Cached(cached_[1], LoadBattleScene(), &IBattleScene::enemyRoles);
}
RoleList BattleSystemManager::playerHeroRoles() {
    return Cached(cached_[2], LoadBattleScene(), &IBattleScene::playerHeroRoles);
}
RoleList BattleSystemManager::enemyHeroRoles() {
    return Cached(cached_[3], LoadBattleScene(), &IBattleScene::enemyHeroRoles);
}
RoleList BattleSystemManager::playerSoldierRoles() {
    return Cached(cached_[4], LoadBattleScene(), &IBattleScene::playerSoldierRoles);
}
RoleList BattleSystemManager::enemySoldierRoles() {
    return Cached(cached_[5], LoadBattleScene(), &IBattleScene::enemySoldierRoles);
}
RoleList BattleSystemManager::TDRoleCtrls() {
    return Cached(cached_[6], LoadBattleScene(), &IBattleScene::TDRoleCtrls);
}

SceneRef BattleSystemManager::LoadBattleScene() {
    // The controller is asked only while `battleScene` is empty. Once it is set, a different scene
    // given to the controller is not noticed here.
    if (battleScene) return battleScene;
    if (battleSceneCtrl) battleScene = battleSceneCtrl->GetBattleScene();
    return battleScene;
}

// ---- Forwards to the scene; with no scene they answer nothing ----

RoleList BattleSystemManager::GetBattleActorList(int SlotIndex, bool IsPlayer) {
    // Without a scene the list is null, not empty, so callers must test it before walking it.
    SceneRef scene = LoadBattleScene();
    return scene ? scene->GetBattleActorList(SlotIndex, IsPlayer) : nullptr;
}
RoleList BattleSystemManager::GetBattleGroupList(int SlotIndex, bool IsPlayer) {
    SceneRef scene = LoadBattleScene();
    return scene ? scene->GetBattleGroupList(SlotIndex, IsPlayer) : nullptr;
}
RoleList BattleSystemManager::GetBattleActivateActorAllList(bool IsPlayer) {
    SceneRef scene = LoadBattleScene();
    return scene ? scene->GetBattleActivateActorAllList(IsPlayer) : nullptr;
}
RoleHandle BattleSystemManager::GetRandomRole(bool IsPlayer) {
    SceneRef scene = LoadBattleScene();
    return scene ? scene->GetRandomRole(IsPlayer) : RoleHandle();
}
// Overloaded by argument count: a side alone gives the scene's hero list, while a slot and a side
// give a single role.
RoleList BattleSystemManager::GetBattleHeroActor(bool IsPlayer) {
    SceneRef scene = LoadBattleScene();
    return scene ? scene->GetBattleHeroList(IsPlayer) : nullptr;
}
void BattleSystemManager::RemoveBattleActor(RoleHandle ctl) {
    if (SceneRef scene = LoadBattleScene()) scene->RemoveBattleActor(std::move(ctl));
}
void BattleSystemManager::SetHeroBattleDamage(int id, int damage) {
    if (SceneRef scene = LoadBattleScene()) scene->SetHeroBattleDamage(id, damage);
}
void BattleSystemManager::UpdateTotalHP(RoleHandle ctl) {
    if (SceneRef scene = LoadBattleScene()) scene->UpdateTotalHP(std::move(ctl));
}
void BattleSystemManager::BattleFailAttributeEvent() {
    if (SceneRef scene = LoadBattleScene()) scene->BattleFailAttributeEvent();
}
void BattleSystemManager::BattleWinAttributeEvent() {
    if (SceneRef scene = LoadBattleScene()) scene->BattleWinAttributeEvent();
}

RoleHandle BattleSystemManager::GetBattleHeroActor(int SlotIndex, bool IsPlayer) {
    RoleList group = GetBattleGroupList(SlotIndex, IsPlayer);
    if (!group) return {};
    for (size_t i = 0; i < group->size(); ++i) {
        RoleHandle role = (*group)[i];
        // Exists comes first because `isDied` is read through the handle.
        if (!Exists(role) || role->isDied) continue;
        // A role without HeroInfo is passed over like a non-hero. For a group of a dead hero, a
        // soldier and a living hero, the third entry is returned.
        if (role->HeroInfo && role->HeroInfo->AcotrType == ActorType::Hero) return role;
    }
    return {};
}

// Answers from the cached lists, whereas GetBattleActivateActorAllList asks the scene on every
// call.
RoleList BattleSystemManager::GetBattleActorAllList(bool IsPlayer) {
    return IsPlayer ? playerRoleCtrls() : enemyRoleCtrls();
}

// ---- Caches ----

Handle<CacheObjectManager> BattleSystemManager::CacheManager() {
    return FindOrCreateCache(cacheManager_, "CacheObjectManager", [](CacheObjectManager& c) { c.InitCachePool(); });
}

Handle<ActorCacheManager> BattleSystemManager::ActorCacheMgr() {
    return FindOrCreateCache(actorCacheMgr_, "ActorCacheManager", [](ActorCacheManager& c) { c.Init(); });
}

// This cache has no setup step, so the init callback is empty.
Handle<garrison::BattleAudioCache> BattleSystemManager::BattleAudioCache() {
    return FindOrCreateCache(battleAudioCache_, "BattleAudioCache", [](garrison::BattleAudioCache&) {});
}

// ---- Starting a battle ----

void BattleSystemManager::StartCatalogMode(BattleType type) {
    const ModeRow* row = FindMode(type);
    if (row == nullptr) return; // types without a mode start nothing, silently
    // The row is known but has no factory: unlike an unknown type, this is logged, with the
    // starter's name.
    if (row->create == nullptr) {
        Log::Error("battle: {} (battle type {}) is not part of this build; {} starts nothing", row->sceneClass,
                   static_cast<int>(type), row->managerStarter);
        return;
    }
    // The factory runs before StartModeScene looks for the controller, so a scene may be made and
    // then dropped when no controller is found.
    StartModeScene(row->create(*this), row->notification);
}

void BattleSystemManager::StartModeScene(SceneRef scene, std::string_view notification) {
    // The scene's init and the game's answer to the notification may close the battle: stay alive through it
    // and go no further.
    std::shared_ptr<BattleSystemManager> keep = Slot().get() == this ? Slot() : nullptr;
    // Both checks come before the manager's members are written, so a failed start leaves the
    // previous controller and scene in place.
    Handle<BattleSceneControl> control = SceneObject::FindObjectOfType<BattleSceneControl>();
    if (!control) return Log::Error("battle: the battle scene has no BattleSceneControl; nothing starts");
    if (!scene) return Log::Error("battle: no scene was made for the mode; nothing starts");
    // Taken before the new scene gets control, so that a close during its init or the notification
    // shows as a difference.
    uint64_t closesBefore = closes;
    battleSceneCtrl = control;
    control->SetBattleScene(std::move(scene));
    // Set before OnInit, so that init code calling the manager's forwards reaches the new scene.
    battleScene = control->GetBattleScene();
    control->OnInit();
    // Closed during init: the notification must not go out and the Ready state must not be entered
    // for a battle that has ended.
    if (closes != closesBefore) return;
    BattleNotify::Send(notification);
    if (closes != closesBefore) return;
    StartBattle();
}

// Also callable on its own. It needs a controller that already has its state machine, otherwise it
// logs an error and changes nothing.
void BattleSystemManager::StartBattle() {
    std::shared_ptr<BattleSystemManager> keep = Slot().get() == this ? Slot() : nullptr;
    if (!battleSceneCtrl || !battleSceneCtrl->GetFSMMachine())
        return Log::Error("battle: StartBattle without a scene controller");
    uint64_t closesBefore = closes;
    battleSceneCtrl->GetFSMMachine()->SetCurrentFSMState(FSMStateID::ReadyState);
    // Entering Ready can run code that closes the battle, so the counter is checked again before
    // the music changes. Without a game manager the music is left alone.
    if (closes != closesBefore || !BattleNotify::HasGameManager()) return;
    BattleNotify::CallAudioManager("StopPlayBackgroundMusic");
    // Makes the audio cache here if none exists yet.
    if (Handle<garrison::BattleAudioCache> audio = BattleAudioCache()) audio->PlayBackgroundMusic("Battle_bg");
}

#define GARRISON_MODE_STARTER(Name, Type)                                                                              \
    void BattleSystemManager::Name() {                                                                                 \
        StartCatalogMode(BattleType::Type);                                                                            \
    }
// Method names and types do not always match: StartFBBattleScene starts PVE and
// StartPlunderBattleScene starts PVP. The type only selects the catalog row; the starter itself
// does not write `battleType` in the battle record, which YRate reads.
GARRISON_MODE_STARTER(StartFBBattleScene, PVE)
GARRISON_MODE_STARTER(StartAreanBattleScene, Arena)
GARRISON_MODE_STARTER(StartTeamBattleScene, Team)
GARRISON_MODE_STARTER(StartUnionPlundertBattleScene, UnionPlunder)
GARRISON_MODE_STARTER(StartCityPointBattleScene, CityPoint)
GARRISON_MODE_STARTER(StartCityBossBattleScene, CityBoss)
GARRISON_MODE_STARTER(StartPlunderBattleScene, PVP)
GARRISON_MODE_STARTER(StartInvadeBattleScene, Invade)
GARRISON_MODE_STARTER(StartHedgingBattleScene, Hedging)
GARRISON_MODE_STARTER(StartDeathHedgingBattleScene, DeathHedging)
GARRISON_MODE_STARTER(StartPlunderReportBattleScene, PlunderReport)
GARRISON_MODE_STARTER(StartHeroStoryBattleScene, HeroStory)
GARRISON_MODE_STARTER(StartTowerPassBattleScene, TowerPass)
GARRISON_MODE_STARTER(StartKingWayBattleScene, KingWay)
GARRISON_MODE_STARTER(StartAGCopyBattleScene, AGCopy)
#undef GARRISON_MODE_STARTER

Routine BattleSystemManager::StartTestBattleScene() {
    // The routine outlives any call into it: hold the manager, and stop once the battle was closed.
    std::shared_ptr<BattleSystemManager> self = Slot().get() == this ? Slot() : nullptr;
    uint64_t closesBefore = closes;
    const TestBattleRow& row = TestBattleEntry();
    Handle<BattleSceneControl> control = SceneObject::FindObjectOfType<BattleSceneControl>();
    if (!control) {
        Log::Error("battle: the battle scene has no BattleSceneControl; the test battle does not start");
        co_return;
    }
    if (row.create == nullptr) {
        Log::Error("battle: {} is not part of this build; StartTestBattleScene starts nothing", row.sceneClass);
        co_return;
    }
    // The stand-alone battle is for a scene that nothing drives; it never takes over a battle already started.
    if (battleScene) {
        Log::Info("battle: a battle is already running; StartTestBattleScene starts nothing");
        co_return;
    }
    // Same order as StartModeScene up to here, but the row's optional Init stands in for the
    // controller's OnInit, and the notification waits until loading is done.
    battleSceneCtrl = control;
    TestBattle test = row.create(control->sceneObject());
    control->SetBattleScene(test.scene);
    battleScene = control->GetBattleScene();
    if (test.Init) test.Init(*this);
    StartBattle();
    constexpr double kLoadPoll = 0.1;
    do {
        // The wait comes before the test, so at least one 0.1 s pause passes even when loading is
        // already done. Loading that ends after 0.25 s is seen at the third check, about 0.3 s in.
        co_await WaitSeconds(kLoadPoll);
        // Checked straight after the wait, before `isLoadFinish` is called for a battle that may
        // be closed.
        if (closes != closesBefore) co_return;
    } while (!(test.isLoadFinish && test.isLoadFinish()));
    BattleNotify::Send(row.notification);
}

// ---- Close ----

void BattleSystemManager::OnClose() {
    std::shared_ptr<BattleSystemManager> keep = Slot().get() == this ? Slot() : nullptr;
    // Raised before the teardown, so that steps still on the call stack, and code run by the
    // teardown itself, already see the close.
    ++closes;
    if (Handle<BattleSceneControl> control = battleSceneCtrl) control->OnClose();
    battleSceneCtrl = {};
    // Cleared only if this manager is still the current one, so closing an older manager leaves
    // its successor in place. `keep` holds the object until this method returns.
    if (Slot().get() == this) Slot() = nullptr;
}

GARRISON_REFLECT_NAMED(BattleSystemManager, "BattleSystemMachine::BattleSystemManager") {
    using M = BattleSystemManager;
    // Hands out the shared pointer, so a script that holds it also keeps the manager alive.
    r.StaticProperty("Instance", [] { return BattleSystemManager::InstancePtr(); });
    r.StaticProperty("YRate", [] { return BattleSystemManager::YRate(); });
    r.Field("hotBattleScene", &M::hotBattleScene);
    r.Field("battleSceneCtrl", &M::battleSceneCtrl);
    r.Field("CameraCtrl", &M::CameraCtrl);
    r.Field("playerSkillManager", &M::playerSkillManager);
    r.Field("enemySkillManager", &M::enemySkillManager);
    r.Field("skillControl", &M::skillControl);
    r.Field("battleSystemData", &M::battleSystemData);
    r.Field("battleScene", &M::battleScene);
    // Registered as properties because the value is worked out on reading: a read may fetch a list
    // from the scene or, for the caches below, create the component.
    r.Property("playerRoleCtrls", &M::playerRoleCtrls);
    r.Property("enemyRoleCtrls", &M::enemyRoleCtrls);
    r.Property("playerHeroRoles", &M::playerHeroRoles);
    r.Property("enemyHeroRoles", &M::enemyHeroRoles);
    r.Property("playerSoldierRoles", &M::playerSoldierRoles);
    r.Property("enemySoldierRoles", &M::enemySoldierRoles);
    r.Property("TDRoleCtrls", &M::TDRoleCtrls);
    r.Property("CacheManager", &M::CacheManager);
    r.Property("ActorCacheMgr", &M::ActorCacheMgr);
    r.Property("BattleAudioCache", &M::BattleAudioCache);
    r.Method("LoadBattleScene", &M::LoadBattleScene);
    r.Method("GetBattleActorList", &M::GetBattleActorList);
    r.Method("GetBattleGroupList", &M::GetBattleGroupList);
    r.Method("GetBattleActivateActorAllList", &M::GetBattleActivateActorAllList);
    r.Method("GetRandomRole", &M::GetRandomRole);
    // The casts choose between the two overloads, since the bare member name would be ambiguous.
    // Both share one registered name and differ in their arguments.
    r.Method("GetBattleHeroActor", static_cast<RoleList (M::*)(bool)>(&M::GetBattleHeroActor));
    r.Method("GetBattleHeroActor", static_cast<RoleHandle (M::*)(int, bool)>(&M::GetBattleHeroActor));
    r.Method("GetBattleActorAllList", &M::GetBattleActorAllList);
    r.Method("RemoveBattleActor", &M::RemoveBattleActor);
    r.Method("SetHeroBattleDamage", &M::SetHeroBattleDamage);
    r.Method("UpdateTotalHP", &M::UpdateTotalHP);
    r.Method("BattleFailAttributeEvent", &M::BattleFailAttributeEvent);
    r.Method("BattleWinAttributeEvent", &M::BattleWinAttributeEvent);
    // StartModeScene and StartCatalogMode are not registered, so callers by name start modes
    // through these methods.
    r.Method("StartTeamBattleScene", &M::StartTeamBattleScene);
    r.Method("StartFBBattleScene", &M::StartFBBattleScene);
    r.Method("StartPlunderBattleScene", &M::StartPlunderBattleScene);
    r.Method("StartPlunderReportBattleScene", &M::StartPlunderReportBattleScene);
    r.Method("StartCityPointBattleScene", &M::StartCityPointBattleScene);
    r.Method("StartAreanBattleScene", &M::StartAreanBattleScene);
    r.Method("StartCityBossBattleScene", &M::StartCityBossBattleScene);
    r.Method("StartUnionPlundertBattleScene", &M::StartUnionPlundertBattleScene);
    r.Method("StartInvadeBattleScene", &M::StartInvadeBattleScene);
    r.Method("StartHedgingBattleScene", &M::StartHedgingBattleScene);
    r.Method("StartDeathHedgingBattleScene", &M::StartDeathHedgingBattleScene);
    r.Method("StartHeroStoryBattleScene", &M::StartHeroStoryBattleScene);
    r.Method("StartTowerPassBattleScene", &M::StartTowerPassBattleScene);
    r.Method("StartKingWayBattleScene", &M::StartKingWayBattleScene);
    r.Method("StartAGCopyBattleScene", &M::StartAGCopyBattleScene);
    r.Method("StartTestBattleScene", [](M& m) { return Unstarted(m.StartTestBattleScene()); });
    r.Method("StartBattle", &M::StartBattle);
    r.Method("OnBattleOver", &M::OnBattleOver);
    r.Method("OnClose", &M::OnClose);
}

} // namespace garrison
