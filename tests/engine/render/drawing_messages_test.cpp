/*
 * Renders a few frames and reads from the shared calls list which drawing messages the listeners
 * on a camera and a sprite received, and in what order.
 */
#include "listener.h"
#include "render_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace garrison::testing {
namespace {

class DrawingMessages : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        calls.clear();
    }
};

TEST_F(DrawingMessages, VisibilityIsToldOnChangesOnlyAndCamerasAroundTheirDrawing) {
    Handle<Camera> camera = PixelCamera();
    camera->sceneObject().AddComponent<Listener>()->name = "camera";
    Handle<SpriteRenderer> unit = Square({0, 0, 0}, Color::White());
    unit->sceneObject().AddComponent<Listener>()->name = "unit";
    Frames(3);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "visible unit"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "rendered camera"), 3);
    ASSERT_GE(calls.size(), 4u);
    // In the first frame the unit hears of its visibility after the camera has finished drawing.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
              (std::vector<std::string>{"cull camera", "render camera", "rendered camera", "visible unit"}));
    calls.clear();
    // Far outside the view; two frames pass, yet the change is reported once.
    unit->transform().SetPosition({500, 0, 0});
    Frames(2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "invisible unit"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "visible unit"), 0);
}

} // namespace
} // namespace garrison::testing
