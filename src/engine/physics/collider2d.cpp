/*
 * Keeps 2D colliders in the 2D collision space while they are enabled and flattens their
 * transforms onto the x-y plane to get world shapes. Changing an offset, size or radius queues the
 * collider, and the space reads WorldShape again at its next Sync. Both shapes take the base
 * class's offset as a local point.
 */
#include "engine/physics/collider2d.h"

#include "engine/physics/spaces.h"
#include "engine/reflect.h"

#include <algorithm>
#include <cmath>

namespace garrison {

namespace {
// Counts apart from the 3D colliders, so ids give an order only among 2D ones.
uint64_t nextCreationId = 1;

// The box is flat: corners (0, 0) and (4, 2) give center (2, 1, z) and extents (2, 1, 0).
Bounds ToBounds(const shapes::Shape2D& shape, float z) {
    shapes::Aabb2 box = shapes::BoundsOf(shape);
    Vector2 center = (box.min + box.max) * 0.5f, extents = (box.max - box.min) * 0.5f;
    return {{center, z}, {extents, 0}};
}
} // namespace

Collider2D::Collider2D() : creationId_(nextCreationId++) {}

void Collider2D::OnEnable() {
    TheSpace2D().Add(*this);
}
void Collider2D::OnDisable() {
    TheSpace2D().Remove(*this);
}
void Collider2D::ShapeChanged() {
    TheSpace2D().MarkDirty(*this);
}

void Collider2D::SetOffset(Vector2 offset) {
    offset_ = offset;
    ShapeChanged();
}

Bounds Collider2D::bounds() const {
    return ToBounds(WorldShape(), transform().position().z);
}

void BoxCollider2D::SetSize(Vector2 size) {
    size_ = size;
    ShapeChanged();
}

shapes::Shape2D BoxCollider2D::WorldShape() const {
    const Transform& t = transform();
    Vector3 center = t.TransformPoint({offset(), 0});
    Vector3 scale = t.lossyScale();
    // Only the x and y parts of the turned axes are used; a quarter turn about z makes them (0, 1)
    // and (-1, 0).
    Vector3 x = t.TransformDirection({1, 0, 0}), y = t.TransformDirection({0, 1, 0});
    return shapes::Shape2D::Box(center, {x.x, x.y}, {y.x, y.y}, size_ * 0.5f * Vector2(scale.x, scale.y));
}

void CircleCollider2D::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

shapes::Shape2D CircleCollider2D::WorldShape() const {
    const Transform& t = transform();
    Vector3 scale = t.lossyScale();
    // The z scale is ignored: scale (1, -2, 5) doubles a radius of 0.5 to 1.
    return shapes::Shape2D::Circle(t.TransformPoint({offset(), 0}),
                                   radius_ * std::max(std::fabs(scale.x), std::fabs(scale.y)));
}

GARRISON_REFLECT(Collider2D) {
    r.Base<Behaviour>();
    r.Field("isTrigger", &Collider2D::isTrigger);
    r.Property("offset", &Collider2D::offset, &Collider2D::SetOffset).stored = true;
    r.Property("bounds", &Collider2D::bounds);
}

GARRISON_REFLECT(BoxCollider2D) {
    r.Base<Collider2D>();
    r.Property("size", &BoxCollider2D::size, &BoxCollider2D::SetSize).stored = true;
}

GARRISON_REFLECT(CircleCollider2D) {
    r.Base<Collider2D>();
    r.Property("radius", &CircleCollider2D::radius, &CircleCollider2D::SetRadius).stored = true;
}

} // namespace garrison
