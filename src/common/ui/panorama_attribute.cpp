#include "common/ui/panorama_attribute.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

namespace garrison {

namespace {

constexpr Color kTransparent{0, 0, 0, 0};

// Unsigned angle between two vectors in degrees, 0 when either is (nearly) zero.
float AngleBetween(Vector2 a, Vector2 b) {
    float denominator = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denominator < 1e-15f) return 0;
    float c = std::clamp(glm::dot(a, b) / denominator, -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

} // namespace

PanoramaAttribute::PanoramaAttribute() {
    Init();
}

void PanoramaAttribute::Init() {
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
    if (Radius <= 0) {
        Rect rect = targetUI->rectTransform().rect();
        Radius = static_cast<int>(std::max(rect.width, rect.height) * 0.5f);
    }
    std::vector<Vector2> points = ComputeAttributePoints(curAttributeValues, Radius);
    std::shared_ptr<Texture2D> texture = CreateMemoryTex(points, Radius, color);
    if (texture) targetUI->texture = std::move(texture);
}

std::vector<Vector2> PanoramaAttribute::ComputeAttributePoints(const Values& attributeValues, int radius) {
    size_t axes = attributeMaxValues.size();
    std::vector<Vector2> points(axes, Vector2(0));
    if (axes == 0) return points;
    angleInterval = 360 / static_cast<int>(axes);
    size_t k = 0;
    for (const auto& [key, v] : attributeValues) {
        if (k >= axes) break;
        auto max = attributeMaxValues.find(key);
        if (max == attributeMaxValues.end() || max->second <= 0) {
            Log::Error("PanoramaAttribute: unknown attribute {}", key);
            ++k;
            continue;
        }
        float m = max->second;
        float length = static_cast<float>(radius) * std::min(v, m) / m;
        float theta =
            glm::radians(angleInterval * 0.5f - static_cast<float>(angleInterval) * static_cast<float>(k + 1));
        points[k] = Vector2(-length * std::sin(theta), length * std::cos(theta));
        ++k;
    }
    return points;
}

std::shared_ptr<Texture2D> PanoramaAttribute::CreateMemoryTex(std::vector<Vector2>& VexPosArr, int radius, Color fill) {
    if (radius <= 0) {
        Log::Error("PanoramaAttribute: chart radius {} is not positive", radius);
        return nullptr;
    }
    centrePoint = Vector2(static_cast<float>(radius));
    for (Vector2& point : VexPosArr)
        point += centrePoint;
    _VexPosArr = VexPosArr;
    auto texture = std::make_shared<Texture2D>(2 * radius, 2 * radius);
    for (int y = 0; y < 2 * radius; ++y)
        for (int x = 0; x < 2 * radius; ++x)
            texture->SetPixel(x, y, AreaJudge(x, y) ? fill : kTransparent);
    texture->Apply();
    return texture;
}

std::shared_ptr<Texture2D> PanoramaAttribute::CreateMemoryTex(std::vector<Vector2>& VexPosArr,
                                                              const Texture2D* templateTex) {
    if (!templateTex || templateTex->width() <= 0 || templateTex->height() <= 0) {
        Log::Error("PanoramaAttribute: no template texture");
        return nullptr;
    }
    int a = std::min(templateTex->width(), templateTex->height());
    centrePoint = Vector2(static_cast<float>(a));
    for (Vector2& point : VexPosArr)
        point += centrePoint;
    _VexPosArr = VexPosArr;
    auto texture = std::make_shared<Texture2D>(2 * a, 2 * a);
    for (int y = 0; y < 2 * a; ++y) {
        for (int x = 0; x < 2 * a; ++x) {
            // The texture is twice the template's smaller side: pixels beyond the template stay transparent.
            bool inTemplate = x < templateTex->width() && y < templateTex->height();
            texture->SetPixel(x, y, inTemplate && AreaJudge(x, y) ? templateTex->GetPixel(x, y) : kTransparent);
        }
    }
    texture->Apply();
    return texture;
}

bool PanoramaAttribute::AreaJudge(int x, int y) const {
    return IsContain(Vector2(static_cast<float>(x), static_cast<float>(y)), _VexPosArr);
}

bool PanoramaAttribute::IsContain(Vector2 point, const std::vector<Vector2>& nodePoints) {
    size_t n = nodePoints.size();
    if (n < 3) return false;
    float sum = 0;
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = nodePoints[i] - point;
        Vector2 b = nodePoints[(i + 1) % n] - point;
        float angle = AngleBetween(a, b);
        sum += a.x * b.y - a.y * b.x > 0 ? angle : -angle;
    }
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
    r.Method("CreateMemoryTex", [](PanoramaAttribute& self, std::vector<Vector2> points, int radius, Color c) {
        return self.CreateMemoryTex(points, radius, c);
    });
    r.Method("CreateMemoryTex",
             [](PanoramaAttribute& self, std::vector<Vector2> points, std::shared_ptr<Texture2D> templateTex) {
                 return self.CreateMemoryTex(points, templateTex.get());
             });
}

} // namespace garrison
