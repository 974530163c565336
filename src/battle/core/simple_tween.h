#pragma once
// Paths for projectiles and knock-backs. TWeen::Play_2DParabolic flies an object along a tent-shaped arc of
// points stepped at a fixed interval (TweenParabolic); TWeen::PlayLerpMove eases an object towards a point by
// per-frame interpolation (TweenLerpMove). Both components stay on their object and are reused.

#include "engine/component.h"
#include "engine/math.h"

#include <functional>
#include <memory>
#include <vector>

namespace garrison {

class SceneObject;

class ISimpleTween {
public:
    virtual ~ISimpleTween() = default;
    virtual void Play() = 0;
    virtual void DelayPlay(float delay) = 0;
    virtual void Stop() = 0;
    virtual void Replay() = 0;
};

class TweenParabolic;
class TweenLerpMove;

class TWeen {
public:
    static constexpr float G = 9.8f;
    static inline float g = 9.8f; // the arc height scales with g / G

    // The arc's points from `from` to `to` (always at least the two ends).
    static std::vector<Vector3> ParabolicPath(Vector3 from, Vector3 to);
    static Handle<TweenParabolic> Play_2DParabolic(Handle<SceneObject> go, Vector3 from, Vector3 to, float speed,
                                                   std::function<void()> onComplete, float delay);
    static Handle<TweenLerpMove> PlayLerpMove(Handle<SceneObject> go, Vector3 from, Vector3 to, float drag);
};

class TweenParabolic : public Behaviour, public ISimpleTween {
public:
    std::function<void()> onComplete; // after the last point
    std::function<void()> onStart;    // before the first point
    float playInterval = 0;           // seconds of game time a point
    std::shared_ptr<std::vector<Vector3>> pathPoss = std::make_shared<std::vector<Vector3>>();
    int m_pathPosIndex = 0; // the next point

    void SetPlayData(std::shared_ptr<std::vector<Vector3>> points);
    void Play() override;
    void DelayPlay(float delay) override;
    void Stop() override;
    void Replay() override;
    // One point of the path; a repeating call by name.
    void PathPosStay();
};

class TweenLerpMove : public Behaviour, public ISimpleTween {
public:
    Vector3 from{};
    Vector3 to{};
    float drag = 0; // interpolation rate a second
    bool firstPlay = true;

    void Play() override;
    void DelayPlay(float delay) override;
    void Stop() override;
    void Replay() override;
    void Update() override;
};

} // namespace garrison
