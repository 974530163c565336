/*
 * Renders small scenes and reads single pixels back to check placement, sorting, tinting,
 * texturing, culling, clipping and batching. Tests mostly place a camera and coloured squares, run
 * frames and compare with At and Near; towards the end some queue meshes straight into Graphics
 * and call RenderFrame without a scene. With the fixture's camera one world unit is one pixel and
 * the world origin falls on pixel (80, 60), which is how the sampled coordinates are found. Tests
 * that draw several scenes reset the world before each one.
 */
#include "render_fixture.h"

#include "engine/log.h"
#include "engine/render/material.h"

#include <cstdlib>
#include <filesystem>

namespace garrison::testing {
namespace {

using Drawing = RenderTest;

const Color kBackground{0, 0, 1, 1};

TEST_F(Drawing, SpriteAppearsWhereTheCameraPutsItAndNowhereElse) {
    PixelCamera(kBackground);
    Square({20, 10, 0}, Color::Red());
    Frames(1);
    // The screen centre (80, 60) is the world origin; the square covers x 95..105, y 65..75.
    EXPECT_TRUE(Near(At(100, 70), Color::Red())) << Str(At(100, 70));
    EXPECT_TRUE(Near(At(96, 66), Color::Red())) << Str(At(96, 66));
    // The last three samples miss the square: two pixels left of it, two above it, and at the
    // screen centre.
    EXPECT_TRUE(Near(At(93, 70), kBackground)) << Str(At(93, 70));
    EXPECT_TRUE(Near(At(100, 77), kBackground)) << Str(At(100, 77));
    EXPECT_TRUE(Near(At(80, 60), kBackground)) << Str(At(80, 60));
}

TEST_F(Drawing, FramesNotDrawnQueueAndPresentNothingUntilDrawingIsOnAgain) {
    PixelCamera(kBackground);
    Handle<SpriteRenderer> square = Square({20, 10, 0}, Color::Red());
    Graphics::SetFramesDrawn(false);
    Frames(3);
    EXPECT_FALSE(Graphics::drawsFrames());
    // Nothing has been presented in this test yet, so reading a pixel gives the clear colour and
    // not the camera's blue.
    EXPECT_TRUE(Near(At(100, 70), Color::Clear())) << "no frame was presented: " << Str(At(100, 70));
    // Nothing queued while off is left over to be drawn later: the next frame shows only what it queues itself.
    square->sceneObject().SetActive(false);
    // The square is already hidden here, so red in the next frame could come only from meshes
    // queued while drawing was off.
    Graphics::SetFramesDrawn(true);
    Frames(1);
    EXPECT_TRUE(Near(At(100, 70), kBackground)) << Str(At(100, 70));
    square->sceneObject().SetActive(true);
    Frames(1);
    EXPECT_TRUE(Near(At(100, 70), Color::Red())) << Str(At(100, 70));
}

TEST_F(Drawing, PerspectiveCameraShrinksFartherSprites) {
    Handle<Camera> camera = PixelCamera(kBackground);
    camera->orthographic = false;
    camera->fieldOfView = 90;
    // With a 90 degree view the half-height equals the distance: 60 units fill the 60 pixels above
    // the centre.
    camera->transform().SetPosition({0, 0, -60}); // at z = 0 one unit is one pixel, at z = 60 half a pixel
    Square({20, 10, 0}, Color::Red());
    // At distance 120 things shrink to half: -80 lands 40 pixels left of the centre, and 20 units
    // become 10 pixels.
    Square({-80, 0, 60}, Color::Green(), 20);
    Frames(1);
    EXPECT_TRUE(Near(At(100, 70), Color::Red())) << Str(At(100, 70));
    EXPECT_TRUE(Near(At(94, 70), kBackground));
    // The green square is 10 pixels wide around x = 40.
    EXPECT_TRUE(Near(At(36, 60), Color::Green())) << Str(At(36, 60));
    EXPECT_TRUE(Near(At(44, 60), Color::Green())) << Str(At(44, 60));
    EXPECT_TRUE(Near(At(34, 60), kBackground)) << Str(At(34, 60));
}

TEST_F(Drawing, MovingTheCameraMovesThePicture) {
    Handle<Camera> camera = PixelCamera(kBackground);
    Square({0, 0, 0}, Color::Red());
    camera->transform().SetPosition({30, 0, -10});
    Frames(1);
    // Moving the camera 30 to the right shifts the square 30 to the left: 80 - 30 = 50.
    EXPECT_TRUE(Near(At(50, 60), Color::Red())) << Str(At(50, 60));
    EXPECT_TRUE(Near(At(80, 60), kBackground)) << Str(At(80, 60));
}

// Two overlapping squares, red created first, then green; which one ends up on top.
TEST_F(Drawing, DrawOrderFollowsLayerThenOrderThenDistanceThenCreation) {
    // The order of these calls matters: Ground is added first, so Units is drawn over it, although
    // the names were chosen by the cases in both roles.
    SortingLayer::Add("Ground");
    SortingLayer::Add("Units");
    struct Case {
        const char* what;
        std::string redLayer, greenLayer;
        int redOrder, greenOrder;
        float redZ, greenZ;
        Color top;
    };
    const Case cases[] = {
        {"all equal: the later one", "Default", "Default", 0, 0, 0, 0, Color::Green()},
        {"higher order in layer", "Default", "Default", 5, 0, 0, 0, Color::Red()},
        {"later sorting layer beats order", "Units", "Ground", -100, 100, 0, 0, Color::Red()},
        {"layer table order, not name", "Ground", "Units", 0, 0, 0, 0, Color::Green()},
        {"nearer to the camera", "Default", "Default", 0, 0, -1, 2, Color::Red()},
        {"order beats distance", "Default", "Default", 1, 0, 5, -5, Color::Red()},
    };
    for (const Case& c : cases) {
        World::Get().Reset();
        PixelCamera(kBackground);
        Handle<SpriteRenderer> red = Square({0, 0, c.redZ}, Color::Red());
        // Shifted by 3, so red covers x 75 to 85 and green 78 to 88. The pixel sampled at x = 81
        // lies in both and shows whichever was drawn last.
        Handle<SpriteRenderer> green = Square({3, 0, c.greenZ}, Color::Green());
        red->SetSortingLayerName(c.redLayer);
        green->SetSortingLayerName(c.greenLayer);
        red->sortingOrder = c.redOrder;
        green->sortingOrder = c.greenOrder;
        Frames(1);
        EXPECT_TRUE(Near(At(81, 60), c.top)) << c.what << ": " << Str(At(81, 60));
    }
}

TEST_F(Drawing, UnknownSortingLayerNameFallsBackToDefault) {
    SortingLayer::Add("Units");
    PixelCamera(kBackground);
    Handle<SpriteRenderer> r = Square({0, 0, 0}, Color::Red());
    // Set to a real layer first, so that the fallback is seen to replace it and not just to leave
    // the default alone.
    r->SetSortingLayerName("Units");
    EXPECT_EQ(r->sortingLayerName(), "Units");
    r->SetSortingLayerName("NoSuchLayer");
    EXPECT_EQ(r->sortingLayerName(), "Default");
    EXPECT_EQ(r->sortingLayerID, 0);
}

TEST_F(Drawing, ColourAndMaterialTintMultiply) {
    PixelCamera(Color::Black());
    Handle<SpriteRenderer> r = Square({0, 0, 0}, Color{1, 0.5f, 1, 1});
    r->material()->SetColor(Color{0.5f, 1, 0, 1});
    Frames(1);
    // Multiplied channel by channel: 1 x 0.5, 0.5 x 1 and 1 x 0.
    EXPECT_TRUE(Near(At(80, 60), Color{0.5f, 0.5f, 0, 1})) << Str(At(80, 60));
}

TEST_F(Drawing, OwnMaterialLeavesTheSharedOneAlone) {
    PixelCamera(Color::Black());
    auto shared = std::make_shared<Material>();
    Handle<SpriteRenderer> a = Square({-20, 0, 0}, Color::White());
    Handle<SpriteRenderer> b = Square({20, 0, 0}, Color::White());
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    // Asking for material() gives this renderer a copy of its own, so the red must not reach b,
    // which still uses the shared one.
    a->material()->SetColor(Color::Red());
    Frames(1);
    EXPECT_TRUE(Near(At(60, 60), Color::Red())) << Str(At(60, 60));
    EXPECT_TRUE(Near(At(100, 60), Color::White())) << Str(At(100, 60));
    EXPECT_EQ(shared->color(), Color::White());
    EXPECT_NE(a->sharedMaterial(), shared) << "the own copy took the shared one's place";
    // A shared material set afterwards replaces the own copy.
    shared->SetColor(Color::Green());
    a->SetSharedMaterial(shared);
    Frames(1);
    EXPECT_TRUE(Near(At(60, 60), Color::Green())) << Str(At(60, 60));
    // Asking again makes a new copy of the now green shared material: the same colour, but another
    // object.
    EXPECT_EQ(a->material()->color(), Color::Green());
    EXPECT_NE(a->material(), shared);
}

TEST_F(Drawing, ParticleTintColourIsDrawnDoubled) {
    Material particles("Particles/Additive");
    EXPECT_TRUE(particles.HasProperty("_TintColor"));
    // An untouched tint draws as white even though it is doubled.
    EXPECT_TRUE(Near(particles.DrawTint(), Color::White()));
    particles.SetColor("_TintColor", {0.25f, 0.5f, 0.5f, 0.5f});
    // Doubling turns 0.25 into 0.5 and 0.5 into 1.
    EXPECT_TRUE(Near(particles.DrawTint(), Color{0.5f, 1, 1, 1}));
    EXPECT_EQ(particles.blend(), BlendMode::Additive);

    Material sprites;
    EXPECT_FALSE(sprites.HasProperty("_TintColor"));
    sprites.SetColor("_TintColor", Color::Red()); // ignored: this shader has no such colour
    EXPECT_EQ(sprites.GetColor("_TintColor"), Color::Clear());
    EXPECT_EQ(sprites.DrawTint(), Color::White());
}

// A texture red on its left half and green on its right half, bottom row blue.
std::shared_ptr<Texture2D> Quarters() {
    auto t = std::make_shared<Texture2D>(10, 10);
    // Point filtering keeps the colours from blending where they meet, so a sample gives one of
    // the pure colours.
    t->filterMode = FilterMode::Point;
    // Rows 0 to 4 are blue all the way across; rows 5 to 9 are split into red and green.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            t->SetPixel(x, y, y < 5 ? Color::Blue() : (x < 5 ? Color::Red() : Color::Green()));
    t->Apply();
    return t;
}

TEST_F(Drawing, FlipsMirrorAboutThePivot) {
    struct Case {
        bool flipX, flipY;
        Color upperLeft, lowerLeft;
    };
    const Case cases[] = {
        {false, false, Color::Red(), Color::Blue()},
        {true, false, Color::Green(), Color::Blue()},
        {false, true, Color::Blue(), Color::Red()},
        {true, true, Color::Blue(), Color::Green()},
    };
    for (const Case& c : cases) {
        World::Get().Reset();
        PixelCamera(Color::Black());
        Handle<SpriteRenderer> r = Square({0, 0, 0}, Color::White(), 20, Quarters());
        r->flipX = c.flipX;
        r->flipY = c.flipY;
        Frames(1);
        // The square covers x 70..90, y 50..70.
        EXPECT_TRUE(Near(At(73, 67), c.upperLeft)) << c.flipX << c.flipY << Str(At(73, 67));
        EXPECT_TRUE(Near(At(73, 53), c.lowerLeft)) << c.flipX << c.flipY << Str(At(73, 53));
        // The pivot is the square's centre, so its bounds stay the same however it is flipped.
        EXPECT_TRUE(r->bounds().Contains({-9, 9, 0}));
    }
}

TEST_F(Drawing, PixelChangesShowAfterApplyOnly) {
    PixelCamera(Color::Black());
    auto texture = Solid(4, 4, Color::Red());
    Square({0, 0, 0}, Color::White(), 10, texture);
    Frames(1);
    EXPECT_TRUE(Near(At(80, 60), Color::Red()));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texture->SetPixel(x, y, Color::Green());
    Frames(1);
    EXPECT_TRUE(Near(At(80, 60), Color::Red())) << "drawn before Apply";
    // SetPixel alone changes the texture's pixels but not what is drawn; this call makes them
    // show.
    texture->Apply();
    Frames(1);
    EXPECT_TRUE(Near(At(80, 60), Color::Green())) << Str(At(80, 60));
}

TEST_F(Drawing, TextureOffsetScrollsAndRepeats) {
    PixelCamera(Color::Black());
    // Two texels stretched over 20 pixels give a red half at x 70 to 80 and a green one at 80 to
    // 90.
    auto texture = std::make_shared<Texture2D>(2, 1);
    texture->filterMode = FilterMode::Point;
    texture->SetPixel(0, 0, Color::Red());
    texture->SetPixel(1, 0, Color::Green());
    texture->Apply();
    Handle<SpriteRenderer> r = Square({0, 0, 0}, Color::White(), 20, texture);
    // Scrolled by half: green then red, the red half coming from the repeat.
    r->material()->SetTextureOffset("_MainTex", {0.5f, 0});
    Frames(1);
    EXPECT_TRUE(Near(At(74, 60), Color::Green())) << Str(At(74, 60));
    EXPECT_TRUE(Near(At(86, 60), Color::Red())) << Str(At(86, 60));
    // Clamped, the scrolled-in part repeats the edge.
    texture->wrapMode = TextureWrapMode::Clamp;
    Frames(1);
    // Past the right edge, clamping keeps returning the last texel, which is green.
    EXPECT_TRUE(Near(At(86, 60), Color::Green())) << Str(At(86, 60));
}

TEST_F(Drawing, CullingMaskHidesLayersTheCameraDoesNotSee) {
    Handle<Camera> camera = PixelCamera(kBackground);
    Handle<SpriteRenderer> enemy = Square({0, 0, 0}, Color::Red());
    enemy->sceneObject().layer = 9;
    // The mask has one bit per layer; this value keeps all bits but that of layer 9.
    camera->cullingMask = ~(1u << 9);
    Frames(1);
    EXPECT_TRUE(Near(At(80, 60), kBackground));
    // Visibility reflects the last frame drawn, so a frame has to run before it is asked for.
    EXPECT_FALSE(enemy->isVisible());
    camera->cullingMask = 1u << 9;
    Frames(1);
    EXPECT_TRUE(Near(At(80, 60), Color::Red()));
    EXPECT_TRUE(enemy->isVisible());
}

TEST_F(Drawing, RenderersOutsideTheViewOrClipPlanesAreNotVisible) {
    Handle<Camera> camera = PixelCamera(kBackground); // at z = -10, near 0.3, far 1000
    struct Case {
        Vector3 at;
        bool visible;
    };
    // The view reaches 80 units to the sides and 60 up and down, and the squares reach 5 from
    // their centre. At x = 84 the left edge is at 79 and still inside, at 86 it is at 81 and
    // outside; at y = -66 the top edge is at -61, just below the view. In depth, z = 989 is 999
    // from the camera and z = 991 is 1001.
    const Case cases[] = {
        {{0, 0, 0}, true},   {{84, 0, 0}, true},                            // the square's left edge is still on screen
        {{86, 0, 0}, false}, {{0, -66, 0}, false}, {{0, 0, -10.5f}, false}, // behind the near plane
        {{0, 0, 989}, true}, {{0, 0, 991}, false},                          // beyond the far plane
    };
    std::vector<Handle<SpriteRenderer>> squares;
    for (const Case& c : cases)
        squares.push_back(Square(c.at, Color::Red()));
    Frames(1);
    for (size_t i = 0; i < squares.size(); ++i)
        EXPECT_EQ(squares[i]->isVisible(), cases[i].visible)
            << cases[i].at.x << " " << cases[i].at.y << " " << cases[i].at.z;
    camera->orthographic = false;
    camera->transform().SetPosition({0, 0, 0});
    Frames(1);
    // The fifth square is at z = -10.5, and the camera now stands at 0 looking towards +z.
    EXPECT_FALSE(squares[4]->isVisible()) << "behind a perspective camera";
}

TEST_F(Drawing, DisabledRendererAndInactiveObjectDrawNothing) {
    PixelCamera(kBackground);
    Handle<SpriteRenderer> r = Square({0, 0, 0}, Color::Red());
    r->SetEnabled(false);
    Frames(1);
    EXPECT_TRUE(Near(At(80, 60), kBackground));
    r->SetEnabled(true);
    // The renderer is enabled again first, so that the inactive object alone must keep the square
    // from being drawn.
    r->sceneObject().SetActive(false);
    Frames(1);
    EXPECT_TRUE(Near(At(80, 60), kBackground));
    r->sceneObject().SetActive(true);
    Frames(1);
    EXPECT_TRUE(Near(At(80, 60), Color::Red()));
}

TEST_F(Drawing, CamerasDrawByDepthIntoTheirViewports) {
    // The overlay is created before the main camera, so creation order would draw it first. The
    // main camera fills the whole screen and would then cover it; the green shows that depth
    // decides.
    Handle<Camera> overlay = PixelCamera(Color::Green(), "Untagged");
    overlay->depth = 1;
    overlay->rect = {0, 0, 0.5f, 1};
    Handle<Camera> main = PixelCamera(kBackground);
    main->depth = 0;
    Frames(1);
    EXPECT_TRUE(Near(At(20, 60), Color::Green())) << Str(At(20, 60));
    EXPECT_TRUE(Near(At(140, 60), kBackground)) << Str(At(140, 60));
    // Depth-only clearing keeps what the earlier camera drew.
    overlay->clearFlags = CameraClearFlags::Depth;
    Frames(1);
    EXPECT_TRUE(Near(At(20, 60), kBackground)) << Str(At(20, 60));
    // The list follows depth as well, so the camera with depth 0 comes first although it was
    // created second.
    EXPECT_EQ(Camera::allCameras().front().Raw(), main.Raw());
}

TEST_F(Drawing, ScreenshotWritesTheLastFrameAsPng) {
    std::string path = (std::filesystem::temp_directory_path() / "garrison_render_shot.png").string();
    // Removes any file left by an earlier run, which could otherwise pass for this run's
    // screenshot.
    std::filesystem::remove(path);
    // Starting the graphics anew leaves no finished frame behind, so the first screenshot has
    // nothing to write and returns false.
    Graphics::Init(true, kWidth, kHeight);
    EXPECT_FALSE(Graphics::Screenshot(path)) << "nothing drawn yet";
    PixelCamera(kBackground);
    Square({20, 10, 0}, Color::Red());
    Frames(1);
    ASSERT_TRUE(Graphics::Screenshot(path));
    std::shared_ptr<Texture2D> shot = Texture2D::FromFile(path);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), kWidth);
    EXPECT_EQ(shot->height(), kHeight);
    EXPECT_TRUE(Near(shot->GetPixel(100, 70), Color::Red())) << Str(shot->GetPixel(100, 70));
    EXPECT_TRUE(Near(shot->GetPixel(10, 10), kBackground));
    // A folder that does not exist makes the call return false; it does not throw.
    EXPECT_FALSE(Graphics::Screenshot("/nonexistent-dir/shot.png"));
    std::filesystem::remove(path);
}

