#pragma once
// Material: how a renderer tints and textures what it draws.
//
// A material has named colour properties, which its shader decides: every shader has "_Color" (white); the
// particle shaders (names starting "Particles/") also have "_TintColor" ((0.5, 0.5, 0.5, 0.5), drawn doubled, so
// the default tints nothing). What is drawn is multiplied by "_Color" and, where present, 2 × "_TintColor".
// Shaders whose name contains "Additive" add to what is below instead of blending over it.

#include "engine/math.h"
#include "engine/render/graphics.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace garrison {

class Texture2D;

class Material {
public:
    Material();
    explicit Material(std::string shader);
    // A copy of `other`'s properties (a renderer's own material is made this way from its shared one).
    static std::shared_ptr<Material> Copy(const Material& other);

    std::string name;
    const std::string& shader() const { return shader_; }

    std::shared_ptr<Texture2D> mainTexture;
    Vector2 mainTextureOffset{0, 0};
    Vector2 mainTextureScale{1, 1};

    // "_Color".
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }

    bool HasProperty(std::string_view property) const;
    // Clear when the shader has no such colour.
    Color GetColor(std::string_view property) const;
    // Ignored (with a warning once per name) when the shader has no such colour.
    void SetColor(std::string_view property, Color c);
    // Only "_MainTex" has a texture offset and scale.
    void SetTextureOffset(std::string_view property, Vector2 offset);
    Vector2 GetTextureOffset(std::string_view property) const;
    void SetTextureScale(std::string_view property, Vector2 scale);

    // The colour that multiplies everything drawn with this material.
    Color DrawTint() const;
    BlendMode blend() const { return blend_; }

private:
    std::string shader_;
    std::vector<std::pair<std::string, Color>> colors_;
    BlendMode blend_ = BlendMode::Alpha;
};

} // namespace garrison
