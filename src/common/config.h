#pragma once
// Config: the two sound volumes the player chooses, kept in the preference store across runs. A changed music
// volume is passed on to whoever listens (the game's audio manager, which reads the value back from here).
// Main thread only.

#include <functional>
#include <string>

namespace garrison {

class Config {
public:
    // The last volumes written in this run.
    static inline float preBJSoundVolume = 1.0f;
    static inline float preEffectSoundVolume = 1.0f;

    // The stored music volume, 1 when none is stored.
    static float BJSoundVolume();
    // Stores a volume that differs from the stored one and then tells the music listener; an equal value does
    // nothing. The comparison is with the stored value, so a first change of a run back to 1 is not lost.
    static void SetBJSoundVolume(float value);
    static float EffectSoundVolume();
    static void SetEffectSoundVolume(float value);

    // Called after the music volume changed; the script host installs the call into the game's audio manager
    // (by name too: "SetMusicVolumeListener"). Until then a change is stored and told to no one.
    static void SetMusicVolumeListener(std::function<void()> listener);
};

} // namespace garrison
