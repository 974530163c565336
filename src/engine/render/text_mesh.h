#pragma once
// TextMesh: text placed in the world, drawn by the cameras like a sprite.
//
// One layout pixel at `fontSize` is `characterSize` / 10 world units, so a text of size 20 and character size 1
// is about two units tall. `anchor` puts the block of lines around the object's origin; `alignment` aligns the
// lines inside the block. Colour markup ("[ff0000]red[-]", "<color=#ff0000>red</color>") is on with richText.

#include "engine/render/font.h"
#include "engine/render/renderer.h"

#include <memory>
#include <string>

namespace garrison {

class TextMesh : public Renderer {
public:
    std::string text;
    std::shared_ptr<Font> font; // null: Font::Default()
    int fontSize = 20;
    FontStyle fontStyle = FontStyle::Normal;
    float characterSize = 1;
    float lineSpacing = 1;
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;
    Color color = Color::White();
    bool richText = true;

    // The laid-out text; built on demand, so sizes are right without drawing.
    const TextLayout& Layout();
    Bounds bounds() const override;
    void Render(const RenderView& view) override;

private:
    TextSettings Settings() const;
    TextLayout layout_;
};

} // namespace garrison
