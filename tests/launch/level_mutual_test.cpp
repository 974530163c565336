// The start-up screen's side of the version check: the update slider of the login scene and the boxes, on the
// sample's message box template.

#include "launch_fixture.h"

#include "engine/engine.h"
#include "engine/platform/application.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "launch/hot_show_box.h"
#include "launch/level_mutual.h"

namespace garrison::testing {
namespace {

// Checks LevelMutual through what a player would see: the slider's value and visibility, its text,
// and the boxes as they appear in the log. The expected strings in the tests are the texts set
// here with their placeholders filled in.
class StartScreenMutual : public StartScreensTest {
protected:
    void SetUp() override {
        StartScreensTest::SetUp();
        Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        // Assigns the whole dictionary, so no text set by the base fixture remains.
        LanguageMgr::dicLanguage = {{"txtUpdateInfoDes", "更新 {0}/{1}"},
                                    {"txtInitFileInfoDes", "初始化 {0}/{1}"},
                                    {"txtDownRes", "下载 {0}%"},
                                    {"txtDecompressFile", "解压 {0}%"},
                                    {"txtNotWiFiDown", "需要 {0} MB"},
                                    {"warnTitle", "提示"},
                                    {"txtBigVersionUpdate", "请下载新版本"}};
        LanguageMgr::isLoad = true;
    }
    void TearDown() override {
        // The size question test switches to carrier data, and the setting belongs to the process,
        // so it would reach the next test.
        Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        StartScreensTest::TearDown();
    }

    // The login scene's slider, hidden until the first report, with its info text.
    Handle<Slider> BuildSlider() {
        Transform* canvas = &SceneObject::Find("Canvas")->transform();
        Handle<SceneObject> camera = SceneObject::Create("UICamera", canvas, true);
        Handle<SceneObject> opetain = SceneObject::Create("OpetainCanvas", &camera->transform(), true);
        Handle<SceneObject> holder = SceneObject::Create("HotUpdataSlider", &opetain->transform(), true);
        Handle<Slider> slider = holder->AddComponent<Slider>();
        SceneObject::Create("curInfo", &holder->transform(), true)->AddComponent<Text>();
        holder->SetActive(false);
        return slider;
    }
};

TEST_F(StartScreenMutual, ProgressMovesTheSliderAndWritesTheLocalizedInfo) {
    Handle<Slider> slider = BuildSlider();
    LevelMutual mutual;
    struct Row {
        std::function<void()> report;
        float value;
        bool shown;
        const char* info;
    };
    // The rows run in order on one slider: 4/4 hides it and the next report, 1/4, has to show it
    // again. Decompression maps its share into the given bounds: 3 of 4 within 0.5..1 is 0.5 + 0.5
    // * 0.75 = 0.875, and its text drops the fraction, 87 and not 88, while the download text
    // keeps one decimal.
    std::vector<Row> rows = {
        {[&] { mutual.OnUpdateProgress(3, 4); }, 0.75f, true, "更新 3/4"},
        {[&] { mutual.OnUpdateProgress(4, 4); }, 1.0f, false, "更新 4/4"},
        {[&] { mutual.OnInitFileProgressUpdate(1, 4); }, 0.25f, true, "初始化 1/4"},
        {[&] { mutual.OnDownResProgress(0.5f); }, 0.5f, true, "下载 50.0%"},
        {[&] { mutual.OnDownResProgress(1.0f); }, 1.0f, false, "下载 100.0%"},
        // The bounds are held inside 0..1 first.
        {[&] { mutual.OnDecompressProgressUpdate(1, 4, -1.0f, 2.0f); }, 0.25f, true, "解压 25%"},
        {[&] { mutual.OnDecompressProgressUpdate(3, 4, 0.5f, 1.0f); }, 0.875f, true, "解压 87%"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        rows[i].report();
        EXPECT_FLOAT_EQ(slider->value(), rows[i].value);
        EXPECT_EQ(slider->sceneObject().activeSelf(), rows[i].shown);
        EXPECT_EQ(mutual.curInfo->text, rows[i].info);
    }
}

TEST_F(StartScreenMutual, WithoutASliderProgressIsOnlyLogged) {
    LevelMutual mutual;
    mutual.OnUpdateProgress(1, 2);
    mutual.OnDownResProgress(0.5f);
    EXPECT_FALSE(mutual.slider);
    EXPECT_TRUE(Logged("HotUpdataSlider is missing"));
}

TEST_F(StartScreenMutual, TheSizeQuestionIsAskedOnCarrierDataOnly) {
    LevelMutual mutual;
    std::vector<bool> answers;
    // One handle serves all three questions and its answers add up, so each check below sees the
    // whole history.
    auto handle = std::make_shared<DownLimitHandle>([&](bool agree) { answers.push_back(agree); });
    mutual.OnOutDownLimit(25.5f, handle);
    // Off carrier data the handle is called with true before OnOutDownLimit returns, and no box
    // appears.
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_FALSE(Logged("message box:"));

    // Headless, the box is answered with its OK button on the next frame.
    Application::SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    mutual.OnOutDownLimit(25.5f, handle);
    // Still one answer: the box is open, but its reply does not come within the call itself.
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_TRUE(Logged("message box: 提示: 需要 25.5 MB"));
    Frames(2);
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));

