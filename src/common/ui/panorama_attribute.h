#pragma once
// PanoramaAttribute: a six-axis attribute radar chart. Each value, relative to its fixed maximum, places one
// vertex of a polygon; the polygon is filled into a new texture that a raw image shows.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ordered_map.h"
#include "engine/ui/image.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace garrison {

class Texture2D;

class PanoramaAttribute : public Behaviour {
public:
    static constexpr const char* atk = "maxAtk";
    static constexpr const char* def = "maxDef";
    static constexpr const char* HP = "maxHP";
    static constexpr const char* atkSpeed = "maxAtkSpeed";
    static constexpr const char* moveSpeed = "maxMoveSpeed";
    static constexpr const char* bearload = "maxBearload";
    static constexpr float maxAtkSpeed = 4.0f;

    using Values = OrderedMap<std::string, float>;

    PanoramaAttribute();

    Handle<RawImage> targetUI;
    Color color = Color::White();
    // Pixels; 0 or less: derived from targetUI at the first refresh. A refresh bounds it to 512, so that a stray
    // setting cannot ask for a texture too large to hold or fill.
    int Radius = 0;

    // Draws the values into a new texture on targetUI. Keys must be keys of the maxima table.
    void Reflesh(const Values& curAttributeValues);
    // One point per axis, relative to the centre; axis k belongs to the k-th key of `attributeValues`.
    std::vector<Vector2> ComputeAttributePoints(const Values& attributeValues, int radius);
    // Both move the points by the texture's centre in place and keep them as the polygon of the last texture.
    // Null (logged) for a radius or template side that is not positive or is above 512.
    std::shared_ptr<Texture2D> CreateMemoryTex(std::vector<Vector2>& VexPosArr, int radius, Color color);
    std::shared_ptr<Texture2D> CreateMemoryTex(std::vector<Vector2>& VexPosArr, const Texture2D* templateTex);

private:
    void Init();
    int ChartRadius();
    // Moves the points by (half, half), keeps them and fills a texture of 2 half x 2 half pixels with
    // `inside(x, y)` inside the polygon and transparent outside.
    std::shared_ptr<Texture2D> FillPolygon(std::vector<Vector2>& points, int half,
                                           const std::function<Color(int, int)>& inside);
    bool AreaJudge(int x, int y) const;
    // Winding-angle test: is `point` inside the polygon `nodePoints`.
    static bool IsContain(Vector2 point, const std::vector<Vector2>& nodePoints);

    Values attributeMaxValues;
    int angleInterval = 0;
    Vector2 centrePoint{0};
    std::vector<Vector2> _VexPosArr;
};

} // namespace garrison
