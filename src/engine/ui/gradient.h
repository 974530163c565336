#pragma once
// Gradient: a colour that changes over a time of 0 to 1, given by colour keys and alpha keys.
//
// Between two keys the colour is mixed linearly (Blend) or jumps at the later key (Fixed); before the first
// key and after the last one it stays at that key's value. Keys are kept sorted by time.

#include "engine/math.h"

#include <vector>

namespace garrison {

struct GradientColorKey {
    Color color;
    float time = 0;
};
struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};
template <>
inline constexpr bool kValueType<GradientColorKey> = true;
template <>
inline constexpr bool kValueType<GradientAlphaKey> = true;

enum class GradientMode { Blend, Fixed };

class Gradient {
public:
    GradientMode mode = GradientMode::Blend;

    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
    void SetColorKeys(std::vector<GradientColorKey> keys);
    void SetAlphaKeys(std::vector<GradientAlphaKey> keys);
    void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);

    Color Evaluate(float time) const;

private:
    std::vector<GradientColorKey> colorKeys_{{Color::White(), 0}, {Color::White(), 1}};
    std::vector<GradientAlphaKey> alphaKeys_{{1, 0}, {1, 1}};
};

} // namespace garrison
