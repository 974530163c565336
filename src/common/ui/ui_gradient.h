#pragma once
// UiGradient: colours the vertices of an interface graphic along a horizontal or vertical gradient that spans
// the whole mesh.

#include "engine/ui/gradient.h"
#include "engine/ui/graphic.h"

namespace garrison {

class UiGradient : public BaseMeshEffect {
public:
    enum class Type { Horizontal = 0, Vertical = 1 };
    enum class Blend { Override = 0, Add = 1, Multiply = 2 };

    UiGradient();

    Type GradientType() const { return _gradientType; }
    void SetGradientType(Type value) { _gradientType = value; }
    Blend BlendMode() const { return _blendMode; }
    void SetBlendMode(Blend value) { _blendMode = value; }
    float Offset() const { return _offset; }
    void SetOffset(float value) { _offset = value; }
    const Gradient& EffectGradient() const { return _effectGradient; }
    void SetEffectGradient(const Gradient& value) { _effectGradient = value; }

    void ModifyMesh(VertexHelper& mesh) override;

    Type _gradientType = Type::Horizontal;
    Blend _blendMode = Blend::Multiply;
    float _offset = 0;
    Gradient _effectGradient;
};

} // namespace garrison
