// The attribute radar chart: polygon points, the filled texture, its size, the refusal of bad input and the
// calls by name.

#include "world_fixture.h"

#include "common/ui/panorama_attribute.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/render/texture.h"
#include "engine/scene_object.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace garrison::testing {
namespace {

using Values = PanoramaAttribute::Values;

// Fixture for the chart tests: Chart() builds an object with a raw image and a chart drawing into
// it, and a test then refreshes the chart and reads the picture back through `image`.
class Radar : public WorldTest {
protected:
    // The size matters to a chart of radius 0, which takes its radius from the raw image when
    // refreshed. Each call replaces `image`, so after a second call the tests look at the newer
    // picture.
    Handle<PanoramaAttribute> Chart(Vector2 size, int radius) {
        Handle<SceneObject> o = SceneObject::Create("chart", nullptr, true);
        o->GetComponent<RectTransform>()->SetSizeDelta(size);
        image = o->AddComponent<RawImage>();
        Handle<PanoramaAttribute> chart = o->AddComponent<PanoramaAttribute>();
        chart->targetUI = image;
        chart->Radius = radius;
        return chart;
    }
    // All six keys at the same share of their maxima, which gives a regular hexagon: a scale of
    // 0.5 puts attack at 2790.5 of 5581 and every other value halfway too.
    static Values Full(float scale) {
        return {{"maxAtk", 5581 * scale},   {"maxDef", 279 * scale},     {"maxHP", 53582 * scale},
                {"maxAtkSpeed", 4 * scale}, {"maxMoveSpeed", 2 * scale}, {"maxBearload", 852 * scale}};
    }
    // Background pixels have alpha 0 and the test colours alpha 1, so the halfway mark tells the
    // two apart.
    static bool Filled(const Texture2D& t, int x, int y) { return t.GetPixel(x, y).a > 0.5f; }

