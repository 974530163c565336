// BattleScene: the registry, targeting, removal with the troop counters, damage totals and the shared life-cycle
// steps. The set-up steps are in battle_scene_setup.cpp.

#include "battle/core/battle_scene.h"

#include "battle/core/actor_cache_manager.h"
#include "battle/core/battle_notify.h"
#include "battle/core/battle_scene_control.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/cache_object_manager.h"
#include "battle/core/hud.h"
#include "battle/core/role_lists.h"
#include "battle/core/role_spawn.h"
#include "battle/core/switch_layer.h"
#include "battle/skills/skill_buff_manager.h"
#include "battle/skills/skill_editor_tools.h"
#include "battle/skills/skill_manager.h"
#include "battle/units/role_control.h"
#include "battle/units/steering.h"
#include "common/enum_coroutine.h"
#include "common/object_pool.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"

#include <algorithm>
#include <fmt/format.h>

namespace garrison {

namespace {

constexpr const char* kUpdateTopUi = "UPDATE_TOP_UI";
// The wait between two looks at the carry-skill show from the start routine, in game seconds.
constexpr float kStartPollSeconds = 0.1f;

void ApplyTransition(const RoleList& list, FSMStateTranstion transition) {
    // Loops over Snapshot(list) and not the list itself, because a transition can run unit code
    // that removes units from the side.
    for (const RoleHandle& role : Snapshot(list)) {
        RoleControl* unit = role.Alive();
        if (unit != nullptr && unit->stateMachine) unit->stateMachine->SetCurrentStateTransition(transition);
    }
}

// The column rule of the enemy groups: the key a unit of column c fights in a row, first choice first.
constexpr int kColumnPreference[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}};
// Groups are numbered row * 3 + column: row 0 holds groups 0 to 2, row 1 holds 3 to 5 and row 2
// holds 6 to 8.
constexpr int kRows = 3;
constexpr int kColumns = 3;

} // namespace

// The damage maps are made here because SetHeroBattleDamage and SetRoleDamage write through them
// without a null check.
BattleScene::BattleScene()
    : HeroBattleDamageMap(std::make_shared<OrderedMap<int, int64_t>>()),
      roleDamageMap(std::make_shared<OrderedMap<PersonRecord, int64_t>>()) {
    poolListObj_ = std::make_shared<std::vector<Handle<SceneObject>>>();
}

BattleScene::~BattleScene() = default;

// ---- Life cycle ----

Routine BattleScene::OnStart() {
    // The battle may be closed and its scene dropped while this waits; a scene that no shared pointer owns is
    // kept alive by its owner for as long as the routine runs.
    const std::weak_ptr<BattleScene> weak = weak_from_this();
    // A scene that no shared pointer owns has an expired weak pointer from the start. Remembering
    // this keeps the loop below from taking it for a closed scene.
    const bool shared = !weak.expired();
    // While this is set, GetBattleActivateActorAllList also returns units that are still in
    // ReadyState. It is taken back once onStart ends the wait.
    ActivateActor = true;
    while (!onStart) {
        co_await WaitSeconds(kStartPollSeconds);
        // The scene may have gone during the wait, so this test reads only locals and stands
        // before the loop looks at the member onStart again.
        if (shared && weak.expired()) co_return;
    }
    ActivateActor = false;
}

