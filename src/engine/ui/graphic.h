#pragma once
// Graphic: the base of everything an interface canvas draws (images, raw images, texts).
//
// A graphic draws its rectangle's mesh in `color` under the nearest canvas above it, and with `raycastTarget`
// it takes the pointer hits inside its rectangle, so that nothing below it receives them. The mesh is rebuilt
// from the current state each time it is drawn or asked for, then handed to the mesh effects on the object.
// MaskableGraphic is the kind of graphic that game code looks for (image, raw image and text are ones).

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/vertex_helper.h"

#include <memory>

namespace garrison {

class Canvas;
class Material;
class Texture2D;

class Graphic : public Behaviour, public IRectChangeListener {
public:
    ~Graphic() override;

    Color color = Color::White();
    bool raycastTarget = true;
    // Null draws with the default material (no tint).
    std::shared_ptr<Material> material;

    RectTransform& rectTransform() const;
    // The nearest enabled canvas at or above this object; null when there is none.
    Canvas* canvas() const;
    // The position in its canvas's drawing order at the last drawing or hit test (-1 before).
    int depth() const { return depth_; }

    // The texture of slot `slot` of the mesh (slot 0 is the main one); null draws plain colour.
    virtual const Texture2D* TextureOf(int slot) const;

    // The mesh as it will be drawn: this graphic's own, then changed by each enabled mesh effect on the object.
    void BuildMesh(VertexHelper& mesh);
    // True when the screen point hits this graphic: inside its rectangle and every mask above it.
    virtual bool Raycast(Vector2 screenPoint) const;
    // The screen point on this graphic's plane in its local space; false when the point misses the plane.
    bool ScreenToLocal(Vector2 screenPoint, Vector2& local) const;

    // Fades the tint that multiplies `color` to `target` over `duration` seconds (immediately for 0).
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
    // The tint at this moment of its fade.
    Color currentTint() const;

    // What the preferred-size layout asks of a graphic; images and texts override them.
    virtual float preferredWidth() const { return 0; }
    virtual float preferredHeight() const { return 0; }

    void OnRectTransformDimensionsChange() override {}

protected:
    // Fills `mesh` in local space. The base draws the rectangle in `color`.
    virtual void OnPopulateMesh(VertexHelper& mesh);
    // Adds the rectangle `r` with its texture coordinates `uv` in `c`, as one quad.
    static void AddQuad(VertexHelper& mesh, Rect r, Rect uv, Color32 c, int slot = 0);

private:
    friend class Canvas;
    int depth_ = -1;
    Color tintFrom_ = Color::White(), tintTo_ = Color::White();
    double fadeStart_ = 0;
    float fadeDuration_ = 0;
    bool fadeUnscaled_ = false;
};

class MaskableGraphic : public Graphic {
public:
    bool maskable = true;
};

// A component that rewrites the mesh of the graphic on its object before it is drawn.
class BaseMeshEffect : public Behaviour {
public:
    // The graphic on this object; null when there is none.
    Handle<Graphic> graphic() const;
    virtual void ModifyMesh(VertexHelper& mesh) = 0;
};

// Draws a copy of the mesh behind it, moved by effectDistance and coloured effectColor.
class Shadow : public BaseMeshEffect {
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vector2 effectDistance{1, -1};
    // The copy's alpha is multiplied by each vertex's own.
    bool useGraphicAlpha = true;

    void ModifyMesh(VertexHelper& mesh) override;

protected:
    // Puts in front of `stream` a copy of its last `count` vertices moved by (x, y) in the effect colour, so
    // that the copy is drawn below them.
    void ApplyShadow(std::vector<UIVertex>& stream, size_t count, float x, float y) const;
};

// Four shadows, one at each diagonal of effectDistance: a rim around the graphic.
class Outline : public Shadow {
public:
    void ModifyMesh(VertexHelper& mesh) override;
};

} // namespace garrison
