#pragma once
// A clean world for each test: every object, routine, timed call and tween of the test before is gone, and
// input and the screen are back to their defaults.

#include "engine/engine.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/routine.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/timed_calls.h"
#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"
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

    // Moves the mouse and presses or releases the left button (screen pixels, origin lower left); each call is
    // one frame, and a click is a press and a release.
    static void MoveTo(Vector2 p) {
        Input::InjectMouseMove(p);
        Frames(1);
    }
    static void Press(Vector2 p) {
        Input::InjectMouseMove(p);
        Input::InjectMouseButton(0, true);
        Frames(1);
    }
    static void Release(Vector2 p) {
        Input::InjectMouseMove(p);
        Input::InjectMouseButton(0, false);
        Frames(1);
    }
    static void Click(Vector2 p) {
        Press(p);
        Release(p);
    }
    // The screen point at the centre of an interface element.
    static Vector2 CentreOf(const SceneObject& element) {
        auto corners = static_cast<const RectTransform&>(element.transform()).GetWorldCorners();
        return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    }
};

} // namespace garrison::testing
