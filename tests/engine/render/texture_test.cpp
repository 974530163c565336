/*
 * Checks how pixels get into textures and out again: direct access, SVG, JPEG and PNG decoding,
 * loading through Resources, and the sprites made from textures. GetPixel and SetPixel count rows
 * from the bottom, while the rows handed to the backend start at the top, so several tests look at
 * points that would differ if the image were upside down. A failed load or a wrongly sized pixel
 * list must return false and leave the texture as it was. The last test needs no renderer and
 * stands outside the fixture.
 */
#include "render_fixture.h"

#include "engine/content.h"
#include "engine/log.h"
#include "engine/platform/resources.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace garrison::testing {
namespace {

using Textures = RenderTest;

std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(Textures, PixelsAreAddressedFromTheLowerLeft) {
    Texture2D t(3, 2);
    EXPECT_EQ(t.GetPixel(0, 0), Color::Clear());
    t.SetPixel(2, 1, Color::Red());
    t.SetPixel(3, 0, Color::Green()); // outside: ignored
    t.SetPixel(-1, 0, Color::Green());
    std::vector<Color> all = t.GetPixels();
    ASSERT_EQ(all.size(), 6u);
    // The index is y * width + x, here 1 * 3 + 2 = 5.
    EXPECT_EQ(all[5], Color::Red()) << "row by row from the bottom: (2, 1) is last";
    EXPECT_EQ(std::count(all.begin(), all.end(), Color::Green()), 0);
    // The backend's rows start at the top, so (2, 1) is in the first row.
    EXPECT_EQ(t.TopDownRgba()[2 * 4], 255);
}

TEST_F(Textures, WrapModeDecidesReadsOutsideTheImage) {
    Texture2D t(2, 1);
    t.SetPixel(0, 0, Color::Red());
    t.SetPixel(1, 0, Color::Blue());
    // Repeat takes coordinates modulo the size: x 2 becomes 0, x -1 becomes 1, and y 5 becomes 0
    // in a texture one pixel high.
    t.wrapMode = TextureWrapMode::Repeat;
    EXPECT_EQ(t.GetPixel(2, 0), Color::Red());
    EXPECT_EQ(t.GetPixel(-1, 5), Color::Blue());
    // Clamp takes the nearest edge pixel instead: x 7 reads column 1 and x -3 reads column 0.
    t.wrapMode = TextureWrapMode::Clamp;
    EXPECT_EQ(t.GetPixel(7, 0), Color::Blue());
    EXPECT_EQ(t.GetPixel(-3, -3), Color::Red());
}

TEST_F(Textures, SetPixelsNeedsExactlyOneColourAPixel) {
    Texture2D t(2, 2);
    uint64_t version = t.version();
    // One colour for four pixels is refused as a whole; the first pixel is not written either.
    EXPECT_FALSE(t.SetPixels({Color::Red()}));
    EXPECT_EQ(t.GetPixel(0, 0), Color::Clear());
    EXPECT_TRUE(t.SetPixels({Color::Red(), Color::Green(), Color::Blue(), Color::White()}));
    EXPECT_EQ(t.GetPixel(1, 0), Color::Green());
    EXPECT_EQ(t.GetPixel(0, 1), Color::Blue());
    EXPECT_EQ(t.version(), version) << "visible to drawing only after Apply";
    t.Apply();
    // The version is how a change is noticed: setting pixels leaves it alone and Apply moves it
    // on, so edits can be batched before one Apply.
    EXPECT_NE(t.version(), version);
}

TEST_F(Textures, ImagesDecodeAndGarbageLeavesTheTextureAlone) {
    // The red rectangle fills the left half of the 8 x 4 image and the rest is left unpainted.
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="4"><rect x="0" y="0" width="4" height="4" fill="#ff0000"/></svg>)";
    Texture2D t(1, 1);
    // A green pixel in a 1 x 1 texture is the mark that must survive the failed loads below.
    t.SetPixel(0, 0, Color::Green());
    EXPECT_FALSE(t.LoadImage(Bytes("definitely not an image")));
    EXPECT_FALSE(t.LoadImage({}));
    EXPECT_EQ(t.width(), 1);
    EXPECT_EQ(t.GetPixel(0, 0), Color::Green());
    // Well-formed SVG, but with a declared width of 20000 pixels, which is refused like garbage.
    const std::string tooWide = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20000" height="1"></svg>)";
    EXPECT_FALSE(t.LoadImage(Bytes(tooWide)));
    EXPECT_EQ(t.width(), 1);
    ASSERT_TRUE(t.LoadImage(Bytes(svg)));
    // A successful load replaces the size as well as the pixels: the 1 x 1 texture is now 8 x 4.
    EXPECT_EQ(t.width(), 8);
    EXPECT_EQ(t.height(), 4);
    EXPECT_TRUE(Near(t.GetPixel(1, 1), Color::Red())) << Str(t.GetPixel(1, 1));
    // Column 6 lies outside the rectangle, so it must stay fully transparent rather than turn
    // white or black.
    EXPECT_EQ(t.GetPixel(6, 1).a, 0);
}

