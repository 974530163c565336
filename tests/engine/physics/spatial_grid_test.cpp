/*
 * Runs the grid against a plain scan over all boxes, then through extreme input: infinite rays,
 * NaN boxes and coordinates far outside the cells. Create returns a leaf index that Move and
 * Destroy take, and queries hand back the user pointer given to Create. The tests therefore use
 * the addresses of their own variables as identities.
 */
#include "engine/physics/spatial_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace garrison::testing {
namespace {

using Grid = SpatialGrid<3>;

// The grid is given the item's address, so the vector that holds the items must keep its size
// while the grid is in use. A leaf of -1 means that the item is not in the grid.
struct Item {
    Grid::Box box;
    int leaf = -1;
};

// Mostly unit-sized boxes, some far larger than a cell and a few far off.
Grid::Box RandomBox(std::mt19937& rng) {
    std::uniform_real_distribution<float> at(-50, 50), size(0.1f, 4), big(10, 60);
    std::uniform_int_distribution<int> kind(0, 39);
    int k = kind(rng);
    Grid::Vec lo(at(rng), at(rng), at(rng));
    // One box in 40 lands up to 5e8 away. Floats there are up to 32 apart, so adding the extent
    // may round back to lo and leave a box without thickness.
    if (k == 0) lo *= 1e7f;
    Grid::Vec extent = k == 1 ? Grid::Vec(big(rng), big(rng), size(rng)) : Grid::Vec(size(rng), size(rng), size(rng));
    return {lo, lo + extent};
}

// Clips the range 0 .. maxDistance to the stretch between the two faces on each axis; the ray
// meets the box if something is left. Min and max sort the two crossings, as a negative direction
// swaps them. With faces at 5 and 6, origin 0 and d = 0.5 the stretch is 10 .. 12.
bool RayMeetsBox(const Grid::Box& b, Grid::Vec o, Grid::Vec d, float maxDistance) {
    float lo = 0, hi = maxDistance;
    for (int k = 0; k < 3; ++k) {
        float t1 = (b.min[k] - o[k]) / d[k], t2 = (b.max[k] - o[k]) / d[k];
        lo = std::max(lo, std::min(t1, t2));
        hi = std::min(hi, std::max(t1, t2));
    }
    return lo <= hi;
}

// The broad phase must report every box that meets the query exactly once, and nothing that was removed,
// whatever sequence of creations, moves and removals built it; large and far-off boxes included.
TEST(SpatialGrid, FindsEveryBoxOnceThroughCreationsMovesAndRemovals) {
    // The fixed seed repeats the same sequence on each run with the same library, so a failing
    // round can be reproduced.
    std::mt19937 rng(7);
    Grid grid;
    std::vector<Item> items(600);
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].box = RandomBox(rng);
        items[i].leaf = grid.Create(items[i].box, &items[i]);
    }
    std::uniform_int_distribution<size_t> pick(0, items.size() - 1);
    std::uniform_real_distribution<float> nudge(-0.3f, 0.3f), unit(-1, 1);
    for (int round = 0; round < 40; ++round) {
        for (int k = 0; k < 100; ++k) {
            Item& it = items[pick(rng)];
            // An item that was removed goes back in when it is picked again, whatever k says, so
            // leaves are created all through the run and not only at its start.
            if (it.leaf < 0) {
                it.box = RandomBox(rng);
                it.leaf = grid.Create(it.box, &it);
            } else if (k % 7 == 0) {
                grid.Destroy(it.leaf);
                it.leaf = -1;
            } else if (k % 3 == 0) {
                it.box = RandomBox(rng); // a jump
                grid.Move(it.leaf, it.box);
            } else {
                Grid::Vec step(nudge(rng), nudge(rng), nudge(rng));
                it.box = {it.box.min + step, it.box.max + step};
                grid.Move(it.leaf, it.box);
            }
        }
        Grid::Box query = RandomBox(rng);
        query.max += Grid::Vec(10);
        std::vector<const Item*> found;
        grid.Query(query, [&](void* user) { found.push_back(static_cast<const Item*>(user)); });
        Grid::Vec origin(unit(rng) * 60, unit(rng) * 60, unit(rng) * 60);
        Grid::Vec direction = glm::normalize(Grid::Vec(unit(rng), unit(rng), unit(rng)));
        std::vector<const Item*> onRay;
        // The callback leaves the distance alone, so the ray keeps its full length of 80 and has
        // to report everything the scan finds.
        grid.RayCast(origin, direction, 80,
                     [&](void* user, float&) { onRay.push_back(static_cast<const Item*>(user)); });
        for (const Item& it : items) {
            if (it.leaf < 0) {
                // A removed item's address must not come back, even if its old box meets the
                // query.
                EXPECT_EQ(std::count(found.begin(), found.end(), &it), 0);
                continue;
            }
            EXPECT_EQ(std::count(found.begin(), found.end(), &it), Grid::Overlaps(it.box, query) ? 1 : 0) << round;
            EXPECT_EQ(std::count(onRay.begin(), onRay.end(), &it), RayMeetsBox(it.box, origin, direction, 80) ? 1 : 0)
                << round;
        }
    }
    // Proves that the run also covered the boxes which the grid counts as large.
    EXPECT_GT(grid.LargeCount(), 0u);
}

