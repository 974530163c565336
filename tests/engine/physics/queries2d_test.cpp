/*
 * Pins down what the 2D physics queries answer: rays, overlaps of circles and points, and 3D rays
 * against flat colliders. Tests lay out boxes and circles whose edges are easy to compute, run a
 * query and compare the surface data, or the names when order matters. Loops over several cases
 * reset the world first, so that colliders from one case cannot answer in the next. Several tests
 * query, change a collider and query again with no frame in between, so results must follow the
 * current state of the scene.
 */
#include "physics_scene.h"

#include <cmath>
#include <limits>

namespace garrison::testing {
namespace {

constexpr float kTolerance = 1e-4f;

// Compares each component by itself; `what` names the table row or value in the failure message.
void ExpectNear(Vector2 actual, Vector2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
}

using Queries2D = WorldTest;

// The turned box is a diamond with its left corner at x = 5 - s2, about 3.59. At y = 0.5 its edge
// has moved 0.5 to the right, so the ray enters at 5.5 - s2, about 4.09.
TEST_F(Queries2D, FirstHitGivesTheNearestSurfaceAndItsNormal) {
    const float s2 = std::sqrt(2.0f);
    struct Case {
        const char* name;
        bool circle;
        float rotation;
        Vector2 origin, direction;
        float distance, fraction;
        Vector2 point, normal;
    } cases[] = {
        {"box face", false, 0, {0, 0}, {1, 0}, 4, 0.4f, {4, 0}, {-1, 0}},
        {"box from above", false, 0, {5, 9}, {0, -3}, 8, 0.8f, {5, 1}, {0, 1}},
        {"circle", true, 0, {0, 0}, {1, 0}, 4, 0.4f, {4, 0}, {-1, 0}},
        {"turned box edge",
         false,
         45,
         {0, 0.5f},
         {1, 0},
         5.5f - s2,
         (5.5f - s2) / 10,
         {5.5f - s2, 0.5f},
         {-1 / s2, 1 / s2}},
    };
    for (const Case& c : cases) {
        World::Get().Reset();
        Handle<Collider2D> target;
        if (c.circle)
            target = Circle2D("target", {5, 0}, 1);
        else
            target = Box2D("target", {5, 0}, {2, 2});
        target->transform().SetEulerAngles({0, 0, c.rotation});

        // The length is 10 in every row, so the fraction is distance / 10. The direction (0, -3)
        // still gives distance 8: its size does not scale the result.
        RaycastHit2D hit = Physics2D::Raycast(c.origin, c.direction, 10);
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(hit.collider, target) << c.name;
        EXPECT_EQ(hit.transform.Get(), &target->transform()) << c.name;
        EXPECT_NEAR(hit.distance, c.distance, kTolerance) << c.name;
        EXPECT_NEAR(hit.fraction, c.fraction, kTolerance) << c.name;
        ExpectNear(hit.point, c.point, c.name);
        ExpectNear(hit.normal, c.normal, c.name);
    }
}

// The near faces lie at 2.5, 5.5, 5.5 and 8.5. "far" is created first, so creation order alone
// would give a different list; it decides only between the two equal boxes.
TEST_F(Queries2D, AllHitsComeNearestFirstAndTiesInCreationOrder) {
    Box2D("far", {9, 0}, {1, 1});
    Box2D("tie1", {6, 0}, {1, 1});
    Box2D("tie2", {6, 0}, {1, 1});
    Handle<BoxCollider2D> near = Box2D("near", {3, 0}, {1, 1});
    Circle2D("aside", {5, 3}, 1);

    EXPECT_EQ(Names(Physics2D::RaycastAll({0, 0}, {1, 0})), (Strings{"near", "tie1", "tie2", "far"}));
    EXPECT_EQ(NameOf(Physics2D::Raycast({0, 0}, {1, 0}).collider), "near");
    // The box stays disabled for the rest of the test, which is why the reversed ray does not list
    // it either.
    near->SetEnabled(false);
    EXPECT_EQ(NameOf(Physics2D::Raycast({0, 0}, {1, 0}).collider), "tie1");
    // From the other side the order turns round, but the tie still goes by creation.
    EXPECT_EQ(Names(Physics2D::RaycastAll({20, 0}, {-1, 0})), (Strings{"far", "tie1", "tie2"}));
}

// With no surface crossed on the way in, the hit reports the origin itself and the reversed unit
// direction as its normal.
TEST_F(Queries2D, RayStartingInsideHitsAtZeroAgainstTheRay) {
    const Vector2 direction{0.6f, 0.8f};
    for (bool circle : {false, true}) {
        World::Get().Reset();
        if (circle)
            Circle2D("inside", {0, 0}, 2);
        else
            Box2D("inside", {0, 0}, {4, 4});
        // Spans y 7 to 9. The ray climbs 0.8 per unit from y = 0.5 and gets there after 6.5 / 0.8
        // = 8.125, within its length of 20, so a start inside one collider does not end the
        // search.
        Box2D("beyond", {0, 8}, {20, 2});

        // Passing a direction of length 5 shows that the normal is built from the normalised one.
        RaycastHit2D hit = Physics2D::Raycast({0.5f, 0.5f}, direction * 5.0f, 20);
        ASSERT_TRUE(hit) << circle;
        EXPECT_EQ(NameOf(hit.collider), "inside");
        EXPECT_EQ(hit.distance, 0);
        EXPECT_EQ(hit.fraction, 0);
        ExpectNear(hit.point, {0.5f, 0.5f}, "point");
        ExpectNear(hit.normal, -direction, "normal");
        EXPECT_EQ(Names(Physics2D::RaycastAll({0.5f, 0.5f}, direction, 20)), (Strings{"inside", "beyond"}));
    }
}

TEST_F(Queries2D, LengthBoundsTheRayAndBrokenRaysFindNothing) {
    // The near face is at x = 4, so a length of 3.9 falls short and 4.0 just reaches; the end
    // point counts as a hit.
    Box2D("target", {5, 0}, {2, 2});
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}, 3.9f));
    EXPECT_TRUE(Physics2D::Raycast({0, 0}, {1, 0}, 4.0f));
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {0, 0}, 10));
    // The origin is inside the box, which would normally hit at zero; the negative length alone
    // rules it out.
    EXPECT_FALSE(Physics2D::Raycast({4.5f, 0}, {1, 0}, -1));
    EXPECT_TRUE(Physics2D::RaycastAll({0, 0}, {-1, 0}).empty());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Physics2D::Raycast({nan, 0}, {1, 0}));
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {nan, 0}));
    EXPECT_FALSE(Physics2D::OverlapCircle({nan, 0}, 100));
}