TEST_F(Drawing, WindowAndHeadlessDrawTheSamePicture) {
    // Draws the same scene in the given mode and samples every third pixel in both directions. The
    // scene includes a half-transparent, flipped and textured square, so blending and texture
    // coordinates are compared as well as plain fills.
    auto draw = [&](bool headless) {
        World::Get().Reset();
        EXPECT_TRUE(Graphics::Init(headless, kWidth, kHeight));
        PixelCamera(kBackground);
        Handle<SpriteRenderer> a = Square({-10, 5, 0}, Color{1, 0, 0, 0.5f}, 30, Quarters());
        a->flipX = true;
        Square({10, -5, 0}, Color::Green(), 20);
        Frames(1);
        std::vector<Color> pixels;
        for (int y = 0; y < kHeight; y += 3)
            for (int x = 0; x < kWidth; x += 3)
                pixels.push_back(Graphics::ReadPixel(x, y));
        return pixels;
    };
    std::vector<Color> headless = draw(true);
    std::vector<Color> windowed = draw(false); // the tests' dummy video driver gives a real window
    EXPECT_FALSE(Graphics::headless());
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(headless.size(), windowed.size());
    int differing = 0;
    for (size_t i = 0; i < headless.size(); ++i)
        differing += Near(headless[i], windowed[i]) ? 0 : 1;
    EXPECT_EQ(differing, 0);
}

