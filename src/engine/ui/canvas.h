#pragma once
// Canvas, CanvasScaler and GraphicRaycaster: the roots of interface drawing and pointer hits.
//
// A root canvas covers the screen. Its rectangle is the screen size divided by its scale factor, which its
// CanvasScaler decides; in screen-space overlay mode one canvas unit times the scale factor is one screen pixel
// with the origin at the lower left, in camera mode the canvas stands `planeDistance` in front of `worldCamera`
// and fills its view. A canvas below another one draws with it unless it overrides the sorting. Canvases draw
// over the world's cameras, in ascending sortingOrder (camera canvases below overlay ones), and a canvas's
// graphics in hierarchy order, later ones on top. Pointer hits go the other way round, and only to canvases
// whose nearest canvas carries an enabled GraphicRaycaster.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ui/rect_transform.h"

#include <vector>

namespace garrison {

class Camera;
class Graphic;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Behaviour, public IRectChangeListener {
public:
    Canvas();
    ~Canvas() override;

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // Used by root canvases and by nested ones that override sorting.
    int sortingOrder = 0;
    bool overrideSorting = false;
    Handle<Camera> worldCamera;
    float planeDistance = 100;
    // Pixels of a sprite that make one canvas unit at a scale factor of 1.
    float referencePixelsPerUnit = 100;

    // Set by the canvas scaler of a root canvas; 1 without one.
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float factor);

    bool isRootCanvas() const;
    Canvas& rootCanvas();
    // The order this canvas draws in: its own when it is a root or overrides, else that of its parent canvas.
    int renderOrder() const;
    RectTransform& rectTransform() const;

    // The camera that shows this canvas: null for overlay canvases (whose world units are screen pixels).
    Camera* ProjectingCamera() const;
    // Screen pixels of a point of this canvas's world space, and the reverse onto the canvas plane.
    Vector2 WorldToScreen(Vector3 world) const;
    // False when the point's ray misses the canvas plane.
    bool ScreenToWorld(Vector2 screen, Vector3& world) const;

    // Lays out every root canvas for the current screen size. Drawing and pointer handling call it first; tests
    // call it after changing the screen size.
    static void UpdateRootCanvases();
    // Every enabled canvas on an active object, roots and nested ones.
    static const std::vector<Canvas*>& All();
    // The enabled canvases in drawing order, lowest first.
    static std::vector<Canvas*> InDrawingOrder();
    // Queues every canvas's graphics for drawing this frame.
    static void DrawAll();
    // The graphics of this canvas (not of canvases below it that override sorting) in drawing order; graphics
    // on objects without a rectangle transform are left out.
    std::vector<Graphic*> GraphicsInOrder() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override {}

private:
    void LayOutAsRoot();
    float scaleFactor_ = 1;
};

// The screen point on the plane of `rect` in its local space, through the nearest canvas above it; false when
// there is no canvas or the point misses the plane.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screen, Vector2& local);

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

// Decides the scale factor of the root canvas on its object.
class CanvasScaler : public Behaviour {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;                 // ConstantPixelSize
    Vector2 referenceResolution{800, 600}; // ScaleWithScreenSize
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0; // 0 follows the width, 1 the height
    float physicalUnitDpi = 96;   // ConstantPhysicalSize: the dpi at which the factor is 1
    float referencePixelsPerUnit = 100;

    // The factor for a screen of this size.
    float ScaleFor(Vector2 screen) const;

    void OnEnable() override;
    void OnDisable() override;
};

// Lets pointer events reach the graphics of the canvas on its object; brings a canvas when there is none.
class GraphicRaycaster : public Behaviour {
public:
    bool ignoreReversedGraphics = true;
    // Hits only within these object layers.
    uint32_t blockingMask = 0xFFFFFFFFu;

    void Awake() override;
};

} // namespace garrison
