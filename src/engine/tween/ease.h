#pragma once
// Ease: the shape of a tween's progress over its duration.
//
// Evaluate maps the linear progress t in [0, 1] to the eased progress. It is 0 at t = 0 and 1 at t = 1 for every
// ease; Back and Elastic leave [0, 1] in between, and that overshoot is applied to the value, not clamped.

namespace garrison {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

namespace ease {

// How far Back eases pull back or overshoot, and the default amplitude and period of Elastic eases.
constexpr float kDefaultOvershoot = 1.70158f;
constexpr float kDefaultAmplitude = 1.0f;
constexpr float kDefaultPeriod = 0.3f;

// `overshootOrAmplitude` is the overshoot of Back eases and the amplitude of Elastic ones; `period` is the
// period of Elastic eases. Other eases ignore both.
float Evaluate(Ease ease, float t, float overshootOrAmplitude = kDefaultOvershoot, float period = kDefaultPeriod);

} // namespace ease
} // namespace garrison
