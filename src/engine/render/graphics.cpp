/*
 * Queues triangles and rectangles during a frame and turns them into SDL draw calls at its end.
 * DrawMesh and FillRect convert from y-up to SDL's y-down coordinates and append to vectors in one
 * shared Backend; RenderFrame sorts that queue, merges neighbouring commands that share state,
 * draws them, presents and empties the queue. Textures are uploaded at draw time and tagged with a
 * renderer generation, so copies from a destroyed renderer are not reused. Init must succeed
 * before anything can be queued. Screenshot and ReadPixel work from a cached copy of the last
 * presented frame.
 */
#include "engine/render/graphics.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/platform/screen.h"
#include "engine/render/debug_draw.h"
#include "engine/render/render_passes.h"
#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace garrison {

static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, uv) == offsetof(SDL_Vertex, tex_coord));

namespace {

// One queued draw in one of three forms: a fill, a copy or, with both flags false, a run of
// triangles in Backend::indices. Fills and copies carry their geometry here and have an index
// count of zero.
struct Command {
    SortKey key;
    uint32_t sequence;
    // The values in this range already include the mesh's base, so they index Backend::vertices
    // directly and runs can be joined end to end.
    int firstIndex, indexCount;
    // Borrowed, and null for plain colour. ForgetTexture must run before the texture dies, as the
    // pointer is followed only when the queue is drawn.
    const Texture2D* texture;
    SDL_Rect clip;
    bool clipped;
    bool fill;
    bool copy; // an upright rectangle: drawn as a rectangle copy, which the software renderer does far faster
    BlendMode blend;
    SDL_Color fillColor; // fill and copy: the colour
    SDL_Rect source;     // copy: texture pixels
    SDL_FRect target;    // copy: screen pixels, y down
    SDL_RendererFlip flip;
};

// Owns the SDL handles, which DestroyBackend releases. The vertices, indices and commands form one
// frame's queue and must be cleared together, because commands refer to the other two by position.
struct Backend {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr; // headless target
    SDL_Texture* frame = nullptr;   // windowed: the frame is drawn here, then copied to the window
    bool headless = true;
    bool initialized = false;
    // Stays set through DestroyBackend, so a second Init does not register a second Draw hook.
    bool hooked = false;
    bool videoStarted = false; // this backend started the video subsystem
    // The software renderer maps texture coordinate 1 onto the last texel's start, not its end; it gets textures
    // with the last column and row repeated, which makes its triangles sample as the hardware ones do.
    bool padTextures = false;
    std::vector<uint8_t> padded;
    bool presented = false;
    int generation = 0; // bumped whenever the renderer is made anew; older texture copies are stale
    int width = Graphics::kDefaultWidth, height = Graphics::kDefaultHeight;

    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<Command> commands;
    std::vector<int> batch; // indices of the batch being drawn
    uint32_t sequence = 0;
    int drawCalls = 0, meshes = 0, lastMeshes = 0;

