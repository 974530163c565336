/*
 * Renders small UI scenes into an 800 by 600 target and checks the result by reading pixels back
 * or counting draw calls. The fixture starts the renderer on top of the shared UI fixture, and its
 * two helpers place a coloured image and compare one pixel. A test builds its elements, runs a
 * frame so that they are drawn, and only then reads. Positions count from the lower left corner of
 * the screen, and the background colour is sampled from an uncovered spot instead of being written
 * into the tests.
 */
#include "ui_fixture.h"

#include "engine/reflect.h"
#include "engine/render/graphics.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/text.h"

namespace garrison::testing {
namespace {

// Colours every vertex by its height: red at the bottom, blue at the top of the mesh.
class VerticalTint : public BaseMeshEffect {
public:
    void ModifyMesh(VertexHelper& mesh) override {
        if (mesh.currentVertCount() == 0) return;
        // The bounds start inverted, so the first vertex replaces both of them.
        float lo = 1e9f, hi = -1e9f;
        for (const UIVertex& v : mesh.vertices()) {
            lo = std::min(lo, v.position.y);
            hi = std::max(hi, v.position.y);
        }
        for (int i = 0; i < mesh.currentVertCount(); ++i) {
            // The vertex is filled from the mesh, changed and written back by index, so its
            // position and other data pass through unchanged.
            UIVertex v;
            mesh.PopulateUIVertex(v, i);
            // A mesh without height gives t = 0, which avoids a division by zero and colours it
            // all red.
            float t = hi > lo ? (v.position.y - lo) / (hi - lo) : 0;
            v.color = Color32::From({1 - t, 0, t, 1});
            mesh.SetUIVertex(v, i);
        }
    }
};
GARRISON_REFLECT(VerticalTint) {
    r.Base<BaseMeshEffect>();
}

class Drawing : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // If this fails, the test body is skipped but TearDown still runs. The size matches the
        // screen size set next, so a screen position and a pixel position are the same numbers.
        ASSERT_TRUE(Graphics::Init(true, 800, 600));
        Screen::SetSize(800, 600);
    }
    void TearDown() override {
        // Shuts down in the reverse order of SetUp, with the renderer going before the scene of
        // the base fixture.
        Graphics::Shutdown();
        UiTest::TearDown();
    }
    Handle<Image> Square(RectTransform& parent, Vector2 position, Vector2 size, Color c) {
        Handle<Image> image = Element("Image", parent, position, size).sceneObject().AddComponent<Image>();
        image->color = c;
        return image;
    }
    // Compares red, green and blue but not alpha. The position is cut to whole pixels.
    static void ExpectPixel(Vector2 p, Color expected, float tolerance = 0.02f) {
        Color got = Graphics::ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y));
        EXPECT_NEAR(got.r, expected.r, tolerance) << "at " << p.x << ", " << p.y;
        EXPECT_NEAR(got.g, expected.g, tolerance) << "at " << p.x << ", " << p.y;
        EXPECT_NEAR(got.b, expected.b, tolerance) << "at " << p.x << ", " << p.y;
    }
};

TEST_F(Drawing, AnImageFillsItsRectangleOnTheScreen) {
    Square(CanvasRect(), {100, 100}, {100, 50}, Color::Red());
    Frames(1);
    ExpectPixel({150, 125}, Color::Red());
    ExpectPixel({250, 125}, Graphics::ReadPixel(700, 500)); // outside: the background
}

TEST_F(Drawing, AHorizontalFillShowsOnlyItsShare) {
    Handle<Image> bar = Square(CanvasRect(), {100, 100}, {200, 20}, Color::Green());
    bar->type = ImageType::Filled;
    bar->fillMethod = FillMethod::Horizontal;
    // A quarter of 200 pixels is 50, so the bar is green from x = 100 to 150: 120 lies in it and
    // 200 beyond it.
    bar->SetFillAmount(0.25f);
    Frames(1);
    ExpectPixel({120, 110}, Color::Green());
    ExpectPixel({200, 110}, Graphics::ReadPixel(700, 500));
}

