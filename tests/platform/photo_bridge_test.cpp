// The photo bridge: the picker's messages forwarded to the game's PhotoPlatform, the cache's limit, and pictures
// decoded from PNG bytes made here, also as the game assembly (PlatformSdkGame.cs) uses them by name.

#include "platform/photo_bridge.h"

#include "engine/platform/native_side.h"
#include "engine/reflect.h"
#include "engine/render/texture.h"
#include "engine/scene_object.h"
#include "scripthost/bindings/script_host_launch.h"
#include "scripthost/script_host_manager.h"
#include "log_capture.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace garrison::testing {
namespace {

// Bitwise CRC-32 as PNG chunks use it. The inversions on entry and exit cancel between calls, so
// passing an earlier result as `crc` continues that sum over further bytes.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The negated low bit is all ones or zero, so the polynomial is XORed in just when the bit
        // shifted out was 1.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Highest byte first, the order PNG and zlib's checksum require: 5 goes out as 00 00 00 05.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts `data` alone while the CRC covers type and data, so those two are joined in
// `body` before the sum is taken.
void Chunk(std::vector<uint8_t>& png, const char type[4], const std::vector<uint8_t>& data) {
    Put32(png, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    Put32(png, Crc32(body.data(), body.size()));
}

// An RGBA PNG of width × height whose pixel (x, y from the top) is `pixel(x, y)`, its image data in one stored
// deflate block.
template <class F>
std::vector<uint8_t> MakePng(int width, int height, F pixel) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < width; ++x) {
            std::array<uint8_t, 4> rgba = pixel(x, y);
            raw.insert(raw.end(), rgba.begin(), rgba.end());
        }
    }
    // Two bytes of zlib header, then 01 for a last, stored block. Its 16-bit length and the
    // complement follow low byte first, so the rows may take at most 65535 bytes; a 5 × 3 picture
    // takes 3 × (1 + 20) = 63.
    std::vector<uint8_t> z = {0x78, 0x01, 0x01};
    const uint16_t len = static_cast<uint16_t>(raw.size());
    z.insert(z.end(), {uint8_t(len), uint8_t(len >> 8), uint8_t(~len), uint8_t(uint16_t(~len) >> 8)});
    z.insert(z.end(), raw.begin(), raw.end());
    // Adler-32 over the unpacked bytes, filter bytes included, with `b` in the upper half; it is
    // written highest byte first, unlike the block's length.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Put32(header, static_cast<uint32_t>(width));
    Put32(header, static_cast<uint32_t>(height));
    // Eight bits a channel, colour type 6 (RGBA), then the standard compression and filter methods
    // and no interlacing.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

