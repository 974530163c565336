#pragma once
// Graphics: the window and the one drawing backend behind every picture.
//
// With a display the frame is drawn by a hardware renderer into a window; headless (or when no display can be
// opened) the very same calls draw with the software renderer into an in-memory surface, so a screenshot of a
// headless run shows what the window would have shown. Callers queue meshes during a frame; at the end of the
// Draw phase the queue is sorted by key (ties keep their submission order), drawn in batches and presented.
//
// Coordinates are screen pixels with the origin at the lower left corner and y up, as for pointer positions
// and cameras. Texture coordinates have (0, 0) at the lower left of the image.

#include "engine/math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace garrison {

class Texture2D;

// One corner of a triangle: position in screen pixels, an 8-bit colour multiplied into the texture, and
// texture coordinates.
struct Vertex {
    Vector2 position{0};
    uint8_t r = 255, g = 255, b = 255, a = 255;
    Vector2 uv{0};

    static uint8_t Channel(float v) { return static_cast<uint8_t>(math::Clamp01(v) * 255.0f + 0.5f); }
    static Vertex Make(Vector2 position, Color c, Vector2 uv = {0, 0}) {
        return {position, Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a), uv};
    }
};

enum class BlendMode { Alpha, Additive, Opaque };

// The draw order of a queued mesh: ascending by pass, then layer, then order. Scene cameras draw in the
// scene pass with `layer` their place among Camera::allCameras() (a camera's renderers are already in their
// order and share one key), screen-space interface canvases in the overlay pass and debug shapes on top.
struct SortKey {
    int pass = 0;
    int layer = 0;
    int order = 0;
    static constexpr int kScenePass = 0;
    static constexpr int kOverlayPass = 1000;
    static constexpr int kDebugPass = 2000;
    friend auto operator<=>(const SortKey&, const SortKey&) = default;
};

class Graphics {
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;

    // Opens the window (or the headless surface) and registers drawing in FramePhase::Draw; calling it again
    // reopens with the new settings. A display that cannot be opened logs a warning and falls back to
    // headless. Returns false only when not even the software surface could be made.
    static bool Init(bool headless, int width = kDefaultWidth, int height = kDefaultHeight,
                     const std::string& title = "Garrison");
    static void Shutdown();
    static bool initialized();
    // True when drawing goes to the in-memory surface.
    static bool headless();
    // Whether frames are drawn at all (the default). A headless run that wants no picture turns it off: the
    // drawing phase then queues and draws nothing, which saves the software surface's whole cost, while the
    // interface still lays itself out and every behaviour and rule runs as before.
    static void SetFramesDrawn(bool drawn);
    // Initialized, and frames are drawn.
    static bool drawsFrames();

    // The screen size in pixels; the defaults until Init, then the window's (updated when it is resized).
    static int width();
    static int height();
    static void SetScreenSize(int width, int height);

    // Queues triangles for this frame. `indices` index `vertices` three at a time (empty: the vertices are taken
    // three at a time). `texture` may be null for plain colour. `clip`, when given, is a screen rectangle
    // outside of which nothing of this mesh is drawn. The data is copied.
    static void DrawMesh(std::span<const Vertex> vertices, std::span<const int> indices, const Texture2D* texture,
                         const Rect* clip, SortKey key, BlendMode blend = BlendMode::Alpha);
    // Queues a plain rectangle that replaces what is below it (a camera's clear), alpha included.
    static void FillRect(const Rect& rect, Color color, SortKey key);

    // Adds a pass that queues meshes each frame, run in FramePhase::Draw after the cameras and before the queue
    // is drawn. Meshes queued by Draw-phase hooks that run before the drawing hook (those added before Init)
    // are drawn in the same frame too.
    static void AddDrawPass(std::function<void()> pass);

    // Draws the queued meshes into the frame and presents it. The frame hook calls it; tests may call it directly.
    static void RenderFrame();
    // Writes the last presented frame as PNG; false (with a logged error) when nothing was drawn yet or the
    // file cannot be written.
    static bool Screenshot(const std::string& path);
    // The colour of one pixel of the last presented frame (screen coordinates, y up); for tests and tools.
    static Color ReadPixel(int x, int y);

    // Statistics of the last frame: backend draw calls and queued meshes.
    static int lastDrawCalls();
    static int lastMeshes();

    // Called when a texture is destroyed, so that its backend copy goes too.
    static void ForgetTexture(const Texture2D& texture);
};

} // namespace garrison
