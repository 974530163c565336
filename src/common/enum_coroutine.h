#pragma once
// EnumCoroutine: the routine host. Other parts start their per-frame routines on it and stop them there (by
// handle or all at once, through the Behaviour routine operations). It also offers an action after a delay and
// linear tweens of a 3-component vector or a colour. The host object survives scene loads. Delays and tweens
// run on scaled game time.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/routine.h"

#include <functional>

namespace garrison {

class EnumCoroutine : public Behaviour {
public:
    using Action = std::function<void()>;

    // The host; created on first use on the persistent object "EnumCoroutine".
    static EnumCoroutine& Instance();

    // Tweens: wait `delay`, then each frame (at its end) hand begin + (end - begin) * t / duration to
    // `updateAction`; once t >= duration call `onComplete` and end. The value is not clamped, so the last one
    // may lie up to a frame's progress beyond `end`; with a duration of 0 or less the single step hands `end`.
    RoutineHandle ToScale(Vector3 begin, Vector3 end, float duration, float delay,
                          std::function<void(Vector3)> updateAction, Action onComplete);
    static Routine ChangeScale(Vector3 begin, Vector3 end, float duration, float delay,
                               std::function<void(Vector3)> updateAction, Action onComplete);
    RoutineHandle ToColor(Color beginColor, Color endColor, float duration, float delay,
                          std::function<void(Color)> updateAction, Action onComplete);
    static Routine ChangeColor(Color beginColor, Color endColor, float duration, float delay,
                               std::function<void(Color)> updateAction, Action onComplete);

    // Runs `action` at once when it is set and `delay` <= 0; otherwise starts DelayEnumerator.
    void DelayAction(Action action, float delay);
    // Waits `delay` seconds of game time, then runs `action` when set.
    static Routine DelayEnumerator(Action action, float delay);

    void OnDestroy() override;

private:
    static inline Handle<EnumCoroutine> s_Instance;
};

} // namespace garrison
