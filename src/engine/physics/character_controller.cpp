#include "engine/physics/character_controller.h"

#include "engine/physics/physics.h"
#include "engine/physics/spaces.h"
#include "engine/reflect.h"
#include "engine/time.h"

#include <algorithm>
#include <cmath>

namespace garrison {

namespace {
// A move goes in steps of at most this part of the radius, so that it cannot pass through thin colliders.
constexpr float kStepOfRadius = 0.5f;
// A very long move is cut into no more steps than this; beyond that it may pass through thin colliders.
constexpr int kMaxSteps = 64;
// Rounds of pushing out after each step; overlaps left after them are resolved by the next step.
constexpr int kPushRounds = 4;

// Keeps the first contact with each collider.
void Note(std::vector<ControllerColliderHit>& hits, Collider& other, const shapes::Shape3D& capsule, Vector3 normal,
          Vector3 motion, float length) {
    for (const ControllerColliderHit& h : hits)
        if (h.collider.Raw() == &other) return;
    // The point of the capsule deepest towards the surface: an end of its core, or its middle when the core lies
    // along the surface.
    Vector3 core = capsule.b - capsule.a;
    float along = math::Dot(core, normal);
    Vector3 nearest = std::fabs(along) < 1e-4f ? capsule.center : (along > 0 ? capsule.a : capsule.b);
    ControllerColliderHit hit;
    hit.collider = Handle<Collider>(&other);
    hit.point = nearest - normal * capsule.radius;
    hit.normal = normal;
    hit.moveDirection = math::Normalized(motion);
    hit.moveLength = length;
    hits.push_back(std::move(hit));
}

} // namespace

void CharacterController::SetCenter(Vector3 center) {
    center_ = center;
    ShapeChanged();
}

void CharacterController::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CharacterController::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}

shapes::Shape3D CharacterController::ShapeAt(Vector3 position) const {
    const Transform& t = transform();
    Vector3 scale = glm::abs(t.lossyScale());
    float r = radius_ * std::max(scale.x, scale.z);
    float halfCore = std::max(0.0f, height_ * scale.y * 0.5f - r);
    Vector3 c = position + t.rotation() * (center_ * t.lossyScale());
    return shapes::Shape3D::Capsule(c - Vector3(0, halfCore, 0), c + Vector3(0, halfCore, 0), r);
}

shapes::Shape3D CharacterController::WorldShape() const {
    return ShapeAt(transform().position());
}

CollisionFlags CharacterController::Move(Vector3 motion) {
    Transform& t = transform();
    Space3D& space = TheSpace3D();
    space.Sync();
    const Vector3 start = t.position();
    const float groundCos = std::cos(slopeLimit * math::kDeg2Rad);
    const float radius = std::max(ShapeAt(start).radius, 1e-3f);
    float length = math::Magnitude(motion);
    if (!std::isfinite(length)) {
        // A broken motion (NaN or infinite) would carry the controller nowhere sensible: it stays.
        flags_ = CollisionFlags::None;
        return flags_;
    }
    int steps = std::clamp(static_cast<int>(std::ceil(length / (radius * kStepOfRadius))), 1, kMaxSteps);
    Vector3 step = motion / static_cast<float>(steps);
    int flags = 0;
    Vector3 p = start;
    std::vector<ControllerColliderHit> hits;

    for (int i = 0; i < steps; ++i) {
        p += step;
        for (int round = 0; round < kPushRounds; ++round) {
            shapes::Shape3D capsule = ShapeAt(p);
            shapes::Aabb3 box = shapes::BoundsOf(capsule);
            bool pushed = false;
            space.Candidates({box.min, box.max}, Layers::kEverything, [&](Collider& other) {
                if (other.isTrigger || &other.sceneObject() == &sceneObject()) return;
                Vector3 normal;
                float depth;
                if (!shapes::Penetration(ShapeAt(p), Space3D::ShapeOf(other), normal, depth)) return;
                p += normal * depth;
                pushed = true;
                Note(hits, other, ShapeAt(p), normal, motion, length);
                if (normal.y >= groundCos)
                    flags |= static_cast<int>(CollisionFlags::Below);
                else if (normal.y <= -groundCos)
                    flags |= static_cast<int>(CollisionFlags::Above);
                else
                    flags |= static_cast<int>(CollisionFlags::Sides);
                // Slide: what is left of this step no longer pushes into the surface.
                float into = math::Dot(step, normal);
                if (into < 0) step -= normal * into;
            });
            if (!pushed) break;
        }
    }

    flags_ = static_cast<CollisionFlags>(flags);
    if (p != start) t.SetPosition(p);
    float dt = Time::deltaTime();
    velocity_ = dt > 0 ? (p - start) / dt : Vector3(0);
    CollisionFlags result = flags_;
    for (ControllerColliderHit& hit : hits)
        hit.controller = Handle<CharacterController>(this);
    if (!hits.empty()) ReportHits(hits);
    return result;
}

void CharacterController::ReportHits(const std::vector<ControllerColliderHit>& hits) {
    Handle<SceneObject> object = sceneObjectHandle();
    for (const ControllerColliderHit& hit : hits) {
        // A receiver may destroy the controller or its object.
        if (!object || !IsAlive()) return;
        object->SendMessage("OnControllerColliderHit", ToValue(hit));
    }
}

bool CharacterController::SimpleMove(Vector3 speed) {
    float dt = Time::deltaTime();
    // On the ground the fall starts afresh each frame, which keeps the controller pressed to the ground.
    fallSpeed_ = isGrounded() ? Physics::gravity.y * dt : fallSpeed_ + Physics::gravity.y * dt;
    Move(Vector3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
    if (isGrounded()) fallSpeed_ = 0;
    return isGrounded();
}

GARRISON_ENUM(CollisionFlags, None, Sides, Above, Below)

GARRISON_REFLECT(ControllerColliderHit) {
    r.Field("controller", &ControllerColliderHit::controller);
    r.Field("collider", &ControllerColliderHit::collider);
    r.Field("point", &ControllerColliderHit::point);
    r.Field("normal", &ControllerColliderHit::normal);
    r.Field("moveDirection", &ControllerColliderHit::moveDirection);
    r.Field("moveLength", &ControllerColliderHit::moveLength);
    r.Property("gameObject", [](ControllerColliderHit& h) { return h.collider->sceneObjectHandle(); });
    r.Property("transform", [](ControllerColliderHit& h) { return &h.collider->transform(); });
}

GARRISON_REFLECT(CharacterController) {
    r.Base<Collider>();
    r.Property("center", &CharacterController::center, &CharacterController::SetCenter).stored = true;
    r.Property("radius", &CharacterController::radius, &CharacterController::SetRadius).stored = true;
    r.Property("height", &CharacterController::height, &CharacterController::SetHeight).stored = true;
    r.Field("slopeLimit", &CharacterController::slopeLimit);
    r.Property("isGrounded", &CharacterController::isGrounded);
    r.Property("collisionFlags", &CharacterController::collisionFlags);
    r.Property("velocity", &CharacterController::velocity);
    r.Method("Move", &CharacterController::Move);
    r.Method("SimpleMove", &CharacterController::SimpleMove);
}

} // namespace garrison
