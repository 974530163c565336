/*
 * Measures the two sides of a battle differently, player units by head and enemy heroes by HP, in
 * one shared TotalActorCount. InitTotalActorNum fills it from the group maps, so these must hold
 * their units before it runs; CalucalateTotalActorNum and UpdateTotalHP then keep it current and
 * notify the UI. The current enemy value is summed anew from the heroes at each change instead of
 * being reduced step by step, so it cannot drift from their records.
 */
#include "battle/modes/city_boss_battle_scene.h"

#include "battle/core/battle_notify.h"
#include "battle/core/battle_system_data.h"
#include "battle/modes/arean_battle_scene.h"
#include "battle/units/role_control.h"
#include "engine/log.h"
#include "engine/reflect.h"

#include <algorithm>

namespace garrison {

namespace {

constexpr const char* kUpdateTopUi = "UPDATE_TOP_UI";

// Null for an empty role, a unit without a record, a player unit or a non-hero, so callers need
// just one test. The pointer stays owned by the unit's HeroInfo.
const PersonProperty* EnemyHeroRecord(const RoleHandle& role) {
    const RoleControl* unit = role.Raw();
    if (unit == nullptr || !unit->HeroInfo) return nullptr;
    const PersonProperty& record = *unit->HeroInfo;
    return record.AcotrType == ActorType::Hero && !record.IsPlayer ? &record : nullptr;
}

} // namespace

const ModeTraits CityBossBattleScene::kTraits{
    .skillControl = ModeTraits::Skills::Standard,
    .enemyHarem = false,
    .towerAttackPositions = false,
    .walls = true,
    .soundFirst = false,
};

CityBossBattleScene::CityBossBattleScene(BattleSystemManager& manager) : ModeScene(manager, kTraits) {}

SceneRef CityBossBattleScene::Create(BattleSystemManager& manager) {
    return std::make_shared<CityBossBattleScene>(manager);
}

// The own finish with the group counts logged; the finish hook gets no data.
void CityBossBattleScene::OnFinish() {
    OwnFinish({.logLine = [this] { LogGroupCounts(*this); }});
}

void CityBossBattleScene::InitTotalActorNum() {
    if (!battleSystemData) return;
    TotalActorCount& count = battleSystemData->TotalActorCount;
    // The reset makes a repeated set-up start from zero instead of adding to the earlier sums.
    count = TotalActorCount{};
    if (playerRoleMap_)
        for (const auto& [group, units] : *playerRoleMap_)
            count.PlayerCount += units ? static_cast<int>(units->size()) : 0;
    count.CurPlayerCount = count.PlayerCount;
    if (!enemyRoleMap_) return;
    for (const auto& [group, units] : *enemyRoleMap_) {
        if (!units) continue;
        for (const RoleHandle& role : *units) {
            const PersonProperty* hero = EnemyHeroRecord(role);
            if (hero == nullptr) continue;
            // Example: heroes at 5000 of 5000 and 1000 of 3000 give a full value of 8000 and a
            // current value of 6000.
            count.EnemyCount += hero->MaxHP();
            count.CurEnemyCount += hero->Hp();
        }
    }
    Log::Info("总兵力:{},{}", count.PlayerCount, count.EnemyCount);
}

float CityBossBattleScene::RemainingEnemyHeroHp(const RoleHandle& leaving) const {
    float hp = 0;
    if (!enemyRoleMap_) return hp;
    for (const auto& [group, units] : *enemyRoleMap_) {
        if (!units) continue;
        for (const RoleHandle& role : *units) {
            // The leaving unit may still be in its group list, so it is skipped by handle,
            // whatever HP it has left.
            if (role == leaving) continue;
            // HP below zero counts as 0: heroes at -50 and 300 give 300, not 250.
            if (const PersonProperty* hero = EnemyHeroRecord(role)) hp += std::max(0.0f, hero->Hp());
        }
    }
    return hp;
}

// A fallen enemy leaves the bar at the HP of the enemy heroes that remain: the boss's own fall empties it, a
// soldier's or a tower's leaves it as it was.
void CityBossBattleScene::CalucalateTotalActorNum(RoleHandle ctl) {
    const RoleControl* unit = ctl.Raw();
    if (unit != nullptr && unit->HeroInfo && battleSystemData) {
        TotalActorCount& count = battleSystemData->TotalActorCount;
        if (unit->HeroInfo->IsPlayer)
            count.CurPlayerCount = std::max(0, count.CurPlayerCount - 1);
        else
            count.CurEnemyCount = RemainingEnemyHeroHp(ctl);
    }
    BattleNotify::Send(kUpdateTopUi);
}

// The bar follows the enemy heroes' HP as a whole; the bar's full value is their summed maximum.
void CityBossBattleScene::UpdateTotalHP(RoleHandle ctl) {
    const RoleControl* unit = ctl.Raw();
    // Player units count by head, so damage to them changes no counter here.
    if (unit == nullptr || !unit->HeroInfo || unit->HeroInfo->IsPlayer || !battleSystemData) return;
    battleSystemData->TotalActorCount.CurEnemyCount = RemainingEnemyHeroHp(RoleHandle());
    BattleNotify::Send(kUpdateTopUi);
}

GARRISON_REFLECT_NAMED(CityBossBattleScene, "BattleSystemMachine::CityBossBattleScene") {
    ReflectModeFrame(r);
}

} // namespace garrison
