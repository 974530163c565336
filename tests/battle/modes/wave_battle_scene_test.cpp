// The wave frame on the army-group copy: the end rule, the scheduling of the next wave, the spawn routine at
// time scale 0, and what happens to a wave that is pending when the battle finishes or closes.

#include "battle/core/unpause.h"
#include "battle/modes/ag_copy_battle_scene.h"
#include "battle/skills/skill_manager.h"
#include "battle/units/steering.h"
#include "common/transform_helper.h"
#include "engine/tween/tweens.h"
#include "wave_fixture.h"

namespace garrison {
namespace {

// Runs the wave rules on the army-group mode. Each test lays its waves with Wave, starts the mode,
// empties the field with ClearWave and then polls WaitBattleEnd by hand, since no driver asks for
// it.
class WaveFrameTest : public testing::WaveTest<AGCopyBattleScene> {
protected:
    // Round numbers start at 0 and maxRound is the last one to be played: with CurRound 0 and
    // MaxRound 1, one more wave follows the first. The round data goes into data before Start,
    // which hands data to the manager and starts the mode.
    void StartRounds(int maxRound, int curRound = 0) {
        data->AGCopyData = std::make_shared<AGCopyBattleData>();
        data->AGCopyData->MaxRound = maxRound;
        data->AGCopyData->CurRound = curRound;
        Start(BattleType::AGCopy);
    }
};

TEST_F(WaveFrameTest, TheEndRuleWaitsForTowersAndEnemyGroupsThenAsksForTheNextWave) {
    Wave(0, {Enemy(0, 500)});
    Wave(1, {Enemy(0, 501)});
    StartRounds(1);
    EXPECT_FALSE(scene->WaitBattleEnd()) << "an enemy group is left";

    ClearWave();
    // A player's unit stands in for the tower. The field is already clear of enemies here, so the
    // tower alone holds back both the end and the next wave.
    scene->SetTDRoleCtrls(std::make_shared<std::vector<RoleHandle>>(1, scene->playerRoles()->front()));
    EXPECT_FALSE(scene->WaitBattleEnd()) << "a tower stands";
    EXPECT_FALSE(scene->isCreateNext) << "no wave while a tower stands";

    scene->SetTDRoleCtrls(std::make_shared<std::vector<RoleHandle>>());
    EXPECT_FALSE(scene->WaitBattleEnd());
    EXPECT_TRUE(scene->isCreateNext) << "the next round is scheduled";

    // A wave is already scheduled at this point, so these polls also show that losing every player
    // group ends the battle while a wave is pending. An empty map and a null one count alike. The
    // real map is kept and put back afterwards.
    auto players = scene->playerRoleMap();
    scene->SetplayerRoleMap(std::make_shared<OrderedMap<int, RoleList>>());
    EXPECT_TRUE(scene->WaitBattleEnd()) << "the player has no group left";
    scene->SetplayerRoleMap(nullptr);
    EXPECT_TRUE(scene->WaitBattleEnd());
    scene->SetplayerRoleMap(players);
}

// CurRound equals MaxRound from the start, so clearing the field leaves no round to schedule. The
// 3 s run is longer than the 2 s wave delay, so a wave or camera move set off by mistake would
// show in CurRound or in the camera's distance from the wave position.
TEST_F(WaveFrameTest, ALastRoundClearedEndsTheBattleAtOnceWithoutMovingTheCamera) {
    Wave(0, {Enemy(0, 500)});
    StartRounds(2, 2);
    ClearWave();
    EXPECT_TRUE(scene->WaitBattleEnd());
    EXPECT_FALSE(scene->isCreateNext);
    EXPECT_EQ(Tweens::TotalActiveTweens(), 0) << "no camera move, no delayed call";
    Run(3);
    EXPECT_GT(math::Magnitude(camera->transform().localPosition() - WaveBattleScene::kCameraWavePosition), 1);
    EXPECT_EQ(data->AGCopyData->CurRound, 2);
}

// Follows one wave from the first poll to its end. The delay runs on game time, while the spawn
// has to run on real time because it holds the time scale at 0.
TEST_F(WaveFrameTest, ManyPollsScheduleOneWaveThatSpawnsGroupByGroupAtTimeScaleZero) {
    Wave(0, {Enemy(0, 500)});
    Wave(1, {Enemy(2, 601, 2), Enemy(5, 602, 1)});
    StartRounds(3);
    ClearWave();
    testing::LogCapture log;
    Time::SetTimeScale(2); // the battle speed before the wave
    // 20 polls with 2 frames each make 40 frames of 1/45 s, or 0.89 s of real time and 1.78 s of
    // game time at speed 2. The first poll schedules the wave; the other 19 must neither add
    // another nor restart the delay.
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(scene->WaitBattleEnd());
        Frames(2);
    }
    EXPECT_TRUE(scene->isCreateNext);
    EXPECT_EQ(data->AGCopyData->CurRound, 0) << "the round waits 2 s of game time";

