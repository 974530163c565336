#pragma once
// Scrollbar and ScrollRect: scrolling a content rectangle inside a viewport.
//
// A scrollbar's handle covers `size` of its track at `value` (0 at the start, 1 at the end of its direction);
// dragging the handle moves the value, and a press on the track beside the handle moves it one handle length
// towards the pointer. A scroll rectangle moves its content with the pointer while it is dragged; past the
// content's edges the content follows the pointer less and less and springs back when let go (Elastic), stops
// at the edges (Clamped) or goes anywhere (Unrestricted). With inertia the content glides on after a drag and
// slows down by decelerationRate each second. Its scrollbars show and set the normalized position.

#include "engine/ui/event.h"
#include "engine/ui/selectable.h"

namespace garrison {

enum class ScrollbarDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Scrollbar : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
public:
    Handle<RectTransform> handleRect;
    ScrollbarDirection direction = ScrollbarDirection::LeftToRight;
    Event<float> onValueChanged;

    float value() const { return value_; }
    // Clamped to [0, 1] and, with numberOfSteps above 1, put on the nearest step.
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float size() const { return size_; }
    void SetSize(float v);
    int numberOfSteps() const { return numberOfSteps_; }
    void SetNumberOfSteps(int steps);

    void OnEnable() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override { data.useDragThreshold = false; }
    void OnDrag(PointerEventData& data) override;

    void UpdateVisuals();

private:
    void Set(float v, bool notify);
    RectTransform* Track() const;
    int Axis() const {
        return direction == ScrollbarDirection::LeftToRight || direction == ScrollbarDirection::RightToLeft ? 0 : 1;
    }
    bool Reversed() const {
        return direction == ScrollbarDirection::RightToLeft || direction == ScrollbarDirection::TopToBottom;
    }
    float value_ = 0, size_ = 0.2f;
    int numberOfSteps_ = 0;
    float grab_ = 0; // where along the handle the drag took it, from its centre
};

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    Handle<RectTransform> content;
    // The visible area; the scroll rectangle's own when unset.
    Handle<RectTransform> viewport;
    bool horizontal = true, vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f; // seconds the content takes to spring back
    bool inertia = true;
    float decelerationRate = 0.135f; // the share of its speed the content keeps after a second
    Handle<Scrollbar> horizontalScrollbar, verticalScrollbar;
    Event<Vector2> onValueChanged;

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {0, 0}; }

    // 0 shows the content's left or bottom edge, 1 its right or top edge.
    Vector2 normalizedPosition() const { return {NormalizedAlong(0), NormalizedAlong(1)}; }
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return NormalizedAlong(0); }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedAlong(0, v); }
    float verticalNormalizedPosition() const { return NormalizedAlong(1); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedAlong(1, v); }

    void OnEnable() override;
    void LateUpdate() override;
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

private:
    RectTransform* View() const;
    // The content's extent in the viewport's space, at least as large as the view (grown about its pivot).
    Rect ContentBounds() const;
    // How far the content must move to have no gap at an edge, with `delta` applied first.
    Vector2 Offset(Vector2 delta) const;
    float NormalizedAlong(int axis) const;
    void SetNormalizedAlong(int axis, float value);
    void SetContentPosition(Vector2 position);
    void UpdateScrollbars();
    bool PointerInView(const PointerEventData& data, Vector2& local) const;

    bool dragging_ = false;
    Vector2 pointerStart_{0}, contentStart_{0}, velocity_{0}, previousPosition_{0};
    bool listening_ = false;
};

} // namespace garrison
