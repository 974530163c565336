/*
 * Turns eased progress into values: plain values through a getter and setter, or shakes and paths
 * on a transform. Begin must run before Apply, since it reads the starting value and precomputes
 * what Apply looks up: a start and a distance, a list of random offsets, or a table of path
 * lengths. Apply then derives its output from those and the progress alone, not from the previous
 * frame, so progress may jump or run backwards. Shakes draw their randomness from the stream kept
 * by Tweens.
 */
#include "engine/tween/tween_drivers.h"

#include <algorithm>
#include <cmath>

namespace garrison::tween_detail {

namespace {

// Arithmetic shared by the tweened value types.
float Add(float a, float b) {
    return a + b;
}
Vector2 Add(Vector2 a, Vector2 b) {
    return a + b;
}
Vector3 Add(Vector3 a, Vector3 b) {
    return a + b;
}
Color Add(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
float Sub(float a, float b) {
    return a - b;
}
Vector2 Sub(Vector2 a, Vector2 b) {
    return a - b;
}
Vector3 Sub(Vector3 a, Vector3 b) {
    return a - b;
}
Color Sub(Color a, Color b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}
float Mul(float a, float k) {
    return a * k;
}
Vector2 Mul(Vector2 a, float k) {
    return a * k;
}
Vector3 Mul(Vector3 a, float k) {
    return a * k;
}
Color Mul(Color a, float k) {
    return {a.r * k, a.g * k, a.b * k, a.a * k};
}
// nearbyint rounds halves to even in the default rounding mode, so 2.5 gives 2 and 3.5 gives 4.
float Snap(float v) {
    return std::nearbyint(v);
}
Vector2 Snap(Vector2 v) {
    return {std::nearbyint(v.x), std::nearbyint(v.y)};
}
Vector3 Snap(Vector3 v) {
    return {std::nearbyint(v.x), std::nearbyint(v.y), std::nearbyint(v.z)};
}
// Colours pass through unrounded; the overload exists because ValueDriver<Color>::Apply has to
// compile a Snap call.
Color Snap(Color v) {
    return v;
}
// The result may lie outside 0 to 360: from 350 towards 10 it is 370, so a straight interpolation
// passes through 360.
float ShorterTurn(float start, float end) {
    return start + math::DeltaAngle(start, end);
}
Vector3 ShorterTurn(Vector3 start, Vector3 end) {
    return {ShorterTurn(start.x, end.x), ShorterTurn(start.y, end.y), ShorterTurn(start.z, end.z)};
}
// Fallback that lets Begin compile for types without angles; for float and Vector3 overload
// resolution prefers the functions above.
template <class T>
T ShorterTurn(T, T end) {
    return end;
}

// Samples a curved segment takes to measure its length.
constexpr int kCurveSamples = 16;

} // namespace

template <class T>
void ValueDriver<T>::Begin(bool relative) {
    // Relative ends take precedence over the shorter turn, so a relative rotation may exceed half
    // a turn. end_ is overwritten with the absolute end, so a second Begin would add the start
    // again.
    start_ = getter_();
    if (relative)
        end_ = Add(start_, end_);
    else if (angles_)
        end_ = ShorterTurn(start_, end_);
    delta_ = Sub(end_, start_);
}

template <class T>
void ValueDriver<T>::Apply(float t, int increments) {
    // With start 10, end 14, t 0.25 and two increments this is 10 + 4 * 2.25 = 19. t is not
    // clamped, so an overshooting ease goes past the end.
    T value = Add(start_, Mul(delta_, t + static_cast<float>(increments)));
    // Only the written value is rounded; start_ and delta_ stay exact, so rounding does not build
    // up over frames.
    setter_(snapping_ ? Snap(value) : value);
}

// The member templates are defined in this source file, so a further value type needs its line
// here as well as Add, Sub, Mul and Snap overloads.
template class ValueDriver<float>;
template class ValueDriver<Vector2>;
template class ValueDriver<Vector3>;
template class ValueDriver<Color>;

// ---- Shakes ----

ShakeDriver::ShakeDriver(Transform& transform, ShakeChannel channel, float duration, Vector3 strength, int vibrato,
                         float randomness, bool snapping, bool fadeOut)
    : transform_(&transform), channel_(channel), duration_(duration), strength_(strength),
      vibrato_(std::max(vibrato, 1)), randomness_(math::Clamp(randomness, 0, 180)), snapping_(snapping),
      fadeOut_(fadeOut) {}

Vector3 ShakeDriver::Read() const {
    switch (channel_) {
    case ShakeChannel::Position:
        return transform_->localPosition();
    case ShakeChannel::Rotation:
        return transform_->localEulerAngles();
    case ShakeChannel::Scale:
        return transform_->localScale();
    }
    return {};
}

void ShakeDriver::Write(Vector3 value) const {
    switch (channel_) {
    case ShakeChannel::Position:
        // Snapping applies to positions only; rotation and scale ignore it.
        transform_->SetLocalPosition(snapping_ ? Snap(value) : value);
        break;
    case ShakeChannel::Rotation:
        transform_->SetLocalEulerAngles(value);
        break;
    case ShakeChannel::Scale:
        transform_->SetLocalScale(value);
        break;
    }
}

Vector3 ShakeDriver::NextDirection(Vector3 previous) const {
    auto random = [] { return Tweens::NextShakeRandom() * 2 - 1; };
    Vector3 any = math::Normalized(Vector3(random(), random(), random()));
    // A zero draw has no direction to normalize, so the x axis stands in.
    if (any == Vector3(0)) any = {1, 0, 0};
    // A zero `previous` marks the first shake, which has nothing to swing back from.
    if (previous == Vector3(0)) return any;
    // Straight back, turned towards a random direction by up to `randomness` degrees.
    Vector3 back = -previous;
    Vector3 axis = math::Normalized(math::Cross(back, any));
    // When the random direction is parallel to `back` there is no axis to turn about, so the shake
    // goes straight back.
    if (axis == Vector3(0)) return back;
    float degrees = Tweens::NextShakeRandom() * randomness_;
    return math::Normalized(math::AngleAxis(degrees, axis) * back);
}

void ShakeDriver::Begin(bool) {
    base_ = Read();
    // The count is vibrato times seconds: 10 over 0.5 seconds gives 5 segments. At least 2 are
    // needed to have one non-zero offset between the zero ends.
    int shakes = std::max(2, static_cast<int>(std::nearbyint(static_cast<float>(vibrato_) * duration_)));
    offsets_.assign(1, Vector3(0));
    Vector3 direction(0);
    for (int i = 1; i < shakes; ++i) {
        direction = NextDirection(direction);
        // With 5 shakes the four inner offsets fade by 0.8, 0.6, 0.4 and 0.2.
        float fade = fadeOut_ ? static_cast<float>(shakes - i) / static_cast<float>(shakes) : 1.0f;
        offsets_.push_back(direction * strength_ * fade);
    }
    offsets_.push_back(Vector3(0));
}

void ShakeDriver::Apply(float t, int) {
    // Needs the list built by Begin: on an empty one the unsigned subtraction would wrap.
    size_t segments = offsets_.size() - 1;
    float along = math::Clamp01(t) * static_cast<float>(segments);
    // At t = 1 `along` equals `segments`; the cap keeps i + 1 in range and the lerp then lands on
    // the final zero offset.
    size_t i = std::min(static_cast<size_t>(along), segments - 1);
    Vector3 offset = math::LerpUnclamped(offsets_[i], offsets_[i + 1], along - static_cast<float>(i));
    Write(base_ + offset);
}

// ---- Paths ----

PathDriver::PathDriver(Transform& transform, std::vector<Vector3> waypoints, PathType type, bool local)
    : transform_(&transform), waypoints_(std::move(waypoints)), type_(type), local_(local) {}

Vector3 PathDriver::PointOn(size_t segment, float u) const {
    const Vector3& p1 = points_[segment];
    const Vector3& p2 = points_[segment + 1];
    if (type_ == PathType::Linear) return math::LerpUnclamped(p1, p2, u);
    // Catmull-Rom through p1 and p2; the ends repeat their own point as the missing neighbour.
    const Vector3& p0 = points_[segment == 0 ? 0 : segment - 1];
    // Past the end the last point is repeated. The curve passes through its points: u = 0 yields
    // p1 and u = 1 yields p2.
    const Vector3& p3 = points_[std::min(segment + 2, points_.size() - 1)];
    float u2 = u * u, u3 = u2 * u;
    return 0.5f * ((2.0f * p1) + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * u3);
}

void PathDriver::Begin(bool relative) {
    Vector3 start = local_ ? transform_->localPosition() : transform_->position();
    // Relative waypoints each count from the start, not from the one before.
    points_.assign(1, start);
    for (Vector3 w : waypoints_)
        points_.push_back(relative ? start + w : w);
    samples_.clear();
    // Without waypoints samples_ stays empty, which makes Apply return without writing.
    if (points_.size() < 2) return;
    int perSegment = type_ == PathType::Linear ? 1 : kCurveSamples;
    float length = 0;
    Vector3 previous = start;
    // The zero sample gives the first interval its lower bound. Lengths never decrease from here
    // on, as the binary search in Apply requires.
    samples_.push_back({0, 0, 0});
    for (size_t s = 0; s + 1 < points_.size(); ++s) {
        for (int k = 1; k <= perSegment; ++k) {
            float u = static_cast<float>(k) / static_cast<float>(perSegment);
            Vector3 p = PointOn(s, u);
            length += math::Distance(previous, p);
            previous = p;
            samples_.push_back({length, s, u});
        }
    }
}

void PathDriver::Apply(float t, int) {
    if (samples_.empty()) return;
    size_t segments = points_.size() - 1;
    float total = samples_.back().length;
    Vector3 p;
    size_t segment;
    // Taking one segment past the last makes reached_ the last waypoint's index. Overshoot beyond
    // 1 is held at the end point.
    if (t >= 1) {
        segment = segments;
        p = points_.back();
    } else if (total <= 0) {
        segment = 0;
        p = points_.front();
    } else {
        // With straight segments of length 2 and 6, t = 0.5 wants length 4: the second segment, a
        // third of the way along, with waypoint 0 reached.
        float want = std::max(t, 0.0f) * total;
        auto after = std::upper_bound(samples_.begin() + 1, samples_.end(), want,
                                      [](float w, const Sample& s) { return w < s.length; });
        if (after == samples_.end()) --after;
        const Sample& hi = *after;
        const Sample& lo = *(after - 1);
        float span = hi.length - lo.length;
        float f = span > 0 ? (want - lo.length) / span : 0;
        // Across a segment boundary the lower sample has u = 1 on the previous segment, which is
        // the same point as u = 0 on this one.
        float loU = lo.segment == hi.segment ? lo.u : 0;
        segment = hi.segment;
        p = PointOn(segment, loU + (hi.u - loU) * f);
    }
    // Segment s starts at points_[s], which is waypoint s - 1 because points_ begins with the
    // start position.
    reached_ = static_cast<int>(segment) - 1;
    if (local_)
        transform_->SetLocalPosition(p);
    else
        transform_->SetPosition(p);
}

} // namespace garrison::tween_detail
