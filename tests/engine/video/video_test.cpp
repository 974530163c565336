// The logo video: decoding the sample's generated movie, its placement on the screen, and playing it in the
// real frame loop, headless, with fast frames of 1/45 s.

#include "world_fixture.h"

#include "engine/content.h"
#include "engine/platform/input.h"
#include "engine/render/graphics.h"
#include "engine/video/full_screen_video.h"
#include "engine/video/video_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace garrison {
namespace {

namespace fs = std::filesystem;

// What garrison-logo-video writes: 640 × 360, 25 pictures a second for 3 seconds, the title across the middle.
constexpr int kWidth = 640, kHeight = 360, kRate = 25, kFrames = 75;
constexpr double kSeconds = 3.0;
const std::string kVideo = GARRISON_LOGO_VIDEO;

bool Bright(const uint8_t* rgba) {
    return rgba[0] > 200 && rgba[1] > 200 && rgba[2] > 200;
}

TEST(VideoDecoder, TheLogoVideoHasItsPicturesAtTheirTimes) {
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(kVideo)) << decoder.error();
    EXPECT_EQ(decoder.width(), kWidth);
    EXPECT_EQ(decoder.height(), kHeight);
    EXPECT_DOUBLE_EQ(decoder.frameRate(), kRate);
    EXPECT_NEAR(decoder.duration(), kSeconds, 1.0 / kRate);

    VideoFrame frame;
    int count = 0;
    while (decoder.Next(frame)) {
        ASSERT_EQ(frame.width, kWidth);
        ASSERT_EQ(frame.height, kHeight);
        ASSERT_EQ(frame.rgba.size(), static_cast<size_t>(kWidth) * kHeight * 4);
        EXPECT_NEAR(frame.time, static_cast<double>(count) / kRate, 1e-9) << "picture " << count;
        // The title's letters are white over the colours: the stroke of its "I" is lit, the top left corner is not.
        EXPECT_TRUE(Bright(&frame.rgba[(179 * kWidth + 346) * 4])) << "picture " << count;
        EXPECT_FALSE(Bright(&frame.rgba[(4 * kWidth + 4) * 4])) << "picture " << count;
        ++count;
    }
    EXPECT_EQ(decoder.error(), "");
    EXPECT_EQ(count, kFrames);
    EXPECT_FALSE(decoder.Next(frame)) << "the end stays the end";
}

