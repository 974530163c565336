// The native message box on the sample's template: both Show forms, their buttons driven by real clicks, the
// headless answer, stacking, and the notification that reaches the game's facade.

#include "launch_fixture.h"

#include "engine/engine.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "launch/hot_show_box.h"

#include <stdexcept>

#include <unistd.h>

namespace garrison::testing {
namespace {

class ShowBox : public StartScreensTest {
protected:
    static std::string TextAt(const SceneObject& box, const char* path) {
        Transform* found = box.transform().Find(path);
        EXPECT_TRUE(found) << path;
        return found ? found->sceneObject().GetComponent<Text>()->text : std::string();
    }
    static SceneObject& PartOf(const SceneObject& box, const char* path) {
        Transform* found = box.transform().Find(path);
        if (found == nullptr) throw std::runtime_error(std::string("no part ") + path);
        return found->sceneObject();
    }
    // The boxes under the canvas, oldest first.
    static std::vector<Handle<HotShowBox>> Boxes() {
        std::vector<Handle<HotShowBox>> boxes;
        for (Transform* child : SceneObject::Find("Canvas")->transform().Children())
            if (Handle<HotShowBox> box = child->GetComponent<HotShowBox>(); box && box->sceneObject().IsAlive())
                boxes.push_back(box);
        return boxes;
    }
};

TEST_F(ShowBox, TheShortFormShowsTitleAndTextAndItsCloseClickRunsTheCallbackThenCloses) {
    Windowed();
    int closed = 0;
    Handle<SceneObject> box = HotShowBox::Show("警告", "网络连接失败", [&] { ++closed; });
    ASSERT_TRUE(box);
    EXPECT_EQ(box->transform().parent(), &SceneObject::Find("Canvas")->transform());
    EXPECT_EQ(TextAt(*box, "BG/Title"), "警告");
    EXPECT_EQ(TextAt(*box, "BG/Content"), "网络连接失败");
    EXPECT_FALSE(PartOf(*box, "BG/Btn_OK").activeSelf());
    EXPECT_TRUE(Logged("message box: 警告: 网络连接失败"));

    Frames(3);
    EXPECT_EQ(closed, 0) << "a windowed box waits for the user";
    Click(CentreOf(PartOf(*box, "BG/Btn_Close")));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(box);
}

TEST_F(ShowBox, ALongMessageStartsAtTheTopOfItsAreaAndLosesOnlyItsEnd) {
    std::string message;
    for (int i = 0; i < 12; ++i)
        message += "The download failed five times in a row; check the network and start again. ";
    Windowed();
    Handle<SceneObject> box = HotShowBox::Show("Update failed", message, nullptr);
    ASSERT_TRUE(box);
    Frames(1);
    const Text& content = *PartOf(*box, "BG/Content").GetComponent<Text>();
    const std::vector<TextRun>& runs = content.layout().runs();
    ASSERT_GT(runs.size(), 2u);
    EXPECT_GE(runs.front().y, 0.f) << "the first line lies inside the text area, not over the title";
    EXPECT_LE(runs.back().y + runs.back().height, content.rectTransform().rect().height + 0.5f)
        << "the last line kept ends inside the text area";
    EXPECT_GT(content.preferredHeight(), content.rectTransform().rect().height)
        << "the message is long enough to be cut";
}

TEST_F(ShowBox, EachButtonOfTheLongFormRunsOnlyItsOwnCallback) {
    struct Case {
        const char* button;
        const char* expected;
    };
    for (Case c : {Case{"BG/Btn_OK", "ok"}, Case{"BG/Btn_Close", "close"}}) {
        SCOPED_TRACE(c.button);
        Windowed();
        std::string calls;
        HotShowBox::Show("标题", "重试", "下载失败", [&] { calls += "close"; }, [&] { calls += "ok"; });
        ASSERT_EQ(Boxes().size(), 1u);
        SceneObject& box = Boxes()[0]->sceneObject();
        EXPECT_TRUE(PartOf(box, "BG/Btn_OK").activeSelf());
        EXPECT_EQ(TextAt(box, "BG/Btn_OK/Text"), "重试");
        EXPECT_EQ(TextAt(box, "BG/Content"), "下载失败");
        Click(CentreOf(PartOf(box, c.button)));
        EXPECT_EQ(calls, c.expected);
        EXPECT_TRUE(Boxes().empty());
    }
}

TEST_F(ShowBox, AnEmptyOkLabelShowsTheLocalizedOk) {
    const std::string table = "Key,China\nOk,好的\n";
    LanguageMgr::LoadConfig(std::vector<uint8_t>(table.begin(), table.end()));
    HotShowBox::Show("标题", "", "正文", nullptr, nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(TextAt(Boxes()[0]->sceneObject(), "BG/Btn_OK/Text"), "好的");
}

TEST_F(ShowBox, ACallbackThatFailsLeavesTheBoxOpenAndASecondClickTriesAgain) {
    Windowed();
    int tries = 0;
    Handle<SceneObject> box = HotShowBox::Show("标题", "正文", [&] {
        if (++tries == 1) throw std::runtime_error("the quit failed");
    });
    int errors = World::Get().ErrorCount();
    Vector2 close = CentreOf(PartOf(*box, "BG/Btn_Close"));
    Click(close);
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(World::Get().ErrorCount(), errors + 1) << "the failure is reported like any escaped error";
    EXPECT_TRUE(box);
    Click(close);
    EXPECT_EQ(tries, 2);
    EXPECT_FALSE(box);
}

TEST_F(ShowBox, BoxesStackEachOnTopOfTheLastAndAClickClosesOnlyTheTopOne) {
    Windowed();
    std::string closed;
    for (const char* name : {"1", "2", "3"})
        HotShowBox::Show(name, "正文", [&closed, name] { closed += name; });
    std::vector<Handle<HotShowBox>> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(TextAt(boxes[2]->sceneObject(), "BG/Title"), "3") << "the newest box is the last child, drawn last";

    // The boxes cover each other exactly, so the same point hits only the top one each time.
    Vector2 close = CentreOf(PartOf(boxes[0]->sceneObject(), "BG/Btn_Close"));
    for (const char* expected : {"3", "32", "321"}) {
        Click(close);
        EXPECT_EQ(closed, expected);
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ShowBox, TheCallerMayDestroyTheReturnedBoxItself) {
    Windowed();
    int closed = 0;
    Handle<SceneObject> box = HotShowBox::Show("标题", "正文", [&] { ++closed; });
    Vector2 close = CentreOf(PartOf(*box, "BG/Btn_Close"));
    Destroy(box.Get());
    Frames(1);
    EXPECT_TRUE(Boxes().empty());
    Click(close);
    EXPECT_EQ(closed, 0);
}

TEST_F(ShowBox, HeadlessLeavesUnansweredABoxItsCallerDestroyedInTheFrameItWasShown) {
    std::string calls;
    HotShowBox::Show("第一", "正文", [&] {
        calls += "first;";
        Handle<SceneObject> second = HotShowBox::Show("第二", "正文", [&] { calls += "second;"; });
        Destroy(second.Get());
    });
    Frames(3);
    EXPECT_EQ(calls, "first;");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ShowBox, HeadlessAnswersOnTheNextFrameWithOkWhenThereIsOneElseWithClose) {
    std::string calls;
    HotShowBox::Show("只关闭", "正文", [&] { calls += "close1;"; });
    HotShowBox::Show("有确定", "", "正文", [&] { calls += "close2;"; }, [&] { calls += "ok2;"; });
    EXPECT_EQ(calls, "") << "nothing runs inside Show";
    Frames(1);
    EXPECT_EQ(calls, "close1;ok2;");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Logged("message box: 只关闭: 正文"));
    EXPECT_TRUE(Logged("message box: 有确定: 正文"));
}

TEST_F(ShowBox, HeadlessAnswersABoxShownByAnAnswerOnTheFrameAfter) {
    std::string calls;
    HotShowBox::Show("第一", "正文", [&] {
        calls += "first;";
        HotShowBox::Show("第二", "正文", [&] { calls += "second;"; });
    });
    Frames(1);
    EXPECT_EQ(calls, "first;");
    Frames(1);
    EXPECT_EQ(calls, "first;second;");
}

TEST_F(ShowBox, HeadlessAnswersOnceSoAFailingCallbackLeavesTheBoxOpen) {
    int tries = 0;
    HotShowBox::Show("标题", "", "正文", nullptr, [&] {
        ++tries;
        throw std::runtime_error("no");
    });
    Frames(4);
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(ShowBox, WithoutAGameAssemblyNothingIsNotifiedAndTheBoxStillShows) {
    // The sample's sources ship no assembly, so the script host finds none to load.
    ASSERT_TRUE(HotShowBox::Show("标题", "正文", nullptr));
    EXPECT_FALSE(Logged("CHANGE_GUIDEUI_SORTORDER"));
}

TEST_F(ShowBox, EveryBoxTellsTheGameFacadeThroughItsOneStringOverload) {
    LoadGame();
    HotShowBox::Show("标题", "正文", nullptr);
    HotShowBox::Show("标题", "", "正文", nullptr, nullptr);
    EXPECT_EQ(Game("Take"), "notify:CHANGE_GUIDEUI_SORTORDER,notify:CHANGE_GUIDEUI_SORTORDER");
}

TEST_F(ShowBox, AFacadeThatFailsIsLoggedAndTheBoxStillShows) {
    LoadGame();
    auto steps = std::array{InvokeStack{.Name = "failing",
                                        .invokeType = InvokeType::Field,
                                        .param = Params({ToValue(true)})}};
    ScriptHostManager::Invoke(std::string_view("AppFacade"), steps);
    EXPECT_TRUE(HotShowBox::Show("标题", "正文", nullptr));
    EXPECT_TRUE(Logged("facade is broken"));
}

TEST_F(ShowBox, TheGameShowsBothFormsWithItsOwnCallbacks) {
    LoadGame();
    Game("ShowShort");
    Game("ShowWithOk");
    EXPECT_EQ(Game("Take"), "notify:CHANGE_GUIDEUI_SORTORDER,box,notify:CHANGE_GUIDEUI_SORTORDER");
    ASSERT_EQ(Boxes().size(), 2u);
    // An empty label: the sample's localization table gives the "Ok" text.
    EXPECT_EQ(TextAt(Boxes()[1]->sceneObject(), "BG/Btn_OK/Text"), "确定");
    Frames(1); // headless: close on the first, OK on the second
    EXPECT_EQ(Game("Take"), "closed,ok");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ShowBox, AGameCallbackThatThrowsLeavesTheBoxOpen) {
    LoadGame();
    Windowed();
    Game("ShowFailingOk");
    Game("Take");
    ASSERT_EQ(Boxes().size(), 1u);
    Click(CentreOf(PartOf(Boxes()[0]->sceneObject(), "BG/Btn_OK")));
    EXPECT_EQ(Game("Take"), "ok");
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Logged("the retry failed"));
}

TEST_F(ShowBox, AMissingTemplateGivesNoBoxAndLogsWhatWouldHaveBeenShown) {
    std::filesystem::path empty = std::filesystem::temp_directory_path() / ("garrison_no_content_" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    Content::SetRoot(empty);
    Resources::Clear();
    EXPECT_FALSE(HotShowBox::Show("标题", "正文", nullptr));
    EXPECT_TRUE(Logged("the template Fix/UiPrefabs/Common/HotShowBox is missing"));
    EXPECT_TRUE(Logged("message box: 标题: 正文"));
    std::filesystem::remove_all(empty);
}

} // namespace
} // namespace garrison::testing
