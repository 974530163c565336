/*
 * Keeps a list of the enabled canvases and, in each Draw phase, turns them into queued meshes.
 * DrawAll runs the layout pass, fits the root canvases to the screen or their camera, sorts the
 * canvases that order themselves, and walks each one's tree for graphics, queuing a mesh for every
 * run of one texture. Size and scale come from LayOutAsRoot, which asks an enabled CanvasScaler
 * for the factor. Drawing and the screen-to-world conversions choose their camera through
 * ProjectingCamera, so a point is picked with the same projection it was drawn with.
 */
#include "engine/ui/canvas.h"

#include "engine/cached_cast.h"
#include "engine/engine.h"
#include "engine/platform/screen.h"
#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/scene.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/mask.h"
#include "engine/world.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace garrison {

namespace {

// A local static is built on first use, so the list exists however early in start-up it is asked
// for. It holds raw pointers; OnEnable and OnDisable keep it right.
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

// Interface drawing queues its meshes in the Draw phase. It is registered while the program starts, before
// the drawing layer opens its window and adds the hook that renders the queue, so it always comes first.
[[maybe_unused]] const bool kDrawHook = (Engine::AddHook(FramePhase::Draw, [] { Canvas::DrawAll(); }), true);

// Finds the nearest enabled canvas strictly above, or null. Disabled canvases are passed over, so
// disabling a middle canvas hands its nested ones to the next one up.
Canvas* ParentCanvas(const Canvas& canvas) {
    for (Transform* t = canvas.transform().parent(); t != nullptr; t = t->parent())
        if (Handle<Canvas> c = t->sceneObject().GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return c.Get();
    return nullptr;
}

// When this is false, an enabled canvas above is certain to exist; renderOrder relies on that.
bool SortsOnItsOwn(const Canvas& c) {
    return c.overrideSorting || c.isRootCanvas();
}

// The root decides the pass for everything nested in it: 0 when it is not an overlay and has a
// worldCamera, otherwise 1. The const_cast is there only because rootCanvas is not const; nothing
// is changed.
int DrawingPass(const Canvas& c) {
    const Canvas& root = const_cast<Canvas&>(c).rootCanvas();
    bool overCamera = root.renderMode != RenderMode::ScreenSpaceOverlay && root.worldCamera;
    return overCamera ? 0 : 1;
}

// Where an object stands in the walk of the world, which visits the loaded scenes in order and each scene's
// roots and their children depth first: its scene's index, then each index on the way down to it, then the
// component's index on the object. Comparing places as lists gives the order of the walk.
using HierarchyPlace = std::vector<size_t>;

// Compares addresses as void pointers, so `item` must point to the same type as the list's
// elements: no adjustment between base and derived is made. `index` is left as it was when nothing
// matches.
template <class T>
bool IndexIn(const std::vector<T>& list, const void* item, size_t& index) {
    for (size_t i = 0; i < list.size(); ++i)
        if (static_cast<const void*>(&*list[i]) == item) {
            index = i;
            return true;
        }
    return false;
}

// False when the walk does not reach the component: an object outside the loaded scenes' trees.
bool PlaceOf(const Component& component, HierarchyPlace& place) {
    // Collected from the component upwards and reversed at the end. Component 1 on child 2 of root
    // 0 in scene 1 is gathered as 1, 2, 0, 1 from the bottom and becomes scene 1, root 0, child 2,
    // component 1.
    place.clear();
    const SceneObject& object = component.sceneObject();
    size_t index = 0;
    if (!IndexIn(object.Components(), &component, index)) return false;
    place.push_back(index);
    const Transform* t = &object.transform();
    for (; t->parent() != nullptr; t = t->parent()) {
        if (!IndexIn(t->parent()->Children(), t, index)) return false;
        place.push_back(index);
    }
    const auto& scenes = World::Get().Scenes();
    for (size_t s = 0; s < scenes.size(); ++s)
        if (IndexIn(scenes[s]->Roots(), t, index)) {
            place.push_back(index);
            place.push_back(s);
            std::reverse(place.begin(), place.end());
            return true;
        }
    return false;
}

} // namespace

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

void Canvas::OnEnable() {
    Registry().push_back(this);
    // Fits the rectangle at once, so it need not wait for the next Draw phase to have its size.
    if (isRootCanvas()) LayOutAsRoot();
}

void Canvas::OnDisable() {
    std::erase(Registry(), this);
}

// This is the live list, not a copy: enabling or disabling a canvas while looping over it
// invalidates the loop.
const std::vector<Canvas*>& Canvas::All() {
    return Registry();
}

RectTransform& Canvas::rectTransform() const {
    auto* r = dynamic_cast<RectTransform*>(&transform());
    // Thrown for a canvas on a plain transform, which has no anchors or size to lay out.
    if (r == nullptr) throw std::logic_error("canvas on " + Path() + " needs a rectangle transform");
    return *r;
}

// Worked out afresh by walking up the parents, so the answer can change when a canvas above is
// enabled, disabled or moved.
bool Canvas::isRootCanvas() const {
    return ParentCanvas(*this) == nullptr;
}

Canvas& Canvas::rootCanvas() {
    Canvas* c = this;
    while (Canvas* p = ParentCanvas(*c))
        c = p;
    return *c;
}

int Canvas::renderOrder() const {
    if (SortsOnItsOwn(*this)) return sortingOrder;
    // Takes the order of the nearest canvas above that sorts on its own: one without
    // overrideSorting under a root of order 5 gives 5.
    return ParentCanvas(*this)->renderOrder();
}

void Canvas::SetScaleFactor(float factor) {
    // The factor divides the size in LayOutAsRoot, so zero and negative values become 1.
    if (factor <= 0) factor = 1;
    if (factor == scaleFactor_) return;
    scaleFactor_ = factor;
    if (isActiveAndEnabled() && isRootCanvas()) LayOutAsRoot();
}

void Canvas::LayOutAsRoot() {
    // A world-space canvas keeps the size, place and scale it was given.
    if (renderMode == RenderMode::WorldSpace) return;
    // An enabled scaler overwrites the factor in every layout, so a value from SetScaleFactor
    // lasts only without one.
    if (Handle<CanvasScaler> scaler = GetComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled())
        scaleFactor_ = scaler->ScaleFor({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
    RectTransform& rt = rectTransform();
    // Without a living camera a ScreenSpaceCamera canvas is laid out like an overlay, one world
    // unit to a pixel. ProjectingCamera returns null in the same case, so the two agree.
    Camera* camera = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.Alive() : nullptr;

    Vector2 pixels{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    Vector3 position{pixels / 2.0f, 0};
    Quaternion rotation = math::Identity();
    float unitsPerPixel = 1;
    if (camera != nullptr) {
        Rect view = camera->pixelRect();
        pixels = {view.width, view.height};
        // The height in world units that the camera sees at planeDistance. At distance 100 and a
        // field of view of 60 degrees it is 2 * 100 * tan(30), about 115.5; over 1080 pixels that
        // makes about 0.107 units a pixel.
        float height = camera->orthographic ? 2 * camera->orthographicSize
                                            : 2 * planeDistance * std::tan(camera->fieldOfView * 0.5f * math::kDeg2Rad);
        unitsPerPixel = pixels.y > 0 ? height / pixels.y : 1;
        position = camera->transform().position() + camera->transform().forward() * planeDistance;
        rotation = camera->transform().rotation();
    }

    // Size shrinks by the factor and scale grows by it, so the canvas still covers the view: 1920
    // by 1080 pixels at factor 2 gives a size of 960 by 540 drawn at scale 2.
    Vector2 size = pixels / scaleFactor_;
    // This runs every frame, so each setter is called only when its value differs.
    if (rt.anchorMin() != Vector2(0) || rt.anchorMax() != Vector2(0)) {
        rt.SetAnchorMin({0, 0});
        rt.SetAnchorMax({0, 0});
    }
    if (rt.pivot() != Vector2(0.5f)) rt.SetPivot({0.5f, 0.5f});
    if (rt.sizeDelta() != size) rt.SetSizeDelta(size);
    float scale = scaleFactor_ * unitsPerPixel;
    // Divides out the parent's world scale, so the canvas ends at `scale` whatever it hangs under:
    // a wanted 1 below a parent of 2 needs a local 0.5. An axis the parent scales to zero is left
    // undivided.
    Vector3 parentScale = rt.parent() ? rt.parent()->lossyScale() : Vector3(1);
    Vector3 localScale{parentScale.x != 0 ? scale / parentScale.x : scale,
                       parentScale.y != 0 ? scale / parentScale.y : scale,
                       parentScale.z != 0 ? scale / parentScale.z : scale};
    if (rt.localScale() != localScale) rt.SetLocalScale(localScale);
    if (rt.rotation() != rotation) rt.SetRotation(rotation);
    // Position goes last, so it holds whatever the setters above did to it.
    if (rt.position() != position) rt.SetPosition(position);
}

void Canvas::UpdateRootCanvases() {
    // Loops over a copy, because a canvas enabled or disabled during layout would change the
    // registry under the loop.
    std::vector<Canvas*> canvases = Registry();
    for (Canvas* c : canvases)
        if (c->IsAlive() && c->isRootCanvas()) World::Get().Guard(c, "canvas layout", [c] { c->LayOutAsRoot(); });
}

// Null means that world x and y already are pixels. Only world-space roots fall back to the main
// camera.
Camera* Canvas::ProjectingCamera() const {
    Canvas& root = const_cast<Canvas*>(this)->rootCanvas();
    if (root.renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
    Camera* camera = root.worldCamera.Alive();
    if (root.renderMode == RenderMode::WorldSpace && camera == nullptr) camera = Camera::main().Alive();
    return camera;
}

Vector2 Canvas::WorldToScreen(Vector3 world) const {
    Camera* camera = ProjectingCamera();
    return camera ? Vector2(camera->WorldToScreenPoint(world)) : Vector2(world);
}

bool Canvas::ScreenToWorld(Vector2 screen, Vector3& world) const {
    Camera* camera = ProjectingCamera();
    Vector3 planePoint = transform().position();
    Vector3 normal = transform().forward();
    if (camera == nullptr) {
        // Overlay canvases face the screen: x and y are pixels, the plane's z follows from its tilt.
        float z = planePoint.z;
        // Solves the plane equation for z. With normal (0, 0.6, 0.8) through the origin, screen
        // point (0, 8) gives z = -(0.6 * 8) / 0.8 = -6. A plane seen edge-on has no single answer
        // and keeps its own z.
        if (std::fabs(normal.z) > math::kEpsilon)
            z = planePoint.z - (normal.x * (screen.x - planePoint.x) + normal.y * (screen.y - planePoint.y)) / normal.z;
        world = {screen, z};
        return true;
    }
    Ray ray = camera->ScreenPointToRay({screen, 0});
    float along = glm::dot(ray.direction, normal);
    // A ray parallel to the plane never meets it, and a negative distance below means the plane
    // lies behind the ray. Both return false with `world` untouched.
    if (std::fabs(along) < math::kEpsilon) return false;
    float distance = glm::dot(planePoint - ray.origin, normal) / along;
    if (distance < 0) return false;
    world = ray.GetPoint(distance);
    return true;
}

std::vector<Canvas*> Canvas::InDrawingOrder() {
    // Hierarchy order first, so that equal orders draw as they stand in the scenes. Every enabled canvas on an
    // active object is registered, so the registry stands in for a walk of the whole world.
    std::vector<std::pair<HierarchyPlace, Canvas*>> placed;
    for (Canvas* canvas : Registry()) {
        // A nested canvas that does not sort on its own is left out here; its graphics are drawn
        // as part of the canvas above.
        if (!canvas->IsAlive() || !canvas->isActiveAndEnabled() || !SortsOnItsOwn(*canvas)) continue;
        HierarchyPlace place;
        if (PlaceOf(*canvas, place)) placed.emplace_back(std::move(place), canvas);
    }
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Canvas*> order;
    order.reserve(placed.size());
    for (auto& [place, canvas] : placed)
        order.push_back(canvas);
    // Must be stable, or canvases of equal order would lose the hierarchy order made above. The
    // pass outranks the order: a pass 0 canvas of order 100 still comes before a pass 1 canvas of
    // order 0.
    std::stable_sort(order.begin(), order.end(), [](Canvas* a, Canvas* b) {
        int pa = DrawingPass(*a), pb = DrawingPass(*b);
        if (pa != pb) return pa < pb;
        return a->renderOrder() < b->renderOrder();
    });
    return order;
}

namespace {

// The graphics of `canvas` at `t` and below, in drawing order.
void CollectGraphics(const Canvas& canvas, const Transform& t, std::vector<Graphic*>& out) {
    const SceneObject& o = t.sceneObject();
    // An inactive object ends the walk for its whole subtree.
    if (!o.activeInHierarchy()) return;
    // A graphic needs a rectangle; one on a plain transform is a content error and shows nothing.
    const bool isRect = IsA<const RectTransform>(&t);
    // Remembers the length so that graphics already taken from this object can be dropped again if
    // a later component proves to be a canvas that sorts on its own. Such a canvas owns this
    // object and all below it, and keeping them here would draw them twice.
    const size_t before = out.size();
    for (Component* c : o.Components()) {
        if (Canvas* nested = CachedCast<Canvas>(c);
            nested != nullptr && nested != &canvas && nested->isActiveAndEnabled() && nested->overrideSorting) {
            out.resize(before);
            return; // drawn on its own
        }
        if (Graphic* g = isRect ? CachedCast<Graphic>(c) : nullptr; g != nullptr && g->isActiveAndEnabled())
            out.push_back(g);
    }
    // Children follow their parent's own graphics, and later siblings follow earlier ones.
    for (Transform* child : t.Children())
        CollectGraphics(canvas, *child, out);
}

} // namespace

std::vector<Graphic*> Canvas::GraphicsInOrder() const {
    std::vector<Graphic*> out;
    CollectGraphics(*this, transform(), out);
    return out;
}

namespace {

// Scratch space reused by every graphic of a frame.
struct DrawScratch {
    VertexHelper mesh;
    std::vector<Vertex> vertices;
    std::vector<int> indices;
};

// Queues one graphic: its mesh in screen pixels, one draw for each run of triangles on the same texture.
void QueueGraphic(Graphic& g, const Camera* camera, SortKey key, const Rect* clip, DrawScratch& s) {
    g.BuildMesh(s.mesh);
    Color tint = g.currentTint();
    BlendMode blend = BlendMode::Alpha;
    // Without a material the graphic's own tint and alpha blending stand.
    if (g.material) {
        tint = tint * g.material->DrawTint();
        blend = g.material->blend();
    }
    const Matrix4x4& toWorld = g.transform().localToWorldMatrix();
    const std::vector<UIVertex>& source = s.mesh.vertices();
    s.vertices.clear();
    for (const UIVertex& v : source) {
        Vector3 world(toWorld * Vector4(v.position, 1));
        Vector2 screen = camera ? Vector2(camera->WorldToScreenPoint(world)) : Vector2(world);
        s.vertices.push_back(Vertex::Make(screen, v.color.ToColor() * tint, v.uv0));
    }
    const std::vector<int>& all = s.mesh.indices();
    // Splits the indices into runs, judging each triangle by the texture slot of its first vertex.
    // Three triangles with slots 0, 0, 1 give indices 0 to 5 and then 6 to 8, so two draws. The
    // index count must be a multiple of three. Runs are not merged across a different slot, which
    // keeps the triangles in order.
    for (size_t start = 0; start < all.size();) {
        int slot = source[static_cast<size_t>(all[start])].texture;
        size_t end = start;
        while (end < all.size() && source[static_cast<size_t>(all[end])].texture == slot)
            end += 3;
        s.indices.assign(all.begin() + static_cast<ptrdiff_t>(start), all.begin() + static_cast<ptrdiff_t>(end));
        // Each run passes all the vertices, because its indices still count from the start of the
        // full mesh.
        Graphics::DrawMesh(s.vertices, s.indices, g.TextureOf(slot), clip, key, blend);
        start = end;
    }
}

// A mask can hide its own graphic; every mask above a graphic clips it.
bool HiddenByMask(const Graphic& g, Rect& clip, bool& clipped) {
    // Returns before `clip` and `clipped` are set, so they mean something only when the result is
    // false.
    if (Handle<Mask> own = g.GetComponent<Mask>(); own && own->isActiveAndEnabled() && !own->showMaskGraphic)
        return true;
    clipped = Mask::ClipOf(g, clip);
    // Masks that leave no area in common hide the graphic altogether.
    return clipped && (clip.width <= 0 || clip.height <= 0);
}

} // namespace

void Canvas::DrawAll() {
    // Runs even when no canvas is enabled, and before the root canvases are fitted.
    RunLayoutPass();
    if (Registry().empty()) return;
    UpdateRootCanvases();
    // Frames that are not drawn need only the layout: the walk below orders and queues meshes.
    if (!Graphics::drawsFrames()) return;
    // Lives outside the loops so that its buffers keep their capacity from one graphic to the
    // next.
    DrawScratch scratch;
    for (Canvas* canvas : InDrawingOrder()) {
        SortKey key{SortKey::kOverlayPass, DrawingPass(*canvas), canvas->renderOrder()};
        const Camera* camera = canvas->ProjectingCamera();
        std::vector<Graphic*> graphics = canvas->GraphicsInOrder();
        for (size_t i = 0; i < graphics.size(); ++i) {
            Graphic* g = graphics[i];
            // Set before the mask test, so hidden graphics take a number too. Numbering restarts
            // at 0 for each canvas, so depths compare only within one.
            g->depth_ = static_cast<int>(i);
            Rect clip;
            bool clipped = false;
            if (HiddenByMask(*g, clip, clipped)) continue;
            World::Get().Guard(g, "interface drawing",
                               [&] { QueueGraphic(*g, camera, key, clipped ? &clip : nullptr, scratch); });
        }
    }
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screen, Vector2& local) {
    const Canvas* canvas = nullptr;
    // The search starts at the rectangle itself, so a canvas's own rectangle finds its canvas.
    for (const Transform* t = &rect; t != nullptr && canvas == nullptr; t = t->parent())
        if (Handle<Canvas> c = t->sceneObject().GetComponent<Canvas>(); c && c->isActiveAndEnabled()) canvas = c.Get();
    Vector3 world;
    // The point is met on the canvas's plane, not the rectangle's, and then brought into the
    // rectangle's space. `local` stays untouched on failure.
    if (canvas == nullptr || !canvas->ScreenToWorld(screen, world)) return false;
    local = Vector2(rect.InverseTransformPoint(world));
    return true;
}

float CanvasScaler::ScaleFor(Vector2 screen) const {
    switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
        return scaleFactor;
    case ScaleMode::ConstantPhysicalSize: {
        float dpi = Screen::dpi();
        // A screen of 192 dpi with a unit of 96 gives 2; an unknown dpi gives 1.
        return dpi > 0 && physicalUnitDpi > 0 ? dpi / physicalUnitDpi : 1;
    }
    case ScaleMode::ScaleWithScreenSize:
        break;
    }
    // Keeps the divisions and logarithms below away from zero.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // With a reference of 1920 by 1080, a 3840 by 1080 screen gives 2 and 1: Expand takes 1,
    // Shrink takes 2, and a match of 0.5 gives 2 to the power 0.5, about 1.41.
    float byWidth = screen.x / referenceResolution.x, byHeight = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
        return std::min(byWidth, byHeight);
    case ScreenMatchMode::Shrink:
        return std::max(byWidth, byHeight);
    case ScreenMatchMode::MatchWidthOrHeight:
        break;
    }
    // Mixed in log space, so that a match of 0.5 treats doubling the width like halving the height.
    float logWidth = std::log2(byWidth), logHeight = std::log2(byHeight);
    return std::pow(2.0f, math::LerpUnclamped(logWidth, logHeight, math::Clamp01(matchWidthOrHeight)));
}

void CanvasScaler::OnEnable() {
    // If the canvas is not enabled yet, nothing is done here: its own OnEnable lays it out and
    // finds the scaler then.
    if (Handle<Canvas> canvas = GetComponent<Canvas>();
        canvas && canvas->isActiveAndEnabled() && canvas->isRootCanvas())
        Canvas::UpdateRootCanvases();
}

void CanvasScaler::OnDisable() {
    // Goes through the setter, which lays a root canvas out again if the factor changes; a nested
    // canvas only stores it.
    if (Handle<Canvas> canvas = GetComponent<Canvas>(); canvas && canvas->isActiveAndEnabled())
        canvas->SetScaleFactor(1);
}

void GraphicRaycaster::Awake() {
    // Adds the canvas the raycaster needs when its object has none.
    if (!GetComponent<Canvas>()) sceneObject().AddComponent<Canvas>();
}

GARRISON_ENUM(RenderMode, ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace)
GARRISON_ENUM_NAMED(ScaleMode, "CanvasScaler.ScaleMode", ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize)
GARRISON_ENUM_NAMED(ScreenMatchMode, "CanvasScaler.ScreenMatchMode", MatchWidthOrHeight, Expand, Shrink)

GARRISON_REFLECT(Canvas) {
    r.Base<Behaviour>();
    r.Property("renderMode", &Canvas::renderMode);
    r.Property("sortingOrder", &Canvas::sortingOrder);
    r.Property("overrideSorting", &Canvas::overrideSorting);
    r.Property("worldCamera", &Canvas::worldCamera);
    r.Property("planeDistance", &Canvas::planeDistance);
    r.Property("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit);
    // Written through the setter, so reflected writes get the same check and immediate layout. The
    // plain fields above take effect when the next layout or draw reads them.
    r.Property("scaleFactor", &Canvas::scaleFactor, &Canvas::SetScaleFactor);
    r.Property("isRootCanvas", &Canvas::isRootCanvas);
    r.Property("rootCanvas", [](Canvas& c) { return &c.rootCanvas(); });
    r.Property("renderOrder", &Canvas::renderOrder);
}

GARRISON_REFLECT(CanvasScaler) {
    r.Base<Behaviour>();
    r.Property("uiScaleMode", &CanvasScaler::uiScaleMode);
    // Read only in ConstantPixelSize mode, and picked up at the next layout, since a plain field
    // triggers none.
    r.Property("scaleFactor", &CanvasScaler::scaleFactor);
    r.Property("referenceResolution", &CanvasScaler::referenceResolution);
    r.Property("screenMatchMode", &CanvasScaler::screenMatchMode);
    r.Property("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    r.Property("physicalUnitDpi", &CanvasScaler::physicalUnitDpi);
    r.Property("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
}

GARRISON_REFLECT(GraphicRaycaster) {
    r.Base<Behaviour>();
    r.Property("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);
    r.Property("blockingMask", &GraphicRaycaster::blockingMask);
}

} // namespace garrison
