#pragma once
// SpeedTween: a vector tween whose duration follows from a speed.

#include "engine/math.h"
#include "engine/tween/tween.h"

#include <functional>

namespace garrison {

class SpeedTween {
public:
    // Tweens from the getter's value now to `endValue` over |endValue - start| / speed seconds (0 when speed
    // is 0 or less) and returns the tween for the caller to configure.
    static Tween::Ptr MoveBySpeed(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                                  Vector3 endValue, float speed);
};

} // namespace garrison
