#pragma once
// Random: the one seeded generator of the game rules (xorshift128). Nothing else may draw from it, so a battle
// seeded the same way plays the same way.

#include <cstdint>

namespace garrison {

class Random {
public:
    static void InitState(int32_t seed);
    // A whole number in [min, max); min when max <= min.
    static int Range(int min, int max);
    // A number in [min, max], either order.
    static float Range(float min, float max);
    // A number in [0, 1].
    static float value();

    struct State {
        uint32_t x, y, z, w;
    };
    static State state();
    static void SetState(State s);

private:
    static uint32_t Next();
};

} // namespace garrison
