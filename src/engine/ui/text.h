#pragma once
// Text: a graphic that shows UTF-8 text (Chinese included) in its rectangle.
//
// The text is laid out inside the rectangle: broken into lines at its width unless the horizontal overflow is
// Overflow, the lines past the first ones that fit its height left out unless the vertical overflow is
// Overflow, and the block of the lines kept placed by `alignment`. With supportRichText, colour markup is drawn
// in its colour and not shown.
// preferredWidth is the widest line without breaking; preferredHeight the height of all lines when broken at
// the rectangle's width. Both are right without a window.

#include "engine/render/font.h"
#include "engine/ui/graphic.h"

#include <memory>
#include <string>
#include <vector>

namespace garrison {

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public MaskableGraphic {
public:
    Text();
    ~Text() override;

    std::string text;
    // Null uses the default font.
    std::shared_ptr<Font> font;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = true;
    float lineSpacing = 1;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

    float preferredWidth() const override;
    float preferredHeight() const override;
    const Texture2D* TextureOf(int slot) const override;

    // The layout as drawn in the current rectangle: truncated, only the lines kept.
    const TextLayout& layout() const;

protected:
    void OnPopulateMesh(VertexHelper& mesh) override;

private:
    TextSettings Settings(Vector2 extents, bool wrap) const;
    mutable TextLayout unbroken_, broken_, drawn_;
    std::vector<std::shared_ptr<Texture2D>> runTextures_;
};

} // namespace garrison