TEST(VideoDecoder, RefusesWhatIsNoMovie) {
    fs::path dir = fs::temp_directory_path() / ("garrison-video-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "text.mp4") << "not a movie at all, just some words";
    std::ofstream(dir / "empty.mp4");
    {
        // The head of the real file: the container parses, the pictures are cut short.
        std::ifstream in(kVideo, std::ios::binary);
        std::string head(4000, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        std::ofstream(dir / "cut.mp4", std::ios::binary) << head;
    }
    for (const char* name : {"absent.mp4", "text.mp4", "empty.mp4", "cut.mp4"}) {
        VideoDecoder decoder;
        VideoFrame frame;
        bool opened = decoder.Open((dir / name).string());
        int pictures = 0;
        while (opened && decoder.Next(frame))
            ++pictures;
        EXPECT_TRUE(!opened || pictures < kFrames) << name;
        if (!opened) {
            EXPECT_NE(decoder.error(), "") << name;
            EXPECT_FALSE(decoder.isOpen()) << name;
        }
    }
    fs::remove_all(dir);
}

TEST(VideoPlacement, KeepsTheAspectRatioCentred) {
    struct Row {
        int screenWidth, screenHeight;
        VideoScaling scaling;
        Rect expected;
    };
    // The picture is 640 × 360 (16:9) throughout.
    const Row rows[] = {
        {1280, 720, VideoScaling::Fit, {0, 0, 1280, 720}},
        {1280, 720, VideoScaling::Fill, {0, 0, 1280, 720}},
        // A taller screen: bars above and below, or the sides cut off.
        {1280, 1024, VideoScaling::Fit, {0, 152, 1280, 720}},
        {1280, 1024, VideoScaling::Fill, {(1280 - 1024 * 16 / 9.0f) / 2, 0, 1024 * 16 / 9.0f, 1024}},
        // A wider screen: bars at the sides, or the top and bottom cut off.
        {1000, 400, VideoScaling::Fit, {(1000 - 400 * 16 / 9.0f) / 2, 0, 400 * 16 / 9.0f, 400}},
        {1000, 400, VideoScaling::Fill, {0, (400 - 562.5f) / 2, 1000, 562.5f}},
        // Nothing to place.
        {0, 720, VideoScaling::Fill, {}},
    };
    for (const Row& row : rows) {
        Rect got = VideoPlacement(row.screenWidth, row.screenHeight, 640, 360, row.scaling);
        SCOPED_TRACE(::testing::Message()
                     << row.screenWidth << "x" << row.screenHeight << " mode " << static_cast<int>(row.scaling));
        EXPECT_NEAR(got.x, row.expected.x, 1e-3);
        EXPECT_NEAR(got.y, row.expected.y, 1e-3);
        EXPECT_NEAR(got.width, row.expected.width, 1e-3);
        EXPECT_NEAR(got.height, row.expected.height, 1e-3);
    }
    EXPECT_EQ(VideoPlacement(640, 360, 0, 360, VideoScaling::Fit), Rect{});
}

Routine AwaitVideo(std::shared_ptr<FullScreenVideo> video, int& endedInFrame) {
    co_await WaitFor(std::move(video));
    endedInFrame = Time::frameCount();
}

class FullScreenVideoTest : public testing::WorldTest {
protected:
    // Half the picture's size, so that one screen pixel is two picture pixels.
    static constexpr int kScreenWidth = 320, kScreenHeight = 180;

    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(Graphics::Init(true, kScreenWidth, kScreenHeight));
    }
    void TearDown() override {
        if (auto video = FullScreenVideo::Current()) video->Stop();
        WorldTest::TearDown();
        Graphics::Shutdown();
    }
    static std::shared_ptr<FullScreenVideo> PlayOnClock(const std::string& path) {
        return FullScreenVideo::PlayFile(path, Color{0, 0, 1, 1}, VideoControl::CancelOnInput, VideoScaling::Fill,
                                         VideoPacing::OnClock);
    }
};

TEST_F(FullScreenVideoTest, ShowsEachPictureAtItsTimeThenEnds) {
    auto video = PlayOnClock(kVideo);
    ASSERT_EQ(video->error(), "");
    ASSERT_TRUE(video->isPlaying());
    EXPECT_EQ(FullScreenVideo::Current(), video);
    EXPECT_EQ(video->shownTime(), 0.0) << "the first picture is up at once";
    int endedInFrame = -1;
    Routines::Start(AwaitVideo(video, endedInFrame));

    // The picture shown is the last one whose time has come, counted in real time from the start.
    double start = Time::realtimeSinceStartup(), elapsed = 0;
    int frames = 0;
    while (video->isPlaying() && frames < 1000) {
        Frames(1);
        ++frames;
        elapsed = Time::realtimeSinceStartup() - start;
        if (video->isPlaying()) {
            double expected = std::min(std::floor((elapsed + 1e-6) * kRate), kFrames - 1.0) / kRate;
            ASSERT_NEAR(video->shownTime(), expected, 1e-9) << "frame " << frames;
            ASSERT_LT(elapsed, kSeconds - 1e-6) << "frame " << frames;
        }
        if (frames == 10) {
            // The picture covers the screen at half its size: the "I" of the title is lit, the corner is not.
            Color letter = Graphics::ReadPixel(173, 90);
            EXPECT_GT(std::min({letter.r, letter.g, letter.b}), 0.75f);
            Color corner = Graphics::ReadPixel(1, kScreenHeight - 2);
            EXPECT_LT(std::min({corner.r, corner.g, corner.b}), 0.75f);
        }
    }
    // It ends once the last picture (at 74/25 s) has had its 1/25 s.
    EXPECT_GE(elapsed, kSeconds - 1e-6);
    EXPECT_LT(elapsed, kSeconds + 1.5 / 45);
    EXPECT_EQ(video->decodedFrames(), kFrames);
    EXPECT_FALSE(video->cancelled());
    EXPECT_EQ(video->error(), "");
    EXPECT_EQ(FullScreenVideo::Current(), nullptr);
    Frames(1);
    EXPECT_GT(endedInFrame, 0) << "the waiting routine went on";

    // Once it has ended nothing of it is drawn: the screen is the cleared background again.
    Color after = Graphics::ReadPixel(kScreenWidth / 2, kScreenHeight / 2);
    EXPECT_LT(after.r, 0.75f);
}

TEST_F(FullScreenVideoTest, AClickATouchOrAKeyEndsIt) {
    enum class Press { Mouse, Key };
    for (Press press : {Press::Mouse, Press::Key}) {
        SCOPED_TRACE(press == Press::Mouse ? "mouse" : "key");
        auto video = PlayOnClock(kVideo);
        ASSERT_TRUE(video->isPlaying());
        Frames(5);
        ASSERT_TRUE(video->isPlaying());
        if (press == Press::Mouse)
            Input::InjectMouseButton(0, true);
        else
            Input::InjectKey(KeyCode::Space, true);
        Frames(1);
        EXPECT_FALSE(video->isPlaying());
        EXPECT_TRUE(video->cancelled());
        EXPECT_LT(video->decodedFrames(), 10);
        EXPECT_EQ(FullScreenVideo::Current(), nullptr);
        Input::Reset();
    }
}

TEST_F(FullScreenVideoTest, AMissingOrBrokenFileEndsAtOnce) {
    fs::path text = fs::temp_directory_path() / ("garrison-video-text-" + std::to_string(::getpid()) + ".mp4");
    std::ofstream(text) << "words";
    for (const std::string& path : {std::string("/nonexistent/video.mp4"), text.string()}) {
        auto video = PlayOnClock(path);
        EXPECT_FALSE(video->isPlaying()) << path;
        EXPECT_FALSE(video->keepWaiting()) << path;
        EXPECT_NE(video->error(), "") << path;
        EXPECT_EQ(FullScreenVideo::Current(), nullptr) << path;
        int endedInFrame = -1;
        Routines::Start(AwaitVideo(video, endedInFrame));
        Frames(1);
        EXPECT_GE(endedInFrame, 0) << path;
    }
    fs::remove(text);
}

TEST_F(FullScreenVideoTest, HeadlessTheStreamingAssetsVideoIsDecodedWithoutShowingIt) {
    fs::path root = fs::temp_directory_path() / ("garrison-video-content-" + std::to_string(::getpid()));
    fs::create_directories(root / "StreamingAssets");
    fs::copy_file(kVideo, root / "StreamingAssets/video.mp4", fs::copy_options::overwrite_existing);
    fs::path before = Content::Root();
    Content::SetRoot(root);
    ASSERT_TRUE(Graphics::headless());
    auto video = FullScreenVideo::Play("video.mp4", Color::Black(), VideoControl::CancelOnInput, VideoScaling::Fill);
    EXPECT_FALSE(video->isPlaying());
    EXPECT_EQ(video->decodedFrames(), kFrames);
    EXPECT_NEAR(video->shownTime(), (kFrames - 1.0) / kRate, 1e-9);
    EXPECT_EQ(video->error(), "");

    auto absent = FullScreenVideo::Play("absent.mp4", Color::Black(), VideoControl::CancelOnInput, VideoScaling::Fill);
    EXPECT_FALSE(absent->isPlaying());
    EXPECT_NE(absent->error(), "");
    Content::SetRoot(before);
    fs::remove_all(root);
}

TEST_F(FullScreenVideoTest, PlayingAnotherStopsTheFirst) {
    auto first = PlayOnClock(kVideo);
    Frames(2);
    auto second = PlayOnClock(kVideo);
    EXPECT_FALSE(first->isPlaying());
    EXPECT_TRUE(second->isPlaying());
    EXPECT_EQ(FullScreenVideo::Current(), second);
    second->Stop();
    EXPECT_FALSE(second->isPlaying());
    EXPECT_EQ(FullScreenVideo::Current(), nullptr);
}

} // namespace
} // namespace garrison
