/*
 * Drives a scrollbar handle and moves a content rectangle behind a viewport. The scrollbar turns
 * pointer positions into a value and shows it through the anchors of its handle. Dragging,
 * gliding, springing back and setting a normalized position all end in SetContentPosition, which
 * moves the content, refreshes the scrollbars and raises the event. A scrollbar's own event leads
 * back into SetNormalizedAlong, and the loop is broken by refreshing the bars without
 * notification. LateUpdate measures the speed during a drag and uses it up afterwards.
 */
#include "engine/ui/scroll_rect.h"

#include "engine/reflect.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

namespace garrison {

// ---- Scrollbar ----

void Scrollbar::Set(float v, bool notify) {
    v = math::Clamp01(v);
    // Steps divide the range into one interval less: with 5 steps, 0.6 * 4 = 2.4 rounds to 2 and
    // gives 0.5. With 0 or 1 steps the value is continuous, which also avoids a division by zero.
    if (numberOfSteps_ > 1) v = std::nearbyint(v * (numberOfSteps_ - 1)) / static_cast<float>(numberOfSteps_ - 1);
    float before = value_;
    value_ = v;
    UpdateVisuals();
    // Compared after rounding, so dragging within one step raises no event.
    if (notify && value_ != before) onValueChanged.InvokeFrom(this, value_);
}

void Scrollbar::SetSize(float v) {
    size_ = math::Clamp01(v);
    UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int steps) {
    numberOfSteps_ = std::max(0, steps);
    // Puts the present value on the new steps and notifies if that moved it.
    Set(value_, true);
}

void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    // The value works without a handle; there is just nothing to show.
    if (!handleRect) return;
    int axis = Axis();
    // The value runs over the part of the track the handle leaves free. With size 0.2, value 0.5
    // starts at 0.4 and the handle covers 0.4 to 0.6. Reversed, value 0.25 has start 0.2 and
    // covers 0.6 to 0.8.
    float start = value_ * (1 - size_);
    // The cross axis keeps anchors 0 to 1. As anchors are fractions of the parent, the handle
    // follows a resized track without another call here.
    Vector2 lo(0), hi(1);
    lo[axis] = Reversed() ? 1 - start - size_ : start;
    hi[axis] = lo[axis] + size_;
    handleRect->SetAnchorMin(lo);
    handleRect->SetAnchorMax(hi);
}

RectTransform* Scrollbar::Track() const {
    return handleRect && handleRect->parent() ? dynamic_cast<RectTransform*>(handleRect->parent()) : nullptr;
}

void Scrollbar::OnPointerDown(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsActiveAndInteractable()) return;
    Selectable::OnPointerDown(data);
    // Cleared so that a drag begun beside the handle centres the handle on the pointer instead of
    // using an old grab point.
    grab_ = 0;
    Vector2 local;
    if (!handleRect || !ScreenPointToLocalPointInRectangle(*handleRect, data.position, local)) return;
    Rect handle = handleRect->rect();
    if (handle.Contains(local)) {
        grab_ = local[Axis()] - handle.center()[Axis()];
        return;
    }
    // Beside the handle: one handle length towards the pointer.
    bool towardsEnd = (local[Axis()] > handle.center()[Axis()]) != Reversed();
    // The comparison with Reversed() flips the direction. In a RightToLeft bar a press to the
    // right of the handle lowers the value, which moves the handle right, towards the pointer.
    SetValue(value_ + (towardsEnd ? size_ : -size_));
}

void Scrollbar::OnDrag(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsActiveAndInteractable()) return;
    RectTransform* track = Track();
    Vector2 local;
    // Measured in the track's space, because the handle itself moves during the drag.
    if (track == nullptr || !ScreenPointToLocalPointInRectangle(*track, data.position, local)) return;
    int axis = Axis();
    Rect r = track->rect();
    float length = axis == 0 ? r.width : r.height;
    float free = length * (1 - size_);
    // A handle as long as its track has nowhere to go, and the division below needs a positive
    // length.
    if (free <= 0) return;
    float centre = local[axis] - grab_ - (axis == 0 ? r.x : r.y);
    // Example: a track of 200 with size 0.2 has 160 free; a handle centre at 100 gives (100 - 20)
    // / 160 = 0.5. Set clamps positions past the ends.
    float v = (centre - length * size_ / 2) / free;
    SetValue(Reversed() ? 1 - v : v);
}