// Ends the fighting but keeps the scene's lists and data, so results can still be read; OnClose
// does the tear-down. Both skill managers are stopped before the units lose their movers.
void BattleScene::OnFinish() {
    if (battleSystemMgr != nullptr) {
        if (battleSystemMgr->enemySkillManager) battleSystemMgr->enemySkillManager->Stop();
        if (battleSystemMgr->playerSkillManager) battleSystemMgr->playerSkillManager->Stop();
    }
    for (const RoleList& side : {playerRoles_, enemyRoles_}) {
        for (const RoleHandle& role : Snapshot(side)) {
            RoleControl* unit = role.Alive();
            if (unit == nullptr || !unit->sceneObject().activeSelf()) continue;
            // Only the movement component goes; the unit itself stays in the scene and in its
            // lists.
            if (LocomotionController* mover = unit->locomotion.Alive()) Destroy(mover);
        }
    }
    if (battleSystemData && battleSystemData->BattleTime)
        battleSystemData->BattleTime->Finish(static_cast<float>(Time::time()));
    // The time scale is global and outlasts the battle, so a sped-up or slowed fight must put it
    // back to 1. OnClose does the same for a battle closed without OnFinish.
    Time::SetTimeScale(1);
    const RuntimePlatform platform = Application::platform();
    if (platform == RuntimePlatform::WindowsEditor || platform == RuntimePlatform::OSXEditor) LogDamageReport();
    SkillSystemProfiler::LogProfilerResult();
}

// Tears the battle down from the outside in. The routines stop first so that none resumes on
// objects removed below, and the skill lists are emptied while battleSystemData is still there,
// because BattleSceneOver lets go of it.
void BattleScene::OnClose() {
    EnumCoroutine::Instance().StopAllRoutines();
    Time::SetTimeScale(1);
    if (battleSystemData) {
        battleSystemData->IsBattling = false;
        for (const auto& skills : {battleSystemData->EnemySkillData, battleSystemData->PlayerSkillData})
            if (skills && skills->MountSkillList) skills->MountSkillList->clear();
        for (const auto& skills : {battleSystemData->PlayerSkillData, battleSystemData->EnemySkillData})
            if (skills && skills->HaremSkillList) skills->HaremSkillList->clear();
    }
    StopSound();
    if (SwitchLayer* layer = SwitchLayer::Instance.Alive()) Destroy(&layer->sceneObject());
    // The static handle may be unset; the scene is searched for the bars in that case.
    Handle<HUDSort> bars = HUDSort::m_Instance ? HUDSort::m_Instance : SceneObject::FindObjectOfType<HUDSort>(true);
    if (bars) Destroy(&bars->sceneObject());
    BattleSceneOver();
    if (ObjectPool* pool = ObjectPool::GetInstanceRef()) pool->Clears();
    if (poolListObj_) {
        // Walks a copy of the list, so code that runs during Destroy may change poolListObj_
        // without upsetting the loop.
        for (const Handle<SceneObject>& object : std::vector<Handle<SceneObject>>(*poolListObj_))
            if (SceneObject* alive = object.Alive()) Destroy(alive);
    }
}

// Lets go of everything the scene holds, and the order matters: the skill managers, the effect
// cache and the actor templates are all reached through battleSystemMgr, so they are cleared
// before that pointer is dropped. The steps check for null, as some modes leave parts unmade and a
// second run finds the pointers already empty.
void BattleScene::BattleSceneOver() {
    if (battleSystemData && battleSystemData->EnemyActorProperty) battleSystemData->EnemyActorProperty->clear();
    if (battleSystemMgr != nullptr) {
        // Some modes never make the skill managers.
        if (auto player = battleSystemMgr->playerSkillManager) player->Clears();
        battleSystemMgr->playerSkillManager = nullptr;
        if (auto enemy = battleSystemMgr->enemySkillManager) enemy->Clears();
        battleSystemMgr->enemySkillManager = nullptr;
        if (CacheObjectManager* effects = battleSystemMgr->CacheManager().Alive()) effects->ClearCachePool();
    }
    // Running tweens could still be moving or fading objects destroyed further down, so they end
    // first.
    Tweens::KillAll();
    // The map is emptied before the pointer is dropped, so another holder of the same map loses
    // its groups too. The plain role lists below are only released, and another holder keeps their
    // contents.
    if (playerRoleMap_) playerRoleMap_->clear();
    playerRoleMap_ = nullptr;
    if (enemyRoleMap_) enemyRoleMap_->clear();
    enemyRoleMap_ = nullptr;
    playerHeroRoles_ = enemyHeroRoles_ = nullptr;
    enemySoldierRoles_ = playerSoldierRoles_ = nullptr;
    playerRoles_ = enemyRoles_ = nullptr;
    TDRoleCtrls_ = nullptr;
    // Checked anew and done late: the templates are disposed of after the role lists are released,
    // but while the manager that leads to them is still set.
    if (battleSystemMgr != nullptr) {
        if (ActorCacheManager* templates = battleSystemMgr->ActorCacheMgr().Alive()) templates->Dispose();
    }
    battleSystemMgr = nullptr;
    // Some modes never make the backgrounds.
    if (backGroundImg) {
        for (const Handle<TextureBackedSprite>& sprite : *backGroundImg)
            if (TextureBackedSprite* alive = sprite.Alive()) Destroy(&alive->sceneObject());
    }
    backGroundImg = nullptr;
    if (BattleSceneControl* control = battleSceneCtrl.Alive()) DestroyImmediate(&control->sceneObject());
    battleSceneCtrl = nullptr;
    // From here on InitTotalActorNum returns at once and CalucalateTotalActorNum changes no
    // counter, though the latter still sends its notification.
    battleSystemData = nullptr;
    battleSceneObj = nullptr;
    // Also done in OnClose; it is needed here because BattleSceneOver can be called on its own by
    // name.
    if (SwitchLayer* layer = SwitchLayer::Instance.Alive()) Destroy(&layer->sceneObject());
}

