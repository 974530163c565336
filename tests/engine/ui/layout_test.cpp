/*
 * Checks the geometry of rectangle transforms: how anchors, pivots, offsets and sizes turn into
 * positions, and how root canvases follow the screen size. Most tests place a child in a panel,
 * change one property or the size of the parent, and compare world corners or the values derived
 * from them. World positions equal screen pixels here because the canvas covers the screen from
 * its lower left corner. After a change of screen size, a test has to update the root canvases or
 * run a frame before it reads.
 */
#include "ui_fixture.h"

#include "engine/reflect.h"

namespace garrison::testing {
namespace {

class Layout : public UiTest {};

void ExpectRect(const Rect& r, Rect expected) {
    EXPECT_FLOAT_EQ(r.x, expected.x);
    EXPECT_FLOAT_EQ(r.y, expected.y);
    EXPECT_FLOAT_EQ(r.width, expected.width);
    EXPECT_FLOAT_EQ(r.height, expected.height);
}

// A tolerance instead of the near-exact comparison used for rectangles, because world positions
// pass through the transforms of the parents and pick up rounding.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST_F(Layout, TheRootCanvasCoversTheScreenInPixels) {
    // The rectangle is relative to the canvas's pivot in its centre, hence the negative corner,
    // while the world corners start at zero.
    ExpectRect(CanvasRect().rect(), {-400, -300, 800, 600});
    auto corners = CanvasRect().GetWorldCorners();
    ExpectNear(corners[0], {0, 0, 0});
    ExpectNear(corners[2], {800, 600, 0});
}

TEST_F(Layout, ChildrenFollowTheirAnchorsWhenTheParentIsResized) {
    RectTransform& panel = Element("Panel", CanvasRect(), {100, 100}, {200, 100});
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        // The child's world lower left corner and size after the panel grows to 400 x 300.
        Vector2 corner, size;
    };
    // The upper right case as an example: the grown panel ends at (500, 400), the child's pivot is
    // 5 inside that at (495, 395), and the pivot is the child's upper right corner, so its size of
    // 50 by 40 puts the lower left at (445, 355).
    const Case cases[] = {
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {110, 110}, {380, 280}},
        {"pinned to the upper right", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 40}, {445, 355}, {50, 40}},
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 20}, {270, 240}, {60, 20}},
        {"stretched across the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 30}, {100, 110}, {400, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Handle<SceneObject> o = SceneObject::Create("Child", &panel, true);
        auto& child = static_cast<RectTransform&>(o->transform());
        child.SetAnchorMin(c.anchorMin);
        child.SetAnchorMax(c.anchorMax);
        child.SetPivot(c.pivot);
        child.SetSizeDelta(c.sizeDelta);
        child.SetAnchoredPosition(c.anchoredPosition);
        // The panel grows only after the child is fully set up, so the child has to follow its
        // anchors without being touched again.
        panel.SetSizeDelta({400, 300});
        auto corners = child.GetWorldCorners();
        ExpectNear(corners[0], {c.corner, 0});
        ExpectNear(corners[2] - corners[0], {c.size, 0});
        // Back to the starting size, so that the next case is set up in a panel of 200 by 100 as
        // well.
        panel.SetSizeDelta({200, 100});
        DestroyImmediate(o.Get());
    }
}