// A mask has one bit per layer, 1u << layer. Without a mask the nearest box, on "Ignore Raycast",
// is passed over and the wall behind it answers.
TEST_F(Queries2D, LayerMaskPicksTheLayersAndDefaultSkipsIgnoreRaycast) {
    const int wall = Layers::NameToLayer("Wall"), enemy = Layers::NameToLayer("Enemy");
    const int ignore = Layers::NameToLayer("Ignore Raycast");
    Box2D("ignored", {1, 0}, {1, 1}, ignore);
    Box2D("wall", {3, 0}, {1, 1}, wall);
    Box2D("enemy", {5, 0}, {1, 1}, enemy);

    EXPECT_EQ(NameOf(Physics2D::Raycast({0, 0}, {1, 0}).collider), "wall");
    EXPECT_EQ(NameOf(Physics2D::Raycast({0, 0}, {1, 0}, 10, 1u << enemy).collider), "enemy");
    EXPECT_EQ(Names(Physics2D::RaycastAll({0, 0}, {1, 0}, 10, Layers::kEverything)),
              (Strings{"ignored", "wall", "enemy"}));
    // The names in the mask are in the opposite order to the result, since sorting goes by
    // distance: the wall is centred on the query and the enemy is 2 away. The ignored box is also
    // in reach but not in the mask.
    EXPECT_EQ(Names(Physics2D::OverlapCircleAll({3, 0}, 5, Layers::GetMask({"Enemy", "Wall"}))),
              (Strings{"wall", "enemy"}));
    EXPECT_FALSE(Physics2D::OverlapPoint({5, 0}, 1u << wall));
    // The layer is the object's, read at the query.
    Physics2D::Raycast({0, 0}, {1, 0}).collider->sceneObject().layer = enemy;
    EXPECT_EQ(Names(Physics2D::RaycastAll({0, 0}, {1, 0}, 10, 1u << enemy)), (Strings{"wall", "enemy"}));
}