    SDL_Surface* readback = nullptr; // the last frame read back for pixel queries
    bool readbackValid = false;
};

// Created on first use and never deleted, so it can still be reached from destructors that run at
// program exit.
Backend& B() {
    static Backend* backend = new Backend();
    return *backend;
}

// Kept apart from the backend: it outlives a reopening.
bool framesDrawn = true;

SDL_BlendMode ToSdl(BlendMode blend) {
    switch (blend) {
    case BlendMode::Additive:
        return SDL_BLENDMODE_ADD;
    case BlendMode::Opaque:
        return SDL_BLENDMODE_NONE;
    case BlendMode::Alpha:
        break;
    }
    return SDL_BLENDMODE_BLEND;
}

// Releases in order of dependency: the frame texture before its renderer, the renderer before the
// surface or window it draws to. Null handles are skipped, so a half-opened backend can be closed
// too. The queue is left alone.
void DestroyBackend() {
    Backend& b = B();
    if (b.readback) SDL_FreeSurface(b.readback);
    if (b.frame) SDL_DestroyTexture(b.frame);
    if (b.renderer) SDL_DestroyRenderer(b.renderer);
    if (b.surface) SDL_FreeSurface(b.surface);
    if (b.window) SDL_DestroyWindow(b.window);
    if (b.videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    b.videoStarted = false;
    b.readback = nullptr;
    b.frame = nullptr;
    b.renderer = nullptr;
    b.surface = nullptr;
    b.window = nullptr;
    b.readbackValid = false;
    b.presented = false;
    b.initialized = false;
    // Destroying the renderer freed its textures as well. The new number tells Upload and
    // ForgetTexture that handles still stored in Texture2D objects are dead.
    ++b.generation;
}

// On failure the surface may be left in the backend; both callers then run DestroyBackend, which
// frees it.
bool OpenHeadless(int width, int height) {
    Backend& b = B();
    b.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (b.surface == nullptr) return false;
    b.renderer = SDL_CreateSoftwareRenderer(b.surface);
    if (b.renderer == nullptr) {
        Log::Error("drawing: no software renderer: {}", SDL_GetError());
        return false;
    }
    b.headless = true;
    return true;
}

bool OpenWindow(int width, int height, const std::string& title) {
    Backend& b = B();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Warning("drawing: no display ({}); drawing headless", SDL_GetError());
        return false;
    }
    b.videoStarted = true;
    b.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_RESIZABLE);
    if (b.window == nullptr) {
        Log::Warning("drawing: no window ({}); drawing headless", SDL_GetError());
        return false;
    }
    b.renderer = SDL_CreateRenderer(b.window, -1, 0);
    if (b.renderer == nullptr) {
        Log::Warning("drawing: no renderer for the window ({}); drawing headless", SDL_GetError());
        // TrackWindowSize picks its branch by whether a window exists, so a window left here would
        // make the headless fallback look windowed.
        SDL_DestroyWindow(b.window);
        b.window = nullptr;
        return false;
    }
    b.headless = false;
    return true;
}

// The windowed frame texture, remade when the window's size changes.
bool EnsureFrameTarget() {
    Backend& b = B();
    if (b.headless) return true;
    int w = 0, h = 0;
    if (b.frame) SDL_QueryTexture(b.frame, nullptr, nullptr, &w, &h);
    if (b.frame && w == b.width && h == b.height) return true;
    if (b.frame) SDL_DestroyTexture(b.frame);
    b.frame = SDL_CreateTexture(b.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, b.width, b.height);
    return b.frame != nullptr;
}

// The drawing size follows the window's drawing area, or headless the size the game set on the screen.
void TrackWindowSize() {
    Backend& b = B();
    if (b.window != nullptr) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(b.renderer, &w, &h);
        if (w > 0 && h > 0 && (w != b.width || h != b.height)) Graphics::SetScreenSize(w, h);
    } else if (Screen::width() != b.width || Screen::height() != b.height) {
        Graphics::SetScreenSize(Screen::width(), Screen::height());
    }
}

