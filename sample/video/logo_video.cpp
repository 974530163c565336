// garrison-logo-video OUT: writes the sample's logo video, the title over slowly moving colours, as MPEG-4 video
// in an MP4 file. The pictures are computed, and the file is the same on every run.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Each picture is computed pixel by pixel from its frame number, encoded, and its packets muxed
// before the next one is drawn. DrawFrame asks Background for a colour, lets TitleAt replace it
// with near-white, and converts the result to YUV. The main function sets up muxer, encoder and
// stream, then alternates between sending a frame and letting WritePackets empty the encoder. One
// picture and one packet are reused throughout. The order matters: encoder opened, parameters
// copied to the stream, header, frames, drain, trailer, close.
constexpr int kWidth = 640, kHeight = 360, kFramesPerSecond = 25, kSeconds = 3;
constexpr int kFrames = kFramesPerSecond * kSeconds;
constexpr std::string_view kTitle = "GARRISON";
constexpr int kGlyphScale = 9; // screen pixels a glyph pixel

// 5 × 7 glyphs of the title's letters, a row a string, '#' lit.
struct Glyph {
    char letter;
    // Rows are indexed by column without a length check, so each needs five characters.
    std::array<std::string_view, 7> rows;
};
constexpr Glyph kGlyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ### "}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
};

// Returns null for a letter without a glyph, which TitleAt shows as a blank.
const Glyph* FindGlyph(char letter) {
    for (const Glyph& g : kGlyphs)
        if (g.letter == letter) return &g;
    return nullptr;
}

// Whether the title covers picture pixel (x, y), y from the top.
bool TitleAt(int x, int y) {
    // Five glyph columns plus one blank column, 54 pixels. The blank after the last letter is not
    // counted, so the eight letters take 8 * 54 - 9 = 423 pixels, starting at x = 108 and y = 148.
    constexpr int advance = 6 * kGlyphScale;
    constexpr int titleWidth = static_cast<int>(kTitle.size()) * advance - kGlyphScale;
    constexpr int left = (kWidth - titleWidth) / 2, top = (kHeight - 7 * kGlyphScale) / 2;
    if (x < left || y < top || x >= left + titleWidth || y >= top + 7 * kGlyphScale) return false;
    // For x = 170 the offset is 62, so letter 1 and column 8 / 9 = 0. The bounds check above keeps
    // the letter index within the title.
    int letter = (x - left) / advance, column = (x - left) % advance / kGlyphScale, row = (y - top) / kGlyphScale;
    const Glyph* glyph = FindGlyph(kTitle[letter]);
    // Column 5 is the gap between letters and must be ruled out before the row is indexed.
    return glyph != nullptr && column < 5 && glyph->rows[row][column] == '#';
}

// The background: bands of colour that drift to the right and darken towards the edges.
void Background(int x, int y, int frame, float rgb[3]) {
    // The phase counts whole colour cycles: two across the width, plus one and a half over the
    // whole clip.
    float phase = static_cast<float>(x) / kWidth * 2.0f + static_cast<float>(frame) / kFrames * 1.5f;
    float shade = 1.0f - 0.5f * std::fabs(static_cast<float>(y) / kHeight - 0.5f);
    // The three channels run a third of a cycle apart. Each stays between about 0.075 and 0.6, so
    // the title at 0.95 stands out everywhere.
    for (int c = 0; c < 3; ++c)
        rgb[c] = shade * (0.35f + 0.25f * std::sin(6.2831853f * (phase + static_cast<float>(c) / 3.0f)));
}

// Maps 0..1 to 0..255 with rounding; values outside are clamped first, so the cast cannot wrap.
uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f));
}

// Fills a YUV 4:2:0 picture (BT.601, studio range) for one frame.
void DrawFrame(AVFrame* picture, int frame) {
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            float rgb[3];
            Background(x, y, frame, rgb);
            if (TitleAt(x, y)) rgb[0] = rgb[1] = rgb[2] = 0.95f;
            float luma = 0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2];
            // Rows are linesize bytes apart, which may exceed the width because of padding. Title
            // pixels get 16 + 219 * 0.95, stored as 224.
            picture->data[0][y * picture->linesize[0] + x] = Byte((16.0f + 219.0f * luma) / 255.0f);
            // Chroma has half the resolution both ways; the top left pixel of each 2 × 2 block
            // stands for all four. Grey gives u = v = 0, stored as 128.
            if (x % 2 == 0 && y % 2 == 0) {
                float u = (rgb[2] - luma) * 0.564f, v = (rgb[0] - luma) * 0.713f;
                picture->data[1][y / 2 * picture->linesize[1] + x / 2] = Byte((128.0f + 224.0f * u) / 255.0f);
                picture->data[2][y / 2 * picture->linesize[2] + x / 2] = Byte((128.0f + 224.0f * v) / 255.0f);
            }
        }
    }
}