void BattleScene::SetPlayerIdleState(FSMStateTranstion transition) {
    ApplyTransition(playerRoles_, transition);
}
void BattleScene::SetEnemyIdleState(FSMStateTranstion transition) {
    ApplyTransition(enemyRoles_, transition);
}
void BattleScene::SetTDIdleState(FSMStateTranstion transition) {
    ApplyTransition(TDRoleCtrls_, transition);
}

// ---- Targets ----

RoleHandle BattleScene::GetRandomRole(bool IsPlayer) {
    const RoleList& all = IsPlayer ? playerRoles_ : enemyRoles_;
    if (IsEmpty(all)) return {};
    // Relies on Range leaving out its upper bound: 4 units give an index from 0 to 3.
    return (*all)[Random::Range(0, static_cast<int>(all->size()))];
}

// Finds whom a unit should attack. An empty handle has two meanings: there is nobody to attack, or
// PickUnitTarget has set the unit's attackTarget to a transform to head for without naming a
// target.
RoleHandle BattleScene::SelectTarget(RoleHandle role) {
    RoleControl* unit = role.Raw();
    PersonProperty* record = RecordOf(role);
    if (record == nullptr) return {};
    // The unit's own group number goes in together with the opposite side, so the answer is the
    // enemy group it faces. The manager is asked when there is one; otherwise the scene answers
    // itself.
    RoleList enemies = battleSystemMgr != nullptr
                           ? battleSystemMgr->GetBattleActorList(record->Group, !record->IsPlayer)
                           : GetBattleActorList(record->Group, !record->IsPlayer);
    // Must be stored before the nearest search below, because NearestEnemy reads the candidates
    // from the unit and takes no list. An empty or null answer is stored too and so replaces an
    // outdated list.
    unit->enemyList = enemies;
    if (IsEmpty(enemies)) return {};

    // Once either side of the fight is a TD unit, distance decides instead of pairing. Only the
    // first enemy's kind is looked at, which is enough as GetBattleActorList hands out TD units in
    // a list of their own.
    if (record->AcotrType == ActorType::TD || IsKind(enemies->front(), ActorType::TD)) {
        RoleHandle nearest = FindNearestTDTarget(role);
        // The search goes through Raw handles, so its result still has to pass Exists. If it
        // fails, the unit gets no target this time; the next nearest is not tried.
        return Exists(nearest) ? nearest : RoleHandle();
    }

    // PickUnitTarget only appends to this scratch list, so leftovers of the previous call have to
    // go first.
    _soliders.clear();
    return PickUnitTarget(*unit, *enemies, _soliders);
}

