/*
 * Keeps 3D colliders in the 3D collision space while they are enabled and derives their world
 * shapes from their transforms. A setter only stores its value and queues the collider; the space
 * calls WorldShape again at its next Sync. Bounds bypass that queue and compute the shape on the
 * spot.
 */
#include "engine/physics/collider.h"

#include "engine/physics/rigidbody.h"
#include "engine/physics/spaces.h"
#include "engine/reflect.h"

#include <algorithm>
#include <cmath>

namespace garrison {

namespace {
uint64_t nextCreationId = 1;

// Absolute values keep a mirrored object's radius positive: scale (-3, 1, 2) gives 3, so a radius
// of 0.5 becomes 1.5.
float LargestScale(Vector3 s) {
    return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}
} // namespace

Collider::Collider() : creationId_(nextCreationId++) {}

void Collider::OnEnable() {
    TheSpace3D().Add(*this);
}
// The space holds raw pointers, so the collider must leave before its memory goes; Remove also
// drops a pending re-sync.
void Collider::OnDisable() {
    TheSpace3D().Remove(*this);
}
// Has no effect while the collider is outside the space, since Add computes the shape afresh on
// joining.
void Collider::ShapeChanged() {
    TheSpace3D().MarkDirty(*this);
}

Bounds Collider::bounds() const {
    shapes::Aabb3 box = shapes::BoundsOf(WorldShape());
    return {(box.min + box.max) * 0.5f, (box.max - box.min) * 0.5f};
}

Handle<Rigidbody> Collider::attachedRigidbody() const {
    return GetComponentInParent<Rigidbody>();
}

void BoxCollider::SetCenter(Vector3 center) {
    center_ = center;
    ShapeChanged();
}

void BoxCollider::SetSize(Vector3 size) {
    size_ = size;
    ShapeChanged();
}

shapes::Shape3D BoxCollider::WorldShape() const {
    const Transform& t = transform();
    // Box is given half extents: size 1 at scale 4 makes 2.
    return shapes::Shape3D::Box(t.TransformPoint(center_), t.rotation(), size_ * 0.5f * t.lossyScale());
}

void SphereCollider::SetCenter(Vector3 center) {
    center_ = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

shapes::Shape3D SphereCollider::WorldShape() const {
    const Transform& t = transform();
    return shapes::Shape3D::Sphere(t.TransformPoint(center_), radius_ * LargestScale(t.lossyScale()));
}

GARRISON_REFLECT(Collider) {
    r.Base<Behaviour>();
    r.Field("isTrigger", &Collider::isTrigger);
    r.Property("bounds", &Collider::bounds);
    r.Property("attachedRigidbody", &Collider::attachedRigidbody);
}

GARRISON_REFLECT(BoxCollider) {
    r.Base<Collider>();
    r.Property("center", &BoxCollider::center, &BoxCollider::SetCenter).stored = true;
    r.Property("size", &BoxCollider::size, &BoxCollider::SetSize).stored = true;
}

GARRISON_REFLECT(SphereCollider) {
    r.Base<Collider>();
    r.Property("center", &SphereCollider::center, &SphereCollider::SetCenter).stored = true;
    r.Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius).stored = true;
}

} // namespace garrison
