// ModeScene: the set-up, start, play, end rule, finishes and tower attack positions that the standard battle
// modes share.

#include "battle/modes/mode_frame.h"

#include "battle/core/battle_notify.h"
#include "battle/core/battle_scene_control.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/camera_control.h"
#include "battle/core/role_lists.h"
#include "battle/skills/skill_control.h"
#include "battle/skills/skill_manager.h"
#include "battle/units/role_control.h"
#include "battle/units/steering.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "scripthost/adaptors.h"

#include <array>

namespace garrison {

namespace {

constexpr const char* kOpenBattleTimeUi = "OPEN_BATTLE_TIME_UI";

// Table A (backgrounds "10000" and "10002") and table B ("10001"), by tower slot.
constexpr std::array<TowerSlotOffsets, 5> kTowerOffsetsA{{
    {{{-0.64f, -1.82f, 0}, {0.39f, -1.9f, 0}}, 2},
    {{{-0.49f, -1.76f, 0}}, 1},
    {{{-0.56f, -2.03f, 0}}, 1},
    {{{-0.76f, -1.55f, 0}}, 1},
    {{{-0.51f, -1.96f, 0}, {0.45f, -1.98f, 0}}, 2},
}};
// Each row's count has to match the points written in it: a missing second point is zero-filled,
// and counting it would add the tower's own position as an attack point.
constexpr std::array<TowerSlotOffsets, 5> kTowerOffsetsB{{
    {{{-0.48f, -1.6f, 0}, {0.51f, -1.67f, 0}}, 2},
    {{{-0.47f, -1.62f, 0}}, 1},
    {{{-0.49f, -1.67f, 0}}, 1},
    {{{-0.61f, -1.65f, 0}}, 1},
    {{{-0.46f, -1.68f, 0}, {0.45f, -1.73f, 0}}, 2},
}};

// Collects the map's lists into a vector of its own, in map order, so a loop over the result is
// not upset when groups are added to or removed from the map meanwhile. A null map gives no
// groups.
std::vector<RoleList> GroupsOf(const RoleMap& map) {
    std::vector<RoleList> groups;
    if (!map) return groups;
    for (const auto& entry : *map)
        groups.push_back(entry.second);
    return groups;
}

// Looks at the map's entries only: a group whose list is empty but still stands in the map counts
// as a group.
bool HasNoGroups(const RoleMap& map) {
    return !map || map->empty();
}

// Sets the state directly instead of sending a transition, so it works from whatever state the
// unit is in. Dead handles and units without a state machine are skipped.
void JumpToReady(const RoleHandle& role) {
    RoleControl* unit = role.Alive();
    if (unit != nullptr && unit->stateMachine) unit->stateMachine->SetCurrentFSMState(FSMStateID::ReadyState);
}

// Destroys the unit's locomotion component, but only on an active object. With `activeSelf` the
// unit's own flag decides; otherwise an inactive parent is enough to leave the unit alone.
void StopMovement(const RoleHandle& role, bool activeSelf) {
    RoleControl* unit = role.Alive();
    if (unit == nullptr) return;
    const SceneObject& object = unit->sceneObject();
    if (!(activeSelf ? object.activeSelf() : object.activeInHierarchy())) return;
    if (LocomotionController* mover = unit->locomotion.Alive()) Destroy(mover);
}

} // namespace

// The empty span for an unknown background is how SetTowerAttackPositions learns that there is
// nothing to place.
std::span<const TowerSlotOffsets> TowerAttackOffsets(std::string_view backgroundId) {
    if (backgroundId == "10000" || backgroundId == "10002") return kTowerOffsetsA;
    if (backgroundId == "10001") return kTowerOffsetsB;
    return {};
}

ModeScene::ModeScene(BattleSystemManager& manager, const ModeTraits& traits) : traits_(traits) {
    battleSystemMgr = &manager;
}

// ---- Set-up ----

bool ModeScene::InitSceneLinks() {
    // Both failures return before anything is marked or looked up, so OnInit can simply stop; the
    // later set-up steps use the manager and the data without testing them.
    if (battleSystemMgr == nullptr) {
        Log::Error("battle: the mode's scene has no battle manager");
        return false;
    }
    battleSystemData = battleSystemMgr->battleSystemData;
    if (!battleSystemData) {
        Log::Error("battle: no battle data; the mode sets nothing up");
        return false;
    }
    battleSystemData->IsBattling = true;
    battleSceneCtrl = SceneObject::FindObjectOfType<BattleSceneControl>();
    // A missing controller or main camera does not fail the set-up: the handles are left empty and
    // the mode goes on.
    battleSceneObj = battleSceneCtrl ? battleSceneCtrl->sceneObjectHandle() : Handle<SceneObject>();
    Handle<Camera> camera = Camera::main();
    battleSystemMgr->CameraCtrl = camera ? camera->GetComponent<CameraControl>() : Handle<CameraControl>();
    return true;
}

// The order matters: the links come first because all later steps read them, and the idle helpers
// follow the creation of towers and units because they walk the lists those steps fill.
void ModeScene::OnInit() {
    if (!InitSceneLinks()) return;
    CreateMap();
    CreateTD();
    SetUpAfterTowers();
    CreateAutoSkill();
    CreateHeroAndSolider();
    // The player's harem skills go before the enemy's. A side whose skill data is null is passed
    // over even when its trait is on.
    if (traits_.playerHarem && battleSystemData->PlayerSkillData)
        HaremSkill(battleSystemData->PlayerSkillData->HaremSkillList, true);
    if (traits_.enemyHarem && battleSystemData->EnemySkillData)
        HaremSkill(battleSystemData->EnemySkillData->HaremSkillList, false);
    InitTotalActorNum();
    InitPlayerIdleState();
    InitEnemyIdleState();
    InitTDIdleState();
    if (traits_.towerAttackPositions) InitTDAtkPosArr();
    if (traits_.walls) InitTDWall();
}

// Needs the manager and the battle data that InitSceneLinks has checked. It is virtual, so a mode
// can put another skill control in place while OnInit keeps its order.
void ModeScene::CreateAutoSkill() {
    BattleSystemManager& manager = *battleSystemMgr;
    if (traits_.skillControl == ModeTraits::Skills::Dungeon)
        manager.skillControl = std::make_shared<FBSkillControl>();
    else
        manager.skillControl = std::make_shared<SkillControl>();
    manager.playerSkillManager = std::make_shared<SkillManager>(true);
    manager.enemySkillManager = std::make_shared<SkillManager>(false);
    // Comes last, when the control and both schedulers already stand on the manager.
    manager.skillControl->InitJobSkill(battleSystemData->PlayerSkillData, battleSystemData->EnemySkillData);
}

void ModeScene::InitPlayerIdleState() {
    for (const RoleList& group : GroupsOf(playerRoleMap_))
        for (const RoleHandle& role : Snapshot(group))
            JumpToReady(role);
}

void ModeScene::InitEnemyIdleState() {
    for (const RoleList& group : GroupsOf(enemyRoleMap_))
        for (const RoleHandle& role : Snapshot(group))
            JumpToReady(role);
}

void ModeScene::InitTDIdleState() {
    for (const RoleHandle& role : Snapshot(TDRoleCtrls_))
        JumpToReady(role);
}

// Works out world positions once, from where each tower stands now; a tower moved later needs
// another call.
void SetTowerAttackPositions(const RoleList& towers, std::string_view backgroundId) {
    if (!towers || backgroundId.empty()) return;
    const std::span<const TowerSlotOffsets> table = TowerAttackOffsets(backgroundId);
    if (table.empty()) return;
    for (const RoleHandle& role : Snapshot(towers)) {
        RoleControl* tower = role.Alive();
        if (tower == nullptr || !tower->HeroInfo || !tower->HeroInfo->TDProperty) continue;
        const int slot = tower->HeroInfo->TDProperty->Pos;
        // Slots outside the table, such as -1 or 5, are left out before the index is used.
        if (slot < 0 || slot >= static_cast<int>(table.size())) continue;
        const Vector3 p = tower->transform().position();
        // For example, slot 0 on background "10000" with the tower at (10, 5, 0) gives the points
        // (9.36, 3.18, 0) and (10.39, 3.1, 0).
        const TowerSlotOffsets& row = table[static_cast<size_t>(slot)];
        // A fresh list replaces the old one, so a repeated call does not pile up points and a
        // holder of the former list sees no change.
        auto points = std::make_shared<std::vector<Vector3>>();
        for (int i = 0; i < row.count; ++i)
            points->push_back(p + row.points[i]);
        tower->atkPosArr = std::move(points);
    }
}

void ModeScene::InitTDAtkPosArr() {
    if (battleSystemData) SetTowerAttackPositions(TDRoleCtrls_, battleSystemData->BackGroundImg);
}

// ---- Start and play ----

Routine ModeScene::OnStart() {
    // The battle may be closed and its scene dropped while this waits (see BattleScene::OnStart).
    const std::weak_ptr<BattleScene> weak = weak_from_this();
    // A scene that no shared pointer owns has an expired weak pointer from the beginning.
    // Remembering this keeps such a scene from being taken for a closed one after the wait.
    const bool shared = !weak.expired();
    OnMountSkill();
    OnCarrySkill();
    co_await BattleScene::OnStart();
    // Only locals of the coroutine are read here, because `this` may already be destroyed;
    // StartStep would touch its members.
    if (shared && weak.expired()) co_return;
    StartStep();
}

// Each part is tested separately, so a battle without a scheduler or a clock still starts what it
// has.
void ModeScene::StartSchedulersAndClock() {
    if (battleSystemMgr != nullptr) {
        if (battleSystemMgr->playerSkillManager) battleSystemMgr->playerSkillManager->Start();
        if (battleSystemMgr->enemySkillManager) battleSystemMgr->enemySkillManager->Start();
    }
    if (battleSystemData && battleSystemData->BattleTime)
        battleSystemData->BattleTime->StartTime = static_cast<float>(Time::time());
}

// The schedulers and the clock start before the units get their transition out of the ready state.
// The sound trait only moves StartSound to one end or the other, so it runs exactly once.
void ModeScene::OnPlay() {
    if (traits_.soundFirst) StartSound();
    StartSchedulersAndClock();
    BattleNotify::Send(kOpenBattleTimeUi);
    SetPlayerIdleState(FSMStateTranstion::WaitAnimation);
    SetEnemyIdleState(FSMStateTranstion::WaitAnimation);
    SetTDIdleState(FSMStateTranstion::WaitAnimation);
    if (!traits_.soundFirst) StartSound();
}

// ---- End and finish ----

bool ModeScene::WaitBattleEnd() {
    // Tested first, so the battle ends when the player has no groups left, even if towers or
    // enemies remain.
    if (HasNoGroups(playerRoleMap_)) return true;
    // One entry in the tower list keeps the battle going although all enemy groups are gone; the
    // enemy map counts only once the list is null or empty.
    if (TDRoleCtrls_ && !TDRoleCtrls_->empty()) return false;
    return HasNoGroups(enemyRoleMap_);
}

void ModeScene::OnFinish() {
    BaseFinish(DamageMapValue());
}

// The game's hook comes last, so it sees the battle already stopped and silent.
void ModeScene::BaseFinish(const Value& data) {
    BattleScene::OnFinish();
    StopSound();
    FinishThroughHooks(data);
}

// Does not call BattleScene::OnFinish, so whatever a mode needs at its end has to be among these
// steps. The two log callbacks are optional and run on either side of the clock stop.
void ModeScene::OwnFinish(const OwnFinishSteps& steps) {
    for (const RoleMap& map : {playerRoleMap_, enemyRoleMap_})
        for (const RoleList& group : GroupsOf(map))
            for (const RoleHandle& role : Snapshot(group))
                StopMovement(role, steps.activeSelf);
    Time::SetTimeScale(1);
    if (steps.logLine) steps.logLine();
    // Without a battle clock this step is skipped, yet both log lines and the finish hook still
    // run.
    if (battleSystemData && battleSystemData->BattleTime)
        battleSystemData->BattleTime->Finish(static_cast<float>(Time::time()));
    if (steps.clockLogLine) steps.clockLogLine();
    StopSound();
    FinishThroughHooks(steps.data);
}

// ---- The game's hooks ----

IHotBattleScene* ModeScene::Hooks() const {
    // A borrowed pointer: the manager keeps the ownership, so it should be fetched anew for each
    // use, as the callers here do.
    return battleSystemMgr != nullptr ? battleSystemMgr->hotBattleScene.get() : nullptr;
}

Value ModeScene::SelfValue() {
    // The aliasing constructor with an empty owner yields a pointer to this scene with a use count
    // of 0, so it never deletes the scene and does not keep it alive either.
    std::shared_ptr<BattleScene> self = weak_from_this().lock();
    // A scene that no shared pointer owns (made on the stack) is passed without ownership.
    if (!self) self = std::shared_ptr<BattleScene>(std::shared_ptr<BattleScene>(), this);
    return ToValue(self);
}

Value ModeScene::DamageMapValue() const {
    return ToValue(HeroBattleDamageMap);
}

// The callback may run inside the hook's OnStart or at any later time, so isStart can already be
// true when this returns.
void ModeScene::StartThroughHooks() {
    const std::weak_ptr<BattleScene> weak = weak_from_this();
    const bool shared = !weak.expired();
    // It holds the scene weakly, so a game that keeps the callback does not keep a closed battle
    // alive.
    std::function<void()> ready = [this, weak, shared] {
        if (shared && weak.expired()) return; // answered after the battle was closed
        isStart = true;
    };
    IHotBattleScene* hooks = Hooks();
    // With no hooks there is nobody to answer the callback; run it here so that the battle can leave Ready.
    if (hooks == nullptr) return ready();
    hooks->OnStart(SelfValue(), ToValue(ready));
}

void ModeScene::FinishThroughHooks(const Value& data) {
    if (IHotBattleScene* hooks = Hooks()) hooks->OnFinish(SelfValue(), data);
}

} // namespace garrison