TEST_F(Layout, NestedAnchorsFollowAScreenResizeThroughAStretchedPanel) {
    Handle<SceneObject> p = SceneObject::Create("Panel", &CanvasRect(), true);
    auto& panel = static_cast<RectTransform&>(p->transform());
    panel.SetAnchorMin({0, 0});
    panel.SetAnchorMax({1, 1});
    // With anchors at both ends the size is relative to the parent: 20 less than the canvas,
    // centred, leaves a margin of 10 on each side.
    panel.SetSizeDelta({-20, -20});
    panel.SetAnchoredPosition({0, 0});
    RectTransform& corner = Element("Corner", panel, {0, 0}, {10, 10});
    corner.SetAnchorMin({1, 1});
    corner.SetAnchorMax({1, 1});
    corner.SetPivot({1, 1});
    corner.SetAnchoredPosition({0, 0});
    // Ends at 800 by 600, which the numbers after the loop rely on.
    for (Vector2 screen : {Vector2(1024, 768), Vector2(640, 480), Vector2(800, 600)}) {
        Screen::SetSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        Canvas::UpdateRootCanvases();
        ExpectNear(corner.GetWorldCorners()[2], {screen - Vector2(10), 0});
        // Only the world position moves with the screen. The stored offset from the anchor stays
        // as it was set.
        EXPECT_EQ(corner.anchoredPosition(), Vector2(0, 0));
    }
    // Moving the panel's anchors moves what is pinned to them.
    panel.SetAnchorMax({0.5f, 0.5f});
    // The anchors now span 400 by 300, and the panel still keeps its margin of 10 inside them.
    ExpectNear(corner.GetWorldCorners()[2], {400 - 10, 300 - 10, 0});
    panel.SetPivot({0, 0});
    // The size is still 20 less than the anchors' span, so 380 by 280 counted from the origin.
    ExpectNear(corner.GetWorldCorners()[2], {380, 280, 0}); // the panel's lower left corner now sits on its anchor
}

TEST_F(Layout, AnchoredPositionAndLocalPositionAgreeWhicheverIsSet) {
    RectTransform& panel = Element("Panel", CanvasRect(), {0, 0}, {200, 100});
    RectTransform& child = Element("Child", panel, {10, 20}, {30, 30});
    // The panel's pivot is its lower left corner, so the anchor (0, 0) is the local origin.
    EXPECT_EQ(child.localPosition(), Vector3(10, 20, 0));
    child.SetLocalPosition({50, 60, 7});
    EXPECT_EQ(child.anchoredPosition(), Vector2(50, 60));
    EXPECT_EQ(child.anchoredPosition3D(), Vector3(50, 60, 7));
    // A world position, which comes out the same as the anchored one because the panel's lower
    // left corner is at the world origin.
    child.SetPosition({300, 200, 7});
    EXPECT_EQ(child.anchoredPosition(), Vector2(300, 200));
    child.SetAnchoredPosition3D({1, 2, 3});
    EXPECT_EQ(child.localPosition(), Vector3(1, 2, 3));
}

TEST_F(Layout, ReparentingKeepsTheWorldPlaceAndRecomputesTheAnchoredPosition) {
    RectTransform& a = Element("A", CanvasRect(), {100, 100}, {100, 100});
    RectTransform& b = Element("B", CanvasRect(), {400, 300}, {100, 100});
    RectTransform& child = Element("Child", a, {10, 10}, {20, 20});
    Vector3 before = child.position();
    child.SetParent(&b);
    ExpectNear(child.position(), before);
    // The child stays at (110, 110) in the world, so relative to its new parent at (400, 300) it
    // is at (-290, -190).
    EXPECT_NEAR(child.anchoredPosition().x, 110 - 400, 1e-3f);
    EXPECT_NEAR(child.anchoredPosition().y, 110 - 300, 1e-3f);
}

TEST_F(Layout, OffsetsMoveOneEdgeAndKeepTheOther) {
    RectTransform& panel = Element("Panel", CanvasRect(), {0, 0}, {200, 100});
    RectTransform& child = Element("Child", panel, {10, 10}, {50, 50});
    child.SetOffsetMax({100, 80});
    EXPECT_EQ(child.offsetMin(), Vector2(10, 10));
    // The lower left corner holds at (10, 10), so the size becomes 100 - 10 by 80 - 10.
    EXPECT_EQ(child.sizeDelta(), Vector2(90, 70));
    child.SetOffsetMin({0, 0});
    EXPECT_EQ(child.offsetMax(), Vector2(100, 80));
    // Moving the lower left corner to the panel's corner widens the child by 10, as its right edge
    // stays at 100.
    EXPECT_EQ(child.rect().width, 100);
}

