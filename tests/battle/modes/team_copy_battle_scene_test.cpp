// The team copy: its skill set-up and per-batch enemy skills, the batch keys, the team fight's tilt at every
// batch start, and the finish hook, also when the game closes the battle from inside it.

#include "../core/skill_records.h"
#include "battle/core/battle_scene_control.h"
#include "battle/core/battle_system_control.h"
#include "battle/modes/mode_catalog.h"
#include "battle/modes/team_copy_battle_scene.h"
#include "battle/skills/skill_control.h"
#include "battle/skills/skill_manager.h"
#include "engine/reflect.h"
#include "wave_fixture.h"

namespace garrison {
namespace {

using testing::Skill;

// Makes a new list on every call, with one record per id in the order given, so two batches built
// from the same ids still hold separate lists.
SkillList Skills(std::vector<int> ids) {
    auto list = std::make_shared<std::vector<SkillRecord>>();
    for (int id : ids)
        list->push_back(Skill(id));
    return list;
}

// A null list reads as an empty one, so a failed comparison prints the ids instead of crashing; it
// also means these checks cannot tell a null list from an empty one.
std::vector<int> IdsOf(const SkillList& list) {
    std::vector<int> ids;
    if (list)
        for (const SkillRecord& skill : *list)
            ids.push_back(skill->Id);
    return ids;
}

// Adds the team copy's own input to the wave fixture. Each test fills data through Wave, Batches
// and TeamSkills before it calls Start, because the set-up already reads the first batch's skills
// from there.
class TeamCopyModeTest : public testing::WaveTest<TeamCopyBattleScene> {
protected:
    // Replaces the whole TeamData, so values of an earlier call are lost. curTeamNum is the number
    // the next batch will use: with 1, that batch takes wave 1 and skill key 1 and leaves the
    // counter at 2.
    void Batches(int teamNum, int curTeamNum = 0, BattleWinFailState verdict = BattleWinFailState::Null) {
        data->TeamData = std::make_shared<TeamData>();
        data->TeamData->TeamNum = teamNum;
        data->TeamData->curTeamNum = curTeamNum;
        data->TeamData->NetWorkWinFailState = verdict;
    }
    // The key is the batch number, and gaps between keys are allowed. Only the map is filled here;
    // the JobSkillList that the tests read afterwards is put there by the scene.
    void TeamSkills(std::vector<std::pair<int, std::vector<int>>> batches) {
        data->EnemySkillData = std::make_shared<ActorSkillData>();
        data->EnemySkillData->TeamSkillMap = std::make_shared<OrderedMap<int, SkillList>>();
        for (auto& [key, ids] : batches)
            (*data->EnemySkillData->TeamSkillMap)[key] = Skills(ids);
    }
    // How many skills the enemy's scheduler holds.
    static size_t EnemyRegistered() {
        // Needs the manager and both of its lists to exist, so the tests call this after Start.
        const SkillManager& enemy = *Manager().enemySkillManager;
        // Skills sit either in the flat list or in one of the groups. Adding both up keeps the
        // count independent of where a skill was filed.
        size_t count = enemy.otherListSkill->size();
        for (const auto& group : *enemy.listSkill)
            count += group ? group->size() : 0;
        return count;
    }
};

TEST_F(TeamCopyModeTest, TheCatalogMakesTheSceneWithItsReflectedMembers) {
    const ModeRow* row = FindMode(BattleType::Team);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->create, nullptr);
    // The row's factory returns a more general pointer, so the cast is what proves which scene it
    // made.
    EXPECT_TRUE(std::dynamic_pointer_cast<TeamCopyBattleScene>(row->create(Manager())));
    const TypeInfo* type = TypeInfo::Find(typeid(TeamCopyBattleScene));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->FullName(), "BattleSystemMachine.TeamCopyBattleScene");
    // The lookups pin both sides of the reflected surface: names that must be found and, for
    // isStart and WinFun, names that must not be.
    EXPECT_NE(type->FindField("isCreateNext"), nullptr);
    EXPECT_EQ(type->FindField("isStart"), nullptr) << "the team copy is ready at once and keeps no flag";
    EXPECT_NE(type->FindMethod("RefreshEnemyAutoSkill", 1), nullptr);
    EXPECT_NE(type->FindMethod("CheckTeamNextBatch", 0), nullptr);
    EXPECT_EQ(type->FindMethod("WinFun", 0), nullptr);
}

TEST_F(TeamCopyModeTest, TheSetUpTakesTheTeamSkillControlAndTheFirstBatchsEnemySkills) {
    Wave(0, {Enemy(0, 500)});
    Batches(2);
    TeamSkills({{0, {11, 12}}, {1, {21}}});
    Start(BattleType::Team);
    EXPECT_TRUE(std::dynamic_pointer_cast<TeamSkillControl>(Manager().skillControl));
    EXPECT_EQ(IdsOf(data->EnemySkillData->JobSkillList), (std::vector<int>{11, 12}));
    // Two skills come from key 0; a count of three would mean that key 1's skill 21 had been
    // registered too early.
    EXPECT_EQ(EnemyRegistered(), 2u);
    EXPECT_TRUE(scene->WaitBattleStart()) << "ready at once";
}

