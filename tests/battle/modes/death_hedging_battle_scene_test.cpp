// The death-hedging battle: the enemy camp's HP raised far above the set-up maximum, the start without the
// plot, and the frame's own finish with no data for the game.

#include "battle/core/battle_system_control.h"
#include "battle/skills/skill_manager.h"
#include "battle/units/steering.h"
#include "engine/time.h"
#include "hedging_fixture.h"

namespace garrison::testing {
namespace {

// Runs the death-hedging scene in two ways: driven by hand through OnInit, OnStart, OnPlay and
// OnFinish, and started by the battle driver from the battle type in the shared data. The tests
// follow the enemy camp's raised HP into the reported ratio, the finish step that stops units and
// hands over an empty value, and the path from the camp's death to the end state. The constant is
// the number of frames run before the reported ratios are read.
constexpr int kReportFrames = 6;

class DeathHedgingTest : public HedgingTest {
protected:
    void SetUp() override {
        HedgingTest::SetUp();
        data->battleType = BattleType::DeathHedging;
    }
};

TEST_F(DeathHedgingTest, TheEnemyCampGetsAHundredMillionHpSoItsRatioStartsFarAboveOne) {
    auto scene = MakeScene<DeathHedgingBattleScene>();
    scene->OnInit();
    // No frame runs between this routine and the check below, so the battle must be ready to start
    // as soon as OnStart has been entered.
    EnumCoroutine::Instance().StartRoutine(scene->OnStart());
    EXPECT_TRUE(scene->WaitBattleStart()) << "no plot to wait for";
    EXPECT_EQ(CallGame("PlotMediator", "LastCall").AsString(), "");
    RoleHandle camp = Front(scene->enemyBuildingCtrls());
    EXPECT_EQ(camp->HeroInfo->MaxHP(), 100000000.0f);
    EXPECT_EQ(camp->HeroInfo->Hp(), 100000000.0f);
    EXPECT_EQ(Front(scene->playerBuildingCtrls())->HeroInfo->MaxHP(), kCampHp);
    EXPECT_EQ(scene->enemyTotalMaxHp, kCampHp) << "the set-up maximum stays";
    Frames(kReportFrames);
    // The ratio divides the raised HP by the set-up maximum, which was not raised with it, so it
    // lies far above 1 while the player's is exactly 1.
    EXPECT_EQ(LastEnemyRatio(), 100000000.0f / kCampHp);
    EXPECT_EQ(LastPlayerRatio(), 1);
}

TEST_F(DeathHedgingTest, TheOwnFinishStopsMovingUnitsByTheirOwnObjectKeepsTheSchedulersAndHandsNoData) {
    auto scene = MakeScene<DeathHedgingBattleScene>();
    scene->OnInit();
    scene->OnPlay();
    scene->CreateActor(SpawnScene::Group(true, 0, 0, 1, 1));
    scene->CreateActor(SpawnScene::Group(false, 0, 0, 1, 0));
    RoleHandle hero = scene->playerRoleMap()->at(0)->at(0);
    RoleHandle soldier = scene->playerRoleMap()->at(0)->at(1);
    RoleHandle enemy = scene->enemyRoleMap()->at(0)->at(0);
    ASSERT_TRUE(hero->locomotion && soldier->locomotion && enemy->locomotion);
    // The soldier's own object is switched off, so the finish must leave its locomotion in place.
    soldier->sceneObject().SetActive(false);
    // The enemy's parent goes inactive: its own object is still active, so it is stopped all the same.
    enemy->transform().parent()->sceneObject().SetActive(false);

    // The battle began 3.9 seconds ago. The total below is 3, because whole seconds are cut off
    // and not rounded.
    data->BattleTime->StartTime = static_cast<float>(Time::time()) - 3.9f;
    Time::SetTimeScale(0.5f);
    scene->OnFinish();
    // Destroyed components go at the end of the frame, so the handles are only checked after one
    // has run.
    Frames(1);
    EXPECT_FALSE(hero->locomotion.Alive());
    EXPECT_TRUE(soldier->locomotion.Alive());
    EXPECT_FALSE(enemy->locomotion.Alive());
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(data->BattleTime->TotalTime, 3);
    EXPECT_TRUE(Manager().playerSkillManager->updateCoroutine) << "the close stops the schedulers";
    ASSERT_EQ(hooks->calls, (std::vector<std::string>{"OnFinish"}));
    EXPECT_EQ(hooks->finishScene.Ptr(), scene.get());
    EXPECT_TRUE(hooks->finishData.IsNothing());
}

TEST_F(DeathHedgingTest, TheStarterPlaysAtOnceAndTheBattleEndsWhenTheEnemyCampFalls) {
    // The scene is not made by the test here, so it has to be fetched from the manager once a
    // frame has passed.
    battleObject->AddComponent<BattleSystemControl>(); // starts the mode of the battle type
    Frames(1);
    auto scene = std::dynamic_pointer_cast<DeathHedgingBattleScene>(Manager().battleScene);
    ASSERT_TRUE(scene);
    Frames(4);
    auto state = [this] { return control->GetFSMMachine()->GetCurrentState()->ID(); };
    EXPECT_EQ(state(), FSMStateID::PlayingState);
    RoleHandle camp = Front(scene->enemyBuildingCtrls());
    camp->HeroInfo->SetHp(0);
    // The test sends the camp into its death state itself, in addition to setting its HP to 0. The
    // end rule then has a few frames to notice it.
    camp->GetFSMMachine().SetCurrentStateTransition(FSMStateTranstion::Die);
    Frames(4);
    EXPECT_EQ(state(), FSMStateID::EndState);
    EXPECT_EQ(hooks->calls, (std::vector<std::string>{"OnActorDie", "OnFinish"})) << "the camp's death, the end";
    EXPECT_TRUE(hooks->finishData.IsNothing());
    Manager().OnClose();
    EXPECT_NE(TakeNotes().find("CLOSE_BATTLE_HEDGING"), std::string::npos);
}

} // namespace
} // namespace garrison::testing
