// BattleScene set-up: the background, towers and wall picture, both sides' units filed into the registry, their
// passive skills, the skills that act once at the start (mount, carry with its counters, harem), help soldiers,
// the battle-wide buffs after a lost or won team fight, and the battle sound.
//
// Input from the game is checked where a bad entry would break the registry: an entry that cannot be used is
// logged in one line and skipped, and the set-up goes on with the rest.

#include "battle/core/battle_scene.h"

#include "battle/core/battle_audio_cache.h"
#include "battle/core/battle_notify.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/camera_control.h"
#include "battle/core/role_spawn.h"
#include "battle/skills/skill_behavior.h"
#include "battle/skills/skill_feature.h"
#include "battle/units/a_star.h"
#include "battle/units/role_control.h"
#include "common/enum_coroutine.h"
#include "common/resources/hot_resources.h"
#include "common/transform_helper.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

#include <algorithm>
#include <fmt/format.h>

namespace garrison {

namespace {

constexpr const char* kDefaultBackground = "10000";
constexpr int kBackgroundTiles = 4;
constexpr int kFirstWave = 0;
// PBSkillProperty.Type codes of the start skills.
constexpr int kTypeSoldierTypeBuff = 7; // harem: a buff for the heroes of one soldier type
constexpr int kTypeCounter = 8;         // carry: counters the opposing carry skill it names
constexpr int kTypeHaremSkippedA = 26;
constexpr int kTypeHaremSkippedB = 27;
// Passive trigger kinds acted on at creation.
constexpr int kPassiveAtCreation = 1;
constexpr int kPassiveRepeating = 6;
constexpr int kPassiveForSoldierType = 7;
// The harem type-7 copy's target and buff type.
constexpr int kSoldierTypeBuffTarget = 8;
constexpr const char* kSoldierTypeBuffType = "8";
// The carry-skill show, in game seconds.
constexpr float kCarryStepSeconds = 0.5f;
constexpr float kCarryPlayerPauseSeconds = 1.0f;
// Battle-wide buffs: the share of attack and defence gained (or lost) per event.
constexpr float kFailPlayerFactor = -0.5f, kFailEnemyFactor = 0.5f;
constexpr float kWinPlayerFactor = 0.8f, kWinEnemyFactor = -0.8f;
constexpr float kBeginFightSeconds = 5.0f;

// Whether a skill's PassiveValue names `id` (skill ids are whole numbers, stored there as a float).
bool Names(const SkillRecord& skill, int id) {
    return skill && skill->PassiveValue == static_cast<float>(id);
}

std::vector<RoleHandle> Snapshot(const RoleList& list) {
    return list ? *list : std::vector<RoleHandle>{};
}

std::vector<SkillRecord> Snapshot(const SkillList& list) {
    return list ? *list : std::vector<SkillRecord>{};
}

// The RoleSpawn of a child of the battle scene's object; with `addWhenMissing`, one is added when the child has none.
Handle<RoleSpawn> SpawnerOf(const Handle<SceneObject>& sceneObj, const char* child, bool addWhenMissing) {
    Handle<SceneObject> holder = sceneObj ? TransformHelper::FindChild(&sceneObj->transform(), child) : nullptr;
    if (!holder) {
        Log::Error("battle set-up: the battle scene has no \"{}\"", child);
        return {};
    }
    Handle<RoleSpawn> spawn = holder->GetComponent<RoleSpawn>();
    if (!spawn && addWhenMissing) spawn = holder->AddComponent<RoleSpawn>();
    if (!spawn) Log::Error("battle set-up: \"{}\" has no RoleSpawn", child);
    return spawn;
}

// Removes the first entry of `list` matching `match`; returns it (null when none).
template <class Match>
SkillRecord TakeFirst(const SkillList& list, Match match) {
    if (!list) return nullptr;
    auto it = std::find_if(list->begin(), list->end(), match);
    if (it == list->end()) return nullptr;
    SkillRecord found = *it;
    list->erase(it);
    return found;
}

} // namespace

std::shared_ptr<ISkillBehavior> BattleScene::CreateSkillBehavior(SkillRecord skill, bool isPlayer, RoleHandle caster) {
    return SkillBehaviorMachine::Create(std::move(skill), isPlayer, std::move(caster));
}

void BattleScene::ReleaseSkill(const SkillRecord& skill, bool isPlayer, const RoleHandle& caster) {
    if (std::shared_ptr<ISkillBehavior> behaviour = CreateSkillBehavior(skill, isPlayer, caster)) behaviour->Execute();
}

// Builds a skill's behaviour for a unit, makes it the unit's current one and releases it.
void BattleScene::ReleaseAsUnit(const SkillRecord& skill, const RoleHandle& role) {
    RoleControl* unit = role.Alive();
    if (unit == nullptr || !unit->HeroInfo) return;
    std::shared_ptr<ISkillBehavior> behaviour = CreateSkillBehavior(skill, unit->HeroInfo->IsPlayer, role);
    if (!behaviour) return;
    unit->SetSkillBehavior(behaviour);
    behaviour->Execute();
}

// ---- The registry of a side ----

BattleScene::Side BattleScene::SideOf(bool isPlayer) {
    return isPlayer ? Side{playerRoleMap_, playerHeroRoles_, playerSoldierRoles_, playerRoles_}
                    : Side{enemyRoleMap_, enemyHeroRoles_, enemySoldierRoles_, enemyRoles_};
}

void BattleScene::CreateSide(bool isPlayer) {
    Side side = SideOf(isPlayer);
    if (!side.map) side.map = std::make_shared<OrderedMap<int, RoleList>>();
    for (RoleList* list : {&side.heroes, &side.all, &side.soldiers})
        if (!*list) *list = std::make_shared<std::vector<RoleHandle>>();
}

void BattleScene::FileRecord(RoleSpawn& spawn, const std::shared_ptr<ActorProperty>& record) {
    if (!record) {
        Log::Error("battle set-up: a missing side entry is skipped");
        return;
    }
    CreateSide(record->IsPlayer);
    Side side = SideOf(record->IsPlayer);
    // Each group key stands once per side: a second entry for it would hide the first group from targeting.
    if (side.map->contains(record->Group)) {
        Log::Error("battle set-up: group {} of the {} side is given twice; the second entry is skipped", record->Group,
                   record->IsPlayer ? "player" : "enemy");
        return;
    }
    RoleHandle hero = spawn.InitHeroActor(record);
    if (!hero) return;
    side.heroes->push_back(hero);
    RoleList group = spawn.InitSoliderActor(record, hero);
    if (!group) return; // a hero without a soldier list is only in the hero list
    side.soldiers->insert(side.soldiers->end(), group->begin(), group->end());
    group->insert(group->begin(), hero);
    side.map->emplace(record->Group, group);
    side.all->insert(side.all->end(), group->begin(), group->end());
}

void BattleScene::CreateRole(Handle<RoleSpawn> spawn, std::shared_ptr<ActorProperty> proper) {
    if (RoleSpawn* spawner = spawn.Alive()) FileRecord(*spawner, proper);
}

// ---- Background, towers and the wall picture ----

void BattleScene::CreateMap() {
    Handle<SceneObject> map =
        battleSceneObj ? TransformHelper::FindChild(&battleSceneObj->transform(), "Map") : nullptr;
    backGroundImg = std::make_shared<std::vector<Handle<TextureBackedSprite>>>();
    if (!map) {
        Log::Error("battle set-up: the battle scene has no \"Map\"");
        return;
    }
    *backGroundImg = map->GetComponentsInChildren<TextureBackedSprite>(true);
    if (backGroundImg->size() < kBackgroundTiles)
        Log::Error("battle set-up: \"Map\" holds {} background sprites, not {}", backGroundImg->size(),
                   kBackgroundTiles);
    std::string name = battleSystemData ? battleSystemData->BackGroundImg : std::string();
    if (name.empty()) name = kDefaultBackground;
    const int tiles = std::min<int>(kBackgroundTiles, static_cast<int>(backGroundImg->size()));
    for (int n = 0; n < tiles; ++n) {
        TextureBackedSprite* sprite = (*backGroundImg)[n].Alive();
        if (sprite == nullptr) continue;
        sprite->SetTexture(HotResources::Load<Texture2D>(fmt::format("Texture/BattleScreen/{0}/{0}_{1}", name, n)));
        sprite->ForceBuild();
    }
}

void BattleScene::CreateTD() {
    if (!battleSystemData || !battleSystemData->TDData || battleSystemData->TDData->empty()) return;
    if (RoleSpawn* spawn = SpawnerOf(battleSceneObj, "TDPoints", true).Alive())
        TDRoleCtrls_ = spawn->InitTD(battleSystemData->TDData);
}

void BattleScene::InitTDWall() {
    const std::string name = battleSystemData ? battleSystemData->BackGroundImg : std::string();
    Handle<SceneObject> screen = SceneObject::Find("BattleScreen");
    Handle<SceneObject> wall = screen ? TransformHelper::FindChild(&screen->transform(), "Map/Wall_" + name) : nullptr;
    if (wall) {
        wall->SetActive(true);
        RoleList towers = battleSystemMgr != nullptr ? battleSystemMgr->TDRoleCtrls() : TDRoleCtrls_;
        if (!towers || towers->empty()) {
            if (Handle<SceneObject> inner = TransformHelper::FindChild(&wall->transform(), "Wall"))
                inner->SetActive(false);
        }
    } else {
        Log::Warning("battle set-up: no wall picture \"BattleScreen/Map/Wall_{}\"", name);
    }
    AStar::Instance().FlushMapWall();
}

// ---- Units and their passive skills ----

void BattleScene::CreateHeroAndSolider() {
    CreateSide(true);
    if (!battleSystemData) return;
    if (RoleSpawn* spawn = SpawnerOf(battleSceneObj, "PlayerPoints", false).Alive()) {
        if (battleSystemData->PlayerActorProperty)
            for (const auto& record : std::vector(*battleSystemData->PlayerActorProperty))
                FileRecord(*spawn, record);
    }
    const auto& waves = battleSystemData->EnemyActorProperty;
    if (!waves || waves->empty()) return; // no enemies: the enemy registry stays absent
    CreateSide(false);
    auto firstWave = waves->find(kFirstWave);
    if (firstWave == waves->end() || !firstWave->second) {
        Log::Error("battle set-up: the enemy has no wave {}; no enemy is created", kFirstWave);
    } else if (RoleSpawn* spawn = SpawnerOf(battleSceneObj, "EnemyPoints", true).Alive()) {
        for (const auto& record : std::vector(*firstWave->second))
            FileRecord(*spawn, record);
    }
    std::vector<RoleList> groups;
    for (const RoleMap& side : {playerRoleMap_, enemyRoleMap_})
        if (side)
            for (const auto& [key, group] : *side)
                groups.push_back(group);
    for (const RoleList& group : groups)
        OnCreateRolePassivaSkill(group);
}

void BattleScene::OnCreateRolePassivaSkill(const RoleList& group) {
    for (const RoleHandle& unit : Snapshot(group))
        StartCreationPassives(unit);
}

// Kinds 1, 6 and 7 are looked at in this order, and the first kind a unit lacks ends the look: kind 6 counts
// only for units that also have kind 1, kind 7 only for units that have both. Kept as the rule stands: it is game
// balance.
void BattleScene::StartCreationPassives(const RoleHandle& role) {
    RoleControl* unit = role.Alive();
    if (unit == nullptr || !unit->HeroInfo || !unit->HeroInfo->PassiveSkillDictionary) return;
    const PassiveSkillMap passives = unit->HeroInfo->PassiveSkillDictionary;

    auto atCreation = passives->find(kPassiveAtCreation);
    if (atCreation == passives->end()) return;
    for (const SkillRecord& skill : Snapshot(atCreation->second)) {
        if (!skill) continue;
        if (Random::value() <= skill->PassiveValue) ReleaseAsUnit(skill, role);
    }

    auto repeating = passives->find(kPassiveRepeating);
    if (repeating == passives->end()) return;
    for (const SkillRecord& skill : Snapshot(repeating->second)) {
        if (!skill || !role) continue;
        EnumCoroutine::Instance().StartRoutine(role->PassiveCD(skill->PassiveValue, skill));
    }

    auto forSoldierType = passives->find(kPassiveForSoldierType);
    if (forSoldierType == passives->end()) return;
    for (const SkillRecord& skill : Snapshot(forSoldierType->second)) {
        RoleControl* living = role.Alive();
        if (!skill || living == nullptr || !living->HeroInfo->SoliderProperty) continue;
        if (Names(skill, living->HeroInfo->SoliderProperty->SoldierType)) ReleaseAsUnit(skill, role);
    }
}

// ---- Start skills ----

void BattleScene::OnMountSkill() {
    if (!battleSystemData) return;
    for (bool isPlayer : {true, false}) {
        const auto& skills = isPlayer ? battleSystemData->PlayerSkillData : battleSystemData->EnemySkillData;
        if (!skills) continue;
        for (const SkillRecord& skill : Snapshot(skills->MountSkillList))
            ReleaseSkill(skill, isPlayer);
    }
}

void BattleScene::OnCarrySkill() {
    onStart = false;
    auto [listPlayer, listEnemy] = PairCarrySkills();
    EnumCoroutine::Instance().StartRoutine(PlayCarrySkill(std::move(listPlayer), std::move(listEnemy)));
}

std::pair<BattleScene::CarryFeatures, BattleScene::CarryFeatures> BattleScene::PairCarrySkills() {
    std::pair<CarryFeatures, CarryFeatures> features;
    const auto player = battleSystemData ? battleSystemData->PlayerSkillData : nullptr;
    const auto enemy = battleSystemData ? battleSystemData->EnemySkillData : nullptr;
    const SkillList mine = player ? player->CarrySkillList : nullptr;
    const SkillList theirs = enemy ? enemy->CarrySkillList : nullptr;

    // One side's pass, from its last carry skill to its first. A counter (type 8) stays only while the other side
    // carries the skill it names; every other skill takes the other side's counter aimed at it out of that side's
    // list as its child, and becomes a feature (featured on the player's side only).
    auto pass = [this](const SkillList& own, const SkillList& other, bool isPlayer, CarryFeatures& out) {
        if (!own) return;
        for (size_t i = own->size(); i-- > 0;) {
            if (i >= own->size()) continue;
            const SkillRecord skill = (*own)[i];
            if (!skill) continue;
            if (skill->Type == kTypeCounter) {
                const bool targetCarried =
                    other && std::any_of(other->begin(), other->end(),
                                         [&](const SkillRecord& s) { return s && Names(skill, s->Id); });
                if (!targetCarried) own->erase(own->begin() + static_cast<ptrdiff_t>(i));
                continue;
            }
            const SkillRecord counter = TakeFirst(
                other, [&](const SkillRecord& s) { return s && s->Type == kTypeCounter && Names(s, skill->Id); });
            std::shared_ptr<ISkillBehavior> behaviour = CreateSkillBehavior(skill, isPlayer, {});
            if (!behaviour) continue;
            // The child comes first: the feature hooks its camera into the whole chain when it is made.
            if (counter) behaviour->SetchildSkillBehavior(CreateSkillBehavior(counter, !isPlayer, {}));
            out.push_back(std::make_shared<SkillFeature>(behaviour, isPlayer));
        }
    };
    pass(mine, theirs, true, features.first);
    pass(theirs, mine, false, features.second);
    return features;
}

namespace {

// Plays features one after another: each is released once the one before it has been found over, looking
// every half second, so that even unfeatured ones (over at once) start half a second apart. `longest` gets the
// longest play time of those found over.
Routine PlayInTurn(BattleScene::CarryFeatures features, float& longest) {
    if (features.empty()) co_return;
    size_t current = 0;
    features[0]->Execute();
    for (;;) {
        co_await WaitSeconds(kCarryStepSeconds);
        if (!features[current]->IsOver()) continue;
        if (const auto& behaviour = features[current]->m_skillBehavior)
            longest = std::max(longest, behaviour->PlayTime());
        if (++current == features.size()) co_return;
        features[current]->Execute();
    }
}

} // namespace

Routine BattleScene::PlayCarrySkill(CarryFeatures listPlayer, CarryFeatures listEnemy) {
    // The battle may be closed under the show; nothing of the scene is touched once it is gone.
    const std::weak_ptr<BattleScene> weak = weak_from_this();
    const bool shared = !weak.expired();
    auto gone = [&] { return shared && weak.expired(); };

    float playerLongest = 0;
    co_await PlayInTurn(std::move(listPlayer), playerLongest);
    if (gone()) co_return;
    ResetCamera();
    co_await WaitSeconds(kCarryPlayerPauseSeconds);
    if (gone()) co_return;

    float longest = 0;
    co_await PlayInTurn(std::move(listEnemy), longest);
    if (gone()) co_return;
    BattleScene* self = this;
    EnumCoroutine::Instance().DelayAction(
        [weak, shared, self] {
            if (shared && weak.expired()) return;
            self->onStart = true;
            self->ResetCamera();
            BattleNotify::Send("BattleCarry_CLOSE");
        },
        longest);
}

void BattleScene::ResetCamera() {
    if (battleSystemMgr == nullptr) return;
    if (CameraControl* camera = battleSystemMgr->CameraCtrl.Alive()) camera->ResetInitState();
}

void BattleScene::HaremSkill(SkillList skills, bool isPlayer) {
    for (const SkillRecord& skill : Snapshot(skills)) {
        if (!skill || skill->Type == kTypeHaremSkippedA || skill->Type == kTypeHaremSkippedB) continue;
        if (skill->Type != kTypeSoldierTypeBuff) {
            ReleaseSkill(skill, isPlayer);
            continue;
        }
        auto copy = std::make_shared<PBSkillProperty>(*skill);
        copy->TargetType = kSoldierTypeBuffTarget;
        copy->BufType = kSoldierTypeBuffType;
        const RoleList& heroes = isPlayer ? playerHeroRoles_ : enemyHeroRoles_;
        if (!heroes || heroes->empty()) return; // as the game's rules have it: the rest of the list does not run
        for (const RoleHandle& hero : Snapshot(heroes)) {
            const RoleControl* unit = hero.Alive();
            if (unit == nullptr || !unit->HeroInfo || !unit->HeroInfo->SoliderProperty) continue;
            if (Names(copy, unit->HeroInfo->SoliderProperty->SoldierType)) ReleaseSkill(copy, isPlayer, hero);
        }
    }
}

// ---- During the battle ----

std::shared_ptr<ActorProperty> BattleScene::InitHelpSolider(std::shared_ptr<ActorProperty> actorProp, int i,
                                                            Handle<Transform> root, Vector3 pos) {
    if (!actorProp) return nullptr;
    if (!actorProp->SoliderProperty) {
        Log::Error("help soldier: the entry of group {} has no soldier record; no soldier joins", actorProp->Group);
        return nullptr;
    }
    actorProp->SoliderProperty->Release = true;
    const int group = actorProp->Group;
    Handle<RoleSpawn> spawn = SpawnerOf(battleSceneObj, "PlayerPoints", false); // both sides spawn from here
    Side side = SideOf(actorProp->IsPlayer);
    if (!side.map || side.map->empty()) return nullptr;
    if (!spawn) return nullptr;
    if (!root) {
        Handle<SceneObject> anchor = TransformHelper::FindChild(&spawn->transform(), std::to_string(group));
        if (!anchor) {
            Log::Error("help soldier: group {} has no anchor under \"PlayerPoints\"; no soldier joins", group);
            return nullptr;
        }
        root = &anchor->transform();
    }
    RoleHandle unit = spawn->InitHelpSoliderActor(i, actorProp, root, Vector2{pos.x, pos.y});
    if (!unit) return nullptr;
    JoinHelpSoldier(unit, group, actorProp->IsPlayer, side.map, side.soldiers, side.all, battleSystemData.get());
    return actorProp;
}

void BattleScene::JoinHelpSoldier(const RoleHandle& unit, int group, bool isPlayer, RoleMap& map, RoleList& soldiers,
                                  RoleList& all, BattleSystemData* data) {
    auto existing = map->find(group);
    if (existing != map->end() && existing->second)
        existing->second->push_back(unit);
    else
        (*map)[group] = std::make_shared<std::vector<RoleHandle>>(1, unit); // the group died out: anew
    if (soldiers) soldiers->push_back(unit);
    if (all) all->push_back(unit);

    if (data != nullptr) {
        TotalActorCount& count = data->TotalActorCount;
        if (isPlayer) {
            count.CurPlayerCount += 1;
            count.PlayerCount += 1;
        } else {
            count.CurEnemyCount += 1.0f;
            count.EnemyCount += 1.0f;
        }
    }
    if (unit->stateMachine) unit->stateMachine->SetCurrentFSMState(FSMStateID::IdleState);
    BattleNotify::Send("UPDATE_TOP_UI");
}

// Each event multiplies again: two lost team fights leave a player's attack at a quarter.
void BattleScene::ApplyBattleBuff(float playerFactor, float enemyFactor) {
    auto apply = [](const RoleList& units, float factor) {
        for (const RoleHandle& role : Snapshot(units)) {
            const RoleControl* unit = role.Raw();
            if (unit == nullptr || !unit->HeroInfo) continue;
            const PersonProperty& record = *unit->HeroInfo;
            auto raise = [factor](auto& stats) {
                stats.Attack += stats.Attack * factor;
                stats.Def += stats.Def * factor;
            };
            if (record.AcotrType == ActorType::Hero) {
                if (record.HeroProperty) raise(*record.HeroProperty);
            } else if (record.SoliderProperty) {
                raise(*record.SoliderProperty);
            }
        }
    };
    apply(playerRoles_, playerFactor);
    apply(enemyRoles_, enemyFactor);
}

void BattleScene::BattleFailAttributeEvent() {
    ApplyBattleBuff(kFailPlayerFactor, kFailEnemyFactor);
}
void BattleScene::BattleWinAttributeEvent() {
    ApplyBattleBuff(kWinPlayerFactor, kWinEnemyFactor);
}

// ---- Sound ----

void BattleScene::StartSound() {
    if (!BattleNotify::HasGameManager()) return;
    BattleNotify::CallAudioManager("StopPlayBackgroundMusic");
    if (battleSystemMgr == nullptr) return;
    if (BattleAudioCache* audio = battleSystemMgr->BattleAudioCache().Alive())
        audio->PlaySoundEffect("beginFight", kBeginFightSeconds);
}

void BattleScene::StopSound() {
    if (!BattleNotify::HasGameManager()) return;
    Handle<SceneObject> music = SceneObject::Find("Battle_bg");
    if (!music || battleSystemMgr == nullptr) return;
    if (BattleAudioCache* audio = battleSystemMgr->BattleAudioCache().Alive()) audio->StopAudio(&music->transform());
}

} // namespace garrison
