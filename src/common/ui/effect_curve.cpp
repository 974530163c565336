/*
 * Evaluates a curve by scanning forward for the first segment that ends at or after the given
 * time, and registers the key and curve types for reflection.
 */
#include "common/ui/effect_curve.h"

#include "engine/reflect.h"

namespace garrison {

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const CurveKey &a = keys[i - 1], &b = keys[i];
        if (time > b.time) continue;
        float span = b.time - a.time;
        // Keys (0, 1) and (2, 3) at time 0.5 give 1 + 2 * 0.5 / 2 = 1.5.
        return span > 0 ? a.value + (b.value - a.value) * (time - a.time) / span : b.value;
    }
    return keys.back().value;
}

GARRISON_REFLECT(CurveKey) {
    r.Field("time", &CurveKey::time);
    r.Field("value", &CurveKey::value);
}

GARRISON_REFLECT(AnimationCurve) {
    r.Constructor<>();
    r.Constructor<std::vector<CurveKey>>();
    r.Field("keys", &AnimationCurve::keys);
    r.Method("Evaluate", &AnimationCurve::Evaluate);
}

} // namespace garrison