// ---- ScrollRect ----

namespace {
// How far the content follows a drag `overStretch` beyond its edge in a view of `viewSize`.
float RubberDelta(float overStretch, float viewSize) {
    // Guards the division below.
    if (viewSize <= 0) return 0;
    // Grows ever slower and stays below viewSize: 100 beyond the edge of a view of 200 gives (1 -
    // 1 / 1.275) * 200, about 43. The sign follows overStretch.
    return (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize * (overStretch < 0 ? -1.0f : 1.0f);
}
} // namespace

RectTransform* ScrollRect::View() const {
    if (viewport) return viewport.Get();
    // Null when the object has no rectangle, so callers test the result.
    return dynamic_cast<RectTransform*>(&transform());
}

Rect ScrollRect::ContentBounds() const {
    RectTransform* view = View();
    if (!content || view == nullptr) return {};
    // Inverted extremes, so the first corner replaces them all. Going through the world corners
    // lets scale and rotation of the content count.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vector3 corner : content->GetWorldCorners()) {
        Vector3 p = view->InverseTransformPoint(corner);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    Rect v = view->rect();
    Vector2 pivot = content->pivot();
    Rect b{x0, y0, x1 - x0, y1 - y0};
    // Content smaller than the view is widened so that it has no scroll range. With width 60 in a
    // view of 100 and pivot 0, the left edge stays and the right edge grows by 40; closing gaps
    // then lines the content up on its pivot's side.
    if (b.width < v.width) {
        float excess = v.width - b.width;
        b.x -= excess * pivot.x;
        b.width = v.width;
    }
    if (b.height < v.height) {
        float excess = v.height - b.height;
        b.y -= excess * pivot.y;
        b.height = v.height;
    }
    return b;
}

Vector2 ScrollRect::Offset(Vector2 delta) const {
    Vector2 offset{0};
    RectTransform* view = View();
    if (movementType == MovementType::Unrestricted || view == nullptr || !content) return offset;
    Rect v = view->rect(), b = ContentBounds();
    for (int axis = 0; axis < 2; ++axis) {
        if (axis == 0 ? !horizontal : !vertical) continue;
        float lo = (axis == 0 ? b.x : b.y) + delta[axis];
        float hi = (axis == 0 ? b.xMax() : b.yMax()) + delta[axis];
        // Negative when there is a gap at the low edge, while maxOffset is positive for one at the
        // high edge. In a view from 0 to 100, content from 10 to 210 gives -10 and content from
        // -120 to 80 gives 20. Both cannot happen at once, as the bounds are no smaller than the
        // view. The tolerance of 0.001 ignores rounding noise.
        float minOffset = (axis == 0 ? v.x : v.y) - lo;
        float maxOffset = (axis == 0 ? v.xMax() : v.yMax()) - hi;
        if (minOffset < -0.001f)
            offset[axis] = minOffset;
        else if (maxOffset > 0.001f)
            offset[axis] = maxOffset;
    }
    return offset;
}

float ScrollRect::NormalizedAlong(int axis) const {
    RectTransform* view = View();
    if (view == nullptr || !content) return 0;
    Rect v = view->rect(), b = ContentBounds();
    float range = axis == 0 ? b.width - v.width : b.height - v.height;
    float shown = axis == 0 ? v.x - b.x : v.y - b.y;
    // Without a scroll range there is nothing to divide by, so the answer is one end or the other.
    if (range <= 0) return shown > 0 ? 1.0f : 0.0f;
    // Content 300 wide in a view of 100, starting 50 left of it, gives 50 / 200 = 0.25. The result
    // leaves 0 to 1 while the content is pulled past an edge.
    return shown / range;
}

void ScrollRect::SetNormalizedAlong(int axis, float value) {
    RectTransform* view = View();
    if (view == nullptr || !content) return;
    Rect v = view->rect(), b = ContentBounds();
    float range = axis == 0 ? b.width - v.width : b.height - v.height;
    // The inverse of NormalizedAlong: 0.25 of a range of 200 puts the content's edge 50 below the
    // view's. The value is not clamped, so one outside 0 to 1 places the content past an edge.
    float wanted = (axis == 0 ? v.x : v.y) - value * range;
    float shift = wanted - (axis == 0 ? b.x : b.y);
    Vector2 position = content->anchoredPosition();
    position[axis] += shift;
    SetContentPosition(position);
    // Otherwise leftover speed would carry the content away from the place just set.
    velocity_[axis] = 0;
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    // The axes are set one after the other, so listeners can be called twice, the first time with
    // just x moved.
    SetNormalizedAlong(0, p.x);
    SetNormalizedAlong(1, p.y);
}

void ScrollRect::SetContentPosition(Vector2 position) {
    if (!content) return;
    Vector2 current = content->anchoredPosition();
    // A locked axis keeps its place whoever asks for the move.
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    // No movement, no event; LateUpdate can therefore call this freely.
    if (position == current) return;
    content->SetAnchoredPosition(position);
    // Before the event, so listeners find the bars already in step.
    UpdateScrollbars();
    onValueChanged.InvokeFrom(this, normalizedPosition());
}

void ScrollRect::UpdateScrollbars() {
    RectTransform* view = View();
    if (view == nullptr || !content) return;
    Rect v = view->rect(), b = ContentBounds();
    if (horizontalScrollbar) {
        // The handle shows the visible share: a view of 100 over content of 400 gives 0.25.
        horizontalScrollbar->SetSize(b.width > 0 ? math::Clamp01(v.width / b.width) : 1);
        // With notification the bar would call back into SetNormalizedAlong, which would stop the
        // glide and, on a bar with steps, snap the content.
        horizontalScrollbar->SetValueWithoutNotify(horizontalNormalizedPosition());
    }
    if (verticalScrollbar) {
        verticalScrollbar->SetSize(b.height > 0 ? math::Clamp01(v.height / b.height) : 1);
        verticalScrollbar->SetValueWithoutNotify(verticalNormalizedPosition());
    }
}

void ScrollRect::OnEnable() {
    // Hooks up the bars once, at the first enable; enabling again must not add the listeners
    // twice. They hold a handle and test it, because a bar may outlive this object.
    if (!listening_) {
        listening_ = true;
        Handle<ScrollRect> self(this);
        if (horizontalScrollbar)
            horizontalScrollbar->onValueChanged.AddListener([self](float v) {
                if (self) self->SetHorizontalNormalizedPosition(v);
            });
        if (verticalScrollbar)
            verticalScrollbar->onValueChanged.AddListener([self](float v) {
                if (self) self->SetVerticalNormalizedPosition(v);
            });
    }
    UpdateScrollbars();
}

bool ScrollRect::PointerInView(const PointerEventData& data, Vector2& local) const {
    RectTransform* view = View();
    return view != nullptr && ScreenPointToLocalPointInRectangle(*view, data.position, local);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
    // A press alone stops gliding content, before any drag begins.
    if (data.button == PointerButton::Left) velocity_ = {0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (data.button != PointerButton::Left || !isActiveAndEnabled() || !content) return;
    // dragging_ is set only after both starting points are known, since OnDrag measures from them.
    if (!PointerInView(data, pointerStart_)) return;
    contentStart_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!dragging_ || data.button != PointerButton::Left || !content) return;
    Vector2 local;
    if (!PointerInView(data, local)) return;
    // Taken from the start of the drag rather than added up per event, so errors do not build up
    // and the content stays under the pointer.
    Vector2 position = contentStart_ + (local - pointerStart_);
    // Follow the pointer, less and less past the edges.
    Vector2 offset = Offset(position - content->anchoredPosition());
    // Puts the content back at the edge, which is final for Clamped. Elastic then gives part of it
    // back: 100 too far right in a view of 200 yields offset -100, and subtracting RubberDelta
    // leaves the content about 43 past the edge.
    position += offset;
    if (movementType == MovementType::Elastic) {
        Rect v = View()->rect();
        if (offset.x != 0) position.x -= RubberDelta(offset.x, v.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, v.height);
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
    // The velocity is left alone, so LateUpdate can glide on with it.
    if (data.button == PointerButton::Left) dragging_ = false;
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    float dt = Time::unscaledDeltaTime();
    Vector2 offset = Offset({0, 0});
    Vector2 position = content->anchoredPosition();
    // Content at rest inside its edges is left untouched.
    if (!dragging_ && dt > 0 && (offset != Vector2(0) || velocity_ != Vector2(0))) {
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                // Spring back: close most of the gap within `elasticity` seconds.
                float k = elasticity > 0 ? math::Clamp01(dt / elasticity) : 1;
                // With elasticity 0.1 and a frame of 0.02 seconds, k is 0.2: a gap of 50 closes by
                // 10.
                float step = offset[axis] * k;
                // Each step closes just a share of the gap, so the last half unit is taken in one
                // go to finish.
                if (std::fabs(offset[axis] - step) < 0.5f) step = offset[axis];
                position[axis] += step;
                velocity_[axis] = 0;
            } else if (inertia) {
                // The power makes the slowdown independent of the frame rate: at 0.135, a speed of
                // 1000 is 135 after one second, however many frames that took.
                velocity_[axis] *= std::pow(decelerationRate, dt);
                // Decay alone would not reach zero soon, and the content would keep being updated.
                if (std::fabs(velocity_[axis]) < 1) velocity_[axis] = 0;
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0;
            }
        }
        // Takes back whatever part of this frame's glide went past an edge.
        if (movementType == MovementType::Clamped) position += Offset(position - content->anchoredPosition());
        SetContentPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        Vector2 speed = (position - previousPosition_) / dt;
        // Blends towards the measured speed, by a fifth in a frame of 0.02 seconds, so one jerky
        // frame does not decide the glide.
        velocity_ = math::Lerp(velocity_, speed, dt * 10);
    }
    // Read back from the content, since a locked axis or a listener may have changed the outcome.
    // Doing so outside drags too keeps the first frame of a drag from measuring an old distance.
    previousPosition_ = content->anchoredPosition();
}

