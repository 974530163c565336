/*
 * Computes eased progress from closed formulas, with no state between calls. Evaluate first
 * settles the two ends and the period, then picks the curve, leaving bounce and elastic shapes to
 * the helpers above it. The in-out bounce and elastic forms join an in curve and an out curve,
 * each run at double speed and half height.
 */
#include "engine/tween/ease.h"

#include "engine/math.h"
#include "engine/reflect.h"

#include <cmath>

namespace garrison::ease {

namespace {

constexpr float kHalfPi = math::kPi / 2;
constexpr float kTwoPi = math::kPi * 2;
// Back's overshoot is scaled so that an in-out ease overshoots as far as an in or out ease of the same value.
constexpr float kInOutBackScale = 1.525f;

// Four parabolas, each shifted to its own low point. The scale is the square of the span, so the
// first reaches exactly 1 at t = 1 / 2.75; the second falls from 1 to 0.75 at 1.5 / 2.75 and
// returns to 1.
float OutBounce(float t) {
    constexpr float kScale = 7.5625f;
    constexpr float kSpan = 2.75f;
    if (t < 1 / kSpan) return kScale * t * t;
    if (t < 2 / kSpan) {
        t -= 1.5f / kSpan;
        return kScale * t * t + 0.75f;
    }
    if (t < 2.5f / kSpan) {
        t -= 2.25f / kSpan;
        return kScale * t * t + 0.9375f;
    }
    t -= 2.625f / kSpan;
    return kScale * t * t + 0.984375f;
}

// The phase shift of an elastic ease; an amplitude below 1 would not reach the end value, so it counts as 1.
float ElasticShift(float& amplitude, float period) {
    if (amplitude < 1) {
        amplitude = 1;
        return period / 4;
    }
    // Chosen so that the sine term is exactly -1 at the start of OutElastic, which makes the curve
    // begin at 0. An amplitude of 1 gives a quarter period here as well.
    return period / kTwoPi * std::asin(1 / amplitude);
}

float InElastic(float t, float a, float p) {
    // Must come before a is used, since it may raise a to 1 through the reference.
    float s = ElasticShift(a, p);
    t -= 1;
    return -(a * std::pow(2.0f, 10 * t) * std::sin((t - s) * kTwoPi / p));
}

float OutElastic(float t, float a, float p) {
    float s = ElasticShift(a, p);
    return a * std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / p) + 1;
}

} // namespace

float Evaluate(Ease ease, float t, float o, float p) {
    // Exact ends matter because some curves only come close: InExpo's formula gives about 0.001 at
    // 0. Progress outside [0, 1] is clamped here too.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // The elastic formulas divide by the period.
    if (p <= 0) p = kDefaultPeriod;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return -t * (t - 2);
    case Ease::InOutQuad:
        return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        float u = t - 1;
        return u * u * u + 1;
    }
    case Ease::InOutCubic: {
        if (t < 0.5f) return 4 * t * t * t;
        float u = 2 * t - 2;
        return u * u * u / 2 + 1;
    }
    case Ease::InSine:
        return 1 - std::cos(t * kHalfPi);
    case Ease::OutSine:
        return std::sin(t * kHalfPi);
    case Ease::InOutSine:
        return -(std::cos(math::kPi * t) - 1) / 2;
    case Ease::InExpo:
        return std::pow(2.0f, 10 * (t - 1));
    case Ease::OutExpo:
        return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InBack:
        // Negative early on, which is the pull back: with the default overshoot, t = 0.5 gives
        // about -0.088.
        return t * t * ((o + 1) * t - o);
    case Ease::OutBack: {
        float u = t - 1;
        return u * u * ((o + 1) * u + o) + 1;
    }
    case Ease::InOutBack: {
        float s = o * kInOutBackScale;
        float u = 2 * t;
        if (u < 1) return u * u * ((s + 1) * u - s) / 2;
        u -= 2;
        return (u * u * ((s + 1) * u + s) + 2) / 2;
    }
    case Ease::InElastic:
        return InElastic(t, o, p);
    case Ease::OutElastic:
        return OutElastic(t, o, p);
    case Ease::InOutElastic:
        // Each half is a full elastic curve, with the period stretched by half to suit the doubled
        // speed.
        return t < 0.5f ? InElastic(2 * t, o, p * 1.5f) / 2 : (OutElastic(2 * t - 1, o, p * 1.5f) + 1) / 2;
    case Ease::InBounce:
        // The out curve mirrored in both time and value.
        return 1 - OutBounce(1 - t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    return t;
}

} // namespace garrison::ease

namespace garrison {
GARRISON_ENUM(Ease, Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine, OutSine, InOutSine,
              InExpo, OutExpo, InOutExpo, InBack, OutBack, InOutBack, InElastic, OutElastic, InOutElastic, InBounce,
              OutBounce, InOutBounce)
} // namespace garrison
