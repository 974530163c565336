/*
 * Moves a row of items along one line, by dragging or by gliding to a rest position. Each frame
 * `Update` picks the nearest rest position as the current index, reads the pointer, applies a drag
 * step and then a glide step. The current rest position and its two neighbours are kept in step
 * with `curIndex`, so index changes go through `ChangeIndex`. `suction` runs the glide,
 * `forceSuction` holds off the nearest-item search during a requested step, and `isRayHit` marks a
 * drag in progress.
 */
#include "common/ui/smooth_suction.h"

#include "common/ui/primary_pointer.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/screen.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"

#include <algorithm>
#include <cmath>

namespace garrison {

namespace {

Vector3 Normalised(Vector3 v) {
    float length = glm::length(v);
    // A near-zero vector stays zero instead of being divided by its length, so a row without a
    // direction does not move.
    return length > 1e-5f ? v / length : Vector3(0);
}

bool SameVector(Vector3 a, Vector3 b) {
    return glm::length(a - b) < 1e-5f;
}

// The pointer in screen pixels, as a point of the row's 3D space (z = 0).
Vector3 ScreenPoint(const PrimaryPointer& pointer) {
    return Vector3(pointer.position, 0);
}

} // namespace

void SmoothSuction::Start() {
    Initialise();
}

void SmoothSuction::Initialise() {
    Handle<Rigidbody> body = GetComponent<Rigidbody>();
    if (!body) body = sceneObject().AddComponent<Rigidbody>();
    body->useGravity = false;

    int height = Screen::height();
    // On a screen 1440 pixels high with `realScreenHeight` 720 the ratio is 0.5, so a 100 pixel
    // drag moves the row by 50 units.
    ratio = height > 0 ? realScreenHeight / static_cast<float>(height) : 1.0f;
    // The place where the row stands now becomes the rest position of whatever `curIndex` holds.
    curPos = curSuctionPos = transform().localPosition();
    if (sumCount == 0) sumCount = transform().childCount();
    // The line runs from the first child to the second; with fewer than two items the configured
    // `direction` is used.
    if (sumCount > 1 && transform().childCount() >= 2)
        direction = transform().GetChild(1)->localPosition() - transform().GetChild(0)->localPosition();
    direction = Normalised(direction);
    suctionUnit = itemSize * direction;
    ComputeSuctionPos();
}

void SmoothSuction::ComputeSuctionPos() {
    // At either end the missing neighbour is set to the current rest position. With rest 0,
    // spacing 100 and direction +x, a middle item has front -100 and behind +100; the last item
    // has front 0, the first has behind 0.
    if (curIndex >= lastIndex()) {
        frontSuctionPos = curSuctionPos;
        behindSuctionPos = curSuctionPos + suctionUnit;
    } else if (curIndex == 0) {
        frontSuctionPos = curSuctionPos - suctionUnit;
        behindSuctionPos = curSuctionPos;
    } else {
        frontSuctionPos = curSuctionPos - suctionUnit;
        behindSuctionPos = curSuctionPos + suctionUnit;
    }
}

void SmoothSuction::ChangeIndex(int step) {
    curIndex += step;
    // Takes the neighbour computed for the old index; only afterwards are the neighbours
    // recomputed for the new one. The callback therefore sees finished state, and receives the
    // step, not the index.
    curSuctionPos = step > 0 ? frontSuctionPos : behindSuctionPos;
    ComputeSuctionPos();
    // A copy runs: the callback may replace or clear itself.
    if (std::function<void(int)> callback = changeIndexCallback) callback(step);
}

bool SmoothSuction::Next() {
    if (curIndex >= lastIndex()) return false;
    // The row still stands at the old item, so without `forceSuction` the next `TrackIndex` would
    // find that item nearest and undo the step. `Glide` clears both flags on arrival.
    forceSuction = suction = true;
    ChangeIndex(+1);
    return true;
}

bool SmoothSuction::Previous() {
    if (curIndex <= 0) return false;
    forceSuction = suction = true;
    ChangeIndex(-1);
    return true;
}

void SmoothSuction::OffseUnitPos(int movePosNum) {
    Transform& t = transform();
    if (sumCount > 1 && t.childCount() >= 2)
        direction = Normalised(t.GetChild(1)->localPosition() - t.GetChild(0)->localPosition());
    suctionUnit = itemSize * direction;
    t.SetLocalPosition(t.localPosition() + suctionUnit * static_cast<float>(movePosNum));
    curPos = t.localPosition();
    // Adopts the shifted position as rest position; `curIndex` stays the same.
    Initialise();
}

void SmoothSuction::OffsePosCompute() {
    Vector3 position = transform().localPosition();
    Vector3 dir = Normalised(mouseDownSuction - position);
    // The size is measured from the current rest position and capped, while the sign comes from
    // the rest position at the press. With both at 0, direction +x and a scope of 20, a row at -35
    // has to go along +x to return, so `offse` becomes -20.
    offse = std::min(glm::distance(curSuctionPos, position), deviationScoreScope);
    if (SameVector(dir, direction)) offse = -offse;
}

void SmoothSuction::Update() {
    // The index is settled before the pointer is read, so a press records the up-to-date rest
    // position.
    if (!forceSuction) TrackIndex();
    HandlePointer();
    if (isRayHit) DragStep();
    if (suction) Glide();
}

void SmoothSuction::TrackIndex() {
    Vector3 position = transform().localPosition();
    // Picks up moves of the transform made outside this component.
    if (position != curPos) curPos = position;
    float dc = glm::distance(curPos, curSuctionPos);
    float df = glm::distance(curPos, frontSuctionPos);
    float db = glm::distance(curPos, behindSuctionPos);
    float m = std::min({dc, df, db});
    // With rest 0, front -100 and behind +100, a row at -60 is 40 from the front and 60 from the
    // rest, so the index goes up. At the ends a neighbour coincides with the current rest position
    // and ties with it; the index checks then prevent a step.
    if (df == m) {
        if (curIndex < lastIndex()) ChangeIndex(+1);
    } else if (db == m) {
        if (curIndex > 0) ChangeIndex(-1);
    }
}

void SmoothSuction::HandlePointer() {
    PrimaryPointer pointer = ReadPrimaryPointer();
    if (pointer.pressed) {
        mouseDownSuction = curSuctionPos;
        if (!applyCamera) return;
        RaycastHit hit;
        if (Physics::Raycast(applyCamera->ScreenPointToRay(ScreenPoint(pointer)), hit) && hit.collider) {
            // The collider hit must belong to this very row; hits on other objects start no drag.
            if (hit.collider->GetComponent<SmoothSuction>().Raw() == this) {
                // Grabbing the row stops a running glide, which would otherwise pull against the
                // drag.
                suction = false;
                isRayHit = true;
                mouseUpDragPos = ScreenPoint(pointer) * ratio;
            }
        }
    }
    if (pointer.released && isRayHit) {
        // Within the tolerance the row stays where it was dropped; beyond it the glide starts in
        // this same frame, using the `offse` computed below.
        if (glm::distance(transform().localPosition(), curSuctionPos) > deviationScoreScope) suction = true;
        isRayHit = false;
        OffsePosCompute();
    }
}

void SmoothSuction::DragStep() {
    Vector3 p = ScreenPoint(ReadPrimaryPointer()) * ratio;
    Vector3 d = p - mouseUpDragPos;
    Vector3 unit = Normalised(direction);
    // |d| cos(angle between d and direction): the drag projected on the row's line.
    float s = glm::dot(d, unit);
    // Only the part of the drag along the line counts: a move of (30, 40) with direction (1, 0)
    // shifts the row by 30.
    Vector3 candidate = curPos + direction * s;
    bool apply = true;
    if (limitDrag) {
        OffsePosCompute();
        bool towardsFollowing = s < 0; // against `direction`
        bool towardsEarlier = s > 0;   // along `direction`
        // Limits apply at the ends only. `offse` is capped at the scope, so reaching the scope
        // means the elastic margin is used up.
        if (curIndex == 0) {
            if (towardsFollowing)
                apply = !(-offse >= deviationScoreScope && lastIndex() == 0);
            else
                apply = offse < deviationScoreScope;
        } else if (curIndex >= lastIndex()) {
            apply = towardsEarlier || -offse < deviationScoreScope;
        }
    }
    if (apply) {
        transform().SetLocalPosition(candidate);
        curPos = candidate;
    }
    // Updated even when the step was refused, so the pointer travel of refused steps is dropped
    // and the row doesn't jump once movement is allowed again.
    mouseUpDragPos = p;
}

void SmoothSuction::Glide() {
    SuctionHandle();
    Vector3 target = curSuctionPos + direction * offse;
    // Covers a share of the remaining distance: 0.02 s at force 10 gives 0.2. The upper bound of 1
    // keeps a long frame from overshooting.
    float t = std::clamp(Time::deltaTime() * suctionForce, 0.0f, 1.0f);
    Vector3 position = glm::mix(transform().localPosition(), target, t);
    transform().SetLocalPosition(position);
    curPos = position;
    // Easing only creeps closer, so the last stretch is snapped: at force 10, from 1 unit away.
    if (glm::distance(target, curPos) <= suctionForce / 10) {
        transform().SetLocalPosition(target);
        curPos = target;
        forceSuction = false;
        suction = false;
    }
}

GARRISON_REFLECT(SmoothSuction) {
    r.Base<Behaviour>();
    r.Field("applyCamera", &SmoothSuction::applyCamera);
    r.Field("realScreenHeight", &SmoothSuction::realScreenHeight);
    r.Field("curIndex", &SmoothSuction::curIndex);
    r.Field("sumCount", &SmoothSuction::sumCount);
    r.Field("itemSize", &SmoothSuction::itemSize);
    r.Field("deviationScoreScope", &SmoothSuction::deviationScoreScope);
    r.Field("suctionForce", &SmoothSuction::suctionForce);
    r.Field("limitDrag", &SmoothSuction::limitDrag);
    r.Field("offse", &SmoothSuction::offse);
    r.Field("changeIndexCallback", &SmoothSuction::changeIndexCallback);
    r.Field("direction", &SmoothSuction::direction);
    r.Method("Next", &SmoothSuction::Next);
    r.Method("Previous", &SmoothSuction::Previous);
    r.Method("OffseUnitPos", &SmoothSuction::OffseUnitPos);
}

} // namespace garrison