    // The delay counts game time: at speed 2 it is over after 1 s of real time (0.89 s have passed).
    Run(0.3f);
    // Run(0.3) adds 15 frames, so 55 frames or 1.22 s have passed. The delay ended at 1 s, and the
    // second group, due 0.7 s after the first, is not in yet.
    EXPECT_EQ(data->AGCopyData->CurRound, 1) << "one round, however often the rule was asked";
    EXPECT_FALSE(scene->isCreateNext);
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(EnemyHeroIds(), (std::vector<int>{601})) << "the first group is in at once";
    ASSERT_EQ(scene->enemyRoleMap()->size(), 1u);
    EXPECT_EQ(scene->enemyRoleMap()->at(2)->size(), 3u) << "hero first, then its soldiers";
    EXPECT_FALSE(scene->WaitBattleEnd()) << "the polls go on while the wave comes in";

    Run(WaveBattleScene::kGroupSpawnSeconds);
    EXPECT_EQ(EnemyHeroIds(), (std::vector<int>{601, 602}));
    EXPECT_EQ(Time::timeScale(), 0) << "the wait follows the last group too";
    Run(WaveBattleScene::kGroupSpawnSeconds);
    EXPECT_EQ(Time::timeScale(), 1) << "back to 1, not to the battle speed";
    // Group 2 brings a hero and 2 soldiers, group 5 a hero and 1 soldier: 3 + 2 = 5. The units of
    // the cleared first wave are no longer counted.
    EXPECT_EQ(data->TotalActorCount.EnemyCount, 5);
    EXPECT_EQ(data->TotalActorCount.CurEnemyCount, 5);
    for (const auto& entry : *scene->enemyRoleMap())
        for (const RoleHandle& unit : *entry.second) {
            EXPECT_EQ(StateOf(unit), FSMStateID::IdleState);
            EXPECT_FALSE(unit->sceneObject().GetComponent<UnPauseSpriteAnimator>()) << "the real-time clips are gone";
        }
    for (const RoleHandle& unit : *scene->playerRoles())
        EXPECT_EQ(StateOf(unit), FSMStateID::IdleState);
    EXPECT_EQ(scene->enemyRoles()->size(), 5u) << "the cleared units left the list; the new ones joined it";
    EXPECT_TRUE(scene->enemySoldierRoles()->empty()) << "the wave's soldiers stay out of the soldier list";
    const std::vector<std::string> notes = Notes();
    // The capture began before the first poll, so a second scheduled wave would show up here as a
    // repeated notification.
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "SET_PREROUND_ENEMYHP_AGCOPY"), 1);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "UPDATE_TOP_UI"), 1);

    const Vector3 moved = camera->transform().localPosition();
    EXPECT_NEAR(moved.x, WaveBattleScene::kCameraWavePosition.x, 1e-4f);
    EXPECT_NEAR(moved.y, WaveBattleScene::kCameraWavePosition.y, 1e-4f);
}

TEST_F(WaveFrameTest, TheListsTheManagerHoldsStayTheSameObjectsAcrossWaves) {
    Wave(0, {Enemy(0, 500)});
    Wave(1, {Enemy(1, 501)});
    StartRounds(1);
    // These are shared pointers, so the comparisons below test identity and not contents. A wave
    // must empty and refill the lists in place; a new list would leave every holder of the old one
    // looking at stale units.
    RoleList heroes = Manager().enemyHeroRoles(), all = Manager().enemyRoleCtrls();
    ClearWave();
    scene->WaitBattleEnd();
    RunWave(1);
    EXPECT_EQ(scene->enemyHeroRoles(), heroes);
    EXPECT_EQ(scene->enemyRoles(), all);
    EXPECT_EQ(EnemyHeroIds(), (std::vector<int>{501})) << "the hero list holds this wave's heroes only";
}