// Chooses by kind. A hero goes for the enemy hero first and for a random soldier if there is none.
// Other units go for the soldier with their own Index and turn to the hero only when no soldier is
// left. For example, a soldier with Index 2 facing soldiers 0, 1 and 3 finds no partner: it gets
// one of the three as attackTarget and the method returns an empty handle.
RoleHandle BattleScene::PickUnitTarget(RoleControl& unit, const std::vector<RoleHandle>& enemies,
                                       std::vector<RoleHandle>& soldiers) {
    RoleHandle hero;
    for (const RoleHandle& enemy : enemies) {
        if (!Exists(enemy)) continue;
        if (IsKind(enemy, ActorType::Hero))
            hero = enemy; // the last hero in list order wins
        else
            soldiers.push_back(enemy);
    }
    // Covers both kinds of attacker and gives an empty handle when there is no hero either. It
    // also guarantees that the random pick below never works on an empty list.
    if (soldiers.empty()) return hero;
    auto randomSoldier = [&soldiers] { return soldiers[Random::Range(0, static_cast<int>(soldiers.size()))]; };
    if (unit.HeroInfo->AcotrType != ActorType::Hero) {
        // Soldiers pair up with the enemy soldier of the same number; without one they head for a random one.
        for (const RoleHandle& enemy : soldiers)
            if (enemy->Index == unit.Index) return enemy;
        unit.attackTarget = randomSoldier()->cacheTransform;
        return {};
    }
    return Exists(hero) ? hero : randomSoldier();
}

RoleHandle BattleScene::FindNearestTDTarget(const RoleHandle& role) {
    return NearestEnemy(role);
}

// Measures to the enemy's edge by taking roleSize off the distance, so a large unit can win over a
// closer small one. An enemy at 5 with size 1 scores 4 and beats one at 4.5 with size 0.2, which
// scores 4.3. Scores may be negative when the units overlap.
RoleHandle BattleScene::NearestEnemy(const RoleHandle& role) {
    RoleControl* unit = role.Raw();
    if (unit == nullptr || !unit->enemyList || !unit->cacheTransform.IsReadable()) return {};
    const Vector3 from = unit->cacheTransform->position();
    const float yRate = BattleSystemManager::YRate();
    RoleHandle nearest;
    float best = 0;
    for (const RoleHandle& enemy : *unit->enemyList) {
        RoleControl* other = enemy.Raw();
        if (other == nullptr || !other->cacheTransform.IsReadable()) continue; // nothing to measure
        const float distance =
            SteeringForSeek::Distance(from, other->cacheTransform->position(), yRate) - other->roleSize;
        // The null test lets the first measured enemy in whatever its score, so the starting 0 in
        // best is never compared. The strict comparison keeps the earlier enemy on a tie.
        if (nearest.IsNull() || distance < best) {
            nearest = enemy;
            best = distance;
        }
    }
    return nearest;
}

// IsPlayer names the side whose units are returned, not the side that asks. As long as TD units
// remain, the grid is bypassed: the whole player list faces the whole TD list, and SlotIndex plays
// no part.
RoleList BattleScene::GetBattleActorList(int SlotIndex, bool IsPlayer) {
    if (!IsEmpty(TDRoleCtrls_)) return IsPlayer ? playerRoles_ : TDRoleCtrls_;
    return GridGroup(IsPlayer ? playerRoleMap_ : enemyRoleMap_, SlotIndex);
}

// Finds the group to fight in the first row that still has one; later rows are not considered
// until that row is empty. With groups 1, 4 and 8 left, slot 5 has column 2 and looks in row 0 for
// 2, then 1, and gets group 1. The result is the scene's own list, not a copy, so later removals
// show in it.
RoleList BattleScene::GridGroup(const RoleMap& side, int SlotIndex) {
    if (!side || side->empty()) return nullptr;
    for (int row = 0; row < kRows; ++row) {
        const int base = row * kColumns;
        if (!side->contains(base) && !side->contains(base + 1) && !side->contains(base + 2)) continue;
        const int column = SlotIndex % kColumns; // a truncating remainder; groups are 0..8, others take column 0
        const int* preference = kColumnPreference[column < 0 ? 0 : column];
        for (int choice = 0; choice < kColumns; ++choice) {
            auto it = side->find(base + preference[choice]);
            if (it != side->end()) return it->second;
        }
    }
    // Reached when no key lies in 0 to 8; a row that passed the test above has already returned
    // one of its groups.
    return nullptr;
}

