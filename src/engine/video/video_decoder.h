#pragma once
// VideoDecoder: reads the pictures of a movie file one after another, as 8-bit RGBA at the movie's own size.
//
//     VideoDecoder decoder;
//     if (!decoder.Open(path)) Log::Warning("{}", decoder.error());
//     VideoFrame frame;
//     while (decoder.Next(frame)) Show(frame);   // frame.time: seconds from the movie's start
//     if (!decoder.error().empty()) ...          // the stream broke off; otherwise it simply ended
//
// Only the first video stream is read; sound is ignored. Pictures come in presentation order.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace garrison {

struct VideoFrame {
    int width = 0, height = 0;
    double time = 0;           // presentation time in seconds, 0 for the first picture
    std::vector<uint8_t> rgba; // width × height × 4 bytes, top row first
};

class VideoDecoder {
public:
    // Pictures larger than this on a side are refused.
    static constexpr int kMaxSide = 8192;

    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Opens a file and its first video stream; false, with error() saying why, when the file is missing, not a
    // movie, or has no video stream that can be decoded.
    bool Open(const std::string& path);
    bool isOpen() const;

    int width() const;
    int height() const;
    // The pictures a second as the file declares them (0 when it does not), and its length in seconds (0 when
    // unknown).
    double frameRate() const;
    double duration() const;

    // Decodes the next picture into `frame`, reusing its buffer. False at the end of the movie, and when the
    // stream cannot be read on (error() is then set).
    bool Next(VideoFrame& frame);

    const std::string& error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace garrison
