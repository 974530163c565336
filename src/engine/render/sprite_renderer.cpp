/*
 * Computes a sprite's four corners in object space and uses them for the world bounds, for the
 * quad queued per camera and for finding the button under the pointer. Buttons enter a shared list
 * in Awake and leave it in OnDestroy. One frame hook reads the mouse and passes presses and
 * releases to Pointer, which ranks the buttons hit and remembers the pressed one until the
 * release.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/engine.h"
#include "engine/platform/input.h"
#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/quad.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene_object.h"
#include "engine/world.h"

#include <algorithm>

namespace garrison {

namespace {

// The sprite's corners in the object's space: lower left, lower right, upper right, upper left.
void LocalCorners(const Sprite& sprite, bool flipX, bool flipY, Vector3 out[4]) {
    Bounds b = sprite.bounds();
    Vector3 lo = b.min(), hi = b.max();
    // Mirroring negates both ends, and the swap keeps lo below hi: -0.5..1.5 becomes -1.5..0.5.
    if (flipX) std::swap(lo.x, hi.x), lo.x = -lo.x, hi.x = -hi.x;
    if (flipY) std::swap(lo.y, hi.y), lo.y = -lo.y, hi.y = -hi.y;
    out[0] = {lo.x, lo.y, 0};
    out[1] = {hi.x, lo.y, 0};
    out[2] = {hi.x, hi.y, 0};
    out[3] = {lo.x, hi.y, 0};
}

} // namespace

Bounds SpriteRenderer::bounds() const {
    Bounds out{transform().position(), Vector3(0)};
    if (!sprite) return out;
    Vector3 corners[4];
    LocalCorners(*sprite, flipX, flipY, corners);
    const Matrix4x4& m = transform().localToWorldMatrix();
    // The box restarts at a corner of the sprite. Growing it from the object's position would
    // include the origin even when the pivot lies outside the rect.
    out.center = Vector3(m * Vector4(corners[0], 1));
    for (const Vector3& c : corners)
        out.Encapsulate(Vector3(m * Vector4(c, 1)));
    return out;
}

void SpriteRenderer::Render(const RenderView& view) {
    if (!sprite || !sprite->texture) return;
    Vector3 local[4];
    LocalCorners(*sprite, flipX, flipY, local);
    const Matrix4x4& m = transform().localToWorldMatrix();
    Vector2 screen[4];
    for (int i = 0; i < 4; ++i)
        screen[i] = Vector2(view.ToScreen(Vector3(m * Vector4(local[i], 1))));
    const Material& mat = DrawMaterial();
    Rect uv = sprite->uvRect();
    // The flips mirror the positions; the image must follow, so its coordinates run the other way too.
    if (flipX) uv.x = uv.xMax(), uv.width = -uv.width;
    // A range starting at 0.25 with height 0.5 becomes one starting at 0.75 with height -0.5,
    // covering the same texels in reverse.
    if (flipY) uv.y = uv.yMax(), uv.height = -uv.height;
    // The offset moves only the start, while the scale affects start and size: with scale 2 and
    // offset 0.1, x 0.25 and width 0.5 become 0.6 and 1.
    uv = {uv.x * mat.mainTextureScale.x + mat.mainTextureOffset.x,
          uv.y * mat.mainTextureScale.y + mat.mainTextureOffset.y, uv.width * mat.mainTextureScale.x,
          uv.height * mat.mainTextureScale.y};
    // A texture on the material takes the place of the sprite's own, though the coordinates are
    // still derived from the sprite's rect and texture size.
    const Texture2D* texture = mat.mainTexture ? mat.mainTexture.get() : sprite->texture.get();
    render::QueueQuad(screen, uv, color * mat.DrawTint(), texture, view.key, mat.blend(),
                      texture->wrapMode == TextureWrapMode::Repeat);
}

// ---- Texture-backed sprite ----

void TextureBackedSprite::Awake() {
    if (!GetComponent<SpriteRenderer>()) sceneObject().AddComponent<SpriteRenderer>();
    // Without a texture, a sprite already set on the renderer is left alone. ForceBuild would
    // clear it.
    if (texture) ForceBuild();
}

void TextureBackedSprite::ForceBuild() {
    Handle<SpriteRenderer> renderer = GetComponent<SpriteRenderer>();
    // ForceBuild can be called before Awake has added a renderer, so it looks for one itself.
    if (!renderer) renderer = sceneObject().AddComponent<SpriteRenderer>();
    if (!texture) {
        renderer->sprite = nullptr;
        return;
    }
    Rect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    // Each build makes a new Sprite, so anything else holding the previous one keeps it unchanged.
    renderer->sprite = Sprite::Create(texture, whole, anchor, pixelsPerUnit);
}

// ---- Sprite button ----

namespace {

std::vector<Handle<SpriteButton>>& Buttons() {
    static std::vector<Handle<SpriteButton>> list;
    return list;
}

// The button hit by the latest press, kept until the next release; empty if that press hit none.
Handle<SpriteButton>& Pressed() {
    static Handle<SpriteButton> pressed;
    return pressed;
}

// Draw-order rank of a button's sprite: later-drawn sprites are on top.
struct Rank {
    // The defaulted comparison goes through the members in declaration order, so their order is
    // the priority. Under one camera, layer 1 with order 0 beats layer 0 with order 50.
    int camera, layer, order;
    float nearness;
    auto operator<=>(const Rank&) const = default;
};

// Walks the cameras from last to first and ranks the button by the first one that sees its layer
// and has the point both in its viewport and on the sprite. `rank` is written only when the result
// is true.
bool RankOf(const SpriteButton& button, Vector2 screen, Rank& rank) {
    Handle<SpriteRenderer> renderer = button.GetComponent<SpriteRenderer>();
    if (!renderer) renderer = button.GetComponentInChildren<SpriteRenderer>();
    if (!renderer || !renderer->isActiveAndEnabled() || !renderer->sprite) return false;
    std::vector<Handle<Camera>> cameras = Camera::allCameras();
    for (int i = static_cast<int>(cameras.size()) - 1; i >= 0; --i) {
        Camera& camera = *cameras[i];
        // The mask with 31 keeps the shift within the 32 bits of the value.
        if ((camera.cullingMask & (1u << (button.sceneObject().layer & 31))) == 0) continue;
        if (!camera.pixelRect().Contains(screen)) continue;
        Vector3 local[4];
        LocalCorners(*renderer->sprite, renderer->flipX, renderer->flipY, local);
        const Matrix4x4& m = renderer->transform().localToWorldMatrix();
        // The inverted start values make the first corner set both limits. The point is then
        // tested against the upright box around the projected corners.
        Vector2 lo{1e30f}, hi{-1e30f};
        for (const Vector3& c : local) {
            Vector2 p(camera.WorldToScreenPoint(Vector3(m * Vector4(c, 1))));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        if (screen.x < lo.x || screen.x > hi.x || screen.y < lo.y || screen.y > hi.y) continue;
        // Negating the depth makes the smaller one rank higher: -3 is above -8.
        rank = {i, SortingLayer::GetLayerValueFromID(renderer->sortingLayerID), renderer->sortingOrder,
                -camera.WorldToCameraPoint(renderer->transform().position()).z};
        return true;
    }
    return false;
}

void PollPointer() {
    // The press is handled before the release, so both falling in the same frame still make a
    // click.
    if (Input::GetMouseButtonDown(0)) SpriteButton::Pointer(SpriteButton::Phase::Down, Vector2(Input::mousePosition()));
    if (Input::GetMouseButtonUp(0)) SpriteButton::Pointer(SpriteButton::Phase::Up, Vector2(Input::mousePosition()));
}

} // namespace

// Looks at this button alone: another button drawn above it does not change the answer, while
// Pointer picks the topmost.
bool SpriteButton::HitTest(Vector2 screen) const {
    Rank rank;
    return RankOf(*this, screen, rank);
}

Handle<SpriteButton> SpriteButton::Pointer(Phase phase, Vector2 screen) {
    auto& buttons = Buttons();
    std::erase_if(buttons, [](const Handle<SpriteButton>& b) { return !b; });
    Handle<SpriteButton> hit;
    Rank best{};
    // A copy is walked so that changes to the shared list cannot invalidate the loop.
    for (const Handle<SpriteButton>& b : std::vector<Handle<SpriteButton>>(buttons)) {
        if (!b || !b->isActiveAndEnabled()) continue;
        Rank rank;
        // The comparison is strict, so of two equal ranks the button registered earlier wins.
        if (RankOf(*b, screen, rank) && (!hit || best < rank)) {
            hit = b;
            best = rank;
        }
    }
    if (phase == Phase::Down) {
        // A press that hits nothing stores an empty handle, so the release after it cannot click.
        Pressed() = hit;
        return hit;
    }
    Handle<SpriteButton> pressed = Pressed();
    // Cleared before the message is sent, so a handler that calls Pointer itself does not find the
    // old press.
    Pressed() = {};
    // A press on one button and release on another sends nothing, but the button under the release
    // is still returned.
    if (hit && pressed && hit.Raw() == pressed.Raw() && !hit->messageName.empty()) {
        Handle<SceneObject> target = hit->targetObject ? hit->targetObject : hit->sceneObjectHandle();
        World::Get().Guard(hit.Raw(), "SpriteButton click", [&] { target->SendMessage(hit->messageName); });
    }
    return hit;
}

void SpriteButton::Awake() {
    // The flag is shared by all buttons, so the poll is hooked once. A hook per button would
    // handle the same press several times a frame.
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Engine::AddHook(FramePhase::Tweens, PollPointer);
    }
    Buttons().emplace_back(this);
}

void SpriteButton::OnDestroy() {
    std::erase_if(Buttons(), [this](const Handle<SpriteButton>& b) { return b.Raw() == this; });
}

GARRISON_ENUM(SpriteDrawMode, Simple)

GARRISON_REFLECT(SpriteRenderer) {
    r.Base<Renderer>();
    r.Property("sprite", &SpriteRenderer::sprite);
    r.Property("color", &SpriteRenderer::color);
    r.Property("flipX", &SpriteRenderer::flipX);
    r.Property("flipY", &SpriteRenderer::flipY);
    r.Property("drawMode", &SpriteRenderer::drawMode);
}

GARRISON_REFLECT(TextureBackedSprite) {
    r.Base<Behaviour>();
    r.Property("texture", &TextureBackedSprite::texture);
    r.Property("pixelsPerUnit", &TextureBackedSprite::pixelsPerUnit);
    r.Property("anchor", &TextureBackedSprite::anchor);
    // SetTexture only stores the texture; the sprite shown changes when ForceBuild is called.
    r.Method("SetTexture", &TextureBackedSprite::SetTexture);
    r.Method("ForceBuild", &TextureBackedSprite::ForceBuild);
}

GARRISON_REFLECT(SpriteButton) {
    r.Base<Behaviour>();
    r.Property("targetObject", &SpriteButton::targetObject);
    r.Property("messageName", &SpriteButton::messageName);
}

} // namespace garrison
