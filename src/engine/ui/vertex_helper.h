#pragma once
// UIVertex and VertexHelper: the mesh of one interface graphic while it is being built.
//
// A graphic fills a VertexHelper in its own local space (canvas units around its pivot); the mesh effects on its
// object then read and rewrite it, in the order they sit on the object, before it is drawn. A vertex carries a
// position, an 8-bit colour, texture coordinates and the graphic's texture slot (a text uses one per run).

#include "engine/math.h"

#include <cstdint>
#include <vector>

namespace garrison {

struct Color32 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const Color32&, const Color32&) = default;
    static Color32 From(Color c);
    Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};
template <>
inline constexpr bool kValueType<Color32> = true;

struct UIVertex {
    Vector3 position{0};
    Color32 color;
    Vector2 uv0{0};
    int texture = 0;
};
template <>
inline constexpr bool kValueType<UIVertex> = true;

class VertexHelper {
public:
    void Clear();
    int currentVertCount() const { return static_cast<int>(vertices_.size()); }
    int currentIndexCount() const { return static_cast<int>(indices_.size()); }

    void AddVert(Vector3 position, Color32 color, Vector2 uv0, int texture = 0);
    void AddVert(const UIVertex& v) { vertices_.push_back(v); }
    void AddTriangle(int a, int b, int c);
    // Four corners in order round the quad, as two triangles (0, 1, 2) and (2, 3, 0).
    void AddUIVertexQuad(const UIVertex (&quad)[4]);
    // Replaces the mesh by a triangle list: every three vertices one triangle.
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);

    // Throws std::out_of_range for an index outside the vertices.
    void PopulateUIVertex(UIVertex& vertex, int index) const;
    void SetUIVertex(const UIVertex& vertex, int index);
    // The triangles as a list, each triangle's three vertices in turn (vertices shared by triangles repeat).
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;

    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }

private:
    std::vector<UIVertex> vertices_;
    std::vector<int> indices_;
};

} // namespace garrison