GARRISON_ENUM_NAMED(ScrollbarDirection, "Scrollbar.Direction", LeftToRight, RightToLeft, BottomToTop, TopToBottom)
GARRISON_ENUM_NAMED(MovementType, "ScrollRect.MovementType", Unrestricted, Elastic, Clamped)

GARRISON_REFLECT(Scrollbar) {
    r.Base<Selectable>();
    r.Property("handleRect", &Scrollbar::handleRect);
    r.Property("direction", &Scrollbar::direction);
    // Events are marked as not stored, unlike the bar's value, size and steps.
    r.Property("onValueChanged", &Scrollbar::onValueChanged).stored = false;
    r.Property("value", &Scrollbar::value, &Scrollbar::SetValue).stored = true;
    r.Property("size", &Scrollbar::size, &Scrollbar::SetSize).stored = true;
    r.Property("numberOfSteps", &Scrollbar::numberOfSteps, &Scrollbar::SetNumberOfSteps).stored = true;
    r.Method("SetValueWithoutNotify", &Scrollbar::SetValueWithoutNotify);
}

GARRISON_REFLECT(ScrollRect) {
    r.Base<Behaviour>();
    r.Property("content", &ScrollRect::content);
    r.Property("viewport", &ScrollRect::viewport);
    r.Property("horizontal", &ScrollRect::horizontal);
    r.Property("vertical", &ScrollRect::vertical);
    r.Property("movementType", &ScrollRect::movementType);
    r.Property("elasticity", &ScrollRect::elasticity);
    r.Property("inertia", &ScrollRect::inertia);
    r.Property("decelerationRate", &ScrollRect::decelerationRate);
    r.Property("horizontalScrollbar", &ScrollRect::horizontalScrollbar);
    r.Property("verticalScrollbar", &ScrollRect::verticalScrollbar);
    r.Property("onValueChanged", &ScrollRect::onValueChanged).stored = false;
    r.Property("velocity", &ScrollRect::velocity, &ScrollRect::SetVelocity);
    // The normalized positions are worked out from the content and the view, and carry no stored
    // mark.
    r.Property("normalizedPosition", &ScrollRect::normalizedPosition, &ScrollRect::SetNormalizedPosition);
    r.Property("horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
               &ScrollRect::SetHorizontalNormalizedPosition);
    r.Property("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
               &ScrollRect::SetVerticalNormalizedPosition);
    r.Method("StopMovement", &ScrollRect::StopMovement);
}

} // namespace garrison
