/*
 * Turns a movie file into a sequence of RGBA pictures with FFmpeg. Open finds the video stream and
 * prepares its codec; each Next then lets Receive feed packets until a picture comes out, and
 * Convert turn it into RGBA with a time in seconds. The end of the movie and any failure both set
 * `ended`, after which Next keeps answering false; `error` tells the two apart.
 */
#include "engine/video/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <fmt/format.h>

namespace garrison {

namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace

// Owns the FFmpeg objects of one movie. Pointers stay null until Open reaches them, and the free
// functions accept null, so an Open that gave up halfway is cleaned up by the same destructor.
struct VideoDecoder::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* picture = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    double timeBase = 0; // seconds a timestamp unit
    // The first timestamp met; it is subtracted from the later ones, so a stream that starts at an
    // offset still counts from 0.
    int64_t firstPts = AV_NOPTS_VALUE;
    bool draining = false; // the file is read to its end; the codec hands out what it still holds
    bool ended = false;
    std::string error;

    ~Impl() {
        sws_freeContext(scaler);
        av_frame_free(&picture);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // Returns false so that callers can record the error and leave in one statement.
    bool Fail(std::string why) {
        error = std::move(why);
        ended = true;
        return false;
    }

    // Feeds packets of our stream to the codec until it hands out a picture.
    bool Receive() {
        // The codec is asked first, since one packet may yield several pictures or none; a packet
        // is read only when it answers EAGAIN.
        for (;;) {
            int got = avcodec_receive_frame(codec, picture);
            if (got == 0) return true;
            if (got == AVERROR_EOF) return false;
            if (got != AVERROR(EAGAIN)) return Fail(fmt::format("video: cannot decode: {}", AvError(got)));
            if (draining) return false;
            int read = av_read_frame(format, packet);
            if (read == AVERROR_EOF) {
                draining = true;
                // A null packet tells the codec that no more input comes. It then releases the
                // pictures it held back for reordering, which would otherwise be missing from the
                // end of the movie.
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (read < 0) return Fail(fmt::format("video: cannot read: {}", AvError(read)));
            if (packet->stream_index == stream) {
                int sent = avcodec_send_packet(codec, packet);
                // AVERROR_INVALIDDATA marks a damaged packet: it is passed over and decoding goes
                // on with the next one.
                if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
                    av_packet_unref(packet);
                    return Fail(fmt::format("video: cannot decode: {}", AvError(sent)));
                }
            }
            // Each packet read holds a reference that must be released before the next read,
            // including packets of other streams.
            av_packet_unref(packet);
        }
    }

    // False, with the error set, for a picture that cannot be shown: the stream may change its size or format
    // midway, past what the header promised.
    bool Convert(VideoFrame& frame) {
        int w = picture->width, h = picture->height;
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
            return Fail(fmt::format("video: a picture of {}x{} in the stream", w, h));
        // Source and target have the same size, so just the pixel format changes. The context is
        // reused while size and format stay the same, and replaced when the stream changes them.
        scaler = sws_getCachedContext(scaler, w, h, static_cast<AVPixelFormat>(picture->format), w, h, AV_PIX_FMT_RGBA,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (scaler == nullptr) return Fail("video: cannot convert the pictures of the stream");
        frame.width = w;
        frame.height = h;
        // The cast makes the product a size_t. At the largest size, 8192x8192, it comes to
        // 268,435,456 bytes.
        frame.rgba.resize(static_cast<size_t>(w) * h * 4);
        uint8_t* planes[4] = {frame.rgba.data(), nullptr, nullptr, nullptr};
        int strides[4] = {w * 4, 0, 0, 0};
        sws_scale(scaler, picture->data, picture->linesize, 0, h, planes, strides);

        int64_t pts = picture->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) pts = picture->pts;
        if (pts != AV_NOPTS_VALUE && firstPts == AV_NOPTS_VALUE) firstPts = pts;
        // With a time base of 1/12800 and a first timestamp of 1024, a picture stamped 1536 gets
        // 512 / 12800 = 0.04 s.
        frame.time = pts == AV_NOPTS_VALUE ? frame.time : static_cast<double>(pts - firstPts) * timeBase;
        return true;
    }
};

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Open(const std::string& path) {
    // The libraries' own chatter on standard error would drown the log; their errors reach it through error().
    static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)quiet;
    // A new Impl for every call: opening another file frees the earlier movie and forgets its
    // error and end.
    impl_ = std::make_unique<Impl>();
    Impl& d = *impl_;
    int opened = avformat_open_input(&d.format, path.c_str(), nullptr, nullptr);
    if (opened < 0) {
        // The library frees the context itself when opening fails, so the destructor must find
        // null here.
        d.format = nullptr;
        return d.Fail(fmt::format("video: cannot open {}: {}", path, AvError(opened)));
    }
    if (int found = avformat_find_stream_info(d.format, nullptr); found < 0)
        return d.Fail(fmt::format("video: cannot read {}: {}", path, AvError(found)));
    const AVCodec* codec = nullptr;
    d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (d.stream < 0 || codec == nullptr) return d.Fail(fmt::format("video: {} holds no video to decode", path));
    AVStream* stream = d.format->streams[d.stream];
    const AVCodecParameters* par = stream->codecpar;
    // The size in the header is checked before a codec is set up; Convert checks the size of every
    // picture again.
    if (par->width <= 0 || par->height <= 0 || par->width > kMaxSide || par->height > kMaxSide)
        return d.Fail(fmt::format("video: {} has a picture size of {}x{}", path, par->width, par->height));
    d.codec = avcodec_alloc_context3(codec);
    d.packet = av_packet_alloc();
    d.picture = av_frame_alloc();
    if (d.codec == nullptr || d.packet == nullptr || d.picture == nullptr) return d.Fail("video: out of memory");
    avcodec_parameters_to_context(d.codec, par);
    if (int ready = avcodec_open2(d.codec, codec, nullptr); ready < 0)
        return d.Fail(fmt::format("video: cannot decode {}: {}", path, AvError(ready)));
    d.timeBase = av_q2d(stream->time_base);
    return true;
}

