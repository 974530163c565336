/*
 * Checks the shapes that images produce, without drawing anything. The first group calls the
 * polygon function for partial fills directly and measures what comes back with two geometry
 * helpers, one for the area and one for whether a point is covered. The second group creates real
 * images on a canvas, builds their meshes and inspects vertex positions and texture coordinates.
 * Areas show how much is filled but not where, so separate tests probe points for the origin and
 * direction.
 */
#include "ui_fixture.h"

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

namespace garrison::testing {
namespace {

// Sums the cross products of neighbouring corners, which gives twice the signed area. Dropping the
// sign makes the winding irrelevant: a square of side 100 sums to 20000 or -20000 and returns
// 10000. An empty fan returns 0.
float Area(const std::vector<Vector2>& fan) {
    float twice = 0;
    for (size_t i = 0; i < fan.size(); ++i) {
        // The remainder joins the last corner to the first and closes the outline.
        Vector2 a = fan[i], b = fan[(i + 1) % fan.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

// True when `p` lies inside the convex fan (strictly, away from its edges).
bool Inside(const std::vector<Vector2>& fan, Vector2 p) {
    float sign = 0;
    for (size_t i = 0; i < fan.size(); ++i) {
        Vector2 a = fan[i], b = fan[(i + 1) % fan.size()];
        // The sign tells on which side of the edge the point lies. Within a convex outline it is
        // the same for every edge, in either winding.
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        // Corners that coincide, or an edge in line with the point, give almost zero and say
        // nothing about the side.
        if (std::fabs(cross) < 1e-3f) continue;
        if (sign == 0)
            sign = cross;
        else if ((cross > 0) != (sign > 0))
            return false;
    }
    // Still zero if no edge had a say, so an empty fan contains no point.
    return sign != 0;
}

TEST(FillGeometry, CoversTheShareThatTheSweepGivesForEveryMethodAndOrigin) {
    const Rect r{0, 0, 100, 100};
    struct Case {
        FillMethod method;
        int origins;
        std::vector<float> amounts; // amounts whose covered share of a square follows from its symmetry
    } cases[] = {
        {FillMethod::Horizontal, 2, {0.1f, 0.25f, 0.6f, 1}},
        {FillMethod::Vertical, 2, {0.1f, 0.25f, 0.6f, 1}},
        {FillMethod::Radial90, 4, {0.5f, 1}},
        {FillMethod::Radial180, 4, {0.5f, 1}},
        {FillMethod::Radial360, 4, {0.125f, 0.25f, 0.375f, 0.5f, 0.75f, 1}},
    };
    // Runs each combination. For example, an eighth of Radial360 turns 45 degrees from the middle
    // of an edge to a corner: a triangle of 50 * 50 / 2 = 1250, exactly an eighth of 10000.
    // Amounts without such symmetry would not match their share.
    for (const Case& c : cases)
        for (int origin = 0; origin < c.origins; ++origin)
            for (bool clockwise : {true, false})
                for (float amount : c.amounts) {
                    SCOPED_TRACE(::testing::Message() << "method " << static_cast<int>(c.method) << " origin " << origin
                                                      << " clockwise " << clockwise << " amount " << amount);
                    EXPECT_NEAR(Area(Image::FillPolygon(r, c.method, origin, clockwise, amount)), 10000 * amount, 0.5f);
                }
}

TEST(FillGeometry, RadialFillsSweepAnAngleNotAnArea) {
    // A quarter of Radial90 is a 22.5 degree wedge from the corner: tan(22.5) / 2 of the square.
    float share = Area(Image::FillPolygon({0, 0, 100, 100}, FillMethod::Radial90, 0, true, 0.25f)) / 10000;
    // About 0.207, clearly less than the amount of 0.25.
    EXPECT_NEAR(share, std::tan(22.5f * math::kDeg2Rad) / 2, 1e-4f);
}

TEST(FillGeometry, StartsAtTheOriginAndTurnsTheRightWay) {
    const Rect r{0, 0, 100, 100};
    struct Case {
        const char* what;
        FillMethod method;
        int origin;
        bool clockwise;
        // Both points are needed: the filled one rules out an empty polygon, the empty one a
        // polygon that covers everything. With Radial360 from the top, clockwise, a quarter is the
        // upper right of the square, so (60, 90) is in and its mirror image (40, 90) is out.
        Vector2 filled, empty; // at a fill of 0.25
    } cases[] = {
        {"horizontal from the left", FillMethod::Horizontal, FillOrigin::Left, true, {10, 50}, {90, 50}},
        {"horizontal from the right", FillMethod::Horizontal, FillOrigin::Right, true, {90, 50}, {10, 50}},
        {"vertical from the top", FillMethod::Vertical, FillOrigin::Top, true, {50, 90}, {50, 10}},
        {"radial 360 from the top, clockwise", FillMethod::Radial360, 2, true, {60, 90}, {40, 90}},
        {"radial 360 from the top, counter-clockwise", FillMethod::Radial360, 2, false, {40, 90}, {60, 90}},
        {"radial 360 from the bottom, clockwise", FillMethod::Radial360, 0, true, {40, 10}, {60, 10}},
        {"radial 90 from the lower left, clockwise",
         FillMethod::Radial90,
         FillOrigin::BottomLeft,
         true,
         {10, 90},
         {90, 10}},
        {"radial 90 from the lower left, counter-clockwise",
         FillMethod::Radial90,
         FillOrigin::BottomLeft,
         false,
         {90, 10},
         {10, 90}},
        {"radial 180 from the bottom, clockwise",
         FillMethod::Radial180,
         FillOrigin::EdgeBottom,
         true,
         {5, 20},
         {95, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Vector2> fan = Image::FillPolygon(r, c.method, c.origin, c.clockwise, 0.25f);
        EXPECT_TRUE(Inside(fan, c.filled));
        EXPECT_FALSE(Inside(fan, c.empty));
    }
}

TEST(FillGeometry, NothingAtZeroAndTheWholeRectangleAtOne) {
    // Neither at the origin nor square, so a fill that assumed either would show up here. Its area
    // is 100 * 40 = 4000.
    const Rect r{-50, -20, 100, 40};
    EXPECT_TRUE(Image::FillPolygon(r, FillMethod::Radial360, 0, true, 0).empty());
    EXPECT_NEAR(Area(Image::FillPolygon(r, FillMethod::Radial360, 3, false, 1)), 4000, 0.5f);
    EXPECT_NEAR(Area(Image::FillPolygon(r, FillMethod::Radial180, 1, true, 1)), 4000, 0.5f);
}

class Images : public UiTest {
protected:
    Handle<Image> MakeImage(Vector2 size) {
        RectTransform& rt = Element("Image", CanvasRect(), {0, 0}, size);
        return rt.sceneObject().AddComponent<Image>();
    }
};

TEST_F(Images, FillAmountIsClampedAndShapesTheMesh) {
    Handle<Image> image = MakeImage({100, 100});
    image->type = ImageType::Filled;
    image->fillMethod = FillMethod::Horizontal;
    image->SetFillAmount(1.5f);
    EXPECT_EQ(image->fillAmount(), 1);
    image->SetFillAmount(-1);
    EXPECT_EQ(image->fillAmount(), 0);
    VertexHelper mesh;
    image->BuildMesh(mesh);
    // An amount of zero leaves no vertices at all, not a mesh of zero width.
    EXPECT_EQ(mesh.currentVertCount(), 0);

    image->SetFillAmount(0.3f);
    image->BuildMesh(mesh);
    float right = -1e9f;
    for (const UIVertex& v : mesh.vertices())
        right = std::max(right, v.position.x);
    // Vertices are relative to the pivot, so a fill of 0.3 over a width of 100 ends at x = 30.
    EXPECT_NEAR(right, 30, 1e-3f); // the pivot is the lower left corner
}

TEST_F(Images, NativeSizeAndPreferredSizeFollowTheSpritesPixels) {
    auto texture = std::make_shared<Texture2D>(64, 32);
    Handle<Image> image = MakeImage({10, 10});
    image->sprite = Sprite::Create(texture, Rect{0, 0, 64, 32}, {0.5f, 0.5f}, 200);
    // 200 sprite pixels a unit against the canvas's 100: half the pixels.
    EXPECT_FLOAT_EQ(image->preferredWidth(), 32);
    image->SetNativeSize();
    // The height is halved in the same way, from 32 to 16.
    EXPECT_EQ(image->rectTransform().sizeDelta(), Vector2(32, 16));
}

TEST_F(Images, PreserveAspectFitsTheSpriteInsideTheRectangle) {
    auto texture = std::make_shared<Texture2D>(40, 20);
    Handle<Image> image = MakeImage({100, 100});
    image->sprite = Sprite::Create(texture);
    image->preserveAspect = true;
    VertexHelper mesh;
    image->BuildMesh(mesh);
    float top = -1e9f, bottom = 1e9f;
    for (const UIVertex& v : mesh.vertices()) {
        top = std::max(top, v.position.y);
        bottom = std::min(bottom, v.position.y);
    }
    // The sprite is twice as wide as high, so a width of 100 leaves a height of 50. Only the
    // difference is checked, not where the sprite sits in the rectangle.
    EXPECT_NEAR(top - bottom, 50, 1e-3f);
}

TEST_F(Images, SlicedKeepsTheBordersUnstretched) {
    auto texture = std::make_shared<Texture2D>(30, 30);
    Handle<Image> image = MakeImage({200, 100});
    image->sprite = Sprite::Create(texture, Rect{0, 0, 30, 30}, {0.5f, 0.5f}, 100, Vector4(10, 10, 10, 10));
    image->type = ImageType::Sliced;
    VertexHelper mesh;
    image->BuildMesh(mesh);
    // Nine patches with four vertices each: neighbouring patches do not share theirs.
    EXPECT_EQ(mesh.currentVertCount(), 9 * 4);
    std::vector<float> xs;
    for (const UIVertex& v : mesh.vertices())
        if (std::find(xs.begin(), xs.end(), v.position.x) == xs.end()) xs.push_back(v.position.x);
    std::sort(xs.begin(), xs.end());
    // The 10 pixel borders keep their size, and the middle column stretches from 10 to 190.
    EXPECT_EQ(xs, (std::vector<float>{0, 10, 190, 200}));
    // The border columns show the texture's outer 10 pixels.
    bool found = false;
    for (const UIVertex& v : mesh.vertices())
        if (v.position.x == 10) {
            // Ten of the texture's 30 pixels, so a third of its width.
            EXPECT_NEAR(v.uv0.x, 1.0f / 3, 1e-5f);
            found = true;
        }
    // Without this, a mesh with no vertex at x = 10 would pass the loop unchecked.
    EXPECT_TRUE(found);
}

} // namespace
} // namespace garrison::testing