RoleList BattleScene::GetBattleGroupList(int SlotIndex, bool IsPlayer) {
    const RoleMap& side = IsPlayer ? playerRoleMap_ : enemyRoleMap_;
    if (side) {
        auto it = side->find(SlotIndex);
        if (it != side->end()) return it->second;
    }
    // A missing group gives a fresh empty list where GetBattleActorList would give null. Roles
    // added to it do not join any group of the scene.
    return std::make_shared<std::vector<RoleHandle>>();
}

// Builds a new list that the caller may change freely. It is null when the side has no units, but
// empty when all of them are still in ReadyState, so callers must handle both.
RoleList BattleScene::GetBattleActivateActorAllList(bool IsPlayer) {
    const RoleList& all = IsPlayer ? playerRoles_ : enemyRoles_;
    if (IsEmpty(all)) return nullptr;
    auto out = std::make_shared<std::vector<RoleHandle>>();
    out->reserve(all->size());
    for (const RoleHandle& role : *all) {
        RoleControl* unit = role.Raw();
        if (ActivateActor || (unit != nullptr && unit->curFsmStateId != FSMStateID::ReadyState)) out->push_back(role);
    }
    return out;
}

RoleList BattleScene::GetBattleHeroList(bool IsPlayer) {
    return IsPlayer ? playerHeroRoles_ : enemyHeroRoles_;
}

// ---- Removal and the troop counters ----

void BattleScene::RemoveBattleActor(RoleHandle ctl) {
    if (!Exists(ctl)) return;
    PersonProperty* record = RecordOf(ctl);
    if (record == nullptr) return;
    // TD units are kept in their own list alone, so the side list and the grid need no change.
    if (record->AcotrType == ActorType::TD) {
        RemoveFrom(TDRoleCtrls_, ctl);
        CalucalateTotalActorNum(ctl);
        return;
    }
    const bool isPlayer = record->IsPlayer;
    switch (record->AcotrType) {
    case ActorType::Hero:
        RemoveFrom(isPlayer ? playerHeroRoles_ : enemyHeroRoles_, ctl);
        CalucalateTotalActorNum(ctl);
        break;
    case ActorType::Soldier:
        RemoveFrom(isPlayer ? playerSoldierRoles_ : enemySoldierRoles_, ctl);
        // This notifies the top UI at once, at a moment when the unit has left its kind's list but
        // is still in the side list and its group.
        CalucalateTotalActorNum(ctl);
        break;
    case ActorType::Building:
        RemoveFrom(isPlayer ? playerBuildingCtrls_ : enemyBuildingCtrls_, ctl);
        break;
    default:
        break;
    }
    RemoveFrom(isPlayer ? playerRoles_ : enemyRoles_, ctl);

    const RoleMap& side = isPlayer ? playerRoleMap_ : enemyRoleMap_;
    if (!side || side->empty()) return;
    auto it = side->find(record->Group);
    if (it == side->end()) return;
    // A copy of the pointer, so the list stays alive for the steps below whatever happens to the
    // map entry.
    const RoleList group = it->second;
    if (!IsEmpty(group)) {
        RemoveFrom(group, ctl);
        if (!group->empty()) return;
    }
    side->erase(record->Group); // the group is gone: targeting moves on to the next column or row
}

