// The attribute radar chart: polygon points, the filled texture, its size and the refusal of bad input.

#include "world_fixture.h"

#include "common/ui/panorama_attribute.h"
#include "engine/log.h"
#include "engine/render/texture.h"
#include "engine/scene_object.h"
#include "engine/ui/rect_transform.h"

#include <cmath>

namespace garrison::testing {
namespace {

using Values = PanoramaAttribute::Values;

class Radar : public WorldTest {
protected:
    Handle<PanoramaAttribute> Chart(Vector2 size, int radius) {
        Handle<SceneObject> o = SceneObject::Create("chart", nullptr, true);
        o->GetComponent<RectTransform>()->SetSizeDelta(size);
        image = o->AddComponent<RawImage>();
        Handle<PanoramaAttribute> chart = o->AddComponent<PanoramaAttribute>();
        chart->targetUI = image;
        chart->Radius = radius;
        return chart;
    }
    static Values Full(float scale) {
        return {{"maxAtk", 5581 * scale},   {"maxDef", 279 * scale},     {"maxHP", 53582 * scale},
                {"maxAtkSpeed", 4 * scale}, {"maxMoveSpeed", 2 * scale}, {"maxBearload", 852 * scale}};
    }
    static bool Filled(const Texture2D& t, int x, int y) { return t.GetPixel(x, y).a > 0.5f; }

    Handle<RawImage> image;
};

TEST_F(Radar, MaximaAreFilledWhenCreatedInOrder) {
    Handle<PanoramaAttribute> chart = Chart({100, 100}, 50);
    std::vector<std::string> keys;
    for (const auto& [k, v] : chart->maxValues())
        keys.push_back(k);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"maxAtk", "maxDef", "maxHP", "maxAtkSpeed", "maxMoveSpeed", "maxBearload"}));
    EXPECT_FLOAT_EQ(chart->maxValues().at("maxHP"), 53582);
}

TEST_F(Radar, PointsRunClockwiseFromThirtyDegreesRightOfUp) {
    Handle<PanoramaAttribute> chart = Chart({100, 100}, 50);
    std::vector<Vector2> p = chart->ComputeAttributePoints(Full(1), 100);
    ASSERT_EQ(p.size(), 6u);
    const float c = std::sqrt(3.0f) / 2;
    Vector2 expected[6] = {{50, 100 * c}, {100, 0}, {50, -100 * c}, {-50, -100 * c}, {-100, 0}, {-50, 100 * c}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(p[k].x, expected[k].x, 1e-3) << k;
        EXPECT_NEAR(p[k].y, expected[k].y, 1e-3) << k;
    }
    // Half of the maximum gives half the length; missing keys stay at the centre.
    std::vector<Vector2> half = chart->ComputeAttributePoints({{"maxDef", 279 / 2.0f}}, 100);
    EXPECT_NEAR(half[0].x, 25, 1e-3);
    EXPECT_NEAR(half[0].y, 50 * c, 1e-3);
    EXPECT_EQ(half[1], Vector2(0));
}

TEST_F(Radar, FullValuesFillAHexagonAndAboveMaximumDrawsAtFullRadius) {
    Handle<PanoramaAttribute> chart = Chart({100, 100}, 50);
    chart->color = Color::Red();
    chart->Reflesh(Full(1));
    std::shared_ptr<Texture2D> full = image->texture;
    ASSERT_TRUE(full);
    ASSERT_EQ(full->width(), 100);
    ASSERT_EQ(full->height(), 100);
    EXPECT_TRUE(Filled(*full, 50, 50));
    EXPECT_EQ(full->GetPixel(50, 50), Color::Red());
    EXPECT_TRUE(Filled(*full, 50, 90));  // below the flat top at 50 + 43.3
    EXPECT_FALSE(Filled(*full, 50, 96)); // above it
    EXPECT_TRUE(Filled(*full, 97, 50));  // towards the vertex pointing right
    EXPECT_FALSE(Filled(*full, 2, 2));
    EXPECT_EQ(full->GetPixel(2, 2), (Color{0, 0, 0, 0}));

    chart->Reflesh(Full(3));
    ASSERT_NE(image->texture, full); // a new texture each refresh
    EXPECT_EQ(image->texture->TopDownRgba(), full->TopDownRgba());
}

TEST_F(Radar, ZeroValuesGiveAFullyTransparentTexture) {
    Handle<PanoramaAttribute> chart = Chart({100, 100}, 20);
    chart->Reflesh(Full(0));
    ASSERT_TRUE(image->texture);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_FALSE(Filled(*image->texture, x, y)) << x << "," << y;
}

TEST_F(Radar, RadiusZeroIsDerivedFromTheRawImageOnce) {
    Handle<PanoramaAttribute> chart = Chart({200, 100}, 0);
    chart->Reflesh(Full(0.5f));
    EXPECT_EQ(chart->Radius, 100);
    EXPECT_EQ(image->texture->width(), 200);
    EXPECT_EQ(image->texture->height(), 200);
    image->rectTransform().SetSizeDelta({50, 50});
    chart->Reflesh(Full(0.5f));
    EXPECT_EQ(chart->Radius, 100);
}

TEST_F(Radar, BadKeysStopTheRefreshAndKeepTheTexture) {
    Handle<PanoramaAttribute> chart = Chart({100, 100}, 10);
    chart->Reflesh(Full(1));
    std::shared_ptr<Texture2D> kept = image->texture;
    int errors = Log::Count(Log::Level::Error);
    chart->Reflesh({{"maxAtk", 10}, {"maxMagic", 3}});
    EXPECT_EQ(image->texture, kept);
    EXPECT_EQ(Log::Count(Log::Level::Error), errors + 1);
    // Reached directly, unknown keys draw nothing and extra values are ignored instead of written past the end.
    Values many = Full(1);
    many["bogus"] = 1;
    std::vector<Vector2> points = chart->ComputeAttributePoints(many, 10);
    EXPECT_EQ(points.size(), 6u);
}

TEST_F(Radar, TemplateFormCopiesInsideAndNeverReadsBeyondTheTemplate) {
    Handle<PanoramaAttribute> chart = Chart({100, 100}, 10);
    Texture2D pattern(4, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            pattern.SetPixel(x, y, Color{x / 4.0f, y / 8.0f, 1, 1});
    // A square around the whole texture, relative to the centre (4, 4).
    std::vector<Vector2> square = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
    std::shared_ptr<Texture2D> t = chart->CreateMemoryTex(square, &pattern);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 8);
    EXPECT_EQ(square[0], Vector2(-6, -6)); // moved by the centre in place
    EXPECT_EQ(t->GetPixel(3, 7), pattern.GetPixel(3, 7));
    EXPECT_EQ(t->GetPixel(6, 2), (Color{0, 0, 0, 0})); // beyond the template's width
    EXPECT_FALSE(chart->CreateMemoryTex(square, nullptr));
}

TEST_F(Radar, WindingTestOfPointInPolygon) {
    std::vector<Vector2> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    std::vector<Vector2> reversed(square.rbegin(), square.rend());
    EXPECT_TRUE(PanoramaAttribute::IsContain({5, 5}, square));
    EXPECT_TRUE(PanoramaAttribute::IsContain({5, 5}, reversed));
    EXPECT_FALSE(PanoramaAttribute::IsContain({15, 5}, square));
    EXPECT_FALSE(PanoramaAttribute::IsContain({-1, -1}, square));
    EXPECT_FALSE(PanoramaAttribute::IsContain({5, 5}, {{0, 0}, {10, 10}}));
}

} // namespace
} // namespace garrison::testing
