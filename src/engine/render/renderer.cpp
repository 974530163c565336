/*
 * Keeps the sorting layers and the enabled renderers, and queues what each camera sees. Enabling a
 * renderer lists it; for each camera, DrawCameras then culls that list, sorts the rest back to
 * front and calls their Render. After the last camera, renderers whose visibility changed are told
 * by message. The layer table, renderer list and passes are shared by the whole program and have
 * no locking.
 */
#include "engine/render/renderer.h"

#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_passes.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/world.h"

#include <algorithm>

namespace garrison {

namespace {

struct SortingLayerEntry {
    int id;
    std::string name;
};

// An entry's position is its place in the draw order, while its id is what renderers store.
// "Default" is first, with id 0.
std::vector<SortingLayerEntry>& LayerTable() {
    static std::vector<SortingLayerEntry> table{{0, "Default"}};
    return table;
}

int nextLayerId = 1;
// Never reset, unlike the layer ids, so each renderer's creation order stays unique.
uint64_t nextRenderer = 0;
int drawnFrame = -1;

// Plain pointers: they stay valid because both disabling and destruction take the renderer out.
std::vector<Renderer*>& EnabledRenderers() {
    static std::vector<Renderer*> list;
    return list;
}

// Shared by all renderers without a material, hence const; material() copies it before handing out
// something that can be changed.
const Material& DefaultMaterial() {
    static const Material material;
    return material;
}

std::vector<std::function<void()>>& Passes() {
    static std::vector<std::function<void()>> passes;
    return passes;
}

} // namespace

// ---- Sorting layers ----

int SortingLayer::Add(std::string name) {
    // Adding a known name returns its existing id and leaves the order as it was.
    for (const auto& e : LayerTable())
        if (e.name == name) return e.id;
    int id = nextLayerId++;
    LayerTable().push_back({id, std::move(name)});
    return id;
}

int SortingLayer::NameToID(std::string_view name) {
    for (const auto& e : LayerTable())
        if (e.name == name) return e.id;
    return 0;
}

std::string SortingLayer::IDToName(int id) {
    for (const auto& e : LayerTable())
        if (e.id == id) return e.name;
    return {};
}

// The value is the index in the table, so layers added later draw on top. An unknown id counts as
// "Default".
int SortingLayer::GetLayerValueFromID(int id) {
    const auto& table = LayerTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].id == id) return static_cast<int>(i);
    return 0;
}

int SortingLayer::GetLayerValueFromName(std::string_view name) {
    return GetLayerValueFromID(NameToID(name));
}

bool SortingLayer::IsValid(int id) {
    const auto& table = LayerTable();
    return std::any_of(table.begin(), table.end(), [&](const auto& e) { return e.id == id; });
}

std::vector<std::string> SortingLayer::Names() {
    std::vector<std::string> names;
    for (const auto& e : LayerTable())
        names.push_back(e.name);
    return names;
}

// Ids start over at 1, so an id kept from before may afterwards name another layer.
void SortingLayer::Reset() {
    LayerTable() = {{0, "Default"}};
    nextLayerId = 1;
}

// ---- Renderer ----

Vector3 RenderView::ToScreen(Vector3 world) const {
    return camera->WorldToScreenPoint(world);
}

Renderer::Renderer() : creationOrder_(nextRenderer++) {}

