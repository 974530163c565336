/*
 * Runs timed changes of scale and color, and delayed actions, as coroutines on one shared scene
 * object. ChangeScale and ChangeColor build the same Tween for their value type; ToScale, ToColor
 * and DelayAction start routines on the instance. A tween waits out its delay, then passes a value
 * to updateAction once a frame and calls onComplete after the last one. By name, the static forms
 * hand out an unstarted routine for StartCoroutine to run.
 */
#include "common/enum_coroutine.h"

#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/time.h"

#include <memory>
#include <stdexcept>

namespace garrison {
namespace {

// Per-channel arithmetic of the tweened values.
Vector3 Difference(const Vector3& a, const Vector3& b) {
    return a - b;
}
Vector3 Advance(const Vector3& start, const Vector3& distance, float f) {
    return start + distance * f;
}
Color Difference(const Color& a, const Color& b) {
    // Channels that fall from begin to end come out negative, alpha included; Advance adds the
    // scaled difference to the start.
    return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}
Color Advance(const Color& s, const Color& d, float f) {
    return {s.r + d.r * f, s.g + d.g * f, s.b + d.b * f, s.a + d.a * f};
}

// The shared tween over x, y, z or r, g, b, a.
template <class V>
Routine Tween(V begin, V end, float duration, float delay, std::function<void(V)> updateAction,
              std::function<void()> onComplete) {
    co_await WaitSeconds(delay);
    const V distance = Difference(end, begin);
    const V start = begin;
    // Taken after the delay, so the delay does not count toward duration.
    const double t0 = Time::time();
    for (;;) {
        const float t = static_cast<float>(Time::time() - t0);
        // From 0 to 10 with duration 2, t = 0.5 gives 0 + 10 * 0.25 = 2.5. A duration of 0 or less
        // skips the division, gives end at once and completes on this first pass.
        const V value = duration > 0 ? Advance(start, distance, t / duration) : end;
        if (updateAction) updateAction(value);
        if (t >= duration) {
            if (onComplete) onComplete();
            co_return;
        }
        co_await EndOfFrame();
    }
}

} // namespace

EnumCoroutine& EnumCoroutine::Instance() {
    if (!s_Instance) {
        Handle<SceneObject> object = SceneObject::Create("EnumCoroutine");
        // Keeps the host across scene loads, so a load does not cut off its running routines.
        DontDestroyOnLoad(*object);
        s_Instance = object->AddComponent<EnumCoroutine>();
    }
    return *s_Instance;
}

void EnumCoroutine::OnDestroy() {
    // Once the handle is cleared, the next call to Instance creates a new host.
    if (s_Instance.IsReadable() && s_Instance.Get() == this) s_Instance = nullptr;
}

Routine EnumCoroutine::ChangeScale(Vector3 begin, Vector3 end, float duration, float delay,
                                   std::function<void(Vector3)> updateAction, Action onComplete) {
    return Tween<Vector3>(begin, end, duration, delay, std::move(updateAction), std::move(onComplete));
}

RoutineHandle EnumCoroutine::ToScale(Vector3 begin, Vector3 end, float duration, float delay,
                                     std::function<void(Vector3)> updateAction, Action onComplete) {
    // The handle returned lets the caller stop the tween early through StopRoutine.
    return StartRoutine(ChangeScale(begin, end, duration, delay, std::move(updateAction), std::move(onComplete)));
}

Routine EnumCoroutine::ChangeColor(Color beginColor, Color endColor, float duration, float delay,
                                   std::function<void(Color)> updateAction, Action onComplete) {
    return Tween<Color>(beginColor, endColor, duration, delay, std::move(updateAction), std::move(onComplete));
}

RoutineHandle EnumCoroutine::ToColor(Color beginColor, Color endColor, float duration, float delay,
                                     std::function<void(Color)> updateAction, Action onComplete) {
    return StartRoutine(
        ChangeColor(beginColor, endColor, duration, delay, std::move(updateAction), std::move(onComplete)));
}

void EnumCoroutine::DelayAction(Action action, float delay) {
    // Without a delay the action runs before this returns and no routine is started. An empty
    // action goes on to the routine, which checks for it.
    if (action && delay <= 0) {
        action();
        return;
    }
    StartRoutine(DelayEnumerator(std::move(action), delay));
}

// The parameters are taken by value because the coroutine frame keeps them through the wait, after
// the caller's own variables may be gone.
Routine EnumCoroutine::DelayEnumerator(Action action, float delay) {
    co_await WaitSeconds(delay);
    if (action) action();
}

GARRISON_REFLECT(EnumCoroutine) {
    using Vector3Action = std::function<void(Vector3)>;
    using ColorAction = std::function<void(Color)>;
    using Action = EnumCoroutine::Action;
    r.Base<Behaviour>();
    r.StaticProperty("Instance", []() { return HandleOf(&EnumCoroutine::Instance()); });
    r.Method("ToScale", &EnumCoroutine::ToScale);
    r.Static("ChangeScale",
             [](Vector3 begin, Vector3 end, float duration, float delay, Vector3Action update, Action onComplete) {
                 return Unstarted(
                     EnumCoroutine::ChangeScale(begin, end, duration, delay, std::move(update), std::move(onComplete)));
             });
    r.Method("ToColor", &EnumCoroutine::ToColor);
    r.Static("ChangeColor",
             [](Color begin, Color end, float duration, float delay, ColorAction update, Action onComplete) {
                 return Unstarted(
                     EnumCoroutine::ChangeColor(begin, end, duration, delay, std::move(update), std::move(onComplete)));
             });
    r.Method("DelayAction", &EnumCoroutine::DelayAction);
    r.Static("DelayEnumerator", [](Action action, float delay) {
        return Unstarted(EnumCoroutine::DelayEnumerator(std::move(action), delay));
    });
    // The host's general routine operations; stopping all of them comes with Behaviour.
    r.Method("StartCoroutine", [](EnumCoroutine& host, UnstartedRoutine routine) {
        // The null test comes first, as await_ready is called through the pointer.
        if (!routine || routine->await_ready())
            throw std::invalid_argument("EnumCoroutine.StartCoroutine: the routine is missing or already started");
        // Moves the routine out of the caller's wrapper and into the host.
        return host.StartRoutine(std::move(*routine));
    });
    r.Method("StopCoroutine", [](EnumCoroutine& host, RoutineHandle routine) { host.StopRoutine(routine); });
}

} // namespace garrison