// An 8 x 4 red JPEG.
const uint8_t kRedJpeg[] = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01,
    0x00, 0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x03, 0x02, 0x02, 0x03, 0x02, 0x02, 0x03, 0x03, 0x03, 0x03, 0x04,
    0x03, 0x03, 0x04, 0x05, 0x08, 0x05, 0x05, 0x04, 0x04, 0x05, 0x0a, 0x07, 0x07, 0x06, 0x08, 0x0c, 0x0a, 0x0c,
    0x0c, 0x0b, 0x0a, 0x0b, 0x0b, 0x0d, 0x0e, 0x12, 0x10, 0x0d, 0x0e, 0x11, 0x0e, 0x0b, 0x0b, 0x10, 0x16, 0x10,
    0x11, 0x13, 0x14, 0x15, 0x15, 0x15, 0x0c, 0x0f, 0x17, 0x18, 0x16, 0x14, 0x18, 0x12, 0x14, 0x15, 0x14, 0xff,
    0xdb, 0x00, 0x43, 0x01, 0x03, 0x04, 0x04, 0x05, 0x04, 0x05, 0x09, 0x05, 0x05, 0x09, 0x14, 0x0d, 0x0b, 0x0d,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0xff, 0xc0, 0x00, 0x11,
    0x08, 0x00, 0x04, 0x00, 0x08, 0x03, 0x01, 0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xff, 0xc4, 0x00,
    0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x08, 0xff, 0xc4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xc4, 0x00, 0x15, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x09, 0xff, 0xc4, 0x00, 0x14, 0x11, 0x01, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xda, 0x00, 0x0c,
    0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3f, 0x00, 0x3a, 0x03, 0x15, 0x4d, 0xff, 0xd9};

TEST_F(Textures, JpegDecodes) {
    Texture2D t;
    ASSERT_TRUE(t.LoadImage(kRedJpeg));
    EXPECT_EQ(t.width(), 8);
    EXPECT_EQ(t.height(), 4);
    // JPEG is lossy, so the red may be off by a few steps of 255.
    EXPECT_TRUE(Near(t.GetPixel(3, 2), Color::Red(), 6.0f / 255)) << Str(t.GetPixel(3, 2));
}

TEST_F(Textures, PngRoundTripsThroughAScreenshot) {
    PixelCamera(Color::Blue());
    // Centre (80, 60) plus (-40, 30) is (40, 90) counted from the bottom. If the file were written
    // or read upside down, the red would turn up in the lower half.
    Square({-40, 30, 0}, Color::Red());
    Frames(1);
    std::string path = (std::filesystem::temp_directory_path() / "garrison_texture_rt.png").string();
    ASSERT_TRUE(Graphics::Screenshot(path));
    Texture2D t;
    ASSERT_TRUE(t.LoadImage(ReadFile(path)));
    // Removed before the pixel checks, so a wrong colour leaves no file behind.
    std::filesystem::remove(path);
    EXPECT_EQ(t.width(), kWidth);
    EXPECT_TRUE(Near(t.GetPixel(40, 90), Color::Red()));
    EXPECT_TRUE(Near(t.GetPixel(40, 10), Color::Blue()));
}

TEST_F(Textures, ResourcesDecodeImagesIntoTexturesAndSprites) {
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="6" height="3"><rect width="6" height="3" fill="#00ff00"/></svg>)";
    std::vector<uint8_t> bytes = Bytes(svg);
    Value texture = Resources::Decode(bytes, "Icons/hero.svg", &TypeOf<std::shared_ptr<Texture2D>>());
    auto t = FromValue<std::shared_ptr<Texture2D>>(texture);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 6);
    // The name is the last part of the path without its extension.
    EXPECT_EQ(t->name, "hero");
    Value sprite = Resources::Convert(texture, TypeOf<std::shared_ptr<Sprite>>());
    auto s = FromValue<std::shared_ptr<Sprite>>(sprite);
    ASSERT_TRUE(s);
    // The sprite made from a texture shares that texture instead of decoding again, and its rect
    // covers the whole image.
    EXPECT_EQ(s->texture, t);
    EXPECT_EQ(s->rect, (Rect{0, 0, 6, 3}));
    // The extension is matched without regard to case, and no wanted type at all is accepted too.
    EXPECT_TRUE(Resources::CanDecode("a.PNG", &TypeOf<std::shared_ptr<Texture2D>>()));
    EXPECT_TRUE(Resources::CanDecode("a.jpg", nullptr));
    Value bad = Resources::Decode(Bytes("garbage"), "broken.png", &TypeOf<std::shared_ptr<Texture2D>>());
    EXPECT_TRUE(bad.IsNull() || bad.IsVoid());
}

