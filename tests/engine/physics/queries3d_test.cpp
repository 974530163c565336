/*
 * Places colliders in a fresh world, asks Physics for ray hits and overlaps, and compares the
 * answers with values worked out by hand. Make and Capsule supply the shapes, and the helpers
 * Names and NameOf turn results into strings so that both content and order can be compared. The
 * table-driven tests reset the world before each row, since a collider left from an earlier row
 * could be hit in its place. The queries run directly after the scene is built or changed, with no
 * frame in between.
 */
#include "physics_scene.h"

#include "engine/physics/rigidbody.h"

#include <cmath>
#include <limits>

namespace garrison::testing {
namespace {

// Distances, points and normals may differ from the worked value by this much. Margins that have
// to decide between hit and miss, such as the 0.01 used below, are far larger, so rounding can't
// flip them.
constexpr float kTolerance = 1e-4f;

void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

Handle<CharacterController> Capsule(std::string name, Vector3 position, float radius, float height) {
    Handle<CharacterController> c = Place<CharacterController>(std::move(name), position);
    c->SetRadius(radius);
    c->SetHeight(height);
    return c;
}

enum class Kind { Box, TurnedBox, Sphere, Capsule };

// Box, sphere and capsule reach 1 unit from the centre along x, so a ray along x meets them at the
// same distance. The turned box points an edge that way and reaches sqrt(2), about 1.414. The
// capsule's height of 4 includes its caps: it ends 2 above and 2 below the centre.
Handle<Collider> Make(Kind kind, std::string name, Vector3 at) {
    switch (kind) {
    case Kind::Box:
        return Box3D(name, at, {2, 2, 2});
    case Kind::TurnedBox: {
        Handle<BoxCollider> box = Box3D(name, at, {2, 2, 2});
        box->transform().SetEulerAngles({0, 45, 0});
        return box;
    }
    case Kind::Sphere:
        return Sphere3D(name, at, 1);
    case Kind::Capsule:
        return Capsule(name, at, 1, 4);
    }
    // Each Kind returns inside the switch; this gives the path after it a value.
    return {};
}

using Queries3D = WorldTest;

TEST_F(Queries3D, FirstHitGivesTheNearestSurfaceAndItsNormal) {
    const float s2 = std::sqrt(2.0f);
    // The target is centred on x = 5. From below, the ray runs from y = -9 to the face at y = -1:
    // 8 units, although the direction has length 2, so distance is measured in world units. The
    // turned box is the diamond |x - 5| + |z| <= sqrt(2); at z = 0.5 its surface lies at x = 5.5 -
    // sqrt(2), about 4.086. The capsule's top is at y = 2, 7 below the start at y = 9.
    struct Case {
        const char* name;
        Kind kind;
        Vector3 origin, direction;
        float distance;
        Vector3 normal;
    } cases[] = {
        {"box face", Kind::Box, {0, 0, 0}, {1, 0, 0}, 4, {-1, 0, 0}},
        {"box from below", Kind::Box, {5, -9, 0.5f}, {0, 2, 0}, 8, {0, -1, 0}},
        {"turned box edge", Kind::TurnedBox, {0, 0, 0.5f}, {1, 0, 0}, 5.5f - s2, {-1 / s2, 0, 1 / s2}},
        {"sphere", Kind::Sphere, {0, 0, 0}, {1, 0, 0}, 4, {-1, 0, 0}},
        {"capsule side", Kind::Capsule, {0, 0.5f, 0}, {1, 0, 0}, 4, {-1, 0, 0}},
        {"capsule cap", Kind::Capsule, {5, 9, 0}, {0, -1, 0}, 7, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        World::Get().Reset();
        Handle<Collider> target = Make(c.kind, "target", {5, 0, 0});
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, hit, 20)) << c.name;
        EXPECT_EQ(hit.collider, target) << c.name;
        EXPECT_EQ(hit.transform.Get(), &target->transform()) << c.name;
        EXPECT_NEAR(hit.distance, c.distance, kTolerance) << c.name;
        // The direction has to be normalised here: with {0, 2, 0} and distance 8 the raw product
        // would land 16 units away.
        ExpectNear(hit.point, c.origin + math::Normalized(c.direction) * c.distance, c.name);
        ExpectNear(hit.normal, c.normal, c.name);
        EXPECT_TRUE(Physics::Raycast(Ray{c.origin, math::Normalized(c.direction)}, hit, 20)) << c.name;
        // A ray that stops 0.01 short of the surface must miss, which shows that the maximum
        // distance is honoured.
        EXPECT_FALSE(Physics::Raycast(c.origin, c.direction, c.distance - 0.01f)) << c.name;
    }
}

TEST_F(Queries3D, RayStartingInsideDoesNotHitThatCollider) {
    for (Kind kind : {Kind::Box, Kind::TurnedBox, Kind::Sphere, Kind::Capsule}) {
        World::Get().Reset();
        Make(kind, "inside", {0, 0, 0});
        Sphere3D("beyond", {6, 0, 0}, 1);
        RaycastHit hit;
        // The start lies off the centre yet inside all four shapes. The sphere beyond begins at x
        // = 5 and shows that the ray goes on after leaving the first collider.
        ASSERT_TRUE(Physics::Raycast({0.2f, 0.3f, 0}, {1, 0, 0}, hit)) << int(kind);
        EXPECT_EQ(NameOf(hit.collider), "beyond") << int(kind);
        EXPECT_EQ(Names(Physics::RaycastAll({0.2f, 0.3f, 0}, {1, 0, 0})), Strings{"beyond"}) << int(kind);
    }
}

TEST_F(Queries3D, AllHitsComeNearestFirstAndTiesInCreationOrder) {
    Sphere3D("far", {9, 0, 0}, 1);
    Box3D("tie1", {6, 0, 0}, {1, 1, 1});
    Box3D("tie2", {6, 0, 0}, {1, 1, 1});
    Sphere3D("near", {3, 0, 0}, 0.5f);
    Sphere3D("aside", {5, 3, 0}, 1);
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {1, 0, 0})), (Strings{"near", "tie1", "tie2", "far"}));
    // Seen from x = 20, "far" is met after 10 units and the two boxes after 13.5, while "near"
    // would need 16.5 and falls outside the limit of 14. The tie keeps its order although the ray
    // now runs the other way.
    EXPECT_EQ(Names(Physics::RaycastAll(Ray{{20, 0, 0}, {-1, 0, 0}}, 14)), (Strings{"far", "tie1", "tie2"}));
    RaycastHit hit;
    // Both boxes are 0.5 away, so the single hit has to settle the tie as the list does, for the
    // one created first.
    Physics::Raycast({7, 0, 0}, {-1, 0, 0}, hit);
    EXPECT_EQ(NameOf(hit.collider), "tie1");
}