// Each row changes the box in one way and says whether the line y = 0 still meets it. The ray and
// the point (5, 0) must agree, so both kinds of query are held to the same current shape.
TEST_F(Queries2D, QueriesSeeChangesMadeJustBefore) {
    struct Change {
        const char* name;
        void (*apply)(BoxCollider2D&);
        bool stillHit;
    } changes[] = {
        {"moved away",
         [](BoxCollider2D& b) {
             b.transform().SetPosition({5, 50, 0});
         },
         false},
        {"parent moved",
         [](BoxCollider2D& b) {
             // The child's own local position is untouched; its world position has to be worked
             // out again through the parent, which puts it near y = -28.5.
             b.transform().parent()->SetPosition({0, -30, 0});
         },
         false},
        {"resized",
         [](BoxCollider2D& b) {
             // Shrinks about the centre, leaving only y 1.45 to 1.55.
             b.SetSize({0.1f, 0.1f});
         },
         false},
        {"offset",
         [](BoxCollider2D& b) {
             // The span becomes 3.5 to 7.5 although the transform has not moved.
             b.SetOffset({0, 4});
         },
         false},
        {"scaled",
         [](BoxCollider2D& b) {
             // The height of 4 becomes 0.04 around y = 1.5, so scale has to reach the shape as
             // well.
             b.transform().SetLocalScale({0.01f, 0.01f, 1});
         },
         false},
        {"disabled", [](BoxCollider2D& b) { b.SetEnabled(false); }, false},
        {"deactivated", [](BoxCollider2D& b) { b.sceneObject().SetActive(false); }, false},
        {"destroyed now", [](BoxCollider2D& b) { DestroyImmediate(&b); }, false},
        {"turned half round",
         [](BoxCollider2D& b) {
             // A half turn maps the box onto itself, so this row guards against a change simply
             // making the collider vanish from queries.
             b.transform().SetEulerAngles({0, 0, 180});
         },
         true},
        {"turned across",
         [](BoxCollider2D& b) {
             // The width of 2 is now the height, so the box spans y 0.5 to 2.5 and clears the
             // line.
             b.transform().SetEulerAngles({0, 0, 90});
         },
         false},
    };
    for (const Change& c : changes) {
        World::Get().Reset();
        Handle<SceneObject> parent = SceneObject::Create("parent");
        Handle<BoxCollider2D> box = Box2D("box", {5, 1.5f}, {2, 4}); // spans y -0.5 .. 3.5
        // Needed by the row that moves the parent; the others run with it too.
        box->transform().SetParent(&parent->transform());
        // Proves the box was hit beforehand, so a later miss comes from the change. It also runs a
        // query first, so anything remembered from it would be out of date after the change.
        ASSERT_TRUE(Physics2D::Raycast({0, 0}, {1, 0}, 10)) << c.name;
        c.apply(*box);
        EXPECT_EQ(bool(Physics2D::Raycast({0, 0}, {1, 0}, 10)), c.stillHit) << c.name;
        EXPECT_EQ(bool(Physics2D::OverlapPoint({5, 0})), c.stillHit) << c.name;
    }
}

// The first query runs with the circle 500 units away among many other colliders, then the circle
// jumps next to the origin. The fillers sit at y = 40, clear of the ray.
TEST_F(Queries2D, ColliderMovedFromFarAwayIsFoundWhereItIsNow) {
    Handle<CircleCollider2D> circle = Circle2D("mover", {500, 500}, 0.5f);
    for (int i = 0; i < 50; ++i)
        Box2D("filler", {float(i * 3), 40}, {1, 1});
    ASSERT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}));
    circle->transform().SetPosition({2, 0, 0});
    EXPECT_EQ(NameOf(Physics2D::Raycast({0, 0}, {1, 0}).collider), "mover");
    circle->SetEnabled(false);
    circle->SetEnabled(true);
    // The centres are 0.9 apart and the radii add up to 1, so the circle is found again after
    // being switched off and on.
    EXPECT_EQ(NameOf(Physics2D::OverlapCircle({2, 0.9f}, 0.5f)), "mover");
}