    Handle<RawImage> image;
};

TEST_F(Radar, EachAttributeIsMeasuredAgainstItsOwnMaximum) {
    Handle<PanoramaAttribute> chart = Chart({100, 100}, 50);
    struct Case {
        const char* key;
        float maximum;
    };
    for (Case c : {Case{"maxAtk", 5581}, Case{"maxDef", 279}, Case{"maxHP", 53582}, Case{"maxAtkSpeed", 4},
                   Case{"maxMoveSpeed", 2}, Case{"maxBearload", 852}}) {
        SCOPED_TRACE(c.key);
        // Alone in the map, the value lies on the first axis whatever its key.
        for (auto [factor, length] : {std::pair{1.0f, 100.0f}, {0.25f, 25.0f}, {7.0f, 100.0f}}) {
            // With radius 100 the length reads as a percentage: a quarter of the maximum gives 25,
            // and seven times the maximum is held at 100.
            std::vector<Vector2> p = chart->ComputeAttributePoints({{c.key, c.maximum * factor}}, 100);
            // Six points come back even for a map of one entry; the assertion stops the test
            // before p[0] could be read from an empty list.
            ASSERT_EQ(p.size(), 6u);
            EXPECT_NEAR(glm::length(p[0]), length, 1e-3);
        }
    }
}

TEST_F(Radar, PointsRunClockwiseFromThirtyDegreesRightOfUp) {
    Handle<PanoramaAttribute> chart = Chart({100, 100}, 50);
    std::vector<Vector2> p = chart->ComputeAttributePoints(Full(1), 100);
    ASSERT_EQ(p.size(), 6u);
    // The cosine of 30 degrees, about 0.866. The first vertex lies at (100 sin 30, 100 cos 30) =
    // (50, 86.6), and each next one is 60 degrees further clockwise, so the second is (100, 0).
    const float c = std::sqrt(3.0f) / 2;
    // All six lengths are equal here, so the expected points hold whichever key belongs to which
    // axis.
    Vector2 expected[6] = {{50, 100 * c}, {100, 0}, {50, -100 * c}, {-50, -100 * c}, {-100, 0}, {-50, 100 * c}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(p[k].x, expected[k].x, 1e-3) << k;
        EXPECT_NEAR(p[k].y, expected[k].y, 1e-3) << k;
    }
    // Half of the maximum gives half the length; missing keys stay at the centre.
    std::vector<Vector2> half = chart->ComputeAttributePoints({{"maxDef", 279 / 2.0f}}, 100);
    // 139.5 of 279 is one half, so the vertex (50, 86.6) shrinks to (25, 43.3).
    EXPECT_NEAR(half[0].x, 25, 1e-3);
    EXPECT_NEAR(half[0].y, 50 * c, 1e-3);
    EXPECT_EQ(half[1], Vector2(0));
}

TEST_F(Radar, FullValuesFillAHexagonAndAboveMaximumDrawsAtFullRadius) {
    Handle<PanoramaAttribute> chart = Chart({100, 100}, 50);
    chart->color = Color::Red();
    chart->Reflesh(Full(1));
    // Holding the pointer keeps the first picture alive after the next refresh replaces it, so
    // both the address and the pixels can still be compared.
    std::shared_ptr<Texture2D> full = image->texture;
    ASSERT_TRUE(full);
    ASSERT_EQ(full->width(), 100);
    ASSERT_EQ(full->height(), 100);
    EXPECT_TRUE(Filled(*full, 50, 50));
    EXPECT_EQ(full->GetPixel(50, 50), Color::Red());
    EXPECT_TRUE(Filled(*full, 50, 90));  // below the flat top at 50 + 43.3
    EXPECT_FALSE(Filled(*full, 50, 96)); // above it
    // The vertex itself is at x = 100. Three pixels short of it the hexagon still reaches about 5
    // above and below the middle row, so this pixel is well inside.
    EXPECT_TRUE(Filled(*full, 97, 50));  // towards the vertex pointing right
    EXPECT_FALSE(Filled(*full, 2, 2));
    EXPECT_EQ(full->GetPixel(2, 2), (Color{0, 0, 0, 0}));

    // Three times each maximum is cut back to the full radius, so the new picture must match the
    // old one pixel for pixel.
    chart->Reflesh(Full(3));
    ASSERT_NE(image->texture, full); // a new texture each refresh
    EXPECT_EQ(image->texture->TopDownRgba(), full->TopDownRgba());
}

TEST_F(Radar, ZeroValuesGiveAFullyTransparentTexture) {
    Handle<PanoramaAttribute> chart = Chart({100, 100}, 20);
    // With every value 0 the six points coincide at the centre and enclose no area, but a texture
    // is still made and assigned.
    chart->Reflesh(Full(0));
    ASSERT_TRUE(image->texture);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_FALSE(Filled(*image->texture, x, y)) << x << "," << y;
}

TEST_F(Radar, RadiusZeroIsDerivedFromTheRawImageOnce) {
    Handle<PanoramaAttribute> chart = Chart({200, 100}, 0);
    chart->Reflesh(Full(0.5f));
    // The derived radius is stored in the field, and the texture is a square of twice that size.
    EXPECT_EQ(chart->Radius, 100);
    EXPECT_EQ(image->texture->width(), 200);
    EXPECT_EQ(image->texture->height(), 200);
    image->rectTransform().SetSizeDelta({50, 50});
    // The radius is no longer 0 after the first refresh, so shrinking the image to 50 by 50 does
    // not change it.
    chart->Reflesh(Full(0.5f));
    EXPECT_EQ(chart->Radius, 100);
}

TEST_F(Radar, BadKeysStopTheRefreshAndKeepTheTexture) {
    Handle<PanoramaAttribute> chart = Chart({100, 100}, 10);
    chart->Reflesh(Full(1));
    std::shared_ptr<Texture2D> kept = image->texture;
    int errors = Log::Count(Log::Level::Error);
    // One known key does not save the refresh: a single unknown key gives it up as a whole, with
    // one error logged and the same texture object left in place.
    chart->Reflesh({{"maxAtk", 10}, {"maxMagic", 3}});
    EXPECT_EQ(image->texture, kept);
    EXPECT_EQ(Log::Count(Log::Level::Error), errors + 1);
    // Reached directly, unknown keys draw nothing and extra values are ignored instead of written past the end.
    Values many = Full(1);
    // A seventh entry, one more than the six axes, and with an unknown key as well.
    many["bogus"] = 1;
    std::vector<Vector2> points = chart->ComputeAttributePoints(many, 10);
    EXPECT_EQ(points.size(), 6u);
}

TEST_F(Radar, TemplateFormCopiesInsideAndNeverReadsBeyondTheTemplate) {
    Handle<PanoramaAttribute> chart = Chart({100, 100}, 10);
    Texture2D pattern(4, 8);
    // Each pixel gets a colour of its own with alpha 1, so a copy from the wrong place would
    // differ and no copied pixel can pass for background.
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

TEST_F(Radar, PolygonsOfEitherTurnAreFilledAndTooFewNodesFillNothing) {
    Handle<PanoramaAttribute> chart = Chart({100, 100}, 10);
    // Squares relative to the centre (10, 10) of a 20 x 20 texture, covering x and y from 5 to 15.
    const std::vector<Vector2> square = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        // CreateMemoryTex moves the points in place, so each round needs its own copy; reused
        // nodes would start the second round at 5 to 15 and end at 15 to 25.
        std::vector<Vector2> nodes = square;
        if (reversed) std::reverse(nodes.begin(), nodes.end());
        std::shared_ptr<Texture2D> t = chart->CreateMemoryTex(nodes, 10, Color::Red());
        ASSERT_TRUE(t);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                // Pixels exactly on the border, such as x = 5, are in neither group, which leaves
                // it open whether an edge counts as filled.
                bool strictlyInside = x > 5 && x < 15 && y > 5 && y < 15;
                bool outside = x < 5 || x > 15 || y < 5 || y > 15;
                if (strictlyInside) ASSERT_TRUE(Filled(*t, x, y)) << x << "," << y;
                if (outside) ASSERT_FALSE(Filled(*t, x, y)) << x << "," << y;
            }
    }
    std::vector<Vector2> line = {{-5, -5}, {5, 5}};
    std::shared_ptr<Texture2D> none = chart->CreateMemoryTex(line, 10, Color::Red());
    ASSERT_TRUE(none);
    for (Color c : none->GetPixels())
        ASSERT_EQ(c, (Color{0, 0, 0, 0}));
}

