#pragma once
// A clean world with a small headless screen and helpers to put sprites and cameras into it.

#include "world_fixture.h"

#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"

#include <fmt/format.h>

#include <cmath>
#include <memory>

namespace garrison::testing {

class RenderTest : public WorldTest {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override {
        WorldTest::SetUp();
        Screen::Reset();
        SortingLayer::Reset();
        ASSERT_TRUE(Graphics::Init(true, kWidth, kHeight));
    }
    void TearDown() override {
        WorldTest::TearDown();
        Graphics::Shutdown();
        Screen::Reset();
    }

    // An orthographic camera at (0, 0, -10) looking along +z, one world unit a pixel, clearing to `background`.
    static Handle<Camera> PixelCamera(Color background = Color::Black(), std::string tag = "MainCamera") {
        Handle<SceneObject> o = SceneObject::Create("Camera");
        o->tag = std::move(tag);
        o->transform().SetPosition({0, 0, -10});
        Handle<Camera> camera = o->AddComponent<Camera>();
        camera->orthographic = true;
        camera->orthographicSize = kHeight / 2.0f;
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = background;
        return camera;
    }

    static std::shared_ptr<Texture2D> Solid(int w, int h, Color c) {
        auto t = std::make_shared<Texture2D>(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                t->SetPixel(x, y, c);
        t->filterMode = FilterMode::Point;
        t->Apply();
        return t;
    }

    // A square sprite of `size` pixels shown one unit a pixel, centred on `position`.
    static Handle<SpriteRenderer> Square(Vector3 position, Color c, float size = 10,
                                         std::shared_ptr<Texture2D> texture = nullptr) {
        Handle<SceneObject> o = SceneObject::Create("Square");
        o->transform().SetPosition(position);
        Handle<SpriteRenderer> r = o->AddComponent<SpriteRenderer>();
        if (!texture) texture = Solid(static_cast<int>(size), static_cast<int>(size), Color::White());
        r->sprite =
            Sprite::Create(texture, {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
                           {0.5f, 0.5f}, static_cast<float>(texture->width()) / size);
        r->color = c;
        return r;
    }

    static bool Near(Color a, Color b, float tolerance = 2.5f / 255) {
        return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
               std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
    }
    static std::string Str(Color c) { return fmt::format("({:.3f}, {:.3f}, {:.3f}, {:.3f})", c.r, c.g, c.b, c.a); }
    // The pixel at a point of the screen, y up.
    static Color At(float x, float y) { return Graphics::ReadPixel(static_cast<int>(x), static_cast<int>(y)); }
};

} // namespace garrison::testing
