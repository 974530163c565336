/*
 * Plays sounds by taking instances from CachePoolHelper's pools and sees that they go back. Music
 * stays out, remembered in _mainBackgroundMusic, until it is stopped or replaced; timed effects
 * are lent to the scene, which returns them after their time. The effect methods test the effect
 * volume before they touch the pool, and the music tests its own volume. A sound got from
 * PlayAudio directly has no time limit, so its caller ends it with StopAudio.
 */
#include "battle/core/battle_audio_cache.h"

#include "battle/core/cache_pool_helper.h"
#include "common/config.h"
#include "engine/audio/audio_source.h"
#include "engine/reflect.h"
#include "engine/ui/selectable.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace garrison {
namespace {

bool EffectsOff() { return Config::EffectSoundVolume() == 0; }

// A pooled sound of `name`, registering folder/name with `limit` when the pool does not know the name yet.
Handle<SceneObject> TakeSound(const std::string& name, const std::string& folder, int limit) {
    // Folder and limit count at the first registration; a name the pool already knows keeps the
    // ones it has.
    return CachePoolHelper::Take(name, folder + "/" + name, limit, false);
}

} // namespace

Routine BattleAudioCache::CacheAudioPrefabs(Handle<Slider> slider, int /*addValue*/, int total,
                                            std::vector<std::shared_ptr<AudioSoundProperty>> soundList) {
    // With effects off nothing is warmed, the music included.
    if (EffectsOff()) soundList.clear();
    return CachePoolHelper::Preload<std::shared_ptr<AudioSoundProperty>>(
        HandleOf(this), std::move(slider), total, std::move(soundList),
        [](const std::shared_ptr<AudioSoundProperty>& entry) {
            if (entry)
                CachePoolHelper::CachePrefabObjectWithPool(CachePoolHelper::GetAudioPrefab(entry->Name, entry->Path),
                                                           entry->Name);
            // A null entry loads nothing but still reports true, so it takes its turn in the
            // routine like a real one.
            return true;
        });
}

// Tests no volume: PlayBackgroundMusic takes its instance here, and music has to play with the
// effects at 0.
Handle<Transform> BattleAudioCache::PlayAudio(const std::string& name) {
    Handle<SceneObject> sound = TakeSound(name, UIAudio_Path, kAudioLimit);
    return sound ? HandleOf(&sound->transform()) : Handle<Transform>();
}

Handle<Transform> BattleAudioCache::PlayBackgroundMusic(const std::string& name) {
    const float volume = Config::BJSoundVolume();
    // Tested before the stop, so a call at volume 0 leaves the current music instance in place.
    if (volume == 0) return {};
    // The old instance goes back before the new one is taken, so the pool can lend it again when
    // the same name is asked for. If the take then fails, no music is left.
    StopPlayBackgroundMusic();
    _mainBackgroundMusic = PlayAudio(name);
    if (!_mainBackgroundMusic) return {};
    // The search covers children and, with true, inactive objects. The volume is copied once, so a
    // later change of the setting does not reach music already playing through this method.
    if (Handle<AudioSource> source = _mainBackgroundMusic->sceneObject().GetComponentInChildren<AudioSource>(true)) {
        source->SetEnabled(true);
        source->volume = volume;
    }
    // Looping is set just for a source on the instance's own object, while the search above also
    // accepts one on a child.
    if (Handle<AudioSource> own = _mainBackgroundMusic->sceneObject().GetComponent<AudioSource>()) own->loop = true;
    return _mainBackgroundMusic;
}

void BattleAudioCache::StopPlayBackgroundMusic() {
    // Music started by PlayBackgroundMusic was not lent to the scene, so a plain GiveBack is
    // enough. StopAudio may receive a timed sound and therefore uses Recall.
    if (_mainBackgroundMusic) CachePoolHelper::GiveBack(_mainBackgroundMusic->sceneObjectHandle(), false);
    _mainBackgroundMusic = nullptr;
}