TEST_F(Drawing, AMeshEffectChangesTheDrawnVertexColours) {
    Handle<Image> image = Square(CanvasRect(), {100, 100}, {100, 100}, Color::White());
    image->sceneObject().AddComponent<VerticalTint>();
    Frames(1);
    // The mesh runs from y = 100 to 200, so y = 102 gives t = 0.02: nearly pure red. The wider
    // tolerance allows for sampling within the pixel.
    ExpectPixel({150, 102}, {0.98f, 0, 0.02f, 1}, 0.05f);
    ExpectPixel({150, 198}, {0.02f, 0, 0.98f, 1}, 0.05f);
    ExpectPixel({150, 150}, {0.5f, 0, 0.5f, 1}, 0.05f);
}

TEST_F(Drawing, LaterGraphicsAndHigherCanvasesDrawOnTop) {
    Square(CanvasRect(), {100, 100}, {100, 100}, Color::Red());
    Square(CanvasRect(), {150, 150}, {100, 100}, Color::Blue());
    Handle<SceneObject> overlay = SceneObject::Create("Overlay", nullptr, true);
    overlay->AddComponent<Canvas>()->sortingOrder = 1;
    Canvas::UpdateRootCanvases();
    Square(static_cast<RectTransform&>(overlay->transform()), {50, 50}, {120, 120}, Color::Green());
    // The first canvas draws above the overlay once its order is the higher.
    Frames(1);
    // The overlay covers 50 to 170 on both axes, so this pixel is outside it but inside the red
    // square (100 to 200) and the blue one (150 to 250).
    ExpectPixel({175, 175}, Color::Blue());  // blue over red on the same canvas
    ExpectPixel({110, 110}, Color::Green()); // the overlay canvas over both
    ExpectPixel({160, 160}, Color::Green());
    canvas->sortingOrder = 2;
    Frames(1);
    // The same pixel as before the change of order, where all three squares overlap.
    ExpectPixel({160, 160}, Color::Blue());
}

TEST_F(Drawing, PlainGraphicsOfACanvasDrawInOneBatch) {
    Frames(1);
    // The cost of a frame without the squares is the baseline, so the test checks only what they
    // add.
    int empty = Graphics::lastDrawCalls();
    for (int i = 0; i < 50; ++i)
        Square(CanvasRect(), {static_cast<float>(i % 10) * 60, static_cast<float>(i / 10) * 60}, {50, 50},
               Color::Green());
    Frames(1);
    EXPECT_EQ(Graphics::lastMeshes(), 50);
    EXPECT_EQ(Graphics::lastDrawCalls(), empty + 1);
}

TEST_F(Drawing, AMaskClipsWhatIsDrawnBelowIt) {
    Handle<Image> view = Square(CanvasRect(), {100, 100}, {100, 100}, Color::Blue());
    Handle<Mask> mask = view->sceneObject().AddComponent<Mask>();
    mask->showMaskGraphic = false;
    // The child is placed relative to the mask and covers x = 150 to 450. Only 150 to 200 lies
    // inside the mask as well, hence red at 180 and background at 250.
    Square(view->rectTransform(), {50, 0}, {300, 100}, Color::Red());
    Frames(1);
    ExpectPixel({180, 150}, Color::Red());
    ExpectPixel({120, 150}, Graphics::ReadPixel(700, 500)); // the mask's own graphic is hidden
    ExpectPixel({250, 150}, Graphics::ReadPixel(700, 500)); // clipped
}

TEST_F(Drawing, TextDrawsInsideItsRectangleInItsColour) {
    RectTransform& rt = Element("Label", CanvasRect(), {100, 100}, {300, 60});
    Handle<Text> text = rt.sceneObject().AddComponent<Text>();
    text->text = "中文 HP";
    text->fontSize = 40;
    text->color = Color::Yellow();
    Frames(1);
    int lit = 0;
    for (int y = 100; y < 160; ++y)
        for (int x = 100; x < 400; ++x) {
            Color c = Graphics::ReadPixel(x, y);
            // Looks for clearly yellow pixels, not exact ones, because glyph edges blend with the
            // background.
            if (c.r > 0.9f && c.g > 0.8f && c.b < 0.2f) ++lit;
        }
    EXPECT_GT(lit, 200);
    // Nothing of it lands outside the rectangle.
    int outside = 0;
    // Samples the strip under the rectangle at every third column. Green alone is enough to tell
    // the text from the background here.
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 400; x += 3)
            if (Graphics::ReadPixel(x, y).g > 0.5f) ++outside;
    EXPECT_EQ(outside, 0);
}

} // namespace
} // namespace garrison::testing