TEST_F(Textures, BuiltInImagesLoadByPathAsTextureOrSprite) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / "garrison_render_content";
    // Clears what an interrupted run may have left in this fixed directory.
    fs::remove_all(root);
    fs::create_directories(root / "Resources" / "Icons");
    std::ofstream(root / "Resources" / "Icons" / "hero.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="6" height="3"><rect width="6" height="3" fill="#0000ff"/></svg>)";
    fs::path saved = Content::Root();
    Content::SetRoot(root);
    // Cleared on both sides of the loads: first so that nothing cached under the old root answers
    // for these paths, then so that these images do not stay behind for later tests.
    Resources::Clear();
    // The path is relative to the Resources directory and has no extension; the type asked for
    // decides whether a sprite or a texture comes back.
    std::shared_ptr<Sprite> sprite = Resources::Load<Sprite>("Icons/hero");
    std::shared_ptr<Texture2D> texture = Resources::Load<Texture2D>("Icons/hero");
    Resources::Clear();
    // The old root is restored before the assertions, because a failed ASSERT returns at once and
    // would leave the temporary root in place.
    Content::SetRoot(saved);
    fs::remove_all(root);
    ASSERT_TRUE(sprite);
    ASSERT_TRUE(texture);
    EXPECT_EQ(sprite->rect, (Rect{0, 0, 6, 3}));
    EXPECT_TRUE(Near(texture->GetPixel(2, 1), Color::Blue()));
}

TEST_F(Textures, SpriteGeometryFollowsRectPivotAndUnits) {
    auto texture = std::make_shared<Texture2D>(64, 32);
    // The pivot is given as a fraction of the rect and stored in pixels: (0, 1) of a 32 x 16 rect
    // is (0, 16). The texture coordinates are the rect over the 64 x 32 texture, so 32 / 64 = 0.5
    // across and 16 / 32 = 0.5 up. At 16 pixels a unit the sprite measures 2 x 1.
    auto s = Sprite::Create(texture, {32, 0, 32, 16}, {0, 1}, 16);
    EXPECT_EQ(s->pivot, (Vector2{0, 16}));
    Rect uv = s->uvRect();
    EXPECT_EQ(uv, (Rect{0.5f, 0, 0.5f, 0.5f}));
    Bounds b = s->bounds(); // 2 x 1 units hanging right and down from the pivot
    EXPECT_EQ(b.min(), (Vector3{0, -1, 0}));
    EXPECT_EQ(b.max(), (Vector3{2, 0, 0}));
}

TEST_F(Textures, ReplacedTextureIsShownAfterTheSpriteIsRebuilt) {
    PixelCamera(Color::Black());
    Handle<SceneObject> o = SceneObject::Create("Map");
    // Activation is held so that the component has its texture and scale before it becomes active.
    World::Get().HoldActivation();
    Handle<TextureBackedSprite> back = o->AddComponent<TextureBackedSprite>();
    back->texture = Solid(20, 20, Color::Red());
    back->pixelsPerUnit = 1;
    World::Get().ReleaseActivation();
    Frames(1);
    EXPECT_TRUE(Near(At(80, 60), Color::Red()));
    back->SetTexture(Solid(40, 40, Color::Green()));
    Frames(1);
    EXPECT_TRUE(Near(At(80, 60), Color::Red())) << "the old sprite stays until the rebuild";
    back->ForceBuild();
    Frames(1);
    EXPECT_TRUE(Near(At(80, 60), Color::Green()));
    // The red square reached x 90 and the green one reaches x 100, so x 98 is covered only if the
    // size was rebuilt along with the colour.
    EXPECT_TRUE(Near(At(98, 60), Color::Green())) << "the new sprite has the new texture's size";
    back->SetTexture(nullptr);
    // Building from no texture must remove the sprite, which lets the black background through.
    back->ForceBuild();
    Frames(1);
    EXPECT_TRUE(Near(At(80, 60), Color::Black()));
}

} // namespace
} // namespace garrison::testing

namespace garrison::testing {
namespace {

// At four bytes a pixel the declared size would take 40000 * 40000 * 4 = 6.4 billion bytes, so the
// refusal has to come from the header alone.
TEST(TextureDecoding, AHeaderClaimingAHugePictureIsRefusedBeforeDecoding) {
    // A few hundred bytes that declare 40000 x 40000 pixels: decoding them would allocate gigabytes.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                0, 0, 0x9C, 0x40, 0, 0, 0x9C, 0x40, 8, 6, 0, 0, 0};
    png.resize(512, 0);
    std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8, 0x9C, 0x40, 0x9C, 0x40, 3};
    jpeg.resize(512, 0);
    // Static so that the sink, a lambda without captures, can reach it. Each line is copied into a
    // string, since the sink is handed just a view of the text.
    static std::vector<std::string> lines;
    Log::SetSink([](Log::Level, std::string_view text) { lines.emplace_back(text); });
    for (const auto& bytes : {png, jpeg}) {
        lines.clear();
        Texture2D texture(2, 2);
        EXPECT_FALSE(texture.LoadImage(bytes));
        EXPECT_EQ(texture.width(), 2) << "a refused image leaves the texture as it was";
        ASSERT_EQ(lines.size(), 1u) << "the declared size is refused by name, not left to the decoder";
        EXPECT_NE(lines[0].find("40000x40000 refused"), std::string::npos) << lines[0];
    }
    // Takes the sink out again so that later tests do not log into this list.
    Log::SetSink(nullptr);
}

} // namespace
} // namespace garrison::testing
