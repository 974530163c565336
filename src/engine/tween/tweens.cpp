/*
 * Builds tweens, keeps them in one shared list and steps that list once a frame. A factory pairs a
 * driver with a Tween, ties it to its transform if it has one, and hands it to Add, which on first
 * use hooks Step into the frame's tween phase. Step advances the live tweens and only afterwards
 * removes the dead ones, so a killed tween stays listed until then and searches have to skip it.
 * The closing part exposes the factories and the search functions to reflection, with a null check
 * on transforms.
 */
#include "engine/tween/tweens.h"

#include "engine/engine.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/tween/tween_drivers.h"

#include <algorithm>
#include <cmath>

namespace garrison {

using tween_detail::PathDriver;
using tween_detail::ShakeChannel;
using tween_detail::ShakeDriver;
using tween_detail::ValueDriver;

namespace {

// The shake generator's seed; it is reseeded by Clear, so tests see the same shakes.
constexpr uint32_t kShakeSeed = 0x9E3779B9u;

// State shared by all of Tweens. Clear empties the list and reseeds the shakes, but keeps
// `hooked`, so the step is not hooked twice, and nextIntId, so ids handed out earlier do not come
// round again.
struct System {
    std::vector<Tween::Ptr> tweens;
    bool hooked = false;
    int nextIntId = 1;
    uint32_t shakeState = kShakeSeed;
};

// Allocated once and never deleted, so the list is still there while static objects are destroyed
// at exit.
System& S() {
    static System* system = new System();
    return *system;
}

template <class T>
Tween::Ptr MakeValue(std::function<T()> getter, std::function<void(T)> setter, T end, float duration,
                     bool snapping = false, bool angles = false) {
    // The tween is not in the list yet: the caller finishes setting it up and passes it to Add,
    // without which it is never stepped.
    auto driver = std::make_unique<ValueDriver<T>>(std::move(getter), std::move(setter), end, snapping, angles);
    return std::make_shared<Tween>(std::move(driver), duration);
}

Tween::Ptr OnTransform(Transform& transform, Tween::Ptr tween) {
    // The getters, setters and drivers for transforms use their handle without checking it. They
    // rely on this target, which ends the tween before it touches a destroyed transform.
    tween->SetTarget(Handle<Object>(&transform));
    return tween;
}

Vector3 Uniform(float v) {
    return {v, v, v};
}

// True when `target` names the tween: as its target, its object id, or as the scene object of its target.
bool Matches(const Tween& tween, const Object& target) {
    Object* own = tween.target().Raw();
    if (own == &target || tween.objectId().Raw() == &target) return true;
    // Only a scene object reaches further than itself: it also matches tweens that target one of
    // its components. A component does not match tweens on its sibling components, and an object
    // id is compared directly only.
    if (own == nullptr || dynamic_cast<const SceneObject*>(&target) == nullptr) return false;
    auto* component = dynamic_cast<Component*>(own);
    return component != nullptr && component->sceneObjectHandle().Raw() == &target;
}

template <class Match>
int KillWhere(Match match) {
    // Kill callbacks may make or kill tweens: walk a copy.
    std::vector<Tween::Ptr> all = S().tweens;
    // Tweens that a kill callback creates are not in the copy, so they survive, even under
    // KillAll.
    int killed = 0;
    for (const Tween::Ptr& tween : all) {
        // Checked at each turn because an earlier kill's callback may have ended this tween
        // already; such a tween is not counted.
        if (!tween->IsActive() || !match(*tween)) continue;
        tween->Kill();
        ++killed;
    }
    return killed;
}

template <class Match>
bool AnyWhere(Match match, bool playing) {
    // With `playing` false a paused tween counts too; with true it has to be running.
    for (const Tween::Ptr& tween : S().tweens)
        if (tween->IsActive() && (!playing || tween->IsPlaying()) && match(*tween)) return true;
    return false;
}

} // namespace

Tween::Ptr Tweens::Add(Tween::Ptr tween) {
    System& s = S();
    // The hook is installed by the first tween, so no set-up call is needed beforehand.
    if (!s.hooked) {
        s.hooked = true;
        Engine::AddHook(FramePhase::Tweens, &Tweens::Step);
    }
    // This may reallocate the list while Step is walking it, which is why Step goes by index and
    // not by iterator.
    s.tweens.push_back(tween);
    return tween;
}

int Tweens::NextIntId() {
    // Ids start at 1 and go up by one per call.
    return S().nextIntId++;
}

void Tweens::Init(int capacity) {
    // Only reserves room, so the call is optional; zero and negative capacities are ignored.
    if (capacity > 0) S().tweens.reserve(static_cast<size_t>(capacity));
}

// ---- Value tweens ----

Tween::Ptr Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
    // No target is set here, so the tween does not end by itself when something the getter or
    // setter refers to is destroyed. The caller can add that link with SetTarget. The same holds
    // for the other To overloads.
    return Add(MakeValue(std::move(getter), std::move(setter), end, duration));
}

