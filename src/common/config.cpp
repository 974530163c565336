/*
 * Keeps both volumes in the preference store, which the getters read on each call. The setters
 * share one helper that compares with the store and writes on a difference; the music setter then
 * runs the listener, if one is set.
 */
#include "common/config.h"

#include "engine/platform/preferences.h"
#include "engine/reflect.h"

namespace garrison {

namespace {

constexpr const char* kMusicVolumeKey = "BJSoundVolume";
constexpr const char* kEffectVolumeKey = "EffectVolume";

// A function-local static is built on first use, so it does not depend on the initialization order
// of other statics.
std::function<void()>& MusicVolumeListener() {
    static std::function<void()> listener;
    return listener;
}

// Writes `value` under `key` when it differs from what is stored there; true when it was written.
bool StoreIfChanged(const char* key, float value, float& lastWritten) {
    // A missing key counts as 1: with nothing stored, setting 1 writes nothing and setting 0.5
    // writes 0.5. lastWritten takes the value either way.
    if (PlayerPrefs::HasKey(key) ? PlayerPrefs::GetFloat(key, 1.0f) == value : value == 1.0f) {
        lastWritten = value;
        return false;
    }
    lastWritten = value;
    PlayerPrefs::SetFloat(key, value);
    return true;
}

} // namespace

float Config::BJSoundVolume() {
    return PlayerPrefs::GetFloat(kMusicVolumeKey, 1.0f);
}

void Config::SetBJSoundVolume(float value) {
    if (!StoreIfChanged(kMusicVolumeKey, value, preBJSoundVolume)) return;
    // Runs after the store is written, so a listener that reads the volume back gets the new
    // value.
    if (MusicVolumeListener()) MusicVolumeListener()();
}

float Config::EffectSoundVolume() {
    return PlayerPrefs::GetFloat(kEffectVolumeKey, 1.0f);
}

void Config::SetEffectSoundVolume(float value) {
    StoreIfChanged(kEffectVolumeKey, value, preEffectSoundVolume);
}

void Config::SetMusicVolumeListener(std::function<void()> listener) {
    MusicVolumeListener() = std::move(listener);
}

GARRISON_REFLECT(Config) {
    r.StaticField("preBJSoundVolume", &Config::preBJSoundVolume);
    r.StaticField("preEffectSoundVolume", &Config::preEffectSoundVolume);
    r.StaticProperty("BJSoundVolume", &Config::BJSoundVolume, &Config::SetBJSoundVolume);
    r.StaticProperty("EffectSoundVolume", &Config::EffectSoundVolume, &Config::SetEffectSoundVolume);
    r.Static("SetMusicVolumeListener", &Config::SetMusicVolumeListener);
}

} // namespace garrison
