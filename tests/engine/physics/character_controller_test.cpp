/*
 * Checks how a CharacterController moves through a scene of 3D colliders and what it reports back.
 * Each test places static shapes, stands a capsule among them, moves it directly or through a
 * behaviour run by Frames, then compares position, collision flags and hit messages with values
 * worked out from the geometry. The capsule's centre is the object's position, so a surface stops
 * it one radius away sideways and half its height away vertically.
 */
#include "physics_scene.h"

#include "engine/reflect.h"

#include <limits>

namespace garrison::testing {
namespace {

// Calls SimpleMove once per frame and keeps only the latest answer, so a test can read after
// Frames whether the controller stood on something in the last step.
class Walker : public Behaviour {
public:
    Vector3 speed{0};
    bool lastAnswer = false;
    void Update() override { lastAnswer = GetComponent<CharacterController>()->SimpleMove(speed); }
};

// A controller 2 tall with radius 0.5 whose bottom is at `feet`.
Handle<CharacterController> Controller(Vector3 feet) {
    // The lift of 1 is half the height set below, so changing either number alone would put the
    // feet off the requested point.
    Handle<CharacterController> c = Place<CharacterController>("walker", feet + Vector3(0, 1, 0));
    c->SetRadius(0.5f);
    c->SetHeight(2);
    return c;
}

// Hears what its object's controller touched.
class HitListener : public Behaviour {
public:
    std::vector<ControllerColliderHit> hits;
    void OnControllerColliderHit(ControllerColliderHit hit) { hits.push_back(hit); }
};

GARRISON_REFLECT(HitListener) {
    r.Base<Behaviour>();
    // The method overrides nothing, unlike Walker's Update, so it is registered here under its
    // name; the string has to stay in step with the method.
    r.Method("OnControllerColliderHit", &HitListener::OnControllerColliderHit);
}

using Controllers = WorldTest;

TEST_F(Controllers, MoveStopsAtAWallAndSlidesAlongIt) {
    Box3D("wall", {3, 0, 0}, {1, 10, 10}); // its face at x = 2.5
    Handle<CharacterController> c = Controller({0, -1, 0});
    // The wall takes only the x part: the centre stops at 2.5 - 0.5 = 2, while z still gets its
    // full 1. No floor exists, hence Sides alone and not grounded.
    CollisionFlags flags = c->Move({5, 0, 1});
    Vector3 p = c->transform().position();
    EXPECT_NEAR(p.x, 2.0f, 0.01f);
    EXPECT_NEAR(p.z, 1.0f, 0.01f);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    EXPECT_EQ(flags, CollisionFlags::Sides);
    EXPECT_FALSE(c->isGrounded());
}

TEST_F(Controllers, TellsItsObjectOnceForEachColliderItTouched) {
    Box3D("wall", {3, 0, 0}, {1, 10, 10});
    Box3D("ground", {0, -1.5f, 0}, {100, 1, 100}); // its top at y = -1, where the feet are
    Sphere3D("aside", {0, 0, 5}, 1);
    // The feet start 0.05 below the ground's top and the move presses further down, so the ground
    // is touched along the whole slide yet must be reported once, before the wall.
    Handle<CharacterController> c = Controller({0, -1.05f, 0});
    Handle<HitListener> listener = c->sceneObject().AddComponent<HitListener>();
    c->Move({5, -0.1f, 0});
    ASSERT_EQ(listener->hits.size(), 2u);
    EXPECT_EQ(NameOf(listener->hits[0].collider), "ground");
    const ControllerColliderHit& wall = listener->hits[1];
    EXPECT_EQ(NameOf(wall.collider), "wall");
    EXPECT_EQ(wall.controller, c);
    EXPECT_NEAR(wall.point.x, 2.5f, 0.01f);
    EXPECT_NEAR(wall.normal.x, -1, 1e-4f);
    // The length reported is that of the requested move, about 5.001, not the 2 or so units
    // travelled before the wall.
    EXPECT_NEAR(wall.moveLength, math::Magnitude(Vector3(5, -0.1f, 0)), 1e-4f);
    EXPECT_EQ(c->collisionFlags(), CollisionFlags(int(CollisionFlags::Sides) | int(CollisionFlags::Below)));
}

TEST_F(Controllers, OneLongMoveDoesNotPassThroughAThinWallAndABrokenOneGoesNowhere) {
    Box3D("thin", {3, 0, 0}, {0.1f, 10, 10});
    Handle<CharacterController> c = Controller({0, -1, 0});
    // The step is 400 times the wall's thickness, so testing only the end position would miss the
    // wall.
    c->Move({40, 0, 0});
    EXPECT_LT(c->transform().position().x, 3.0f);
    Vector3 before = c->transform().position();
    c->Move({std::numeric_limits<float>::quiet_NaN(), 0, 0});
    c->Move({std::numeric_limits<float>::infinity(), 0, 0});
    EXPECT_EQ(c->transform().position(), before);
}

TEST_F(Controllers, SimpleMoveFallsToTheGroundThenWalksOnIt) {
    Box3D("ground", {0, -0.5f, 0}, {100, 1, 100}); // its top at y = 0
    Handle<CharacterController> c = Controller({0, 2, 0});
    Handle<Walker> w = c->sceneObject().AddComponent<Walker>();
    w->speed = {1, 50, 0}; // the vertical part is not the controller's to take
    // Ten frames at 1/45 second are about 0.22 seconds, too short to fall the 2 units to the
    // ground. The centre starts at y = 3, so staying below that shows the upward 50 was ignored.
    Frames(10);
    EXPECT_FALSE(w->lastAnswer);
    EXPECT_LT(c->transform().position().y, 3.0f);
    Frames(60);
    EXPECT_TRUE(w->lastAnswer);
    EXPECT_TRUE(c->isGrounded());
    EXPECT_NEAR(c->transform().position().y, 1.0f, 0.02f);
    EXPECT_NEAR(c->velocity().x, 1.0f, 1e-3f);
    EXPECT_NEAR(c->velocity().y, 0.0f, 0.5f);
    // Sideways speed counts during the fall too: all 70 frames at speed 1 give 70 / 45, about
    // 1.56.
    EXPECT_NEAR(c->transform().position().x, 70.0f / 45, 0.05f);
}

TEST_F(Controllers, PassesThroughTriggersAndItsOwnColliders) {
    Handle<BoxCollider> zone = Box3D("zone", {3, 0, 0}, {1, 10, 10});
    zone->isTrigger = true;
    Handle<CharacterController> c = Controller({0, -1, 0});
    // This box reaches 2 from the centre and encloses the capsule, so it would obstruct the very
    // start of the move if it counted.
    c->sceneObject().AddComponent<BoxCollider>()->SetSize({4, 4, 4});
    EXPECT_EQ(c->Move({6, 0, 0}), CollisionFlags::None);
    EXPECT_NEAR(c->transform().position().x, 6.0f, 1e-4f);
}

TEST_F(Controllers, IsFoundByQueriesAsAnUprightCapsule) {
    Handle<CharacterController> c = Controller({0, 0, 0});
    c->transform().SetEulerAngles({0, 0, 90}); // does not tip the capsule over
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    // The top is at 1 + 1 = 2; a capsule lying on its side would be hit at 1.5.
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-4f);
    // The radii add up to 1, so a gap of 0.9 from the axis overlaps and 1.05 does not. A capsule
    // tipped along x would reach the second sphere.
    EXPECT_EQ(Physics::OverlapSphere({0, 1, 0.9f}, 0.5f).size(), 1u);
    EXPECT_TRUE(Physics::OverlapSphere({1.05f, 1, 0}, 0.5f).empty());
}

} // namespace
} // namespace garrison::testing
