#pragma once
// CharacterController: an upright capsule that moves by Move and SimpleMove and slides along the solid
// colliders it meets instead of passing through them.
//
// The capsule stays upright whatever the rotation of its transform: it runs along the world y axis, `height`
// tall including its two half-sphere caps, around `center`. It collides with every enabled collider that is
// not a trigger and not on its own object, whatever the layer; it passes through triggers, which see it as a
// solid collider. Nothing else moves it: there are no dynamics.

#include "engine/physics/collider.h"

#include <cstdint>
#include <vector>

namespace garrison {

// Where the last move touched something, as bits.
enum class CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };
inline bool HasFlag(CollisionFlags flags, CollisionFlags bit) {
    return (static_cast<int>(flags) & static_cast<int>(bit)) != 0;
}

class CharacterController;

// A collider that a controller's move touched. After each move the controller's object receives the message
// "OnControllerColliderHit" with one of these for every collider touched, in the order first touched.
struct ControllerColliderHit {
    Handle<CharacterController> controller;
    Handle<Collider> collider;
    Vector3 point{0};         // where the capsule touched the collider's surface
    Vector3 normal{0};        // of that surface, pointing away from it
    Vector3 moveDirection{0}; // of the whole move, unit length
    float moveLength = 0;     // of the whole move
};

template <>
inline constexpr bool kValueType<ControllerColliderHit> = true;

class CharacterController : public Collider {
public:
    CharacterController() = default;

    Vector3 center() const { return center_; }
    void SetCenter(Vector3 center);
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    // Surfaces steeper than this many degrees count as walls, not ground.
    float slopeLimit = 45;

    // Moves by `motion` (world units), stopping at and sliding along solid colliders, then tells its object what
    // it touched. Returns where it touched.
    CollisionFlags Move(Vector3 motion);
    // Moves by `speed` per second over this frame's delta time, ignoring speed.y, while gravity pulls it down;
    // the fall speed builds up while it is in the air and resets on the ground. Returns isGrounded.
    bool SimpleMove(Vector3 speed);

    // Whether the last move ended touching ground below.
    bool isGrounded() const { return HasFlag(flags_, CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return flags_; }
    // The speed of the last move: the distance really moved over the frame's delta time.
    Vector3 velocity() const { return velocity_; }

    shapes::Shape3D WorldShape() const override;

private:
    shapes::Shape3D ShapeAt(Vector3 position) const;
    void ReportHits(const std::vector<ControllerColliderHit>& hits);

    Vector3 center_{0};
    float radius_ = 0.5f;
    float height_ = 2;
    CollisionFlags flags_ = CollisionFlags::None;
    Vector3 velocity_{0};
    float fallSpeed_ = 0;
};

} // namespace garrison
