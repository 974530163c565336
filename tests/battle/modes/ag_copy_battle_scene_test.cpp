// The army-group copy: its set-up and start, the wave key of each round, and the result it sends itself.

#include "battle/modes/ag_copy_battle_scene.h"
#include "battle/modes/mode_catalog.h"
#include "battle/skills/skill_control.h"
#include "engine/reflect.h"
#include "wave_fixture.h"

namespace garrison {
namespace {

// Records which result the finish chose, then sends it.
class RecordingAGCopy : public AGCopyBattleScene {
public:
    using AGCopyBattleScene::AGCopyBattleScene;
    // The finish must leave exactly one entry here; a second call or the wrong branch shows up in
    // the comparison.
    std::vector<std::string> results;
    void WinFun() override {
        // Noted before the base call, which still runs so that the real notification goes out.
        results.push_back("win");
        AGCopyBattleScene::WinFun();
    }
    void FailFun() override {
        results.push_back("fail");
        AGCopyBattleScene::FailFun();
    }
};

class AGCopyModeTest : public testing::WaveTest<AGCopyBattleScene> {
protected:
    // Gives the data a fresh round record, replacing any earlier one. The tests call it before
    // Start.
    void Rounds(int maxRound, int curRound = 0) {
        data->AGCopyData = std::make_shared<AGCopyBattleData>();
        data->AGCopyData->MaxRound = maxRound;
        data->AGCopyData->CurRound = curRound;
    }
};

TEST_F(AGCopyModeTest, TheCatalogMakesTheSceneWithItsReflectedMembers) {
    const ModeRow* row = FindMode(BattleType::AGCopy);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->create, nullptr);
    EXPECT_STREQ(row->notification, "OPEN_FB_BATTLE_UI");
    auto made = std::dynamic_pointer_cast<AGCopyBattleScene>(row->create(Manager()));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->battleSystemMgr, &Manager());
    EXPECT_FALSE(made->isCreateNext);
    EXPECT_FALSE(made->isStart);

    const TypeInfo* type = TypeInfo::Find(typeid(AGCopyBattleScene));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->FullName(), "BattleSystemMachine.AGCopyBattleScene");
    // Members are looked up by string, so renaming one in the class still compiles and is caught
    // only here. The streamed name tells which is missing.
    for (const char* field : {"isCreateNext", "isStart"})
        EXPECT_NE(type->FindField(field), nullptr) << field;
    for (const char* method : {"CheckTeamNextBatch", "ResetNextBatchEnemy", "ResetPlayerAutoSkillState",
                               "SetPreRoundEnemyHP", "WinFun", "FailFun", "CreateAutoSkill", "InitTDAtkPosArr"})
        EXPECT_NE(type->FindMethod(method, 0), nullptr) << method;
    EXPECT_NE(type->FindMethod("InitNextActor", 1), nullptr);
}

TEST_F(AGCopyModeTest, TheSetUpUsesTheStandardSkillControlAndTheStartRoutineMakesItReady) {
    Wave(0, {Enemy(0, 500)});
    Rounds(1);
    testing::LogCapture log;
    Start(BattleType::AGCopy);
    EXPECT_TRUE(data->IsBattling);
    ASSERT_TRUE(Manager().skillControl);
    // Both casts must fail: the mode uses neither the FB nor the team variant of the skill
    // control.
    EXPECT_FALSE(std::dynamic_pointer_cast<FBSkillControl>(Manager().skillControl));
    EXPECT_FALSE(std::dynamic_pointer_cast<TeamSkillControl>(Manager().skillControl));
    EXPECT_EQ(scene->playerRoleMap()->size(), 1u);
    EXPECT_EQ(scene->enemyRoleMap()->size(), 1u) << "the set-up brings wave 0";
    ASSERT_FALSE(Notes().empty());
    EXPECT_EQ(Notes().back(), "OPEN_FB_BATTLE_UI");
    // Start returns before the start routine is through, so the scene is not ready until frames
    // have run.
    EXPECT_FALSE(scene->WaitBattleStart());
    Frames(100); // the carry-skill show (a second's pause between the sides), looked at every 0.1 s
    EXPECT_TRUE(scene->isStart);
    EXPECT_TRUE(scene->WaitBattleStart());
}

