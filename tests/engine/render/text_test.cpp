/*
 * Checks text from measurement to pixels: font widths, splitting into lines, colour markup,
 * placement in a box, truncation, drawing and texture reuse. Most tests fill a TextSettings
 * through Sized, build a TextLayout and compare its line count, preferred size and runs with
 * widths asked from the default font, so no glyph size is written down here. Runs carry text,
 * colour and position; the drawing tests go one step further and count pixels of the rendered
 * frame.
 */
#include "render_fixture.h"

#include "engine/render/font.h"
#include "engine/render/text_mesh.h"

namespace garrison::testing {
namespace {

using Text = RenderTest;

// A box of zero, the default, means no limit, so text breaks only when a test passes a width.
TextSettings Sized(int size, Vector2 box = {0, 0}) {
    TextSettings s;
    s.fontSize = size;
    s.extents = box;
    return s;
}

TEST_F(Text, LatinAndChineseAreMeasuredWithoutAWindow) {
    // Graphics is shut down first, so the widths and the layout below must come from the font
    // without a running renderer.
    Graphics::Shutdown();
    std::shared_ptr<Font> font = Font::Default();
    int one = font->Width("a", 20);
    EXPECT_GT(one, 0);
    EXPECT_GT(font->Width("abcd", 20), 3 * one);
    // Every ideograph of this font has the same advance.
    int han = font->Width("中", 20);
    EXPECT_GT(han, one);
    EXPECT_EQ(font->Width("中文测试", 20), 4 * han);
    EXPECT_GT(font->Width("abcd", 40), font->Width("abcd", 20));

    TextLayout layout;
    layout.Build("战斗 Battle", Sized(20));
    EXPECT_EQ(layout.lineCount(), 1);
    // The expected width is the sum of three pieces measured apart: ideographs, space and Latin
    // word.
    EXPECT_FLOAT_EQ(layout.preferredWidth(),
                    static_cast<float>(font->Width("战斗", 20) + font->Width(" ", 20) + font->Width("Battle", 20)));
    EXPECT_FLOAT_EQ(layout.preferredHeight(), static_cast<float>(font->LineHeight(20)));
}

TEST_F(Text, LinesBreakAtSpacesAndBetweenIdeographs) {
    std::shared_ptr<Font> font = Font::Default();
    int han = font->Width("中", 20);
    struct Case {
        const char* text;
        float width;
        int lines;
    };
    // Widths are built from measured text, plus one pixel of slack for the Latin cases. "one two
    // three" in a box just wider than "one two" gives "one two" and "three"; "onewordtwo" in a box
    // for "onewo" breaks after five letters. Empty text has no lines and therefore no height.
    const Case cases[] = {
        {"中文测试中文测试", static_cast<float>(han * 3), 3}, // 3 + 3 + 2
        {"中文测试中文测试", static_cast<float>(han * 8), 1},
        {"one two three", 1.0f + font->Width("one two", 20), 2},
        {"one\ntwo", 1000, 2},
        {"onewordtwo", 1.0f + font->Width("onewo", 20), 2}, // a word wider than the box breaks inside
        {"", 100, 0},
    };
    for (const Case& c : cases) {
        TextLayout layout;
        layout.Build(c.text, Sized(20, {c.width, 100}));
        EXPECT_EQ(layout.lineCount(), c.lines) << c.text;
        EXPECT_FLOAT_EQ(layout.preferredHeight(), c.lines * static_cast<float>(font->LineHeight(20))) << c.text;
        // Checked for broken text, where a line running past the box would mean the break came too
        // late.
        if (c.lines > 1) EXPECT_LE(layout.preferredWidth(), c.width) << c.text;
    }
}

TEST_F(Text, NoBoxMeansNoBreaking) {
    TextLayout layout;
    TextSettings s = Sized(20, {0, 0});
    layout.Build("中文测试中文测试 and a long tail of words", s);
    EXPECT_EQ(layout.lineCount(), 1);
}

TEST_F(Text, ColourMarkupIsRemovedAndColoursItsRuns) {
    struct Case {
        const char* text;
        const char* plain;
        std::vector<Color> colours;
    };
    // Marked colours keep the text's own alpha.
    const Color half{1, 1, 1, 0.5f}, red{1, 0, 0, 0.5f}, blue{0, 0, 1, 0.5f};
    // An opening colour tag nests and [-] returns to the colour before it, hence red, blue, red,
    // then the base colour. A tag's own alpha is multiplied by the text's: 128 / 255 * 0.5 is
    // about 0.25. Brackets that hold no colour stay in the plain text, yet a [-] with nothing to
    // close is still removed.
    const Case cases[] = {
        {"[ff0000]red[-] plain", "red plain", {red, half}},
        {"<color=#00ff00>green</color>!", "green!", {Color{0, 1, 0, 0.5f}, half}},
        {"[00ff0080]faint[-]", "faint", {Color{0, 1, 0, 128 / 255.0f * 0.5f}}},
        {"[ff0000]a[0000ff]b[-]c[-]d", "abcd", {red, blue, red, half}},
        {"[zz]not markup[-]", "[zz]not markup", {half}},
        {"<b>kept</b>", "<b>kept</b>", {half}},
    };
    for (const Case& c : cases) {
        TextLayout layout;
        TextSettings s = Sized(20);
        s.color = half;
        layout.Build(c.text, s);
        EXPECT_EQ(layout.plainText(), c.plain) << c.text;
        std::vector<Color> colours;
        for (const TextRun& r : layout.runs())
            colours.push_back(r.color);
        ASSERT_EQ(colours.size(), c.colours.size()) << c.text;
        for (size_t i = 0; i < colours.size(); ++i)
            EXPECT_TRUE(Near(colours[i], c.colours[i], 1e-3f)) << c.text << " run " << i << " " << Str(colours[i]);
    }
    TextLayout off;
    TextSettings s = Sized(20);
    // With rich text off, the tags are ordinary characters and stay in the plain text.
    s.richText = false;
    off.Build("[ff0000]red[-]", s);
    EXPECT_EQ(off.plainText(), "[ff0000]red[-]");
}

TEST_F(Text, MarkupDoesNotSplitAWordAcrossLines) {
    std::shared_ptr<Font> font = Font::Default();
    TextLayout layout;
    // The box holds "abc de" but not "abc def". Breaking run by run would leave "d" and "e" on the
    // first line; the break has to look at the whole word across its colour changes.
    float width = static_cast<float>(font->Width("abc de", 20)) + 1;
    layout.Build("abc d[ff0000]e[-]f", Sized(20, {width, 100}));
    EXPECT_EQ(layout.lineCount(), 2);
    // "d", "e" and "f" went to the second line together.
    ASSERT_EQ(layout.runs().size(), 4u);
    EXPECT_EQ(layout.runs()[0].y, 0);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_GT(layout.runs()[i].y, 0) << layout.runs()[i].text;
    EXPECT_EQ(layout.runs()[2].text, "e");
}

TEST_F(Text, AnchorPlacesTheBlockAndAlignmentTheLines) {
    std::shared_ptr<Font> font = Font::Default();
    float wide = static_cast<float>(font->Width("wide line", 20)), narrow = static_cast<float>(font->Width("ab", 20));
    float lineHeight = static_cast<float>(font->LineHeight(20));
    struct Case {
        TextAnchor anchor;
        TextAlignment alignment;
        float narrowX, blockY;
    };
    const Vector2 box{200, 100};
    const Case cases[] = {
        {TextAnchor::UpperLeft, TextAlignment::Left, 0, 0},
        {TextAnchor::UpperLeft, TextAlignment::Right, wide - narrow, 0},
        {TextAnchor::MiddleCenter, TextAlignment::Center, (box.x - wide) / 2 + (wide - narrow) / 2,
         (box.y - 2 * lineHeight) / 2},
        {TextAnchor::LowerRight, TextAlignment::Right, box.x - narrow, box.y - 2 * lineHeight},
    };
    for (const Case& c : cases) {
        TextLayout layout;
        TextSettings s = Sized(20, box);
        s.anchor = c.anchor;
        s.alignment = c.alignment;
        layout.Build("wide line\nab", s);
        ASSERT_EQ(layout.runs().size(), 2u);
        EXPECT_NEAR(layout.runs()[0].y, c.blockY, 1e-3);
        EXPECT_NEAR(layout.runs()[1].x, c.narrowX, 1e-3) << static_cast<int>(c.anchor);
        EXPECT_NEAR(layout.runs()[1].y, c.blockY + lineHeight, 1e-3);
    }
}

TEST_F(Text, TruncationLaysOutOnlyTheFirstLinesThatFitAndPlacesThoseAlone) {
    std::shared_ptr<Font> font = Font::Default();
    float lineHeight = static_cast<float>(font->LineHeight(20));
    float ab = static_cast<float>(font->Width("ab", 20)), abcd = static_cast<float>(font->Width("abcd", 20));
    // Room for two lines and a fraction, so the third, which is also the widest, is dropped from
    // the runs.
    const Vector2 box{400, lineHeight * 2 + 0.3f};
    TextLayout layout;
    TextSettings s = Sized(20, box);
    s.truncate = true;
    s.anchor = TextAnchor::LowerLeft;
    s.alignment = TextAlignment::Right;
    layout.Build("ab\nabcd\nthe widest line of them all", s);
    // Line count, preferred size and plain text still describe the whole text; truncation shows
    // only in the runs.
    EXPECT_EQ(layout.lineCount(), 3);
    EXPECT_FLOAT_EQ(layout.preferredHeight(), 3 * lineHeight);
    EXPECT_NEAR(layout.preferredWidth(), static_cast<float>(font->Width("the widest line of them all", 20)), 2);
    EXPECT_EQ(layout.plainText(), "ab\nabcd\nthe widest line of them all");
    ASSERT_EQ(layout.runs().size(), 2u);
    // The block is the two lines kept: at the bottom of the box, as wide as the wider of them.
    EXPECT_NEAR(layout.runs()[0].y, box.y - 2 * lineHeight, 1e-3);
    // Right alignment works against "abcd", the wider of the kept lines. Measuring the dropped
    // line too would push both runs further right.
    EXPECT_NEAR(layout.runs()[0].x, abcd - ab, 1e-3);
    EXPECT_NEAR(layout.runs()[1].x, 0, 1e-3);
    // Half a pixel short still keeps a line; more does not.
    s.extents.y = lineHeight * 2 - 0.4f;
    layout.Build("ab\nabcd\nthe widest line of them all", s);
    EXPECT_EQ(layout.runs().size(), 2u);
    // With a line height of 24 the three heights tried are 48.3, 47.6 and 47, which keep two, two
    // and one line.
    s.extents.y = lineHeight * 2 - 1;
    layout.Build("ab\nabcd\nthe widest line of them all", s);
    EXPECT_EQ(layout.runs().size(), 1u);
    // Without truncation the same box lays out every line.
    s.truncate = false;
    layout.Build("ab\nabcd\nthe widest line of them all", s);
    EXPECT_EQ(layout.runs().size(), 3u);
}

TEST_F(Text, LayoutDrawsItsRunsInTheirColours) {
    TextLayout layout;
    TextSettings s = Sized(40);
    layout.Build("[ff0000]██[-]", s);
    layout.Draw(Vector2{10, 10}, Color::White(), {});
    Graphics::RenderFrame();
    int red = 0, other = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Color c = Graphics::ReadPixel(x, y);
            // Blended edge pixels of a red glyph have little red and no green, so they fall in
            // neither count; a pixel with green in it would mean the tag's colour was not used.
            if (c.r > 0.9f && c.g < 0.1f)
                ++red;
            else if (c.g > 0.1f)
                ++other;
        }
    EXPECT_GT(red, 200);
    EXPECT_EQ(other, 0);
}

TEST_F(Text, TextMeshSitsAtItsObjectScaledByCharacterSize) {
    PixelCamera(Color::Black());
    Handle<SceneObject> o = SceneObject::Create("damage");
    o->transform().SetPosition({20, 0, 0});
    Handle<TextMesh> text = o->AddComponent<TextMesh>();
    text->text = "[00ff00]-12[-]";
    text->fontSize = 40;
    text->characterSize = 5; // half a unit a layout pixel: one unit is one screen pixel here
    text->anchor = TextAnchor::MiddleCenter;
    text->alignment = TextAlignment::Center;
    const TextLayout& layout = text->Layout();
    EXPECT_EQ(layout.plainText(), "-12");
    Bounds b = text->bounds();
    EXPECT_NEAR(b.center.x, 20, 1.5);
    // Half a unit for each layout pixel makes the bounds half as wide as the layout.
    EXPECT_NEAR(b.size().x, layout.preferredWidth() * 0.5f, 1.5);
    Frames(1);
    int green = 0, leftHalf = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (Graphics::ReadPixel(x, y).g > 0.5f) {
                ++green;
                // The object sits at x 20, which is screen x 100, and the short text is centred
                // there, so nothing may reach the left half.
                if (x < 80) ++leftHalf;
            }
    EXPECT_GT(green, 40);
    EXPECT_EQ(leftHalf, 0);
}

TEST_F(Text, RebuildingTheSameTextReusesItsTexture) {
    std::shared_ptr<Font> font = Font::Default();
    std::shared_ptr<Texture2D> a = TextTexture(*font, 20, FontStyle::Normal, "cached");
    std::shared_ptr<Texture2D> b = TextTexture(*font, 20, FontStyle::Normal, "cached");
    // Same font, size, style and text give the very same texture object, while another size gives
    // another one. Empty text has no texture at all, so callers must expect null.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), TextTexture(*font, 21, FontStyle::Normal, "cached").get());
    EXPECT_FALSE(TextTexture(*font, 20, FontStyle::Normal, ""));
}

TEST_F(Text, MissingFontFileIsAnErrorNotACrash) {
    EXPECT_FALSE(Font::Load("/no/such/font.ttf"));
}

} // namespace
} // namespace garrison::testing
