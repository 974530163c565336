// InvadeBattleScene: the siege battle's set-up from the invade record, its start, play, end rule, targets,
// opponent lists, removal and finish.

#include "battle/modes/invade_battle_scene.h"

#include "battle/core/battle_notify.h"
#include "battle/core/battle_scene_control.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/cache_pool_helper.h"
#include "battle/core/camera_control.h"
#include "battle/core/game_data.h"
#include "battle/core/role_lists.h"
#include "battle/core/unit_records.h"
#include "battle/core/wall_control.h"
#include "battle/skills/skill_manager.h"
#include "battle/units/building_control.h"
#include "battle/units/role_control.h"
#include "battle/units/role_order.h"
#include "battle/units/steering.h"
#include "common/transform_helper.h"
#include "engine/content/template.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"
#include "scripthost/adaptors.h"

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace garrison {

namespace {

constexpr const char* kOpenBattleTimeUi = "OPEN_BATTLE_TIME_UI";
constexpr const char* kCloneSuffix = "(Clone)";
constexpr const char* kStandIn = "NoTeam"; // an enemy group number that has no spawn point

// An empty root gives an empty handle, so lookups can be nested without a test between them, as
// InitBuildingInfo does with "BattleScreen" and "Build_Default".
Handle<SceneObject> FindUnder(const Handle<SceneObject>& root, const std::string& name) {
    return root ? TransformHelper::FindChild(&root->transform(), name) : Handle<SceneObject>();
}

Vector3 ToVector3(const PosInfo& pos) {
    return {pos.x, pos.y, pos.z};
}

// The i-th position of a record's position list; null, logged, when the list is too short or the entry missing.
const PosInfo* PositionAt(const std::vector<std::shared_ptr<PosInfo>>& list, size_t i, const char* listName) {
    // Ids and positions are matched by index alone, so a position list shorter than its id list
    // has to be caught before indexing. Callers skip that one item and carry on with the rest.
    if (i < list.size() && list[i]) return list[i].get();
    Log::Error("invade layout: {} has no entry {} ({} entries); that item is skipped", listName, i, list.size());
    return nullptr;
}

// Both points are put at z 0, so the depth of a unit or building plays no part in choosing a
// target.
float BattleDistance(Vector2 a, Vector2 b) {
    return SteeringForSeek::Distance(Vector3(a.x, a.y, 0), Vector3(b.x, b.y, 0), BattleSystemManager::YRate());
}

// The nearest of `candidates` to `from` by `aim` (the point aimed at for a candidate); the first on equal
// distance. Units that are gone are passed over.
template <class Aim>
RoleHandle Nearest(const std::vector<RoleHandle>& candidates, Vector2 from, Aim aim) {
    RoleHandle best;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const RoleHandle& candidate : candidates) {
        if (!candidate.Alive()) continue;
        const float distance = BattleDistance(aim(candidate), from);
        // The first living candidate is taken whatever its distance, and the strict comparison
        // keeps the earlier one on a tie: distances 4, 3, 3 give the second candidate.
        if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

// Puts the spawn point of group g at child index g of `holder`, since the spawner (and the skills that aim at a
// group's point) take a group's point by child index. A group number without a point of its own below the
// highest gets an empty stand-in, so that the points above it keep their index; the holder's other children
// follow the points in their order.
void OrderGroupPoints(Transform& holder, const std::map<int, Transform*>& pointByGroup) {
    std::vector<Transform*> order;
    // The map yields the groups in ascending order, which the padding below depends on: the list
    // only grows, and a point's place in it is its group number.
    for (const auto& [group, point] : pointByGroup) {
        if (group < 0) {
            Log::Error("invade layout: group number {} is not a spawn slot; its point is not used", group);
            continue;
        }
        while (static_cast<int>(order.size()) < group)
            order.push_back(&SceneObject::Create(kStandIn, &holder)->transform());
        order.push_back(point);
    }
    // Indices are assigned from the front, so moving a later point never shifts the ones already
    // placed.
    for (int i = 0; i < static_cast<int>(order.size()); ++i)
        order[static_cast<size_t>(i)]->SetSiblingIndex(i);
}

} // namespace

const ModeTraits InvadeBattleScene::kTraits{
    .skillControl = ModeTraits::Skills::Standard,
    .enemyHarem = false,
    .towerAttackPositions = false,
    .walls = false,
    .soundFirst = false,
};

InvadeBattleScene::InvadeBattleScene(BattleSystemManager& manager) : ModeScene(manager, kTraits) {}

SceneRef InvadeBattleScene::Create(BattleSystemManager& manager) {
    return std::make_shared<InvadeBattleScene>(manager);
}

// ---- Set-up ----

void InvadeBattleScene::OnInit() {
    // Comes before the links are checked, so the game's hook runs even when set-up stops at the
    // next step.
    if (IHotBattleScene* hooks = Hooks()) hooks->OnInit(SelfValue(), Value());

    if (!InitSceneLinks()) return;

    InitMapBuildTier();
    const std::shared_ptr<PBInvadeSceneInfoProperty> info = battleSystemData->invadeInfoProper;
    // A missing record is logged but does not end set-up: the layout step returns at once, and the
    // building step still makes its two empty lists.
    if (!info) Log::Error("battle: the invade battle has no layout record; no buildings, walls or spawn points");
    // The layout has to precede CreateHeroAndSolider, because the enemy groups are placed at the
    // spawn points made and ordered here.
    InitSceneInfo(info);
    InitBuildingInfo(info);
    CreateTD();
    CreateAutoSkill();
    CreateHeroAndSolider();
    if (battleSystemData->PlayerSkillData) HaremSkill(battleSystemData->PlayerSkillData->HaremSkillList, true);
    InitTotalActorNum();
    InitPlayerIdleState();
    InitEnemyIdleState();
    InitTDIdleState();

    TempSendUp_TD_TriggerZ();
    // The weak pointer is also empty when no shared pointer owns the scene, so `shared` records
    // which case holds; otherwise such a scene would look closed from the start. The close count
    // covers that case.
    const std::weak_ptr<BattleScene> weak = weak_from_this();
    const bool shared = !weak.expired();
    const uint64_t closes = BattleSystemManager::CloseCount();
    // The captured `this` may be gone when the delay runs out, so both closing tests come before
    // any member is touched.
    Tweens::DelayedCall(kDeepTriggerTime, [this, weak, shared, closes] {
        // Nothing once the battle was closed meanwhile.
        if ((shared && weak.expired()) || BattleSystemManager::CloseCount() != closes) return;
        Recover_TD_TriggerZ();
    });
}

void InvadeBattleScene::InitMapBuildTier() {
    Handle<SceneObject> builds = FindUnder(battleSceneObj, "Build_Default");
    if (!builds) return;
    // The loop runs over a copy of the child list, so changes to the transforms cannot disturb the
    // iteration.
    for (Transform* child : std::vector(builds->transform().Children())) {
        Handle<SceneObject> centre = TransformHelper::FindChild(HandleOf(child), "Centre");
        if (!centre) {
            Log::Error("{}", child->sceneObject().name);
            continue;
        }
        const Vector3 at = child->position();
        // Only z changes: a "Centre" at y 25 puts the building at depth 2.5. A building without a
        // "Centre" keeps its depth and has its name logged.
        child->SetPosition({at.x, at.y, centre->transform().position().y / 10});
    }
}

void InvadeBattleScene::InitSceneInfo(std::shared_ptr<PBInvadeSceneInfoProperty> info) {
    if (!info) return;
    Handle<SceneObject> screen = SceneObject::Find("BattleScreen");
    if (!screen) return Log::Error("invade layout: no \"BattleScreen\"; the layout is not placed");

    if (Handle<SceneObject> build = FindUnder(screen, "Build")) {
        for (size_t i = 0; i < info->buildId.size(); ++i) {
            const PosInfo* pos = PositionAt(info->buildPos, i, "buildPos");
            if (pos == nullptr) continue;
            // The record's positions are relative to "Build", hence the local position.
            // CreateBuild logs a missing template and returns an empty handle, and the next
            // building is still tried.
            if (Handle<SceneObject> made = CreateBuild(std::to_string(info->buildId[i]), HandleOf(&build->transform())))
                made->transform().SetLocalPosition(ToVector3(*pos));
        }
    } else if (!info->buildId.empty()) {
        Log::Error("invade layout: no \"Build\" under \"BattleScreen\"; no building is placed");
    }

    if (Handle<SceneObject> points = FindUnder(screen, "TDPoints")) {
        for (size_t i = 0; i < info->tdId.size(); ++i) {
            const PosInfo* pos = PositionAt(info->tdPos, i, "tdPos");
            if (pos == nullptr) continue;
            // The spot is named after its index in the record, not after its tdId, which supplies
            // only the count here. When entry 1 has no position, the spots of three entries are
            // named "0" and "2".
            Handle<SceneObject> spot = SceneObject::Create(std::to_string(i), &points->transform());
            spot->tag = "TD";
            spot->transform().SetLocalPosition(ToVector3(*pos));
        }
    } else if (!info->tdId.empty()) {
        Log::Error("invade layout: no \"TDPoints\" under \"BattleScreen\"; no tower spot is placed");
    }

    Handle<SceneObject> holder = FindUnder(screen, "EnemyPoints");
    Handle<SceneObject> teamTemplate = FindUnder(screen, "TeamPos");
    if (!holder || !teamTemplate) {
        // Missing scene objects are reported only when the record has groups to place; a layout
        // without groups passes silently.
        if (!info->teamNumber.empty())
            Log::Error("invade layout: no \"EnemyPoints\" or \"TeamPos\" under \"BattleScreen\"; no spawn point");
        return;
    }
    std::map<int, Transform*> pointByGroup;
    for (size_t i = 0; i < info->teamNumber.size(); ++i) {
        const PosInfo* pos = PositionAt(info->teamPos, i, "teamPos");
        if (pos == nullptr) continue;
        const int group = info->teamNumber[i];
        // Each point is a copy of "TeamPos", activated explicitly so that it does not depend on
        // the template's own active state.
        Handle<SceneObject> point = Instantiate(*teamTemplate, &holder->transform());
        if (!point) continue;
        point->SetActive(true);
        point->name = std::to_string(group);
        point->transform().SetLocalScale({1, 1, 1});
        point->transform().SetLocalPosition(ToVector3(*pos));
        // emplace leaves the first entry untouched. The second object stays under the holder but
        // is not in the map, so it ends up behind the ordered points.
        if (!pointByGroup.emplace(group, &point->transform()).second)
            Log::Error("invade layout: group {} has a second spawn point; the first is used", group);
    }
    OrderGroupPoints(holder->transform(), pointByGroup);
}

Handle<SceneObject> InvadeBattleScene::CreateBuild(const std::string& name, Handle<Transform> parent) {
    const std::string path = kBuildFolder + name;
    Handle<SceneObject> prefab = CachePoolHelper::LoadSceneTemplate(path);
    if (!prefab) {
        Log::Error("没有找到资源:{}", path);
        return {};
    }
    Handle<SceneObject> made = Instantiate(*prefab, parent.Raw());
    if (!made) return {};
    // Every "(Clone)" is erased, so an instance named "12(Clone)" becomes "12" and can be found by
    // its plain name.
    for (size_t at; (at = made->name.find(kCloneSuffix)) != std::string::npos;)
        made->name.erase(at, std::char_traits<char>::length(kCloneSuffix));
    made->transform().SetLocalScale({1, 1, 1});
    return made;
}

void InvadeBattleScene::InitBuildingInfo(std::shared_ptr<PBInvadeSceneInfoProperty> info) {
    // Both lists are made before the record is tested, so they exist even without one;
    // WaitBattleEnd then reads the empty building list as no building standing.
    buildingCtrls = std::make_shared<std::vector<RoleHandle>>();
    wallCtrls = std::make_shared<std::vector<RoleHandle>>();
    if (!info) return;
    Handle<SceneObject> builds = FindUnder(SceneObject::Find("BattleScreen"), "Build_Default");
    for (const std::shared_ptr<BuildingInfo>& entry : info->buildingInfos) {
        if (!entry) continue;
        Handle<SceneObject> object = FindUnder(builds, entry->buildObjName);
        if (!object) continue;
        // Added only when absent, so an object that already carries a controller does not get a
        // second one.
        if (!object->GetComponent<LocomotionController>()) object->AddComponent<LocomotionController>();
        auto stats = std::make_shared<BuildingData>();
        // The record gives a single HP value, used as both current and maximum, so each building
        // or wall starts at full health.
        stats->Hp = stats->MaxHP = entry->hp;
        stats->Def = entry->def;
        // The object's tag, not the record, decides what it becomes. An object with neither tag
        // joins no list, so it is never a target and does not hold up the end of the battle.
        if (object->CompareTag("Build")) {
            Handle<BuildingControl> building = object->AddComponent<BuildingControl>();
            building->InitBuilding(stats, false);
            buildingCtrls->push_back(building);
        } else if (object->CompareTag("Wall")) {
            Handle<WallControl> wall = object->AddComponent<WallControl>();
            wall->InitWall(stats);
            wallCtrls->push_back(wall);
        }
        // Click listeners are added only when a game manager is present, and only to objects with
        // a "Click_Collider" below them.
        if (BattleNotify::HasGameManager())
            if (Handle<SceneObject> click = FindUnder(object, "Click_Collider")) click->AddComponent<RoleOrderListen>();
    }
}

void InvadeBattleScene::CreateAutoSkill() {
    if (battleSystemMgr == nullptr) return;
    // New schedulers replace whatever the manager held; true stands for the player's side, false
    // for the enemy's.
    battleSystemMgr->playerSkillManager = std::make_shared<SkillManager>(true);
    battleSystemMgr->enemySkillManager = std::make_shared<SkillManager>(false);
}

void InvadeBattleScene::TempSendUp_TD_TriggerZ() {
    SetTowerTriggerDepth(kDeepTriggerZ);
}

void InvadeBattleScene::Recover_TD_TriggerZ() {
    SetTowerTriggerDepth(kTriggerZ);
}

void InvadeBattleScene::SetTowerTriggerDepth(float depth) {
    // Works on a snapshot and passes over towers that are gone, since this also runs from the
    // delayed call, when the tower list may have changed since set-up.
    for (const RoleHandle& role : Snapshot(TDRoleCtrls_)) {
        RoleControl* tower = role.Alive();
        if (tower == nullptr) continue;
        if (BoxCollider* box = tower->sceneObject().GetComponent<BoxCollider>().Alive()) {
            // The size can only be set as a whole, so x and y are read back and just the depth is
            // replaced.
            const Vector3 size = box->size();
            box->SetSize({size.x, size.y, depth});
        }
    }
}

// ---- Start and play ----

Routine InvadeBattleScene::OnStart() {
    StartSound();
    StartThroughHooks();
    // Nothing is waited for here; co_return makes the function a coroutine, as the Routine return
    // type requires.
    co_return;
}

void InvadeBattleScene::OnPlay() {
    // The clock and schedulers start before the units are released from the ready state set up in
    // OnInit; towers are released along with both sides' units.
    StartSchedulersAndClock();
    BattleNotify::Send(kOpenBattleTimeUi);
    SetPlayerIdleState(FSMStateTranstion::WaitAnimation);
    SetEnemyIdleState(FSMStateTranstion::WaitAnimation);
    SetTDIdleState(FSMStateTranstion::WaitAnimation);
}

// ---- End, targets, removal, finish ----

bool InvadeBattleScene::WaitBattleEnd() {
    // The player's side is tested first, so the battle is also over when both sides are empty,
    // even with buildings standing. A missing map counts as an empty one.
    if (!playerRoleMap_ || playerRoleMap_->empty()) return true;
    if (enemyRoleMap_ && !enemyRoleMap_->empty()) return false;
    // Reached only once the enemy has no group left: with two buildings standing the battle goes
    // on, and it ends when RemoveBattleActor takes the last one off the list.
    if (buildingCtrls) return buildingCtrls->empty();
    return true;
}

RoleHandle InvadeBattleScene::SelectTarget(RoleHandle role) {
    RoleControl* unit = role.Alive();
    if (unit == nullptr || !unit->HeroInfo) return {};
    const bool isPlayer = unit->HeroInfo->IsPlayer;
    const Vector2 from = unit->movePosition();
    // Walls and buildings are measured to the attack position this unit would get at them, while
    // units are measured to their own move position.
    auto slotFor = [unit](const RoleHandle& target) { return unit->GetRecenAtkPos(target); };

    // The test is for equality, so the rule ends with the first wall removed: at four walls the
    // player's units turn to enemy units even if a wall is nearer.
    if (isPlayer && wallCtrls && wallCtrls->size() == kWallRuleCount)
        if (RoleHandle wall = Nearest(Snapshot(wallCtrls), from, slotFor)) return wall;

    // All opposing groups are gathered into one list, so the nearest unit wins regardless of its
    // group.
    std::vector<RoleHandle> opponents;
    if (const RoleMap side = isPlayer ? enemyRoleMap_ : playerRoleMap_)
        for (const auto& [group, list] : *side)
            for (const RoleHandle& other : Snapshot(list))
                opponents.push_back(other);
    if (RoleHandle nearest = Nearest(opponents, from, [](const RoleHandle& other) { return other->movePosition(); }))
        return nearest;

    // Buildings are a fallback for the player's units only; an enemy unit with no opponent left
    // gets an empty handle.
    if (isPlayer) return Nearest(Snapshot(buildingCtrls), from, slotFor);
    return {};
}

RoleList InvadeBattleScene::GetBattleActorList(int SlotIndex, bool IsPlayer) {
    const RoleMap* side = &playerRoleMap_;
    if (!IsPlayer) {
        // While any tower is listed, a request for the enemy side gets the tower list whatever the
        // slot index; the enemy groups are handed out only after that.
        if (TDRoleCtrls_ && !TDRoleCtrls_->empty()) return TDRoleCtrls_;
        side = &enemyRoleMap_;
    }
    if (!*side || (*side)->empty()) {
        Log::Error("Error: GetBattleActorList is null");
        return nullptr;
    }
    return GridGroup(*side, SlotIndex);
}

void InvadeBattleScene::RemoveBattleActor(RoleHandle ctl) {
    // Raw is used rather than Alive, so that a unit already counted as gone can still be
    // identified and taken off its list.
    RoleControl* unit = ctl.Raw();
    if (unit == nullptr) return;
    // Walls and buildings only leave their own list: no troop counter, no group map.
    const ActorType kind = unit->HeroInfo ? unit->HeroInfo->AcotrType : ActorType::Hero;
    // A unit without a record is treated as a hero and goes to the base removal. Taking a wall off
    // here is what changes the count that SelectTarget's five-wall rule reads.
    if (kind == ActorType::Wall) {
        RemoveFrom(wallCtrls, ctl);
        return;
    }
    if (kind == ActorType::Building) {
        RemoveFrom(buildingCtrls, ctl);
        return;
    }
    BattleScene::RemoveBattleActor(ctl);
}

void InvadeBattleScene::OnFinish() {
    OwnFinish({.data = DamageMapValue(), .activeSelf = true});
}

// ---- Reflection ----

GARRISON_REFLECT_NAMED(InvadeBattleScene, "BattleSystemMachine::InvadeBattleScene") {
    using S = InvadeBattleScene;
    // These strings are the names by which members are reached from outside; isGo is set that way
    // by the player's invade wait state, so changing a string breaks its users even though the
    // code still compiles.
    ReflectModeFrame(r);
    r.Field("buildingCtrls", &S::buildingCtrls);
    r.Field("wallCtrls", &S::wallCtrls);
    r.Field("isGo", &S::isGo);
    r.Method("InitMapBuildTier", &S::InitMapBuildTier);
    r.Method("InitSceneInfo", &S::InitSceneInfo);
    r.Method("InitBuildingInfo", &S::InitBuildingInfo);
    r.Method("CreateBuild", &S::CreateBuild);
    r.Method("TempSendUp_TD_TriggerZ", &S::TempSendUp_TD_TriggerZ);
    r.Method("Recover_TD_TriggerZ", &S::Recover_TD_TriggerZ);
}

} // namespace garrison
