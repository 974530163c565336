/*
 * Gathers the style fields into one TextSettings, builds a layout from it, and turns each drawable
 * run into a textured quad. Measuring and drawing share the same settings helper but keep separate
 * layouts, so asking for a preferred size leaves the drawn one alone. Building the mesh also fills
 * the list of run textures, and the slot stored with each quad is the index later used to look its
 * texture up.
 */
#include "engine/ui/text.h"

#include "engine/reflect.h"
#include "engine/render/texture.h"

namespace garrison {

namespace {
// The anchor's column sets how lines align with each other; left anchors take the default branch.
TextAlignment LineAlignment(TextAnchor anchor) {
    switch (anchor) {
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter:
        return TextAlignment::Center;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight:
        return TextAlignment::Right;
    default:
        return TextAlignment::Left;
    }
}
} // namespace

Text::Text() = default;
Text::~Text() = default;

// Truncation stays at its default here; layout() sets it afterwards.
TextSettings Text::Settings(Vector2 extents, bool wrap) const {
    TextSettings s;
    s.font = font;
    s.fontSize = fontSize;
    s.fontStyle = fontStyle;
    s.color = color;
    s.anchor = alignment;
    s.alignment = LineAlignment(alignment);
    s.lineSpacing = lineSpacing;
    s.richText = supportRichText;
    s.extents = extents;
    s.wrap = wrap;
    return s;
}

float Text::preferredWidth() const {
    unbroken_.Build(text, Settings({0, 0}, false));
    return unbroken_.preferredWidth();
}

float Text::preferredHeight() const {
    Rect r = rectTransform().rect();
    bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    broken_.Build(text, Settings({wrap ? r.width : 0, 0}, wrap));
    return broken_.preferredHeight();
}

// Rebuilds drawn_ on each call, so a reference kept from an earlier call shows the newer layout.
const TextLayout& Text::layout() const {
    Rect r = rectTransform().rect();
    TextSettings s = Settings({r.width, r.height}, horizontalOverflow == HorizontalWrapMode::Wrap);
    s.truncate = verticalOverflow == VerticalWrapMode::Truncate;
    drawn_.Build(text, s);
    return drawn_;
}

// The pointer is borrowed from runTextures_, which the next OnPopulateMesh clears.
const Texture2D* Text::TextureOf(int slot) const {
    return slot >= 0 && slot < static_cast<int>(runTextures_.size()) ? runTextures_[static_cast<size_t>(slot)].get()
                                                                     : nullptr;
}

void Text::OnPopulateMesh(VertexHelper& mesh) {
    runTextures_.clear();
    const TextLayout& l = layout();
    Rect r = rectTransform().rect();
    std::shared_ptr<Font> f = font ? font : Font::Default();
    for (const TextRun& run : l.runs()) {
        if (run.text.empty()) continue;
        std::shared_ptr<Texture2D> texture = f ? TextTexture(*f, fontSize, fontStyle, run.text) : nullptr;
        if (!texture) continue; // an unusable font has logged its error; draw no solid boxes in its place
        // The slot is taken after the skips above, so skipped runs leave no gaps and it matches
        // the index of the push below.
        int slot = static_cast<int>(runTextures_.size());
        runTextures_.push_back(texture);
        // The run's texture keeps its own pixel size; only the line spacing moves it.
        float w = static_cast<float>(texture->width());
        float h = static_cast<float>(texture->height());
        // run.y counts down from the top edge while the quad starts at its lower edge: with yMax
        // 50, run.y 10 and h 20 it spans 20 to 40.
        Rect quad{r.x + run.x, r.yMax() - run.y - h, w, h};
        AddQuad(mesh, quad, {0, 0, 1, 1}, Color32::From(run.color), slot);
    }
}

GARRISON_ENUM(HorizontalWrapMode, Wrap, Overflow)
GARRISON_ENUM(VerticalWrapMode, Truncate, Overflow)

GARRISON_REFLECT(Text) {
    r.Base<MaskableGraphic>();
    r.Property("text", &Text::text);
    r.Property("font", &Text::font);
    r.Property("fontSize", &Text::fontSize);
    r.Property("fontStyle", &Text::fontStyle);
    r.Property("alignment", &Text::alignment);
    r.Property("supportRichText", &Text::supportRichText);
    r.Property("lineSpacing", &Text::lineSpacing);
    r.Property("horizontalOverflow", &Text::horizontalOverflow);
    r.Property("verticalOverflow", &Text::verticalOverflow);
    r.Property("preferredWidth", &Text::preferredWidth);
    r.Property("preferredHeight", &Text::preferredHeight);
}

} // namespace garrison
