/*
 * Turns a map of attribute values into a filled polygon texture and hands it to a raw image. A
 * refresh checks the keys, settles the radius, computes centre-relative vertices, then moves them
 * into pixel coordinates and tests each pixel of their bounding box with a winding-angle sum. The
 * polygon is kept in `_VexPosArr`, which the pixel test reads, so it must be stored before filling
 * starts. A refresh that fails on the way logs the reason and leaves the image's previous texture
 * in place.
 */
#include "common/ui/panorama_attribute.h"

#include "engine/log.h"
#include "engine/numbers.h"
#include "engine/reflect.h"
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace garrison {

namespace {

constexpr Color kTransparent{0, 0, 0, 0};
// A 1024 x 1024 texture, taller than the whole 720-pixel-high interface. Filling a full chart of that size takes
// 0.1 to 0.2 s on a desktop, and every doubling of the radius quadruples that.
constexpr int kMaxRadius = 512;

// Unsigned angle between two vectors in degrees, 0 when either is (nearly) zero.
float AngleBetween(Vector2 a, Vector2 b) {
    // This is the product of both lengths, so a pixel lying exactly on a vertex gives 0 and is
    // caught below before the division.
    float denominator = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denominator < 1e-15f) return 0;
    // Rounding can push the cosine just past 1 or -1, where acos would return NaN and spoil the
    // whole angle sum.
    float c = std::clamp(glm::dot(a, b) / denominator, -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

bool ValidHalfSide(int half, const char* what) {
    if (half > 0 && half <= kMaxRadius) return true;
    Log::Error("PanoramaAttribute: {} {} is outside 1 .. {}", what, half, kMaxRadius);
    return false;
}

// The pixels [first, last] of one axis that the polygon can cover; no pixel outside its bounding box is inside.
struct PixelSpan {
    int first, last;
};
PixelSpan Covered(const std::vector<Vector2>& points, float Vector2::*axis, int side) {
    float low = std::numeric_limits<float>::infinity(), high = -low;
    for (const Vector2& p : points) {
        low = std::min(low, p.*axis);
        high = std::max(high, p.*axis);
    }
    // Without points low stays at +infinity and high at -infinity; the span {0, -1} then makes the
    // fill loops run zero times.
    if (!(low <= high)) return {0, -1};
    // Rounds outwards, then clips to the texture: with side 200, a span of 12.4 to 200 becomes
    // pixels 12 to 199.
    return {std::max(0, FloorToInt(low)), std::min(side - 1, CeilToInt(high))};
}

} // namespace

PanoramaAttribute::PanoramaAttribute() {
    Init();
}

void PanoramaAttribute::Init() {
    // The number of entries here sets the number of chart axes, and each value is the one that
    // reaches the rim.
    attributeMaxValues[atk] = 5581;
    attributeMaxValues[def] = 279;
    attributeMaxValues[HP] = 53582;
    attributeMaxValues[atkSpeed] = maxAtkSpeed;
    attributeMaxValues[moveSpeed] = 2;
    attributeMaxValues[bearload] = 852;
}

void PanoramaAttribute::Reflesh(const Values& curAttributeValues) {
    if (attributeMaxValues.empty()) Init();
    if (curAttributeValues.size() > attributeMaxValues.size()) {
        Log::Error("PanoramaAttribute: {} values for {} attributes", curAttributeValues.size(),
                   attributeMaxValues.size());
        return;
    }
    // All keys are checked before anything is drawn, so one unknown key rejects the whole refresh
    // instead of giving a partial chart.
    for (const auto& [key, value] : curAttributeValues) {
        if (!attributeMaxValues.contains(key)) {
            Log::Error("PanoramaAttribute: unknown attribute {}", key);
            return;
        }
    }
    if (!targetUI) {
        Log::Error("PanoramaAttribute: no raw image to show the chart");
        return;
    }
    // May write `Radius`, and dereferences `targetUI`, so it has to follow the null check above.
    int radius = ChartRadius();
    std::vector<Vector2> points = ComputeAttributePoints(curAttributeValues, radius);
    std::shared_ptr<Texture2D> texture = CreateMemoryTex(points, radius, color);
    if (texture) targetUI->texture = std::move(texture);
}

// `Radius`, derived from the raw image when not positive (and kept), and bounded.
int PanoramaAttribute::ChartRadius() {
    // A 300 x 200 image gives 150. The result is stored, so later refreshes keep it even if the
    // image is resized; a result of 0 is derived again next time.
    if (Radius <= 0) {
        Rect rect = targetUI->rectTransform().rect();
        Radius = SaturatingCast<int>(std::max(rect.width, rect.height) * 0.5f);
    }
    if (Radius > kMaxRadius) {
        Log::Warning("PanoramaAttribute: chart radius {} is drawn at {}", Radius, kMaxRadius);
        Radius = kMaxRadius;
    }
    return Radius;
}

std::vector<Vector2> PanoramaAttribute::ComputeAttributePoints(const Values& attributeValues, int radius) {
    size_t axes = attributeMaxValues.size();
    // Axes that get no value keep the zero vector, so their vertices sit at the chart's centre.
    std::vector<Vector2> points(axes, Vector2(0));
    if (axes == 0) return points;
    // Whole degrees: the six maxima give 60.
    angleInterval = 360 / static_cast<int>(axes);
    size_t k = 0;
    for (const auto& [key, v] : attributeValues) {
        // Callers can come here without the size check in `Reflesh`; surplus values must not write
        // past the end of `points`.
        if (k >= axes) break;
        auto max = attributeMaxValues.find(key);
        // A maximum of 0 or less would break the division below. The skipped key still uses up its
        // axis, so the following keys keep their places.
        if (max == attributeMaxValues.end() || max->second <= 0) {
            Log::Error("PanoramaAttribute: unknown attribute {}", key);
            ++k;
            continue;
        }
        float m = max->second;
        // Values above the maximum stop at the rim: with radius 100 and maximum 4, a value of 2
        // gives 50, and both 4 and 9 give 100.
        float length = static_cast<float>(radius) * std::min(v, m) / m;
        // With six axes theta runs -30, -90, -150 degrees and so on. For length L the first vertex
        // is (0.5 L, 0.87 L), the second (L, 0) and the third (0.5 L, -0.87 L), so the keys go
        // round in map order with half an interval between the +y axis and the first vertex.
        float theta =
            glm::radians(angleInterval * 0.5f - static_cast<float>(angleInterval) * static_cast<float>(k + 1));
        points[k] = Vector2(-length * std::sin(theta), length * std::cos(theta));
        ++k;
    }
    return points;
}

std::shared_ptr<Texture2D> PanoramaAttribute::CreateMemoryTex(std::vector<Vector2>& VexPosArr, int radius, Color fill) {
    // Checked before `FillPolygon`, so a rejected radius leaves both the caller's points and the
    // stored polygon unchanged.
    if (!ValidHalfSide(radius, "chart radius")) return nullptr;
    return FillPolygon(VexPosArr, radius, [fill](int, int) { return fill; });
}

std::shared_ptr<Texture2D> PanoramaAttribute::CreateMemoryTex(std::vector<Vector2>& VexPosArr,
                                                              const Texture2D* templateTex) {
    if (!templateTex) {
        Log::Error("PanoramaAttribute: no template texture");
        return nullptr;
    }
    // The smaller side serves as half the texture's side: a 64 x 32 template gives 64 x 64 pixels,
    // of which rows 32 to 63 have no template pixel.
    int a = std::min(templateTex->width(), templateTex->height());
    if (!ValidHalfSide(a, "template side")) return nullptr;
    // The texture is twice the template's smaller side: pixels beyond the template stay transparent.
    return FillPolygon(VexPosArr, a, [templateTex](int x, int y) {
        bool inTemplate = x < templateTex->width() && y < templateTex->height();
        return inTemplate ? templateTex->GetPixel(x, y) : kTransparent;
    });
}

std::shared_ptr<Texture2D> PanoramaAttribute::FillPolygon(std::vector<Vector2>& points, int half,
                                                          const std::function<Color(int, int)>& inside) {
    // Vertices arrive relative to (0, 0), while pixels count from a corner; adding `half` puts the
    // chart's centre in the middle of the texture. The caller's array is changed, so passing it
    // again would shift it a second time.
    centrePoint = Vector2(static_cast<float>(half));
    for (Vector2& point : points)
        point += centrePoint;
    // `AreaJudge` tests against this member, so it must be set before the loops.
    _VexPosArr = points;
    int side = 2 * half;
    auto texture = std::make_shared<Texture2D>(side, side); // transparent throughout
    PixelSpan columns = Covered(_VexPosArr, &Vector2::x, side), rows = Covered(_VexPosArr, &Vector2::y, side);
    for (int y = rows.first; y <= rows.last; ++y)
        for (int x = columns.first; x <= columns.last; ++x)
            if (AreaJudge(x, y)) texture->SetPixel(x, y, inside(x, y));
    texture->Apply();
    return texture;
}

bool PanoramaAttribute::AreaJudge(int x, int y) const {
    return IsContain(Vector2(static_cast<float>(x), static_cast<float>(y)), _VexPosArr);
}

bool PanoramaAttribute::IsContain(Vector2 point, const std::vector<Vector2>& nodePoints) {
    size_t n = nodePoints.size();
    // Fewer than three vertices enclose no area.
    if (n < 3) return false;
    float sum = 0;
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = nodePoints[i] - point;
        // The modulo closes the polygon by joining the last vertex to the first.
        Vector2 b = nodePoints[(i + 1) % n] - point;
        float angle = AngleBetween(a, b);
        // The sign of the cross product gives the turning direction. Around an inner point the
        // turns add up to 360 or -360 degrees, while from outside they cancel to about 0.
        sum += a.x * b.y - a.y * b.x > 0 ? angle : -angle;
    }
    // Dropping the sign accepts vertices listed in either direction; the 0.1 degree tolerance
    // absorbs float rounding over the edges.
    float s = std::fabs(sum);
    return s >= 359.9f && s < 360.1f;
}

GARRISON_REFLECT(PanoramaAttribute) {
    r.Base<Behaviour>();
    r.StaticProperty("atk", [] { return std::string(PanoramaAttribute::atk); });
    r.StaticProperty("def", [] { return std::string(PanoramaAttribute::def); });
    r.StaticProperty("HP", [] { return std::string(PanoramaAttribute::HP); });
    r.StaticProperty("atkSpeed", [] { return std::string(PanoramaAttribute::atkSpeed); });
    r.StaticProperty("moveSpeed", [] { return std::string(PanoramaAttribute::moveSpeed); });
    r.StaticProperty("bearload", [] { return std::string(PanoramaAttribute::bearload); });
    r.StaticProperty("maxAtkSpeed", [] { return PanoramaAttribute::maxAtkSpeed; });
    r.Field("targetUI", &PanoramaAttribute::targetUI);
    r.Field("color", &PanoramaAttribute::color);
    r.Field("Radius", &PanoramaAttribute::Radius);
    r.Method("Reflesh", &PanoramaAttribute::Reflesh);
    r.Method("ComputeAttributePoints", &PanoramaAttribute::ComputeAttributePoints);
    // The points are moved in the caller's array: reached by name, it is written back.
    r.Method("CreateMemoryTex",
             static_cast<std::shared_ptr<Texture2D> (PanoramaAttribute::*)(std::vector<Vector2>&, int, Color)>(
                 &PanoramaAttribute::CreateMemoryTex));
    // Takes a shared pointer, which holds the template alive during the call, and passes the plain
    // pointer that the member overload expects.
    r.Method("CreateMemoryTex",
             [](PanoramaAttribute& self, std::vector<Vector2>& points, std::shared_ptr<Texture2D> templateTex) {
                 return self.CreateMemoryTex(points, templateTex.get());
             });
}

} // namespace garrison
