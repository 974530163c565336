#pragma once
// AnimationCurve: a value over time given by keys, for effect templates. Between two keys the value is
// interpolated linearly; before the first key and after the last it holds that key's value; without keys it is 0.
// A curve is a record, not a value type: it owns a list, and the game code edits a component's curve in place.

#include "engine/value_type.h"

#include <utility>
#include <vector>

namespace garrison {

struct CurveKey {
    float time = 0;
    float value = 0;
};

struct AnimationCurve {
    std::vector<CurveKey> keys; // in ascending time

    AnimationCurve() = default;
    AnimationCurve(std::vector<CurveKey> k) : keys(std::move(k)) {}

    float Evaluate(float time) const;
};

template <>
inline constexpr bool kValueType<CurveKey> = true;

} // namespace garrison
