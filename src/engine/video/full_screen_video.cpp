/*
 * Plays one movie over the whole screen, with its pictures paced by the real clock. PlayFile opens
 * the file and stores the playback in CurrentVideo; from then on two frame hooks reach it through
 * that pointer, one advancing it in the input phase and one drawing it. Advance decodes what is
 * due and uploads the newest picture, which Draw lays over the background. Finish ends a playback
 * on the clock and empties the shared pointer. With VideoPacing::AtOnce the movie is decoded
 * inside PlayFile and never becomes current.
 */
#include "engine/video/full_screen_video.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/render/graphics.h"
#include "engine/render/texture.h"
#include "engine/time.h"
#include "engine/video/video_decoder.h"

#include <algorithm>

namespace garrison {

namespace {

// A picture whose time is within this of the clock is due: frame times summed up lose the last digits.
constexpr double kClockSlack = 1e-6;

// Above the scene, the interface and the debug shapes.
constexpr SortKey kVideoKey{.pass = SortKey::kDebugPass + 1000};

// Never destroyed: a video still playing at exit must not reach the drawing layer after it is gone.
std::shared_ptr<FullScreenVideo>& CurrentVideo() {
    static auto* current = new std::shared_ptr<FullScreenVideo>();
    return *current;
}

bool PointerOrKeyWentDown() {
    if (Input::anyKeyDown()) return true;
    for (int i = 0; i < Input::touchCount(); ++i)
        if (Input::GetTouch(i).phase == TouchPhase::Began) return true;
    return false;
}

} // namespace

// The decoder and its two picture buffers. Advance swaps `next` and `shown` instead of copying, so
// both pixel buffers are used again. While hasNext is set, `next` holds a picture that waits for
// its time.
struct FullScreenVideo::Playback {
    VideoDecoder decoder;
    VideoFrame next;  // decoded, not yet due
    VideoFrame shown; // on the screen
    bool hasNext = false;
    double frameSeconds = 0; // how long the last picture stays
    Texture2D texture;
    bool hasPicture = false;
};

// Scales both sides by one factor and centres the result. For a 1440x1080 picture on a 1920x1080
// screen the ratios are 1.333 across and 1 up: Fit takes 1 and gives 1440x1080 at x = 240, Fill
// takes 1.333 and gives 1920x1440 at y = -180. A side of zero or less gives an empty rectangle,
// which also keeps the divisions from a zero divisor.
Rect VideoPlacement(int screenWidth, int screenHeight, int pictureWidth, int pictureHeight, VideoScaling scaling) {
    if (screenWidth <= 0 || screenHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {};
    float across = static_cast<float>(screenWidth) / static_cast<float>(pictureWidth);
    float up = static_cast<float>(screenHeight) / static_cast<float>(pictureHeight);
    float scale = scaling == VideoScaling::Fit ? std::min(across, up) : std::max(across, up);
    float width = static_cast<float>(pictureWidth) * scale, height = static_cast<float>(pictureHeight) * scale;
    return {(static_cast<float>(screenWidth) - width) / 2, (static_cast<float>(screenHeight) - height) / 2, width,
            height};
}

std::shared_ptr<FullScreenVideo> FullScreenVideo::Play(const std::string& relativePath, Color background,
                                                       VideoControl control, VideoScaling scaling) {
    bool shown = Graphics::initialized() && !Graphics::headless();
    return PlayFile(Application::streamingAssetsPath() + "/" + relativePath, background, control, scaling,
                    shown ? VideoPacing::OnClock : VideoPacing::AtOnce);
}

std::shared_ptr<FullScreenVideo> FullScreenVideo::PlayFile(const std::string& path, Color background,
                                                           VideoControl control, VideoScaling scaling,
                                                           VideoPacing pacing) {
    // Registered once, on the first call. The hooks look up the current video each time they run,
    // so they need no removal when a playback ends. Their local shared_ptr keeps the video alive
    // while Advance runs, even if Finish drops the shared one.
    static const bool hooked = [] {
        Engine::AddHook(FramePhase::Input, [] {
            if (auto video = CurrentVideo()) video->Advance();
        });
        Graphics::AddDrawPass([] {
            if (auto video = CurrentVideo()) video->Draw();
        });
        return true;
    }();
    (void)hooked;
    // The earlier video stops before the new file is opened, so it ends even when that file turns
    // out to be unplayable.
    if (auto playing = CurrentVideo()) playing->Stop();

    std::shared_ptr<FullScreenVideo> video(new FullScreenVideo());
    video->playback_ = std::make_unique<Playback>();
    video->background_ = background;
    video->control_ = control;
    video->scaling_ = scaling;
    Playback& p = *video->playback_;
    // On failure playing_ is still false, so a routine waiting for the returned video goes on at
    // once and can read error().
    if (!p.decoder.Open(path)) {
        video->error_ = p.decoder.error();
        Log::Warning("{}", video->error_);
        return video;
    }
    video->width_ = p.decoder.width();
    video->height_ = p.decoder.height();
    double rate = p.decoder.frameRate();
    // 25 pictures a second give 0.04 s. An unknown rate gives 0, and the last picture then has no
    // time of its own beyond its start.
    p.frameSeconds = rate > 0 ? 1.0 / rate : 0;

    if (pacing == VideoPacing::AtOnce) {
        VideoFrame frame;
        while (p.decoder.Next(frame)) {
            ++video->decoded_;
            video->shownTime_ = frame.time;
        }
        video->error_ = p.decoder.error();
        if (!video->error_.empty()) Log::Warning("{}", video->error_);
        // shownTime_ is -1 when no picture was decoded, hence the max. With 50 pictures at 25 a
        // second the last one starts at 1.96 s and the length logged is 2.00 s.
        Log::Info("video: {} decoded without showing it: {} pictures of {}x{}, {:.2f} s", path, video->decoded_,
                  video->width_, video->height_, std::max(0.0, video->shownTime_) + p.frameSeconds);
        return video;
    }
    video->playing_ = true;
    video->startTime_ = Time::realtimeSinceStartup();
    video->startFrame_ = Time::frameCount();
    // Must come before Advance: if that call already finishes the playback, Finish clears this
    // pointer. Set afterwards, it would keep a finished video current.
    CurrentVideo() = video;
    // The first picture is due now, so it is drawn in this frame already.
    video->Advance();
    return video;
}

std::shared_ptr<FullScreenVideo> FullScreenVideo::Current() {
    return CurrentVideo();
}

FullScreenVideo::~FullScreenVideo() = default;

void FullScreenVideo::Stop() {
    Finish();
}

// The comparison matters when Stop is called on a video that another has replaced: it must not
// clear its successor.
void FullScreenVideo::Finish() {
    playing_ = false;
    if (CurrentVideo().get() == this) CurrentVideo().reset(); // may drop the last reference: nothing after this
}

// Input of a frame after the start cancels; otherwise every picture that is due is decoded, and the latest one
// is shown.
void FullScreenVideo::Advance() {
    if (!playing_) return;
    Playback& p = *playback_;
    // PlayFile calls Advance in the starting frame, so without the frame test the click that
    // started the video would also cancel it.
    if (control_ == VideoControl::CancelOnInput && Time::frameCount() > startFrame_ && PointerOrKeyWentDown()) {
        cancelled_ = true;
        Finish();
        return;
    }
    double elapsed = Time::realtimeSinceStartup() - startTime_;
    bool changed = false;
    // Takes pictures until one lies in the future or the decoder has no more. At 25 a second and
    // 0.10 s elapsed, those of 0.04 and 0.08 are passed through and the one of 0.12 stays in
    // `next` for a later frame.
    for (;;) {
        if (!p.hasNext) {
            if (!p.decoder.Next(p.next)) break;
            p.hasNext = true;
            ++decoded_;
        }
        if (p.next.time > elapsed + kClockSlack) break;
        // Pictures overtaken by a later one within the same frame are never uploaded.
        std::swap(p.shown, p.next);
        p.hasNext = false;
        shownTime_ = p.shown.time;
        changed = true;
    }
    // One upload a frame at most, however many pictures were due. If it fails, Draw shows the
    // background alone.
    if (changed) p.hasPicture = p.texture.SetTopDownRgba(p.shown.width, p.shown.height, p.shown.rgba);
    // A picture still waiting means the movie goes on; past this line the decoder has run out, by
    // error or at the end.
    if (p.hasNext) return;
    if (!p.decoder.error().empty()) {
        error_ = p.decoder.error();
        Log::Warning("{}", error_);
        Finish();
    } else if (elapsed + kClockSlack >= std::max(0.0, shownTime_) + p.frameSeconds) {
        // The last picture has had its full time: one that starts at 1.96 s and stays 0.04 s ends
        // the playback at 2.00 s.
        Finish();
    }
}

void FullScreenVideo::Draw() const {
    if (!playing_) return;
    int screenWidth = Graphics::width(), screenHeight = Graphics::height();
    Rect screen{0, 0, static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
    Graphics::FillRect(screen, background_, kVideoKey);
    if (!playback_->hasPicture) return;
    const Texture2D& picture = playback_->texture;
    Rect at = VideoPlacement(screenWidth, screenHeight, picture.width(), picture.height(), scaling_);
    Vertex quad[4] = {
        Vertex::Make({at.x, at.y}, Color::White(), {0, 0}),
        Vertex::Make({at.xMax(), at.y}, Color::White(), {1, 0}),
        Vertex::Make({at.xMax(), at.yMax()}, Color::White(), {1, 1}),
        Vertex::Make({at.x, at.yMax()}, Color::White(), {0, 1}),
    };
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SortKey above = kVideoKey;
    // One order above the background fill, which shares the rest of the key, so the picture is
    // drawn over it.
    ++above.order;
    Graphics::DrawMesh(quad, kIndices, &picture, &screen, above, BlendMode::Opaque);
}

} // namespace garrison
