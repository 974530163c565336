#pragma once
// BattleAudioCache: the battle's music and sound effects, on the persistent object "BattleAudioCache". Every
// sound is a pooled instance of a sound template; taking it out plays it and handing it back ends it. A music
// volume of 0 switches the music off, an effect volume of 0 the effects; otherwise instances play at their
// templates' own volume (the music at the music volume).
//
// Timed sounds are listed in the battle scene's pooled objects while they play; one that the scene's close
// handed back or destroyed first is not handed back again.

#include "battle/core/battle_data_config.h"
#include "engine/component.h"
#include "engine/routine.h"

#include <memory>
#include <string>
#include <vector>

namespace garrison {

class SceneObject;
class Slider;
class Transform;

class BattleAudioCache : public Behaviour {
public:
    static inline std::string UIAudio_Path = "AudioPrefabs/BattleAudio";
    static inline std::string SkillAudio_Path = "AudioPrefabs/SkillAudio";
    static inline std::string AtkAudio_Path = "AudioPrefabs/AtkAudio";

    // Pool limits of names registered on first use.
    static constexpr int kAudioLimit = 10;
    static constexpr int kTimedSoundLimit = 50;

    Handle<Transform> SoundEff; // kept for the game; not used here

    // Warms every listed sound, one a frame; ends at once with the effect volume at 0. `addValue` is not used.
    Routine CacheAudioPrefabs(Handle<Slider> slider, int addValue, int total,
                              std::vector<std::shared_ptr<AudioSoundProperty>> soundList);

    // A pooled sound of UIAudio_Path, or null.
    Handle<Transform> PlayAudio(const std::string& name);
    // Replaces the current music; null (and nothing changes) with the music volume at 0 or no such sound.
    Handle<Transform> PlayBackgroundMusic(const std::string& name);
    // Hands the current music back and forgets it.
    void StopPlayBackgroundMusic();
    // Hands a sound back, a timed one before its time too; null, or one that is not out of the pool, does nothing.
    void StopAudio(Handle<Transform> audio);
    // Timed sounds: out for `time` seconds, then handed back.
    void PlaySoundEffect(const std::string& name, float time);
    void PlaySkillSound(const std::string& name, float time);
    void PlayAtkSound(const std::string& name, float time);

    // true resumes, false pauses the current music. Reading tells whether the current music is playing.
    void SetIsPlay(bool value);
    bool IsPlay() const;
    Handle<Transform> BackgroundMusic() const { return _mainBackgroundMusic; }
    void SetBackgroundMusic(Handle<Transform> value) { _mainBackgroundMusic = std::move(value); }

private:
    // Takes a sound (registering folder/name with `limit` on first use) and lends it to the scene for `time`.
    void PlayTimed(const std::string& name, const std::string& folder, int limit, float time);

    Handle<Transform> _mainBackgroundMusic;
};

} // namespace garrison