// A code of 0 means there is no library error to describe. The result is the exit status, so
// callers can return it directly.
int Fail(const std::string& what, int code = 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (code != 0) av_strerror(code, text, sizeof text);
    std::fprintf(stderr, "garrison-logo-video: %s%s%s\n", what.c_str(), code != 0 ? ": " : "", text);
    return 1;
}

// Hands the packets the encoder has ready to the file.
int WritePackets(AVCodecContext* encoder, AVFormatContext* file, AVStream* stream, AVPacket* packet) {
    for (;;) {
        int got = avcodec_receive_packet(encoder, packet);
        // EAGAIN means the encoder wants another frame, EOF that it is fully drained; both end
        // this round normally.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return 0;
        if (got < 0) return got;
        // Encoder timestamps count 1/25 seconds, but the muxer may choose another stream time base
        // when the header is written. With 1/12800, for example, timestamp 1 becomes 512.
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // The call takes over the packet's data and leaves the packet blank, ready for the next
        // receive.
        if (int written = av_interleaved_write_frame(file, packet); written < 0) return written;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: garrison-logo-video OUT.mp4\n");
        return 2;
    }
    const char* out = argv[1];
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (codec == nullptr) return Fail("this libavcodec has no MPEG-4 encoder");

    AVFormatContext* file = nullptr;
    if (int made = avformat_alloc_output_context2(&file, nullptr, "mp4", out); made < 0 || file == nullptr)
        return Fail("cannot make an MP4 file", made);
    // Together with the encoder's flag below, this keeps library version strings out of the
    // output.
    file->flags |= AVFMT_FLAG_BITEXACT;
    AVStream* stream = avformat_new_stream(file, nullptr);
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->width = kWidth;
    encoder->height = kHeight;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = {1, kFramesPerSecond};
    encoder->framerate = {kFramesPerSecond, 1};
    encoder->gop_size = kFramesPerSecond;
    encoder->bit_rate = 1'500'000;
    encoder->flags |= AV_CODEC_FLAG_BITEXACT;
    // Must be set before the encoder is opened: the codec headers then go into extradata, which
    // the parameter copy below passes to the stream.
    if (file->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int opened = avcodec_open2(encoder, codec, nullptr); opened < 0)
        return Fail("cannot start the encoder", opened);
    avcodec_parameters_from_context(stream->codecpar, encoder);
    stream->time_base = encoder->time_base;
    stream->avg_frame_rate = encoder->framerate;

    if (int opened = avio_open(&file->pb, out, AVIO_FLAG_WRITE); opened < 0)
        return Fail(std::string("cannot write ") + out, opened);
    if (int header = avformat_write_header(file, nullptr); header < 0) return Fail("cannot write the header", header);

    AVFrame* picture = av_frame_alloc();
    picture->format = encoder->pix_fmt;
    picture->width = kWidth;
    picture->height = kHeight;
    av_frame_get_buffer(picture, 0);
    AVPacket* packet = av_packet_alloc();
    for (int frame = 0; frame < kFrames; ++frame) {
        // The encoder may still hold a reference to the previous picture's buffer; drawing into it
        // unchecked could alter a frame not yet encoded.
        av_frame_make_writable(picture);
        DrawFrame(picture, frame);
        // In units of the encoder's time base, so frame 50 is shown at 2 seconds.
        picture->pts = frame;
        if (int sent = avcodec_send_frame(encoder, picture); sent < 0) return Fail("cannot encode", sent);
        if (int written = WritePackets(encoder, file, stream, packet); written < 0)
            return Fail("cannot write", written);
    }
    // A null frame starts draining; without it, packets still held in the encoder would be missing
    // from the end.
    avcodec_send_frame(encoder, nullptr);
    if (int written = WritePackets(encoder, file, stream, packet); written < 0) return Fail("cannot write", written);
    // Completes the MP4 index, so it must follow the last packet and precede closing the output.
    if (int trailer = av_write_trailer(file); trailer < 0) return Fail("cannot finish the file", trailer);

    av_packet_free(&packet);
    av_frame_free(&picture);
    avcodec_free_context(&encoder);
    avio_closep(&file->pb);
    avformat_free_context(file);
    return 0;
}