// Takes the starting strength from the lists as they stand, so it has to run after the units are
// created. CalucalateTotalActorNum then counts the Cur values down, and the other two keep the
// full strength.
void BattleScene::InitTotalActorNum() {
    if (!battleSystemData) return;
    TotalActorCount& count = battleSystemData->TotalActorCount;
    count = TotalActorCount{};
    count.PlayerCount = playerRoles_ ? static_cast<int>(playerRoles_->size()) : 0;
    count.CurPlayerCount = count.PlayerCount;
    // Without an enemy map the enemy counts stay at the zeros set by the reset above.
    if (!enemyRoleMap_) return;
    // TD units count as enemies: 12 units in the enemy list and 1 TD unit make 13.
    count.EnemyCount = static_cast<float>(enemyRoles_ ? enemyRoles_->size() : 0) +
                       static_cast<float>(TDRoleCtrls_ ? TDRoleCtrls_->size() : 0);
    count.CurEnemyCount = count.EnemyCount;
    Log::Info("总兵力:{},{}", count.PlayerCount, count.EnemyCount);
}

// Takes one unit off the side of ctl and stops at zero, so a surplus call cannot make the count
// negative. Each call removes one more, so it must run once per lost unit.
void BattleScene::CalucalateTotalActorNum(RoleHandle ctl) {
    const PersonProperty* record = RecordOf(ctl);
    if (record != nullptr && battleSystemData) {
        TotalActorCount& count = battleSystemData->TotalActorCount;
        if (record->IsPlayer)
            count.CurPlayerCount = std::max(0, count.CurPlayerCount - 1);
        else
            count.CurEnemyCount = std::max(0.0f, count.CurEnemyCount - 1.0f);
    }
    // Sent even when there was no record or no data to count with.
    BattleNotify::Send(kUpdateTopUi);
}

// ---- Damage totals ----

void BattleScene::SetHeroBattleDamage(int id, int damage) {
    (*HeroBattleDamageMap)[id] += damage;
}

// Accepts heroes and soldiers only. LogDamageReport depends on this, since it books every record
// that is not a hero as a soldier.
void BattleScene::SetRoleDamage(PersonRecord heroInfo, int damage) {
    if (!heroInfo || (heroInfo->AcotrType != ActorType::Hero && heroInfo->AcotrType != ActorType::Soldier)) return;
    (*roleDamageMap)[heroInfo] += damage;
}

// Only passes the death on to the unit's buffs; taking the unit out of the lists is the job of
// RemoveBattleActor.
void BattleScene::OnActorDie(RoleHandle role) {
    RoleControl* unit = role.Alive();
    if (unit == nullptr) return;
    if (SkillBuffManager* buffs = unit->buffSkillMgr.Alive()) buffs->OnDie();
}

