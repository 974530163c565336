#pragma once
// AudioSource: plays a clip from a scene object.
//
// With `playOnAwake` it starts when it is enabled; it stops when disabled or destroyed, with its object's
// deactivation too. Its state runs on the unscaled clock whether or not a sound device is open: a clip that is
// not looped stops being played after its length, a looped one wraps. Play starts the clip from the start;
// Pause holds it (isPlaying is false meanwhile) until UnPause. One-shots play their clip once beside the main
// clip, at volume × volumeScale; they do not count for isPlaying and end with Stop or the source.

#include "engine/audio/audio_clip.h"
#include "engine/component.h"

#include <memory>
#include <vector>

namespace garrison {

class AudioSource : public Behaviour {
public:
    AudioSource() = default;
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    float volume = 1; // 0 to 1
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    // Seconds into the main clip.
    float time() const { return time_; }
    // The mixer volume (0 to 128) of the main clip's channel, -1 when no channel plays it (no device).
    int channelVolume() const;
    // One-shots still sounding.
    int oneShotCount() const { return static_cast<int>(oneShots_.size()); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Advances every playing source by the frame's unscaled time; the frame loop calls it once a frame.
    static void StepAll(float seconds);

private:
    struct Voice {
        int channel = -1;
        uint64_t token = 0; // who the mixer channel belongs to; see audio_source.cpp
    };
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float left;
        float volumeScale;
        Voice voice;
    };

    void Step(float seconds);
    void Enlist();
    int MixerVolume(float scale) const;

    float time_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    Voice voice_;
    std::vector<OneShot> oneShots_;
    bool listed_ = false;
};

} // namespace garrison