TEST_F(Layout, SizeWithCurrentAnchorsAccountsForStretching) {
    RectTransform& panel = Element("Panel", CanvasRect(), {0, 0}, {200, 100});
    Handle<SceneObject> o = SceneObject::Create("Child", &panel, true);
    auto& child = static_cast<RectTransform&>(o->transform());
    child.SetAnchorMin({0, 0});
    child.SetAnchorMax({0.5f, 1});
    child.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 150);
    child.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 40);
    EXPECT_FLOAT_EQ(child.rect().width, 150);
    EXPECT_FLOAT_EQ(child.rect().height, 40);
    // The anchors already span 100 by 100 of the panel, and the size delta holds only the
    // difference: 150 - 100 and 40 - 100.
    EXPECT_EQ(child.sizeDelta(), Vector2(50, -60));
}

TEST_F(Layout, TheScalerSizesTheCanvasToItsReferenceResolution) {
    Handle<CanvasScaler> scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    RectTransform& corner = Element("Corner", CanvasRect(), {0, 0}, {10, 10});
    corner.SetAnchorMin({1, 1});
    corner.SetAnchorMax({1, 1});
    corner.SetPivot({1, 1});
    corner.SetAnchoredPosition({0, 0});
    struct Case {
        int width, height;
        // The match weighs width against height: 0 takes the ratio of the widths, 1 that of the
        // heights. For 2340 by 1080 these are 2340 / 1280, about 1.83, and 1080 / 720 = 1.5.
        float match;
        float scale;
    } cases[] = {
        {1920, 1080, 0, 1.5f},
        {2340, 1080, 1, 1.5f},
        {2340, 1080, 0, 2340.0f / 1280},
        {1280, 1440, 0.5f, 1.4142135f}, // width x1, height x2: the geometric mean
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        scaler->matchWidthOrHeight = c.match;
        Screen::SetSize(c.width, c.height);
        Canvas::UpdateRootCanvases();
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
        // The canvas measures in scaled units: 1920 pixels at a scale of 1.5 make it 1280 wide,
        // the reference width.
        EXPECT_NEAR(CanvasRect().rect().width, c.width / c.scale, 1e-2f);
        EXPECT_NEAR(CanvasRect().rect().height, c.height / c.scale, 1e-2f);
        // An element pinned to the upper right corner stays in the screen's corner at every size.
        ExpectNear(corner.GetWorldCorners()[2], {c.width, c.height, 0});
        EXPECT_NEAR(corner.lossyScale().x, c.scale, 1e-4f);
    }
}

TEST_F(Layout, TheRootCanvasFollowsAScreenResizeWithinAFrame) {
    Screen::SetSize(1024, 768);
    // No explicit canvas update here: the frame alone has to pick up the new size.
    Frames(1);
    ExpectRect(CanvasRect().rect(), {-512, -384, 1024, 768});
}

TEST_F(Layout, AnchoredPositionIsAReflectedPropertyForTweens) {
    RectTransform& child = Element("Child", CanvasRect(), {0, 0}, {10, 10});
    const TypeInfo* type = TypeInfo::Find("RectTransform");
    ASSERT_NE(type, nullptr);
    // Found by its name as a string, so renaming the property breaks callers without a compile
    // error.
    const FieldInfo* field = type->FindField("anchoredPosition");
    ASSERT_NE(field, nullptr);
    Value self = ToValue(&child);
    // Set has to act on the child itself and move it, as the world position checked next shows,
    // not merely store a number.
    field->Set(self, ToValue(Vector2(30, 40)));
    ExpectNear(child.position(), {30, 40, 0}); // the canvas's lower left corner is the screen's
    EXPECT_EQ(FromValue<Vector2>(field->Get(self)), Vector2(30, 40));
}

} // namespace
} // namespace garrison::testing
