/*
 * Checks how Input turns queued events into per-frame state, and how Screen takes its size. Tests
 * inject keys, buttons, moves and text, run a frame with Frames(1), and only then query, because
 * an event takes effect when a frame processes it. One test sends real SDL events through the same
 * route. Input and Screen are static, so their state outlives a single call; tests that change
 * Screen reset it at the end.
 */
#include "engine/platform/input.h"
#include "engine/platform/screen.h"

#include "world_fixture.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <optional>

namespace garrison {
namespace {

class InputTest : public testing::WorldTest {
protected:
    // GoogleTest runs only the most derived SetUp, so the base one must be called by hand; Input
    // is installed after it and before any event is injected.
    void SetUp() override {
        WorldTest::SetUp();
        Input::Install();
    }
    void TearDown() override {
        WorldTest::TearDown();
    }
};

TEST_F(InputTest, DownAndUpHoldForExactlyOneFrame) {
    Input::InjectKey(KeyCode::Escape, true);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_TRUE(Input::anyKeyDown());
    // With no new event the key stays held, but the one-frame flags drop: GetKeyDown and
    // anyKeyDown turn false while GetKey and anyKey stay true.
    Frames(1);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_FALSE(Input::anyKeyDown());
    EXPECT_TRUE(Input::anyKey());
    Input::InjectKey(KeyCode::Escape, false);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    Frames(1);
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::anyKey());
}

// Code that asks "pressed this frame, else released this frame" must see both halves of a quick click.
TEST_F(InputTest, PressAndReleaseWithinOneFrameAreSeenInTwoFrames) {
    Input::InjectMouseMove({100, 50});
    Input::InjectMouseButton(0, true);
    Input::InjectMouseButton(0, false);
    Input::InjectMouseMove({300, 60}); // queued behind the release, so it waits too
    // The first frame takes the move and the press, then stops at the release of the button
    // pressed in that same frame. Everything behind it waits, so the position is still (100, 50)
    // and not (300, 60).
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(100, 50, 0));
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(300, 60, 0));

    // Keys follow the same rule as mouse buttons.
    Input::InjectKey(KeyCode::A, true);
    Input::InjectKey(KeyCode::A, false);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
}

TEST_F(InputTest, LeftButtonActsAsFingerZeroThroughEveryPhase) {
    // One frame of the gesture: the events to inject before it, where nullopt means none, and the
    // touch expected after it.
    struct Step {
        std::optional<Vector2> move;
        std::optional<bool> button;
        int count;
        TouchPhase phase;
        Vector2 delta;
    };
    // Began reports no travel even though the pointer has just moved to (10, 20). The later move
    // gives (15, 18) - (10, 20) = (5, -2). A finger in its Ended frame still counts as one touch
    // and is gone a frame later.
    const Step steps[] = {
        {Vector2(10, 20), true, 1, TouchPhase::Began, {0, 0}},
        {std::nullopt, std::nullopt, 1, TouchPhase::Stationary, {0, 0}},
        {Vector2(15, 18), std::nullopt, 1, TouchPhase::Moved, {5, -2}},
        {std::nullopt, false, 1, TouchPhase::Ended, {0, 0}},
    };
    for (const Step& step : steps) {
        if (step.move) Input::InjectMouseMove(*step.move);
        if (step.button) Input::InjectMouseButton(0, *step.button);
        Frames(1);
        ASSERT_EQ(Input::touchCount(), step.count);
        Touch t = Input::GetTouch(0);
        EXPECT_EQ(t.fingerId, 0);
        EXPECT_EQ(t.phase, step.phase);
        EXPECT_EQ(t.deltaPosition, step.delta);
        EXPECT_EQ(t.position, Vector2(Input::mousePosition()));
    }
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    // An index at or past touchCount throws, so callers must check the count first.
    EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
    // The right button is no finger.
    Input::InjectMouseButton(1, true);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TypedTextLastsOneFrameAndKeepsItsOrder) {
    Input::InjectText("ab");
    Input::InjectText("中文");
    Frames(1);
    // Both pieces arrived before the same frame, so they are joined in the order of injection.
    EXPECT_EQ(Input::inputString(), "ab中文");
    Frames(1);
    EXPECT_EQ(Input::inputString(), "");
}

TEST_F(InputTest, OutOfRangeButtonsAndKeysAreSimplyUp) {
    // Neither event may leave a trace, not even in anyKeyDown; queries with an index too high or
    // below zero answer false instead of throwing.
    Input::InjectMouseButton(7, true);
    Input::InjectKey(KeyCode::None, true);
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButton(7));
    EXPECT_FALSE(Input::GetMouseButton(-1));
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
    EXPECT_FALSE(Input::anyKeyDown());
}

// The window system's events take the same path: pushed into the real event queue, pumped by the frame.
TEST_F(InputTest, WindowEventsArriveThroughThePump) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("input", 0, 0, 640, 360, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    Screen::SetSize(1280, 720); // twice the window's points in each direction
    uint32_t id = SDL_GetWindowID(window);

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    // The fields go by position: type, timestamp, window id, mouse id, button, state, clicks,
    // padding, x, y. The click is thus at x 10, y 0 in window points.
    e.button = {SDL_MOUSEBUTTONDOWN, 0, id, 0, SDL_BUTTON_LEFT, SDL_PRESSED, 1, 0, 10, 0};
    SDL_PushEvent(&e);
    // SDL_Event is a union, so it is cleared before reuse to keep the previous event's bytes out
    // of the next one.
    e = {};
    e.key.type = SDL_KEYDOWN;
    e.key.windowID = id;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_AC_BACK;
    SDL_PushEvent(&e);
    e = {};
    e.text.type = SDL_TEXTINPUT;
    e.text.windowID = id;
    std::strcpy(e.text.text, "é");
    SDL_PushEvent(&e);
    Frames(1);

    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // Top left of the window is the top row of pixels, counted from the bottom.
    EXPECT_EQ(Input::mousePosition(), Vector3(20, 719, 0));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape)) << "the back key is Escape";
    EXPECT_EQ(Input::inputString(), "é");

    e = {};
    e.window.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 800;
    e.window.data2 = 600;
    // Screen takes the size carried by the event; the window itself was never resized.
    SDL_PushEvent(&e);
    Frames(1);
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 600);

    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Screen::Reset();
}

// No fixture stands behind this test, so it resets Screen itself at the start and at the end.
TEST(ScreenTest, ResolutionChangesThroughTheWindowWhenOneExists) {
    Screen::Reset();
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
    Screen::SetResolution(1024, 768, false);
    EXPECT_EQ(Screen::width(), 1024) << "without a window the size changes at once";

    std::pair<int, int> asked{};
    // Once a handler is set, SetResolution only passes the request on, and Screen keeps 1024 until
    // a new size is reported to it.
    Screen::SetResolutionHandler([&](int w, int h, bool) { asked = {w, h}; });
    Screen::SetResolution(640, 480, true);
    EXPECT_EQ(asked, std::make_pair(640, 480));
    EXPECT_EQ(Screen::width(), 1024) << "the window reports the size it really got";
    Screen::SetResolution(0, 480, false);
    EXPECT_EQ(asked, std::make_pair(640, 480)) << "a zero size is no request";
    // The handler refers to the local variable asked, so it must be removed before this function
    // returns.
    Screen::SetResolutionHandler(nullptr);
    Screen::Reset();
}

} // namespace
} // namespace garrison