// Map keys are group numbers, so the second entry for group 4 must add to the list under that key
// and not replace it: 2 units from the first entry and 3 from the second make 5. Both entries take
// their own spawn wait, hence RunWave(2).
TEST_F(WaveFrameTest, AGroupNumberGivenTwiceInAWaveJoinsThatGroupAndTheTimeScaleComesBack) {
    Wave(0, {Enemy(0, 500)});
    Wave(1, {Enemy(4, 701, 1), Enemy(4, 702, 2)});
    StartRounds(1);
    testing::LogCapture log;
    ClearWave();
    scene->WaitBattleEnd();
    RunWave(2);
    EXPECT_EQ(Time::timeScale(), 1);
    ASSERT_EQ(scene->enemyRoleMap()->size(), 1u);
    EXPECT_EQ(scene->enemyRoleMap()->at(4)->size(), 5u) << "both entries' units are targets of group 4";
    EXPECT_EQ(scene->enemyRoles()->size(), 5u);
    EXPECT_EQ(data->TotalActorCount.EnemyCount, 5);
    EXPECT_TRUE(log.Contains("enemy group 4 is given twice"));
}

TEST_F(WaveFrameTest, MissingWavesAreLoggedAndCountAsEmptyWavesSoTheBattleMovesOn) {
    struct Row {
        const char* name;
        bool noWaves; // no wave entries at all after the first wave
        std::vector<int> keys;
    };
    const Row rows[] = {
        {"no waves", true, {}}, {"a gap in the keys", false, {0, 2}}, // 2 entries: round 1 asks for key 1
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a fresh battle inside one test body, so the fixture is set up and torn
        // down by hand. The SetUp after the loop leaves a live fixture for the TearDown that gtest
        // itself runs at the end.
        SetUp();
        Wave(0, {Enemy(0, 500)});
        for (int key : row.keys)
            if (key != 0) Wave(key, {Enemy(1, 800 + key)});
        StartRounds(2);
        // The entries are removed only after the start, because the battle needs its first wave to
        // begin with.
        if (row.noWaves) data->EnemyActorProperty->clear();
        testing::LogCapture log;
        ClearWave();
        EXPECT_FALSE(scene->WaitBattleEnd());
        Run(WaveBattleScene::kNextWaveDelay);
        EXPECT_EQ(data->AGCopyData->CurRound, 1);
        EXPECT_EQ(Time::timeScale(), 1) << "an empty wave is over at once";
        EXPECT_TRUE(scene->enemyRoleMap()->empty());
        EXPECT_TRUE(log.Contains(row.noWaves ? "the enemy has no waves" : "wave 1 is missing"));
        // Round 1 brought no enemies and is below MaxRound 2, so the field counts as cleared
        // again. An empty wave therefore costs one delay and does not stall the battle.
        EXPECT_FALSE(scene->WaitBattleEnd()) << "the next poll schedules the following round";
        EXPECT_TRUE(scene->isCreateNext);
        TearDown();
    }
    SetUp();
}

TEST_F(WaveFrameTest, AfterTheFinishAPendingWaveAndTheEnemysSkillRestartDoNothing) {
    Wave(0, {Enemy(0, 500)});
    Wave(1, {Enemy(1, 501)});
    StartRounds(3);
    ClearWave();
    EXPECT_FALSE(scene->WaitBattleEnd());
    scene->ResetPlayerAutoSkillState(); // the enemy's cooldowns are due to go on in 1 s
    // 10 frames are 0.22 s, so both the 2 s wave delay and the 1 s skill restart are still open
    // when the battle finishes. The run after it lasts longer than both, so either of them would
    // have fired by then.
    Frames(10);
    scene->OnFinish(); // e.g. the player's last group fell while the next wave was pending
    Run(WaveBattleScene::kNextWaveDelay + 1);
    EXPECT_EQ(data->AGCopyData->CurRound, 0);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(scene->enemyRoleMap()->empty());
    EXPECT_FALSE(Manager().enemySkillManager->updateCoroutine) << "the finish stopped it, and it stays stopped";
}

TEST_F(WaveFrameTest, TheSkillRestartStartsThePlayerAtOnceAndTheEnemyOneSecondLater) {
    Wave(0, {Enemy(0, 500)});
    StartRounds(1);
    // Both managers are stopped first, so a set updateCoroutine can only come from the restart.
    Manager().playerSkillManager->Stop();
    Manager().enemySkillManager->Stop();
    scene->ResetPlayerAutoSkillState();
    EXPECT_TRUE(Manager().playerSkillManager->updateCoroutine);
    EXPECT_FALSE(Manager().enemySkillManager->updateCoroutine);
    // Run(0.8) is 37 frames, 0.82 s, which is still short of the second. The next 15 frames bring
    // it to 1.16 s, just beyond it.
    Run(0.8f);
    EXPECT_FALSE(Manager().enemySkillManager->updateCoroutine);
    Run(0.3f);
    EXPECT_TRUE(Manager().enemySkillManager->updateCoroutine);
}

