/*
 * Finds the screen rectangle a graphic is clipped to by intersecting the extents of the active
 * masks above it. The walk starts at the parent, so a mask does not clip graphics on its own
 * object.
 */
#include "engine/ui/mask.h"

#include "engine/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

#include <algorithm>

namespace garrison {

namespace {
Rect ScreenExtent(const RectTransform& rt, const Canvas& canvas) {
    // Starts inside out, so the first corner sets all four bounds. A rotated rectangle yields its
    // upright bounding box.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vector3 corner : rt.GetWorldCorners()) {
        Vector2 p = canvas.WorldToScreen(corner);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
} // namespace

bool Mask::ClipOf(const Graphic& graphic, Rect& clip) {
    Canvas* canvas = nullptr;
    bool any = false;
    for (Transform* t = graphic.transform().parent(); t != nullptr; t = t->parent()) {
        Handle<Mask> mask = t->sceneObject().GetComponent<Mask>();
        auto* rt = dynamic_cast<RectTransform*>(t);
        if (!mask || !mask->isActiveAndEnabled() || rt == nullptr) continue;
        if (canvas == nullptr && (canvas = graphic.canvas()) == nullptr) return false;
        Rect r = ScreenExtent(*rt, *canvas);
        if (!any) {
            clip = r;
            any = true;
            continue;
        }
        float x0 = std::max(clip.x, r.x), y0 = std::max(clip.y, r.y);
        float x1 = std::min(clip.xMax(), r.xMax()), y1 = std::min(clip.yMax(), r.yMax());
        // Masks that do not overlap leave a size of 0 and still return true: everything is
        // clipped, unlike false, which means no clipping.
        clip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    return any;
}

GARRISON_REFLECT(Mask) {
    r.Base<Behaviour>();
    r.Property("showMaskGraphic", &Mask::showMaskGraphic);
}

} // namespace garrison
