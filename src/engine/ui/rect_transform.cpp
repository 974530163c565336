/*
 * Turns anchors, pivot, size delta and anchored position into the local position of the underlying
 * Transform, and reads them back when that position is changed from elsewhere. A layout setter
 * stores its value and calls ApplyLayout, which moves the element and then passes the change down
 * to child rectangles and to listening components. Outside moves arrive in OnTransformChanged and
 * go the other way. The applying_ flag and the movingForLayout counter tell the two directions
 * apart, so a layout move is not taken for an outside one.
 */
#include "engine/ui/rect_transform.h"

#include "engine/cached_cast.h"
#include "engine/reflect.h"

namespace garrison {

namespace {
// One counter serves all rectangles. New elements start at version 1 and the first number handed
// out is 2, so a bumped version differs from the initial one.
uint64_t rectVersions = 1;
// While a rectangle moves for layout, its descendants hear of it before the layout reaches them; their anchored
// positions must not be taken from the half-done layout.
int movingForLayout = 0;

// Scope guard: the count drops again however the scope is left. A counter, unlike a flag, survives
// nested moves.
struct MovingForLayout {
    MovingForLayout() { ++movingForLayout; }
    ~MovingForLayout() { --movingForLayout; }
};
} // namespace

RectTransform::~RectTransform() = default;

Rect RectTransform::ParentRect() const {
    if (auto* p = CachedCast<const RectTransform>(parent())) return p->rect();
    return {};
}

Rect RectTransform::rect() const {
    Rect parentRect = ParentRect();
    // Example: a parent 400 wide, anchors 0.25 to 0.75 and a sizeDelta of 20 give 400 * 0.5 + 20 =
    // 220. Equal anchors leave just sizeDelta. Nothing is cached: ParentRect() climbs through the
    // parents on each call.
    Vector2 size = Vector2(parentRect.width, parentRect.height) * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference() const {
    Rect p = ParentRect();
    // With anchors 0.25 to 0.75, pivot 0 picks 0.25 and pivot 0.5 picks 0.5 of the parent's width.
    Vector2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    return {p.x + p.width * anchor.x, p.y + p.height * anchor.y};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    Rect r = rect();
    const Matrix4x4& m = localToWorldMatrix();
    auto at = [&](float x, float y) { return Vector3(m * Vector4(x, y, 0, 1)); };
    return {at(r.x, r.y), at(r.x, r.yMax()), at(r.xMax(), r.yMax()), at(r.xMax(), r.y)};
}

// Const because getters call it, hence the mutable members. An unchanged parent means
// anchoredPosition_ is already current.
void RectTransform::Sync() const {
    if (parent() == lastParent_) return;
    lastParent_ = parent();
    anchoredPosition_ = Vector2(localPosition()) - AnchorReference();
}

void RectTransform::SetAnchorMin(Vector2 v) {
    // Sync must come before the new anchor is stored. Otherwise a pending capture would be
    // measured against the new anchors and the element would not move to its place.
    Sync();
    anchorMin_ = v;
    ApplyLayout();
}

void RectTransform::SetAnchorMax(Vector2 v) {
    Sync();
    anchorMax_ = v;
    ApplyLayout();
}

void RectTransform::SetPivot(Vector2 v) {
    Sync();
    pivot_ = v;
    ApplyLayout();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    Sync();
    anchoredPosition_ = v;
    // Size does not depend on the anchored position, so the children need no new layout.
    MoveToAnchoredPosition();
}

void RectTransform::SetAnchoredPosition3D(Vector3 v) {
    Sync();
    anchoredPosition_ = Vector2(v);
    Vector3 local = localPosition();
    if (local.z != v.z) {
        // anchoredPosition_ already holds the new value while local x and y are still old. Without
        // the flag, OnTransformChanged would overwrite it from them.
        applying_ = true;
        SetLocalPosition({local.x, local.y, v.z});
        applying_ = false;
    }
    MoveToAnchoredPosition();
}

void RectTransform::SetSizeDelta(Vector2 v) {
    Sync();
    sizeDelta_ = v;
    ApplyLayout();
}

void RectTransform::SetOffsetMin(Vector2 v) {
    // Moves one corner and keeps the other. With sizeDelta 100, pivot 0.5 and position 0, going
    // from -50 to -70 gives size 120 and position -10, so offsetMax stays 50.
    Vector2 shift = v - offsetMin();
    sizeDelta_ -= shift;
    anchoredPosition_ += shift * (Vector2(1) - pivot_);
    ApplyLayout();
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 shift = v - offsetMax();
    sizeDelta_ += shift;
    anchoredPosition_ += shift * pivot_;
    ApplyLayout();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Sync();
    int i = static_cast<int>(axis);
    Rect p = ParentRect();
    float parentSize = i == 0 ? p.width : p.height;
    // The size formula solved for sizeDelta: 300 wanted in a parent of 400 with anchors 0 to 1
    // gives -100.
    sizeDelta_[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
    ApplyLayout();
}

void RectTransform::ApplyLayout() {
    // Move first, so children and listeners see the final placement.
    MoveToAnchoredPosition();
    RectChanged();
}

void RectTransform::MoveToAnchoredPosition() {
    Sync();
    Vector2 target = AnchorReference() + anchoredPosition_;
    Vector3 local = localPosition();
    if (local.x != target.x || local.y != target.y) {
        // applying_ silences this element's own callback, the counter those of its descendants.
        MovingForLayout moving;
        applying_ = true;
        SetLocalPosition({target.x, target.y, local.z});
        applying_ = false;
    }
}

// Children are laid out before this object's listeners run, so a listener finds the child
// rectangles up to date.
void RectTransform::RectChanged() {
    rectVersion_ = ++rectVersions;
    // Children and listeners may reparent or destroy things: walk copies.
    std::vector<Transform*> children = Children();
    for (Transform* child : children)
        if (auto* r = dynamic_cast<RectTransform*>(child)) r->ApplyLayout();
    std::vector<Component*> components = sceneObject().Components();
    for (Component* c : components)
        if (auto* listener = dynamic_cast<IRectChangeListener*>(c)) listener->OnRectTransformDimensionsChange();
}

void RectTransform::OnTransformChanged() {
    // Bumped even for layout moves, since the placement changed either way.
    rectVersion_ = ++rectVersions;
    if (applying_ || movingForLayout > 0) return;
    // Someone moved the local position directly (or a new parent took this element): the anchored position
    // follows, and a new parent can change the size of stretched rectangles.
    bool reparented = parent() != lastParent_;
    // Recorded here so that a later Sync does not capture the position again.
    lastParent_ = parent();
    anchoredPosition_ = Vector2(localPosition()) - AnchorReference();
    if (reparented) RectChanged();
}

GARRISON_REFLECT(RectTransform) {
    r.Base<Transform>();
    // The five values the layout is computed from are marked stored; the properties below them are
    // derived.
    r.Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin).stored = true;
    r.Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax).stored = true;
    r.Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot).stored = true;
    r.Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta).stored = true;
    r.Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition).stored = true;
    r.Property("anchoredPosition3D", &RectTransform::anchoredPosition3D, &RectTransform::SetAnchoredPosition3D);
    r.Property("offsetMin", &RectTransform::offsetMin, &RectTransform::SetOffsetMin);
    r.Property("offsetMax", &RectTransform::offsetMax, &RectTransform::SetOffsetMax);
    r.Property("rect", &RectTransform::rect);
    r.Method("SetSizeWithCurrentAnchors", &RectTransform::SetSizeWithCurrentAnchors);
    r.Method("GetWorldCorners", [](RectTransform& t) {
        auto c = t.GetWorldCorners();
        return std::vector<Vector3>(c.begin(), c.end());
    });
}

GARRISON_ENUM_NAMED(RectTransform::Axis, "RectTransform.Axis", Horizontal, Vertical)

} // namespace garrison
