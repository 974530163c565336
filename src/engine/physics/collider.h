#pragma once
// 3D colliders: shapes that the 3D queries find, that fire 3D triggers and that stop a character controller.
//
// A collider takes part while it is enabled and its object active. Its layer is its object's layer, read at
// each query. It follows its transform (position, rotation and scale); moving, resizing or switching it is
// seen by the very next query. Shape values are set through their setters so that the collider knows it must
// re-sync.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/physics/shapes.h"
#include "engine/physics/trigger_receivers.h"

#include <cstdint>

namespace garrison {

template <class Traits>
class CollisionSpace;
struct Space3DTraits;
class Rigidbody;

class Collider : public Behaviour {
public:
    // A trigger finds what overlaps it and reports it through OnTriggerEnter, Stay and Exit; queries see
    // triggers like any other collider, and a character controller passes through them.
    bool isTrigger = false;

    // The world box around the shape.
    Bounds bounds() const;
    // The rigid body on this object or the nearest one above it; null when there is none.
    Handle<Rigidbody> attachedRigidbody() const;

    // Creation order, which breaks ties between hits.
    uint64_t CreationId() const { return creationId_; }
    // The shape as it lies in the world now.
    virtual shapes::Shape3D WorldShape() const = 0;

protected:
    Collider();
    void OnEnable() override;
    void OnDisable() override;
    // A shape value changed.
    void ShapeChanged();

private:
    friend class CollisionSpace<Space3DTraits>;
    uint64_t creationId_;
    // Kept by the collision space while the collider is enabled.
    int proxy_ = -1; // entry in the broad phase
    int slot_ = -1;  // place in the space's list
    bool queued_ = false;
    shapes::Shape3D shape_;
    TriggerReceivers receivers_;
};

// A box, oriented and scaled by its transform.
class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 center);
    Vector3 size() const { return size_; }
    void SetSize(Vector3 size);
    shapes::Shape3D WorldShape() const override;

private:
    Vector3 center_{0};
    Vector3 size_{1, 1, 1};
};

// A sphere; the largest scale of its transform scales the radius.
class SphereCollider : public Collider {
public:
    SphereCollider() = default;
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 center);
    float radius() const { return radius_; }
    void SetRadius(float radius);
    shapes::Shape3D WorldShape() const override;

private:
    Vector3 center_{0};
    float radius_ = 0.5f;
};

} // namespace garrison
