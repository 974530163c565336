#pragma once
// BattleDataConfig: what the next battle preloads, built once from the battle input current when it is first
// asked for: the sounds (fixed entries, then one a skill that has a sound, duplicates kept), the skill effects
// (one a distinct effect id, with the side of its first use) and the unit templates (one a distinct model id).
// The game reads the three collections and hands them to the preload routines; it replaces the instance (or sets
// it to null, so that the next read builds afresh) before the following battle.

#include "battle/core/unit_records.h"
#include "engine/ordered_map.h"

#include <memory>
#include <string>
#include <vector>

namespace garrison {

class BattleSystemData;

// One sound to preload.
class AudioSoundProperty {
public:
    AudioSoundProperty() = default;
    AudioSoundProperty(std::string name, std::string path) : Name(std::move(name)), Path(std::move(path)) {}

    std::string Name; // template name
    std::string Path; // resource folder
};

// One template to preload. For a skill effect, IsPlayer picks the side variant tried when the plain name is
// missing.
class CacheObjectData {
public:
    CacheObjectData() = default;
    CacheObjectData(std::string name, std::string path, bool isPlayer = false)
        : name(std::move(name)), path(std::move(path)), IsPlayer(isPlayer) {}

    std::string name;
    std::string path;
    bool IsPlayer = false;
};

using SoundList = std::shared_ptr<std::vector<std::shared_ptr<AudioSoundProperty>>>;
using CacheDataMap = std::shared_ptr<OrderedMap<std::string, std::shared_ptr<CacheObjectData>>>;

class BattleDataConfig {
public:
    static constexpr const char* kSkillSoundPath = "AudioPrefabs/SkillAudio";
    static constexpr const char* kSkillEffectPath = "SkillPrefabs";
    static constexpr const char* kActorPath = "NewPrefabs/BattleSystem/Actor";

    // Builds the lists from `data` (the battle input); a null input gives the fixed sounds only.
    explicit BattleDataConfig(std::shared_ptr<BattleSystemData> data);

    // The instance, built from the battle manager's current input on first use and after it was set to null.
    static std::shared_ptr<BattleDataConfig> Instance();
    static void SetInstance(std::shared_ptr<BattleDataConfig> value);

    SoundList LoadBattleSoundList() const { return audioSoundList; }
    CacheDataMap LoadSkillList() const { return skillDic; }
    CacheDataMap LoadActorList() const { return actorDic; }

    std::string soundPath = "AudioPrefabs/BattleAudio";
    SoundList audioSoundList;
    CacheDataMap skillDic;
    CacheDataMap actorDic;
    std::shared_ptr<BattleSystemData> battleSystemData;

    static inline std::shared_ptr<BattleDataConfig> instance;

private:
    // The enemy waves in batch order, read once.
    std::vector<ActorList> waves_;

    void BuildSoundList();
    void BuildSkillList();
    void BuildActorList();
    void AddSkillSounds(const SkillList& skills);
    void AddSkillEffects(const SkillList& skills, bool isPlayer);
    void AddActor(int modelId);
    void AddSide(const std::shared_ptr<ActorProperty>& entry, bool needSoldiers);
};

} // namespace garrison