TEST(SpatialGrid, ShorteningTheRayPrunesWhatLiesBeyond) {
    Grid grid;
    int items[10];
    for (int i = 0; i < 10; ++i)
        grid.Create({{i * 10.0f, -1, -1}, {i * 10.0f + 1, 1, 1}}, &items[i]);
    std::vector<void*> visited;
    // The first box lies 5 units along the ray. Lowering max through the reference must stop the
    // walk before the other nine.
    grid.RayCast({-5, 0, 0}, {1, 0, 0}, 1000, [&](void* user, float& max) {
        visited.push_back(user);
        max = 0; // nothing lies at the origin, so nothing more may be visited
    });
    EXPECT_EQ(visited.size(), 1u);
}

TEST(SpatialGrid, UnboundedRaysAndHugeQueriesEndAndNonFiniteBoxesAreNeverFound) {
    Grid grid;
    int near, far, broken;
    grid.Create({{5, -1, -1}, {6, 1, 1}}, &near);
    // The index is pinned because Destroy(1) below relies on it. At 1e9 floats are 64 apart, so
    // both x faces round to the same value.
    ASSERT_EQ(grid.Create({{1e9f, -1, -1}, {1e9f + 1, 1, 1}}, &far), 1);
    float nan = std::numeric_limits<float>::quiet_NaN();
    grid.Create({{nan, 0, 0}, {nan, 1, 1}}, &broken);
    std::vector<void*> onRay;
    grid.RayCast({0, 0, 0}, {1, 0, 0}, std::numeric_limits<float>::infinity(),
                 [&](void* user, float&) { onRay.push_back(user); });
    EXPECT_EQ(onRay, (std::vector<void*>{&near, &far}));
    // Once the far box is gone, an unbounded ray walks only as far as what is left.
    grid.Destroy(1);
    onRay.clear();
    grid.RayCast({0, 0, 0}, {1, 0, 0}, std::numeric_limits<float>::infinity(),
                 [&](void* user, float&) { onRay.push_back(user); });
    EXPECT_EQ(onRay, (std::vector<void*>{&near}));
    grid.Create({{1e9f, -1, -1}, {1e9f + 1, 1, 1}}, &far);
    std::vector<void*> inBox;
    // The query covers both finite boxes; the one with NaN coordinates stays out even here.
    grid.Query({{-1e10f, -1e10f, -1e10f}, {1e10f, 1e10f, 1e10f}}, [&](void* user) { inBox.push_back(user); });
    EXPECT_EQ(inBox.size(), 2u);
}

// Far beyond the cells every coordinate falls on a clamped border cell, and a short ray starting out there used to
// step from wall to wall without getting anywhere: the frame never ended.
TEST(SpatialGrid, AShortRayFromFarBeyondTheCellsEndsAndFindsWhatItMeets) {
    Grid grid;
    int near, there;
    grid.Create({{0, 0, 0}, {1, 1, 1}}, &near);
    // Floats of this size are about 2e21 apart: the box margin of 1e24 survives rounding, while a
    // ray of length 5 doesn't change the coordinates at all.
    const Grid::Vec far{-3.4e28f, -2.4e28f, -7e27f};
    grid.Create({far - Grid::Vec(1e24f), far + Grid::Vec(1e24f)}, &there);
    for (Grid::Vec direction : {Grid::Vec(-1, 0, 0), Grid::Vec(0.6f, -0.8f, 0), Grid::Vec(0, 0, 1)}) {
        std::vector<void*> onRay;
        grid.RayCast(far, direction, 5, [&](void* user, float&) { onRay.push_back(user); });
        EXPECT_EQ(onRay, (std::vector<void*>{&there}));
    }
}

TEST(SpatialGrid, AQueryStartedInsideAnotherIsRefused) {
    Grid grid;
    int item;
    grid.Create({{0, 0, 0}, {1, 1, 1}}, &item);
    // The inner query throws inside the callback, and the exception passes through the outer one.
    // The plain query afterwards shows that the grid accepts queries again.
    EXPECT_THROW(grid.Query({{0, 0, 0}, {1, 1, 1}},
                            [&](void*) {
                                grid.Query({{0, 0, 0}, {1, 1, 1}}, [](void*) {});
                            }),
                 std::logic_error);
    int calls = 0;
    grid.Query({{0, 0, 0}, {1, 1, 1}}, [&](void*) { ++calls; });
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace garrison::testing
