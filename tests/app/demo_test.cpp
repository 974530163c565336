// The demo scene from its sources: its controls do what the panel promises when driven by real input events.

#include "world_fixture.h"

#include "app/demo/demo_march.h"
#include "client_process.h"
#include "engine/content.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "scripthost/bindings/script_host_launch.h"
#include "scripthost/script_host_manager.h"

#include <fstream>
#include <iterator>

namespace garrison::testing {
namespace {

class DemoScene : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Input::Install();
        Input::Reset();
        Screen::SetSize(1280, 720);
        previousRoot_ = Content::Root();
        // The demo's game assembly, built from sample/game, hosts the scene's C# behaviours.
        ScriptHostManager::Reset();
        ScriptHostLaunch::Install();
        std::ifstream game(GARRISON_DEMO_GAME, std::ios::binary);
        std::vector<uint8_t> dll{std::istreambuf_iterator<char>(game), {}};
        ASSERT_FALSE(dll.empty()) << GARRISON_DEMO_GAME;
        ScriptHostManager::InstanceAppDomain(dll, {});
        // tests/data/../../sample/demo: the demo's sources, whose SVG art loads as it is.
        Content::SetRoot(AppTestData().parent_path().parent_path().parent_path() / "sample" / "demo");
        SceneLoader::LoadNow("Demo", LoadSceneMode::Single);
        Frames(2);
    }
    void TearDown() override {
        Content::SetRoot(previousRoot_);
        WorldTest::TearDown();
        ScriptHostManager::Reset();
    }

    template <class T>
    static Handle<T> Find(const char* path) {
        Handle<SceneObject> o = SceneObject::Find(path);
        EXPECT_TRUE(o) << path;
        return o ? o->GetComponent<T>() : Handle<T>();
    }
    static std::string TextOf(const char* path) { return Find<Text>(path)->text; }

    static Vector2 CentreOf(const char* path) { return WorldTest::CentreOf(*SceneObject::Find(path)); }

    std::filesystem::path previousRoot_;
};

TEST_F(DemoScene, TheScriptClockWrittenInCSharpShowsTheFramesSoFar) {
    // Its format comes from the scene's stored field, its label from a stored reference to the text.
    const std::string shown = TextOf("Canvas/Script Clock");
    EXPECT_EQ(shown.rfind("C# 脚本 · 运行 ", 0), 0u) << shown;
    EXPECT_NE(shown.find(" · 第 2 帧"), std::string::npos) << shown;
    Frames(3);
    EXPECT_NE(TextOf("Canvas/Script Clock").find(" · 第 5 帧"), std::string::npos) << TextOf("Canvas/Script Clock");
}

TEST_F(DemoScene, TheButtonCountsItsClicksIntoTheLabel) {
    EXPECT_EQ(TextOf("Canvas/Controls/Clicks"), "还没有点击");
    Vector2 button = CentreOf("Canvas/Controls/Button");
    Click(button);
    EXPECT_EQ(TextOf("Canvas/Controls/Clicks"), "已点击 1 次");
    Click(button);
    EXPECT_EQ(TextOf("Canvas/Controls/Clicks"), "已点击 2 次");
}

TEST_F(DemoScene, TheSliderSetsTheTankSpeedAndTheBar) {
    Handle<DemoMarch> tank = Find<DemoMarch>("Blue Tank");
    auto& bar = static_cast<RectTransform&>(SceneObject::Find("Canvas/Controls/Gauge/Bar")->transform());
    EXPECT_FLOAT_EQ(tank->speed, 0.4f * 3);
    EXPECT_FLOAT_EQ(bar.anchorMax().x, 0.4f);

    // A click at three quarters of the track moves the value there.
    auto corners =
        static_cast<RectTransform&>(SceneObject::Find("Canvas/Controls/Speed")->transform()).GetWorldCorners();
    Click({corners[0].x + 0.75f * (corners[2].x - corners[0].x), (corners[0].y + corners[2].y) / 2});
    EXPECT_NEAR(tank->speed, 0.75f * 3, 0.05f);
    EXPECT_NEAR(bar.anchorMax().x, 0.75f, 0.02f);

    // And the tank goes at that speed.
    float x = tank->transform().localPosition().x;
    Frames(9); // 9 frames of 1/45 s
    EXPECT_NEAR(std::abs(tank->transform().localPosition().x - x), tank->speed * 9 / 45, 1e-3f);
}

TEST_F(DemoScene, TheNameTypedIntoTheFieldIsGreeted) {
    EXPECT_EQ(TextOf("Canvas/Controls/Greeting"), "你好！");
    Click(CentreOf("Canvas/Controls/Name"));
    Input::InjectText("Li 雷");
    Frames(1);
    EXPECT_EQ(TextOf("Canvas/Controls/Greeting"), "你好，Li 雷！");
}

TEST_F(DemoScene, MarchersTurnAtTheirBoundsAndFaceTheWayTheyGo) {
    Handle<DemoMarch> soldier = Find<DemoMarch>("Blue Soldier 1");
    Handle<SpriteRenderer> sprite = soldier->GetComponent<SpriteRenderer>();
    soldier->speed = 45; // one unit a frame
    soldier->goingRight = true;
    float lastX = soldier->transform().localPosition().x;
    bool turned = false;
    for (int i = 0; i < 12; ++i) {
        Frames(1);
        float x = soldier->transform().localPosition().x;
        EXPECT_GE(x, soldier->minX);
        EXPECT_LE(x, soldier->maxX);
        if (x < lastX) turned = true;
        EXPECT_EQ(sprite->flipX, !soldier->goingRight);
        lastX = x;
    }
    EXPECT_TRUE(turned);
}

} // namespace
} // namespace garrison::testing
