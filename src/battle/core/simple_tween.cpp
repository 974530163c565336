/*
 * Lays out an arc as a list of points and moves scene objects along it, or eases them straight to
 * a target. Play_2DParabolic fills a TweenParabolic with fresh points and schedules PathPosStay,
 * which takes one point a call and cancels itself after the last. PlayLerpMove fills a
 * TweenLerpMove, whose Update disables the component on arrival. Points, interval and index have
 * to be in place before the repeating call is scheduled.
 */
#include "battle/core/simple_tween.h"

#include "engine/log.h"
#include "engine/numbers.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/time.h"

#include <cmath>
#include <limits>

namespace garrison {

namespace {

constexpr float kFarTarget = 1000;    // targets this far out are logged
constexpr int kLongPath = 120;        // paths with more points are logged
constexpr float kArcHeight = 0.08f;   // the arc's height factor at a level shot and standard gravity
constexpr int kPointsPerUnit = 4;     // path points per started unit of distance
constexpr float kPointSeconds = 0.2f; // a point's time at speed 1
constexpr float kArrived = 0.1f;      // a lerp move ends this close to its target
constexpr const char* kStep = "PathPosStay";

bool IsFinite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// `p` turned by `degrees` about `pivot`, around the z axis.
Vector3 TurnAboutZ(Vector3 p, Vector3 pivot, float degrees) {
    float radians = degrees * math::kDeg2Rad;
    float c = std::cos(radians), s = std::sin(radians);
    float x = p.x - pivot.x, y = p.y - pivot.y;
    return {pivot.x + (x * c - y * s), pivot.y + (x * s + y * c), p.z};
}

template <class T>
Handle<T> GetOrAdd(SceneObject& object) {
    if (Handle<T> existing = object.GetComponent<T>()) return existing;
    return object.AddComponent<T>();
}

} // namespace

// ---- The arc ----

std::vector<Vector3> TWeen::ParabolicPath(Vector3 from, Vector3 to) {
    Vector3 d = to - from;
    float L = math::Magnitude(d);
    // Equal or non-finite ends have no arc to lay out (and no valid middle point); the shot still flies from one
    // end to the other so that its start and arrival actions run.
    constexpr float kMaxLength = static_cast<float>(std::numeric_limits<int>::max() / kPointsPerUnit - 1);
    // Written as !(L > 0) so that a NaN length is refused as well as a zero one.
    if (!IsFinite(from) || !IsFinite(to) || !(L > 0) || L > kMaxLength) return {from, to};

    float alpha = math::Angle(Vector3(0, 1, 0), d);
    // beta folds the angle from straight up into 0 to 90, so a level shot gets the full height and
    // a vertical one none.
    float beta = alpha <= 90 ? alpha : 180 - alpha;
    bool rightwards = from.x <= to.x;
    // Leftward shots get a negative k because the turn below, -180 degrees for a level one, brings
    // the arc upright again.
    float k = (g / G) * kArcHeight * beta / (rightwards ? 90.0f : -90.0f);

    int n = CeilToInt(L);
    // N is even, so c is the exact middle. A level shot to the right of length 10 at standard
    // gravity has N = 40, c = 20, step 0.25 and a peak of 10 * 0.08 = 0.8.
    int N = kPointsPerUnit * n;
    int c = (N + 1) / 2;
    std::vector<Vector3> P(static_cast<size_t>(N) + 1);
    P[0] = from;
    P[N] = to;
    P[c] = Vector3(from.x + L / 2, from.y + L * k, to.z);
    float step = L / static_cast<float>(N);
    for (int i = 1; i < N; ++i) {
        if (i == c) continue;
        float x = from.x + step * static_cast<float>(i);
        // The rise is linear and would reach L * k at c; the descent copies the y of its mirror
        // point, which the ascending loop has already filled.
        float y = i < c ? from.y + 2 * k * step * static_cast<float>(i) : P[N - i].y;
        P[i] = Vector3(x, y, from.z);
    }
    // Blunts the tip by averaging it with its neighbour: 0.8 and 0.76 give 0.78 in the example
    // above.
    P[c].y = (P[c].y + P[c - 1].y) / 2;
    if (N + 1 > kLongPath) Log::Error("数据太大:{}", N + 1);

    // The tent was laid out along +x and theta turns it onto the real direction. P[N] is left out
    // of the turn since it already is `to`.
    float theta = rightwards ? 90 - alpha : alpha - 270;
    for (int i = 0; i < N; ++i)
        P[i] = TurnAboutZ(P[i], from, theta);
    return P;
}

Handle<TweenParabolic> TWeen::Play_2DParabolic(Handle<SceneObject> go, Vector3 from, Vector3 to, float speed,
                                               std::function<void()> onComplete, float delay) {
    if (!go) return {};
    if (to.y >= kFarTarget || to.x >= kFarTarget) Log::Error("({}, {}, {})", to.x, to.y, to.z);
    // A reused component keeps its onStart, which is not touched here.
    Handle<TweenParabolic> tween = GetOrAdd<TweenParabolic>(*go);
    tween->onComplete = std::move(onComplete);
    tween->playInterval = kPointSeconds / speed;
    tween->pathPoss = std::make_shared<std::vector<Vector3>>(ParabolicPath(from, to));
    tween->m_pathPosIndex = 0;
    tween->DelayPlay(delay);
    return tween;
}

Handle<TweenLerpMove> TWeen::PlayLerpMove(Handle<SceneObject> go, Vector3 from, Vector3 to, float drag) {
    if (!go) return {};
    Handle<TweenLerpMove> tween = GetOrAdd<TweenLerpMove>(*go);
    tween->from = from;
    tween->to = to;
    tween->drag = drag;
    tween->Replay();
    return tween;
}

// ---- TweenParabolic ----

void TweenParabolic::SetPlayData(std::shared_ptr<std::vector<Vector3>> points) {
    pathPoss = points ? std::move(points) : std::make_shared<std::vector<Vector3>>();
    m_pathPosIndex = 0;
}

void TweenParabolic::Play() {
    DelayPlay(0);
}

void TweenParabolic::DelayPlay(float delay) {
    // A step call that is already scheduled is left alone, so repeated plays do not stack two of
    // them on one path.
    if (!IsInvoking(kStep)) InvokeRepeating(kStep, delay, playInterval);
}

// The index stays, so a later Play goes on from the point reached, while Replay starts over.
void TweenParabolic::Stop() {
    CancelInvoke(kStep);
}

void TweenParabolic::Replay() {
    CancelInvoke(kStep);
    m_pathPosIndex = 0;
    InvokeRepeating(kStep, 0, playInterval);
}

void TweenParabolic::PathPosStay() {
    std::shared_ptr<std::vector<Vector3>> path = pathPoss;
    int count = path ? static_cast<int>(path->size()) : 0;
    if (m_pathPosIndex < 0 || m_pathPosIndex >= count) return CancelInvoke(kStep);
    if (m_pathPosIndex == 0 && onStart) {
        // Called through a copy, since the callback may replace onStart while it runs.
        auto start = onStart;
        start();
    }
    Vector3 p = (*path)[m_pathPosIndex];
    ++m_pathPosIndex;
    if (m_pathPosIndex < count) {
        // The object faces its next point; the last point has none and keeps the previous
        // rotation.
        Vector3 q = (*path)[m_pathPosIndex];
        float a = math::Angle(q - p, Vector3(1, 0, 0));
        transform().SetEulerAngles(Vector3(0, 0, p.y < q.y ? a : -a));
    }
    transform().SetPosition(p);
    if (m_pathPosIndex == count) {
        // Cancelled before onComplete runs, so that the callback can start the next flight:
        // DelayPlay would otherwise find the old call and schedule nothing.
        CancelInvoke(kStep);
        if (auto complete = onComplete) complete();
    }
}

// ---- TweenLerpMove ----

void TweenLerpMove::Play() {
    SetEnabled(true);
    // Only the first Play jumps to `from`; later ones resume where Stop left the object.
    if (firstPlay) {
        firstPlay = false;
        transform().SetPosition(from);
    }
}

void TweenLerpMove::DelayPlay(float delay) {
    Invoke("Play", delay);
}

void TweenLerpMove::Stop() {
    SetEnabled(false);
}

void TweenLerpMove::Replay() {
    SetEnabled(true);
    transform().SetPosition(from);
}

void TweenLerpMove::Update() {
    // With drag 5 and a frame of 0.02 seconds a step covers a tenth of what is left, so 10 units
    // become 9, then 8.1. The move ends within kArrived of `to` without snapping onto it.
    Vector3 position = math::Lerp(transform().position(), to, Time::deltaTime() * drag);
    transform().SetPosition(position);
    if (math::Distance(position, to) <= kArrived) SetEnabled(false);
}

GARRISON_REFLECT_NAMED(TWeen, "SimpleTween::TWeen") {
    r.StaticField("g", &TWeen::g);
    r.StaticProperty("G", [] { return TWeen::G; });
    r.Static("Play_2DParabolic", &TWeen::Play_2DParabolic);
    r.Static("PlayLerpMove", &TWeen::PlayLerpMove);
}

GARRISON_REFLECT_NAMED(TweenParabolic, "SimpleTween::TweenParabolic") {
    using T = TweenParabolic;
    r.Base<Behaviour>();
    r.Field("onComplete", &T::onComplete);
    r.Field("onStart", &T::onStart);
    r.Field("playInterval", &T::playInterval);
    r.Field("pathPoss", &T::pathPoss);
    r.Field("m_pathPosIndex", &T::m_pathPosIndex);
    r.Method("SetPlayData", &T::SetPlayData);
    r.Method("Play", &T::Play);
    r.Method("DelayPlay", &T::DelayPlay);
    r.Method("Stop", &T::Stop);
    r.Method("Replay", &T::Replay);
    r.Method("PathPosStay", &T::PathPosStay);
}

GARRISON_REFLECT_NAMED(TweenLerpMove, "SimpleTween::TweenLerpMove") {
    using T = TweenLerpMove;
    r.Base<Behaviour>();
    r.Field("from", &T::from);
    r.Field("to", &T::to);
    r.Field("drag", &T::drag);
    r.Field("firstPlay", &T::firstPlay);
    r.Method("Play", &T::Play);
    r.Method("DelayPlay", &T::DelayPlay);
    r.Method("Stop", &T::Stop);
    r.Method("Replay", &T::Replay);
}

} // namespace garrison
