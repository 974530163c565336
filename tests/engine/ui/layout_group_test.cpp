/*
 * Checks how layout groups and size fitters place and size children, and how a mask limits what
 * the pointer can hit. Layout tests build a group, add items with known preferred sizes and run
 * one frame, because the arrangement is read only after that frame. Expected edges are in screen
 * pixels, taken from the items' world corners.
 */
#include "ui_fixture.h"

#include "engine/ui/content_size_fitter.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/mask.h"

namespace garrison::testing {
namespace {

class AutoLayout : public UiTest {
protected:
    // A negative flexible width means that the item claims none of the spare space. The starting
    // size of 5 by 5 matches no expected result, so a passing check shows that the group did set
    // the size.
    RectTransform& Item(RectTransform& parent, float preferredWidth, float flexibleWidth = -1) {
        RectTransform& rt = Element("Item", parent, {0, 0}, {5, 5});
        Handle<LayoutElement> e = rt.sceneObject().AddComponent<LayoutElement>();
        e->preferredWidth = preferredWidth;
        e->preferredHeight = 20;
        e->flexibleWidth = flexibleWidth;
        return rt;
    }
    static float Left(RectTransform& rt) { return rt.GetWorldCorners()[0].x; }
    // Corner 1 is the upper left one, while corner 0, used for the left edge, is the lower left.
    static float Top(RectTransform& rt) { return rt.GetWorldCorners()[1].y; }
};

TEST_F(AutoLayout, ARowGivesPreferredSizesThenSharesWhatIsLeftByFlexibleSize) {
    RectTransform& row = Element("Row", CanvasRect(), {100, 100}, {400, 50});
    Handle<HorizontalLayoutGroup> group = row.sceneObject().AddComponent<HorizontalLayoutGroup>();
    group->padding = {10, 10, 5, 5};
    group->spacing = 20;
    // With expansion off, spare width goes only to items that ask for it, so the first one stays
    // at 50.
    group->childForceExpandWidth = false;
    group->childForceExpandHeight = false;
    RectTransform& a = Item(row, 50);
    RectTransform& b = Item(row, 70, 1);
    RectTransform& c = Item(row, 30, 3);
    Frames(1);
    // 400 - 20 padding - 40 spacing - 150 preferred = 190 spare, shared 1 : 3.
    EXPECT_FLOAT_EQ(a.rect().width, 50);
    EXPECT_FLOAT_EQ(b.rect().width, 70 + 47.5f);
    EXPECT_FLOAT_EQ(c.rect().width, 30 + 142.5f);
    EXPECT_FLOAT_EQ(Left(a), 110);
    EXPECT_FLOAT_EQ(Left(b), 110 + 50 + 20);
    EXPECT_FLOAT_EQ(Left(c), 110 + 50 + 20 + 117.5f + 20);
    // Across the row: preferred height, from the top padding.
    EXPECT_FLOAT_EQ(a.rect().height, 20);
    // The row starts at y = 100 and is 50 high, so its upper edge is at 150.
    EXPECT_FLOAT_EQ(Top(a), 150 - 5);
}

TEST_F(AutoLayout, AColumnWithoutFlexibleChildrenIsPlacedByItsAlignment) {
    RectTransform& column = Element("Column", CanvasRect(), {0, 0}, {100, 200});
    Handle<VerticalLayoutGroup> group = column.sceneObject().AddComponent<VerticalLayoutGroup>();
    group->childForceExpandHeight = false;
    group->childForceExpandWidth = false;
    group->childAlignment = TextAnchor::LowerCenter;
    RectTransform& a = Item(column, 40);
    RectTransform& b = Item(column, 60);
    Frames(1);
    // Two rows of 20 at the bottom of 200, centred across.
    EXPECT_FLOAT_EQ(Top(a), 40);
    EXPECT_FLOAT_EQ(Top(b), 20);
    // Centred one by one: (100 - 40) / 2 = 30 here and (100 - 60) / 2 = 20 for the wider item.
    EXPECT_FLOAT_EQ(Left(a), 30);
    EXPECT_FLOAT_EQ(Left(b), 20);
}

TEST_F(AutoLayout, AFitterOnAGroupSizesItToItsChildren) {
    RectTransform& row = Element("Row", CanvasRect(), {0, 0}, {10, 10});
    Handle<HorizontalLayoutGroup> group = row.sceneObject().AddComponent<HorizontalLayoutGroup>();
    group->spacing = 5;
    Handle<ContentSizeFitter> fitter = row.sceneObject().AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = FitMode::PreferredSize;
    Item(row, 50);
    RectTransform& hidden = Item(row, 999);
    // An inactive child must count neither with its width nor with a gap.
    hidden.sceneObject().SetActive(false);
    Item(row, 30);
    Frames(1);
    // 50 + 5 + 30, with one gap between the two active items.
    EXPECT_FLOAT_EQ(row.rect().width, 85);
}

TEST_F(AutoLayout, AMaskClipsTheHitsOfWhatIsBelowIt) {
    RectTransform& view = Element("View", CanvasRect(), {100, 100}, {100, 100});
    // The view has no graphic of its own, so the single hit expected below is the content's.
    view.sceneObject().AddComponent<Mask>();
    // Covers x = 100 to 400, of which the mask leaves 100 to 200.
    RectTransform& content = Element("Content", view, {0, 0}, {300, 100});
    content.sceneObject().AddComponent<Image>();
    EXPECT_EQ(eventSystem->RaycastAll({150, 150}).size(), 1u);
    EXPECT_TRUE(eventSystem->RaycastAll({350, 150}).empty()); // the content is there, but masked
    // With the mask disabled the same point hits again, which proves that only the mask held it
    // back.
    view.sceneObject().GetComponent<Mask>()->SetEnabled(false);
    EXPECT_EQ(eventSystem->RaycastAll({350, 150}).size(), 1u);
}

} // namespace
} // namespace garrison::testing