// Creation order is the reverse of the expected one. Centre distances are about 0.2, 1.5 and 3;
// the last collider is included because 3 - 1 equals the query radius of 2.
TEST_F(Queries2D, OverlapsComeNearestCentreFirstAndTouchingCounts) {
    Circle2D("touching", {3, 0}, 1); // its edge is exactly at the query's edge
    Box2D("middle", {0, 1.5f}, {1, 1});
    Box2D("centre", {0.2f, 0}, {1, 1});
    Circle2D("outside", {0, 2.6f}, 0.5f); // 0.1 short
    EXPECT_EQ(Names(Physics2D::OverlapCircleAll({0, 0}, 2)), (Strings{"centre", "middle", "touching"}));
    EXPECT_EQ(NameOf(Physics2D::OverlapCircle({0, 0}, 2)), "centre");
    EXPECT_FALSE(Physics2D::OverlapCircle({10, 10}, 2));
    // The point (0, 0) lies inside "centre", so the empty result is due to the negative radius.
    EXPECT_TRUE(Physics2D::OverlapCircleAll({0, 0}, -1).empty());
}

// Turned by 45 degrees, the box covers the points where |x| + |y| is at most about 1.414: 1.3 is
// inside, 0.9 + 0.9 = 1.8 is not. The point (0.1, 0) is in both shapes, so the earlier one wins.
TEST_F(Queries2D, OverlapPointFollowsTheTurnedShapeAndPicksTheFirstCreated) {
    Handle<BoxCollider2D> diamond = Box2D("diamond", {0, 0}, {2, 2});
    diamond->transform().SetEulerAngles({0, 0, 45});
    Circle2D("later", {0, 0}, 0.5f);
    EXPECT_EQ(NameOf(Physics2D::OverlapPoint({0, 1.3f})), "diamond"); // inside the tip, outside the square
    EXPECT_FALSE(Physics2D::OverlapPoint({0.9f, 0.9f}));              // inside the square, outside the diamond
    EXPECT_EQ(NameOf(Physics2D::OverlapPoint({0.1f, 0})), "diamond");
}

TEST_F(Queries2D, RayIntersectionPicksThePlaneNearestTheCamera) {
    Handle<BoxCollider2D> back = Box2D("back", {0, 0}, {4, 4});
    Handle<BoxCollider2D> front = Box2D("front", {1, 0}, {2, 2});
    // Box2D places everything at z = 0, so depth is set afterwards. The straight ray from z = -10
    // meets this plane after 8 units and the back one after 10, though the back box was created
    // first.
    front->transform().SetPosition({1, 0, -2});
    Ray straight{{1, 0, -10}, {0, 0, 1}};
    RaycastHit2D hit = Physics2D::GetRayIntersection(straight);
    EXPECT_EQ(NameOf(hit.collider), "front");
    EXPECT_NEAR(hit.distance, 8, kTolerance);

    // A slanted ray crosses the front plane beside the front box and the back plane inside the back box.
    Ray slanted{{-4, 0, -10}, math::Normalized(Vector3(0.3f, 0, 1))};
    // The ray gains 0.3 in x per unit of z. At z = -2 it is at x = -1.6, left of the front box's 0
    // to 2; at z = 0 it is at -1, inside the back box's -2 to 2.
    hit = Physics2D::GetRayIntersection(slanted);
    EXPECT_EQ(NameOf(hit.collider), "back");
    ExpectNear(hit.point, {-1, 0}, "slanted point");
    EXPECT_FALSE(Physics2D::GetRayIntersection(Ray{{1, 0, -10}, {0, 0, -1}}));
    // A length of 10 reaches both planes, and both boxes are on layer 0, so it is the mask that
    // excludes them.
    EXPECT_FALSE(Physics2D::GetRayIntersection(straight, 10, 1u << 9));
}

} // namespace
} // namespace garrison::testing
