/*
 * Keeps one process-wide generator state and turns its 32-bit steps into whole numbers and
 * fractions, also reachable through reflection. Each draw advances that shared state, so the order
 * of calls decides the results.
 */
#include "engine/random.h"

#include "engine/reflect.h"

namespace garrison {

namespace {
Random::State current{123456789u, 362436069u, 521288629u, 88675123u};
}

void Random::InitState(int32_t seed) {
    uint32_t s = static_cast<uint32_t>(seed);
    current.x = s;
    // Seed 0 still gives y = 1, so seeding never leaves four zero words, a state Next could not
    // get out of.
    current.y = current.x * 1812433253u + 1u;
    current.z = current.y * 1812433253u + 1u;
    current.w = current.z * 1812433253u + 1u;
}

uint32_t Random::Next() {
    uint32_t t = current.x ^ (current.x << 11);
    current.x = current.y;
    current.y = current.z;
    current.z = current.w;
    current.w = current.w ^ (current.w >> 19) ^ t ^ (t >> 8);
    return current.w;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Taken in 64 bits because max - min can exceed int. The early return above draws nothing, so
    // an empty range leaves the sequence untouched.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(Next() % span));
}

float Random::value() { return static_cast<float>(Next() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu); }

float Random::Range(float min, float max) {
    float t = value();
    return min + (max - min) * t;
}

Random::State Random::state() { return current; }
void Random::SetState(State s) { current = s; }

GARRISON_REFLECT(Random) {
    r.Static("InitState", &Random::InitState);
    r.Static("Range", static_cast<int (*)(int, int)>(&Random::Range));
    r.Static("Range", static_cast<float (*)(float, float)>(&Random::Range));
    r.StaticProperty("value", &Random::value);
}

} // namespace garrison