    // Closing it refuses.
    Windowed();
    mutual.OnOutDownLimit(25.5f, handle);
    Frames(1);
    Handle<HotShowBox> box = SceneObject::FindObjectOfType<HotShowBox>();
    ASSERT_TRUE(box);
    Click(CentreOf(box->btnClose->sceneObject()));
    EXPECT_EQ(answers, (std::vector<bool>{true, true, false}));
}

TEST_F(StartScreenMutual, TheApplicationVersionBoxRunsTheHandleWhenClosed) {
    LevelMutual mutual;
    int ok = 0;
    mutual.OnAppVersionUpdate(std::make_shared<AppVersionHandle>([&] { ++ok; }));
    EXPECT_TRUE(Logged("message box: 提示: 请下载新版本"));
    Frames(2);
    EXPECT_EQ(ok, 1);
}

// Closing a box of a failed start-up quits, which stops the frame loop's I/O for the rest of the process: each
// runs in a process of its own.
TEST_F(StartScreenMutual, TheAddressAndDownloadBoxesQuitWhenClosedAndAMissingFileShowsNothing) {
    // In this style each death test starts the test program anew for its child, so the child goes
    // through SetUp itself and does not inherit a forked copy of this process with its threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (ErrorCode code : {ErrorCode::HotResAddressLose, ErrorCode::DownloadFailed}) {
        // Each way out ends in _Exit, since a return would count as a failed death test. The
        // status tells the cases apart: 2 when the box's text was not logged, 3 when closing it
        // asked for no quit, 0 when both went as expected.
        auto closeBox = [code] {
            LevelMutual mutual;
            mutual.TipsBox(code, "http://x/LevelVersion.xml  404");
            if (!Logged("message box: 提示: http://x/LevelVersion.xml  404")) std::_Exit(2);
            Frames(2);
            std::_Exit(Engine::QuitRequested() ? 0 : 3);
        };
        EXPECT_EXIT(closeBox(), ::testing::ExitedWithCode(0), "") << static_cast<int>(code);
    }
    // The boxes above were opened in child processes, so this process has logged none and has no
    // quit pending. That is what lets the two checks below speak for the missing file alone.
    LevelMutual mutual;
    mutual.TipsBox(ErrorCode::FileNotExist, "nothing");
    Frames(2);
    EXPECT_FALSE(Logged("message box:"));
    EXPECT_FALSE(Engine::QuitRequested());
}

} // namespace
} // namespace garrison::testing
