// TestBattleScene: the unit registry and the battle rules the units and skills call during a test battle. The
// group grid, the pick among units and the nearest enemy are the scene base's (BattleScene::GridGroup,
// PickUnitTarget, NearestEnemy); where the test battle's rules differ from the base's (which list a unit faces,
// active units, removal, the enemy top bar, help soldiers, the end rule) they are its own.

#include "battle/modes/test_battle_scene.h"

#include "battle/core/battle_notify.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/role_lists.h"
#include "battle/core/role_spawn.h"
#include "battle/skills/skill_buff_manager.h"
#include "battle/units/role_control.h"
#include "battle/units/steering.h"
#include "common/transform_helper.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

#include <algorithm>

namespace garrison {

namespace {

constexpr const char* kUpdateTopUi = "UPDATE_TOP_UI";

} // namespace

// While a tower stands, SlotIndex is ignored: a request for the enemy side gets the whole tower
// list and one for the player side gets every player unit. Once the last tower is removed, the
// same call goes by the group maps, and a side without groups yields null, which callers must
// accept.
RoleList TestBattleScene::GetBattleActorList(int SlotIndex, bool IsPlayer) {
    if (!IsEmpty(TDRoleCtrls_)) return IsPlayer ? playerRoles_ : TDRoleCtrls_;
    const RoleMap& side = IsPlayer ? playerRoleMap_ : enemyRoleMap_;
    if (!side || side->empty()) {
        Log::Error("Error: GetBattleActorList is null");
        return nullptr;
    }
    return BattleScene::GridGroup(side, SlotIndex);
}

// The side is flipped in the request: a player unit of group 2 asks for group 2 with IsPlayer
// false. The manager answers while the battle is open; without a manager or after a close, this
// component's own lists do.
RoleHandle TestBattleScene::SelectTarget(RoleHandle role) {
    RoleControl* unit = role.Raw();
    PersonProperty* record = RecordOf(role);
    if (record == nullptr) return {};
    RoleList enemies = battleSystemMgr != nullptr && !Closed()
                           ? battleSystemMgr->GetBattleActorList(record->Group, !record->IsPlayer)
                           : GetBattleActorList(record->Group, !record->IsPlayer);
    // Stored before the empty check, so a search that finds nobody also replaces the list left by
    // the previous search.
    unit->enemyList = enemies;
    // Also guards the front() call below, which needs at least one element.
    if (IsEmpty(enemies)) return {};

    // Only an enemy tower list makes the nearest-tower rule; a tower attacker picks like any other unit.
    if (IsKind(enemies->front(), ActorType::TD)) {
        RoleHandle nearest = FindNearestTDTarget(role);
        return Exists(nearest) ? nearest : RoleHandle();
    }

    std::vector<RoleHandle> soldiers;
    return BattleScene::PickUnitTarget(*unit, *enemies, soldiers);
}

RoleHandle TestBattleScene::FindNearestTDTarget(RoleHandle role) {
    return BattleScene::NearestEnemy(role);
}

// Null means the side has no units at all; an empty list means that all of them are still in
// WaitAnimationState. Asking for the player side and then the enemy side leaves both results
// pointing at the enemy's units, so a caller that needs both must copy the first.
RoleList TestBattleScene::GetBattleActivateActorAllList(bool IsPlayer) {
    const RoleList& all = IsPlayer ? playerRoles_ : enemyRoles_;
    if (IsEmpty(all)) return nullptr;
    // The one shared result list: each call replaces what the previous one returned.
    tempList->clear();
    for (const RoleHandle& role : *all) {
        const RoleControl* unit = role.Raw();
        if (unit != nullptr && unit->curFsmStateId != FSMStateID::WaitAnimationState) tempList->push_back(role);
    }
    return tempList;
}

// Unlike GetBattleActorList, this pays no heed to towers and does not return null. A group that
// exists is handed out as the live registry list, so changes to it change the battle.
RoleList TestBattleScene::GetBattleGroupList(int SlotIndex, bool IsPlayer) {
    const RoleMap& side = IsPlayer ? playerRoleMap_ : enemyRoleMap_;
    if (side) {
        auto it = side->find(SlotIndex);
        if (it != side->end() && it->second) return it->second;
    }
    // A fresh list for an unknown group; adding to it does not create the group.
    return std::make_shared<std::vector<RoleHandle>>();
}

RoleList TestBattleScene::GetBattleHeroList(bool IsPlayer) {
    return IsPlayer ? playerHeroRoles_ : enemyHeroRoles_;
}

RoleHandle TestBattleScene::GetRandomRole(bool IsPlayer) {
    const RoleList& all = IsPlayer ? playerRoles_ : enemyRoles_;
    if (IsEmpty(all)) return {};
    // The index must stay below size(), so this relies on Range leaving out its upper bound: three
    // units need 0, 1 or 2.
    return (*all)[static_cast<size_t>(Random::Range(0, static_cast<int>(all->size())))];
}

// Takes a unit out in steps: side counter, top bar message, list of its kind, list of its side,
// then its group. The counter goes down first, so the message already carries the new value while
// the lists still hold the unit.
void TestBattleScene::RemoveBattleActor(RoleHandle ctl) {
    PersonProperty* record = RecordOf(ctl);
    if (record == nullptr) {
        Log::Error("Error: RemoveActorLiveFlag ctl is null");
        return;
    }
    const bool isPlayer = record->IsPlayer;
    if (battleSystemData) {
        TotalActorCount& count = battleSystemData->TotalActorCount;
        // Both counters stop at zero, so surplus removals cannot make them negative.
        if (isPlayer)
            count.CurPlayerCount = std::max(0, count.CurPlayerCount - 1);
        else
            count.CurEnemyCount = std::max(0.0f, count.CurEnemyCount - 1.0f);
    }
    BattleNotify::Send(kUpdateTopUi);

    if (record->AcotrType == ActorType::TD) {
        RemoveFrom(TDRoleCtrls_, ctl); // towers are in no group map
        return;
    }
    switch (record->AcotrType) {
    case ActorType::Hero:
        RemoveFrom(isPlayer ? playerHeroRoles_ : enemyHeroRoles_, ctl);
        break;
    case ActorType::Soldier:
        RemoveFrom(isPlayer ? playerSoldierRoles_ : enemySoldierRoles_, ctl);
        break;
    case ActorType::Building:
        RemoveFrom(isPlayer ? playerBuildingCtrls_ : enemyBuildingCtrls_, ctl);
        break;
    default:
        break;
    }
    const RoleMap& side = isPlayer ? playerRoleMap_ : enemyRoleMap_;
    if (!side || side->empty()) {
        Log::Error("Error: RemoveActorLiveFlag is null");
        return;
    }
    RemoveFrom(isPlayer ? playerRoles_ : enemyRoles_, ctl);
    auto it = side->find(record->Group);
    if (it == side->end()) return;
    // A copy of the shared pointer, which keeps the list alive when its map entry is erased below.
    const RoleList group = it->second;
    if (IsEmpty(group)) {
        Log::Error("Error: RemoveActorLiveFlag is null:{},{},{}", ctl->sceneObject().name, record->Group, ctl->Index);
        side->erase(record->Group);
        return;
    }
    if (!RemoveFrom(group, ctl)) return;
    // Emptied groups leave the map, because an empty map is how the other methods tell that a side
    // has no group left. With a hero and one soldier in group 2, the first removal keeps key 2 and
    // the second erases it.
    if (group->empty()) side->erase(record->Group);
}

void TestBattleScene::UpdateTotalHP(RoleHandle ctl) {
    const PersonProperty* record = RecordOf(ctl);
    if (record == nullptr || record->IsPlayer) return;
    if (!record->HeroProperty || !battleSystemData) return;
    battleSystemData->TotalActorCount.CurEnemyCount = record->HeroProperty->Hp;
    BattleNotify::Send(kUpdateTopUi);
}

// Only passes the death on to the unit's buffs; taking the unit out of the registry is left to
// RemoveBattleActor.
void TestBattleScene::OnActorDie(RoleHandle role) {
    RoleControl* unit = role.Alive();
    if (unit == nullptr) return;
    if (SkillBuffManager* buffs = unit->buffSkillMgr.Alive()) buffs->OnDie();
}

// Only the group, the side and the soldier ID come from the old record; the stats are fixed,
// whatever the summoner's strength. A null record gives group 0, the enemy side and ID 0.
std::shared_ptr<ActorProperty> TestBattleScene::InitHelpSoliderData(const std::shared_ptr<ActorProperty>& old) {
    auto help = std::make_shared<ActorProperty>();
    help->Group = old ? old->Group : 0;
    help->IsPlayer = old && old->IsPlayer;
    help->BattleCount = 100;
    help->HeroProperty = std::make_shared<HeroProperty>();
    auto soldier = std::make_shared<SoliderProperty>();
    soldier->ID = old && old->SoliderProperty ? old->SoliderProperty->ID : 0;
    soldier->SoliderNum = 1;
    soldier->SoldierType = 1;
    soldier->ModelID = 151001;
    soldier->AttackType = 2;
    soldier->AttackSpeed = 1;
    soldier->WaitAtkTime = 0.6f;
    soldier->AttackDist = 3;
    soldier->MoveSpeed = 1;
    soldier->Attack = 20;
    soldier->Def = 20;
    soldier->Hp = 1000;
    soldier->MaxHP = 1000;
    soldier->IdleTime = 0;
    soldier->EnterSound = 180001;
    soldier->TrueShotTypeList->assign({1, 2});
    soldier->TrueShotAtkFate = 200;
    soldier->AttackPriorityType->assign({1});
    soldier->Name.clear();
    help->SoliderProperty = soldier;
    return help;
}

// Each early return comes before the unit joins a list, so a failed summon leaves the registry as
// it was. The side must still have a group for help to arrive.
std::shared_ptr<ActorProperty> TestBattleScene::InitHelpSolider(std::shared_ptr<ActorProperty> Prop, int i,
                                                                Handle<Transform> root, Vector3 pos) {
    if (!Prop) return nullptr;
    const int key = Prop->Group;
    std::shared_ptr<ActorProperty> help = InitHelpSoliderData(Prop);
    const bool isPlayer = help->IsPlayer;
    RoleMap& map = isPlayer ? playerRoleMap_ : enemyRoleMap_;
    if (!map || map->empty()) return nullptr;
    // Both sides' help soldiers come from the player's spawner.
    Handle<SceneObject> holder =
        battleSceneObj ? TransformHelper::FindChild(&battleSceneObj->transform(), "PlayerPoints") : nullptr;
    RoleSpawn* spawn = holder ? holder->GetComponent<RoleSpawn>().Alive() : nullptr;
    if (spawn == nullptr) {
        Log::Error("test battle: no RoleSpawn on \"PlayerPoints\"; the help soldier does not join");
        return nullptr;
    }
    RoleHandle unit = spawn->InitHelpSoliderActor(i, help, root, Vector2{pos.x, pos.y});
    if (!unit) return nullptr;
    // The new unit joins under the summoner's group number, in the lists of the summoner's side.
    BattleScene::JoinHelpSoldier(unit, key, isPlayer, map, isPlayer ? playerSoldierRoles_ : enemySoldierRoles_,
                                 isPlayer ? playerRoles_ : enemyRoles_, battleSystemData.get());
    return help;
}

// The order decides: no player units ends the battle even with towers standing, and a standing
// tower keeps it open even without enemy heroes. After that only heroes count: no towers, no enemy
// heroes and five enemy soldiers left is over.
bool TestBattleScene::WaitBattleEnd() {
    if (IsEmpty(playerRoles_)) return true;
    if (!IsEmpty(TDRoleCtrls_)) return false;
    return !enemyRoles_ || IsEmpty(enemyHeroRoles_);
}

} // namespace garrison
