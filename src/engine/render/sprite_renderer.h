#pragma once
// SpriteRenderer and the sprite toolkit's helpers: a texture-backed sprite and a clickable sprite button.

#include "engine/render/renderer.h"

#include <memory>
#include <string>

namespace garrison {

class Sprite;
class Texture2D;

enum class SpriteDrawMode { Simple };

// Draws a sprite at its object, pivot on the object's origin, one unit per `pixelsPerUnit` pixels.
// `flipX`/`flipY` mirror it about the pivot. The colour multiplies the sprite and the material's tint.
class SpriteRenderer : public Renderer {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;

    Bounds bounds() const override;
    void Render(const RenderView& view) override;
};

// A sprite made from a whole texture, shown by the SpriteRenderer of its object (added when missing). After
// the texture is replaced, ForceBuild makes the sprite anew; a null texture shows nothing.
class TextureBackedSprite : public Behaviour {
public:
    std::shared_ptr<Texture2D> texture;
    float pixelsPerUnit = 100;
    Vector2 anchor{0.5f, 0.5f}; // the pivot as a fraction of the texture

    void SetTexture(std::shared_ptr<Texture2D> t) { texture = std::move(t); }
    void ForceBuild();
    void Awake() override;
};

// Sends `messageName` to `targetObject` (its own object when unset) when a pointer press and release both land
// on the sprite drawn on this object (or, without one, the first below it). Pointer presses and releases are
// read from Input each frame; Pointer() takes them directly.
class SpriteButton : public Behaviour {
public:
    Handle<SceneObject> targetObject;
    std::string messageName = "OnClick";

    // A press or release at a screen point. Returns the button that was hit, if any.
    enum class Phase { Down, Up };
    static Handle<SpriteButton> Pointer(Phase phase, Vector2 screen);

    // Whether the screen point is on this button's sprite, as the camera that draws it sees it.
    bool HitTest(Vector2 screen) const;

    void Awake() override;
    void OnDestroy() override;
};

} // namespace garrison
