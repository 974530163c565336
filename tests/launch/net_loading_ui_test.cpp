// The network-wait overlay on the sample's template: one overlay however often it is shown, gone after one hide.

#include "launch_fixture.h"

#include "engine/scene.h"
#include "launch/net_loading_ui.h"

#include <unistd.h>

namespace garrison::testing {
namespace {

// Fixture for tests that judge the overlay from two sides: the static s_instance handle and the
// objects really in the scene.
class Overlay : public StartScreensTest {
protected:
    // Counts by walking every object's components rather than trusting s_instance, so a second
    // overlay that the static handle does not point to would still be found.
    static int OverlaysAlive() {
        int count = 0;
        SceneObject::ForEach([&](SceneObject& o) {
            count += o.GetComponent<NetLoadingUI>() ? 1 : 0;
            return true;
        });
        return count;
    }
};

TEST_F(Overlay, ShownTwiceAndHiddenOnceLeavesNone) {
    Handle<NetLoadingUI> first = NetLoadingUI::Show();
    ASSERT_TRUE(first);
    EXPECT_EQ(NetLoadingUI::Show(), first);
    EXPECT_EQ(first->transform().parent(), &SceneObject::Find("Canvas")->transform());
    EXPECT_EQ(OverlaysAlive(), 1);
    NetLoadingUI::Hide();
    // The handle is empty as soon as Hide returns; the object is counted only after a frame, so
    // its destruction may be deferred until then.
    EXPECT_FALSE(NetLoadingUI::s_instance);
    Frames(1);
    EXPECT_EQ(OverlaysAlive(), 0);
    NetLoadingUI::Hide(); // nothing left to hide

    Handle<NetLoadingUI> again = NetLoadingUI::Show();
    ASSERT_TRUE(again);
    // `first` still refers to the overlay that was hidden, so equality here would mean the old one
    // had been handed out again.
    EXPECT_NE(again, first);
}

TEST_F(Overlay, TheGameShowsAndHidesItThroughTheContract) {
    LoadGame();
    Game("OverlayTwiceHideOnce");
    EXPECT_EQ(Game("Take"), "same");
    Frames(1);
    EXPECT_EQ(OverlaysAlive(), 0);
}

TEST_F(Overlay, ATemplateWithoutTheComponentGetsOne) {
    // The process id keeps test processes that run at the same time out of each other's folders.
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("garrison_overlay_template_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Resources" / "Fix" / "UiPrefabs" / "Common");
    std::ofstream(root / "Resources" / "Fix" / "UiPrefabs" / "Common" / "Net_LoadingUI.template.json")
        << R"({"name": "Net_LoadingUI", "components": [{"type": "RectTransform"}]})";
    // Root first, then Clear, both before Show: the template it loads must be the one just
    // written, not one loaded earlier.
    Content::SetRoot(root);
    Resources::Clear();
    Handle<NetLoadingUI> overlay = NetLoadingUI::Show();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->sceneObject().name, "Net_LoadingUI(Clone)");
    EXPECT_EQ(NetLoadingUI::Show(), overlay);
    std::filesystem::remove_all(root);
}

TEST_F(Overlay, ASceneLoadTakesTheOverlayAndTheNextShowMakesANewOne) {
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("garrison_overlay_scene_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Scenes");
    // The new root replaces the sample's content as a whole, so the overlay's template has to be
    // copied along with it.
    std::filesystem::copy(SampleContent() / "Resources", root / "Resources", std::filesystem::copy_options::recursive);
    std::ofstream(root / "Scenes" / "Next.scene.json")
        << R"({"objects": [{"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}]}]})";
    Content::SetRoot(root);
    Resources::Clear();
    Handle<NetLoadingUI> before = NetLoadingUI::Show();
    ASSERT_TRUE(before);
    SceneLoader::LoadScene("Next");
    Frames(1);
    // Nobody called Hide: the handle must turn empty because its object went with the old scene.
    EXPECT_FALSE(NetLoadingUI::s_instance);
    Handle<NetLoadingUI> after = NetLoadingUI::Show();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->transform().parent(), &SceneObject::Find("Canvas")->transform());
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace garrison::testing
