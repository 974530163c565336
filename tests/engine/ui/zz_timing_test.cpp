/*
 * Fills the canvas with 300 labelled bars and prints the mean time of a whole frame, then of
 * canvas drawing, event processing and rendering alone. The times are only printed; the sole
 * assertion is that graphics start. The loops run back to back, so each begins with the state the
 * one before it left.
 */
#include "ui_fixture.h"
#include "engine/render/graphics.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include <chrono>
namespace garrison::testing {
TEST_F(UiTest, ZZTiming) {
    ASSERT_TRUE(Graphics::Init(true, 1280, 720));
    // Replaces the fixture's 800 x 600 so that the screen matches the graphics size.
    Screen::SetSize(1280, 720);
    for (int i = 0; i < 300; ++i) {
        // Thirty columns by ten rows: the integer division happens before the conversion, so bar
        // 31 lands at (40, 60).
        RectTransform& bar = Element("Bar", CanvasRect(), {float(i % 30) * 40, float(i / 30) * 60}, {36, 8});
        bar.sceneObject().AddComponent<Image>();
        RectTransform& fill = Element("Fill", bar, {0, 0}, {36, 8});
        auto im = fill.sceneObject().AddComponent<Image>();
        im->type = ImageType::Filled; im->fillMethod = FillMethod::Horizontal; im->SetFillAmount(0.5f);
        im->raycastTarget = false;
        RectTransform& label = Element("Label", bar, {0, 10}, {36, 20});
        auto t = label.sceneObject().AddComponent<Text>();
        t->text = std::to_string(i * 7); t->raycastTarget = false;
    }
    // Run before the clock starts, to keep the first frames' work out of the mean.
    Frames(5);
    auto t0 = std::chrono::steady_clock::now();
    // The pointer moves every frame, so hit testing sees a new position each time.
    for (int i = 0; i < 100; ++i) { Input::InjectMouseMove({float(i), float(i)}); Frames(1); }
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 100;
    printf("frame with 300 bars: %.3f ms\n", ms);
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) Canvas::DrawAll();
    printf("DrawAll: %.3f ms\n", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count() / 100);
    auto t2 = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) eventSystem->Process();
    printf("Process: %.3f ms\n", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t2).count() / 100);
    auto t3 = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) Graphics::RenderFrame();
    printf("RenderFrame (queue as left): %.3f ms\n", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t3).count() / 100);
    Graphics::Shutdown();
}
}
