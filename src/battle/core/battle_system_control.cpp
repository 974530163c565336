#include "battle/core/battle_system_control.h"

#include "battle/core/battle_clock.h"
#include "battle/core/battle_notify.h"
#include "battle/core/battle_scene_control.h"
#include "battle/core/battle_system_manager.h"
#include "battle/units/role_control.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"

namespace garrison {

BattleSystemControl::Listeners BattleSystemControl::listeners;
Handle<BattleSystemControl> BattleSystemControl::inst;

namespace {

// The editor's skill test component, known here only by name: it must not run in a real battle.
constexpr const char* kSkillTestTool = "SkillTestTool";
constexpr int kWorkEvery = 2;

// Steps every unit of a shared list from its end. A step can remove units (deaths) or close the battle, so the
// index is re-checked against the shrinking list and the walk stops once a close happened.
bool StepUnits(const RoleList& list, uint64_t closesBefore) {
    if (!list) return true;
    size_t count = list->size();
    for (size_t i = count; i-- > 0;) {
        if (i >= list->size()) continue;
        RoleHandle role = (*list)[i];
        if (!Exists(role)) continue;
        role->OnUpdate();
        if (BattleSystemManager::CloseCount() != closesBefore) return false;
    }
    return true;
}

// Whether the loaded battle is playing: its scene machine is in the Playing state.
bool ScenePlaying() {
    Handle<BattleSceneControl> control = BattleSceneControl::instance;
    if (!control) return false;
    auto machine = control->GetFSMMachine();
    auto current = machine ? machine->GetCurrentState() : nullptr;
    return current && current->ID() == FSMStateID::PlayingState;
}

bool reportedPlaying = false;

} // namespace

void BattleSystemControl::ReportPlaying(bool playing) {
    if (playing == reportedPlaying) return;
    reportedPlaying = playing;
    if (auto listener = listeners.playing) listener(playing);
}

void BattleSystemControl::Awake() {
    inst = HandleOf(this);
    BattleClock::Start();
    battleSystemData = BattleSystemManager::Instance().battleSystemData;
    if (auto listener = listeners.starting) listener();
}

void BattleSystemControl::Start() {
    InitBattleUI();
}

void BattleSystemControl::Update() {
    if (frameCount == kWorkEvery) {
        frameCount = 0;
        DriveStep();
    }
    ++frameCount;
    // A step can close the battle and destroy this driver; the flag follows the scene machine either way.
    ReportPlaying(ScenePlaying());
}

// The driver stays readable through `inst` after its battle is closed: it lets go of the battle's lists and
// record, which would keep every unit in memory.
void BattleSystemControl::OnDestroy() {
    ReportPlaying(false);
    playerRoleCtrls = enemyRoleCtrls = TDRoleCtrls = nullptr;
    battleSystemData = nullptr;
}

void BattleSystemControl::DriveStep() {
    uint64_t closesBefore = BattleSystemManager::CloseCount();
    if (!playerRoleCtrls) {
        BattleSystemManager& manager = BattleSystemManager::Instance();
        playerRoleCtrls = manager.playerRoleCtrls();
        enemyRoleCtrls = manager.enemyRoleCtrls();
        TDRoleCtrls = manager.TDRoleCtrls();
    }
    if (Handle<BattleSceneControl> control = BattleSceneControl::instance) {
        if (auto machine = control->GetFSMMachine(); machine && control->isActiveAndEnabled())
            machine->FSMStateUpdate();
        if (BattleSystemManager::CloseCount() != closesBefore) return;
    }
    // Copies: the lists may be swapped out under the walk.
    RoleList lists[] = {playerRoleCtrls, enemyRoleCtrls, TDRoleCtrls};
    for (const RoleList& list : lists)
        if (!StepUnits(list, closesBefore)) return;
}

void BattleSystemControl::InitBattleUI() {
    if (!BattleNotify::HasGameManager()) {
        StartRoutine(StartTestBattleScene());
        return;
    }
    if (Handle<Component> tool = sceneObject().GetComponent(kSkillTestTool)) Destroy(tool.Raw());
    // The catalog holds the types that have a mode; the others start nothing.
    BattleSystemManager::Instance().StartCatalogMode(battleSystemData ? battleSystemData->battleType
                                                                      : BattleType::None);
}

// Each driver starter runs the manager's starter of the same mode, which the catalog names.
#define GARRISON_DRIVER_STARTER(Name, Type)                                                                            \
    void BattleSystemControl::Name() {                                                                                 \
        BattleSystemManager::Instance().StartCatalogMode(BattleType::Type);                                            \
    }
GARRISON_DRIVER_STARTER(StartFBBattleScene, PVE)
GARRISON_DRIVER_STARTER(StartAreanBattleScene, Arena)
GARRISON_DRIVER_STARTER(StartTeamBattleScene, Team)
GARRISON_DRIVER_STARTER(StartUnionPlunderBattleScene, UnionPlunder)
GARRISON_DRIVER_STARTER(StartCityPointBattleScene, CityPoint)
GARRISON_DRIVER_STARTER(StartCityBossBattleScene, CityBoss)
GARRISON_DRIVER_STARTER(StartPlunderBattleScene, PVP)
GARRISON_DRIVER_STARTER(StartInvadeBattleScene, Invade)
GARRISON_DRIVER_STARTER(StartHedgingBattleScene, Hedging)
GARRISON_DRIVER_STARTER(StartDeathHedgingBattleScene, DeathHedging)
GARRISON_DRIVER_STARTER(StartPlunderReportBattleScene, PlunderReport)
GARRISON_DRIVER_STARTER(StartHeroStoryBattleScene, HeroStory)
GARRISON_DRIVER_STARTER(StartTowerPassBattleScene, TowerPass)
GARRISON_DRIVER_STARTER(StartKingWayBattleScene, KingWay)
GARRISON_DRIVER_STARTER(StartAGCopyBattleScene, AGCopy)
#undef GARRISON_DRIVER_STARTER

Routine BattleSystemControl::StartTestBattleScene() {
    std::shared_ptr<BattleSystemManager> manager = BattleSystemManager::InstancePtr();
    co_await manager->StartTestBattleScene();
}

void BattleSystemControl::OnClose() {
    BattleSystemManager::Instance().OnClose();
}

GARRISON_REFLECT_NAMED(BattleSystemControl, "BattleSystemMachine::BattleSystemControl") {
    using C = BattleSystemControl;
    r.Base<Behaviour>();
    r.StaticField("inst", &C::inst);
    r.Field("battleSystemData", &C::battleSystemData);
    r.Field("playerRoleCtrls", &C::playerRoleCtrls);
    r.Field("enemyRoleCtrls", &C::enemyRoleCtrls);
    r.Field("TDRoleCtrls", &C::TDRoleCtrls);
    r.Field("frameCount", &C::frameCount);
    r.Method("InitBattleUI", &C::InitBattleUI);
    r.Method("StartTeamBattleScene", &C::StartTeamBattleScene);
    r.Method("StartFBBattleScene", &C::StartFBBattleScene);
    r.Method("StartPlunderBattleScene", &C::StartPlunderBattleScene);
    r.Method("StartPlunderReportBattleScene", &C::StartPlunderReportBattleScene);
    r.Method("StartCityPointBattleScene", &C::StartCityPointBattleScene);
    r.Method("StartAreanBattleScene", &C::StartAreanBattleScene);
    r.Method("StartCityBossBattleScene", &C::StartCityBossBattleScene);
    r.Method("StartUnionPlunderBattleScene", &C::StartUnionPlunderBattleScene);
    r.Method("StartInvadeBattleScene", &C::StartInvadeBattleScene);
    r.Method("StartHedgingBattleScene", &C::StartHedgingBattleScene);
    r.Method("StartDeathHedgingBattleScene", &C::StartDeathHedgingBattleScene);
    r.Method("StartHeroStoryBattleScene", &C::StartHeroStoryBattleScene);
    r.Method("StartTowerPassBattleScene", &C::StartTowerPassBattleScene);
    r.Method("StartKingWayBattleScene", &C::StartKingWayBattleScene);
    r.Method("StartAGCopyBattleScene", &C::StartAGCopyBattleScene);
    r.Method("StartTestBattleScene", [](C& c) { return Unstarted(c.StartTestBattleScene()); });
    r.Method("OnClose", &C::OnClose);
}

} // namespace garrison