TEST_F(Radar, AHugeRadiusIsBoundedInsteadOfOverflowing) {
    // Set on the template, or derived from a raw image of absurd size: drawn at the bound of 512 pixels.
    for (auto [size, radius] :
         {std::pair{Vector2(100, 100), std::numeric_limits<int>::max()}, {Vector2(1e12f, 10), 0}}) {
        SCOPED_TRACE(radius);
        Handle<PanoramaAttribute> chart = Chart(size, radius);
        chart->Reflesh(Full(1));
        // The bound is written back to the field, and the texture side is twice 512.
        EXPECT_EQ(chart->Radius, 512);
        ASSERT_TRUE(image->texture);
        EXPECT_EQ(image->texture->width(), 1024);
        EXPECT_TRUE(Filled(*image->texture, 512, 512));
    }
    // Reached directly, a radius or template beyond the bound is refused.
    Handle<PanoramaAttribute> chart = Chart({100, 100}, 10);
    int errors = Log::Count(Log::Level::Error);
    std::vector<Vector2> points(6, Vector2(0));
    // One above the bound is already refused. Each of the three refused calls returns null and
    // logs one error.
    EXPECT_FALSE(chart->CreateMemoryTex(points, 513, Color::Red()));
    EXPECT_FALSE(chart->CreateMemoryTex(points, std::numeric_limits<int>::max(), Color::Red()));
    Texture2D wide(1030, 1030);
    EXPECT_FALSE(chart->CreateMemoryTex(points, &wide));
    EXPECT_EQ(Log::Count(Log::Level::Error), errors + 3);
    EXPECT_EQ(points[0], Vector2(0)) << "a refused call leaves the points alone";
}

TEST_F(Radar, ByNameTheMembersAreReachedAndTheMovedPointsReachTheCallersArray) {
    Handle<PanoramaAttribute> chart = Chart({100, 100}, 10);
    const TypeInfo& type = *TypeInfo::Find("PanoramaAttribute");
    for (auto [name, key] : {std::pair{"atk", "maxAtk"},
                             {"def", "maxDef"},
                             {"HP", "maxHP"},
                             {"atkSpeed", "maxAtkSpeed"},
                             {"moveSpeed", "maxMoveSpeed"},
                             {"bearload", "maxBearload"}})
        EXPECT_EQ(type.FindField(name)->Get(Value()).AsString(), key);
    EXPECT_FLOAT_EQ(type.FindField("maxAtkSpeed")->Get(Value()).AsFloat(), 4);
    for (const char* field : {"targetUI", "color", "Radius"})
        EXPECT_NE(type.FindField(field), nullptr) << field;
    EXPECT_NE(type.FindMethod("ComputeAttributePoints", 2), nullptr);
    const MethodInfo* refresh = type.FindMethod("Reflesh", 1);
    ASSERT_NE(refresh, nullptr);
    // Arguments go in as an array of boxed values, which is also where a call leaves the ones it
    // changed.
    Value values[] = {ToValue(Full(1))};
    refresh->Invoke(ToValue(chart), values);
    EXPECT_TRUE(image->texture);

    std::vector<const MethodInfo*> creators = type.FindMethods("CreateMemoryTex");
    ASSERT_EQ(creators.size(), 2u);
    auto pattern = std::make_shared<Texture2D>(4, 6);
    for (const MethodInfo* create : creators) {
        // Both overloads share one name, so the parameter count decides which arguments to build.
        bool drawn = create->params.size() == 3; // (points, radius, colour); else (points, template)
        SCOPED_TRACE(drawn);
        std::vector<Value> args = {ToValue(std::vector<Vector2>{{1, 2}, {-1, 0}})};
        if (drawn)
            args.insert(args.end(), {Value(10), ToValue(Color::Red())});
        else
            args.push_back(ToValue(pattern));
        EXPECT_FALSE(create->Invoke(ToValue(chart), args).IsNull());
        // For the template form the centre is the template's width: 4 for this one of 4 by 6,
        // where half the height would be 3.
        float centre = drawn ? 10 : 4;
        // The first argument now holds the moved points: with radius 10, (1, 2) has become (11,
        // 12).
        EXPECT_EQ(FromValue<std::vector<Vector2>>(args[0]),
                  (std::vector<Vector2>{{1 + centre, 2 + centre}, {-1 + centre, centre}}));
    }
}

} // namespace
} // namespace garrison::testing
