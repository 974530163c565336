/*
 * Turns WAV or Ogg Vorbis bytes into a clip in two separate steps. Decode recognises the container
 * by its signature and works out rate, channels and sample count without a sound device, then
 * keeps a copy of the encoded bytes. MixerChunk turns that copy into mixer samples once a device
 * is open, and does so again when the device generation has changed. A loader registered during
 * static initialisation sends "wav" and "ogg" resources through Decode.
 */
#include "engine/audio/audio_clip.h"

#include "engine/audio/audio.h"
#include "engine/platform/resources.h"
#include "engine/reflect.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>
#include <filesystem>

namespace garrison {

namespace {

// The size is tested before memcmp, so input shorter than the text gives false instead of a read
// past the end.
bool StartsWith(std::span<const uint8_t> bytes, size_t at, const char* text) {
    size_t n = std::strlen(text);
    return bytes.size() >= at + n && std::memcmp(bytes.data() + at, text, n) == 0;
}

// Puts the lowest byte first whatever the host's byte order: 44 AC 00 00 gives 44100. There is no
// bounds check, so the caller must know that four bytes are there.
uint32_t ReadLE32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

uint64_t ReadLE64(std::span<const uint8_t> b, size_t at) {
    return uint64_t(ReadLE32(b, at)) | uint64_t(ReadLE32(b, at + 4)) << 32;
}

struct Format {
    int frequency = 0;
    int channels = 0;
    int64_t samples = 0;
};

// SDL decodes WAV (PCM, ADPCM, float) without a device; the sample count follows from the decoded size.
Format ReadWav(std::span<const uint8_t> bytes) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 size = 0;
    if (rw == nullptr || SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &size) == nullptr)
        throw AudioError(std::string("damaged WAV file: ") + SDL_GetError());
    SDL_FreeWAV(buffer);
    // One sample on every channel: 16-bit stereo gives 16 / 8 * 2 = 4 bytes, so 400 decoded bytes
    // are 100 samples per channel.
    int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    if (spec.freq <= 0 || frameBytes <= 0) throw AudioError("WAV file without a sample format");
    return {spec.freq, spec.channels, static_cast<int64_t>(size / static_cast<Uint32>(frameBytes))};
}

// Ogg Vorbis: the rate and channels are in the identification header of the first page, the length is the
// granule position (samples per channel) of the stream's last page.
Format ReadOggVorbis(std::span<const uint8_t> bytes) {
    constexpr size_t kPageHeader = 27;
    Format format;
    uint32_t serial = 0;
    int64_t lastGranule = -1;
    size_t at = 0;
    bool first = true;
    // Each page is a 27-byte header, a table of segment sizes and a body as long as their sum. A
    // page cut short ends the walk, and the length found so far stands.
    while (at + kPageHeader <= bytes.size() && StartsWith(bytes, at, "OggS")) {
        size_t segments = bytes[at + 26];
        if (at + kPageHeader + segments > bytes.size()) break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += bytes[at + kPageHeader + i];
        size_t data = at + kPageHeader + segments;
        if (data + body > bytes.size()) break;
        uint32_t pageSerial = ReadLE32(bytes, at + 14);
        auto granule = static_cast<int64_t>(ReadLE64(bytes, at + 6));
        if (first) {
            // 1 "vorbis", version (4 bytes), channels (1), rate (4).
            if (body < 16 || !StartsWith(bytes, data, "\x01vorbis")) throw AudioError("Ogg file without Vorbis");
            format.channels = bytes[data + 11];
            format.frequency = static_cast<int>(ReadLE32(bytes, data + 12));
            serial = pageSerial;
            first = false;
        } else if (pageSerial == serial && granule >= 0) {
            // A granule of -1 marks a page on which no packet ends, and another serial number
            // means another stream, so neither may set the length.
            lastGranule = granule;
        }
        at = data + body;
    }
    if (first || format.frequency <= 0 || format.channels <= 0) throw AudioError("damaged Ogg Vorbis file");
    format.samples = lastGranule > 0 ? lastGranule : 0;
    return format;
}

} // namespace

AudioClip::~AudioClip() {
    if (chunk_ != nullptr) Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk_));
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const uint8_t> bytes, std::string name) {
    Format format;
    if (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WAVE"))
        format = ReadWav(bytes);
    else if (StartsWith(bytes, 0, "OggS"))
        format = ReadOggVorbis(bytes);
    else
        throw AudioError("not a WAV or Ogg Vorbis file");
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->frequency_ = format.frequency;
    clip->channels_ = format.channels;
    clip->samples_ = format.samples;
    // Both readers reject a rate of 0 or less, so the division is defined: 22050 samples at 44100
    // give 0.5 seconds.
    clip->length_ = static_cast<float>(static_cast<double>(format.samples) / format.frequency);
    clip->encoded_.assign(bytes.begin(), bytes.end());
    if (Audio::IsOpen()) clip->MixerChunk();
    return clip;
}

void* AudioClip::MixerChunk() {
    if (!Audio::IsOpen()) return nullptr;
    if (chunk_ != nullptr && chunkDevice_ == Audio::DeviceGeneration()) return chunk_;
    if (chunk_ != nullptr) Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk_));
    chunk_ = nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(encoded_.data(), static_cast<int>(encoded_.size()));
    if (rw != nullptr) chunk_ = Mix_LoadWAV_RW(rw, 1);
    // Noted even when loading failed, but a null chunk never passes the test above, so the next
    // call tries again.
    chunkDevice_ = Audio::DeviceGeneration();
    return chunk_;
}

[[maybe_unused]] static const bool kAudioClipLoader = [] {
    Resources::RegisterLoader(ClassType<AudioClip>(), {"wav", "ogg"},
                              [](std::span<const uint8_t> bytes, const std::string& path) {
                                  // The clip is named after the file without folder or extension:
                                  // "sounds/hit.ogg" becomes "hit".
                                  return ToValue(AudioClip::Decode(bytes, std::filesystem::path(path).stem().string()));
                              });
    return true;
}();

GARRISON_REFLECT(AudioClip) {
    r.Field("name", &AudioClip::name).NotStored();
    r.Property("length", &AudioClip::length);
    r.Property("frequency", &AudioClip::frequency);
    r.Property("channels", &AudioClip::channels);
    r.Property("samples", &AudioClip::samples);
}

} // namespace garrison
