/*
 * Turns UTF-8 text into coloured quads, measuring and rasterising through SDL_ttf. Build runs
 * Layout when the text or settings change: markup becomes coloured pieces, pieces become
 * unbreakable units, units fill lines, and lines become placed runs. Draw then fetches one white
 * texture a run from a cache shared by all layouts and queues it tinted, so Build has to come
 * first. Measuring and rasterising both get their font object from Font::Handle, which opens one
 * for each size and style on demand.
 */
#include "engine/render/font.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/render/quad.h"
#include "engine/render/texture.h"
#include "engine/time.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace garrison {

namespace {

constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// Text textures unused for this many frames are dropped once the cache holds more than kCacheSoftLimit.
constexpr int kCacheIdleFrames = 120;
constexpr size_t kCacheSoftLimit = 512;

// The static is initialised once, so a failed start is logged a single time and not tried again.
// The TTF_WasInit test leaves a library that is already running alone.
bool EnsureTtf() {
    static bool ok = [] {
        if (TTF_WasInit() == 0 && TTF_Init() != 0) {
            Log::Error("text: font engine unavailable: {}", TTF_GetError());
            return false;
        }
        return true;
    }();
    return ok;
}

int TtfStyle(FontStyle style) {
    switch (style) {
    case FontStyle::Bold:
        return TTF_STYLE_BOLD;
    case FontStyle::Italic:
        return TTF_STYLE_ITALIC;
    case FontStyle::BoldAndItalic:
        return TTF_STYLE_BOLD | TTF_STYLE_ITALIC;
    case FontStyle::Normal:
        break;
    }
    return TTF_STYLE_NORMAL;
}

} // namespace

// One opened font object. The style is set on the object itself, so two styles of the same size
// need two objects. The Font owns them and closes them in its destructor.
struct Font::Sized {
    int size;
    FontStyle style;
    TTF_Font* font;
};

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font = [] {
        auto f = Load(kDefaultFontPath);
        if (!f) {
            // Keep a font object so text still measures as empty instead of crashing callers.
            f = std::make_shared<Font>();
            // With the path set, Handle tries the file again on each call; while that fails,
            // widths and line heights come out as 0.
            f->path_ = kDefaultFontPath;
        }
        f->name = "Default";
        return f;
    }();
    return font;
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
    if (!EnsureTtf()) return nullptr;
    // The probe only shows that the file opens, which is why its size does not matter; Handle
    // opens the sizes really used.
    TTF_Font* probe = TTF_OpenFont(path.c_str(), 12);
    if (probe == nullptr) {
        Log::Error("text: cannot open font {}: {}", path, TTF_GetError());
        return nullptr;
    }
    TTF_CloseFont(probe);
    auto font = std::make_shared<Font>();
    font->path_ = path;
    // Without a slash, find_last_of gives npos and npos + 1 wraps to 0, so the whole path becomes
    // the name.
    font->name = path.substr(path.find_last_of('/') + 1);
    return font;
}

Font::Font() = default;

Font::~Font() {
    // Once SDL_ttf has shut down, its fonts may no longer be closed. The default font is a static
    // and can live that long.
    if (TTF_WasInit() == 0) return;
    for (auto& s : sizes_)
        TTF_CloseFont(s->font);
}

// Looks for an open object of this size and style before opening a new one. Sizes are clamped
// first, so 0 shares the object of 1 and 600 that of 512. A failed open is not remembered and is
// tried again on the next call. The pointer stays owned by the Font and must not be closed by the
// caller.
void* Font::Handle(int size, FontStyle style) {
    size = std::clamp(size, 1, 512);
    for (auto& s : sizes_)
        if (s->size == size && s->style == style) return s->font;
    if (!EnsureTtf() || path_.empty()) return nullptr;
    TTF_Font* f = TTF_OpenFont(path_.c_str(), size);
    if (f == nullptr) return nullptr;
    TTF_SetFontStyle(f, TtfStyle(style));
    sizes_.push_back(std::make_unique<Sized>(Sized{size, style, f}));
    return f;
}

int Font::LineHeight(int size, FontStyle style) {
    auto* f = static_cast<TTF_Font*>(Handle(size, style));
    return f ? TTF_FontLineSkip(f) : 0;
}

int Font::Ascent(int size, FontStyle style) {
    auto* f = static_cast<TTF_Font*>(Handle(size, style));
    return f ? TTF_FontAscent(f) : 0;
}