TEST_F(AGCopyModeTest, RoundsTakeTheirWaveByTheRoundNumberModuloTheWaves) {
    Wave(0, {Enemy(0, 900)});
    Wave(1, {Enemy(1, 901)});
    Wave(2, {Enemy(2, 902)});
    Rounds(4);
    Start(BattleType::AGCopy);
    std::vector<int> heroes;
    // Round r takes wave r % 3: rounds 1 and 2 bring 901 and 902, round 3 wraps to wave 0 with
    // 900, and round 4 brings 901 again.
    for (int round = 1; round <= 4; ++round) {
        ClearWave();
        // An empty field alone does not end the battle while rounds remain; after round 4 of 4 the
        // same clearing does.
        EXPECT_FALSE(scene->WaitBattleEnd());
        RunWave(1);
        EXPECT_EQ(data->AGCopyData->CurRound, round);
        for (int id : EnemyHeroIds())
            heroes.push_back(id);
    }
    EXPECT_EQ(heroes, (std::vector<int>{901, 902, 900, 901}));
    ClearWave();
    EXPECT_TRUE(scene->WaitBattleEnd()) << "the last round is cleared";
}

TEST_F(AGCopyModeTest, TheFinishSendsAWinWhileThePlayerHasAGroupAndALossOtherwise) {
    for (bool playerLeft : {true, false}) {
        SCOPED_TRACE(playerLeft ? "a player group left" : "no player group left");
        // The framework has already run SetUp once before the body. Each pass sets up and tears
        // down its own world, so the second starts clean.
        SetUp();
        auto hooks = std::make_shared<testing::RecordingHooks>();
        Manager().hotBattleScene = hooks;
        Wave(0, {Enemy(0, 500)});
        // The only round is already reached, so the finish is not waiting for another wave.
        Rounds(1, 1);
        auto recording = std::make_shared<RecordingAGCopy>(Manager());
        Start(BattleType::AGCopy, recording);
        // Walks a copy of the list, since removing an actor may change the one the scene holds.
        if (!playerLeft)
            for (const RoleHandle& unit : std::vector<RoleHandle>(*scene->playerRoles()))
                scene->RemoveBattleActor(unit);
        Frames(300);
        // Set right before the finish with no frame between, so 7.5 seconds have elapsed. The
        // expected total of 7 shows the fraction is cut off, not rounded.
        data->BattleTime->StartTime = static_cast<float>(Time::time()) - 7.5f;
        // A scale other than 1, so that the finish putting it back to 1 can be seen.
        Time::SetTimeScale(0.5f);
        testing::LogCapture log;
        scene->OnFinish();
        EXPECT_EQ(recording->results, (std::vector<std::string>{playerLeft ? "win" : "fail"}));
        // Order counts: the battle timer is closed before the result is sent.
        EXPECT_EQ(Notes(), (std::vector<std::string>{"CLOSE_BATTLE_TIME_UI", "BATTLE_RESULT_AGCOPY"}));
        EXPECT_TRUE(log.Contains("战斗结束!!!! 总时间:7"));
        EXPECT_EQ(data->BattleTime->TotalTime, 7);
        EXPECT_EQ(Time::timeScale(), 1);
        EXPECT_TRUE(hooks->calls.empty()) << "the result goes as a notification, not through the hooks";
        EXPECT_FALSE(Manager().playerSkillManager->updateCoroutine);
        TearDown();
    }
    // The loop ended with a TearDown, and the framework will call another after the body; this
    // gives it a world to take down.
    SetUp();
}

} // namespace
} // namespace garrison
