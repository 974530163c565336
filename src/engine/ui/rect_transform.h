#pragma once
// RectTransform: the transform of an interface element, a rectangle placed relative to its parent's rectangle.
//
// The rectangle's size is the parent's size times (anchorMax - anchorMin) plus sizeDelta; the pivot is placed at
// the anchor reference point (the anchors' corners mixed by the pivot) plus anchoredPosition. The local position
// of the underlying Transform always agrees with anchoredPosition: setting either updates the other, and when a
// parent's rectangle changes the children keep their anchored values and move or stretch with it.

#include "engine/transform.h"

#include <array>
#include <functional>

namespace garrison {

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    RectTransform() = default;

    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 v);
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 v);
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 v);
    Vector2 anchoredPosition() const {
        Sync();
        return anchoredPosition_;
    }
    void SetAnchoredPosition(Vector2 v);
    Vector3 anchoredPosition3D() const { return {anchoredPosition(), localPosition().z}; }
    void SetAnchoredPosition3D(Vector3 v);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 v);
    // The lower left and upper right corners relative to the anchors.
    Vector2 offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
    void SetOffsetMin(Vector2 v);
    Vector2 offsetMax() const { return anchoredPosition() + sizeDelta_ * (Vector2(1) - pivot_); }
    void SetOffsetMax(Vector2 v);

    // The rectangle in local space: the pivot is the origin.
    Rect rect() const;
    // The corners in world space: lower left, upper left, upper right, lower right.
    std::array<Vector3, 4> GetWorldCorners() const;
    // Makes the rectangle `size` long along `axis` with the anchors as they are.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // True when the local point lies inside the rectangle.
    bool ContainsLocalPoint(Vector2 p) const { return rect().Contains(p); }

    // Bumped whenever this rectangle's size or placement changes (also through a parent); renderers and
    // layout compare it to know when to rebuild.
    uint64_t RectVersion() const { return rectVersion_; }

    // The rectangle of the parent, or an empty one at the origin when the parent is not a rectangle.
    Rect ParentRect() const;

    ~RectTransform() override;

protected:
    void OnTransformChanged() override;

private:
    Vector2 AnchorReference() const;
    // An element created under a parent, or moved under a new one, takes its anchored position from where it
    // stands the first time it is looked at.
    void Sync() const;
    // Moves the local position to the anchored position and tells the children and components.
    void ApplyLayout();
    void MoveToAnchoredPosition();
    void RectChanged();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    mutable Vector2 anchoredPosition_{0};
    mutable const Transform* lastParent_ = nullptr;
    Vector2 sizeDelta_{100, 100};
    uint64_t rectVersion_ = 1;
    bool applying_ = false;
};

// Implemented by components that follow the size of their object's rectangle (graphics, fitters, canvases).
class IRectChangeListener {
public:
    virtual void OnRectTransformDimensionsChange() = 0;

protected:
    ~IRectChangeListener() = default;
};

} // namespace garrison
