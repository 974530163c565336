#include "ui_fixture.h"

#include "engine/ui/content_size_fitter.h"
#include "engine/ui/text.h"

#include <algorithm>

namespace garrison::testing {
namespace {

class Texts : public UiTest {
protected:
    Handle<Text> MakeText(const std::string& s, Vector2 size, int fontSize = 20) {
        RectTransform& rt = Element("Text", CanvasRect(), {100, 100}, size);
        Handle<Text> t = rt.sceneObject().AddComponent<Text>();
        t->text = s;
        t->fontSize = fontSize;
        return t;
    }
    static float Width(const std::string& s, int size = 20) {
        return static_cast<float>(Font::Default()->Width(s, size));
    }
    static float LineHeight(int size = 20) { return static_cast<float>(Font::Default()->LineHeight(size)); }
};

TEST_F(Texts, PreferredWidthIsTheWidestLineAndHeightCountsTheLines) {
    ASSERT_TRUE(Font::Default());
    Handle<Text> t = MakeText("short\nthe longest line here\nmid line", {1000, 100});
    EXPECT_FLOAT_EQ(t->preferredWidth(), Width("the longest line here"));
    EXPECT_FLOAT_EQ(t->preferredHeight(), 3 * LineHeight());
    t->lineSpacing = 1.5f;
    EXPECT_FLOAT_EQ(t->preferredHeight(), 3 * LineHeight() * 1.5f);
}

TEST_F(Texts, ChineseTextIsMeasuredGlyphByGlyph) {
    Handle<Text> t = MakeText("中文测试", {1000, 100});
    float one = Width("中");
    // A CJK glyph is about one em wide.
    EXPECT_GT(one, 20 * 0.8f);
    EXPECT_LT(one, 20 * 1.2f);
    EXPECT_FLOAT_EQ(t->preferredWidth(), Width("中文测试"));
    EXPECT_NEAR(t->preferredWidth(), 4 * one, 1);
    // Chinese breaks between any two characters: two a line at a width of two and a half glyphs.
    t->rectTransform().SetSizeDelta({one * 2.5f, 100});
    EXPECT_FLOAT_EQ(t->preferredHeight(), 2 * LineHeight());
}

TEST_F(Texts, MarkupIsNotMeasuredUnlessRichTextIsOff) {
    Handle<Text> t = MakeText("<color=#ff0000>红色</color>", {1000, 100});
    EXPECT_FLOAT_EQ(t->preferredWidth(), Width("红色"));
    t->supportRichText = false;
    EXPECT_FLOAT_EQ(t->preferredWidth(), Width("<color=#ff0000>红色</color>"));
}

TEST_F(Texts, WrappingFollowsTheRectangleWidthAndOverflowTurnsItOff) {
    Handle<Text> t = MakeText("alpha beta alpha beta", {1000, 100});
    EXPECT_FLOAT_EQ(t->preferredHeight(), LineHeight());
    t->rectTransform().SetSizeDelta({Width("alpha beta") + 1, 100});
    EXPECT_FLOAT_EQ(t->preferredHeight(), 2 * LineHeight());
    // The preferred width does not wrap.
    EXPECT_FLOAT_EQ(t->preferredWidth(), Width("alpha beta alpha beta"));
    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_FLOAT_EQ(t->preferredHeight(), LineHeight());
}

TEST_F(Texts, LinesBelowTheRectangleAreLeftOutUnlessVerticalOverflowIsOn) {
    Handle<Text> t = MakeText("one\ntwo\nthree", {300, LineHeight() * 2 + 1});
    VertexHelper mesh;
    t->BuildMesh(mesh);
    EXPECT_EQ(mesh.currentVertCount(), 2 * 4);
    t->verticalOverflow = VerticalWrapMode::Overflow;
    t->BuildMesh(mesh);
    EXPECT_EQ(mesh.currentVertCount(), 3 * 4);
}

// Cut to its rectangle, a text keeps its first lines and places those by its alignment: a middle or lower
// aligned text draws nothing above its rectangle (over a title, say).
TEST_F(Texts, TruncationKeepsTheFirstLinesThatFitAndAlignsThem) {
    const float lh = LineHeight();
    const float height = lh * 2.5f;
    struct Case {
        TextAnchor alignment;
        float firstY; // of the first line, down from the rectangle's top
    };
    const Case cases[] = {{TextAnchor::UpperCenter, 0},
                          {TextAnchor::MiddleLeft, (height - 2 * lh) / 2},
                          {TextAnchor::MiddleCenter, (height - 2 * lh) / 2},
                          {TextAnchor::LowerRight, height - 2 * lh}};
    Handle<Text> t = MakeText("one\ntwo\nthree\nfour\nfive", {300, height});
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        t->alignment = c.alignment;
        const std::vector<TextRun>& runs = t->layout().runs();
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[0].text, "one");
        EXPECT_EQ(runs[1].text, "two");
        EXPECT_NEAR(runs[0].y, c.firstY, 1e-3);
        EXPECT_NEAR(runs[1].y, c.firstY + lh, 1e-3);
        EXPECT_FLOAT_EQ(t->preferredHeight(), 5 * lh) << "the preferred height counts every line";
        VertexHelper mesh;
        t->BuildMesh(mesh);
        ASSERT_EQ(mesh.currentVertCount(), 2 * 4);
        Rect r = t->rectTransform().rect();
        for (const UIVertex& v : mesh.vertices())
            EXPECT_LE(v.position.y, r.yMax() + 0.5f);
    }

    // Overflowing, every line is drawn and the whole block is centred, past both edges.
    t->alignment = TextAnchor::MiddleCenter;
    t->verticalOverflow = VerticalWrapMode::Overflow;
    ASSERT_EQ(t->layout().runs().size(), 5u);
    EXPECT_NEAR(t->layout().runs()[0].y, (height - 5 * lh) / 2, 1e-3);
    // A rectangle lower than one line shows nothing, however it is aligned.
    t->verticalOverflow = VerticalWrapMode::Truncate;
    t->rectTransform().SetSizeDelta({300, lh - 1});
    EXPECT_TRUE(t->layout().runs().empty());
    VertexHelper mesh;
    t->BuildMesh(mesh);
    EXPECT_EQ(mesh.currentVertCount(), 0);
    EXPECT_FLOAT_EQ(t->preferredHeight(), 5 * lh);
}

TEST_F(Texts, AContentSizeFitterSizesTheTextBeforeTheFramesEnd) {
    Handle<Text> t = MakeText("fits its words", {10, 10});
    Handle<ContentSizeFitter> fitter = t->sceneObject().AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = FitMode::PreferredSize;
    fitter->verticalFit = FitMode::PreferredSize;
    Frames(1);
    Rect r = t->rectTransform().rect();
    EXPECT_FLOAT_EQ(r.width, Width("fits its words"));
    EXPECT_FLOAT_EQ(r.height, LineHeight());
    // Only the vertical axis: the width stays and the height wraps to it.
    fitter->horizontalFit = FitMode::Unconstrained;
    t->rectTransform().SetSizeDelta({std::max(Width("fits its"), Width("words")) + 1, 0});
    t->text = "fits its words";
    fitter->SetLayoutHorizontal();
    fitter->SetLayoutVertical();
    EXPECT_FLOAT_EQ(t->rectTransform().rect().height, 2 * LineHeight());
}

} // namespace
} // namespace garrison::testing