TEST_F(TeamCopyModeTest, ABatchTakesItsWaveAndSkillsByTheBatchNumberThenCountsOn) {
    Wave(0, {Enemy(0, 500)});
    Wave(1, {Enemy(1, 501)});
    Wave(2, {Enemy(2, 502)});
    // The counter starts at 1, so waves 0 and 2 and keys 0 and 2 are there to expose a batch that
    // reads the wrong number.
    Batches(3, 1);
    TeamSkills({{0, {11}}, {1, {21, 22}}, {2, {31}}});
    Start(BattleType::Team);
    ClearWave();
    // The call does more than answer: while a batch remains it returns false and queues that
    // batch, which comes in after kNextWaveDelay.
    EXPECT_FALSE(scene->WaitBattleEnd());
    Run(WaveBattleScene::kNextWaveDelay);
    EXPECT_EQ(EnemyHeroIds(), (std::vector<int>{501}));
    // Wave and skills were both chosen with 1, and only then did the number go up; counting first
    // would have brought hero 502 and skill 31.
    EXPECT_EQ(data->TeamData->curTeamNum, 2);
    EXPECT_EQ(IdsOf(data->EnemySkillData->JobSkillList), (std::vector<int>{21, 22}));
    // The batch replaces the registered skills: set-up had taken 11 from key 0, and keeping it
    // would give three.
    EXPECT_EQ(EnemyRegistered(), 2u);
    EXPECT_FALSE(Manager().enemySkillManager->updateCoroutine) << "stopped until the skill restart starts it";
    // The restart comes only after the group has spawned and the skill delay has passed, so both
    // times have to run out.
    Run(WaveBattleScene::kGroupSpawnSeconds + WaveBattleScene::kEnemySkillsDelay);
    EXPECT_TRUE(Manager().enemySkillManager->updateCoroutine);
}

TEST_F(TeamCopyModeTest, ABatchWithoutItsOwnSkillsKeepsThoseOfTheBatchBefore) {
    struct Row {
        const char* name;
        std::vector<std::pair<int, std::vector<int>>> skills;
        bool logged;
    };
    // Batch 1 finds no skills in either row. With one entry in the map, 1 is past the end and
    // nothing is logged; with keys 0 and 2 there are two entries, 1 lies within that count but has
    // no key, and this is logged.
    const Row rows[] = {
        {"past the end of the map", {{0, {11}}}, false},
        {"a gap in the keys", {{0, {11}}, {2, {31}}}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row builds its own battle, so counters, skills and units of the previous row cannot
        // leak into it.
        SetUp();
        Wave(0, {Enemy(0, 500)});
        Wave(1, {Enemy(1, 501)});
        Batches(2, 1);
        TeamSkills(row.skills);
        Start(BattleType::Team);
        // Started by hand so that a routine is running when the batch comes; otherwise the later
        // check that it was never stopped would prove nothing.
        Manager().enemySkillManager->Start();
        testing::LogCapture log;
        ClearWave();
        scene->WaitBattleEnd();
        Run(WaveBattleScene::kNextWaveDelay);
        EXPECT_EQ(EnemyHeroIds(), (std::vector<int>{501}));
        EXPECT_EQ(IdsOf(data->EnemySkillData->JobSkillList), (std::vector<int>{11}));
        EXPECT_EQ(EnemyRegistered(), 1u);
        EXPECT_TRUE(Manager().enemySkillManager->updateCoroutine) << "never stopped";
        EXPECT_EQ(log.Contains("batch 1 keeps the skills it has"), row.logged);
        TearDown();
    }
    // The last row has already torn its battle down, and the framework calls TearDown once more
    // after the body, so a fixture has to be standing again.
    SetUp();
}

TEST_F(TeamCopyModeTest, TheTeamFightsVerdictTiltsTheUnitsOnTheFieldAtEveryBatchStart) {
    struct Row {
        BattleWinFailState verdict;
        float player, enemy; // the factor per batch start
    };
    const Row rows[] = {
        {BattleWinFailState::IsTeamFail, 0.5f, 1.5f},
        {BattleWinFailState::IsTeamWin, 1.8f, 0.2f},
        {BattleWinFailState::Null, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.verdict));
        SetUp();
        // Changes the entry in place and hands the same pointer back, so the call can wrap an
        // entry where it is filed.
        auto strong = [](std::shared_ptr<ActorProperty> entry) {
            entry->HeroProperty->Attack = 100;
            entry->HeroProperty->Def = 40;
            return entry;
        };
        data->PlayerActorProperty = Entries({strong(testing::SpawnScene::Group(true, 0, 1, 1, 0))});
        Wave(0, {strong(Enemy(0, 500, 0))});
        Wave(1, {strong(Enemy(1, 501, 0))});
        Wave(2, {strong(Enemy(2, 502, 0))});
        // Number 1 of 3 leaves exactly two batches, waves 1 and 2, to match the two rounds of the
        // loop below.
        Batches(3, 1, row.verdict);
        Start(BattleType::Team);
        // Taken once, because this unit lives through both batches; the enemy has to be looked up
        // again in each round, since every batch brings new units.
        const RoleHandle hero = scene->playerHeroRoles()->front();
        std::vector<float> enemyAttack;
        for (int batch = 0; batch < 2; ++batch) {
            ClearWave();
            scene->WaitBattleEnd();
            RunWave(1);
            enemyAttack.push_back(scene->enemyHeroRoles()->front()->HeroInfo->HeroProperty->Attack);
        }
        // One factor for each of the two batches and none for the set-up's own wave. After a lost
        // team fight 0.5 * 0.5 = 0.25 turns Attack 100 into 25 and Def 40 into 10; after a won one
        // 1.8 * 1.8 = 3.24 gives 324 and 129.6.
        const float playerFactor = row.player * row.player;
        EXPECT_NEAR(hero->HeroInfo->HeroProperty->Attack, 100 * playerFactor, 1e-3f) << "compounded over two batches";
        EXPECT_NEAR(hero->HeroInfo->HeroProperty->Def, 40 * playerFactor, 1e-3f);
        ASSERT_EQ(enemyAttack.size(), 2u);
        for (float attack : enemyAttack)
            EXPECT_NEAR(attack, 100 * row.enemy, 1e-3f) << "each batch's units are tilted once, at their own start";
        TearDown();
    }
    SetUp();
}

