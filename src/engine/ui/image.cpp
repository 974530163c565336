/*
 * Turns a sprite or a texture into quads, a nine-part grid or a partly filled shape, and works out
 * natural sizes from pixels. The image first fits its drawing rectangle, then picks the mesh by
 * type; a partial fill is made as a polygon and drawn as a triangle fan. Texture coordinates are
 * taken from positions in the full drawing rectangle, so a partial fill cuts the picture instead
 * of squeezing it. Sizes and slice borders share one conversion from sprite pixels to interface
 * units, which depends on the canvas above.
 */
#include "engine/ui/image.h"

#include "engine/reflect.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace garrison {

namespace {

// Where a ray from `from` (inside or on the edge of `r`) at `degrees` leaves the rectangle.
Vector2 RayExit(Rect r, Vector2 from, float degrees) {
    Vector2 d{std::cos(degrees * math::kDeg2Rad), std::sin(degrees * math::kDeg2Rad)};
    // The nearest side the ray heads for wins. From the centre of a 100 by 50 rectangle at 45
    // degrees, the right side is about 70.7 away and the top about 35.4, so the ray leaves through
    // the top at (75, 50).
    float t = std::numeric_limits<float>::max();
    // The threshold drops sides parallel to the ray. In float the sine of 180 degrees is about
    // 1e-7 off zero; for a centre on the bottom edge that could count as heading down and give a
    // distance of 0, collapsing the fill.
    if (d.x > 1e-6f) t = std::min(t, (r.xMax() - from.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (r.x - from.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (r.yMax() - from.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (r.y - from.y) / d.y);
    Vector2 p = from + d * std::max(t, 0.0f);
    // Rounding can put the point just outside the rectangle; the clamp brings it back onto the
    // edge.
    return {math::Clamp(p.x, r.x, r.xMax()), math::Clamp(p.y, r.y, r.yMax())};
}

// Angles run counter-clockwise from the positive x axis. They may pass 180 so that `low` to `high`
// is one unbroken range.
struct Wedge {
    Vector2 centre;
    float low, high; // the angles the fill can cover, in degrees
};

Wedge RadialWedge(Rect r, FillMethod method, int origin) {
    Vector2 mid = r.center();
    if (method == FillMethod::Radial90) {
        // The mask folds any integer to 0 to 3, so an origin outside the range still picks a
        // corner.
        switch (origin & 3) {
        case FillOrigin::BottomLeft:
            return {{r.x, r.y}, 0, 90};
        case FillOrigin::TopLeft:
            return {{r.x, r.yMax()}, -90, 0};
        case FillOrigin::TopRight:
            return {{r.xMax(), r.yMax()}, 180, 270};
        default:
            return {{r.xMax(), r.y}, 90, 180};
        }
    }
    if (method == FillMethod::Radial180) {
        switch (origin & 3) {
        case FillOrigin::EdgeBottom:
            return {{mid.x, r.y}, 0, 180};
        case FillOrigin::EdgeLeft:
            return {{r.x, mid.y}, -90, 90};
        case FillOrigin::EdgeTop:
            return {{mid.x, r.yMax()}, 180, 360};
        default:
            return {{r.xMax(), mid.y}, 90, 270};
        }
    }
    // Radial360: the wedge starts at the origin's edge, bottom, right, top or left.
    static constexpr float kStart[4] = {-90, 0, 90, 180};
    float start = kStart[origin & 3];
    // The range is symmetric about the start because FillPolygon takes its midpoint for this
    // method: a start of -90 gives -450 and 270, whose middle is -90 again.
    return {mid, start - 360, start + 360};
}

} // namespace

// Returns the covered part as a polygon in the space of `r`, empty when the amount or a side of
// the rectangle is not positive. For radial methods the first point is the centre that the
// triangles share.
std::vector<Vector2> Image::FillPolygon(Rect r, FillMethod method, int origin, bool clockwise, float amount) {
    amount = math::Clamp01(amount);
    if (amount <= 0 || r.width <= 0 || r.height <= 0) return {};
    if (method == FillMethod::Horizontal) {
        float w = r.width * amount;
        // Any origin other than Right fills from the left. A quarter of a 200 wide rectangle from
        // the right is the strip of 50 that ends at xMax.
        float x = origin == FillOrigin::Right ? r.xMax() - w : r.x;
        return {{x, r.y}, {x, r.yMax()}, {x + w, r.yMax()}, {x + w, r.y}};
    }
    if (method == FillMethod::Vertical) {
        float h = r.height * amount;
        float y = origin == FillOrigin::Top ? r.yMax() - h : r.y;
        return {{r.x, y}, {r.x, y + h}, {r.xMax(), y + h}, {r.xMax(), y}};
    }
    Wedge w = RadialWedge(r, method, origin);
    float start, sweep;
    if (method == FillMethod::Radial360) {
        start = (w.low + w.high) / 2;
        sweep = (clockwise ? -360.0f : 360.0f) * amount;
    } else {
        // A clockwise fill starts at the high angle and runs down. Radial90 from the bottom left
        // at 0.5 starts at 90 and sweeps -45, ending at 45.
        start = clockwise ? w.high : w.low;
        sweep = (clockwise ? -1.0f : 1.0f) * (w.high - w.low) * amount;
    }
    // The fan: the centre, where the start ray leaves the rectangle, every corner the sweep passes, and where
    // the end ray leaves it.
    struct Turn {
        float along; // degrees from the start in the sweep's direction
        Vector2 point;
    };
    std::vector<Turn> turns;
    Vector2 corners[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
    for (Vector2 c : corners) {
        Vector2 d = c - w.centre;
        // For Radial90 one corner is the centre itself and has no direction.
        if (glm::length(d) < 1e-4f) continue;
        float angle = std::atan2(d.y, d.x) * math::kRad2Deg;
        // fmod keeps the sign of its first argument, so 720 is added to make it positive. With a
        // clockwise start of 90, a corner at 45 gives 765, which reduces to 45 degrees along the
        // sweep.
        float along = std::fmod((sweep < 0 ? start - angle : angle - start) + 720.0f, 360.0f);
        // Corners on the start or end ray are left out, since RayExit already supplies those
        // points.
        if (along > 1e-3f && along < std::fabs(sweep) - 1e-3f) turns.push_back({along, c});
    }
    // The corners are listed in a fixed order, but the fan needs them in the order the sweep meets
    // them, or its triangles would overlap.
    std::sort(turns.begin(), turns.end(), [](const Turn& a, const Turn& b) { return a.along < b.along; });
    std::vector<Vector2> fan{w.centre, RayExit(r, w.centre, start)};
    for (const Turn& t : turns)
        fan.push_back(t.point);
    fan.push_back(RayExit(r, w.centre, start + sweep));
    return fan;
}

void Image::SetFillAmount(float amount) {
    fillAmount_ = math::Clamp01(amount);
}

// Sprite pixels per interface unit. A sprite of 200 pixels per unit under a canvas reference of
// 100 gives 2, so 64 pixels become 32 units. Without a canvas or a usable sprite value, 100 stands
// in.
float Image::pixelsPerUnit() const {
    float reference = 100;
    if (Canvas* c = canvas()) reference = c->referencePixelsPerUnit;
    float own = sprite && sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100;
    return own / reference;
}

float Image::preferredWidth() const {
    return sprite ? sprite->rect.width / pixelsPerUnit() : 0;
}
float Image::preferredHeight() const {
    return sprite ? sprite->rect.height / pixelsPerUnit() : 0;
}

void Image::SetNativeSize() {
    if (!sprite) return;
    RectTransform& rt = rectTransform();
    // The anchors are brought together first, so that the size delta is the whole size and not an
    // addition to a stretched span.
    rt.SetAnchorMax(rt.anchorMin());
    rt.SetSizeDelta({preferredWidth(), preferredHeight()});
}

const Texture2D* Image::TextureOf(int slot) const {
    return sprite ? sprite->texture.get() : nullptr;
}

Rect Image::DrawingRect() const {
    RectTransform& rt = rectTransform();
    Rect r = rt.rect();
    // Both heights are divisors below, so they are checked here; a sliced image uses its full
    // rectangle regardless of `preserveAspect`.
    if (!preserveAspect || !sprite || type == ImageType::Sliced || sprite->rect.height <= 0 || r.height <= 0) return r;
    float spriteAspect = sprite->rect.width / sprite->rect.height;
    Vector2 pivot = rt.pivot();
    if (r.width / r.height > spriteAspect) {
        float w = r.height * spriteAspect;
        // The spare space is split by the pivot. A square sprite in a 200 by 100 rectangle becomes
        // 100 wide, moved by 50 with a pivot of 0.5 and by 0 with a pivot of 0.
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    } else {
        float h = r.width / spriteAspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    }
    return r;
}

void Image::OnPopulateMesh(VertexHelper& mesh) {
    Rect r = DrawingRect();
    Rect uv = sprite ? sprite->uvRect() : Rect{0, 0, 1, 1};
    Color32 c = Color32::From(color);
    if (type == ImageType::Sliced && sprite && sprite->border != Vector4(0)) {
        PopulateSliced(mesh, r, uv, c);
        return;
    }
    // Also takes a sliced image that has no sprite or no border, which is drawn as a plain quad.
    if (type != ImageType::Filled) {
        AddQuad(mesh, r, uv, c);
        return;
    }
    std::vector<Vector2> fan = FillPolygon(r, fillMethod, fillOrigin, fillClockwise, fillAmount_);
    // An empty fill adds nothing. Past this point the rectangle has a positive width and height,
    // which the divisions in `uvAt` need.
    if (fan.size() < 3) return;
    auto uvAt = [&](Vector2 p) {
        return Vector2(uv.x + (p.x - r.x) / r.width * uv.width, uv.y + (p.y - r.y) / r.height * uv.height);
    };
    // Indices are offset by what the mesh already holds; a fan of 5 points then gives 3 triangles
    // around the first.
    int first = mesh.currentVertCount();
    for (Vector2 p : fan)
        mesh.AddVert({p, 0}, c, uvAt(p));
    for (int i = 1; i + 1 < static_cast<int>(fan.size()); ++i)
        mesh.AddTriangle(first, first + i, first + i + 1);
}

void Image::PopulateSliced(VertexHelper& mesh, Rect r, Rect uv, Color32 c) const {
    // border: left, bottom, right, top in sprite pixels.
    Vector4 b = sprite->border;
    float ppu = pixelsPerUnit();
    Vector4 local = b / ppu;
    // A rectangle smaller than its borders shrinks them in proportion.
    float sx = local.x + local.z > r.width && local.x + local.z > 0 ? r.width / (local.x + local.z) : 1;
    float sy = local.y + local.w > r.height && local.y + local.w > 0 ? r.height / (local.y + local.w) : 1;
    float xs[4] = {r.x, r.x + local.x * sx, r.xMax() - local.z * sx, r.xMax()};
    float ys[4] = {r.y, r.y + local.y * sy, r.yMax() - local.w * sy, r.yMax()};
    float tw = sprite->texture ? static_cast<float>(sprite->texture->width()) : sprite->rect.width;
    float th = sprite->texture ? static_cast<float>(sprite->texture->height()) : sprite->rect.height;
    // Borders become fractions of the whole texture, not of the sprite: 16 pixels of a 256 wide
    // texture are 0.0625.
    float us[4] = {uv.x, uv.x + b.x / tw, uv.xMax() - b.z / tw, uv.xMax()};
    float vs[4] = {uv.y, uv.y + b.y / th, uv.yMax() - b.w / th, uv.yMax()};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1 && !fillCenter) continue;
            Rect part{xs[x], ys[y], xs[x + 1] - xs[x], ys[y + 1] - ys[y]};
            // Drops cells without area, such as those of a side with no border or a middle that
            // the shrunken borders have used up.
            if (part.width <= 0 || part.height <= 0) continue;
            AddQuad(mesh, part, {us[x], vs[y], us[x + 1] - us[x], vs[y + 1] - vs[y]}, c);
        }
}

void RawImage::SetNativeSize() {
    if (!texture) return;
    RectTransform& rt = rectTransform();
    rt.SetAnchorMax(rt.anchorMin());
    // Counts the shown part of the texture at one unit per pixel, with no canvas scale: half of a
    // 256 wide texture gives 128.
    rt.SetSizeDelta({texture->width() * uvRect.width, texture->height() * uvRect.height});
}

void RawImage::OnPopulateMesh(VertexHelper& mesh) {
    AddQuad(mesh, rectTransform().rect(), uvRect, Color32::From(color));
}

GARRISON_ENUM_NAMED(ImageType, "Image.Type", Simple, Sliced, Filled)
GARRISON_ENUM_NAMED(FillMethod, "Image.FillMethod", Horizontal, Vertical, Radial90, Radial180, Radial360)

GARRISON_REFLECT(Image) {
    r.Base<MaskableGraphic>();
    r.Property("sprite", &Image::sprite);
    // Content files name a component's class with the key "type", so the stored key of this one is "imageType".
    r.Property("type", &Image::type).stored = false;
    r.Field("imageType", &Image::type);
    r.Property("fillMethod", &Image::fillMethod);
    // Goes through the setter, so values written by reflection are clamped to 0 to 1 as well.
    r.Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount).stored = true;
    r.Property("fillOrigin", &Image::fillOrigin);
    r.Property("fillClockwise", &Image::fillClockwise);
    r.Property("fillCenter", &Image::fillCenter);
    r.Property("preserveAspect", &Image::preserveAspect);
    r.Property("preferredWidth", &Image::preferredWidth);
    r.Property("preferredHeight", &Image::preferredHeight);
    r.Method("SetNativeSize", &Image::SetNativeSize);
}

GARRISON_REFLECT(RawImage) {
    r.Base<MaskableGraphic>();
    r.Property("texture", &RawImage::texture);
    r.Property("uvRect", &RawImage::uvRect);
    r.Method("SetNativeSize", &RawImage::SetNativeSize);
}

} // namespace garrison