// Returns the SDL copy of a texture and does as little work as it can. The same generation and
// version return the stored handle at once; a new version reuses the SDL texture if the size still
// fits; otherwise one is made. Null means an empty texture or a failed creation.
SDL_Texture* Upload(const Texture2D& constTexture) {
    Backend& b = B();
    auto& texture = const_cast<Texture2D&>(constTexture);
    if (texture.width() <= 0 || texture.height() <= 0) return nullptr;
    auto* sdl = static_cast<SDL_Texture*>(texture.backendTexture);
    // Dropped without SDL_DestroyTexture, because the old renderer took the texture with it.
    if (sdl != nullptr && texture.backendGeneration != b.generation) sdl = nullptr; // made by an older renderer
    if (sdl != nullptr && texture.backendVersion == texture.version()) return sdl;
    // With an image 64 texels wide padded to 65, coordinate 1 lands on the start of texel 64, the
    // true right edge. Source rectangles of copies stay valid, since the extra column and row come
    // last.
    int pad = b.padTextures ? 1 : 0;
    int w = texture.width(), h = texture.height();
    if (sdl != nullptr) {
        int tw = 0, th = 0;
        SDL_QueryTexture(sdl, nullptr, nullptr, &tw, &th);
        if (tw != w + pad || th != h + pad) {
            SDL_DestroyTexture(sdl);
            sdl = nullptr;
        }
    }
    if (sdl == nullptr) {
        sdl = SDL_CreateTexture(b.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w + pad, h + pad);
        if (sdl == nullptr) {
            Log::Error("drawing: cannot make a texture of {}x{}: {}", w, h, SDL_GetError());
            return nullptr;
        }
    }
    const std::vector<uint8_t>& pixels = texture.TopDownRgba();
    if (pad == 0) {
        SDL_UpdateTexture(sdl, nullptr, pixels.data(), w * 4);
    } else {
        // A 2x2 image becomes 3x3 with rows of 12 bytes, 36 in all. Row 2 repeats row 1 because y
        // is clamped to h - 1, and each row ends with its last pixel repeated.
        size_t rowBytes = static_cast<size_t>(w + 1) * 4;
        b.padded.resize(rowBytes * (h + 1));
        for (int y = 0; y <= h; ++y) {
            const uint8_t* from = &pixels[static_cast<size_t>(std::min(y, h - 1)) * w * 4];
            uint8_t* to = &b.padded[y * rowBytes];
            std::memcpy(to, from, static_cast<size_t>(w) * 4);
            std::memcpy(to + static_cast<size_t>(w) * 4, from + static_cast<size_t>(w - 1) * 4, 4);
        }
        SDL_UpdateTexture(sdl, nullptr, b.padded.data(), static_cast<int>(rowBytes));
    }
    SDL_SetTextureScaleMode(sdl, texture.filterMode == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    texture.backendTexture = sdl;
    texture.backendGeneration = b.generation;
    texture.backendVersion = texture.version();
    return sdl;
}

// Turns y over and rounds outward to whole pixels, so partly covered edge pixels are included.
// With a height of 720, x from 10.2 to 40.2 and y from 20.5 to 60.5 give x 10, y 659, 31 wide and
// 41 high. An inverted rectangle gets size zero.
SDL_Rect ToSdlRect(const Rect& r) {
    int h = B().height;
    int x0 = static_cast<int>(std::floor(r.x)), x1 = static_cast<int>(std::ceil(r.xMax()));
    int y0 = static_cast<int>(std::floor(h - r.yMax())), y1 = static_cast<int>(std::ceil(h - r.y));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// A fill or copy does not match even itself, which is why DrawQueue admits the first command of a
// batch without asking. Clip rectangles count only when both commands are clipped.
bool SameBatch(const Command& a, const Command& b) {
    if (a.fill || b.fill || a.copy || b.copy || a.texture != b.texture || a.blend != b.blend || a.clipped != b.clipped)
        return false;
    return !a.clipped || SDL_RectEquals(&a.clip, &b.clip);
}

void DrawBatch(const Command& first) {
    Backend& b = B();
    if (first.clipped)
        SDL_RenderSetClipRect(b.renderer, &first.clip);
    else
        SDL_RenderSetClipRect(b.renderer, nullptr);
    if (first.fill) {
        // With blending off the fill's alpha is written as it is, so a clear with alpha 0 leaves
        // alpha 0 behind.
        SDL_SetRenderDrawBlendMode(b.renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(b.renderer, first.fillColor.r, first.fillColor.g, first.fillColor.b, first.fillColor.a);
        SDL_RenderFillRect(b.renderer, &first.clip);
        ++b.drawCalls;
        return;
    }
    if (first.copy) {
        const SDL_Color& c = first.fillColor;
        if (first.texture == nullptr) {
            SDL_SetRenderDrawBlendMode(b.renderer, ToSdl(first.blend));
            SDL_SetRenderDrawColor(b.renderer, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(b.renderer, &first.target);
        } else if (SDL_Texture* texture = Upload(*first.texture)) {
            SDL_SetTextureBlendMode(texture, ToSdl(first.blend));
            SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(texture, c.a);
            SDL_RenderCopyExF(b.renderer, texture, &first.source, &first.target, 0, nullptr, first.flip);
            // The modulation is state kept on the texture, so it goes back to neutral and does not
            // stick for later draws.
            SDL_SetTextureColorMod(texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(texture, 255);
        }
        ++b.drawCalls;
        return;
    }
    SDL_Texture* texture = nullptr;
    if (first.texture != nullptr) {
        texture = Upload(*first.texture);
        if (texture == nullptr) return;
        SDL_SetTextureBlendMode(texture, ToSdl(first.blend));
    } else {
        SDL_SetRenderDrawBlendMode(b.renderer, ToSdl(first.blend));
    }
    SDL_RenderGeometry(b.renderer, texture, b.vertices.data(), static_cast<int>(b.vertices.size()), b.batch.data(),
                       static_cast<int>(b.batch.size()));
    ++b.drawCalls;
}

// Only neighbours in the sorted queue merge, so the key order is kept. Given A and B with one
// texture, a fill C, then D with the first texture again, it draws A with B, then C, then D.
void DrawQueue() {
    Backend& b = B();
    // std::sort is not stable; comparing the sequence is what keeps equal keys in submission
    // order.
    std::sort(b.commands.begin(), b.commands.end(), [](const Command& x, const Command& y) {
        if (x.key != y.key) return x.key < y.key;
        return x.sequence < y.sequence;
    });
    size_t i = 0;
    while (i < b.commands.size()) {
        const Command& first = b.commands[i];
        b.batch.clear();
        size_t j = i;
        for (; j < b.commands.size() && (j == i || SameBatch(first, b.commands[j])); ++j) {
            const Command& c = b.commands[j];
            b.batch.insert(b.batch.end(), b.indices.begin() + c.firstIndex,
                           b.indices.begin() + c.firstIndex + c.indexCount);
            // A fill or copy ends its batch at once; j is advanced by hand because break skips the
            // loop's own increment.
            if (c.fill || c.copy) {
                ++j;
                break;
            }
        }
        // The marker is only compared, never followed. Testing the first command is enough, since
        // a batch shares one texture pointer.
        if (first.texture != reinterpret_cast<const Texture2D*>(&b)) DrawBatch(first); // not a forgotten texture
        i = j;
    }
}

constexpr float kAligned = 1e-3f;

bool Same(float a, float b) {
    return std::fabs(a - b) <= kAligned;
}

// Whether a quad (corners in SDL order, triangles 0 1 2 and 0 2 3) is an upright rectangle showing an upright,
// whole-pixel part of its texture in one colour; fills `c` for a copy if so.
bool AsRectangleCopy(const SDL_Vertex* v, std::span<const int> indices, const Texture2D* texture, Command& c) {
    // The same two triangles listed in another order, or an empty index list, are refused and stay
    // a triangle mesh.
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    if (indices.size() != 6 || !std::equal(indices.begin(), indices.end(), kQuad)) return false;
    for (int k = 1; k < 4; ++k)
        if (std::memcmp(&v[k].color, &v[0].color, sizeof(SDL_Color)) != 0) return false;
    // Corners 0 and 3 share x, 1 and 2 too; 0 and 1 share y, 2 and 3 too; the texture coordinates follow.
    if (!Same(v[0].position.x, v[3].position.x) || !Same(v[1].position.x, v[2].position.x) ||
        !Same(v[0].position.y, v[1].position.y) || !Same(v[2].position.y, v[3].position.y))
        return false;
    if (!Same(v[0].tex_coord.x, v[3].tex_coord.x) || !Same(v[1].tex_coord.x, v[2].tex_coord.x) ||
        !Same(v[0].tex_coord.y, v[1].tex_coord.y) || !Same(v[2].tex_coord.y, v[3].tex_coord.y))
        return false;
    float x0 = v[0].position.x, x1 = v[1].position.x, y0 = v[0].position.y, y1 = v[3].position.y;
    float u0 = v[0].tex_coord.x, u1 = v[1].tex_coord.x, t0 = v[0].tex_coord.y, t1 = v[3].tex_coord.y;
    if (Same(x0, x1) || Same(y0, y1)) return false;
    // Each swap carries the texture coordinates along, so a mirrored image shows up as u1 < u0 or
    // t1 < t0. A quad listed from its lower left corner comes with y0 > y1, t0 = 1 and t1 = 0;
    // after the swap it needs no flip.
    if (x1 < x0) std::swap(x0, x1), std::swap(u0, u1);
    if (y1 < y0) std::swap(y0, y1), std::swap(t0, t1);
    c.target = {x0, y0, x1 - x0, y1 - y0};
    c.fillColor = v[0].color;
    c.flip = static_cast<SDL_RendererFlip>((u1 < u0 ? SDL_FLIP_HORIZONTAL : 0) | (t1 < t0 ? SDL_FLIP_VERTICAL : 0));
    if (texture != nullptr) {
        float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
        // For a 64x32 texture with u from 0.5 to 1 and t from 0 to 0.5, the source is x 32, y 0,
        // 32 wide and 16 high. SDL takes the source in whole pixels, so a part that begins or ends
        // between texels is refused.
        float sx = std::min(u0, u1) * w, sy = std::min(t0, t1) * h, sw = std::fabs(u1 - u0) * w,
              sh = std::fabs(t1 - t0) * h;
        auto whole = [](float p) { return std::fabs(p - std::round(p)) <= 1e-2f; };
        if (!whole(sx) || !whole(sy) || !whole(sw) || !whole(sh) || std::round(sw) < 1 || std::round(sh) < 1)
            return false;
        c.source = {static_cast<int>(std::round(sx)), static_cast<int>(std::round(sy)),
                    static_cast<int>(std::round(sw)), static_cast<int>(std::round(sh))};
    }
    // Set last, so a refusal above leaves a command that still counts as triangles, whatever other
    // fields were filled in.
    c.copy = true;
    return true;
}

} // namespace

bool Graphics::Init(bool headless, int width, int height, const std::string& title) {
    Backend& b = B();
    if (b.initialized) DestroyBackend();
    if (width <= 0) width = kDefaultWidth;
    if (height <= 0) height = kDefaultHeight;
    b.width = width;
    b.height = height;
    bool windowed = !headless && OpenWindow(width, height, title);
    if (!windowed && !OpenHeadless(width, height)) {
        Log::Error("drawing: cannot make a drawing surface of {}x{}: {}", width, height, SDL_GetError());
        DestroyBackend();
        return false;
    }
    b.initialized = true;
    SDL_RendererInfo info{};
    // A window can end up with a software renderer too, so the renderer itself is asked instead of
    // the headless flag.
    b.padTextures = SDL_GetRendererInfo(b.renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    Log::Info("drawing: {} {}x{} with the {} renderer", windowed ? "window" : "headless surface", b.width, b.height,
              info.name ? info.name : "unknown");
    // Screen must hold the new size before TrackWindowSize runs: when headless, that function
    // takes Screen's size over, and one left from earlier would replace the size asked for.
    Screen::SetSize(b.width, b.height);
    TrackWindowSize();
    Screen::SetResolutionHandler(nullptr);
    if (windowed)
        Screen::SetResolutionHandler([](int w, int h, bool fullScreen) {
            Backend& bb = B();
            if (bb.window == nullptr) return;
            SDL_SetWindowFullscreen(bb.window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            if (!fullScreen) SDL_SetWindowSize(bb.window, w, h);
            TrackWindowSize();
        });
    if (!b.hooked) {
        b.hooked = true;
        // RenderFrame comes last because it draws and empties the queue; whatever is queued after
        // it waits for the next frame.
        Engine::AddHook(FramePhase::Draw, [] {
            if (!drawsFrames()) return;
            render::DrawCameras();
            render::RunPasses();
            DebugDraw::Flush();
            RenderFrame();
        });
    }
    return true;
}

// Also clears the queue, which DestroyBackend leaves alone. The frame hook stays registered but
// does nothing, because drawsFrames() is false until the next Init.
void Graphics::Shutdown() {
    DestroyBackend();
    Screen::SetResolutionHandler(nullptr);
    B().commands.clear();
    B().vertices.clear();
    B().indices.clear();
}

bool Graphics::initialized() {
    return B().initialized;
}
bool Graphics::headless() {
    return B().headless;
}
void Graphics::SetFramesDrawn(bool drawn) {
    framesDrawn = drawn;
}
bool Graphics::drawsFrames() {
    return B().initialized && framesDrawn;
}
int Graphics::width() {
    return B().width;
}
int Graphics::height() {
    return B().height;
}

// A surface cannot be resized, so when headless the surface and its renderer are made anew. With a
// window only the numbers change here, and EnsureFrameTarget remakes the frame texture at the next
// RenderFrame. A width or height of zero or less is ignored.
void Graphics::SetScreenSize(int width, int height) {
    Backend& b = B();
    if (width <= 0 || height <= 0) return;
    b.width = width;
    b.height = height;
    if (b.initialized && b.headless && (b.surface->w != width || b.surface->h != height)) {
        SDL_DestroyRenderer(b.renderer);
        SDL_FreeSurface(b.surface);
        b.renderer = nullptr;
        b.surface = nullptr;
        // Uploaded textures went with the old renderer. The new surface holds no picture yet
        // either, so LastFrame returns null until the next RenderFrame.
        ++b.generation;
        b.presented = false;
        if (!OpenHeadless(width, height)) {
            Log::Error("drawing: cannot resize the drawing surface to {}x{}", width, height);
            DestroyBackend();
        }
    }
    Screen::SetSize(width, height);
}

void Graphics::DrawMesh(std::span<const Vertex> vertices, std::span<const int> indices, const Texture2D* texture,
                        const Rect* clip, SortKey key, BlendMode blend) {
    Backend& b = B();
    if (!drawsFrames() || vertices.empty()) return;
    if (texture != nullptr && (texture->width() <= 0 || texture->height() <= 0)) return;
    int base = static_cast<int>(b.vertices.size());
    float h = static_cast<float>(b.height);
    for (const Vertex& v : vertices) {
        SDL_Vertex s;
        // Both y axes are turned over here: with a height of 720, y 20 becomes 700, and a texture
        // y of 0 becomes 1.
        s.position = {v.position.x, h - v.position.y};
        s.color = {v.r, v.g, v.b, v.a};
        s.tex_coord = {v.uv.x, 1.0f - v.uv.y};
        b.vertices.push_back(s);
    }
    int firstIndex = static_cast<int>(b.indices.size());
    int count = static_cast<int>(vertices.size());
    if (indices.empty()) {
        // Vertices left over after the last whole triangle are ignored: 7 of them give two
        // triangles.
        for (int i = 0; i + 2 < count; i += 3)
            for (int k = 0; k < 3; ++k)
                b.indices.push_back(base + i + k);
    } else {
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            if (indices[i] < 0 || indices[i] >= count || indices[i + 1] < 0 || indices[i + 1] >= count ||
                indices[i + 2] < 0 || indices[i + 2] >= count)
                continue; // a bad triangle is dropped rather than read out of bounds
            for (int k = 0; k < 3; ++k)
                b.indices.push_back(base + indices[i + k]);
        }
    }
    Command c{};
    c.key = key;
    c.sequence = b.sequence++;
    c.firstIndex = firstIndex;
    c.indexCount = static_cast<int>(b.indices.size()) - firstIndex;
    c.texture = texture;
    c.clipped = clip != nullptr;
    if (clip != nullptr) c.clip = ToSdlRect(*clip);
    c.blend = blend;
    // An accepted rectangle is fully described by its command, so its vertices and indices are
    // taken back off the arrays. The caller's own indices are passed, not the rebased ones,
    // because they are compared with 0 1 2 0 2 3.
    if (vertices.size() == 4 && AsRectangleCopy(&b.vertices[base], indices, texture, c)) {
        b.vertices.resize(base);
        b.indices.resize(firstIndex);
        c.indexCount = 0;
        b.commands.push_back(c);
    } else if (c.indexCount > 0) {
        b.commands.push_back(c);
    }
    ++b.meshes;
}

void Graphics::FillRect(const Rect& rect, Color color, SortKey key) {
    Backend& b = B();
    if (!drawsFrames()) return;
    Command c{};
    c.key = key;
    c.sequence = b.sequence++;
    c.fill = true;
    c.clipped = true;
    c.clip = ToSdlRect(rect);
    Vertex v = Vertex::Make({0, 0}, color);
    c.fillColor = {v.r, v.g, v.b, v.a};
    b.commands.push_back(c);
}

void Graphics::RenderFrame() {
    Backend& b = B();
    if (!b.initialized) return;
    // Comes first because a size change may replace the renderer that the rest of the function
    // draws with.
    TrackWindowSize();
    b.drawCalls = 0;
    if (!EnsureFrameTarget()) {
        Log::Error("drawing: no frame target: {}", SDL_GetError());
        return;
    }
    if (b.frame) SDL_SetRenderTarget(b.renderer, b.frame);
    SDL_RenderSetClipRect(b.renderer, nullptr);
    SDL_SetRenderDrawBlendMode(b.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(b.renderer, 0, 0, 0, 255);
    SDL_RenderClear(b.renderer);
    DrawQueue();
    SDL_RenderSetClipRect(b.renderer, nullptr);
    // A window's back buffer is not dependable after a present, so the picture is kept in the
    // frame texture, where LastFrame can read it later.
    if (b.frame) {
        SDL_SetRenderTarget(b.renderer, nullptr);
        SDL_SetTextureBlendMode(b.frame, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(b.renderer, b.frame, nullptr, nullptr);
    }
    SDL_RenderPresent(b.renderer);
    b.presented = true;
    b.readbackValid = false;
    b.lastMeshes = b.meshes;
    b.meshes = 0;
    b.commands.clear();
    b.vertices.clear();
    b.indices.clear();
    b.sequence = 0;
}

namespace {

// The last presented frame as an RGBA surface; null before the first frame.
SDL_Surface* LastFrame() {
    // The surface belongs to the backend, so callers must not free it. Many ReadPixel calls on one
    // frame cost a single readback.
    Backend& b = B();
    if (!b.initialized || !b.presented) return nullptr;
    if (b.readbackValid) return b.readback;
    if (b.readback == nullptr || b.readback->w != b.width || b.readback->h != b.height) {
        if (b.readback) SDL_FreeSurface(b.readback);
        b.readback = SDL_CreateRGBSurfaceWithFormat(0, b.width, b.height, 32, SDL_PIXELFORMAT_RGBA32);
        if (b.readback == nullptr) return nullptr;
    }
    if (b.headless) {
        SDL_BlitSurface(b.surface, nullptr, b.readback, nullptr);
    } else {
        // SDL_RenderReadPixels reads the current target, so the frame texture is selected for the
        // read and the window right after it, even when the read failed.
        SDL_SetRenderTarget(b.renderer, b.frame);
        int ok =
            SDL_RenderReadPixels(b.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, b.readback->pixels, b.readback->pitch);
        SDL_SetRenderTarget(b.renderer, nullptr);
        if (ok != 0) {
            Log::Error("drawing: cannot read the frame back: {}", SDL_GetError());
            return nullptr;
        }
    }
    b.readbackValid = true;
    return b.readback;
}

} // namespace

bool Graphics::Screenshot(const std::string& path) {
    SDL_Surface* frame = LastFrame();
    if (frame == nullptr) {
        Log::Error("screenshot: no frame has been drawn; nothing written to {}", path);
        return false;
    }
    if (IMG_SavePNG(frame, path.c_str()) != 0) {
        Log::Error("screenshot: cannot write {}: {}", path, SDL_GetError());
        return false;
    }
    return true;
}

Color Graphics::ReadPixel(int x, int y) {
    SDL_Surface* frame = LastFrame();
    if (frame == nullptr || x < 0 || y < 0 || x >= frame->w || y >= frame->h) return Color::Clear();
    // Rows are stored top down while y counts up: in a frame of 720 rows, y 0 reads row 719. The
    // step is the pitch, as a row may be longer than its pixels.
    const auto* row = static_cast<const uint8_t*>(frame->pixels) + static_cast<size_t>(frame->h - 1 - y) * frame->pitch;
    const uint8_t* p = row + static_cast<size_t>(x) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Graphics::AddDrawPass(std::function<void()> pass) {
    render::AddPass(std::move(pass));
}

int Graphics::lastDrawCalls() {
    return B().drawCalls;
}
int Graphics::lastMeshes() {
    return B().lastMeshes;
}

// The marker put into queued commands is the backend's own address. No texture can have it, and
// unlike null, which means plain colour, it makes DrawQueue skip the command.
void Graphics::ForgetTexture(const Texture2D& texture) {
    Backend& b = B();
    if (!b.initialized) return;
    // A queued mesh may still name it: mark those so the frame skips them.
    for (Command& c : b.commands)
        if (c.texture == &texture) c.texture = reinterpret_cast<const Texture2D*>(&b);
    // A handle of an older generation was already freed with its renderer; destroying it here
    // would free it twice.
    if (texture.backendTexture != nullptr && texture.backendGeneration == b.generation && b.renderer != nullptr)
        SDL_DestroyTexture(static_cast<SDL_Texture*>(texture.backendTexture));
}

} // namespace garrison
