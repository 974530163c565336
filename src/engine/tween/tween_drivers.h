#pragma once
// The drivers behind the tween factories: values through a getter and setter, shakes and paths of a transform.

#include "engine/math.h"
#include "engine/transform.h"
#include "engine/tween/tween.h"
#include "engine/tween/tweens.h"

#include <functional>
#include <vector>

namespace garrison::tween_detail {

// A value from the getter's reading at the start to the end, written through the setter.
template <class T>
class ValueDriver : public TweenDriver {
public:
    ValueDriver(std::function<T()> getter, std::function<void(T)> setter, T end, bool snapping, bool angles = false)
        : getter_(std::move(getter)), setter_(std::move(setter)), end_(end), snapping_(snapping), angles_(angles) {}

    void Begin(bool relative) override;
    void Apply(float t, int increments) override;

private:
    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T start_{}, end_{}, delta_{};
    bool snapping_;
    bool angles_; // Euler angles: each axis turns the shorter way
};

// Which value of a transform a shake moves.
enum class ShakeChannel { Position, Rotation, Scale };

// Moves a local value through a list of random offsets at even intervals, back to where it began.
class ShakeDriver : public TweenDriver {
public:
    ShakeDriver(Transform& transform, ShakeChannel channel, float duration, Vector3 strength, int vibrato,
                float randomness, bool snapping, bool fadeOut);

    void Begin(bool relative) override;
    void Apply(float t, int increments) override;

private:
    Vector3 Read() const;
    void Write(Vector3 value) const;
    Vector3 NextDirection(Vector3 previous) const;

    Handle<Transform> transform_;
    ShakeChannel channel_;
    float duration_;
    Vector3 strength_;
    int vibrato_;
    float randomness_;
    bool snapping_, fadeOut_;
    Vector3 base_{0};
    std::vector<Vector3> offsets_; // first and last are zero
};

// Moves a transform from where it is through waypoints at an even speed along the path's length.
class PathDriver : public TweenDriver {
public:
    PathDriver(Transform& transform, std::vector<Vector3> waypoints, PathType type, bool local);

    void Begin(bool relative) override;
    void Apply(float t, int increments) override;
    int WaypointReached() const override { return reached_; }

    // The point at parameter u (0 to 1) of segment `segment`, which runs from point `segment` to the next.
    Vector3 PointOn(size_t segment, float u) const;

private:
    struct Sample {
        float length; // path length from the start up to here
        size_t segment;
        float u;
    };

    Handle<Transform> transform_;
    std::vector<Vector3> waypoints_;
    PathType type_;
    bool local_;
    std::vector<Vector3> points_; // the start, then the waypoints
    std::vector<Sample> samples_;
    int reached_ = -1;
};

} // namespace garrison::tween_detail