bool VideoDecoder::isOpen() const {
    // The codec context exists before avcodec_open2 has succeeded, so the error has to be tested
    // too. A plain end of the movie leaves the decoder open, while an error turns width, height,
    // rate and duration to 0.
    return impl_ && impl_->codec != nullptr && impl_->error.empty();
}

int VideoDecoder::width() const {
    return isOpen() ? impl_->codec->width : 0;
}

int VideoDecoder::height() const {
    return isOpen() ? impl_->codec->height : 0;
}

double VideoDecoder::frameRate() const {
    if (!isOpen()) return 0;
    AVRational rate = impl_->format->streams[impl_->stream]->avg_frame_rate;
    // A denominator of 0 means the rate is unknown. 30000/1001 gives about 29.97.
    return rate.den != 0 ? av_q2d(rate) : 0;
}

double VideoDecoder::duration() const {
    if (!isOpen()) return 0;
    const AVStream* stream = impl_->format->streams[impl_->stream];
    // The stream's own length counts in its time base; the container's, used as a fallback, counts
    // in microseconds, so 2,500,000 is 2.5 s.
    if (stream->duration != AV_NOPTS_VALUE) return static_cast<double>(stream->duration) * impl_->timeBase;
    if (impl_->format->duration != AV_NOPTS_VALUE) return static_cast<double>(impl_->format->duration) / AV_TIME_BASE;
    return 0;
}

bool VideoDecoder::Next(VideoFrame& frame) {
    if (!impl_ || impl_->ended || impl_->codec == nullptr) return false;
    if (!impl_->Receive()) {
        impl_->ended = true;
        return false;
    }
    bool converted = impl_->Convert(frame);
    // Convert has copied the pixels into `frame`, so the codec's picture is released whether or
    // not it succeeded.
    av_frame_unref(impl_->picture);
    return converted;
}

const std::string& VideoDecoder::error() const {
    // Gives a decoder that was never opened something to return a reference to.
    static const std::string none;
    return impl_ ? impl_->error : none;
}

} // namespace garrison
