/*
 * Builds a tween whose duration follows from distance and speed.
 */
#include "common/ui/speed_tween.h"

#include "engine/reflect.h"
#include "engine/tween/tweens.h"

namespace garrison {

Tween::Ptr SpeedTween::MoveBySpeed(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                                   Vector3 endValue, float speed) {
    Vector3 start = getter();
    // A distance of 30 at speed 10 gives 3; a speed of 0 or less gives duration 0 instead of a
    // division by zero.
    float duration = speed > 0 ? glm::length(endValue - start) / speed : 0.0f;
    return Tweens::To(std::move(getter), std::move(setter), endValue, duration);
}

GARRISON_REFLECT(SpeedTween) {
    r.Static("MoveBySpeed", &SpeedTween::MoveBySpeed);
}

} // namespace garrison
