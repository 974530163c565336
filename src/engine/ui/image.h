#pragma once
// Image and RawImage: graphics that show a sprite or a whole texture in their rectangle.
//
// An image without a sprite draws its rectangle in plain colour. Simple stretches the sprite over the
// rectangle; Sliced keeps the sprite's borders unstretched; Filled shows the share fillAmount (0..1) of it,
// cut horizontally, vertically or as a pie wedge about a corner (Radial90), an edge's middle (Radial180) or
// the centre (Radial360), starting at fillOrigin and turning clockwise or counter-clockwise.

#include "engine/ui/graphic.h"

#include <memory>
#include <vector>

namespace garrison {

class Sprite;
class Texture2D;

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// Values of fillOrigin for each fill method.
struct FillOrigin {
    enum Horizontal { Left = 0, Right = 1 };
    enum Vertical { Bottom = 0, Top = 1 };
    enum Corner { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
    enum Edge { EdgeBottom = 0, EdgeLeft = 1, EdgeTop = 2, EdgeRight = 3 };
};

class Image : public MaskableGraphic {
public:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool fillCenter = true; // Sliced: draw the middle part
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1].
    void SetFillAmount(float amount);

    // Sizes the rectangle to the sprite's pixels at the canvas's reference density.
    void SetNativeSize();
    // Canvas units per sprite pixel: the canvas's reference pixels per unit over the sprite's.
    float pixelsPerUnit() const;
    float preferredWidth() const override;
    float preferredHeight() const override;
    const Texture2D* TextureOf(int slot) const override;

    // The polygon a fill covers inside `r`, as a convex fan round its first point (empty for nothing).
    static std::vector<Vector2> FillPolygon(Rect r, FillMethod method, int origin, bool clockwise, float amount);

protected:
    void OnPopulateMesh(VertexHelper& mesh) override;

private:
    Rect DrawingRect() const;
    void PopulateSliced(VertexHelper& mesh, Rect r, Rect uv, Color32 c) const;
    float fillAmount_ = 1;
};

class RawImage : public MaskableGraphic {
public:
    std::shared_ptr<Texture2D> texture;
    // The part of the texture shown, in texture coordinates.
    Rect uvRect{0, 0, 1, 1};

    // Sizes the rectangle to the texture's pixels in uvRect.
    void SetNativeSize();
    const Texture2D* TextureOf(int slot) const override { return texture.get(); }

protected:
    void OnPopulateMesh(VertexHelper& mesh) override;
};

} // namespace garrison
