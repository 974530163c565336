#pragma once
// Queuing textured quads, tiled where the texture coordinates leave 0..1. Internal to drawing.

#include "engine/render/graphics.h"

namespace garrison::render {

// `corners` are screen points in the order lower left, lower right, upper right, upper left; `uv` maps the
// lower left corner to (uv.x, uv.y) and the upper right one to (uv.xMax(), uv.yMax()) (a negative size
// mirrors). Coordinates outside 0..1 repeat the texture when `repeat`, else they are clamped.
void QueueQuad(const Vector2 corners[4], Rect uv, Color color, const Texture2D* texture, SortKey key, BlendMode blend,
               bool repeat, const Rect* clip = nullptr);

} // namespace garrison::render
