#pragma once
// Screen: the size of the drawing area in pixels and the device's display settings.
//
// The size is 1280x720 until the drawing layer reports the real window size with SetSize (also after the
// window was resized). The orientation flags are kept for the game to read back; a desktop window does not
// rotate.

#include <functional>

namespace garrison {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

// Values of Screen::sleepTimeout.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static bool fullScreen();

    // Requests a new size; the drawing layer applies it to the window (see SetResolutionHandler) and reports
    // the size it got through SetSize. Without a window the size changes at once.
    static void SetResolution(int width, int height, bool fullScreen);

    // NeverSleep keeps the display awake while the game runs.
    static int sleepTimeout();
    static void SetSleepTimeout(int timeout);

    static bool autorotateToLandscapeLeft, autorotateToLandscapeRight, autorotateToPortrait,
        autorotateToPortraitUpsideDown;
    static ScreenOrientation orientation;

    // For the drawing layer: the real size of the drawing area, its pixel density, and the handler that
    // resizes the window when the game asks for another resolution.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    using ResolutionHandler = std::function<void(int width, int height, bool fullScreen)>;
    static void SetResolutionHandler(ResolutionHandler handler);

    // Back to the defaults: for tests.
    static void Reset();
};

} // namespace garrison
