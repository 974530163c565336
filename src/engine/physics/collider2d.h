#pragma once
// 2D colliders: shapes in the x-y plane that the 2D queries find and that fire 2D triggers.
//
// A collider takes part while it is enabled and its object active. Its layer is its object's layer, read at
// each query. It follows its transform (position, rotation about z, scale in x and y); moving, resizing or
// switching it is seen by the very next query. Shape values are set through their setters so that the
// collider knows it must re-sync.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/physics/shapes.h"
#include "engine/physics/trigger_receivers.h"

#include <cstdint>

namespace garrison {

template <class Traits>
class CollisionSpace;
struct Space2DTraits;

class Collider2D : public Behaviour {
public:
    // A trigger finds what overlaps it and reports it through OnTriggerEnter2D, Stay and Exit; queries see
    // triggers like any other collider.
    bool isTrigger = false;

    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 offset);
    // The world box around the shape; z is the object's.
    Bounds bounds() const;

    // Creation order, which breaks ties between hits.
    uint64_t CreationId() const { return creationId_; }
    // The shape as it lies in the world now.
    virtual shapes::Shape2D WorldShape() const = 0;

protected:
    Collider2D();
    void OnEnable() override;
    void OnDisable() override;
    // A shape value changed.
    void ShapeChanged();

private:
    friend class CollisionSpace<Space2DTraits>;
    Vector2 offset_{0};
    uint64_t creationId_;
    // Kept by the collision space while the collider is enabled.
    int proxy_ = -1; // entry in the broad phase
    int slot_ = -1;  // place in the space's list
    bool queued_ = false;
    shapes::Shape2D shape_;
    TriggerReceivers receivers_;
};

class BoxCollider2D : public Collider2D {
public:
    BoxCollider2D() = default;
    Vector2 size() const { return size_; }
    void SetSize(Vector2 size);
    shapes::Shape2D WorldShape() const override;

private:
    Vector2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
public:
    CircleCollider2D() = default;
    float radius() const { return radius_; }
    void SetRadius(float radius);
    // The largest of the x and y scales scales the radius.
    shapes::Shape2D WorldShape() const override;

private:
    float radius_ = 0.5f;
};

} // namespace garrison