// The desktop editor's damage report: per side the totals, each hero with its group's soldiers, and each arm.
void BattleScene::LogDamageReport() const {
    struct SideTotals {
        int64_t heroes = 0, soldiers = 0;
        // Raw pointers will do as keys, because roleDamageMap holds the records for as long as
        // this method runs.
        OrderedMap<const PersonProperty*, int64_t> perHero;
        OrderedMap<int, std::pair<std::string, int64_t>> soldiersOfHero; // hero id -> soldier name, damage
        OrderedMap<std::string, int64_t> perSoldierName;
    };
    SideTotals sides[2]; // 0 the enemy, 1 the player
    for (const auto& [record, damage] : *roleDamageMap) {
        SideTotals& side = sides[record->IsPlayer ? 1 : 0];
        if (record->AcotrType == ActorType::Hero) {
            side.heroes += damage;
            side.perHero[record.get()] += damage;
        } else {
            side.soldiers += damage;
            // Soldiers are joined to their hero by the hero's id, with 0 standing for no hero. If
            // hero 7 did 500 and two soldier records with that id did 120 and 80, the hero's line
            // shows 500, 200 and a sum of 700.
            const int heroId = record->HeroProperty ? record->HeroProperty->ID : 0;
            const std::string name = record->SoliderProperty ? record->SoliderProperty->Name : std::string();
            auto& group = side.soldiersOfHero[heroId];
            // One name is kept per hero, so with several soldier names the last record's name is
            // shown, while the damage of all of them is added up.
            group.first = name;
            group.second += damage;
            side.perSoldierName[name] += damage;
        }
    }
    const char* titles[2] = {"敌方伤害", "我方伤害"};
    for (int s = 0; s < 2; ++s) {
        const SideTotals& side = sides[s];
        std::string text = fmt::format("{}\n", titles[s]);
        text += fmt::format("伤害总和:{}\n", side.heroes + side.soldiers);
        text += fmt::format("武将伤害总和:{}\n", side.heroes);
        text += fmt::format("兵种伤害总和:{}\n", side.soldiers);
        text += "----------------------部队伤害-----------------------\n";
        // A hero without an entry in roleDamageMap gets no line here; the damage of its soldiers
        // then appears only in the totals and in the part by soldier name.
        for (const auto& [hero, damage] : side.perHero) {
            const int heroId = hero->HeroProperty ? hero->HeroProperty->ID : 0;
            const std::string heroName = hero->HeroProperty ? hero->HeroProperty->Name : std::string();
            auto group = side.soldiersOfHero.find(heroId);
            const std::string soldierName = group != side.soldiersOfHero.end() ? group->second.first : "";
            const int64_t soldierDamage = group != side.soldiersOfHero.end() ? group->second.second : 0;
            text += fmt::format("武将->{}:{}   兵种->{}:{}   部队伤害总和:{}\n", heroName, damage, soldierName,
                                soldierDamage, damage + soldierDamage);
        }
        text += "-----------------------------------------------------\n";
        text += "----------------------兵种类型伤害总和---------------\n";
        for (const auto& [name, damage] : side.perSoldierName)
            text += fmt::format("{}:{}\n", name, damage);
        text += "-----------------------------------------------------\n";
        // Written at error level although it reports no failure.
        Log::Error("{}", text);
    }
}

// ---- Reflection ----

GARRISON_REFLECT_NAMED(IBattleScene, "BattleSystemMachine::IBattleScene") {
    // The quoted names are what by-name callers use, so a member renamed in C++ has to keep its
    // string here.
    r.Property("playerRoleMap", &IBattleScene::playerRoleMap, &IBattleScene::SetplayerRoleMap);
    r.Property("enemyRoleMap", &IBattleScene::enemyRoleMap, &IBattleScene::SetenemyRoleMap);
    r.Property("playerHeroRoles", &IBattleScene::playerHeroRoles, &IBattleScene::SetplayerHeroRoles);
    r.Property("enemyHeroRoles", &IBattleScene::enemyHeroRoles, &IBattleScene::SetenemyHeroRoles);
    r.Property("enemySoldierRoles", &IBattleScene::enemySoldierRoles, &IBattleScene::SetenemySoldierRoles);
    r.Property("playerSoldierRoles", &IBattleScene::playerSoldierRoles, &IBattleScene::SetplayerSoldierRoles);
    r.Property("playerRoles", &IBattleScene::playerRoles, &IBattleScene::SetplayerRoles);
    r.Property("enemyRoles", &IBattleScene::enemyRoles, &IBattleScene::SetenemyRoles);
    r.Property("TDRoleCtrls", &IBattleScene::TDRoleCtrls, &IBattleScene::SetTDRoleCtrls);
    r.Property("playerBuildingCtrls", &IBattleScene::playerBuildingCtrls, &IBattleScene::SetplayerBuildingCtrls);
    r.Property("enemyBuildingCtrls", &IBattleScene::enemyBuildingCtrls, &IBattleScene::SetenemyBuildingCtrls);
    r.Property("poolListObj", &IBattleScene::poolListObj, &IBattleScene::SetpoolListObj);
    r.Method("OnInit", &IBattleScene::OnInit);
    // The one entry that goes through a lambda, so that the routine passes through Unstarted
    // before a by-name caller receives it.
    r.Method("OnStart", [](IBattleScene& scene) { return Unstarted(scene.OnStart()); });
    r.Method("OnPlay", &IBattleScene::OnPlay);
    r.Method("WaitBattleStart", &IBattleScene::WaitBattleStart);
    r.Method("WaitBattleEnd", &IBattleScene::WaitBattleEnd);
    r.Method("OnFinish", &IBattleScene::OnFinish);
    r.Method("OnClose", &IBattleScene::OnClose);
    r.Method("GetRandomRole", &IBattleScene::GetRandomRole);
    r.Method("SelectTarget", &IBattleScene::SelectTarget);
    r.Method("GetBattleActorList", &IBattleScene::GetBattleActorList);
    r.Method("GetBattleGroupList", &IBattleScene::GetBattleGroupList);
    r.Method("GetBattleActivateActorAllList", &IBattleScene::GetBattleActivateActorAllList);
    r.Method("GetBattleHeroList", &IBattleScene::GetBattleHeroList);
    r.Method("RemoveBattleActor", &IBattleScene::RemoveBattleActor);
    r.Method("SetHeroBattleDamage", &IBattleScene::SetHeroBattleDamage);
    r.Method("SetRoleDamage", &IBattleScene::SetRoleDamage);
    r.Method("UpdateTotalHP", &IBattleScene::UpdateTotalHP);
    r.Method("BattleFailAttributeEvent", &IBattleScene::BattleFailAttributeEvent);
    r.Method("BattleWinAttributeEvent", &IBattleScene::BattleWinAttributeEvent);
    r.Method("InitHelpSolider", &IBattleScene::InitHelpSolider);
    r.Method("OnActorDie", &IBattleScene::OnActorDie);
}

