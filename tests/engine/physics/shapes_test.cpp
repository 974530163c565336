#include "engine/physics/shapes.h"

#include <gtest/gtest.h>

#include <random>

namespace garrison::shapes {
namespace {

Shape3D Box(Vector3 center, Vector3 half) {
    return Shape3D::Box(center, math::Identity(), half);
}

// The same box described with its axes turned a quarter about z: +y, -x, +z with the x and y extents swapped.
// Boxes along the world axes take their own short test; this description goes through the general one.
Shape3D QuarterTurned(const Shape3D& box) {
    Shape3D turned = box;
    turned.axis[0] = {0, 1, 0};
    turned.axis[1] = {-1, 0, 0};
    turned.axis[2] = {0, 0, 1};
    turned.half = {box.half.y, box.half.x, box.half.z};
    return turned;
}

TEST(BoxOverlap, AlongTheWorldAxesAgreesWithTheGeneralTestAtEveryDistance) {
    // Centres and extents on a grid of quarters make exact contacts, and the tolerance a few steps beyond them.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> quarters(-12, 12), extents(0, 8), slack(0, 3);
    int touching = 0;
    for (int i = 0; i < 20000; ++i) {
        Vector3 half{extents(random) * 0.25f, extents(random) * 0.25f, extents(random) * 0.25f};
        Shape3D a = Box({quarters(random) * 0.25f, quarters(random) * 0.25f, quarters(random) * 0.25f}, half);
        Shape3D b = Box({quarters(random) * 0.25f, quarters(random) * 0.25f, quarters(random) * 0.25f},
                        {extents(random) * 0.25f, extents(random) * 0.25f, extents(random) * 0.25f});
        // Now and then, move b out along x to touch a, or to just within or beyond the tolerance.
        if (i % 4 == 0) {
            const float nudge[] = {0, 0.5e-6f, 2e-6f, -0.5e-6f};
            b.center.x = a.center.x + a.half.x + b.half.x + nudge[slack(random)];
        }
        const bool general = Overlap(QuarterTurned(a), QuarterTurned(b));
        ASSERT_EQ(Overlap(a, b), general) << i;
        ASSERT_EQ(Overlap(b, a), general) << i;
        ASSERT_EQ(Overlap(a, QuarterTurned(b)), general) << i;
        if (i % 4 == 0 && general) ++touching;
    }
    EXPECT_GT(touching, 1000); // the contacts were there to be told apart
}

TEST(BoxOverlap, TouchingCountsAndAGapBeyondTheToleranceSeparates) {
    const Shape3D a = Box({0, 0, 0}, {1, 1, 1});
    struct Case {
        float x;
        bool overlaps;
    } cases[] = {{2, true}, {-2, true}, {2.0000005f, true}, {2.01f, false}, {-2.01f, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Overlap(a, Box({c.x, 0.5f, 0}, {1, 1, 1})), c.overlaps) << c.x;
        EXPECT_EQ(Overlap(a, Box({0.5f, 0, c.x}, {1, 1, 1})), c.overlaps) << c.x;
    }
}

} // namespace
} // namespace garrison::shapes
