// TeamCopyBattleScene: the team copy's batches, their enemy job skills and the team fight's tilt.

#include "battle/modes/team_copy_battle_scene.h"

#include "battle/core/battle_notify.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/skills/skill_control.h"
#include "battle/skills/skill_manager.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "scripthost/script_host_manager.h"

#include <array>

namespace garrison {

namespace {

constexpr const char* kPlotMediator = "PlotMediator";

} // namespace

const ModeTraits TeamCopyBattleScene::kTraits{
    .skillControl = ModeTraits::Skills::Standard, // the team skill control: CreateAutoSkill makes it
    .playerHarem = false,
    .enemyHarem = false,
    .towerAttackPositions = false,
    .walls = true,
    .soundFirst = false,
};

TeamCopyBattleScene::TeamCopyBattleScene(BattleSystemManager& manager) : WaveBattleScene(manager, kTraits) {}

SceneRef TeamCopyBattleScene::Create(BattleSystemManager& manager) {
    return std::make_shared<TeamCopyBattleScene>(manager);
}

void TeamCopyBattleScene::CreateAutoSkill() {
    BattleSystemManager& manager = *battleSystemMgr;
    manager.skillControl = std::make_shared<TeamSkillControl>();
    manager.playerSkillManager = std::make_shared<SkillManager>(true);
    manager.enemySkillManager = std::make_shared<SkillManager>(false);
    // The enemy side is null because its job skills change with the batch; the next call fills in
    // those of batch 0.
    manager.skillControl->InitJobSkill(battleSystemData->PlayerSkillData, nullptr);
    RefreshEnemyAutoSkill(0);
}

// The base start only: the team copy triggers no mount or carry skills.
Routine TeamCopyBattleScene::OnStart() {
    return BattleScene::OnStart();
}

void TeamCopyBattleScene::OnPlay() {
    ModeScene::OnPlay();
    // The play step may have ended the battle already; the plot must then not be started.
    if (Over()) return;
    auto steps = std::array{
        InvokeStack{"RetrieveMediator", InvokeType::Method, Params({Value::Text(kPlotMediator)}), nullptr},
        InvokeStack{"Plot_TeamCopy", InvokeType::Method, Params({Value(true), Value(2), Value()}), nullptr},
    };
    BattleNotify::OnFacade(steps);
}

// The waves are ended before the base finish. The hook receives an empty value here, not the
// damage totals the frame would pass.
void TeamCopyBattleScene::OnFinish() {
    EndWaves();
    BaseFinish(Value());
}

// Missing team data counts as done, which spares NextWave a null test. With TeamNum 3, the batches
// 0, 1 and 2 are still due and a curTeamNum of 3 ends the waves.
bool TeamCopyBattleScene::WavesDone() const {
    const auto& team = battleSystemData ? battleSystemData->TeamData : nullptr;
    return !team || team->curTeamNum >= team->TeamNum;
}

// Needs team data, so WavesDone must have answered false first.
void TeamCopyBattleScene::NextWave() {
    // A counted copy, so the record outlives the spawning even if the battle is closed meanwhile.
    const std::shared_ptr<TeamData> team = battleSystemData->TeamData;
    // WaveEntries may set this; if it stays negative, the enemy keeps its present skills.
    int key = -1;
    SpawnWave(WaveEntries(team->curTeamNum, key));
    if (Over()) return; // closed by the game while the first group came in
    if (key >= 0) RefreshEnemyAutoSkill(key);
    ResetPlayerAutoSkillState();
    // Counted up only after the spawn, so curTeamNum is the index of the batch while it comes in
    // and the number of batches started afterwards.
    team->curTeamNum += 1;
    // The team fight's verdict tilts the units on the field now, again at every batch start.
    if (team->NetWorkWinFailState == BattleWinFailState::IsTeamFail)
        BattleFailAttributeEvent();
    else if (team->NetWorkWinFailState == BattleWinFailState::IsTeamWin)
        BattleWinAttributeEvent();
}

void TeamCopyBattleScene::RefreshEnemyAutoSkill(int index) {
    const std::shared_ptr<ActorSkillData> skills = battleSystemData ? battleSystemData->EnemySkillData : nullptr;
    if (!skills || !skills->TeamSkillMap || skills->TeamSkillMap->empty()) return;
    // An index past the last batch is no error and changes nothing. With keys 1, 2 and 3, index 3
    // returns here, while index 0 passes and is logged below as missing.
    if (index >= static_cast<int>(skills->TeamSkillMap->size())) return;
    auto found = skills->TeamSkillMap->find(index);
    if (found == skills->TeamSkillMap->end()) {
        Log::Error("team copy: the enemy's team skills are not numbered 0 to {}: batch {} keeps the skills it has",
                   skills->TeamSkillMap->size() - 1, index);
        return;
    }
    if (battleSystemMgr == nullptr) return;
    // The old batch's entries are cleared and the scheduler is stopped before the new skills are
    // registered, so the two batches do not mix.
    if (const std::shared_ptr<SkillManager>& enemy = battleSystemMgr->enemySkillManager) {
        enemy->Clears();
        enemy->Stop();
    }
    // The enemy's own list is refilled in place, because InitJobSkill below receives the whole
    // record; the batch is copied, so TeamSkillMap stays as it was.
    if (!skills->JobSkillList)
        skills->JobSkillList = std::make_shared<std::vector<SkillRecord>>();
    else
        skills->JobSkillList->clear();
    if (const SkillList& batch = found->second)
        skills->JobSkillList->insert(skills->JobSkillList->end(), batch->begin(), batch->end());
    // Null for the player's side: only the enemy's skills change with a batch.
    if (battleSystemMgr->skillControl) battleSystemMgr->skillControl->InitJobSkill(nullptr, skills);
}

GARRISON_REFLECT_NAMED(TeamCopyBattleScene, "BattleSystemMachine::TeamCopyBattleScene") {
    ReflectWaveFrame(r);
    r.Method("RefreshEnemyAutoSkill", &TeamCopyBattleScene::RefreshEnemyAutoSkill);
}

} // namespace garrison
