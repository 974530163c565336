/*
 * Keeps local values as the source of truth and derives world values from them. Each setter writes
 * a local value, converting it into the parent's space first when given a world one, and then
 * calls MarkDirty, which walks the whole subtree. The world matrix is rebuilt at the next read,
 * while world rotation and scale are multiplied up the parent chain at each call. Changes of
 * parent and sibling order go through World, which hands out the sibling lists.
 */
#include "engine/transform.h"

#include "engine/reflect.h"
#include "engine/world.h"

#include <algorithm>

namespace garrison {

namespace {
// One counter serves all transforms, so a later change has a higher number than any earlier one,
// whichever transform it happened on.
uint64_t globalVersion = 0;
}

Transform::~Transform() = default;

// There is no early exit for a transform that is already dirty, since its version and listener
// must still learn of each change. The flag is set before the hook and the listener run, so that
// both read fresh world values. Neither may add or remove children of a transform being walked, as
// the loop iterates children_ itself.
void Transform::MarkDirty() {
    dirty_ = true;
    version_ = ++globalVersion;
    OnTransformChanged();
    if (changeListener_ != nullptr) changeListener_(*this);
    for (Transform* child : children_) child->MarkDirty();
}

uint64_t Transform::Version() const { return version_; }

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // A destroyed transform has left the hierarchy for good: its memory goes while the other one's may not.
    if (!IsAlive()) throw HandleError("SetParent on destroyed " + sceneObject().name);
    if (parent != nullptr && !parent->IsAlive())
        throw HandleError("SetParent of " + Path() + " to destroyed " + parent->sceneObject().name);
    // Setting the same parent again changes nothing, not even the place among the siblings.
    if (parent == parent_) return;
    // The walk starts at the new parent itself, so a transform is refused as its own parent too. A
    // cycle would keep root() and the matrix recursion from ever ending.
    for (Transform* p = parent; p != nullptr; p = p->parent_)
        if (p == this) throw std::invalid_argument("a transform cannot become a child of its own descendant");
    // These must be read before the move, because all three getters go through parent_.
    Vector3 worldPosition = position();
    Quaternion worldRotation = rotation();
    Vector3 worldScale = lossyScale();

    // The code below reads parent_ as the new parent, so it has to come after this call.
    World::Get().Reparent(sceneObject(), parent ? &parent->sceneObject() : nullptr);

    if (worldPositionStays) {
        if (parent_ != nullptr) {
            localPosition_ = parent_->InverseTransformPoint(worldPosition);
            localRotation_ = glm::inverse(parent_->rotation()) * worldRotation;
            // Undoes the parent's scale axis by axis: a world scale of 3 under a parent scale of 2
            // gives a local 1.5. An axis the parent flattens to 0 gets 0 instead of a division by
            // zero.
            Vector3 ps = parent_->lossyScale();
            localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                           ps.z != 0 ? worldScale.z / ps.z : 0};
        } else {
            localPosition_ = worldPosition;
            localRotation_ = worldRotation;
            localScale_ = worldScale;
        }
    }
    // Needed in both cases: with worldPositionStays false the local values are kept, and the world
    // ones change with the new parent.
    MarkDirty();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) throw std::out_of_range("child index " + std::to_string(index));
    return children_[static_cast<size_t>(index)];
}

// Takes one path part a turn: "Panel/Button" first looks for Panel here, then for Button below it.
// The first child of a matching name is taken and the search does not come back for a later one of
// the same name. An empty path gives this transform itself.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty() && at != nullptr) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : at->children_)
            if (child->sceneObject().name == part) {
                next = child;
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>& siblings = World::Get().SiblingsOf(*this);
    auto it = std::find(siblings.begin(), siblings.end(), this);
    // A transform missing from its sibling list reports 0, the same as the first one.
    return it == siblings.end() ? 0 : static_cast<int>(it - siblings.begin());
}

// The index counts places in the list without this transform, because it is taken out before the
// clamp. In A, B, C, moving A to 1 gives B, A, C, and moving it to 5 clamps to 2 and gives B, C,
// A.
void Transform::SetSiblingIndex(int index) {
    std::vector<Transform*>& siblings = World::Get().SiblingsOf(*this);
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end()) return;
    siblings.erase(it);
    size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(siblings.size())));
    siblings.insert(siblings.begin() + static_cast<ptrdiff_t>(at), this);
    // Order does not affect world values, so only this version is raised; the subtree stays clean
    // and the listener is not called.
    version_ = ++globalVersion;
}

// The list's size is one past the last place, which the clamp brings back to the end.
void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(World::Get().SiblingsOf(*this).size())); }

// A transform counts as a child of itself here.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::DetachChildren() {
    // Iterates a copy, since each SetParent takes a child out of children_.
    std::vector<Transform*> children = children_;
    for (Transform* child : children) child->SetParent(nullptr, true);
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q;
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}

