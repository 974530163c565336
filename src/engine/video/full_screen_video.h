#pragma once
// FullScreenVideo: a movie played over the whole screen, for the logo at start-up. A routine waits for it:
//
//     auto video = FullScreenVideo::Play("video.mp4", Color::Black(), VideoControl::CancelOnInput,
//                                        VideoScaling::Fill);
//     co_await WaitFor(video);
//
// The path is relative to the streaming assets. Each picture is shown from its presentation time on, counted in
// real (unscaled) time from the call, over the background colour and above everything else on the screen; the
// playback ends after the last picture's time, when the file cannot be played (at once, with error() set), when
// Stop is called, or, with CancelOnInput, at a touch, a click or a key press in a later frame. One video plays at
// a time: playing another stops the first.
//
// Headless the movie is decoded from start to end inside Play, without showing anything, and the playback ends
// there: a headless run checks the file yet loses no frames to it (VideoPacing::AtOnce).

#include "engine/math.h"
#include "engine/routine.h"

#include <memory>
#include <string>

namespace garrison {

// What the player may do while the video plays. The value is the coded mode the game passes.
enum class VideoControl { CancelOnInput = 2 };

// How the picture is sized to the screen, keeping its aspect ratio. The values are the coded modes the game
// passes: Fit shows the whole picture with bars of background where the shapes differ, Fill covers the whole
// screen and cuts what overflows.
enum class VideoScaling { Fit = 1, Fill = 2 };

// AtOnce decodes the whole movie inside Play without showing it; OnClock shows each picture at its time.
enum class VideoPacing { OnClock, AtOnce };

// The screen rectangle the picture is drawn into (screen pixels, origin at the lower left), centred.
Rect VideoPlacement(int screenWidth, int screenHeight, int pictureWidth, int pictureHeight, VideoScaling scaling);

class FullScreenVideo : public Waitable {
public:
    // Plays a file of the streaming assets; headless with VideoPacing::AtOnce, otherwise on the clock.
    static std::shared_ptr<FullScreenVideo> Play(const std::string& relativePath, Color background,
                                                 VideoControl control, VideoScaling scaling);
    // The same for any file path, with the pacing given.
    static std::shared_ptr<FullScreenVideo> PlayFile(const std::string& path, Color background, VideoControl control,
                                                     VideoScaling scaling, VideoPacing pacing);
    // The video playing now, or null.
    static std::shared_ptr<FullScreenVideo> Current();

    bool keepWaiting() const override { return playing_; }
    bool isPlaying() const { return playing_; }
    // Ends the playback; what is on the screen goes with it.
    void Stop();

    // Pictures decoded so far, and the presentation time of the one shown last (-1 before the first).
    int decodedFrames() const { return decoded_; }
    double shownTime() const { return shownTime_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool cancelled() const { return cancelled_; }
    // Why the file could not be played to its end; empty otherwise.
    const std::string& error() const { return error_; }

    ~FullScreenVideo() override;

    // Internal: the frame hooks drive the current video.
    struct Playback;

private:
    FullScreenVideo() = default;
    void Advance();
    void Draw() const;
    void Finish();

    std::unique_ptr<Playback> playback_;
    Color background_;
    VideoControl control_ = VideoControl::CancelOnInput;
    VideoScaling scaling_ = VideoScaling::Fill;
    double startTime_ = 0;
    int startFrame_ = 0;
    int decoded_ = 0;
    double shownTime_ = -1;
    int width_ = 0, height_ = 0;
    bool playing_ = false;
    bool cancelled_ = false;
    std::string error_;
};

} // namespace garrison
