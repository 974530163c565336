/*
 * Measures game time from a single start shared by the whole process.
 */
#include "battle/core/battle_clock.h"

#include "engine/time.h"

namespace garrison::BattleClock {

namespace {
double origin = 0;
} // namespace

void Start() {
    origin = Time::time();
}

float Now() {
    // Subtracts in double and narrows last, so the float rounds a small number.
    return static_cast<float>(Time::time() - origin);
}

} // namespace garrison::BattleClock