// Covers a renderer destroyed while still listed, which would leave a dangling pointer behind.
Renderer::~Renderer() {
    if (listed_) {
        auto& list = EnabledRenderers();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void Renderer::OnEnable() {
    if (listed_) return;
    auto& list = EnabledRenderers();
    // Kept in creation order, so that ties in the draw order resolve the same way every frame.
    auto at = std::upper_bound(list.begin(), list.end(), creationOrder_,
                               [](uint64_t order, const Renderer* r) { return order < r->creationOrder_; });
    list.insert(at, this);
    listed_ = true;
}

void Renderer::OnDisable() {
    told_ = false; // seen again when enabled again
    if (!listed_) return;
    auto& list = EnabledRenderers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    listed_ = false;
}

const std::vector<Renderer*>& Renderer::Enabled() {
    return EnabledRenderers();
}

std::string Renderer::sortingLayerName() const {
    return SortingLayer::IDToName(sortingLayerID);
}

void Renderer::SetSortingLayerName(const std::string& name) {
    // An unknown name gives 0, which puts the renderer on "Default".
    sortingLayerID = SortingLayer::NameToID(name);
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    material_ = std::move(m);
    // Marks the material as not its own, so the next material() call makes a copy instead of
    // exposing the shared one to changes.
    ownMaterial_ = false;
}

// Reading has a side effect: the first call replaces the material with a private copy, and later
// changes to the shared one no longer reach this renderer.
std::shared_ptr<Material> Renderer::material() {
    if (!ownMaterial_) {
        material_ = Material::Copy(material_ ? *material_ : DefaultMaterial());
        ownMaterial_ = true;
    }
    return material_;
}

// Taken as the renderer's own without copying, so two renderers given the same object both show
// its changes. Null returns to the default material.
void Renderer::SetMaterial(std::shared_ptr<Material> m) {
    material_ = std::move(m);
    ownMaterial_ = material_ != nullptr;
}

const Material& Renderer::DrawMaterial() const {
    return material_ ? *material_ : DefaultMaterial();
}

int Renderer::lastDrawnFrame() {
    return drawnFrame;
}

// Tells the objects whose renderers came into or left the cameras' views this frame.
void TellVisibility() {
    // Changes are collected first because the messages may run code that enables, disables or
    // destroys renderers, which would alter the list during the walk. The handles let the second
    // loop skip those gone since.
    static std::vector<Handle<Renderer>> changed;
    changed.clear();
    for (Renderer* r : Renderer::Enabled())
        if (r->isVisible() != r->told_) changed.emplace_back(r);
    for (const Handle<Renderer>& r : changed) {
        if (!r || !r->isActiveAndEnabled()) continue;
        r->told_ = r->isVisible();
        r->SendMessage(r->told_ ? "OnBecameVisible" : "OnBecameInvisible");
    }
    changed.clear();
}

// ---- The camera pass ----

namespace render {

namespace {

struct Entry {
    Renderer* renderer;
    int layerValue;
    float distance;
};

// Whether any of the box can be in the camera's view: false only when it lies wholly beyond one edge of the
// view or outside the clip planes.
bool InView(const Camera& camera, const Bounds& b) {
    Vector3 lo = b.min(), hi = b.max();
    // Starts inside out, so the first projected corner sets both limits.
    Vector3 vmin{1e30f}, vmax{-1e30f};
    int behind = 0;
    for (int k = 0; k < 8; ++k) {
        // The three low bits of k choose the corner: k = 5 takes the high x, low y and high z.
        Vector3 corner{(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z};
        if (!camera.orthographic && camera.WorldToCameraPoint(corner).z <= 0) {
            ++behind; // no viewport point: decided below
            continue;
        }
        Vector3 v = camera.WorldToViewportPoint(corner);
        vmin = glm::min(vmin, v);
        vmax = glm::max(vmax, v);
    }
    if (behind == 8) return false;
    if (behind > 0) return true; // around the camera's plane: keep it rather than guess
    // The view spans 0..1 in x and y, and z is compared with the clip distances. A box overlapping
    // on every axis is kept even if its shape misses the view.
    return vmax.x >= 0 && vmin.x <= 1 && vmax.y >= 0 && vmin.y <= 1 && vmax.z >= camera.nearClipPlane &&
           vmin.z <= camera.farClipPlane;
}

void DrawCamera(Camera& camera, int rank) {
    static std::vector<Entry> entries;
    entries.clear();
    RenderView view{&camera, {SortKey::kScenePass, rank, 0}};
    Rect viewport = camera.pixelRect();
    if (viewport.width <= 0 || viewport.height <= 0) return;
    if (camera.clearFlags == CameraClearFlags::SolidColor || camera.clearFlags == CameraClearFlags::Skybox) {
        Color background = camera.backgroundColor;
        // Forced opaque so that the background fully covers what earlier cameras drew there.
        background.a = 1;
        Graphics::FillRect(viewport, background, view.key);
    }
    for (Renderer* r : Renderer::Enabled()) {
        if (!r->isActiveAndEnabled()) continue;
        // The mask keeps the shift within 0..31, since shifting a 32-bit value further is
        // undefined.
        if ((camera.cullingMask & (1u << (r->sceneObject().layer & 31))) == 0) continue;
        if (!InView(camera, r->bounds())) continue;
        float distance = camera.WorldToCameraPoint(r->transform().position()).z;
        entries.push_back({r, SortingLayer::GetLayerValueFromID(r->sortingLayerID), distance});
    }
    // Layer first, then order within it, then farthest first so that nearer things blend over
    // those behind. Creation order settles ties, which std::sort would otherwise leave in no fixed
    // order.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.layerValue != b.layerValue) return a.layerValue < b.layerValue;
        if (a.renderer->sortingOrder != b.renderer->sortingOrder)
            return a.renderer->sortingOrder < b.renderer->sortingOrder;
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.renderer->creationOrder() < b.renderer->creationOrder();
    });
    int frame = Time::frameCount();
    for (const Entry& e : entries) {
        Handle<Renderer> keep(e.renderer);
        World::Get().Guard(e.renderer, "Render", [&] { e.renderer->Render(view); });
        e.renderer->MarkVisible(frame);
    }
}

} // namespace

void DrawCameras() {
    // A copy, because the messages below may add or remove cameras. For the same reason each
    // camera is checked again after each message sent before drawing.
    std::vector<Handle<Camera>> cameras = Camera::allCameras();
    drawnFrame = Time::frameCount();
    for (size_t i = 0; i < cameras.size(); ++i) {
        if (!cameras[i]) continue;
        cameras[i]->SendMessage("OnPreCull");
        if (!cameras[i] || !cameras[i]->isActiveAndEnabled()) continue;
        cameras[i]->SendMessage("OnPreRender");
        if (!cameras[i] || !cameras[i]->isActiveAndEnabled()) continue;
        DrawCamera(*cameras[i], static_cast<int>(i));
        cameras[i]->SendMessage("OnPostRender");
    }
    // Once, after all cameras, so a renderer seen by several gets one message, and moving from one
    // view to another sends none.
    TellVisibility();
}

void AddPass(std::function<void()> pass) {
    Passes().push_back(std::move(pass));
}

void RunPasses() {
    auto& passes = Passes();
    for (size_t i = 0; i < passes.size(); ++i)
        World::Get().Guard(nullptr, "draw pass", passes[i]);
}

int DrawnFrame() {
    return drawnFrame;
}

} // namespace render

GARRISON_REFLECT(Renderer) {
    r.Base<Behaviour>();
    r.Property("sortingLayerID", &Renderer::sortingLayerID);
    r.Property("sortingOrder", &Renderer::sortingOrder);
    r.Property("sortingLayerName", &Renderer::sortingLayerName, &Renderer::SetSortingLayerName).stored = true;
    r.Property("sharedMaterial", &Renderer::sharedMaterial, &Renderer::SetSharedMaterial).stored = true;
    // Reading this property goes through material() and so makes the private copy too.
    r.Property("material", &Renderer::material, &Renderer::SetMaterial);
    r.Property("bounds", &Renderer::bounds);
    r.Property("isVisible", &Renderer::isVisible);
}

GARRISON_REFLECT(SortingLayer) {
    r.Static("NameToID", [](std::string n) { return SortingLayer::NameToID(n); });
    r.Static("IDToName", &SortingLayer::IDToName);
    r.Static("GetLayerValueFromID", &SortingLayer::GetLayerValueFromID);
    r.Static("GetLayerValueFromName", [](std::string n) { return SortingLayer::GetLayerValueFromName(n); });
    r.Static("IsValid", &SortingLayer::IsValid);
}

} // namespace garrison