TEST_F(Drawing, MissingDisplayFallsBackToHeadless) {
    const char* saved = std::getenv("SDL_VIDEODRIVER");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string keep = saved ? saved : "";
    setenv("SDL_VIDEODRIVER", "no-such-display", 1);
    // The log's count may already include earlier warnings, so the test looks for an increase and
    // not for a fixed number.
    int warnings = Log::Count(Log::Level::Warning);
    bool ok = Graphics::Init(false, kWidth, kHeight);
    // The variable is put back before the assertion, which would otherwise leave the test early
    // with the bad driver name still set for later tests.
    if (saved)
        setenv("SDL_VIDEODRIVER", keep.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    ASSERT_TRUE(ok);
    EXPECT_TRUE(Graphics::headless());
    EXPECT_GT(Log::Count(Log::Level::Warning), warnings);
    PixelCamera(kBackground);
    Square({0, 0, 0}, Color::Red());
    Frames(1);
    EXPECT_TRUE(Near(At(80, 60), Color::Red()));
}

TEST_F(Drawing, ScreenLearnsTheDrawingSize) {
    Graphics::Init(true, 200, 100);
    EXPECT_EQ(Screen::width(), 200);
    EXPECT_EQ(Screen::height(), 100);
    Handle<Camera> camera = PixelCamera();
    EXPECT_EQ(camera->pixelWidth(), 200);
    // Headless, a resolution the game asks for takes effect with the next frame.
    Screen::SetResolution(90, 70, false);
    Frames(1);
    EXPECT_EQ(Graphics::width(), 90);
    EXPECT_EQ(Graphics::height(), 70);
    EXPECT_EQ(camera->pixelHeight(), 70);
    // Pixels count from 0, so in a 90x70 frame (89, 69) is the last one and x = 90 lies outside.
    EXPECT_TRUE(Near(At(89, 69), Color::Black()));
    EXPECT_EQ(At(90, 69), Color::Clear()) << "outside the frame";
}

TEST_F(Drawing, MeshesBatchIntoFewDrawCalls) {
    PixelCamera(kBackground);
    // One texture for all fifty squares, so that a change of texture does not split the batch.
    auto texture = Solid(4, 4, Color::White());
    for (int i = 0; i < 50; ++i) {
        Handle<SpriteRenderer> r = Square({-60.0f + i * 2, 0, 0}, Color::Red(), 4, texture);
        r->transform().SetEulerAngles({0, 0, 30}); // not an upright rectangle: drawn as triangles
    }
    Frames(1);
    EXPECT_EQ(Graphics::lastMeshes(), 50);
    EXPECT_LE(Graphics::lastDrawCalls(), 2); // the clear and one batch
}

TEST_F(Drawing, UprightAndTurnedQuadsCoverTheSamePixels) {
    // Upright rectangles take a faster path than triangles; the picture must not tell.
    auto picture = [&](float degrees) {
        World::Get().Reset();
        PixelCamera(kBackground);
        Handle<SpriteRenderer> r = Square({0, 0, 0}, Color{1, 0, 0, 0.5f}, 40, Quarters());
        r->flipX = true;
        r->transform().SetEulerAngles({0, 0, degrees});
        Frames(1);
        std::vector<Color> pixels;
        // The square covers x 60 to 100 and y 40 to 80. The 9 by 9 samples stay two pixels or more
        // from its borders and from the colour changes at x = 80 and y = 60, where a tiny turn
        // could tip a pixel.
        for (int y = 42; y < 78; y += 4)
            for (int x = 62; x < 98; x += 4)
                pixels.push_back(Graphics::ReadPixel(x, y));
        return pixels;
    };
    // Over the 28 pixels from centre to corner, 0.01 degrees moves a point by about 0.005 pixels.
    std::vector<Color> upright = picture(0), turned = picture(0.01f); // turned too little to see, enough to count
    int differing = 0;
    for (size_t i = 0; i < upright.size(); ++i) {
        differing += Near(upright[i], turned[i]) ? 0 : 1;
        if (!Near(upright[i], turned[i])) ADD_FAILURE() << i << " " << Str(upright[i]) << " " << Str(turned[i]);
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(Drawing, BadIndicesAreDroppedNotRead) {
    Vertex v[3] = {Vertex::Make({0, 0}, Color::Red()), Vertex::Make({50, 0}, Color::Red()),
                   Vertex::Make({0, 50}, Color::Red())};
    // Index 7 is past the three vertices, so the first triangle has to go, while the second is
    // valid and must still be drawn.
    int bad[6] = {0, 1, 7, 0, 1, 2};
    Graphics::DrawMesh(v, bad, nullptr, nullptr, {});
    Graphics::RenderFrame();
    EXPECT_TRUE(Near(At(5, 5), Color::Red()));
}

TEST_F(Drawing, ClipRectangleCutsTheMesh) {
    Vertex v[4] = {Vertex::Make({0, 0}, Color::Red()), Vertex::Make({100, 0}, Color::Red()),
                   Vertex::Make({100, 100}, Color::Red()), Vertex::Make({0, 100}, Color::Red())};
    int quad[6] = {0, 1, 2, 0, 2, 3};
    // Position, then size: the rectangle spans x 10 to 40 and y 20 to 60. Pixel (39, 59) is
    // therefore just inside and (15, 61) just outside.
    Rect clip{10, 20, 30, 40};
    Graphics::DrawMesh(v, quad, nullptr, &clip, {});
    Graphics::RenderFrame();
    EXPECT_TRUE(Near(At(15, 25), Color::Red()));
    EXPECT_TRUE(Near(At(39, 59), Color::Red()));
    EXPECT_TRUE(Near(At(5, 25), Color::Black()));
    EXPECT_TRUE(Near(At(15, 61), Color::Black()));
}

TEST_F(Drawing, QueueOrderIsByKeyThenSubmission) {
    auto square = [](Color c, SortKey key) {
        Vertex v[4] = {Vertex::Make({0, 0}, c), Vertex::Make({20, 0}, c), Vertex::Make({20, 20}, c),
                       Vertex::Make({0, 20}, c)};
        int quad[6] = {0, 1, 2, 0, 2, 3};
        // The arrays end with this call but are drawn in RenderFrame, so DrawMesh has to copy
        // them.
        Graphics::DrawMesh(v, quad, nullptr, nullptr, key);
    };
    square(Color::Red(), {SortKey::kOverlayPass, 0, 0});
    // The pass is compared first, so this square stays below the overlays despite its larger
    // numbers. Red and blue have equal keys, and the one submitted later, blue, ends on top.
    square(Color::Green(), {SortKey::kScenePass, 5, 9});
    square(Color::Blue(), {SortKey::kOverlayPass, 0, 0});
    Graphics::RenderFrame();
    EXPECT_TRUE(Near(At(10, 10), Color::Blue())) << Str(At(10, 10));
}

TEST_F(Drawing, TextureDestroyedAfterQueuingIsSkipped) {
    auto texture = Solid(2, 2, Color::Red());
    Vertex v[3] = {Vertex::Make({0, 0}, Color::White(), {0, 0}), Vertex::Make({50, 0}, Color::White(), {1, 0}),
                   Vertex::Make({0, 50}, Color::White(), {0, 1})};
    Graphics::DrawMesh(v, {}, texture.get(), nullptr, {});
    // Drops the last owner while the mesh is still queued with a bare pointer. The frame must
    // leave the mesh out; drawing it untextured would show white at (5, 5).
    texture.reset();
    Graphics::RenderFrame();
    EXPECT_TRUE(Near(At(5, 5), Color::Black()));
}

} // namespace
} // namespace garrison::testing

namespace garrison::testing {
namespace {

// Read by the draw pass below, which stays registered after its test. It is true for a single
// frame, so the pass adds nothing to other tests' pictures.
bool passOn = false;

TEST_F(Drawing, DrawPassesQueueIntoTheSameFrameAboveTheScene) {
    // Keeps the pass from being added again when the test is repeated in the same process.
    static bool added = false;
    if (!added) {
        added = true;
        Graphics::AddDrawPass([] {
            if (passOn) Graphics::FillRect({0, 0, 10, 10}, Color::Green(), {SortKey::kOverlayPass, 0, 0});
        });
    }
    PixelCamera(kBackground);
    // Covers x 0 to 10 and y 0 to 10, the same area as the pass's green rectangle, so the pixel at
    // (5, 5) tells which of them is on top.
    Square({-75, -55, 0}, Color::Red());
    passOn = true;
    Frames(1);
    passOn = false;
    EXPECT_TRUE(Near(At(5, 5), Color::Green())) << Str(At(5, 5));
    Frames(1);
    EXPECT_TRUE(Near(At(5, 5), Color::Red())) << Str(At(5, 5));
}

} // namespace
} // namespace garrison::testing