TEST_F(Queries3D, MissesClearTheHitAndBrokenRaysFindNothing) {
    Box3D("target", {5, 0, 0}, {2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
    // The hit still holds "target" from the call above, so a miss that left it alone would show in
    // the next check.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {-1, 0, 0}, hit));
    EXPECT_TRUE(hit.collider.IsNull());
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, -1));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Physics::Raycast({nan, 0, 0}, {1, 0, 0}, hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, nan, 0}, hit));
    EXPECT_TRUE(Physics::OverlapSphere({0, nan, 0}, 100).empty());
}

TEST_F(Queries3D, LayerMaskPicksTheLayers) {
    const int player = Layers::NameToLayer("Player"), enemy = Layers::NameToLayer("Enemy");
    Sphere3D("player", {2, 0, 0}, 1, player);
    Sphere3D("enemy", {5, 0, 0}, 1, enemy);
    Sphere3D("ignored", {0, 3, 0}, 1, Layers::NameToLayer("Ignore Raycast"));
    RaycastHit hit;
    // The ray reaches the player at x = 1 before the enemy at x = 4; the mask must pass over the
    // nearer one instead of ending the search there.
    ASSERT_TRUE(Physics::Raycast({-5, 0, 0}, {1, 0, 0}, hit, 100, 1u << enemy));
    EXPECT_EQ(NameOf(hit.collider), "enemy");
    // Only the "ignored" sphere lies below this start. Without a mask a ray skips that layer,
    // whereas the overlap below, also without one, reports it.
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}));
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 10)), (Strings{"player", "ignored", "enemy"}));
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 10, 1u << player)), Strings{"player"});
    // A mask of 0 selects no layer, so even a box around everything finds nothing.
    EXPECT_TRUE(Physics::OverlapBox({0, 0, 0}, {9, 9, 9}, math::Identity(), 0).empty());
}

