/*
 * Stores a mesh as vertices plus indices, three to a triangle, and converts it to and from a flat
 * triangle list. Indices are checked when a triangle is added and vertices are dropped only
 * together with the indices, so stored indices stay valid and expansion needs no check.
 */
#include "engine/ui/vertex_helper.h"

#include "engine/reflect.h"

#include <stdexcept>
#include <string>

namespace garrison {

// Clamping keeps the cast within a byte and adding 0.5 rounds to nearest: 0.5 gives 128, and 1
// gives 255.5, cut to 255.
Color32 Color32::From(Color c) {
    auto channel = [](float v) { return static_cast<uint8_t>(math::Clamp01(v) * 255.0f + 0.5f); };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

void VertexHelper::Clear() {
    vertices_.clear();
    indices_.clear();
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0, int texture) {
    vertices_.push_back({position, color, uv0, texture});
}

// The vertices must be added first. All three indices are checked before the insert, so a throw
// leaves the index list unchanged.
void VertexHelper::AddTriangle(int a, int b, int c) {
    int n = currentVertCount();
    for (int i : {a, b, c})
        if (i < 0 || i >= n) throw std::out_of_range("triangle index " + std::to_string(i));
    indices_.insert(indices_.end(), {a, b, c});
}

void VertexHelper::AddUIVertexQuad(const UIVertex (&quad)[4]) {
    // Indices are relative to the whole mesh: with 4 vertices present the triangles are (4, 5, 6)
    // and (6, 7, 4).
    int start = currentVertCount();
    for (const UIVertex& v : quad)
        vertices_.push_back(v);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
    Clear();
    vertices_ = stream;
    // Drops an incomplete last triangle: 7 vertices become 6.
    vertices_.resize(stream.size() / 3 * 3);
    for (int i = 0; i < currentVertCount(); ++i)
        indices_.push_back(i);
}

void VertexHelper::PopulateUIVertex(UIVertex& vertex, int index) const {
    if (index < 0 || index >= currentVertCount()) throw std::out_of_range("vertex index " + std::to_string(index));
    vertex = vertices_[static_cast<size_t>(index)];
}

// Every triangle that shares this vertex changes with it.
void VertexHelper::SetUIVertex(const UIVertex& vertex, int index) {
    if (index < 0 || index >= currentVertCount()) throw std::out_of_range("vertex index " + std::to_string(index));
    vertices_[static_cast<size_t>(index)] = vertex;
}

// A quad of 4 vertices expands to 6, so feeding the stream back through AddUIVertexTriangleStream
// gives a mesh without shared vertices.
void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    stream.reserve(indices_.size());
    for (int i : indices_)
        stream.push_back(vertices_[static_cast<size_t>(i)]);
}

GARRISON_REFLECT(Color32) {
    r.Field("r", &Color32::r);
    r.Field("g", &Color32::g);
    r.Field("b", &Color32::b);
    r.Field("a", &Color32::a);
}

GARRISON_REFLECT(UIVertex) {
    r.Field("position", &UIVertex::position);
    r.Field("color", &UIVertex::color);
    r.Field("uv0", &UIVertex::uv0);
}

GARRISON_REFLECT(VertexHelper) {
    r.Property("currentVertCount", &VertexHelper::currentVertCount);
    r.Property("currentIndexCount", &VertexHelper::currentIndexCount);
    // Scripts get the vertex as a return value instead of an output parameter; it is a copy, so
    // edits must go back through SetUIVertex.
    r.Method("PopulateUIVertex", [](VertexHelper& h, int i) {
        UIVertex v;
        h.PopulateUIVertex(v, i);
        return v;
    });
    r.Method("SetUIVertex", &VertexHelper::SetUIVertex);
    r.Method("GetUIVertexStream", [](VertexHelper& h) {
        std::vector<UIVertex> s;
        h.GetUIVertexStream(s);
        return s;
    });
    r.Method("AddUIVertexTriangleStream", &VertexHelper::AddUIVertexTriangleStream);
    r.Method("Clear", &VertexHelper::Clear);
}

} // namespace garrison
