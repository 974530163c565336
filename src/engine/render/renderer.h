#pragma once
// Renderer: the base of components that draw in the scene, and the table of sorting layers.
//
// Each camera draws the enabled renderers on active objects whose layer it sees, ordered by sorting layer
// (the layer's place in the table, not its id), then `sortingOrder`, then distance along the camera's view
// (farther first), then creation order. When a renderer comes into some camera's view its object gets the
// message "OnBecameVisible", when it has left every view "OnBecameInvisible"; a camera's object gets
// "OnPreCull", "OnPreRender" and "OnPostRender" around its drawing. A renderer's own `material` is a copy of its shared
// material, made on first access, so changing it changes only this renderer.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/render/graphics.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {

class Camera;
class Material;
void TellVisibility();

// The named, ordered sorting layers. "Default" (id 0) always exists; content appends more.
class SortingLayer {
public:
    // Appends a layer drawn above all others and returns its id; the id of an existing one is returned as is.
    static int Add(std::string name);
    // 0 ("Default") for an unknown name.
    static int NameToID(std::string_view name);
    // Empty for an unknown id.
    static std::string IDToName(int id);
    // The layer's place in the drawing order; 0 for an unknown id.
    static int GetLayerValueFromID(int id);
    static int GetLayerValueFromName(std::string_view name);
    static bool IsValid(int id);
    // Names in drawing order.
    static std::vector<std::string> Names();
    // Back to "Default" alone; for tests.
    static void Reset();
};

// What a renderer needs to draw for one camera.
struct RenderView {
    const Camera* camera = nullptr;
    SortKey key;
    // The world point on the screen (z: distance ahead of the camera).
    Vector3 ToScreen(Vector3 world) const;
};

class Renderer : public Behaviour {
public:
    ~Renderer() override;

    int sortingLayerID = 0;
    int sortingOrder = 0;
    std::string sortingLayerName() const;
    // An unknown name selects "Default".
    void SetSortingLayerName(const std::string& name);

    // The material this renderer draws with, possibly shared with others; null means the default material.
    // Setting it drops this renderer's own copy.
    std::shared_ptr<Material> sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    // This renderer's own material: on first use a copy of the shared one, which then takes its place.
    std::shared_ptr<Material> material();
    // Makes `m` this renderer's own material.
    void SetMaterial(std::shared_ptr<Material> m);

    // The world-space box around what this renderer draws.
    virtual Bounds bounds() const = 0;
    // True when the renderer was in the view of some camera in the last drawn frame.
    bool isVisible() const { return visibleFrame_ >= 0 && visibleFrame_ == lastDrawnFrame(); }

    // Queues this renderer's meshes for one camera.
    virtual void Render(const RenderView& view) = 0;

    uint64_t creationOrder() const { return creationOrder_; }
    void OnEnable() override;
    void OnDisable() override;

    // The enabled renderers on active objects, in creation order; the camera pass reads it.
    static const std::vector<Renderer*>& Enabled();
    // The material used for drawing: the renderer's material, else the default.
    const Material& DrawMaterial() const;
    void MarkVisible(int frame) { visibleFrame_ = frame; }
    static int lastDrawnFrame();

protected:
    Renderer();

private:
    std::shared_ptr<Material> material_;
    bool ownMaterial_ = false; // material_ is this renderer's own
    uint64_t creationOrder_;
    int visibleFrame_ = -1;
    bool listed_ = false;
    bool told_ = false; // its object was last told it became visible
    friend void TellVisibility();
};

} // namespace garrison
