#pragma once
// Sprite: a rectangle of a texture with a pivot, drawn by sprite renderers and interface images.
//
// `rect` is in texture pixels from the lower left corner; `pivot` is in pixels from the rect's lower left
// corner; one world unit shows `pixelsPerUnit` pixels. `border` (left, bottom, right, top, in pixels) marks the
// parts a sliced image keeps unstretched.

#include "engine/math.h"

#include <memory>
#include <string>

namespace garrison {

class Texture2D;

class Sprite {
public:
    // A sprite of `rect` of `texture` whose pivot is given as a fraction of the rect ((0.5, 0.5) is the centre).
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect,
                                          Vector2 normalizedPivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
                                          Vector4 border = Vector4(0));
    // The whole texture, pivot in the centre.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, float pixelsPerUnit = 100.0f);

    std::string name;
    std::shared_ptr<Texture2D> texture;
    Rect rect;
    Vector2 pivot{0};
    float pixelsPerUnit = 100.0f;
    Vector4 border{0};

    // The rect in texture coordinates (0..1 over the texture, y up).
    Rect uvRect() const;
    // The sprite's extent in its own units around the origin of the object that shows it.
    Bounds bounds() const;
};

} // namespace garrison
