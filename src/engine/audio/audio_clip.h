#pragma once
// AudioClip: one decoded sound, loaded from WAV or Ogg Vorbis bytes (a resource loader for "wav" and "ogg"
// files is registered at start-up, so Resources and bundles load them).
//
// Its length comes from the file's own header, so it is the same whether a sound device is open or not. The
// samples for the mixer are decoded when the device is open, at load or at the first play after it opens.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace garrison {

// Bytes that are not a sound this engine can play.
class AudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AudioClip {
public:
    AudioClip() = default;
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Decodes a WAV or Ogg Vorbis file; throws AudioError when the bytes are neither or are damaged.
    static std::shared_ptr<AudioClip> Decode(std::span<const uint8_t> bytes, std::string name);

    std::string name;
    float length() const { return length_; } // seconds
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    int64_t samples() const { return samples_; } // per channel

    // The mixer's samples, decoding them now if the device is open; null without a device.
    void* MixerChunk();

private:
    float length_ = 0;
    int frequency_ = 0;
    int channels_ = 0;
    int64_t samples_ = 0;
    std::vector<uint8_t> encoded_; // kept until the mixer has decoded it
    void* chunk_ = nullptr;
    uint64_t chunkDevice_ = 0; // the device opening the chunk was made for
};

} // namespace garrison
