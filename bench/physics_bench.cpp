// Queries among many colliders at the same density: a ray or an overlap among 2,000 colliders must cost no
// more than three times what it costs among 200.

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics2d.h"
#include "engine/world.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace garrison {
namespace {

// One collider for every 4 square units, spread at random over a square of the x-y plane, like units on a
// battlefield; queries start at random points of the same square.
constexpr float kAreaPerCollider = 4;
constexpr float kRayLength = 10;
constexpr float kOverlapRadius = 2;
// Points and directions are drawn before the timed loop, so no random number generation is
// measured; the loops cycle through them by index.
constexpr int kQueryPoints = 1024;

// Two pairs of parallel arrays: queryPoints[i] goes with directions[i], and movers[m] with
// homes[m].
struct Field {
    float side;
    std::vector<Vector2> queryPoints;
    std::vector<Vector2> directions;
    std::vector<Handle<Transform>> movers;
    std::vector<Vector3> homes;
};

// Lays out `count` colliders, 2D ones when `flat` and 3D ones otherwise. The count must be above
// zero, since MoveThenRay2D takes an index modulo the number of movers.
Field Build(int64_t count, bool flat) {
    World::Get().Reset();
    Engine::Configure({.headless = true, .fast = true});
    Field field;
    // The side grows with the root of the count, which keeps the density fixed: 200 colliders give
    // sqrt(800), about 28.3 units, and 2,000 give sqrt(8000), about 89.4.
    field.side = std::sqrt(static_cast<float>(count) * kAreaPerCollider);
    // The fixed seed repeats the same field each time the library calls a benchmark function again
    // to settle its iteration count.
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> at(0, field.side), angle(0, 2 * math::kPi), size(0.5f, 1.5f);
    for (int64_t i = 0; i < count; ++i) {
        Handle<SceneObject> o = SceneObject::Create("unit");
        o->transform().SetPosition({at(rng), at(rng), 0});
        o->transform().SetEulerAngles({0, 0, angle(rng) * math::kRad2Deg});
        // Even indices become boxes, odd ones circles or spheres. The 2D and 3D branches draw
        // equally many sizes (two for a box, one for a round shape), so both kinds of field share
        // one layout.
        bool box = i % 2 == 0;
        if (flat && box)
            o->AddComponent<BoxCollider2D>()->SetSize({size(rng), size(rng)});
        else if (flat)
            o->AddComponent<CircleCollider2D>()->SetRadius(size(rng) / 2);
        else if (box)
            o->AddComponent<BoxCollider>()->SetSize({size(rng), size(rng), 1});
        else
            o->AddComponent<SphereCollider>()->SetRadius(size(rng) / 2);
        field.movers.emplace_back(&o->transform());
        field.homes.push_back(o->transform().position());
    }
    for (int i = 0; i < kQueryPoints; ++i) {
        field.queryPoints.emplace_back(at(rng), at(rng));
        // Cosine and sine of one angle give a direction of unit length.
        float a = angle(rng);
        field.directions.emplace_back(std::cos(a), std::sin(a));
    }
    return field;
}

// Reports the average found per query: at most 1 for rays, possibly more for overlaps, which count
// every result.
void Finish(benchmark::State& state, int64_t found) {
    state.counters["found/query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    World::Get().Reset();
}

void Ray2D(benchmark::State& state) {
    Field f = Build(state.range(0), true);
    int64_t found = 0;
    size_t i = 0;
    for (auto _ : state) {
        i = (i + 1) % kQueryPoints;
        RaycastHit2D hit = Physics2D::Raycast(f.queryPoints[i], f.directions[i], kRayLength);
        found += hit ? 1 : 0;
        // Keeps the compiler from discarding the query's result as unused.
        benchmark::DoNotOptimize(hit.distance);
    }
    Finish(state, found);
}

void Overlap2D(benchmark::State& state) {
    Field f = Build(state.range(0), true);
    int64_t found = 0;
    size_t i = 0;
    for (auto _ : state) {
        i = (i + 1) % kQueryPoints;
        found += static_cast<int64_t>(Physics2D::OverlapCircleAll(f.queryPoints[i], kOverlapRadius).size());
    }
    Finish(state, found);
}

void Ray3D(benchmark::State& state) {
    Field f = Build(state.range(0), false);
    int64_t found = 0;
    size_t i = 0;
    RaycastHit hit;
    for (auto _ : state) {
        i = (i + 1) % kQueryPoints;
        Vector2 p = f.queryPoints[i], d = f.directions[i];
        // The ray runs in the z = 0 plane, where all the colliders have their centres.
        found += Physics::Raycast({p, 0}, {d, 0}, hit, kRayLength) ? 1 : 0;
        benchmark::DoNotOptimize(hit.distance);
    }
    Finish(state, found);
}

void Overlap3D(benchmark::State& state) {
    Field f = Build(state.range(0), false);
    int64_t found = 0;
    size_t i = 0;
    for (auto _ : state) {
        i = (i + 1) % kQueryPoints;
        found += static_cast<int64_t>(Physics::OverlapSphere({f.queryPoints[i], 0}, kOverlapRadius).size());
    }
    Finish(state, found);
}

// As in a battle: a unit steps, then asks; the query re-syncs only what moved. Units step around their homes,
// so the field keeps its density.
void MoveThenRay2D(benchmark::State& state) {
    Field f = Build(state.range(0), true);
    int64_t found = 0;
    size_t i = 0;
    for (auto _ : state) {
        i = (i + 1) % kQueryPoints;
        // With 200 movers the index wraps, so i = 450 moves unit 50; with 2,000 it stays below
        // 1,024, so only the first 1,024 units step.
        size_t m = i % f.movers.size();
        // The step of 0.3 is taken from the home, not from the current position, so repeated steps
        // never add up to a drift. The move is timed together with the ray.
        f.movers[m]->SetPosition(f.homes[m] + Vector3(f.directions[i] * 0.3f, 0));
        found += Physics2D::Raycast(f.queryPoints[i], f.directions[i], kRayLength) ? 1 : 0;
    }
    Finish(state, found);
}

// Each Arg reaches Build as the collider count through state.range(0); compare the 2,000 row with
// the 200 row of the same benchmark to get the cost ratio.
BENCHMARK(Ray2D)->Arg(200)->Arg(2000)->Unit(benchmark::kNanosecond);
BENCHMARK(Overlap2D)->Arg(200)->Arg(2000)->Unit(benchmark::kNanosecond);
BENCHMARK(Ray3D)->Arg(200)->Arg(2000)->Unit(benchmark::kNanosecond);
BENCHMARK(Overlap3D)->Arg(200)->Arg(2000)->Unit(benchmark::kNanosecond);
BENCHMARK(MoveThenRay2D)->Arg(200)->Arg(2000)->Unit(benchmark::kNanosecond);

} // namespace
} // namespace garrison