int Font::Width(std::string_view utf8, int size, FontStyle style) {
    auto* f = static_cast<TTF_Font*>(Handle(size, style));
    if (f == nullptr || utf8.empty()) return 0;
    // SDL_ttf wants a null-terminated string, which a string_view does not promise, hence the
    // copy.
    std::string text(utf8);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// ---- Text textures ----

namespace {

struct CachedText {
    std::shared_ptr<Texture2D> texture;
    // The frame of the last lookup in TextTexture. Drawing a layout that already holds its
    // textures does not renew it.
    int lastUsed;
};

std::unordered_map<std::string, CachedText>& TextCache() {
    static std::unordered_map<std::string, CachedText> cache;
    return cache;
}

// Does nothing up to 512 entries; above that it drops the idle ones, so the cache can stay larger
// while its entries are recent. At frame 1000 an entry last used at 880 stays (120 is not more
// than 120) and one from 879 goes. Layouts hold their own references, so a texture still being
// drawn outlives its entry.
void TrimTextCache() {
    auto& cache = TextCache();
    if (cache.size() <= kCacheSoftLimit) return;
    int now = Time::frameCount();
    std::erase_if(cache, [&](const auto& entry) { return now - entry.second.lastUsed > kCacheIdleFrames; });
}

} // namespace

// Returns null for empty text and when the font or the rendering fails; failures are not cached.
// The colour is not part of the key, because the glyphs are white and are tinted when drawn. The
// text comes last in the key, so a bar inside it cannot be mistaken for a separator.
std::shared_ptr<Texture2D> TextTexture(Font& font, int size, FontStyle style, const std::string& text) {
    if (text.empty()) return nullptr;
    std::string key = fmt::format("{}|{}|{}|{}", static_cast<const void*>(&font), size, static_cast<int>(style), text);
    auto& cache = TextCache();
    auto it = cache.find(key);
    if (it != cache.end()) {
        it->second.lastUsed = Time::frameCount();
        return it->second.texture;
    }
    auto* f = static_cast<TTF_Font*>(font.Handle(size, style));
    if (f == nullptr) return nullptr;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (rendered == nullptr) return nullptr;
    // RGBA32 means the bytes lie in the order R, G, B, A on any machine, whatever format SDL_ttf
    // rendered to.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (rgba == nullptr) return nullptr;
    std::vector<uint8_t> pixels(static_cast<size_t>(rgba->w) * rgba->h * 4);
    // Copied row by row because a surface row may be padded: pitch can be larger than width * 4,
    // while `pixels` is tightly packed.
    for (int row = 0; row < rgba->h; ++row)
        std::memcpy(&pixels[static_cast<size_t>(row) * rgba->w * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(row) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    auto texture = Texture2D::FromRgba(rgba->w, rgba->h, pixels);
    SDL_FreeSurface(rgba);
    texture->wrapMode = TextureWrapMode::Clamp;
    TrimTextCache();
    cache[key] = {texture, Time::frameCount()};
    return texture;
}

// ---- Layout ----

namespace {

// Decodes one UTF-8 sequence at `i` and moves past it; a malformed byte reads as U+FFFD and is skipped alone.
char32_t NextCodepoint(std::string_view s, size_t& i) {
    auto c = static_cast<unsigned char>(s[i]);
    // The number of continuation bytes the lead byte announces: 0 for ASCII, 1 to 3 for longer
    // sequences, -1 for a byte that cannot start one.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // Also catches a sequence cut off by the end of the text: with 2 bytes left and a lead byte
    // that wants 2 more, i + 2 reaches the size. For ASCII the added 1 keeps the test false, even
    // on the last byte.
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the payload bits of the lead byte. For E4 B8 AD extra is 2 and the mask 0x0F, leaving
    // 4; the loop then makes 0x138 and finally 0x4E2D.
    char32_t cp = extra == 0 ? c : (c & (0x7F >> (extra + 1)));
    for (int k = 1; k <= extra; ++k) {
        auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// Characters after and before which a line may break without a space: ideographs, kana, hangul and the
// full-width forms.
bool BreaksAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Six or eight hex digits: RRGGBB or RRGGBBAA.
bool ParseHex(std::string_view hex, Color& out) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    // Alpha starts at 255, so six digits give an opaque colour: "ff8000" reads as 255, 128, 0,
    // 255. `out` is written only when all digits are valid.
    int v[4] = {0, 0, 0, 255};
    for (size_t k = 0; k < hex.size(); k += 2) {
        int hi = HexDigit(hex[k]), lo = HexDigit(hex[k + 1]);
        if (hi < 0 || lo < 0) return false;
        v[k / 2] = hi * 16 + lo;
    }
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

struct Piece {
    std::string text;
    Color color;
};

// Splits marked-up text into pieces of one colour each.
std::vector<Piece> ParseMarkup(std::string_view text, Color base, bool richText) {
    std::vector<Piece> out;
    // The colours in force, innermost last. The base colour at the bottom is never popped, so
    // back() is valid even after surplus closing marks.
    std::vector<Color> stack{base};
    std::string current;
    auto flush = [&] {
        if (!current.empty()) out.push_back({std::move(current), stack.back()});
        current.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        char open = text[i];
        if (richText && (open == '<' || open == '[')) {
            // If the bracket does not form a mark, only the opening character is taken as text and
            // the scan goes on right behind it. In "[a[ff0000]" the first bracket therefore stays
            // visible and the second still sets the colour.
            size_t close = text.find(open == '<' ? '>' : ']', i);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                Color c;
                bool opens = open == '<' ? tag.starts_with("color=#") && ParseHex(tag.substr(7), c) : ParseHex(tag, c);
                // Both spellings pop the same stack, so either can close the other. A closing mark
                // with nothing open is still removed from the text.
                bool closes = open == '<' ? tag == "/color" : tag == "-";
                if (opens || closes) {
                    // The text gathered so far belongs to the old colour, so it has to go out
                    // before the stack changes.
                    flush();
                    // A nested colour takes its alpha from its own mark and the base colour, not
                    // from the mark around it.
                    if (opens)
                        stack.push_back({c.r, c.g, c.b, c.a * base.a});
                    else if (stack.size() > 1)
                        stack.pop_back();
                    i = close + 1;
                    continue;
                }
            }
        }
        current += text[i++];
    }
    flush();
    return out;
}

enum class UnitKind { Word, Space, Newline };

// What a line may not be broken inside: a word (possibly in several colours), an ideograph, a space.
struct Unit {
    // A Newline has no pieces. Widths start at 0 and are filled in by Layout.
    UnitKind kind;
    std::vector<Piece> pieces;
    float width = 0;
};

// Cuts the pieces into units. `glue` carries over from one piece to the next, so a word that
// changes colour midway stays one unit of several pieces and cannot be broken there.
void SplitUnits(const std::vector<Piece>& pieces, std::vector<Unit>& out) {
    bool glue = false; // the previous character was part of a word that may go on
    for (const Piece& piece : pieces) {
        std::string_view s = piece.text;
        size_t i = 0;
        while (i < s.size()) {
            size_t start = i;
            char32_t c = NextCodepoint(s, i);
            std::string_view ch = s.substr(start, i - start);
            // Dropped without touching `glue`, so "\r\n" counts as one line break.
            if (c == '\r') continue;
            if (c == '\n') {
                out.push_back({UnitKind::Newline, {}, 0});
                glue = false;
                continue;
            }
            if (c == ' ' || c == '\t') {
                // Every space is a unit of its own, and a tab counts as one space.
                out.push_back({UnitKind::Space, {{" ", piece.color}}, 0});
                glue = false;
                continue;
            }
            bool alone = BreaksAnywhere(c);
            if (glue && !alone) {
                // `glue` is true only when the last unit pushed is a Word, so back() exists and
                // has at least one piece.
                Unit& word = out.back();
                if (word.pieces.back().color == piece.color)
                    word.pieces.back().text.append(ch);
                else
                    word.pieces.push_back({std::string(ch), piece.color});
            } else {
                out.push_back({UnitKind::Word, {{std::string(ch), piece.color}}, 0});
            }
            glue = !alone;
        }
    }
}

// Replaces each word wider than the line by one Word unit per character, for the line breaker in
// Layout to pack. The widths must have been measured already. As its characters are now separate
// units, such a word starts in the space left on the current line.
void SplitOverlongWords(std::vector<Unit>& units, float maxWidth, Font& font, int size, FontStyle style) {
    std::vector<Unit> out;
    for (Unit& u : units) {
        if (u.kind != UnitKind::Word || u.width <= maxWidth) {
            out.push_back(std::move(u));
            continue;
        }
        for (const Piece& piece : u.pieces) {
            size_t i = 0;
            while (i < piece.text.size()) {
                size_t start = i;
                NextCodepoint(piece.text, i);
                std::string ch = piece.text.substr(start, i - start);
                float width = static_cast<float>(font.Width(ch, size, style));
                out.push_back({UnitKind::Word, {{std::move(ch), piece.color}}, width});
            }
        }
    }
    units = std::move(out);
}

// A field added to TextSettings has to be compared here too, or Build would keep the old layout
// when only that field changes. Fonts are compared by pointer.
bool SameSettings(const TextSettings& a, const TextSettings& b) {
    return a.font == b.font && a.fontSize == b.fontSize && a.fontStyle == b.fontStyle && a.color == b.color &&
           a.anchor == b.anchor && a.alignment == b.alignment && a.lineSpacing == b.lineSpacing &&
           a.richText == b.richText && a.extents == b.extents && a.wrap == b.wrap && a.truncate == b.truncate;
}

// Column and Row rely on the order of TextAnchor, three to a row: LowerCenter is 7, so its column
// is 7 % 3 = 1 and its row 7 / 3 = 2.
int Column(TextAnchor a) {
    return static_cast<int>(a) % 3;
} // 0 left, 1 centre, 2 right
int Row(TextAnchor a) {
    return static_cast<int>(a) / 3;
} // 0 upper, 1 middle, 2 lower

struct PlacedPiece {
    // Points into the units of Layout, which must not be changed or moved once lines are being
    // filled.
    const Piece* piece;
    float x;
};

} // namespace

void TextLayout::Build(std::string_view text, const TextSettings& settings) {
    // Without `built_`, a first Build of an empty text with default settings would match the
    // initial members and return before Layout had chosen a font.
    if (built_ && text == source_ && SameSettings(settings, settings_)) return;
    source_.assign(text);
    settings_ = settings;
    built_ = true;
    Layout();
}

void TextLayout::Layout() {
    runs_.clear();
    // Draw only compares the number of textures with the number of runs, so old ones left here
    // would be drawn for new runs of equal count.
    textures_.clear();
    plain_.clear();
    preferredWidth_ = preferredHeight_ = 0;
    lineCount_ = 0;
    font_ = settings_.font ? settings_.font : Font::Default();
    int size = std::max(1, settings_.fontSize);
    FontStyle style = settings_.fontStyle;

    std::vector<Piece> pieces = ParseMarkup(source_, settings_.color, settings_.richText);
    for (const Piece& p : pieces)
        plain_ += p.text;
    std::vector<Unit> units;
    SplitUnits(pieces, units);
    for (Unit& u : units)
        for (const Piece& p : u.pieces)
            u.width += static_cast<float>(font_->Width(p.text, size, style));

    // Break into lines of units; a word wider than the whole box is broken between its characters.
    float maxWidth = settings_.wrap && settings_.extents.x > 0 ? settings_.extents.x : 0;
    if (maxWidth > 0) SplitOverlongWords(units, maxWidth, *font_, size, style);
    std::vector<std::vector<PlacedPiece>> lines(1);
    std::vector<float> widths(1, 0.0f);
    // The pen position in the current line, spaces included; `widths` holds the line's extent up
    // to its last word.
    float x = 0;
    for (const Unit& u : units) {
        if (u.kind == UnitKind::Newline) {
            lines.emplace_back();
            widths.push_back(0);
            x = 0;
            continue;
        }
        // Only words move to a new line, and only if something precedes them, so a character wider
        // than the box does not leave an empty line. With a box of 50 and widths 30, 5 and 30, the
        // second word would end at 65 and wraps; the first line's width stays 30.
        if (maxWidth > 0 && x > 0 && x + u.width > maxWidth && u.kind == UnitKind::Word) {
            lines.emplace_back();
            widths.push_back(0);
            x = 0;
        }
        // While wrapping, this also drops spaces that follow an explicit newline; those opening
        // the first line are kept.
        if (u.kind == UnitKind::Space && x == 0 && lines.size() > 1 && maxWidth > 0)
            continue; // no leading space after a break
        float px = x;
        for (const Piece& p : u.pieces) {
            lines.back().push_back({&p, px});
            px += static_cast<float>(font_->Width(p.text, size, style));
        }
        x += u.width;
        if (u.kind == UnitKind::Word) widths.back() = x; // trailing spaces do not count
    }

    float lineHeight = static_cast<float>(font_->LineHeight(size, style)) * settings_.lineSpacing;
    // `lines` has at least one entry, so empty text needs its own case. "a\n" counts as two lines.
    lineCount_ = plain_.empty() ? 0 : static_cast<int>(lines.size());
    for (float w : widths)
        preferredWidth_ = std::max(preferredWidth_, w);
    preferredHeight_ = lineCount_ * lineHeight;

    // Truncated, the block is the lines that fit from the first on (half a pixel of slack for rounding).
    Vector2 box = settings_.extents;
    int shown = lineCount_;
    // With lines of 16 pixels a box of 40 shows floor(40.5 / 16) = 2, and one of 47.6 still shows
    // 3. An unusable font has line height 0, which must not be divided by.
    if (settings_.truncate && lineHeight > 0)
        shown = std::clamp(static_cast<int>(std::floor((box.y + 0.5f) / lineHeight)), 0, lineCount_);
    float blockWidth = 0;
    for (int i = 0; i < shown; ++i)
        blockWidth = std::max(blockWidth, widths[i]);
    float blockHeight = shown * lineHeight;
    // A block of 60 centred in a box of 100 starts at 20. In a box of width 0 a right anchor gives
    // -60, so the text ends at the origin.
    float blockX = Column(settings_.anchor) == 0   ? 0
                   : Column(settings_.anchor) == 1 ? (box.x - blockWidth) / 2
                                                   : box.x - blockWidth;
    float blockY = Row(settings_.anchor) == 0   ? 0
                   : Row(settings_.anchor) == 1 ? (box.y - blockHeight) / 2
                                                : box.y - blockHeight;
    for (int i = 0; i < shown; ++i) {
        float lineX = settings_.alignment == TextAlignment::Left     ? 0
                      : settings_.alignment == TextAlignment::Center ? (blockWidth - widths[i]) / 2
                                                                     : blockWidth - widths[i];
        for (const PlacedPiece& placed : lines[i]) {
            // Neighbouring pieces of one colour on the same line join into one run, and so share
            // one texture and one quad. The run keeps the x of its first piece.
            bool merge = !runs_.empty() && runs_.back().y == blockY + i * lineHeight &&
                         runs_.back().color == placed.piece->color;
            if (merge) {
                runs_.back().text += placed.piece->text;
                continue;
            }
            runs_.push_back({placed.piece->text, placed.piece->color, blockX + lineX + placed.x,
                             blockY + i * lineHeight, 0, lineHeight});
        }
    }
    // Lines end with their last word; a run of nothing but spaces draws nothing.
    std::erase_if(runs_, [](const TextRun& r) { return r.text.find_first_not_of(' ') == std::string::npos; });
    // Trailing spaces can go even before a run of another colour, since that run's x is already
    // fixed. The width is measured again because merging and trimming changed the text.
    for (TextRun& r : runs_) {
        while (!r.text.empty() && r.text.back() == ' ')
            r.text.pop_back();
        r.width = static_cast<float>(font_->Width(r.text, size, style));
    }
}

void TextLayout::Draw(const std::function<Vector2(Vector2)>& toScreen, Color tint, SortKey key, const Rect* clip) {
    if (!font_) return;
    int size = std::max(1, settings_.fontSize);
    float boxHeight = settings_.extents.y;
    // Textures are made on the first draw after a Layout, so measuring alone needs none. A null
    // one is kept as well and skipped below.
    if (textures_.size() != runs_.size()) {
        textures_.clear();
        for (const TextRun& run : runs_)
            textures_.push_back(TextTexture(*font_, size, settings_.fontStyle, run.text));
    }
    for (size_t i = 0; i < runs_.size(); ++i) {
        const TextRun& run = runs_[i];
        const std::shared_ptr<Texture2D>& texture = textures_[i];
        if (!texture) continue;
        float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
        // Runs are placed downwards from the top, while `toScreen` takes y upwards from the
        // bottom. In a box 100 high, a run at y 16 with a texture 18 high spans 84 down to 66.
        float top = boxHeight - run.y, bottom = top - h;
        Vector2 corners[4] = {toScreen({run.x, bottom}), toScreen({run.x + w, bottom}), toScreen({run.x + w, top}),
                              toScreen({run.x, top})};
        render::QueueQuad(corners, {0, 0, 1, 1}, run.color * tint, texture.get(), key, BlendMode::Alpha, false, clip);
    }
}

void TextLayout::Draw(Vector2 origin, Color tint, SortKey key, const Rect* clip) {
    Draw([origin](Vector2 p) { return origin + p; }, tint, key, clip);
}

GARRISON_ENUM(FontStyle, Normal, Bold, Italic, BoldAndItalic)
GARRISON_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
              LowerCenter, LowerRight)
GARRISON_ENUM(TextAlignment, Left, Center, Right)

GARRISON_REFLECT(Font) {
    r.Field("name", &Font::name);
    r.Static("Load", &Font::Load);
}

} // namespace garrison
