// The cloud curtain on the sample's cloud template: its creation step, the waiting text, opening and shutting
// with the input blocker, the close action and the dots, and the routine form of the switch.

#include "battle/modes/army_group_copy_cloud_manager.h"
#include "campaign_map_fixture.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "log_capture.h"

#include <string>
#include <vector>

namespace garrison {
namespace {

const std::string kTips = "正在整理军团地图";

class CloudTest : public testing::CampaignMapTest {
protected:
    void SetUp() override {
        CampaignMapTest::SetUp();
        root = Make("AGCopyCloud");
        cloud = root->GetComponent<ArmyGroupCopyCloudManager>();
        ASSERT_TRUE(cloud && cloud->ClickMask);
    }
    Vector2 Left() const { return cloud->leftCloud->anchoredPosition(); }
    Vector2 Right() const { return cloud->rightCloud->anchoredPosition(); }
    bool Masked() const { return cloud->ClickMask->activeSelf(); }
    // Frames until the halves stop moving (0.5 s of tween) and a little beyond.
    void Settle() {
        FramesUntil([start = Time::time()] { return Time::time() - start > 0.7f; });
    }

    Handle<SceneObject> root;
    Handle<ArmyGroupCopyCloudManager> cloud;
};

TEST_F(CloudTest, CreationTakesTheTipsTextAndTheLocalizedText) {
    EXPECT_TRUE(cloud->Tips);
    EXPECT_EQ(cloud->TipsStr, kTips);
    EXPECT_EQ(cloud->sb, kTips);
    EXPECT_EQ(cloud->callCount, 0);
}

TEST_F(CloudTest, TheWaitingTextCyclesFromOneToSixDots) {
    std::vector<std::string> shown;
    for (int i = 0; i < 8; ++i) {
        cloud->BuildStr();
        shown.push_back(cloud->Tips->text.substr(kTips.size()));
        EXPECT_EQ(cloud->Tips->text.substr(0, kTips.size()), kTips);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{".", "..", "...", "....", ".....", "......", ".", ".."}));
}

TEST_F(CloudTest, OpeningMovesTheHalvesOutAndDropsTheBlockerShuttingBringsThemHomeAndCallsTheGame) {
    int closed = 0;
    cloud->CloseAction = [&] { ++closed; };
    cloud->InitCloudTween();
    const Vector2 leftHome = Left(), rightHome = Right();
    Frames(3);
    EXPECT_EQ(Left(), leftHome); // built paused
    EXPECT_FALSE(Masked());

    testing::LogCapture log(Log::Level::Error);
    cloud->SwitchScene(true);
    EXPECT_TRUE(cloud->m_IsOpen);
    EXPECT_TRUE(log.Contains("True"));
    EXPECT_TRUE(Masked());
    Frames(5);
    EXPECT_TRUE(Masked()); // still moving
    EXPECT_LT(Left().x, leftHome.x);
    Settle();
    EXPECT_NEAR(Left().x, -520, 1e-3f);
    EXPECT_NEAR(Right().x, 630, 1e-3f);
    EXPECT_FALSE(Masked());
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(cloud->IsInvoking("BuildStr"));

    cloud->SwitchScene(false);
    EXPECT_FALSE(cloud->m_IsOpen);
    EXPECT_TRUE(Masked());
    Settle();
    EXPECT_NEAR(Left().x, leftHome.x, 1e-3f);
    EXPECT_NEAR(Right().x, rightHome.x, 1e-3f);
    EXPECT_TRUE(Masked()); // stays up while shut
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(cloud->IsInvoking("BuildStr"));
    EXPECT_NE(cloud->Tips->text, kTips);

    // The dots go on every 0.2 s; a second close does not start a second repetition.
    int before = cloud->callCount;
    FramesUntil([start = Time::time()] { return Time::time() - start >= 0.21f; });
    EXPECT_EQ(cloud->callCount, before % 6 + 1);
    cloud->SwitchScene(true);
    Settle();
    cloud->SwitchScene(false);
    Settle();
    EXPECT_EQ(closed, 2);
    int count = cloud->callCount;
    FramesUntil([start = Time::time()] { return Time::time() - start >= 0.21f; });
    EXPECT_EQ(cloud->callCount, count % 6 + 1);
}

TEST_F(CloudTest, TheRoutineSwitchRecordsItsDirectionSoAShutCurtainKeepsItsBlockerAndCallsTheGame) {
    int closed = 0;
    cloud->CloseAction = [&] { ++closed; };
    cloud->InitCloudTween();
    cloud->StartRoutine(cloud->SwitchScene_Cor(true));
    EXPECT_TRUE(cloud->m_IsOpen);
    Settle();
    EXPECT_FALSE(Masked());

    testing::LogCapture log(Log::Level::Error);
    RoutineHandle shutting = cloud->StartRoutine(cloud->SwitchScene_Cor(false));
    EXPECT_FALSE(cloud->m_IsOpen);
    EXPECT_TRUE(Masked());
    FramesUntil([&] { return shutting->finished; });
    EXPECT_TRUE(shutting->finished);
    EXPECT_TRUE(log.Contains("Cor"));
    EXPECT_TRUE(log.Contains("Break"));
    Settle();
    // With the direction left at "open", the end of the close would hide the blocker over a shut curtain and
    // never tell the game.
    EXPECT_TRUE(Masked());
    EXPECT_EQ(closed, 1);
    EXPECT_LE(math::Distance(cloud->leftCloud->localPosition(), Vector3(0)), 0.2f + 1e-3f);
}

TEST_F(CloudTest, SwitchingBeforeTheTweensAreBuiltOnlyShowsTheBlocker) {
    cloud->SwitchScene(true);
    EXPECT_TRUE(Masked());
    Frames(3);
    EXPECT_TRUE(Masked());
}

} // namespace
} // namespace garrison