Tween::Ptr Tweens::To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end,
                      float duration) {
    return Add(MakeValue(std::move(getter), std::move(setter), end, duration));
}

Tween::Ptr Tweens::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end,
                      float duration) {
    return Add(MakeValue(std::move(getter), std::move(setter), end, duration));
}

Tween::Ptr Tweens::To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration) {
    return Add(MakeValue(std::move(getter), std::move(setter), end, duration));
}

Tween::Ptr Tweens::AnchorPos(Handle<Object> target, std::function<Vector2()> getter,
                             std::function<void(Vector2)> setter, Vector2 end, float duration, bool snapping) {
    // Snapping rounds the written position to whole units, while the motion underneath stays
    // exact.
    Tween::Ptr tween = MakeValue(std::move(getter), std::move(setter), end, duration, snapping);
    tween->SetTarget(std::move(target));
    return Add(tween);
}

// ---- Transforms ----

Tween::Ptr Tweens::Move(Transform& transform, Vector3 end, float duration, bool snapping) {
    Handle<Transform> t(&transform);
    // The value type is spelled out because template deduction cannot turn a lambda into a
    // std::function. The lambdas capture the handle by value, so they do not depend on the
    // `transform` reference after this call.
    return Add(
        OnTransform(transform, MakeValue<Vector3>([t] { return t->position(); }, [t](Vector3 p) { t->SetPosition(p); },
                                                  end, duration, snapping)));
}

Tween::Ptr Tweens::MoveX(Transform& transform, float end, float duration, bool snapping) {
    Handle<Transform> t(&transform);
    // Reads the whole position afresh at each write and replaces x alone, so another tween, MoveY
    // for one, can drive the other axes at the same time.
    auto set = [t](float x) {
        Vector3 p = t->position();
        p.x = x;
        t->SetPosition(p);
    };
    return Add(OnTransform(transform, MakeValue<float>([t] { return t->position().x; }, set, end, duration, snapping)));
}

Tween::Ptr Tweens::MoveY(Transform& transform, float end, float duration, bool snapping) {
    Handle<Transform> t(&transform);
    // As in MoveX, x and z keep whatever they hold at the moment of the write.
    auto set = [t](float y) {
        Vector3 p = t->position();
        p.y = y;
        t->SetPosition(p);
    };
    return Add(OnTransform(transform, MakeValue<float>([t] { return t->position().y; }, set, end, duration, snapping)));
}

Tween::Ptr Tweens::LocalMove(Transform& transform, Vector3 end, float duration, bool snapping) {
    Handle<Transform> t(&transform);
    return Add(OnTransform(transform,
                           MakeValue<Vector3>([t] { return t->localPosition(); },
                                              [t](Vector3 p) { t->SetLocalPosition(p); }, end, duration, snapping)));
}

Tween::Ptr Tweens::Scale(Transform& transform, Vector3 end, float duration) {
    Handle<Transform> t(&transform);
    return Add(OnTransform(transform, MakeValue<Vector3>([t] { return t->localScale(); },
                                                         [t](Vector3 s) { t->SetLocalScale(s); }, end, duration)));
}

Tween::Ptr Tweens::Scale(Transform& transform, float end, float duration) {
    // The Vector3 overload does the registering, so the tween is added once.
    return Scale(transform, Uniform(end), duration);
}

Tween::Ptr Tweens::Rotate(Transform& transform, Vector3 endDegrees, float duration) {
    Handle<Transform> t(&transform);
    // The final arguments are no snapping and the shorter turn: from 350 to 10 degrees an axis
    // moves 20 degrees forwards, not 340 back. After SetRelative the turn is taken as given, so an
    // offset of 720 makes two full turns.
    return Add(OnTransform(transform, MakeValue<Vector3>([t] { return t->eulerAngles(); },
                                                         [t](Vector3 e) { t->SetEulerAngles(e); }, endDegrees, duration,
                                                         false, true)));
}

