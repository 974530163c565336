#pragma once
// Font and TextLayout: measuring and drawing UTF-8 text, Chinese included.
//
// A Font is a TrueType file opened at each pixel size that is asked for. TextLayout breaks a text into lines
// inside a box (at spaces and between ideographs; a word wider than the box between its characters) and
// places them by alignment; its preferred size is right without a window. Drawing renders
// each run of equal style once into a cached white texture and tints it through the vertex colour, so a
// text that does not change costs no rasterising per frame.
//
// Colour markup (when `richText` is on): "<color=#rrggbb>" or "<color=#rrggbbaa>" up to "</color>", and
// "[rrggbb]" or "[rrggbbaa]" up to "[-]". Markup nests; the text between the marks is drawn in that colour,
// multiplied by the text's own colour's alpha. Anything else in angle or square brackets is plain text.

#include "engine/math.h"
#include "engine/render/graphics.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {

class Texture2D;

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class TextAlignment { Left, Center, Right };

class Font {
public:
    // The font every text uses unless it names another: a Chinese-capable sans-serif.
    static std::shared_ptr<Font> Default();
    // Opens a TrueType or TrueType-collection file; null (with a logged error) when it cannot be opened.
    static std::shared_ptr<Font> Load(const std::string& path);
    Font();
    ~Font();

    std::string name;
    const std::string& path() const { return path_; }

    // The distance between the baselines of two lines, in pixels, at `size` pixels.
    int LineHeight(int size, FontStyle style = FontStyle::Normal);
    int Ascent(int size, FontStyle style = FontStyle::Normal);
    // The advance width of a run of text on one line, in pixels.
    int Width(std::string_view utf8, int size, FontStyle style = FontStyle::Normal);

    // The backend font object at this size and style (opened on first use); null when the file is unusable.
    void* Handle(int size, FontStyle style);

private:
    struct Sized;
    std::string path_;
    std::vector<std::unique_ptr<Sized>> sizes_;
};

struct TextSettings {
    std::shared_ptr<Font> font; // null: Font::Default()
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    Color color = Color::White();
    // The block of lines (as wide as its widest line) is placed in the box by `anchor`; each line is placed in
    // the block by `alignment`. With a box of size 0 the anchor point is the box's origin.
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;
    float lineSpacing = 1.0f; // multiplies the font's line height
    bool richText = true;
    // The box the text is placed in, in pixels; a width of 0 or less means no line breaking.
    Vector2 extents{0, 0};
    bool wrap = true;
    // Only the first lines that fit the box's height are laid out, and the block of those is what `anchor`
    // places; the preferred size still counts every line.
    bool truncate = false;
};

// One run of equal colour on one line, placed in layout pixels: x from the box's left edge, y of the run's top
// edge downwards from the box's top edge.
struct TextRun {
    std::string text;
    Color color;
    float x = 0, y = 0, width = 0, height = 0;
};

class TextLayout {
public:
    // Lays out `text`; cheap to call again with the same text and settings (nothing is redone).
    void Build(std::string_view text, const TextSettings& settings);

    // The size the text wants: the widest line and the height of all lines, in pixels.
    float preferredWidth() const { return preferredWidth_; }
    float preferredHeight() const { return preferredHeight_; }
    int lineCount() const { return lineCount_; }
    const std::vector<TextRun>& runs() const { return runs_; }
    // The text without its markup.
    const std::string& plainText() const { return plain_; }

    // Queues the text. `toScreen` maps a point of the box (x right from its left edge, y up from its bottom
    // edge, in layout pixels) to screen pixels. `tint` multiplies every colour.
    void Draw(const std::function<Vector2(Vector2)>& toScreen, Color tint, SortKey key, const Rect* clip = nullptr);
    // Shortcut: the box's lower left corner at `origin` on the screen, one layout pixel a screen pixel.
    void Draw(Vector2 origin, Color tint, SortKey key, const Rect* clip = nullptr);

private:
    void Layout();
    std::string source_;
    TextSettings settings_;
    bool built_ = false;
    std::string plain_;
    std::vector<TextRun> runs_;
    std::vector<std::shared_ptr<Texture2D>> textures_; // one a run, made on the first draw
    float preferredWidth_ = 0, preferredHeight_ = 0;
    int lineCount_ = 0;
    std::shared_ptr<Font> font_;
};

// A texture of one run of text drawn in white, from a cache shared by every text; kept while it is used.
std::shared_ptr<Texture2D> TextTexture(Font& font, int size, FontStyle style, const std::string& text);

} // namespace garrison
