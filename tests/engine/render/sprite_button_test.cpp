/*
 * Drives clickable sprites with injected mouse input and checks which listener gets the message.
 * Button puts a sprite, a listener and a button on one object, Tap presses in one frame and
 * releases after it, and Clicks reads the shared call list the listeners fill. The camera maps one
 * unit to one pixel around screen point (80, 60), so a 20 pixel square at x 20 covers screen x 90
 * to 110.
 */
#include "listener.h"
#include "render_fixture.h"

#include "engine/platform/input.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace garrison::testing {
namespace {

std::vector<std::string> Clicks() {
    std::vector<std::string> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                 [](const std::string& c) { return c.starts_with("click"); });
    return out;
}

class SpriteButtons : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        calls.clear();
        Input::Reset();
        Input::Install();
    }
    // The name is copied to the scene object before it is moved into the listener; the other order
    // would copy a moved-from string.
    Handle<SpriteButton> Button(Vector3 at, std::string name) {
        Handle<SpriteRenderer> sprite = Square(at, Color::White(), 20);
        sprite->sceneObject().name = name;
        Handle<Listener> listener = sprite->sceneObject().AddComponent<Listener>();
        listener->name = std::move(name);
        return sprite->sceneObject().AddComponent<SpriteButton>();
    }
    static void Tap(Vector2 down, Vector2 up) {
        Input::InjectMouseMove(down);
        Input::InjectMouseButton(0, true);
        // Lets a frame see the press with the pointer still at the first point, before the pointer
        // moves on.
        Frames(1);
        Input::InjectMouseMove(up);
        Input::InjectMouseButton(0, false);
        Frames(2);
    }
};

TEST_F(SpriteButtons, PressAndReleaseOnTheSpriteSendsTheMessage) {
    PixelCamera();
    Button({20, 0, 0}, "hero");
    Tap({100, 60}, {105, 65});
    EXPECT_EQ(Clicks(), (std::vector<std::string>{"click hero"}));
}

TEST_F(SpriteButtons, ReleaseElsewhereOrMissIsNoClick) {
    PixelCamera();
    Button({20, 0, 0}, "hero");
    // The button covers x 90 to 110, so the taps are on then off, off then on, and off both times.
    Tap({100, 60}, {20, 20});
    Tap({20, 20}, {100, 60});
    Tap({60, 60}, {60, 60});
    EXPECT_TRUE(Clicks().empty());
}

TEST_F(SpriteButtons, TopmostSpriteTakesTheClickAndTargetObjectReceivesIt) {
    PixelCamera();
    Handle<SpriteButton> under = Button({0, 0, 0}, "under");
    Handle<SpriteButton> over = Button({5, 0, 0}, "over");
    // Both squares cover x 83: this one spans 70 to 90, the other 75 to 95. The higher sorting
    // order decides who is hit.
    under->GetComponent<SpriteRenderer>()->sortingOrder = 1;
    Tap({83, 60}, {83, 60});
    EXPECT_EQ(Clicks(), (std::vector<std::string>{"click under"}));
    calls.clear();
    Handle<SceneObject> target = SceneObject::Create("target");
    target->AddComponent<Listener>()->name = "target";
    under->targetObject = target;
    Tap({83, 60}, {83, 60});
    EXPECT_EQ(Clicks(), (std::vector<std::string>{"click target"}));
}

TEST_F(SpriteButtons, SpriteOnAChildCounts) {
    PixelCamera();
    Handle<SceneObject> unit = SceneObject::Create("unit");
    unit->AddComponent<Listener>()->name = "unit";
    Handle<SpriteRenderer> body = Square({-30, 0, 0}, Color::White(), 20);
    body->transform().SetParent(&unit->transform());
    unit->AddComponent<SpriteButton>();
    Tap({50, 60}, {50, 60});
    EXPECT_EQ(Clicks(), (std::vector<std::string>{"click unit"}));
}

TEST_F(SpriteButtons, DestroyedButtonBetweenPressAndReleaseIsSafe) {
    PixelCamera();
    Handle<SpriteButton> b = Button({0, 0, 0}, "gone");
    Input::InjectMouseMove({80, 60});
    Input::InjectMouseButton(0, true);
    Frames(1);
    // The press has been handled by now, so the release comes when its button no longer exists.
    DestroyImmediate(&b->sceneObject());
    Input::InjectMouseButton(0, false);
    Frames(2);
    EXPECT_TRUE(Clicks().empty());
}

} // namespace
} // namespace garrison::testing