Tween::Ptr Tweens::LocalRotate(Transform& transform, Vector3 endDegrees, float duration) {
    Handle<Transform> t(&transform);
    // Same shorter-way rule as Rotate, on the angles relative to the parent.
    return Add(OnTransform(transform, MakeValue<Vector3>([t] { return t->localEulerAngles(); },
                                                         [t](Vector3 e) { t->SetLocalEulerAngles(e); }, endDegrees,
                                                         duration, false, true)));
}

// ---- Paths and shakes ----

Tween::Ptr Tweens::Path(Transform& transform, std::vector<Vector3> waypoints, float duration, PathType type,
                        bool local) {
    // The driver reads the start position only when the tween begins, so the path starts from
    // wherever the transform is by then.
    auto driver = std::make_unique<PathDriver>(transform, std::move(waypoints), type, local);
    Tween::Ptr tween = std::make_shared<Tween>(std::move(driver), duration);
    // A tween eases with OutQuad unless told otherwise, which would spoil the driver's even speed.
    // A later SetEase by the caller still replaces this.
    tween->SetEase(Ease::Linear);
    return Add(OnTransform(transform, tween));
}

namespace {
Tween::Ptr MakeShake(Transform& transform, ShakeChannel channel, float duration, Vector3 strength, int vibrato,
                     float randomness, bool snapping, bool fadeOut) {
    // The duration is used twice: the driver derives the number of shakes from it, and the tween
    // its running time. A vibrato of 10 over 2 seconds makes 20 shakes.
    auto driver =
        std::make_unique<ShakeDriver>(transform, channel, duration, strength, vibrato, randomness, snapping, fadeOut);
    Tween::Ptr tween = std::make_shared<Tween>(std::move(driver), duration);
    // Linear progress keeps the shakes evenly spaced in time.
    tween->SetEase(Ease::Linear);
    return OnTransform(transform, tween);
}
} // namespace

Tween::Ptr Tweens::ShakePosition(Transform& transform, float duration, Vector3 strength, int vibrato, float randomness,
                                 bool snapping, bool fadeOut) {
    return Add(
        MakeShake(transform, ShakeChannel::Position, duration, strength, vibrato, randomness, snapping, fadeOut));
}

Tween::Ptr Tweens::ShakePosition(Transform& transform, float duration, float strength, int vibrato, float randomness,
                                 bool snapping, bool fadeOut) {
    // Equal strength on the three axes; registration is left to the Vector3 overload.
    return ShakePosition(transform, duration, Uniform(strength), vibrato, randomness, snapping, fadeOut);
}

Tween::Ptr Tweens::ShakeRotation(Transform& transform, float duration, Vector3 strength, int vibrato, float randomness,
                                 bool fadeOut) {
    // The `false` is snapping, which applies to positions only.
    return Add(MakeShake(transform, ShakeChannel::Rotation, duration, strength, vibrato, randomness, false, fadeOut));
}

Tween::Ptr Tweens::ShakeRotation(Transform& transform, float duration, float strength, int vibrato, float randomness,
                                 bool fadeOut) {
    return ShakeRotation(transform, duration, Uniform(strength), vibrato, randomness, fadeOut);
}

Tween::Ptr Tweens::ShakeScale(Transform& transform, float duration, Vector3 strength, int vibrato, float randomness,
                              bool fadeOut) {
    return Add(MakeShake(transform, ShakeChannel::Scale, duration, strength, vibrato, randomness, false, fadeOut));
}

Tween::Ptr Tweens::ShakeScale(Transform& transform, float duration, float strength, int vibrato, float randomness,
                              bool fadeOut) {
    return ShakeScale(transform, duration, Uniform(strength), vibrato, randomness, fadeOut);
}

float Tweens::NextShakeRandom() {
    // xorshift32: the tween system's own stream, apart from the rules' generator.
    uint32_t& x = S().shakeState;
    // The state must not be zero, because these shifts would keep it zero for ever. From a
    // non-zero seed it never gets there.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Keeps the top 24 bits, which a float holds exactly, so the result runs from 0 up to but
    // never reaching 1. Converting all 32 bits could round up to 1.
    return static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
}

