/*
 * Keeps each source's playback on a clock of its own and mirrors it to mixer channels. Play and
 * PlayOneShot start a voice, a channel number with a token, and enlist the source; one Idle hook
 * then lets StepAll advance the enlisted sources, refresh their volumes and halt voices whose time
 * is up. The helpers compare a voice's token with the shared table before they touch its channel.
 * An empty voice is a normal state: timing goes on without it.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio.h"
#include "engine/engine.h"
#include "engine/reflect.h"
#include "engine/time.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace garrison {

namespace {

// The mixer hands a channel that finished on its own to the next sound. Each start writes a fresh token into
// the channel's slot, so a source only ever halts, pauses or turns down a channel that is still its own.
struct Mixer {
    std::vector<uint64_t> owners;
    uint64_t nextToken = 1;
    uint64_t device = 0;
    std::vector<Handle<AudioSource>> playing;
    bool hooked = false;
};

// Created on first use and never deleted, so sources destroyed while the program exits can still
// reach it.
Mixer& M() {
    static Mixer* mixer = new Mixer();
    return *mixer;
}

// The token table belongs to one opening of the device.
std::vector<uint64_t>& Owners() {
    Mixer& m = M();
    if (m.device != Audio::DeviceGeneration()) {
        // Passing -1 asks for the channel count without changing it. Zero marks a slot nobody
        // owns, as tokens start at 1, so voices from an earlier opening no longer match.
        m.owners.assign(static_cast<size_t>(std::max(Mix_AllocateChannels(-1), 0)), 0);
        m.device = Audio::DeviceGeneration();
    }
    return m.owners;
}

bool Owns(int channel, uint64_t token) {
    if (channel < 0 || !Audio::IsOpen()) return false;
    std::vector<uint64_t>& owners = Owners();
    return static_cast<size_t>(channel) < owners.size() && owners[static_cast<size_t>(channel)] == token;
}

} // namespace

AudioSource::~AudioSource() {
    Stop();
}

int AudioSource::MixerVolume(float scale) const {
    if (mute) return 0;
    float v = std::clamp(volume * scale, 0.0f, 1.0f);
    // With volume 0.5 and scale 0.5 the clamped product is 0.25, which gives 0.25 * 128 = 32.
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

namespace {

// Starts `clip` on a free mixer channel; no voice without a device or a free channel.
template <class Voice>
Voice StartVoice(AudioClip& clip, bool loop, int volume) {
    if (!Audio::OpenIfWanted()) return {};
    auto* chunk = static_cast<Mix_Chunk*>(clip.MixerChunk());
    if (chunk == nullptr) return {};
    // Channel -1 takes the first free one. The last argument counts repeats: -1 loops without end,
    // 0 plays once.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) return {};
    std::vector<uint64_t>& owners = Owners();
    if (static_cast<size_t>(channel) >= owners.size()) owners.resize(static_cast<size_t>(channel) + 1, 0);
    // A channel keeps the volume of the sound it played before, so each start has to set it.
    Mix_Volume(channel, volume);
    uint64_t token = M().nextToken++;
    owners[static_cast<size_t>(channel)] = token;
    return {channel, token};
}

template <class Voice>
void Halt(Voice& voice) {
    if (Owns(voice.channel, voice.token)) {
        Mix_HaltChannel(voice.channel);
        Owners()[static_cast<size_t>(voice.channel)] = 0;
    }
    // Cleared even when the channel was no longer ours, so a stale token is not kept.
    voice = {};
}

template <class Voice>
void SetPaused(const Voice& voice, bool paused) {
    if (!Owns(voice.channel, voice.token)) return;
    if (paused)
        Mix_Pause(voice.channel);
    else
        Mix_Resume(voice.channel);
}

template <class Voice>
void SetVolume(const Voice& voice, int volume) {
    if (Owns(voice.channel, voice.token)) Mix_Volume(voice.channel, volume);
}

} // namespace

int AudioSource::channelVolume() const {
    return Owns(voice_.channel, voice_.token) ? Mix_Volume(voice_.channel, -1) : -1;
}

// Restarts from zero and drops any pause. The old voice is halted first, so without a clip or on
// an inactive source the call leaves the main clip stopped; one-shots play on.
void AudioSource::Play() {
    Halt(voice_);
    time_ = 0;
    paused_ = false;
    playing_ = false;
    if (!clip || !isActiveAndEnabled()) return;
    // Set whether or not a voice starts, so the clip runs its full length on the clock even in
    // silence.
    playing_ = true;
    voice_ = StartVoice<Voice>(*clip, loop, MixerVolume(1));
    Enlist();
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
    Halt(voice_);
    for (OneShot& shot : oneShots_)
        Halt(shot.voice);
    oneShots_.clear();
}

void AudioSource::Pause() {
    // With nothing to hold the call is ignored, so a one-shot started later is not paused by it.
    if (paused_ || (!playing_ && oneShots_.empty())) return;
    paused_ = true;
    SetPaused(voice_, true);
    for (const OneShot& shot : oneShots_)
        SetPaused(shot.voice, true);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    SetPaused(voice_, false);
    for (const OneShot& shot : oneShots_)
        SetPaused(shot.voice, false);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot || !isActiveAndEnabled()) return;
    Voice voice = StartVoice<Voice>(*oneShot, false, MixerVolume(volumeScale));
    // Step counts nothing down during a pause, so a one-shot started meanwhile must wait too.
    if (paused_) SetPaused(voice, true);
    float length = oneShot->length();
    // The entry shares ownership of the clip, whose destructor frees the chunk the mixer is
    // reading.
    oneShots_.push_back({std::move(oneShot), length, volumeScale, voice});
    Enlist();
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}
void AudioSource::OnDestroy() {
    Stop();
}

void AudioSource::Enlist() {
    Mixer& m = M();
    if (!m.hooked) {
        m.hooked = true;
        Engine::AddHook(FramePhase::Idle, [] { AudioSource::StepAll(Time::unscaledDeltaTime()); });
    }
    // The flag keeps a source in the list once, however often it is started; StepAll clears it
    // when the source has nothing left to play.
    if (listed_) return;
    listed_ = true;
    m.playing.emplace_back(this);
}

void AudioSource::Step(float seconds) {
    if (paused_) return;
    if (playing_) {
        float length = clip ? clip->length() : 0;
        time_ += seconds;
        if (time_ >= length) {
            if (loop && length > 0) {
                // A long frame may pass the end several times: at 6.5 seconds into a 2-second clip
                // the remainder is 0.5. The length test above keeps the divisor from being zero.
                time_ = std::fmod(time_, length);
            } else {
                playing_ = false;
                time_ = 0;
                Halt(voice_);
            }
        }
        // Sent at every step, so changes to volume or mute are heard while the clip plays. A voice
        // halted just above is empty and is skipped.
        SetVolume(voice_, MixerVolume(1));
    }
    for (size_t i = 0; i < oneShots_.size();) {
        OneShot& shot = oneShots_[i];
        shot.left -= seconds;
        if (shot.left > 0) {
            SetVolume(shot.voice, MixerVolume(shot.volumeScale));
            ++i;
            continue;
        }
        Halt(shot.voice);
        // The next entry moves into this index, so it is not advanced, and `shot` must not be used
        // after this.
        oneShots_.erase(oneShots_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void AudioSource::StepAll(float seconds) {
    std::vector<Handle<AudioSource>> playing;
    // The list is taken out and rebuilt from the sources still going; destroyed ones drop out.
    // Paused sources stay, as their state is kept.
    playing.swap(M().playing);
    for (Handle<AudioSource>& source : playing) {
        AudioSource* s = source.Alive();
        if (s == nullptr) continue;
        s->Step(seconds);
        if (s->playing_ || !s->oneShots_.empty()) {
            M().playing.push_back(std::move(source));
        } else {
            s->listed_ = false;
        }
    }
}

GARRISON_REFLECT(AudioSource) {
    r.Base<Behaviour>();
    r.Property("clip", &AudioSource::clip);
    r.Property("volume", &AudioSource::volume);
    r.Property("loop", &AudioSource::loop);
    r.Property("mute", &AudioSource::mute);
    r.Property("playOnAwake", &AudioSource::playOnAwake);
    r.Property("isPlaying", &AudioSource::isPlaying);
    r.Property("time", &AudioSource::time);
    r.Method("Play", &AudioSource::Play);
    r.Method("Stop", &AudioSource::Stop);
    r.Method("Pause", &AudioSource::Pause);
    r.Method("UnPause", &AudioSource::UnPause);
    // A member pointer does not carry the default volumeScale, so the one-argument form needs its
    // own lambda.
    r.Method("PlayOneShot", [](AudioSource& s, std::shared_ptr<AudioClip> c) { s.PlayOneShot(std::move(c)); });
    r.Method("PlayOneShot", &AudioSource::PlayOneShot);
}

} // namespace garrison
