/*
 * Recolours every vertex of a mesh by its relative position between the lowest and highest
 * coordinate on the chosen axis. ModifyMesh first takes the bounds from the vertex stream, then
 * rewrites the mesh's own vertices one by one. The setters only store their value, so a change
 * shows the next time ModifyMesh runs.
 */
#include "common/ui/ui_gradient.h"

#include "engine/reflect.h"

#include <vector>

namespace garrison {

UiGradient::UiGradient() {
    _effectGradient.SetColorKeys({{Color::Black(), 0}, {Color::White(), 1}});
}

void UiGradient::ModifyMesh(VertexHelper& mesh) {
    if (!isActiveAndEnabled() || mesh.currentVertCount() == 0) return;
    std::vector<UIVertex> stream;
    mesh.GetUIVertexStream(stream);
    if (stream.empty()) return;
    auto coordinate = [this](const UIVertex& v) {
        return _gradientType == Type::Horizontal ? v.position.x : v.position.y;
    };
    float min = coordinate(stream[0]), max = min;
    // Element 0 has already seeded both bounds. The empty check above matters here: size() - 1 on
    // an empty stream would wrap to a huge index.
    for (size_t i = stream.size() - 1; i >= 1; --i) {
        float c = coordinate(stream[i]);
        if (c > max)
            max = c;
        else if (c < min)
            min = c;
    }
    // A mesh without extent on the axis samples the gradient at its start.
    float scale = max > min ? 1.0f / (max - min) : 0.0f;
    UIVertex vertex;
    for (int i = 0; i < mesh.currentVertCount(); ++i) {
        mesh.PopulateUIVertex(vertex, i);
        Color a = vertex.color.ToColor();
        // With bounds 0 and 200 and an offset of 0.1, a vertex at 50 samples at 0.25 - 0.1 = 0.15;
        // a positive offset moves the colours towards larger coordinates.
        Color b = _effectGradient.Evaluate((coordinate(vertex) - min) * scale - _offset);
        // Override keeps this value, so the vertex's own colour and alpha are both replaced. Add
        // sums the alpha too.
        Color c = b;
        if (_blendMode == Blend::Add)
            c = {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
        else if (_blendMode == Blend::Multiply)
            c = a * b;
        vertex.color = Color32::From(c);
        mesh.SetUIVertex(vertex, i);
    }
}

GARRISON_REFLECT(UiGradient) {
    r.Base<BaseMeshEffect>();
    r.Field("_gradientType", &UiGradient::_gradientType);
    r.Field("_blendMode", &UiGradient::_blendMode);
    r.Field("_offset", &UiGradient::_offset);
    r.Field("_effectGradient", &UiGradient::_effectGradient);
    r.Property("GradientType", &UiGradient::GradientType, &UiGradient::SetGradientType);
    r.Property("BlendMode", &UiGradient::BlendMode, &UiGradient::SetBlendMode);
    r.Property("Offset", &UiGradient::Offset, &UiGradient::SetOffset);
    r.Property("EffectGradient", &UiGradient::EffectGradient, &UiGradient::SetEffectGradient);
    r.Method("ModifyMesh", &UiGradient::ModifyMesh);
}

GARRISON_ENUM_NAMED(UiGradient::Type, "UiGradient.Type", Horizontal, Vertical)
GARRISON_ENUM_NAMED(UiGradient::Blend, "UiGradient.Blend", Override, Add, Multiply)

} // namespace garrison