Vector3 Transform::localEulerAngles() const { return math::EulerAngles(localRotation_); }
void Transform::SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(math::Euler(degrees)); }

// Rebuilds only when dirty and cleans the dirty parents on the way up. The reference is to the
// cached member, so its contents change with a later rebuild; copy it to keep an old value.
const Matrix4x4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        // Read from right to left: a point is scaled, then rotated, then moved.
        Matrix4x4 local = glm::translate(Matrix4x4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                          glm::scale(Matrix4x4(1), localScale_);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}

// The inverse is not cached, so each InverseTransformPoint call pays for a new one.
Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

// glm stores matrices by column, and the fourth column holds the translation.
Vector3 Transform::position() const { return Vector3(localToWorldMatrix()[3]); }

void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkDirty();
}

// Composed from quaternions rather than taken out of the matrix, so scale cannot distort it.
Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(Quaternion q) {
    // World rotation is parent * local, so the parent's inverse must be multiplied on the left.
    localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * q : q;
    MarkDirty();
}

Vector3 Transform::eulerAngles() const { return math::EulerAngles(rotation()); }
void Transform::SetEulerAngles(Vector3 degrees) { SetRotation(math::Euler(degrees)); }

// Multiplies the scales by axis and ignores the rotations between them, so it is only approximate
// when a rotated child sits under a parent of uneven scale.
Vector3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }
Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }

Vector3 Transform::TransformPoint(Vector3 p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1)); }
Vector3 Transform::InverseTransformPoint(Vector3 p) const { return Vector3(worldToLocalMatrix() * Vector4(p, 1)); }
// Directions are rotated only: position and scale have no effect on them, unlike on points.
Vector3 Transform::TransformDirection(Vector3 d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(Vector3 d) const { return glm::inverse(rotation()) * d; }

void Transform::Translate(Vector3 delta, bool relativeToSelf) {
    // The relative delta is turned but not scaled, so moving by 1 covers 1 world unit even under a
    // scale of 2.
    SetPosition(position() + (relativeToSelf ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulerDegrees, bool relativeToSelf) {
    Quaternion q = math::Euler(eulerDegrees);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (relativeToSelf) SetLocalRotation(localRotation_ * q);
    else SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldTarget, Vector3 up) { SetRotation(math::LookRotation(worldTarget - position(), up)); }

GARRISON_REFLECT(Transform) {
    r.Base<Component>();
    // Only the three local values are marked stored; the other properties can be derived from them
    // and the hierarchy.
    r.Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition).stored = true;
    r.Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation).stored = true;
    r.Property("localScale", &Transform::localScale, &Transform::SetLocalScale).stored = true;
    r.Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles);
    r.Property("position", &Transform::position, &Transform::SetPosition);
    r.Property("rotation", &Transform::rotation, &Transform::SetRotation);
    r.Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles);
    r.Property("lossyScale", &Transform::lossyScale);
    r.Property("right", &Transform::right);
    r.Property("up", &Transform::up);
    r.Property("forward", &Transform::forward);
    r.Property("parent", &Transform::parent, [](Transform& t, Transform* p) { t.SetParent(p); });
    r.Property("childCount", &Transform::childCount);
    r.Property("root", &Transform::root);
    // A member pointer carries no default arguments, so the short forms here and below are lambdas
    // that let the defaults apply.
    r.Method("SetParent", [](Transform& t, Transform* p) { t.SetParent(p); });
    r.Method("SetParent", &Transform::SetParent);
    r.Method("GetChild", &Transform::GetChild);
    r.Method("Find", [](Transform& t, std::string path) { return t.Find(path); });
    r.Method("GetSiblingIndex", &Transform::GetSiblingIndex);
    r.Method("SetSiblingIndex", &Transform::SetSiblingIndex);
    r.Method("SetAsFirstSibling", &Transform::SetAsFirstSibling);
    r.Method("SetAsLastSibling", &Transform::SetAsLastSibling);
    // IsChildOf takes a reference, so a null ancestor is answered with false before the call.
    r.Method("IsChildOf", [](Transform& t, Transform* a) { return a != nullptr && t.IsChildOf(*a); });
    r.Method("DetachChildren", &Transform::DetachChildren);
    r.Method("TransformPoint", &Transform::TransformPoint);
    r.Method("InverseTransformPoint", &Transform::InverseTransformPoint);
    r.Method("TransformDirection", &Transform::TransformDirection);
    r.Method("InverseTransformDirection", &Transform::InverseTransformDirection);
    r.Method("Translate", [](Transform& t, Vector3 d) { t.Translate(d); });
    r.Method("Rotate", [](Transform& t, Vector3 e) { t.Rotate(e); });
    r.Method("LookAt", [](Transform& t, Vector3 target) { t.LookAt(target); });
}

} // namespace garrison
