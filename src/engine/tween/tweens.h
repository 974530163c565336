#pragma once
// Tweens: the tween system. It makes tweens, steps every living one once a frame in the tween phase, and finds
// them by id or target to control or kill them.
//
// Value tweens go through a getter and a setter; transform tweens, path tweens and shakes target a transform and
// die with it. Tweens ease with OutQuad unless told otherwise; shakes and paths move at an even pace (Linear).
// Shakes draw from the tween system's own generator, never from the rules' generator, so that presentation
// cannot change a seeded battle. A tween made during a step is first stepped in the next frame.

#include "engine/math.h"
#include "engine/tween/tween.h"

#include <functional>
#include <string>
#include <vector>

namespace garrison {

class Object;
class Transform;

enum class PathType {
    Linear,     // straight lines between the waypoints
    CatmullRom, // a smooth curve through every waypoint
};

class Tweens {
public:
    // Makes room for `capacity` tweens up front; more still fit, at the cost of growing.
    static void Init(int capacity);

    // Value tweens from the getter's value at the start to `end`.
    static Tween::Ptr To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
    static Tween::Ptr To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end,
                         float duration);
    static Tween::Ptr To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end,
                         float duration);
    static Tween::Ptr To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration);

    // Transforms. Rotations take Euler angles in degrees and turn each axis the shorter way.
    static Tween::Ptr Move(Transform& transform, Vector3 end, float duration, bool snapping = false);
    static Tween::Ptr MoveX(Transform& transform, float end, float duration, bool snapping = false);
    static Tween::Ptr MoveY(Transform& transform, float end, float duration, bool snapping = false);
    static Tween::Ptr LocalMove(Transform& transform, Vector3 end, float duration, bool snapping = false);
    static Tween::Ptr Scale(Transform& transform, Vector3 end, float duration);
    static Tween::Ptr Scale(Transform& transform, float end, float duration);
    static Tween::Ptr Rotate(Transform& transform, Vector3 endDegrees, float duration);
    static Tween::Ptr LocalRotate(Transform& transform, Vector3 endDegrees, float duration);

    // The anchored position of an interface rectangle, through its getter and setter; `target` is the rectangle.
    static Tween::Ptr AnchorPos(Handle<Object> target, std::function<Vector2()> getter,
                                std::function<void(Vector2)> setter, Vector2 end, float duration,
                                bool snapping = false);

    // Moves the transform from where it is through the waypoints at an even speed along the whole path. With
    // `local` the waypoints are local positions. The tween's OnWaypointChange reports each waypoint reached.
    static Tween::Ptr Path(Transform& transform, std::vector<Vector3> waypoints, float duration,
                           PathType type = PathType::Linear, bool local = false);

    // Shakes of the local position, rotation (degrees) and scale around their values at the start, which they
    // return to at the end. `vibrato` is shakes a second; `randomness` (0 to 180 degrees) is how far each
    // shake's direction may stray from straight back; `fadeOut` shrinks the shakes towards the end.
    static Tween::Ptr ShakePosition(Transform& transform, float duration, Vector3 strength, int vibrato = 10,
                                    float randomness = 90, bool snapping = false, bool fadeOut = true);
    static Tween::Ptr ShakePosition(Transform& transform, float duration, float strength = 1, int vibrato = 10,
                                    float randomness = 90, bool snapping = false, bool fadeOut = true);
    static Tween::Ptr ShakeRotation(Transform& transform, float duration, Vector3 strength, int vibrato = 10,
                                    float randomness = 90, bool fadeOut = true);
    static Tween::Ptr ShakeRotation(Transform& transform, float duration, float strength = 90, int vibrato = 10,
                                    float randomness = 90, bool fadeOut = true);
    static Tween::Ptr ShakeScale(Transform& transform, float duration, Vector3 strength, int vibrato = 10,
                                 float randomness = 90, bool fadeOut = true);
    static Tween::Ptr ShakeScale(Transform& transform, float duration, float strength = 1, int vibrato = 10,
                                 float randomness = 90, bool fadeOut = true);

    // Calls `action` after `delay` seconds, and again after every further `delay` when given loops.
    static Tween::Ptr DelayedCall(float delay, Tween::Callback action, bool ignoreTimeScale = false);

    // Kills the living tweens found and returns how many. An object matches the tweens it is the target or the
    // object id of; a scene object also matches those of its components (its transform's, for one).
    static int Kill(int id);
    static int Kill(const std::string& id);
    static int Kill(const Object& target);
    static int KillAll();
    // True while a living tween matches; with `playing` only one that is playing.
    static bool IsTweening(int id, bool playing = false);
    static bool IsTweening(const std::string& id, bool playing = false);
    static bool IsTweening(const Object& target, bool playing = false);
    // Living tweens, and those of them playing.
    static int TotalActiveTweens();
    static int TotalPlayingTweens();

    // Steps every living tween; the frame loop calls it in the tween phase.
    static void Step();
    // Drops every tween without callbacks and reseeds the shake generator: for tests and shut-down.
    static void Clear();

    // The shake generator, for the shake driver.
    static float NextShakeRandom(); // in [0, 1)

private:
    friend class Tween;
    static Tween::Ptr Add(Tween::Ptr tween);
    static int NextIntId();
};

} // namespace garrison
