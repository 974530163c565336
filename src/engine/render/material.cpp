/*
 * Holds a material's drawing settings: a short list of named colours and one main texture with its
 * offset and scale. The shader name given at construction decides which colours exist and how the
 * material blends; SetColor changes listed colours but adds none. DrawTint combines the colours
 * into one tint, and the reflection block makes the same operations available by name.
 */
#include "engine/render/material.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/render/texture.h"

#include <algorithm>
#include <set>

namespace garrison {

namespace {
constexpr std::string_view kMainTexture = "_MainTex";
const Color kDefaultTint{0.5f, 0.5f, 0.5f, 0.5f};
} // namespace

Material::Material() : Material("Sprites/Default") {}

// The shader name is matched as plain, case-sensitive text. "Particles/Additive" gets _TintColor
// and additive blending, while "Sprites/Default" gets _Color alone.
Material::Material(std::string shader) : shader_(std::move(shader)) {
    name = shader_;
    colors_.emplace_back("_Color", Color::White());
    if (shader_.starts_with("Particles/")) colors_.emplace_back("_TintColor", kDefaultTint);
    if (shader_.find("Additive") != std::string::npos) blend_ = BlendMode::Additive;
}

std::shared_ptr<Material> Material::Copy(const Material& other) {
    auto copy = std::make_shared<Material>(other);
    copy->name = other.name + " (Instance)";
    return copy;
}

// The main texture counts as present even when none is assigned.
bool Material::HasProperty(std::string_view property) const {
    if (property == kMainTexture) return true;
    return std::any_of(colors_.begin(), colors_.end(), [&](const auto& c) { return c.first == property; });
}

Color Material::GetColor(std::string_view property) const {
    for (const auto& [key, value] : colors_)
        if (key == property) return value;
    return Color::Clear();
}

void Material::SetColor(std::string_view property, Color c) {
    for (auto& [key, value] : colors_)
        if (key == property) {
            value = c;
            return;
        }
    // Effects set their colour every frame; say it once per shader and name.
    static std::set<std::string> warned;
    // insert() tells whether the pair is new, so a repeated mistake is logged only the first time.
    // The colour is not stored.
    if (warned.insert(shader_ + "/" + std::string(property)).second)
        Log::Warning("material {}: shader {} has no colour {}", name, shader_, property);
}

void Material::SetTextureOffset(std::string_view property, Vector2 offset) {
    if (property == kMainTexture)
        mainTextureOffset = offset;
    else
        Log::Warning("material {}: no texture {}", name, property);
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
    return property == kMainTexture ? mainTextureOffset : Vector2(0);
}

void Material::SetTextureScale(std::string_view property, Vector2 scale) {
    if (property == kMainTexture)
        mainTextureScale = scale;
    else
        Log::Warning("material {}: no texture {}", name, property);
}

Color Material::DrawTint() const {
    Color tint = GetColor("_Color");
    // The tint colour is doubled, so its default of 0.5 becomes 1 and leaves _Color unchanged,
    // while 0.25 would halve it. Without the check, a material lacking _TintColor would be
    // multiplied by GetColor's fallback, Color::Clear().
    if (HasProperty("_TintColor")) {
        Color t = GetColor("_TintColor");
        tint = tint * Color{t.r * 2, t.g * 2, t.b * 2, t.a * 2};
    }
    return tint;
}

GARRISON_REFLECT(Material) {
    r.Field("name", &Material::name);
    r.Property("shaderName", [](Material& m) { return m.shader(); });
    r.Property("mainTexture", &Material::mainTexture);
    r.Property("mainTextureOffset", &Material::mainTextureOffset);
    r.Property("mainTextureScale", &Material::mainTextureScale);
    r.Property("color", &Material::color, [](Material& m, Color c) { m.SetColor(c); });
    // The methods take string views and keep none of them, so these by-value strings need to live
    // only for the call.
    r.Method("HasProperty", [](Material& m, std::string p) { return m.HasProperty(p); });
    r.Method("GetColor", [](Material& m, std::string p) { return m.GetColor(p); });
    r.Method("SetColor", [](Material& m, std::string p, Color c) { m.SetColor(p, c); });
    r.Method("SetTextureOffset", [](Material& m, std::string p, Vector2 o) { m.SetTextureOffset(p, o); });
    r.Method("GetTextureOffset", [](Material& m, std::string p) { return m.GetTextureOffset(p); });
    r.Method("SetTextureScale", [](Material& m, std::string p, Vector2 s) { m.SetTextureScale(p, s); });
    r.Constructor<>();
    r.Constructor<std::string>();
}

} // namespace garrison
