// The map's pools emptied a batch a frame on the sample's pool template: which children go in which frame,
// empty pools, and a helper destroyed half-way.

#include "battle/modes/army_group_copy_clear_helper.h"
#include "campaign_map_fixture.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"

#include <string>
#include <vector>

namespace garrison {
namespace {

class ClearHelperTest : public testing::CampaignMapTest {
protected:
    void SetUp() override {
        CampaignMapTest::SetUp();
        root = Make("AGCopyPools");
        helper = root->GetComponent<ArmyGroupCopyClearHelper>();
        ASSERT_TRUE(helper && helper->cityPoolTF && helper->marchLinePoolTF);
    }
    std::vector<Handle<SceneObject>> Fill(const Handle<SceneObject>& pool, int n) {
        std::vector<Handle<SceneObject>> children;
        for (int i = 0; i < n; ++i)
            children.push_back(SceneObject::Create("Item" + std::to_string(i), &pool->transform()));
        return children;
    }
    // The indices of the children gone, as one text: "24-20" for a run from 24 down to 20.
    static std::string Gone(const std::vector<Handle<SceneObject>>& children, std::vector<bool>& seen) {
        std::vector<int> gone;
        for (int i = static_cast<int>(children.size()) - 1; i >= 0; --i)
            if (!children[i] && !seen[i]) {
                gone.push_back(i);
                seen[i] = true;
            }
        if (gone.empty()) return "";
        return std::to_string(gone.front()) + "-" + std::to_string(gone.back());
    }

    Handle<SceneObject> root;
    Handle<ArmyGroupCopyClearHelper> helper;
};

TEST_F(ClearHelperTest, TwentyFiveCitiesGoInThreeFramesThenTheMarchLinesThenTheCompleteAction) {
    auto cities = Fill(helper->cityPoolTF, 25);
    auto lines = Fill(helper->marchLinePoolTF, 3);
    std::vector<bool> citySeen(cities.size()), lineSeen(lines.size());
    int completed = 0;
    // Started inside a frame, so that each frame's destruction is seen at its end.
    Tweens::DelayedCall(0, [&] { helper->ClearScene([&] { ++completed; }); });

    std::vector<std::string> frames;
    for (int frame = 0; frame < 6; ++frame) {
        Frames(1);
        frames.push_back(Gone(cities, citySeen) + "/" + Gone(lines, lineSeen) + "/" + std::to_string(completed));
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"24-20//0", "19-10//0", "9-0//0", "/2-0/0", "//1", "//1"}));
    EXPECT_EQ(helper->cityPoolTF->transform().childCount(), 0);
}

TEST_F(ClearHelperTest, EmptyPoolsWaitForNoFrame) {
    int completed = 0;
    helper->ClearScene([&] { ++completed; });
    EXPECT_EQ(completed, 1); // the first step runs inside the call

    // An empty city pool lets the march lines go in the very first step.
    auto lines = Fill(helper->marchLinePoolTF, 4);
    helper->ClearScene([&] { ++completed; });
    EXPECT_EQ(completed, 1);
    Frames(1);
    for (const auto& line : lines)
        EXPECT_FALSE(line);
    EXPECT_EQ(completed, 2);

    helper->ClearScene(nullptr); // no complete action: nothing to call
    Frames(1);
}

TEST_F(ClearHelperTest, AHelperDestroyedHalfWayNeverCallsTheCompleteAction) {
    Fill(helper->cityPoolTF, 25);
    int completed = 0;
    helper->ClearScene([&] { ++completed; });
    Destroy(root.Get());
    Frames(5);
    EXPECT_FALSE(root);
    EXPECT_EQ(completed, 0);
}

} // namespace
} // namespace garrison
