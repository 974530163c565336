/*
 * Checks the two things that recolour or multiply UI vertices: a gradient evaluated at single
 * points, and an outline added to an image. The outline case builds the image's mesh with the
 * effect enabled, reads it back as a flat triangle stream, then rebuilds it with the effect
 * disabled.
 */
#include "ui_fixture.h"

#include "engine/ui/gradient.h"
#include "engine/ui/image.h"

#include <algorithm>

namespace garrison::testing {
namespace {

TEST(Gradients, BlendBetweenKeysAndHoldOutsideThem) {
    Gradient g;
    // The colour keys are given out of time order, so the expected values hold only if they are
    // sorted by time. Colour and alpha blend separately: at 0.25 the colour is halfway from black
    // to red, while alpha has gone a quarter of the way from 1 to 0, giving 0.75.
    g.SetKeys({{Color::Black(), 0}, {Color::White(), 1}, {Color::Red(), 0.5f}}, {{1, 0}, {0, 1}});
    struct Case {
        float t;
        Color expected;
    } cases[] = {
        {-1, {0, 0, 0, 1}},
        {0, {0, 0, 0, 1}},
        {0.25f, {0.5f, 0, 0, 0.75f}},
        {0.5f, {1, 0, 0, 0.5f}},
        {0.75f, {1, 0.5f, 0.5f, 0.25f}},
        {2, {1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        Color got = g.Evaluate(c.t);
        EXPECT_NEAR(got.r, c.expected.r, 1e-6f);
        EXPECT_NEAR(got.g, c.expected.g, 1e-6f);
        EXPECT_NEAR(got.b, c.expected.b, 1e-6f);
        EXPECT_NEAR(got.a, c.expected.a, 1e-6f);
    }
    g.mode = GradientMode::Fixed;
    EXPECT_EQ(g.Evaluate(0.25f).r, 1); // the later key's colour
}

class MeshEffects : public UiTest {};

TEST_F(MeshEffects, AnOutlineDrawsFourShiftedCopiesBelowTheGraphic) {
    RectTransform& rt = Element("Label", CanvasRect(), {0, 0}, {10, 10});
    Handle<Image> image = rt.sceneObject().AddComponent<Image>();
    image->color = Color::Red();
    Handle<Outline> outline = rt.sceneObject().AddComponent<Outline>();
    outline->effectColor = Color::Black();
    outline->effectDistance = {2, 3};
    VertexHelper mesh;
    image->BuildMesh(mesh);
    std::vector<UIVertex> stream;
    mesh.GetUIVertexStream(stream);
    // A quad is two triangles, six stream vertices, so four copies and the original make 30, the
    // original at 24 to 29.
    ASSERT_EQ(stream.size(), 5u * 6);
    // The original comes last, so it is drawn on top; each copy is the effect colour and moved diagonally.
    for (size_t i = 24; i < 30; ++i)
        EXPECT_EQ(stream[i].color, Color32::From(Color::Red()));
    std::vector<Vector2> shifts;
    for (size_t copy = 0; copy < 4; ++copy) {
        EXPECT_EQ(stream[copy * 6].color, Color32::From(Color::Black()));
        shifts.push_back(Vector2(stream[copy * 6].position - stream[24].position));
    }
    // Sorting makes the comparison independent of the order in which the copies are emitted.
    std::sort(shifts.begin(), shifts.end(), [](Vector2 a, Vector2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    EXPECT_EQ(shifts, (std::vector<Vector2>{{-2, -3}, {-2, 3}, {2, -3}, {2, 3}}));
    // A disabled effect leaves the mesh alone.
    outline->SetEnabled(false);
    image->BuildMesh(mesh);
    EXPECT_EQ(mesh.currentVertCount(), 4);
}

} // namespace
} // namespace garrison::testing
