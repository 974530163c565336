/*
 * Keeps the display settings in one State object and tells SDL whether the screen saver may run. A
 * resolution request goes to the handler if one is set, and the size then changes when SetSize is
 * called; without a handler SetResolution calls SetSize itself. The orientation flags are plain
 * static fields beside State, so Reset restores them separately.
 */
#include "engine/platform/screen.h"

#include "engine/reflect.h"

#include <SDL.h>

namespace garrison {

namespace {

constexpr int kDefaultWidth = 1280, kDefaultHeight = 720;
constexpr float kDefaultDpi = 96;

struct State {
    int width = kDefaultWidth, height = kDefaultHeight;
    float dpi = kDefaultDpi;
    bool fullScreen = false;
    int sleepTimeout = SleepTimeout::SystemSetting;
    Screen::ResolutionHandler resolutionHandler;
};

State& S() {
    // Allocated on first use and not destroyed, so calls made during static initialization or
    // shutdown still find a live object.
    static State* state = new State();
    return *state;
}

// Keeps the display awake when asked to; only a window's video system has a screen saver to hold off.
void ApplySleepTimeout() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (S().sleepTimeout == SleepTimeout::NeverSleep)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

} // namespace

bool Screen::autorotateToLandscapeLeft = true;
bool Screen::autorotateToLandscapeRight = true;
bool Screen::autorotateToPortrait = true;
bool Screen::autorotateToPortraitUpsideDown = true;
ScreenOrientation Screen::orientation = ScreenOrientation::AutoRotation;

int Screen::width() {
    return S().width;
}
int Screen::height() {
    return S().height;
}
float Screen::dpi() {
    return S().dpi;
}
bool Screen::fullScreen() {
    return S().fullScreen;
}

// The fullScreen flag is recorded before the handler runs, so it shows what was asked for, while
// width and height keep their old values until SetSize. A size such as 0x720 is ignored whole,
// flag included.
void Screen::SetResolution(int width, int height, bool fullScreen) {
    if (width <= 0 || height <= 0) return;
    S().fullScreen = fullScreen;
    if (S().resolutionHandler) {
        // Calling a copy keeps the running function alive even if it replaces the handler through
        // SetResolutionHandler.
        ResolutionHandler handler = S().resolutionHandler;
        handler(width, height, fullScreen);
    } else {
        SetSize(width, height);
    }
}

int Screen::sleepTimeout() {
    return S().sleepTimeout;
}
// Any value other than NeverSleep lets the screen saver run.
void Screen::SetSleepTimeout(int timeout) {
    S().sleepTimeout = timeout;
    ApplySleepTimeout();
}

void Screen::SetSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    S().width = width;
    S().height = height;
    // A window that appeared after the game chose its sleep setting gets it now.
    ApplySleepTimeout();
}

void Screen::SetDpi(float dpi) {
    // Zero, negative and NaN densities fail this test and leave the old value.
    if (dpi > 0) S().dpi = dpi;
}

void Screen::SetResolutionHandler(ResolutionHandler handler) {
    S().resolutionHandler = std::move(handler);
}

void Screen::Reset() {
    // The handler is taken out first because assigning a fresh State would drop it, and later
    // SetResolution calls would no longer reach the window.
    ResolutionHandler keep = std::move(S().resolutionHandler);
    S() = State();
    S().resolutionHandler = std::move(keep);
    autorotateToLandscapeLeft = autorotateToLandscapeRight = true;
    autorotateToPortrait = autorotateToPortraitUpsideDown = true;
    orientation = ScreenOrientation::AutoRotation;
}

GARRISON_ENUM(ScreenOrientation, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation)

GARRISON_REFLECT(SleepTimeout) {
    r.StaticProperty("NeverSleep", [] { return SleepTimeout::NeverSleep; });
    r.StaticProperty("SystemSetting", [] { return SleepTimeout::SystemSetting; });
}

GARRISON_REFLECT(Screen) {
    r.StaticProperty("width", &Screen::width);
    r.StaticProperty("height", &Screen::height);
    r.StaticProperty("dpi", &Screen::dpi);
    r.StaticProperty("fullScreen", &Screen::fullScreen);
    r.StaticProperty("sleepTimeout", &Screen::sleepTimeout, &Screen::SetSleepTimeout);
    r.StaticField("autorotateToLandscapeLeft", &Screen::autorotateToLandscapeLeft);
    r.StaticField("autorotateToLandscapeRight", &Screen::autorotateToLandscapeRight);
    r.StaticField("autorotateToPortrait", &Screen::autorotateToPortrait);
    r.StaticField("autorotateToPortraitUpsideDown", &Screen::autorotateToPortraitUpsideDown);
    r.StaticField("orientation", &Screen::orientation);
    r.Static("SetResolution", &Screen::SetResolution);
}

} // namespace garrison