GARRISON_REFLECT_NAMED(BattleScene, "BattleSystemMachine::BattleScene") {
    // The life-cycle, targeting and damage calls come in through this base, so only what
    // BattleScene adds is listed below.
    r.Base<IBattleScene>();
    r.Field("battleSceneCtrl", &BattleScene::battleSceneCtrl);
    r.Field("battleSystemData", &BattleScene::battleSystemData);
    r.Field("battleSceneObj", &BattleScene::battleSceneObj);
    r.Field("HeroBattleDamageMap", &BattleScene::HeroBattleDamageMap);
    r.Field("roleDamageMap", &BattleScene::roleDamageMap);
    r.Field("backGroundImg", &BattleScene::backGroundImg);
    r.Field("onStart", &BattleScene::onStart);
    r.Field("ActivateActor", &BattleScene::ActivateActor);
    r.Method("FindNearestTDTarget", &BattleScene::FindNearestTDTarget);
    r.Method("InitTotalActorNum", &BattleScene::InitTotalActorNum);
    r.Method("CalucalateTotalActorNum", &BattleScene::CalucalateTotalActorNum);
    r.Method("BattleSceneOver", &BattleScene::BattleSceneOver);
    r.Method("SetPlayerIdleState", &BattleScene::SetPlayerIdleState);
    r.Method("SetEnemyIdleState", &BattleScene::SetEnemyIdleState);
    r.Method("SetTDIdleState", &BattleScene::SetTDIdleState);
    r.Method("CreateMap", &BattleScene::CreateMap);
    r.Method("CreateTD", &BattleScene::CreateTD);
    r.Method("CreateHeroAndSolider", &BattleScene::CreateHeroAndSolider);
    r.Method("CreateRole", &BattleScene::CreateRole);
    r.Method("OnCreateRolePassivaSkill", &BattleScene::OnCreateRolePassivaSkill);
    r.Method("InitTDWall", &BattleScene::InitTDWall);
    r.Method("OnMountSkill", &BattleScene::OnMountSkill);
    r.Method("OnCarrySkill", &BattleScene::OnCarrySkill);
    r.Method("HaremSkill", &BattleScene::HaremSkill);
    r.Method("StartSound", &BattleScene::StartSound);
    r.Method("StopSound", &BattleScene::StopSound);
}

} // namespace garrison
