/*
 * Runs three chains of routines on one number: two moves upward, two changes of scale, and a fade.
 * Play starts all three together; the second move and the second scaling are started by the
 * callback that ends the first. Only the rise reports its end. With the default times the fade is
 * over after roughly 1.2 seconds, before onComplete comes at about 1.5.
 */
#include "battle/core/hp_font_effect.h"

#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/ui/text.h"

#include <algorithm>

namespace garrison {

namespace {

constexpr float kStartY = 50;
constexpr float kRiseY = 75, kRiseSeconds = 0.5f;
constexpr float kFloatY = 100, kFloatSeconds = 1.0f;
constexpr float kPopScale = 0.65f, kPopSeconds = 0.1f;
constexpr float kSettleScale = 0.45f, kSettleSeconds = 0.3f;
constexpr double kFadeStep = 0.1;

float Since(double start) {
    return static_cast<float>(Time::time() - start);
}

} // namespace

Handle<Text> HpFontEffect::text() {
    if (!m_text) m_text = GetComponent<Text>();
    return m_text;
}

void HpFontEffect::Play() {
    // Routines left from an earlier run would go on writing position, scale and colour against the
    // new ones.
    StopAllRoutines();
    transform().SetLocalPosition(Vector3(0, kStartY, 0));
    // The callbacks hold a handle and test it, since the component may be gone when they run.
    Handle<HpFontEffect> self = HandleOf(this);
    StartRoutine(MoveLocalY(kRiseY, kRiseSeconds, 0, [self] {
        if (!self) return;
        self->StartRoutine(self->MoveLocalY(kFloatY, kFloatSeconds, 0, [self] {
            if (!self) return;
            // A copy is called, so the running function survives even if it replaces onComplete.
            if (auto complete = self->onComplete) complete();
        }));
    }));
    // The scale is not reset first: the pop starts from whatever scale the object has.
    StartRoutine(MoveLocalScale(Vector3(kPopScale), kPopSeconds, 0, [self] {
        if (self) self->StartRoutine(self->MoveLocalScale(Vector3(kSettleScale), kSettleSeconds, 0, {}));
    }));
    StartRoutine(ColorChange());
}

void HpFontEffect::Stop() {
    StopAllRoutines();
}

Routine HpFontEffect::ColorChange() {
    Handle<Text> label = text();
    // White also restores the full alpha that an earlier fade took away.
    if (label) label->color = Color::White();
    co_await WaitSeconds(delayColor);
    double start = Time::time();
    for (;;) {
        co_await WaitSeconds(kFadeStep);
        float elapsed = Since(start);
        if (label) {
            Color c = label->color;
            // Alpha comes from measured time, not from a count of steps, so late wake-ups do not
            // stretch the fade: 0.3 seconds into a 1 second fade it is 0.7.
            c.a = 1 - std::min(elapsed / colorDuration, 1.0f);
            label->color = c;
        }
        if (elapsed >= colorDuration) co_return;
    }
}

Routine HpFontEffect::MoveLocalY(float y, float duration, float delay, std::function<void()> onComplete) {
    co_await WaitSeconds(delay);
    float from = transform().localPosition().y;
    double start = Time::time();
    for (;;) {
        float elapsed = Since(start);
        Vector3 p = transform().localPosition();
        // The fraction is not clamped: if the last frame comes 0.52 seconds into the first move, y
        // ends at 76, and the second move starts from there.
        p.y = from + (y - from) * elapsed / duration;
        transform().SetLocalPosition(p);
        if (elapsed >= duration) {
            if (onComplete) onComplete();
            co_return;
        }
        co_await EndOfFrame();
    }
}

Routine HpFontEffect::MoveLocalScale(Vector3 s, float duration, float delay, std::function<void()> onComplete) {
    co_await WaitSeconds(delay);
    Vector3 from = transform().localScale();
    double start = Time::time();
    for (;;) {
        float elapsed = Since(start);
        transform().SetLocalScale(from + (s - from) * (elapsed / duration));
        if (elapsed >= duration) {
            if (onComplete) onComplete();
            co_return;
        }
        co_await EndOfFrame();
    }
}

void HpFontEffect::OnDestroy() {
    // Routines are stopped before the listener is told, so none is left to run for the reported
    // object.
    StopAllRoutines();
    if (auto destroyed = destroyAction) destroyed(sceneObject().GetInstanceID());
}

GARRISON_REFLECT_NAMED(HpFontEffect, "SimpleTween::HpFontEffect") {
    using H = HpFontEffect;
    r.Base<Behaviour>();
    r.Field("m_text", &H::m_text);
    r.Field("delayColor", &H::delayColor);
    r.Field("colorDuration", &H::colorDuration);
    r.Field("onComplete", &H::onComplete);
    r.Field("destroyAction", &H::destroyAction);
    r.Property("text", &H::text);
    r.Method("Play", &H::Play);
    r.Method("Stop", &H::Stop);
    r.Method("DelayPlay", &H::DelayPlay);
    r.Method("Replay", &H::Replay);
    r.Method("ColorChange", [](H& h) { return Unstarted(h.ColorChange()); });
    r.Method("MoveLocalY", [](H& h, float y, float duration, float delay, std::function<void()> done) {
        return Unstarted(h.MoveLocalY(y, duration, delay, std::move(done)));
    });
    r.Method("MoveLocalScale", [](H& h, Vector3 s, float duration, float delay, std::function<void()> done) {
        return Unstarted(h.MoveLocalScale(s, duration, delay, std::move(done)));
    });
}

} // namespace garrison