TEST_F(Queries3D, QueriesSeeChangesMadeJustBefore) {
    struct Change {
        const char* name;
        void (*apply)(BoxCollider&);
        bool stillHit;
    } changes[] = {
        {"moved away",
         [](BoxCollider& b) {
             b.transform().SetPosition({5, 0, 40});
         },
         false},
        {"parent turned",
         [](BoxCollider& b) {
             b.transform().parent()->SetEulerAngles({0, 0, 90});
         },
         false},
        {"resized",
         [](BoxCollider& b) {
             b.SetSize({0.1f, 0.1f, 0.1f});
         },
         false},
        {"centre moved",
         [](BoxCollider& b) {
             b.SetCenter({0, 0, 4});
         },
         false},
        {"disabled", [](BoxCollider& b) { b.SetEnabled(false); }, false},
        {"deactivated", [](BoxCollider& b) { b.sceneObject().SetActive(false); }, false},
        {"destroyed now", [](BoxCollider& b) { DestroyImmediate(&b.sceneObject()); }, false},
        {"deeper",
         [](BoxCollider& b) {
             b.SetSize({2, 2, 10});
         },
         true},
    };
    for (const Change& c : changes) {
        World::Get().Reset();
        Handle<SceneObject> parent = SceneObject::Create("parent");
        // The ray runs along z = 0, only 0.5 inside the box, so small changes decide: a centre
        // moved by 4 puts the span at 3.5 .. 7.5 and misses, a depth of 10 gives -3.5 .. 6.5 and
        // still hits.
        Handle<BoxCollider> box = Box3D("box", {5, 0, 1.5f}, {2, 2, 4}); // spans z -0.5 .. 3.5
        box->transform().SetParent(&parent->transform());
        // Both queries run once before the change, so an answer kept from then would show up
        // afterwards.
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0})) << c.name;
        ASSERT_EQ(Physics::OverlapSphere({5, 0, 0}, 0.1f).size(), 1u) << c.name;
        // The change may destroy the box, so from here on only Physics is asked, not the handle.
        c.apply(*box);
        EXPECT_EQ(Physics::Raycast({0, 0, 0}, {1, 0, 0}), c.stillHit) << c.name;
        EXPECT_EQ(Physics::OverlapSphere({5, 0, 0}, 0.1f).size(), c.stillHit ? 1u : 0u) << c.name;
    }
}

TEST_F(Queries3D, OverlapBoxTestsTheTurnedBoxNotItsBoundingBox) {
    const Quaternion diagonal = math::Euler(0, 0, 45);
    Sphere3D("onDiagonal", {2, 2, 0}, 0.3f);
    Box3D("besideDiagonal", {0, 2.5f, 0}, {1, 1, 1}); // inside the query's axis-aligned bounds only
    Handle<BoxCollider> along = Box3D("alongDiagonal", {-1.5f, -1.6f, 0}, {2, 0.1f, 1});
    along->transform().SetRotation(diagonal);
    // Its centre is about 0.71 off the diagonal. Less the half widths 0.05 and 0.2, a gap of about
    // 0.46 remains, although the bounding boxes of the two do overlap.
    Handle<BoxCollider> across = Box3D("acrossCorner", {-2.6f, -1.6f, 0}, {2, 0.1f, 1});
    across->transform().SetRotation(diagonal);

    // A strip 6 long and 0.4 wide along the diagonal of the x-y plane.
    EXPECT_EQ(Names(Physics::OverlapBox({0, 0, 0}, {3, 0.2f, 1}, diagonal)), (Strings{"alongDiagonal", "onDiagonal"}));
    // Unturned, the strip covers only y from -0.2 to 0.2, where none of the four colliders
    // reaches.
    EXPECT_EQ(Names(Physics::OverlapBox({0, 0, 0}, {3, 0.2f, 1})), Strings{});
    EXPECT_TRUE(Physics::OverlapBox({0, 0, 0}, {-1, 1, 1}).empty());
}

TEST_F(Queries3D, OverlapSphereComesNearestCentreFirstAndTouchingCounts) {
    Sphere3D("touching", {0, 3, 0}, 1);
    Box3D("box", {1.5f, 0, 0}, {1, 1, 1});
    Capsule("capsule", {0, 0, -1}, 0.5f, 2);
    // Its centre is about 3.54 away, which leaves a gap of about 0.14 to the query sphere. The
    // corner of its bounding box at (1.1, 1.1) is only 1.56 away, so a test of bounds alone would
    // report it.
    Sphere3D("outside", {2.5f, 2.5f, 0}, 1.4f);
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 2)), (Strings{"capsule", "box", "touching"}));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, -1).empty());
}

TEST_F(Queries3D, BoundsFollowTheTurnedShapeAndTheRigidBodyIsFoundAbove) {
    Handle<BoxCollider> box = Box3D("box", {1, 2, 3}, {2, 2, 2});
    box->transform().SetEulerAngles({0, 0, 45});
    Bounds b = box->bounds();
    ExpectNear(b.center, {1, 2, 3}, "centre");
    // Turned by 45 degrees, a half extent of 1 reaches cos 45 + sin 45 = sqrt(2) along x and y; z
    // is the axis of the turn and stays at 1.
    ExpectNear(b.extents, {std::sqrt(2.0f), std::sqrt(2.0f), 1}, "extents");
    Handle<BoxCollider2D> flat = Box2D("flat", {4, 5}, {2, 4});
    EXPECT_NEAR(flat->bounds().extents.y, 2, kTolerance);

    // There is no body on the box or above it yet. Once the box has a parent with one, the same
    // call must find it.
    EXPECT_TRUE(box->attachedRigidbody().IsNull());
    Handle<SceneObject> body = SceneObject::Create("body");
    Handle<Rigidbody> rigid = body->AddComponent<Rigidbody>();
    box->transform().SetParent(&body->transform());
    EXPECT_EQ(box->attachedRigidbody(), rigid);
}

} // namespace
} // namespace garrison::testing