// ---- Delayed calls ----

Tween::Ptr Tweens::DelayedCall(float delay, Tween::Callback action, bool ignoreTimeScale) {
    // There is no driver since nothing is animated. The delay is passed as the tween's duration,
    // not through SetDelay, so the action runs at the end of each loop: SetLoops(3) on a 2 second
    // call runs it at 2, 4 and 6 seconds.
    Tween::Ptr tween = std::make_shared<Tween>(nullptr, delay);
    // Kept apart from OnComplete and OnStepComplete, which leaves both free for the caller.
    tween->loopAction_ = std::move(action);
    tween->SetEase(Ease::Linear);
    tween->SetUpdate(ignoreTimeScale);
    return Add(tween);
}

// ---- Finding and killing ----

int Tweens::Kill(int id) {
    return KillWhere([id](const Tween& t) { return t.intId() == id; });
}

int Tweens::Kill(const std::string& id) {
    // A tween without a string id holds an empty one, so an empty `id` matches nothing instead of
    // all of those.
    return KillWhere([&id](const Tween& t) { return !t.stringId().empty() && t.stringId() == id; });
}

int Tweens::Kill(const Object& target) {
    // Also ends tweens that carry the object as their id, and for a scene object those on its
    // components; see Matches.
    return KillWhere([&target](const Tween& t) { return Matches(t, target); });
}

int Tweens::KillAll() {
    return KillWhere([](const Tween&) { return true; });
}

bool Tweens::IsTweening(int id, bool playing) {
    return AnyWhere([id](const Tween& t) { return t.intId() == id; }, playing);
}

bool Tweens::IsTweening(const std::string& id, bool playing) {
    return AnyWhere([&id](const Tween& t) { return !t.stringId().empty() && t.stringId() == id; }, playing);
}

bool Tweens::IsTweening(const Object& target, bool playing) {
    // Follows the same matching as Kill(target), so what this finds Kill would end.
    return AnyWhere([&target](const Tween& t) { return Matches(t, target); }, playing);
}

int Tweens::TotalActiveTweens() {
    // Counted by scanning, because the list's size would include killed tweens that Step has not
    // removed yet. Paused tweens and completed ones kept by SetAutoKill(false) are included.
    return static_cast<int>(
        std::count_if(S().tweens.begin(), S().tweens.end(), [](const Tween::Ptr& t) { return t->IsActive(); }));
}

int Tweens::TotalPlayingTweens() {
    return static_cast<int>(
        std::count_if(S().tweens.begin(), S().tweens.end(), [](const Tween::Ptr& t) { return t->IsPlaying(); }));
}

// ---- The frame step ----

void Tweens::Step() {
    std::vector<Tween::Ptr>& tweens = S().tweens;
    // Tweens made by callbacks during this step wait for the next frame.
    size_t count = tweens.size();
    // The second bound matters when a callback calls Clear and the list shrinks below `count`
    // during the walk.
    for (size_t i = 0; i < count && i < tweens.size(); ++i) {
        // A copy of the pointer, so the tween outlives its own step even if a callback empties or
        // reallocates the list.
        Tween::Ptr tween = tweens[i];
        // A callback of a tween stepped earlier in this frame may have killed this one.
        if (!tween->IsActive()) continue;
        tween->Step(tween->ignoresTimeScale() ? Time::unscaledDeltaTime() : Time::deltaTime());
    }
    // Done after the walk so that indices do not shift under it. The remaining tweens keep their
    // order, so they go on being stepped in the order they were added.
    std::erase_if(tweens, [](const Tween::Ptr& t) { return !t->IsActive(); });
}

void Tweens::Clear() {
    System& s = S();
    std::vector<Tween::Ptr> dropped;
    // The tweens are released when `dropped` goes out of scope, after the shared list is already
    // empty, so destructors that call back into Tweens find it in a consistent state. Kill is not
    // called on them here.
    dropped.swap(s.tweens);
    s.shakeState = kShakeSeed;
}

} // namespace garrison

