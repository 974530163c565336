/*
 * Turns a screen quad into a single mesh for Graphics::DrawMesh. Texture coordinates within 0..1,
 * or ones that are not to repeat, need just four clamped vertices. Otherwise the quad is cut
 * wherever a coordinate crosses a whole number, and each cell is shifted back into 0..1, so tiling
 * works without the texture itself having to wrap. The tiled path reuses static buffers, so calls
 * must not overlap.
 */
#include "engine/render/quad.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace garrison::render {

namespace {

// Two triangles that share the diagonal from corner 0 to corner 2.
constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
// A quad tiled more often than this is drawn clamped: it would be noise at any size.
constexpr int kMaxTiles = 64;

// Bilinear: s runs from left to right and t from bottom to top.
Vector2 Lerp2(const Vector2 c[4], float s, float t) {
    Vector2 bottom = c[0] + (c[1] - c[0]) * s;
    Vector2 top = c[3] + (c[2] - c[3]) * s;
    return bottom + (top - bottom) * t;
}

// Parameters along one axis where the texture coordinate crosses a whole number, with the ends.
void Cuts(float from, float to, std::vector<float>& out) {
    // From 0.5 to 2.5 the result is 0, 0.25, 0.75, 1.
    out.clear();
    out.push_back(0);
    float lo = std::min(from, to), hi = std::max(from, to);
    // Whole numbers at either end are left out because the ends are added separately. Equal ends
    // never enter the loop, so nothing divides by zero.
    for (float k = std::floor(lo) + 1; k < hi; k += 1)
        out.push_back((k - from) / (to - from));
    out.push_back(1);
    // A mirrored range yields its inner cuts in descending order.
    std::sort(out.begin(), out.end());
}

} // namespace

void QueueQuad(const Vector2 corners[4], Rect uv, Color color, const Texture2D* texture, SortKey key, BlendMode blend,
               bool repeat, const Rect* clip) {
    float u0 = uv.x, u1 = uv.xMax(), v0 = uv.y, v1 = uv.yMax();
    bool inside = std::min(u0, u1) >= 0 && std::max(u0, u1) <= 1 && std::min(v0, v1) >= 0 && std::max(v0, v1) <= 1;
    bool tooMany = std::fabs(u1 - u0) > kMaxTiles || std::fabs(v1 - v0) > kMaxTiles;
    if (texture == nullptr || inside || !repeat || tooMany) {
        auto c = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
        Vertex q[4] = {Vertex::Make(corners[0], color, {c(u0), c(v0)}), Vertex::Make(corners[1], color, {c(u1), c(v0)}),
                       Vertex::Make(corners[2], color, {c(u1), c(v1)}),
                       Vertex::Make(corners[3], color, {c(u0), c(v1)})};
        Graphics::DrawMesh(q, kQuadIndices, texture, clip, key, blend);
        return;
    }
    static std::vector<float> sCuts, tCuts;
    static std::vector<Vertex> vertices;
    static std::vector<int> indices;
    Cuts(u0, u1, sCuts);
    Cuts(v0, v1, tCuts);
    vertices.clear();
    indices.clear();
    for (size_t i = 0; i + 1 < sCuts.size(); ++i) {
        for (size_t j = 0; j + 1 < tCuts.size(); ++j) {
            float sa = sCuts[i], sb = sCuts[i + 1], ta = tCuts[j], tb = tCuts[j + 1];
            if (sb - sa <= 0 || tb - ta <= 0) continue;
            // The whole-number tile this cell lies in, from its middle, so both of its edges map into 0..1.
            float ua = u0 + (u1 - u0) * sa, ub = u0 + (u1 - u0) * sb;
            float va = v0 + (v1 - v0) * ta, vb = v0 + (v1 - v0) * tb;
            // A mirrored cell from 2 to 1 has its middle at 1.5, so tile 1 is subtracted and it
            // maps to 1..0, still mirrored.
            float tileU = std::floor((ua + ub) / 2), tileV = std::floor((va + vb) / 2);
            ua -= tileU, ub -= tileU, va -= tileV, vb -= tileV;
            int base = static_cast<int>(vertices.size());
            vertices.push_back(Vertex::Make(Lerp2(corners, sa, ta), color, {ua, va}));
            vertices.push_back(Vertex::Make(Lerp2(corners, sb, ta), color, {ub, va}));
            vertices.push_back(Vertex::Make(Lerp2(corners, sb, tb), color, {ub, vb}));
            vertices.push_back(Vertex::Make(Lerp2(corners, sa, tb), color, {ua, vb}));
            // Indices count from the start of the shared vertex list, so each cell's are offset by
            // the vertices before it.
            for (int k : kQuadIndices)
                indices.push_back(base + k);
        }
    }
    Graphics::DrawMesh(vertices, indices, texture, clip, key, blend);
}

} // namespace garrison::render
