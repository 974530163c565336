/*
 * Gathers from one battle input the names of everything to preload. The constructor reads the
 * enemy waves once, then three builders walk the same sources (player groups, waves, skill lists)
 * and fill the sound list, the effect map and the unit map. The order of the walks matters,
 * because in the two maps the first entry for a key wins. The Load methods build nothing; they
 * return the shared collections, so input changed later shows up only in a new instance.
 */
#include "battle/core/battle_data_config.h"

#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "engine/log.h"
#include "engine/reflect.h"

#include <fmt/format.h>

namespace garrison {
namespace {

constexpr const char* kFixedSounds[] = {"Battle_bg", "yiliao_hit_01"};

// The enemy waves in batch order: the lists under the keys 0 .. count - 1. A missing key is logged and skipped.
std::vector<ActorList> EnemyWaves(const BattleSystemData& data) {
    std::vector<ActorList> waves;
    if (!data.EnemyActorProperty) return waves;
    // The size of the map serves as the number of waves. With keys 0, 1 and 3 the count is 3: key
    // 2 is logged as missing and key 3 is never reached.
    const int count = static_cast<int>(data.EnemyActorProperty->size());
    for (int key = 0; key < count; ++key) {
        auto wave = data.EnemyActorProperty->find(key);
        if (wave == data.EnemyActorProperty->end()) {
            Log::Error("BattleDataConfig: enemy wave {} is missing ({} waves), skipped", key, count);
            continue;
        }
        // A null list is dropped silently. After a missing or null wave, positions in the result
        // no longer match the batch keys.
        if (wave->second) waves.push_back(wave->second);
    }
    return waves;
}

// Filters out a null list and null entries, so the visitors can dereference their entry without a
// test.
template <class F>
void ForEachEntry(const ActorList& entries, F&& visit) {
    if (!entries) return;
    for (const auto& entry : *entries)
        if (entry) visit(entry);
}

// Returns null for a group without a hero; AddSkillSounds and AddSkillEffects both accept that.
SkillList PassiveDamageSkills(const std::shared_ptr<ActorProperty>& entry) {
    return entry->HeroProperty ? entry->HeroProperty->HeroPassiveDamageSkillList : nullptr;
}

} // namespace

BattleDataConfig::BattleDataConfig(std::shared_ptr<BattleSystemData> data) : battleSystemData(std::move(data)) {
    // Must run before the builders, which all walk waves_. It reads the member because the
    // parameter has been moved from.
    if (battleSystemData) waves_ = EnemyWaves(*battleSystemData);
    BuildSoundList();
    BuildSkillList();
    BuildActorList();
}

std::shared_ptr<BattleDataConfig> BattleDataConfig::Instance() {
    // The manager's input is read just at this moment; giving the manager another one does not
    // alter an instance already built.
    if (!instance) instance = std::make_shared<BattleDataConfig>(BattleSystemManager::Instance().battleSystemData);
    return instance;
}

void BattleDataConfig::SetInstance(std::shared_ptr<BattleDataConfig> value) { instance = std::move(value); }

void BattleDataConfig::BuildSoundList() {
    if (audioSoundList) audioSoundList->clear();
    else audioSoundList = std::make_shared<std::vector<std::shared_ptr<AudioSoundProperty>>>();
    // The folder is copied into each entry here, so changing soundPath on a finished instance does
    // not move these sounds.
    for (const char* name : kFixedSounds) audioSoundList->push_back(std::make_shared<AudioSoundProperty>(name, soundPath));
    if (!battleSystemData) return;
    const BattleSystemData& data = *battleSystemData;
    ForEachEntry(data.PlayerActorProperty, [&](const auto& entry) { AddSkillSounds(PassiveDamageSkills(entry)); });
    for (const ActorList& wave : waves_)
        ForEachEntry(wave, [&](const auto& entry) { AddSkillSounds(PassiveDamageSkills(entry)); });
    // Of the skill lists just the job skills add sounds; the player's mount skills appear in
    // BuildSkillList alone.
    if (data.PlayerSkillData) AddSkillSounds(data.PlayerSkillData->JobSkillList);
    if (data.EnemySkillData) AddSkillSounds(data.EnemySkillData->JobSkillList);
}

void BattleDataConfig::AddSkillSounds(const SkillList& skills) {
    if (!skills) return;
    for (const SkillRecord& skill : *skills) {
        // A SkillSound of 0 means the skill is silent. A value of 7 gives the template "Audio_7"
        // in the skill sound folder.
        if (!skill || skill->SkillSound == 0) continue;
        audioSoundList->push_back(
            std::make_shared<AudioSoundProperty>(fmt::format("Audio_{}", skill->SkillSound), kSkillSoundPath));
    }
}

void BattleDataConfig::BuildSkillList() {
    if (skillDic) skillDic->clear();
    else skillDic = std::make_shared<OrderedMap<std::string, std::shared_ptr<CacheObjectData>>>();
    if (!battleSystemData) return;
    const BattleSystemData& data = *battleSystemData;
    // The player's passive skills come first, so an effect they share with an enemy is entered
    // with IsPlayer true.
    ForEachEntry(data.PlayerActorProperty, [&](const auto& entry) { AddSkillEffects(PassiveDamageSkills(entry), true); });
    for (const ActorList& wave : waves_)
        ForEachEntry(wave, [&](const auto& entry) { AddSkillEffects(PassiveDamageSkills(entry), false); });
    if (data.PlayerSkillData) AddSkillEffects(data.PlayerSkillData->JobSkillList, true);
    if (data.EnemySkillData) AddSkillEffects(data.EnemySkillData->JobSkillList, false);
    // Mount skills come last: an effect that an enemy skill has already entered keeps IsPlayer
    // false even though the player's mount uses it too.
    if (data.PlayerSkillData) AddSkillEffects(data.PlayerSkillData->MountSkillList, true);
}

void BattleDataConfig::AddSkillEffects(const SkillList& skills, bool isPlayer) {
    if (!skills) return;
    for (const SkillRecord& skill : *skills) {
        if (!skill) continue;
        std::string key = std::to_string(skill->Effects);
        if (skillDic->contains(key)) continue; // the side of the first use holds
        // The key doubles as the template name. The entry takes its own copy here, before the key
        // is moved into the map.
        auto entry = std::make_shared<CacheObjectData>(key, kSkillEffectPath, isPlayer);
        skillDic->emplace(std::move(key), std::move(entry));
    }
}

void BattleDataConfig::BuildActorList() {
    if (actorDic) actorDic->clear();
    else actorDic = std::make_shared<OrderedMap<std::string, std::shared_ptr<CacheObjectData>>>();
    if (!battleSystemData) return;
    const BattleSystemData& data = *battleSystemData;
    // Player and helper groups enter their soldier model whatever the soldier count; enemy groups
    // need at least one soldier.
    ForEachEntry(data.PlayerActorProperty, [&](const auto& entry) { AddSide(entry, false); });
    for (const ActorList& wave : waves_)
        ForEachEntry(wave, [&](const auto& entry) { AddSide(entry, true); });
    // A tower has a single model and goes straight to AddActor, sharing the map with heroes and
    // soldiers.
    if (data.TDData)
        for (const auto& tower : *data.TDData)
            if (tower) AddActor(tower->ModelID);
    if (data.mNpcHelpPlayerData)
        ForEachEntry(data.mNpcHelpPlayerData->ActorPropertyList, [&](const auto& entry) { AddSide(entry, false); });
}

// A side entry's hero model, then its soldier model; with `needSoldiers` only for a group that has soldiers.
void BattleDataConfig::AddSide(const std::shared_ptr<ActorProperty>& entry, bool needSoldiers) {
    // Take hero model 11 and soldier model 12 with SoliderNum 0: a player group adds both models,
    // an enemy group just 11.
    if (entry->HeroProperty) AddActor(entry->HeroProperty->ModelID);
    const auto& soldiers = entry->SoliderProperty;
    if (soldiers && (!needSoldiers || soldiers->SoliderNum > 0)) AddActor(soldiers->ModelID);
}

// The map key is the bare number, "12", while the entry's name is "Actor12", the name under which
// ActorCacheManager stores the template. IsPlayer stays at its default, as units have no side
// variant here.
void BattleDataConfig::AddActor(int modelId) {
    std::string key = std::to_string(modelId);
    if (actorDic->contains(key)) return;
    auto entry = std::make_shared<CacheObjectData>(fmt::format("Actor{}", modelId), kActorPath);
    actorDic->emplace(std::move(key), std::move(entry));
}

GARRISON_REFLECT(AudioSoundProperty) {
    r.Property("Name", &AudioSoundProperty::Name);
    r.Property("Path", &AudioSoundProperty::Path);
}

GARRISON_REFLECT(CacheObjectData) {
    r.Property("name", &CacheObjectData::name);
    r.Property("path", &CacheObjectData::path);
    r.Property("IsPlayer", &CacheObjectData::IsPlayer);
}

GARRISON_REFLECT(BattleDataConfig) {
    // The field gives the stored pointer as it is, possibly null; reading the property below
    // builds the instance when there is none.
    r.StaticField("instance", &BattleDataConfig::instance);
    r.StaticProperty("Instance", &BattleDataConfig::Instance, &BattleDataConfig::SetInstance);
    r.Field("soundPath", &BattleDataConfig::soundPath);
    r.Field("audioSoundList", &BattleDataConfig::audioSoundList);
    r.Field("skillDic", &BattleDataConfig::skillDic);
    r.Field("actorDic", &BattleDataConfig::actorDic);
    r.Field("battleSystemData", &BattleDataConfig::battleSystemData);
    r.Method("LoadBattleSoundList", &BattleDataConfig::LoadBattleSoundList);
    r.Method("LoadSkillList", &BattleDataConfig::LoadSkillList);
    r.Method("LoadActorList", &BattleDataConfig::LoadActorList);
}

} // namespace garrison
