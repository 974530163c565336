/*
 * Turns the public fields into a text layout and uses that layout both to measure and to draw.
 * Settings packs the fields, Layout builds layout_ from them, and bounds and Render call Layout
 * first, so changed fields count without any notification. Both scale layout pixels by the same
 * factor before applying the transform.
 */
#include "engine/render/text_mesh.h"

#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/scene_object.h"

namespace garrison {

namespace {
// World units per layout pixel at character size 1.
constexpr float kUnitsPerPixel = 0.1f;
} // namespace

TextSettings TextMesh::Settings() const {
    TextSettings s;
    s.font = font;
    // Zero or negative sizes fall back to 20, the field's default.
    s.fontSize = fontSize > 0 ? fontSize : 20;
    s.fontStyle = fontStyle;
    s.color = color;
    s.anchor = anchor;
    s.alignment = alignment;
    s.lineSpacing = lineSpacing;
    s.richText = richText;
    s.extents = {0, 0};
    s.wrap = false;
    return s;
}

const TextLayout& TextMesh::Layout() {
    layout_.Build(text, Settings());
    return layout_;
}

// Measuring rebuilds layout_, hence the const_cast. A text without runs gives a zero-size box at
// the object's position.
Bounds TextMesh::bounds() const {
    auto& self = const_cast<TextMesh&>(*this);
    const TextLayout& layout = self.Layout();
    float scale = characterSize * kUnitsPerPixel;
    Bounds out{transform().position(), Vector3(0)};
    bool first = true;
    for (const TextRun& run : layout.runs()) {
        // Run y grows downwards, so it is negated: at scale 0.1, y 10 and height 20 span local y
        // -1 to -3.
        for (Vector2 p : {Vector2{run.x, -run.y}, Vector2{run.x + run.width, -run.y - run.height}}) {
            Vector3 world = transform().TransformPoint({p.x * scale, p.y * scale, 0});
            // The first corner replaces the initial box; encapsulating it instead would pull the
            // object's position into the bounds.
            if (first)
                out = {world, Vector3(0)}, first = false;
            else
                out.Encapsulate(world);
        }
    }
    return out;
}

void TextMesh::Render(const RenderView& view) {
    if (text.empty()) return;
    Layout();
    float scale = characterSize * kUnitsPerPixel;
    const Matrix4x4& m = transform().localToWorldMatrix();
    // The layout's box has no size here: its top edge is the object's origin and y grows upwards from it.
    layout_.Draw(
        [&](Vector2 p) {
            Vector3 world(m * Vector4(p.x * scale, p.y * scale, 0, 1));
            return Vector2(view.ToScreen(world));
        },
        DrawMaterial().DrawTint(), view.key);
}

GARRISON_REFLECT(TextMesh) {
    r.Base<Renderer>();
    r.Property("text", &TextMesh::text);
    r.Property("font", &TextMesh::font);
    r.Property("fontSize", &TextMesh::fontSize);
    r.Property("fontStyle", &TextMesh::fontStyle);
    r.Property("characterSize", &TextMesh::characterSize);
    r.Property("lineSpacing", &TextMesh::lineSpacing);
    r.Property("anchor", &TextMesh::anchor);
    r.Property("alignment", &TextMesh::alignment);
    r.Property("color", &TextMesh::color);
    r.Property("richText", &TextMesh::richText);
}

} // namespace garrison