void BattleAudioCache::StopAudio(Handle<Transform> audio) {
    if (!audio) return;
    // The music handed back here is no longer the music: the pool may lend the same instance to the next
    // caller, which a later stop or switch of the music must not cut off.
    if (audio == _mainBackgroundMusic) _mainBackgroundMusic = nullptr;
    CachePoolHelper::Recall(audio->sceneObjectHandle(), false);
}

void BattleAudioCache::PlayTimed(const std::string& name, const std::string& folder, int limit, float time) {
    Handle<SceneObject> sound = TakeSound(name, folder, limit);
    if (!sound) return;
    // When the scene does not take the loan, nothing would end the sound later, so the instance
    // goes straight back.
    if (!CachePoolHelper::LendToScene(sound, time)) CachePoolHelper::GiveBack(sound, false);
}

void BattleAudioCache::PlaySoundEffect(const std::string& name, float time) {
    if (EffectsOff()) return;
    // Uses the folder and limit of PlayAudio, so both draw on the same pool for a name.
    PlayTimed(name, UIAudio_Path, kAudioLimit, time);
}

void BattleAudioCache::PlaySkillSound(const std::string& name, float time) {
    // "0" stands for no sound, in line with BattleDataConfig, which preloads nothing for a
    // SkillSound of 0. PlayAtkSound has no such case and refuses just the empty name.
    if (EffectsOff() || name.empty() || name == "0") return;
    PlayTimed(name, SkillAudio_Path, kTimedSoundLimit, time);
}

void BattleAudioCache::PlayAtkSound(const std::string& name, float time) {
    if (EffectsOff() || name.empty()) return;
    PlayTimed(name, AtkAudio_Path, kTimedSoundLimit, time);
}

namespace {
// Searches afresh at each call, so it follows whatever instance is the music now; no music gives a
// null source.
Handle<AudioSource> MusicSource(const Handle<Transform>& music) {
    return music ? music->sceneObject().GetComponentInChildren<AudioSource>(true) : Handle<AudioSource>();
}
} // namespace

bool BattleAudioCache::IsPlay() const {
    Handle<AudioSource> source = MusicSource(_mainBackgroundMusic);
    return source && source->isPlaying();
}

// Pausing keeps the instance out of the pool and remembered, unlike StopPlayBackgroundMusic, so
// true can resume it.
void BattleAudioCache::SetIsPlay(bool value) {
    Handle<AudioSource> source = MusicSource(_mainBackgroundMusic);
    if (!source) return;
    if (value) source->UnPause();
    else source->Pause();
}

GARRISON_REFLECT_NAMED(BattleAudioCache, "Battle::Audio::BattleAudioCache") {
    using Self = BattleAudioCache;
    r.Base<Behaviour>();
    r.StaticField("UIAudio_Path", &Self::UIAudio_Path);
    r.Field("SoundEff", &Self::SoundEff);
    // Setting this property just swaps the handle: the earlier music is neither stopped nor handed
    // back.
    r.Property("BackgroundMusic", &Self::BackgroundMusic, &Self::SetBackgroundMusic);
    r.Property("IsPlay", &Self::IsPlay, &Self::SetIsPlay);
    r.Method("CacheAudioPrefabs", [](Self& self, Handle<Slider> slider, int addValue, int total,
                                     std::vector<std::shared_ptr<AudioSoundProperty>> soundList) {
        return Unstarted(self.CacheAudioPrefabs(std::move(slider), addValue, total, std::move(soundList)));
    });
    r.Method("PlayAudio", &Self::PlayAudio);
    r.Method("PlayBackgroundMusic", &Self::PlayBackgroundMusic);
    r.Method("StopPlayBackgroundMusic", &Self::StopPlayBackgroundMusic);
    r.Method("StopAudio", &Self::StopAudio);
    r.Method("PlaySoundEffect", &Self::PlaySoundEffect);
    r.Method("PlaySkillSound", &Self::PlaySkillSound);
    r.Method("PlayAtkSound", &Self::PlayAtkSound);
}

} // namespace garrison
