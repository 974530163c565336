/*
 * Drives a vertical scroll view through injected pointer moves and through its scrollbar, and
 * reads the result as the world height of the content's top edge. That edge rests at 200, and the
 * content is 200 taller than the view, so it lies between 200 (normalized position 1) and 400
 * (position 0), except while an elastic drag pulls it past an end.
 */
#include "ui_fixture.h"

#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_rect.h"

namespace garrison::testing {
namespace {

// A 100 x 100 view at (100, 100) on a 100 x 300 content whose top is at the view's top.
class Scrolling : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RectTransform& view = Element("Scroll View", CanvasRect(), {100, 100}, {100, 100});
        view.sceneObject().AddComponent<Image>();
        view.sceneObject().AddComponent<Mask>();
        Handle<SceneObject> c = SceneObject::Create("Content", &view, true);
        content = &static_cast<RectTransform&>(c->transform());
        // Anchors and pivot all sit at the upper left, so an anchored position of zero puts the
        // content's top on the view's top, with the rest hanging below.
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({0, 1});
        content->SetPivot({0, 1});
        content->SetSizeDelta({100, 300});
        content->SetAnchoredPosition({0, 0});
        // The content, handle and scrollbar references are all assigned between this hold and the
        // release, so activation finds them set.
        World::Get().HoldActivation();
        scroll = view.sceneObject().AddComponent<ScrollRect>();
        scroll->content = Handle<RectTransform>(content);
        scroll->horizontal = false;
        scroll->inertia = false;
        RectTransform& track = Element("Scrollbar", CanvasRect(), {200, 100}, {10, 100});
        track.sceneObject().AddComponent<Image>();
        RectTransform& handle = Element("Handle", track, {0, 0}, {0, 0});
        handle.sceneObject().AddComponent<Image>();
        bar = track.sceneObject().AddComponent<Scrollbar>();
        bar->handleRect = Handle<RectTransform>(&handle);
        bar->direction = ScrollbarDirection::BottomToTop;
        scroll->verticalScrollbar = bar;
        World::Get().ReleaseActivation();
    }
    float ContentTop() const { return content->GetWorldCorners()[1].y; }

    RectTransform* content = nullptr;
    Handle<ScrollRect> scroll;
    Handle<Scrollbar> bar;
};

TEST_F(Scrolling, DraggingMovesTheContentAndTheScrollbarFollows) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1); // the top is shown
    // The handle's share is view over content, 100 / 300.
    EXPECT_NEAR(bar->size(), 1.0f / 3, 1e-5f);
    Press({150, 150});
    MoveTo({150, 170});
    MoveTo({150, 250});
    EXPECT_FLOAT_EQ(ContentTop(), 200 + 100 - 20); // the drag begins at the threshold
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 80.0f / 200, 1e-4f);
    EXPECT_NEAR(bar->value(), scroll->verticalNormalizedPosition(), 1e-5f);
    Release({150, 250});
}

TEST_F(Scrolling, PastTheEndAnElasticContentLagsAndSpringsBack) {
    Press({150, 150});
    MoveTo({150, 170});
    MoveTo({150, 120}); // 50 down from where the drag began: beyond the top
    // How far the content's top hangs below the view's top; following the pointer fully would make
    // it 50.
    float over = 200 - ContentTop();
    EXPECT_GT(over, 0);
    EXPECT_LT(over, 50);
    Release({150, 120});
    Frames(45);
    EXPECT_NEAR(ContentTop(), 200, 0.01f);
}

TEST_F(Scrolling, AClampedContentStopsAtItsEdge) {
    scroll->movementType = MovementType::Clamped;
    Press({150, 150});
    MoveTo({150, 170});
    MoveTo({150, 120});
    EXPECT_FLOAT_EQ(ContentTop(), 200);
    // 430 above the drag's start, far more than the 200 available.
    MoveTo({150, 600});
    EXPECT_FLOAT_EQ(ContentTop(), 300 + 100); // the bottom edge reached the view's bottom
}

TEST_F(Scrolling, TheScrollbarScrollsTheContent) {
    bar->SetValue(0);
    EXPECT_FLOAT_EQ(ContentTop(), 400);
    bar->SetNumberOfSteps(3);
    // Three steps allow 0, 0.5 and 1, so 0.4 snaps to 0.5 and the content moves half its range,
    // from 200 to 300.
    bar->SetValue(0.4f);
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);
    EXPECT_FLOAT_EQ(ContentTop(), 300);
}

} // namespace
} // namespace garrison::testing