TEST_F(WaveFrameTest, ClosingWhileAWaveIsPendingOrComingInLeavesTheGameRunningAtScaleOne) {
    for (bool duringSpawn : {false, true}) {
        SCOPED_TRACE(duringSpawn ? "during the spawn" : "during the delay");
        SetUp();
        Wave(0, {Enemy(0, 500)});
        Wave(1, {Enemy(1, 501), Enemy(2, 502), Enemy(3, 503)});
        StartRounds(2);
        ClearWave();
        scene->WaitBattleEnd();
        if (duringSpawn) {
            // The run ends just after the delay, when the first of the three groups is in and two
            // are still due. The close thus cuts the routine off in the middle, at time scale 0.
            Run(WaveBattleScene::kNextWaveDelay);
            ASSERT_EQ(Time::timeScale(), 0);
            ASSERT_EQ(EnemyHeroIds().size(), 1u);
        }
        const int round = data->AGCopyData->CurRound;
        // The test drops its own reference before the close, so it does not keep the scene alive.
        // CloseAndRunOn covers the other case, where the scene stays held.
        scene.reset();
        Manager().OnClose();
        EXPECT_EQ(Time::timeScale(), 1);
        // 2 s of delay and three group waits of 0.7 s make 4.1 s, enough for the whole wave to
        // have come in had anything survived the close.
        Run(WaveBattleScene::kNextWaveDelay + 3 * WaveBattleScene::kGroupSpawnSeconds);
        EXPECT_EQ(Time::timeScale(), 1);
        EXPECT_EQ(data->AGCopyData->CurRound, round) << "no round starts after the close";
        EXPECT_EQ(BattleSystemManager::Current(), nullptr);
        TearDown();
    }
    SetUp();
}

TEST_F(WaveFrameTest, AFinishDuringTheSpawnStopsItAndTheTimeScaleIsOne) {
    Wave(0, {Enemy(0, 500)});
    Wave(1, {Enemy(1, 501), Enemy(2, 502), Enemy(3, 503)});
    StartRounds(2);
    ClearWave();
    scene->WaitBattleEnd();
    Run(WaveBattleScene::kNextWaveDelay);
    ASSERT_EQ(Time::timeScale(), 0);
    scene->OnFinish();
    // No frame runs between the finish and this check: OnFinish itself has to restore the time
    // scale, without waiting for the spawn routine to take another step.
    EXPECT_EQ(Time::timeScale(), 1);
    Run(3 * WaveBattleScene::kGroupSpawnSeconds);
    EXPECT_EQ(EnemyHeroIds().size(), 1u) << "no further group comes in";
    EXPECT_EQ(Time::timeScale(), 1);
}

// The routine is cut off before its last step, so the reset of the time scale cannot depend on
// reaching that step. Otherwise the game would stay frozen at 0 with nobody left to release it.
TEST_F(WaveFrameTest, ASpawnThatLosesItsSpawnerStillSetsTheTimeScaleBack) {
    Wave(0, {Enemy(0, 500)});
    Wave(1, {Enemy(1, 501), Enemy(2, 502)});
    StartRounds(2);
    ClearWave();
    scene->WaitBattleEnd();
    Run(WaveBattleScene::kNextWaveDelay);
    ASSERT_EQ(Time::timeScale(), 0);
    Handle<SceneObject> holder = TransformHelper::FindChild(&battleObject->transform(), "EnemyPoints");
    ASSERT_TRUE(holder);
    DestroyImmediate(holder.Alive()); // its routines end with it
    EXPECT_EQ(Time::timeScale(), 1);
    Run(2 * WaveBattleScene::kGroupSpawnSeconds);
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(WaveFrameTest, TheBattleClosesInEachOfItsStatesAndWhileAWaveIsOnItsWay) {
    // The army-group copy calls no finish hook (it sends its result itself), so the game closes it afterwards.
    for (CloseAt at : {CloseAt::InReady, CloseAt::InPlaying, CloseAt::WhileAWaveIsPending, CloseAt::WhileAWaveComesIn,
                       CloseAt::InEnd}) {
        SCOPED_TRACE(::testing::Message() << "close " << static_cast<int>(at));
        SetUp();
        // The round data is filled in here and not through StartRounds, because CloseAndRunOn lays
        // the waves and calls Start itself. MaxRound 2 leaves a round to come after the first
        // wave, which the two wave states need.
        data->AGCopyData = std::make_shared<AGCopyBattleData>();
        data->AGCopyData->MaxRound = 2;
        CloseAndRunOn(
            BattleType::AGCopy, at, [this] { return data->AGCopyData->CurRound; }, 0);
        TearDown();
    }
    SetUp();
}

} // namespace
} // namespace garrison
