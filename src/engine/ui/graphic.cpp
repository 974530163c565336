/*
 * Builds the mesh of an interface graphic, tests screen points against it and works out its fading
 * tint. A mesh starts as the graphic's own shape and then passes through the mesh effects on the
 * object, where shadows and outlines put recoloured copies in front of the vertex stream. Hit
 * tests go from the screen to the canvas plane, then to local space, then to the masks. A fade is
 * stored as end points and a start time and is computed when read, so nothing has to advance it.
 */
#include "engine/ui/graphic.h"

#include "engine/cached_cast.h"
#include "engine/reflect.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/mask.h"
#include "engine/world.h"

namespace garrison {

Graphic::~Graphic() = default;

// Throws for an object with a plain Transform, so callers need no null check.
RectTransform& Graphic::rectTransform() const {
    auto* r = dynamic_cast<RectTransform*>(&transform());
    if (r == nullptr) throw std::logic_error("interface graphic on " + Path() + " needs a rectangle transform");
    return *r;
}

// A disabled canvas is passed over and the search goes on upwards, so switching off a nested
// canvas hands its graphics to the one above. The walk is repeated on every call.
Canvas* Graphic::canvas() const {
    for (Transform* t = &transform(); t != nullptr; t = t->parent())
        for (Component* c : t->sceneObject().Components())
            if (auto* canvas = CachedCast<Canvas>(c); canvas != nullptr && canvas->isActiveAndEnabled()) return canvas;
    return nullptr;
}

const Texture2D* Graphic::TextureOf(int slot) const {
    return nullptr;
}

void Graphic::BuildMesh(VertexHelper& mesh) {
    mesh.Clear();
    OnPopulateMesh(mesh);
    std::vector<Component*> components = sceneObject().Components();
    // Effects run in component order and each sees the result of those before it: an Outline after
    // a Shadow outlines the shadow as well.
    for (Component* c : components)
        if (auto* effect = dynamic_cast<BaseMeshEffect*>(c); effect != nullptr && effect->isActiveAndEnabled())
            World::Get().Guard(effect, "ModifyMesh", [&] { effect->ModifyMesh(mesh); });
}

void Graphic::OnPopulateMesh(VertexHelper& mesh) {
    AddQuad(mesh, rectTransform().rect(), {0, 0, 1, 1}, Color32::From(color));
}

void Graphic::AddQuad(VertexHelper& mesh, Rect r, Rect uv, Color32 c, int slot) {
    // Corners go round from bottom left by top left and top right to bottom right; positions and
    // texture coordinates must keep the same order.
    UIVertex quad[4] = {
        {{r.x, r.y, 0}, c, {uv.x, uv.y}, slot},
        {{r.x, r.yMax(), 0}, c, {uv.x, uv.yMax()}, slot},
        {{r.xMax(), r.yMax(), 0}, c, {uv.xMax(), uv.yMax()}, slot},
        {{r.xMax(), r.y, 0}, c, {uv.xMax(), uv.y}, slot},
    };
    mesh.AddUIVertexQuad(quad);
}

bool Graphic::ScreenToLocal(Vector2 screenPoint, Vector2& local) const {
    Canvas* c = canvas();
    Vector3 world;
    // Without a canvas there is no plane to project on, which counts as a miss; `local` is then
    // left untouched.
    if (c == nullptr || !c->ScreenToWorld(screenPoint, world)) return false;
    local = Vector2(transform().InverseTransformPoint(world));
    return true;
}

bool Graphic::Raycast(Vector2 screenPoint) const {
    Vector2 local;
    if (!ScreenToLocal(screenPoint, local) || !rectTransform().rect().Contains(local)) return false;
    Rect clip;
    // The clip is compared in screen space, unlike the rectangle test above. When ClipOf returns
    // false no mask applies and `clip` is not read.
    return !Mask::ClipOf(*this, clip) || clip.Contains(screenPoint);
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
    // Read before the fields below are overwritten, so a fade started during another goes on from
    // the tint reached so far. Without `useAlpha` that alpha is also held: interrupting a fade
    // from 1 to 0 halfway keeps 0.5.
    Color from = currentTint();
    if (!useAlpha) target.a = from.a;
    tintFrom_ = from;
    tintTo_ = target;
    fadeUnscaled_ = ignoreTimeScale;
    fadeStart_ = ignoreTimeScale ? Time::unscaledTime() : Time::time();
    fadeDuration_ = duration;
}

Color Graphic::currentTint() const {
    // A duration of 0 means the target at once and also keeps the division below from dividing by
    // zero.
    if (fadeDuration_ <= 0) return tintTo_;
    double now = fadeUnscaled_ ? Time::unscaledTime() : Time::time();
    return math::Lerp(tintFrom_, tintTo_, static_cast<float>((now - fadeStart_) / fadeDuration_));
}

Handle<Graphic> BaseMeshEffect::graphic() const {
    return GetComponent<Graphic>();
}

void Shadow::ApplyShadow(std::vector<UIVertex>& stream, size_t count, float x, float y) const {
    // Copied out first, as inserting into a vector from its own elements is not allowed. Earlier
    // copies went to the front, so the last `count` vertices are still the originals; `count` must
    // not exceed the stream's size.
    std::vector<UIVertex> copy(stream.end() - static_cast<ptrdiff_t>(count), stream.end());
    for (UIVertex& v : copy) {
        v.position.x += x;
        v.position.y += y;
        Color c = effectColor;
        // An effect alpha of 0.5 on a vertex alpha of 128 gives about 0.25, so the shadow fades
        // with the graphic.
        if (useGraphicAlpha) c.a *= v.color.a / 255.0f;
        v.color = Color32::From(c);
    }
    stream.insert(stream.begin(), copy.begin(), copy.end());
}

void Shadow::ModifyMesh(VertexHelper& mesh) {
    std::vector<UIVertex> stream;
    mesh.GetUIVertexStream(stream);
    ApplyShadow(stream, stream.size(), effectDistance.x, effectDistance.y);
    mesh.AddUIVertexTriangleStream(stream);
}

void Outline::ModifyMesh(VertexHelper& mesh) {
    std::vector<UIVertex> stream;
    mesh.GetUIVertexStream(stream);
    // Taken before the loop so that each pass copies the original mesh alone: 6 vertices become
    // 30. Using the growing size would double the stream each time, to 96.
    size_t count = stream.size();
    Vector2 d = effectDistance;
    for (Vector2 offset : {Vector2(d.x, d.y), Vector2(d.x, -d.y), Vector2(-d.x, d.y), Vector2(-d.x, -d.y)})
        ApplyShadow(stream, count, offset.x, offset.y);
    mesh.AddUIVertexTriangleStream(stream);
}

GARRISON_REFLECT(Graphic) {
    r.Base<Behaviour>();
    r.Property("color", &Graphic::color).stored = true;
    r.Property("raycastTarget", &Graphic::raycastTarget).stored = true;
    r.Property("material", &Graphic::material).stored = true;
    r.Property("rectTransform", [](Graphic& g) { return &g.rectTransform(); });
    r.Property("canvas", &Graphic::canvas);
    r.Property("depth", &Graphic::depth);
    r.Method("CrossFadeColor", &Graphic::CrossFadeColor);
}

GARRISON_REFLECT(MaskableGraphic) {
    r.Base<Graphic>();
    r.Property("maskable", &MaskableGraphic::maskable).stored = true;
}

GARRISON_REFLECT(BaseMeshEffect) {
    r.Base<Behaviour>();
    r.Property("graphic", &BaseMeshEffect::graphic);
    r.Method("ModifyMesh", &BaseMeshEffect::ModifyMesh);
}

GARRISON_REFLECT(Shadow) {
    r.Base<BaseMeshEffect>();
    r.Property("effectColor", &Shadow::effectColor).stored = true;
    r.Property("effectDistance", &Shadow::effectDistance).stored = true;
    r.Property("useGraphicAlpha", &Shadow::useGraphicAlpha).stored = true;
}

// Outline has no settings of its own; colour, distance and alpha use come from Shadow.
GARRISON_REFLECT(Outline) {
    r.Base<Shadow>();
}

} // namespace garrison
