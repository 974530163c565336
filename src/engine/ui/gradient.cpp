/*
 * Evaluates a gradient by sampling two independent key lists, one for colour and one for alpha, at
 * the same time value. The setters sort the keys first, and the sampling relies on that order
 * because it stops at the first key not before the time. Either list may be empty, which gives
 * white or full opacity.
 */
#include "engine/ui/gradient.h"

#include "engine/reflect.h"

#include <algorithm>

namespace garrison {

namespace {
float Mix(float a, float b, float f) {
    return a + (b - a) * f;
}
Color Mix(Color a, Color b, float f) {
    return {Mix(a.r, b.r, f), Mix(a.g, b.g, f), Mix(a.b, b.b, f), Mix(a.a, b.a, f)};
}

// The keys' value at `t`, from `value` of each key.
template <class Key, class V, class Get>
V Sample(const std::vector<Key>& keys, float t, GradientMode mode, V fallback, Get value) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return value(keys.front());
    // Finds the first key at or after `t`. Two keys at 0.5 make a hard step: 0.5 gives the first
    // of them, and anything later mixes from the second.
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time) continue;
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        // Fixed takes the key that ends the interval: with keys at 0 and 1, a time of 0.2 already
        // gives the value of the key at 1.
        if (mode == GradientMode::Fixed) return value(b);
        float span = b.time - a.time;
        float f = span > 0 ? (t - a.time) / span : 1;
        return Mix(value(a), value(b), f);
    }
    return value(keys.back());
}
} // namespace

void Gradient::SetColorKeys(std::vector<GradientColorKey> keys) {
    // Stable, so that keys with equal times keep the caller's order, which decides the two sides
    // of a hard step.
    std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    colorKeys_ = std::move(keys);
}

void Gradient::SetAlphaKeys(std::vector<GradientAlphaKey> keys) {
    std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    alphaKeys_ = std::move(keys);
}

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    SetColorKeys(std::move(colors));
    SetAlphaKeys(std::move(alphas));
}

Color Gradient::Evaluate(float time) const {
    Color c = Sample(colorKeys_, time, mode, Color::White(), [](const GradientColorKey& k) { return k.color; });
    // Overwrites the alpha mixed from the colour keys, so alpha stored in a colour key has no
    // effect.
    c.a = Sample(alphaKeys_, time, mode, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return c;
}

GARRISON_ENUM(GradientMode, Blend, Fixed)

GARRISON_REFLECT(GradientColorKey) {
    r.Field("color", &GradientColorKey::color);
    r.Field("time", &GradientColorKey::time);
}

GARRISON_REFLECT(GradientAlphaKey) {
    r.Field("alpha", &GradientAlphaKey::alpha);
    r.Field("time", &GradientAlphaKey::time);
}

GARRISON_REFLECT(Gradient) {
    r.Field("mode", &Gradient::mode);
    r.Property("colorKeys", &Gradient::colorKeys, &Gradient::SetColorKeys).stored = true;
    r.Property("alphaKeys", &Gradient::alphaKeys, &Gradient::SetAlphaKeys).stored = true;
    r.Method("SetKeys", &Gradient::SetKeys);
    r.Method("Evaluate", &Gradient::Evaluate);
}

} // namespace garrison