// A texture's pixel as 8-bit channels.
std::array<int, 4> Bytes(Color c) {
    // Rounded, since 40 / 255 as a float times 255 may land just below 40, which a plain cast
    // would turn into 39.
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// Red follows the column and green the row, so swapped axes or a flipped picture show up. Green
// wraps from row 3 on: 300 becomes 44.
std::array<uint8_t, 4> Pattern(int x, int y) {
    return {static_cast<uint8_t>(40 * x), static_cast<uint8_t>(100 * y), 200, 255};
}

class PhotoBridgeTest : public WorldTest {
protected:
    // The script host and the bridge are static state shared by the tests of a process, so both
    // are reset before and after each test.
    void SetUp() override {
        WorldTest::SetUp();
        ScriptHostManager::Reset();
        NativeBridge::Reset();
    }
    void TearDown() override {
        NativeBridge::Reset();
        ScriptHostManager::Reset();
        WorldTest::TearDown();
    }
    static void LoadGame() {
        ScriptHostLaunch::Install();
        std::ifstream in(GARRISON_PLATFORM_SDK_FIXTURE, std::ios::binary);
        std::vector<uint8_t> dll{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(dll.empty()) << GARRISON_PLATFORM_SDK_FIXTURE;
        ScriptHostManager::InstanceAppDomain(dll, {});
    }
    // Runs one static method as a single-step invocation. Void and null both come back as "", so
    // an empty result does not tell them apart.
    static std::string Game(std::string_view className, const char* method, std::vector<Value> args = {}) {
        auto steps =
            std::array{InvokeStack{.Name = method, .param = std::make_shared<std::vector<Value>>(std::move(args))}};
        Value result = ScriptHostManager::Invoke(className, steps);
        return result.IsVoid() || result.IsNull() ? std::string() : result.AsString();
    }
};

TEST_F(PhotoBridgeTest, ThePickersMessagesReachTheGamesPhotoPlatformInOrder) {
    LoadGame();
    SceneObject::Create("PhotoPlatformAgency")->AddComponent<PhotoPlatformAgency>();
    NativeBridge::SendMessage("PhotoPlatformAgency", "ShowPhoto", "iVBORw0KGgo=");
    NativeBridge::SendMessage("PhotoPlatformAgency", "LogCallback", "picker opened");
    NativeBridge::SendMessage("PhotoPlatformAgency", "CandleShowPhoto", "");
    NativeBridge::SendMessage("PhotoPlatformAgency", "CutSuccess", "/9j/4AAQ");
    // The capture can start after the sends because the messages are delivered in the frame that
    // follows.
    LogCapture log;
    Frames(1);
    EXPECT_EQ(Game("Notes", "Take"), "ShowPhoto iVBORw0KGgo=|LogCallback picker opened|CandleShowPhoto|CutSuccess /9j/4AAQ");
    EXPECT_FALSE(log.Contains("not received"));
}

TEST_F(PhotoBridgeTest, AFullCacheTakesNothingNotEvenAReplacement) {
    PhotoCache cache;
    auto first = std::make_shared<Texture2D>(1, 1);
    auto second = std::make_shared<Texture2D>(2, 2);
    cache.Cache(7, first);
    cache.Cache(7, second);
    EXPECT_EQ(cache.Get(7), second) << "below the limit a number is replaced";
    cache.Cache(8, nullptr);
    // `Get` returns null for a stored null and for an absent number alike, so only the count shows
    // that 8 is there.
    EXPECT_EQ(cache.dicTextureCache.count(8), 1u) << "a missing picture is stored as such";
    EXPECT_EQ(cache.Get(8), nullptr);
    EXPECT_EQ(cache.Get(9), nullptr);

    // Numbers from 100 up cannot meet 7 and 8, so each round adds an entry: 998 of them on top of
    // the two, the null one counting too.
    for (int32_t n = 100; cache.dicTextureCache.size() < PhotoCache::kCapacity; ++n) cache.Cache(n, first);
    ASSERT_EQ(cache.dicTextureCache.size(), 1000u);
    cache.Cache(-1, second);
    cache.Cache(7, first);
    EXPECT_EQ(cache.dicTextureCache.size(), 1000u);
    EXPECT_EQ(cache.Get(-1), nullptr);
    EXPECT_EQ(cache.Get(7), second);
}

TEST_F(PhotoBridgeTest, BytesBecomeATextureOfTheImagesSizeAndPixels) {
    EXPECT_EQ(PhotoTools::BttetoPicByByte({}), nullptr);

    std::shared_ptr<Texture2D> picture = PhotoTools::BttetoPicByByte(MakePng(5, 3, Pattern));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 5);
    // Column 4 of the image's row 2: red 40 × 4 = 160, green 100 × 2 = 200.
    EXPECT_EQ(picture->height(), 3);
    // (0, 0) of a texture is its lower left pixel: the image's last row.
    EXPECT_EQ(Bytes(picture->GetPixel(4, 0)), (std::array<int, 4>{160, 200, 200, 255}));
    EXPECT_EQ(Bytes(picture->GetPixel(1, 2)), (std::array<int, 4>{40, 0, 200, 255}));

    // Bytes that are no image leave the texture empty, as the decoding's result is not looked at.
    std::shared_ptr<Texture2D> garbage = PhotoTools::BttetoPicByByte({1, 2, 3, 4, 5});
    ASSERT_TRUE(garbage);
    EXPECT_EQ(garbage->width(), 0);
    EXPECT_EQ(garbage->height(), 0);
}

TEST_F(PhotoBridgeTest, TheGameDecodesAndKeepsAPictureByName) {
    LoadGame();
    std::vector<uint8_t> png = MakePng(4, 6, Pattern);
    EXPECT_EQ(Game("PhotoGame", "KeepAndRead", {ToValue(png), Value(int32_t{31})}), "4x6");
    ASSERT_TRUE(PhotoCache::Instance()->Get(31));
    EXPECT_EQ(PhotoCache::Instance()->Get(31)->width(), 4);
    EXPECT_EQ(Game("PhotoGame", "KeepAndRead", {ToValue(std::vector<uint8_t>{}), Value(int32_t{32})}), "none");
    // The shared cache outlives the test, so the picture kept under 31 must not stay for later
    // ones.
    PhotoCache::Instance()->dicTextureCache.clear();
}

} // namespace
} // namespace garrison::testing
