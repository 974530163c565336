/*
 * Draws debug lines and labels over a scene and follows how long they stay: a duration of 0 lasts
 * for one frame, and a longer one stays pending until it expires or is cleared.
 */
#include "render_fixture.h"

#include "engine/render/debug_draw.h"

namespace garrison::testing {
namespace {

using DebugDrawing = RenderTest;

TEST_F(DebugDrawing, LinesShowOverTheSceneForTheirDuration) {
    PixelCamera(Color::Black());
    Square({0, 0, 0}, Color::Blue(), 40);
    DebugDraw::Line({-50, 0, 0}, {50, 0, 0}, Color::Red(), 0);
    Frames(1);
    EXPECT_TRUE(Near(At(80, 60), Color::Red())) << Str(At(80, 60));
    // This pixel lies left of the square, which spans x 60 to 100, so the line shows over the bare
    // background too.
    EXPECT_TRUE(Near(At(40, 60), Color::Red()));
    Frames(1);
    EXPECT_TRUE(Near(At(80, 60), Color::Blue())) << "a one-frame line is gone";
    DebugDraw::Label({0, 0, 0}, "label", Color::Green(), 5);
    Frames(3);
    EXPECT_EQ(DebugDraw::pendingCount(), 1);
    DebugDraw::Clear();
    EXPECT_EQ(DebugDraw::pendingCount(), 0);
    Graphics::Shutdown();
    DebugDraw::Line({0, 0, 0}, {1, 1, 0}, Color::Red(), 100); // nothing could show or expire it
    EXPECT_EQ(DebugDraw::pendingCount(), 0);
}

} // namespace
} // namespace garrison::testing