namespace garrison {

GARRISON_ENUM(PathType, Linear, CatmullRom)

namespace {
// Turns a null transform from a reflected call into a HandleError before a reference is formed
// from it.
Transform& Need(Transform* t) {
    if (t == nullptr) throw HandleError("tween of a missing transform");
    return *t;
}
} // namespace

// Names are registered once per overload. The lambdas pick the C++ overload by their parameter
// types, and those with fewer parameters leave the rest to the default arguments.
GARRISON_REFLECT(Tweens) {
    r.Static("Init", &Tweens::Init);
    r.Static("To", [](std::function<float()> g, std::function<void(float)> s, float e, float d) {
        return Tweens::To(std::move(g), std::move(s), e, d);
    });
    r.Static("To", [](std::function<Vector2()> g, std::function<void(Vector2)> s, Vector2 e, float d) {
        return Tweens::To(std::move(g), std::move(s), e, d);
    });
    r.Static("To", [](std::function<Vector3()> g, std::function<void(Vector3)> s, Vector3 e, float d) {
        return Tweens::To(std::move(g), std::move(s), e, d);
    });
    r.Static("To", [](std::function<Color()> g, std::function<void(Color)> s, Color e, float d) {
        return Tweens::To(std::move(g), std::move(s), e, d);
    });
    r.Static("Move", [](Transform* t, Vector3 e, float d) { return Tweens::Move(Need(t), e, d); });
    r.Static("MoveX", [](Transform* t, float e, float d) { return Tweens::MoveX(Need(t), e, d); });
    r.Static("MoveY", [](Transform* t, float e, float d) { return Tweens::MoveY(Need(t), e, d); });
    r.Static("LocalMove", [](Transform* t, Vector3 e, float d) { return Tweens::LocalMove(Need(t), e, d); });
    r.Static("Scale", [](Transform* t, Vector3 e, float d) { return Tweens::Scale(Need(t), e, d); });
    r.Static("Scale", [](Transform* t, float e, float d) { return Tweens::Scale(Need(t), e, d); });
    r.Static("Rotate", [](Transform* t, Vector3 e, float d) { return Tweens::Rotate(Need(t), e, d); });
    r.Static("LocalRotate", [](Transform* t, Vector3 e, float d) { return Tweens::LocalRotate(Need(t), e, d); });
    r.Static("Path", [](Transform* t, std::vector<Vector3> w, float d, PathType type) {
        return Tweens::Path(Need(t), std::move(w), d, type);
    });
    r.Static("ShakePosition", [](Transform* t, float d, Vector3 s) { return Tweens::ShakePosition(Need(t), d, s); });
    r.Static("ShakePosition", [](Transform* t, float d, float s, int v, float rnd, bool snap, bool fade) {
        return Tweens::ShakePosition(Need(t), d, s, v, rnd, snap, fade);
    });
    r.Static("ShakeRotation", [](Transform* t, float d, float s, int v, float rnd, bool fade) {
        return Tweens::ShakeRotation(Need(t), d, s, v, rnd, fade);
    });
    r.Static("ShakeScale", [](Transform* t, float d, float s, int v, float rnd, bool fade) {
        return Tweens::ShakeScale(Need(t), d, s, v, rnd, fade);
    });
    // Two forms: this one leaves the clock to the default argument, the next takes ignoreTimeScale
    // explicitly.
    r.Static("DelayedCall", [](float delay, std::function<void()> a) { return Tweens::DelayedCall(delay, a); });
    r.Static("DelayedCall", &Tweens::DelayedCall);
    // The cast selects the int overload, since the bare name Kill is ambiguous.
    r.Static("Kill", static_cast<int (*)(int)>(&Tweens::Kill));
    r.Static("Kill", [](std::string id) { return Tweens::Kill(id); });
    // A null target is no error here, unlike in the factories: nothing is killed and the count is
    // 0.
    r.Static("Kill", [](Object* target) { return target != nullptr ? Tweens::Kill(*target) : 0; });
    r.Static("KillAll", &Tweens::KillAll);
    r.Static("IsTweening", [](int id) { return Tweens::IsTweening(id); });
    r.Static("IsTweening", [](std::string id) { return Tweens::IsTweening(id); });
    // Null answers false, in line with Kill returning 0.
    r.Static("IsTweening", [](Object* target) { return target != nullptr && Tweens::IsTweening(*target); });
    r.Static("TotalPlayingTweens", &Tweens::TotalPlayingTweens);
}

} // namespace garrison