TEST_F(TeamCopyModeTest, TheBattlePlaysAtOnceWithoutTheCarrySkillShow) {
    Wave(0, {Enemy(0, 500)});
    Batches(1);
    Start(BattleType::Team);
    EXPECT_TRUE(scene->onStart) << "no carry-skill show was started";
    // The driver is added only now, so the flag checked above was set by the set-up itself and not
    // by a frame.
    battleObject->AddComponent<BattleSystemControl>();
    Frames(4); // the driver steps the scene every second frame; the tween has no facade and runs at once
    auto state = control->GetFSMMachine()->GetCurrentState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->ID(), FSMStateID::PlayingState);
}

TEST_F(TeamCopyModeTest, TheFinishHandsTheSceneAndNoDataToTheHooksWhenThereAreAny) {
    Wave(0, {Enemy(0, 500)});
    Batches(1);
    Start(BattleType::Team);
    scene->OnFinish(); // no hooks: nothing to call
    EXPECT_EQ(Time::timeScale(), 1);

    auto hooks = std::make_shared<testing::RecordingHooks>();
    Manager().hotBattleScene = hooks;
    scene->OnFinish();
    // Just one entry: the finish before the hooks were set is not delivered to them later.
    ASSERT_EQ(hooks->calls, (std::vector<std::string>{"OnFinish"}));
    EXPECT_EQ(hooks->finishScene.Ptr(), scene.get());
    EXPECT_TRUE(hooks->finishData.IsNothing());
}

TEST_F(TeamCopyModeTest, TheGameMayCloseTheBattleFromInsideTheFinishHook) {
    Wave(0, {Enemy(0, 500)});
    Wave(1, {Enemy(1, 501)});
    Batches(2);
    Start(BattleType::Team);
    auto hooks = std::make_shared<testing::RecordingHooks>();
    // The close runs while the scene is still inside its own finish, so whatever follows the hook
    // there has to cope with a closed battle.
    hooks->insideFinish = [] { BattleSystemManager::Instance().OnClose(); };
    Manager().hotBattleScene = hooks;
    ClearWave();
    scene->WaitBattleEnd(); // a batch is pending
    // Drops the test's own reference, so that the fixture does not keep the scene alive through
    // the close.
    scene.reset();
    // Entering the end state runs the finish, the hook and the close, all within this one call.
    control->GetFSMMachine()->SetCurrentFSMState(FSMStateID::EndState);
    EXPECT_EQ(hooks->calls, (std::vector<std::string>{"OnFinish"}));
    EXPECT_EQ(BattleSystemManager::Current(), nullptr) << "closed";
    EXPECT_FALSE(data->IsBattling);
    // Runs past the moment at which the queued batch would have come in; had it started, the
    // counter would read 1.
    Run(WaveBattleScene::kNextWaveDelay + 1);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(data->TeamData->curTeamNum, 0) << "the pending batch never starts";
}

TEST_F(TeamCopyModeTest, TheBattleClosesInEachOfItsStatesWhileABatchIsOnItsWayAndInsideTheFinishHook) {
    for (CloseAt at : {CloseAt::InReady, CloseAt::InPlaying, CloseAt::WhileAWaveIsPending, CloseAt::WhileAWaveComesIn,
                       CloseAt::InEnd, CloseAt::InsideFinishHook}) {
        // The leading colons pick the test framework's namespace, since a plain testing inside
        // garrison names the project's own helpers.
        SCOPED_TRACE(::testing::Message() << "close " << static_cast<int>(at));
        SetUp();
        // Two batches, so that one can still be pending or coming in at the close points that need
        // it.
        Batches(2);
        CloseAndRunOn(
            BattleType::Team, at, [this] { return data->TeamData->curTeamNum; }, 1);
        TearDown();
    }
    SetUp();
}

} // namespace
} // namespace garrison
