#pragma once
// A clean world for each test: every object, routine, timed call and tween of the test before is gone, and
// input and the screen are back to their defaults.

#include "engine/engine.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/routine.h"
#include "engine/time.h"
#include "engine/timed_calls.h"
#include "engine/tween/tweens.h"
#include "engine/world.h"

#include <gtest/gtest.h>

namespace garrison::testing {

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        Tweens::Clear();
        World::Get().Reset();
        Input::Reset();
        Screen::Reset();
        TimedCalls::Clear();
        Time::Reset();
        Engine::Configure({.headless = true, .fast = true});
    }
    // Runs `n` frames of the real loop.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::RunFrame();
    }
};

} // namespace garrison::testing
