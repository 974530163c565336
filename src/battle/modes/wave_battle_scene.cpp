// WaveBattleScene: the wave end rule, the scheduling of the next wave, the spawn routine and the skill restart
// that the army-group copy and the team copy share.

#include "battle/modes/wave_battle_scene.h"

#include "battle/core/battle_notify.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/camera_control.h"
#include "battle/core/role_lists.h"
#include "battle/core/role_spawn.h"
#include "battle/core/unpause.h"
#include "battle/skills/skill_manager.h"
#include "battle/units/role_control.h"
#include "common/enum_coroutine.h"
#include "common/tool.h"
#include "common/transform_helper.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"

#include <vector>

namespace garrison {

namespace {

constexpr const char* kEnemyPoints = "EnemyPoints";
constexpr const char* kUpdateTopUi = "UPDATE_TOP_UI";

std::vector<RoleList> GroupsOf(const RoleMap& map) {
    std::vector<RoleList> groups;
    if (!map) return groups;
    for (const auto& entry : *map)
        if (entry.second) groups.push_back(entry.second);
    return groups;
}

void JumpToIdle(const RoleHandle& role) {
    RoleControl* unit = role.Alive();
    if (unit != nullptr && unit->stateMachine) unit->stateMachine->SetCurrentFSMState(FSMStateID::IdleState);
}

// Sets the time scale back to 1 when a spawn ends before its last step: stopped with the battle, its spawner
// destroyed, or a failure raised inside it. A spawn that runs to its end sets it there itself.
class TimeScaleRestore {
public:
    TimeScaleRestore() = default;
    TimeScaleRestore(const TimeScaleRestore&) = delete;
    TimeScaleRestore& operator=(const TimeScaleRestore&) = delete;
    ~TimeScaleRestore() {
        if (armed_) Time::SetTimeScale(1);
    }
    void Done() { armed_ = false; }

private:
    bool armed_ = true;
};

} // namespace

WaveBattleScene::WaveBattleScene(BattleSystemManager& manager, const ModeTraits& traits) : ModeScene(manager, traits) {}

// ---- The end rule and the next wave ----

bool WaveBattleScene::WaitBattleEnd() {
    if (!playerRoleMap_ || playerRoleMap_->empty()) return true;
    if (TDRoleCtrls_ && !TDRoleCtrls_->empty()) return false;
    if (enemyRoleMap_ && !enemyRoleMap_->empty()) return false;
    return CheckTeamNextBatch();
}

bool WaveBattleScene::CheckTeamNextBatch() {
    if (WavesDone()) return true;
    if (isCreateNext || finished_) return false;
    isCreateNext = true;
    if (battleSystemMgr != nullptr) {
        if (CameraControl* camera = battleSystemMgr->CameraCtrl.Alive())
            Tweens::LocalMove(camera->transform(), kCameraWavePosition, kCameraMoveSeconds)->SetUpdate(true);
    }
    nextWaveCall_ = Later(kNextWaveDelay, &WaveBattleScene::ResetNextBatchEnemy);
    return false;
}

void WaveBattleScene::ResetNextBatchEnemy() {
    if (!finished_ && !WavesDone()) NextWave();
    isCreateNext = false;
}

ActorList WaveBattleScene::WaveEntries(int counter, int& key) const {
    key = -1;
    const auto& waves = battleSystemData ? battleSystemData->EnemyActorProperty : nullptr;
    if (!waves || waves->empty()) {
        Log::Error("wave battle: the enemy has no waves; wave {} is empty", counter);
        return std::make_shared<std::vector<std::shared_ptr<ActorProperty>>>();
    }
    key = counter % static_cast<int>(waves->size());
    auto found = waves->find(key);
    if (found == waves->end() || !found->second) {
        Log::Error("wave battle: the enemy's waves are not numbered 0 to {}: wave {} is missing and stays empty",
                   waves->size() - 1, key);
        return std::make_shared<std::vector<std::shared_ptr<ActorProperty>>>();
    }
    return found->second;
}

void WaveBattleScene::SpawnWave(ActorList entries) {
    Handle<SceneObject> holder =
        battleSceneObj ? TransformHelper::FindChild(&battleSceneObj->transform(), kEnemyPoints) : nullptr;
    Handle<RoleSpawn> spawn = holder ? holder->GetComponent<RoleSpawn>() : nullptr;
    if (!spawn && holder) spawn = holder->AddComponent<RoleSpawn>();
    Behaviour* host = spawn.Alive();
    if (host == nullptr) {
        // Nothing can be spawned; the wave still runs its course, empty, so that the battle moves on.
        Log::Error("wave battle: the battle scene has no \"{}\"; the wave is empty", kEnemyPoints);
        entries = nullptr;
        host = &EnumCoroutine::Instance();
    }
    spawn_ = host->StartRoutine(InitNextActor(std::move(entries)));
}

// ---- The spawn routine ----

Routine WaveBattleScene::InitNextActor(ActorList list) {
    // The battle may finish, or be closed and its scene dropped, during the waits.
    const std::weak_ptr<BattleScene> weak = weak_from_this();
    const bool shared = !weak.expired();
    TimeScaleRestore restore;
    Time::SetTimeScale(0);
    const std::vector<std::shared_ptr<ActorProperty>> entries =
        list ? *list : std::vector<std::shared_ptr<ActorProperty>>{};

    // The list objects stay the same for the whole battle: the manager keeps the first it was given.
    if (enemyRoleMap_)
        enemyRoleMap_->clear();
    else
        enemyRoleMap_ = std::make_shared<OrderedMap<int, RoleList>>();
    if (enemyHeroRoles_)
        enemyHeroRoles_->clear();
    else
        enemyHeroRoles_ = std::make_shared<std::vector<RoleHandle>>();
    if (!enemyRoles_) enemyRoles_ = std::make_shared<std::vector<RoleHandle>>();

    Handle<SceneObject> holder =
        battleSceneObj ? TransformHelper::FindChild(&battleSceneObj->transform(), kEnemyPoints) : nullptr;
    const Handle<RoleSpawn> spawn = holder ? holder->GetComponent<RoleSpawn>() : nullptr;
    std::vector<Handle<UnPauseSpriteAnimator>> animators;
    for (const std::shared_ptr<ActorProperty>& entry : entries) {
        RoleSpawn* spawner = spawn.Alive();
        if (spawner == nullptr) break;
        RoleHandle hero = spawner->InitHeroActor(entry);
        if (!hero) continue;
        enemyHeroRoles_->push_back(hero);
        RoleList group = spawner->InitSoliderActor(entry, hero);
        if (!group) continue;
        group->insert(group->begin(), hero);
        const int key = hero->HeroInfo ? hero->HeroInfo->Group : entry->Group;
        auto found = enemyRoleMap_->find(key);
        if (found != enemyRoleMap_->end() && found->second) {
            // A second entry of one group number joins that group, so that every unit stays a target.
            Log::Warning("wave battle: enemy group {} is given twice in one wave; its units join that group", key);
            found->second->insert(found->second->end(), group->begin(), group->end());
        } else {
            (*enemyRoleMap_)[key] = group;
        }
        enemyRoles_->insert(enemyRoles_->end(), group->begin(), group->end());
        for (const RoleHandle& role : *group)
            if (RoleControl* unit = role.Alive())
                animators.push_back(unit->sceneObject().AddComponent<UnPauseSpriteAnimator>());

        co_await Tool::WaitForRealSeconds(kGroupSpawnSeconds);
        if (Gone(weak, shared) || Over()) co_return;
    }

    for (const Handle<UnPauseSpriteAnimator>& animator : animators) {
        if (UnPauseSpriteAnimator* alive = animator.Alive()) {
            alive->SetEnabled(false);
            DestroyImmediate(alive);
        }
    }
    int count = 0;
    for (const RoleList& group : GroupsOf(enemyRoleMap_)) {
        for (const RoleHandle& role : Snapshot(group)) {
            ++count;
            JumpToIdle(role);
        }
    }
    if (battleSystemData) {
        battleSystemData->TotalActorCount.EnemyCount = static_cast<float>(count);
        battleSystemData->TotalActorCount.CurEnemyCount = static_cast<float>(count);
    }
    BattleNotify::Send(kUpdateTopUi);
    if (Gone(weak, shared) || Over()) co_return; // the game may close the battle on the notification
    for (const RoleList& group : GroupsOf(playerRoleMap_)) {
        for (const RoleHandle& role : Snapshot(group)) {
            RoleControl* unit = role.Alive();
            if (unit != nullptr && !unit->isDied) JumpToIdle(role);
        }
    }
    restore.Done();
    Time::SetTimeScale(1);
}

// ---- Skills ----

void WaveBattleScene::ResetPlayerAutoSkillState() {
    if (battleSystemMgr != nullptr && battleSystemMgr->playerSkillManager) battleSystemMgr->playerSkillManager->Start();
    enemySkillsCall_ = Later(kEnemySkillsDelay, &WaveBattleScene::StartEnemySkills);
}

void WaveBattleScene::StartEnemySkills() {
    if (battleSystemMgr != nullptr && battleSystemMgr->enemySkillManager) battleSystemMgr->enemySkillManager->Start();
}

// ---- The finish ----

void WaveBattleScene::EndWaves() {
    finished_ = true;
    for (Tween::Ptr* call : {&nextWaveCall_, &enemySkillsCall_}) {
        if (*call) (*call)->Kill();
        *call = nullptr;
    }
    if (spawn_) Routines::Stop(spawn_);
    spawn_ = nullptr;
}

Tween::Ptr WaveBattleScene::Later(float seconds, void (WaveBattleScene::*step)()) {
    const std::weak_ptr<BattleScene> weak = weak_from_this();
    const bool shared = !weak.expired();
    return Tweens::DelayedCall(seconds, [this, weak, shared, step] {
        // Hold the scene through the step: the game may close the battle inside it.
        const std::shared_ptr<BattleScene> keep = weak.lock();
        if (Gone(weak, shared) || Over()) return;
        (this->*step)();
    });
}

bool WaveBattleScene::Gone(const std::weak_ptr<BattleScene>& weak, bool shared) {
    return shared && weak.expired();
}

bool WaveBattleScene::Over() const {
    return finished_ || battleSystemMgr == nullptr; // finished, or torn down by the close
}

} // namespace garrison
