// HedgingBattleScene: the camps, the units the game sends in during the battle, the HP report, targeting and the
// end rule of the hedging battles.

#include "battle/modes/hedging_battle_scene.h"

#include "battle/core/battle_notify.h"
#include "battle/core/battle_scene_control.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/cache_pool_helper.h"
#include "battle/core/camera_control.h"
#include "battle/core/role_lists.h"
#include "battle/core/role_spawn.h"
#include "battle/skills/skill_manager.h"
#include "battle/units/a_star.h"
#include "battle/units/building_control.h"
#include "battle/units/role_control.h"
#include "battle/units/steering.h"
#include "common/enum_coroutine.h"
#include "common/object_pool.h"
#include "common/resources/hot_resources.h"
#include "common/resources/resources_manager.h"
#include "common/transform_helper.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "scripthost/adaptors.h"
#include "scripthost/script_host_manager.h"

#include <array>
#include <fmt/format.h>

namespace garrison {

namespace {

// Stands in for an empty background id, and so also for the stem of the camp sprite names.
constexpr const char* kDefaultBackground = "10000";
constexpr const char* kStartNotification = "START_BATTLE_HEDGING";
constexpr const char* kCloseNotification = "CLOSE_BATTLE_HEDGING";
constexpr const char* kTimeUiNotification = "OPEN_BATTLE_TIME_UI";
constexpr const char* kCampProxy = "BattleHedgingProxy";
constexpr const char* kCampMaxHp = "BigCampMaxHp";
constexpr const char* kHedgingMediator = "BattleHedgingMediator";
constexpr const char* kPlotMediator = "PlotMediator";
constexpr const char* kPresencePath = "NewEffect/Battle/";
constexpr int kPresenceLimit = 20;
constexpr float kPresenceSeconds = 2.0f;
// At 0.1 s the game hears the camps' ratios at most about ten times a second.
constexpr float kReportSeconds = 0.1f;
// The spawn points a hero may arrive at: group anchors 0 to 3.
constexpr int kArrivalPoints = 4;
// How far a soldier stands from its hero's spawn point, in x and in y.
constexpr float kSoldierSpread = 0.5f;
// The camp object's depth is the y of its "Centre" divided by this.
constexpr float kDepthDivisor = 10.0f;

RoleList NewList() {
    return std::make_shared<std::vector<RoleHandle>>();
}

// The current HP of a side's camps; a destroyed camp has left its list.
float CampHp(const RoleList& camps) {
    // A missing or destroyed camp adds nothing, so a side with an empty list has 0 HP.
    float sum = 0;
    for (const RoleHandle& camp : Snapshot(camps)) {
        const RoleControl* unit = camp.Raw();
        if (unit != nullptr && unit->HeroInfo) sum += unit->HeroInfo->Hp();
    }
    return sum;
}

// InitTotalMaxHp stores this sum as the ratio's divisor, so a camp maximum changed afterwards does
// not reach the ratio until that method runs again.
float CampMaxHp(const RoleList& camps) {
    float sum = 0;
    for (const RoleHandle& camp : Snapshot(camps)) {
        const RoleControl* unit = camp.Raw();
        if (unit != nullptr && unit->HeroInfo) sum += unit->HeroInfo->MaxHP();
    }
    return sum;
}

// A facade method with one text argument, picked by name alone; void without a facade.
Value RetrieveMediator(const char* name) {
    auto steps = std::array{InvokeStack{"RetrieveMediator", InvokeType::Method, Params({Value::Text(name)}), nullptr}};
    return BattleNotify::OnFacade(steps);
}

// The camp HP the game's hedging proxy gives; 0, with one line, when the game has no proxy.
int ReadCampMaxHp() {
    Value hp;
    // While isLoading() is false the proxy is not asked at all; `hp` then stays nothing and takes
    // the same path as a missing property: one log line and 0.
    if (ScriptHostManager::isLoading()) {
        auto steps = std::array{InvokeStack{kCampMaxHp, InvokeType::Property, nullptr, nullptr}};
        hp = ScriptHostManager::Invoke(std::string_view(kCampProxy), steps);
    }
    if (hp.IsNothing()) {
        Log::Error("hedging battle: the game gives no {}.{}; the camp has 0 HP", kCampProxy, kCampMaxHp);
        return 0;
    }
    return static_cast<int>(hp.AsInt());
}

// The spawner of a side: the RoleSpawn of the scene object's "PlayerPoints" or "EnemyPoints".
Handle<RoleSpawn> SpawnerOf(const Handle<SceneObject>& sceneObj, bool isPlayer) {
    // A missing holder and a holder without the component end alike, in a log line and an empty
    // handle. CreateActor stops on that before it has touched the entry or any list.
    const char* child = isPlayer ? "PlayerPoints" : "EnemyPoints";
    Handle<SceneObject> holder = sceneObj ? TransformHelper::FindChild(&sceneObj->transform(), child) : nullptr;
    Handle<RoleSpawn> spawn = holder ? holder->GetComponent<RoleSpawn>() : Handle<RoleSpawn>();
    if (!spawn) Log::Error("hedging battle: \"{}\" has no RoleSpawn; the entry is not created", child);
    return spawn;
}

// The arrival effect under a hero for two seconds; nothing when the effect cannot be had.
void ShowPresence(const RoleHandle& hero) {
    ObjectPool& pool = ObjectPool::Instance();
    const std::string name = HedgingBattleScene::kPresenceEffect;
    // The template is loaded only while the pool lacks it, not at every arrival.
    if (!pool.ExsitPrefab(name))
        CachePoolHelper::RegisterOnce(name, CachePoolHelper::LoadSceneTemplate(kPresencePath + name), kPresenceLimit);
    // Tested only after the registration, so the template is made ready even when the hero could
    // not be created.
    if (!hero) return;
    Handle<SceneObject> effect = pool.CreateGameObject(name, false);
    if (!effect) return; // no template, or all twenty are out
    // As a child of the hero, at its local origin, the effect moves along with it while it is
    // shown.
    effect->transform().SetParent(&hero->transform(), false);
    effect->transform().SetLocalPosition({0, 0, 0});
    // The pool is looked up again when the delay ends, because it may be gone by then; the
    // reference taken above must not be captured.
    EnumCoroutine::Instance().DelayAction(
        [effect] {
            if (ObjectPool* current = ObjectPool::GetInstanceRef()) current->DestoryObj(effect, true);
        },
        kPresenceSeconds);
}

} // namespace

const ModeTraits HedgingBattleScene::kTraits{
    .skillControl = ModeTraits::Skills::Dungeon,
    .enemyHarem = false,
    .towerAttackPositions = false,
    .walls = false,
    .soundFirst = true,
};

HedgingBattleScene::HedgingBattleScene(BattleSystemManager& manager) : ModeScene(manager, kTraits) {}

SceneRef HedgingBattleScene::Create(BattleSystemManager& manager) {
    return std::make_shared<HedgingBattleScene>(manager);
}

// ---- Set-up ----

void HedgingBattleScene::OnInit() {
    // Without the scene links nothing below runs: no lists, no start notification and no HP
    // report.
    if (!InitSceneLinks()) return;
    CreateMap();
    // The registry starts empty: the game sends every unit in during the battle.
    playerRoleMap_ = std::make_shared<OrderedMap<int, RoleList>>();
    enemyRoleMap_ = std::make_shared<OrderedMap<int, RoleList>>();
    // The lists must exist, though empty, before the game sends a unit: CreateActor takes a
    // missing list as a battle not set up or already closed, and refuses the entry.
    playerHeroRoles_ = NewList();
    enemyHeroRoles_ = NewList();
    playerRoles_ = NewList();
    enemyRoles_ = NewList();
    playerSoldierRoles_ = NewList();
    enemySoldierRoles_ = NewList();
    CreateAutoSkill();
    InitBuildingInfo();
    // Must follow InitBuildingInfo. Summed earlier, the maxima would be 0 and CampRatio would
    // report 0 for both sides.
    InitTotalMaxHp();
    BattleNotify::Send(kStartNotification);
    // Comes after the notification because the routine looks up its mediator just once, at its
    // start; a mediator the game registers on hearing the notification is then found.
    EnumCoroutine::Instance().StartRoutine(TotalHpUpdate());
}

void HedgingBattleScene::CreateMap() {
    std::string id = battleSystemData ? battleSystemData->BackGroundImg : std::string();
    if (id.empty()) id = kDefaultBackground;
    if (!battleSceneObj) {
        Log::Error("hedging battle: no battle scene object; no map");
        return;
    }
    Handle<Transform> root(&battleSceneObj->transform());
    Handle<SceneObject> map = TransformHelper::FindChild(root, "Map");
    Handle<TextureBackedSprite> background = map ? map->GetComponentInChildren<TextureBackedSprite>(true) : nullptr;
    if (background) {
        background->SetTexture(HotResources::Load<Texture2D>(fmt::format("Texture/BattleScreen/HedgingImg/{}", id)));
        background->ForceBuild();
    } else {
        Log::Error("hedging battle: \"Map\" holds no background sprite");
    }
    // Example: id "10000" gives the player's camp the sprite "10000_1" and the enemy's "10000_2".
    for (auto [path, suffix] :
         {std::pair{"Build_Default/PlayerBuild", "_1"}, std::pair{"Build_Default/EnemyBuild", "_2"}}) {
        Handle<SceneObject> camp = TransformHelper::FindChild(root, path);
        Handle<SpriteRenderer> renderer = camp ? camp->GetComponent<SpriteRenderer>() : nullptr;
        if (!renderer) continue; // the camp's own absence is told by its set-up
        // A missing sprite keeps the one the camp has (the look-up logs it).
        if (std::shared_ptr<Sprite> sprite = ResourcesManager::LoadSprite(id + suffix)) renderer->sprite = sprite;
    }
}

void HedgingBattleScene::InitBuildingInfo() {
    // Both lists are created even if no camp is found, and WaitBattleEnd reads an empty one as a
    // side that has lost its camp.
    playerBuildingCtrls_ = NewList();
    enemyBuildingCtrls_ = NewList();
    Handle<SceneObject> camps =
        battleSceneObj ? TransformHelper::FindChild(&battleSceneObj->transform(), "Build_Default") : nullptr;
    if (!camps) Log::Error("hedging battle: the battle scene has no \"Build_Default\"; neither side has a camp");
    // Gives an empty handle when the parent is missing, so SetBuildInfo still runs and logs the
    // absence for each side.
    auto campObject = [&camps](const char* name) {
        return camps ? TransformHelper::FindChild(&camps->transform(), name) : Handle<SceneObject>();
    };
    // Only a camp that was really set up enters the list. An empty handle in it would make the
    // list non-empty and hide the missing camp from WaitBattleEnd.
    if (Handle<BuildingControl> enemy = SetBuildInfo(campObject("EnemyBuild"), false))
        enemyBuildingCtrls_->push_back(RoleHandle(enemy));
    if (Handle<BuildingControl> player = SetBuildInfo(campObject("PlayerBuild"), true))
        playerBuildingCtrls_->push_back(RoleHandle(player));
}

Handle<BuildingControl> HedgingBattleScene::SetBuildInfo(Handle<SceneObject> build, bool isPlayer) {
    if (!build) {
        Log::Error("hedging battle: the {} side has no camp object", isPlayer ? "player" : "enemy");
        return {};
    }
    Transform& t = build->transform();
    if (Handle<SceneObject> centre = TransformHelper::FindChild(Handle<Transform>(&t), "Centre")) {
        const Vector3 p = t.position();
        // Only the depth changes; x and y stay as placed. Example: a "Centre" at y = -25 puts the
        // camp at z = -2.5, so a camp lower on the map gets a smaller z.
        t.SetPosition({p.x, p.y, centre->transform().position().y / kDepthDivisor});
    }
    // Added only when lacking, so a camp object that already carries a Vehicle keeps that one and
    // does not get a second.
    if (!build->GetComponent<Vehicle>()) build->AddComponent<Vehicle>();
    auto stats = std::make_shared<BuildingData>();
    // Maximum and current HP come from one read, so a camp starts full: 5000 from the proxy gives
    // 5000 of 5000 and a ratio of 1.
    stats->MaxHP = stats->Hp = static_cast<float>(ReadCampMaxHp());
    stats->Def = 0;
    Handle<HedgingBuildingControl> camp = build->AddComponent<HedgingBuildingControl>();
    camp->InitBuilding(stats, isPlayer);
    return Handle<BuildingControl>(camp.Get());
}

void HedgingBattleScene::InitTotalMaxHp() {
    enemyTotalMaxHp = CampMaxHp(enemyBuildingCtrls_);
    playerTotalMaxHp = CampMaxHp(playerBuildingCtrls_);
}

// ---- The HP report ----

float HedgingBattleScene::CampRatio(bool isPlayer) const {
    const float max = isPlayer ? playerTotalMaxHp : enemyTotalMaxHp;
    // A camp without a maximum has no ratio; the game is told 0 rather than NaN.
    if (max == 0) return 0;
    // Example: a single camp of 5000 at 1250 HP gives 0.25, and once it has left the list 0 / 5000
    // gives 0. The result is not capped: HP raised above the stored maximum gives a ratio above 1.
    return CampHp(isPlayer ? playerBuildingCtrls_ : enemyBuildingCtrls_) / max;
}

Routine HedgingBattleScene::TotalHpUpdate() {
    // The scene can be destroyed while the routine waits, so it watches the scene through a weak
    // pointer. `shared` records whether a shared pointer owned the scene at all; without it, a
    // scene held in another way would look expired from the beginning and the report would end at
    // its first round.
    const std::weak_ptr<BattleScene> weak = weak_from_this();
    const bool shared = !weak.expired();
    // Looked up once and kept for every round. If it is missing, the loop goes on waiting without
    // reporting until the scene is gone.
    const Value mediator = RetrieveMediator(kHedgingMediator);
    if (mediator.IsNothing())
        Log::Error("hedging battle: the game has no {}; the camps' HP is not shown", kHedgingMediator);
    for (;;) {
        co_await WaitSeconds(kReportSeconds);
        // Has to be the first step after the wait: CampRatio reads members, which must not be
        // touched once the scene is destroyed.
        if (shared && weak.expired()) co_return;
        if (mediator.IsNothing()) continue;
        // The order of the arguments matters: the player's ratio first, then the enemy's.
        auto steps = std::array{InvokeStack{"UpdateTotalHp", InvokeType::Method,
                                            Params({Value(CampRatio(true)), Value(CampRatio(false))}), nullptr}};
        ScriptHostManager::Invoke(mediator, steps);
    }
}

// ---- Start and play ----

void HedgingBattleScene::StartThroughPlot() {
    const std::weak_ptr<BattleScene> weak = weak_from_this();
    const bool shared = !weak.expired();
    // Every way of starting goes through this function: the plot's answer, which may come much
    // later, and both fallbacks below, which call it at once. Because the game may keep it longer
    // than the scene lives, it tests the weak pointer before it writes to a member.
    std::function<void()> start = [this, weak, shared] {
        if (shared && weak.expired()) return; // answered after the battle was closed
        isStart = true;
    };
    // Without the game nobody would answer the plot: start at once, as notifications do.
    if (!BattleNotify::HasFacade()) return start();
    const Value plot = RetrieveMediator(kPlotMediator);
    // The stage record is needed as much as the mediator, since its id tells the plot which stage
    // to play.
    if (plot.IsNothing() || !battleSystemData || !battleSystemData->FBData) {
        Log::Error("hedging battle: no {} or no stage record; the battle starts without its plot", kPlotMediator);
        return start();
    }
    auto steps = std::array{InvokeStack{
        "Plot_CopyScene", InvokeType::Method,
        Params({Value(true), Value(battleSystemData->FBData->id), ToValue<std::function<void()>>(start)}), nullptr}};
    // On this path isStart is not set here; it waits for the game to call `start`.
    ScriptHostManager::Invoke(plot, steps);
}

// Does not wait for the plot: the walls are flushed as soon as the request is made, and the
// routine ends in its first run. The wait for the plot rests on isStart alone.
Routine HedgingBattleScene::OnStart() {
    StartThroughPlot();
    AStar::Instance().FlushMapWall();
    co_return;
}

// The clock is started before the notification, so the time display is opened on a battle whose
// clock has been set going.
void HedgingBattleScene::OnPlay() {
    StartSound();
    StartSchedulersAndClock();
    BattleNotify::Send(kTimeUiNotification);
}

// ---- During the battle ----

bool HedgingBattleScene::WaitBattleEnd() {
    // True as soon as either side's camp list is missing or empty. Heroes and soldiers do not
    // count: a side without units fights on while its camp stands, and a side with many units is
    // beaten when its camp falls.
    return !playerBuildingCtrls_ || playerBuildingCtrls_->empty() || !enemyBuildingCtrls_ ||
           enemyBuildingCtrls_->empty();
}

// Searches in two passes: living units of the other side first, and camps only if there is no such
// unit. A soldier at distance 9 is therefore chosen over a camp at distance 1. The result is empty
// for a role without a record or when nothing is left to attack.
RoleHandle HedgingBattleScene::SelectTarget(RoleHandle role) {
    RoleControl* unit = role.Raw();
    if (unit == nullptr || !unit->HeroInfo) return {};
    const bool isPlayer = unit->HeroInfo->IsPlayer;
    const Vector2 p = unit->movePosition();
    const Vector3 from{p.x, p.y, 0};
    const float yRate = BattleSystemManager::YRate();

    RoleHandle nearest;
    float best = 0;
    auto consider = [&](const RoleHandle& candidate, Vector2 at) {
        const float distance = SteeringForSeek::Distance(from, {at.x, at.y, 0}, yRate);
        // The null test lets the first candidate in; against the initial `best` of 0 no distance
        // would be smaller. The strict comparison keeps the earlier of two equally near
        // candidates, so ties follow the order of the groups and lists.
        if (nearest.IsNull() || distance < best) {
            nearest = candidate;
            best = distance;
        }
    };
    const RoleMap& opposite = isPlayer ? enemyRoleMap_ : playerRoleMap_;
    if (opposite) {
        // Copies the list pointers out of the map, and each list is then read through a snapshot,
        // so neither loop walks a container that a call inside it could change.
        std::vector<RoleList> groups;
        for (const auto& entry : *opposite)
            groups.push_back(entry.second);
        for (const RoleList& list : groups)
            for (const RoleHandle& other : Snapshot(list))
                if (RoleControl* alive = other.Alive()) consider(other, alive->movePosition());
    }
    if (!nearest.IsNull()) return nearest;
    // A camp's distance is measured to the point GetRecenAtkPos gives for this unit, not to the
    // camp's own position.
    for (const RoleHandle& camp : Snapshot(isPlayer ? enemyBuildingCtrls_ : playerBuildingCtrls_))
        if (Exists(camp)) consider(camp, unit->GetRecenAtkPos(camp));
    return nearest;
}

// Brings in one hero with its soldiers: spawns them, places them and sets them idle, enters them
// in the side's lists and group map, then records the entry in the battle data. The references
// below pick the side once, so the rest of the method is the same for both.
void HedgingBattleScene::CreateActor(std::shared_ptr<ActorProperty> actorProperty) {
    if (!actorProperty) return Log::Error("hedging battle: CreateActor was given no entry");
    const bool isPlayer = actorProperty->IsPlayer;
    RoleMap& map = isPlayer ? playerRoleMap_ : enemyRoleMap_;
    RoleList& heroes = isPlayer ? playerHeroRoles_ : enemyHeroRoles_;
    RoleList& all = isPlayer ? playerRoles_ : enemyRoles_;
    if (!map || !heroes || !all) return Log::Error("hedging battle: CreateActor before the set-up or after the close");
    Handle<RoleSpawn> spawn = SpawnerOf(battleSceneObj, isPlayer);
    if (!spawn) return;

    // The hero arrives at one of the first four spawn points; its units keep the entry's group number.
    const int group = actorProperty->Group;
    // The spawner takes the arrival point from the entry's Group, which is why the real number was
    // saved first. Example: an entry of group 7 may arrive at point 2, yet its units are
    // registered under 7.
    actorProperty->Group = Random::Range(0, kArrivalPoints);
    RoleHandle hero = spawn->InitHeroActor(actorProperty);
    ShowPresence(hero);
    if (!hero) return;
    heroes->push_back(hero);
    RoleList units = spawn->InitSoliderActor(actorProperty, hero);
    if (!units) return;
    // With the hero at the front, the loop below treats it together with its soldiers and the
    // group list holds them all.
    units->insert(units->begin(), hero);
    for (const RoleHandle& role : Snapshot(units)) {
        RoleControl* unit = role.Alive();
        if (unit == nullptr || !unit->HeroInfo) continue;
        unit->HeroInfo->Group = group;
        // The offset is drawn separately for each soldier, so they do not all stand on one spot;
        // any other unit, the hero included, goes to the exact local origin.
        if (unit->HeroInfo->AcotrType == ActorType::Soldier)
            unit->transform().SetLocalPosition(
                {Random::Range(-kSoldierSpread, kSoldierSpread), Random::Range(-kSoldierSpread, kSoldierSpread), 0});
        else
            unit->transform().SetLocalPosition({0, 0, 0});
        if (unit->stateMachine) unit->stateMachine->SetCurrentFSMState(FSMStateID::IdleState);
        all->push_back(role);
    }
    // A group number still in use: the new units join that group, so that targeting and removal reach both.
    auto existing = map->find(group);
    // Example: a group 3 of five units that receives five more becomes one list of ten. Plain
    // assignment would drop the first five from the map, and SelectTarget would no longer find
    // them. A key whose list is null is simply given the new one.
    if (existing != map->end() && existing->second)
        existing->second->insert(existing->second->end(), units->begin(), units->end());
    else
        (*map)[group] = units;

    // The entry is also added to the battle data, whose lists are created at the first arrival.
    // Enemy entries go under key 0, whatever their group.
    if (battleSystemData) {
        if (isPlayer) {
            if (!battleSystemData->PlayerActorProperty)
                battleSystemData->PlayerActorProperty = std::make_shared<ActorList::element_type>();
            battleSystemData->PlayerActorProperty->push_back(actorProperty);
        } else {
            if (!battleSystemData->EnemyActorProperty)
                battleSystemData->EnemyActorProperty = std::make_shared<OrderedMap<int, ActorList>>();
            // Indexing creates key 0 with a null list at the first enemy arrival, hence the test
            // that follows.
            ActorList& wave = (*battleSystemData->EnemyActorProperty)[0];
            if (!wave) wave = std::make_shared<ActorList::element_type>();
            wave->push_back(actorProperty);
        }
        // Runs at each player arrival, after the new units have been entered in the lists; enemy
        // arrivals have no counterpart.
        if (isPlayer && battleSystemData->PlayerSkillData)
            HaremSkill(battleSystemData->PlayerSkillData->HaremSkillList, true);
    }
}

void HedgingBattleScene::OnActorDie(RoleHandle role) {
    // The base handling runs first, so the game's hook is called when the base class has already
    // dealt with the death.
    BattleScene::OnActorDie(role);
    if (IHotBattleScene* hooks = Hooks()) hooks->OnActorDie(SelfValue(), ToValue(role), Value());
}

// ---- Finish and tear-down ----

void HedgingBattleScene::OnFinish() {
    BaseFinish(DamageMapValue());
}

void HedgingBattleScene::BattleSceneOver() {
    BattleScene::BattleSceneOver();
    // Counterpart of the notification sent at the end of OnInit; it goes out only after the base
    // tear-down has returned.
    BattleNotify::Send(kCloseNotification);
}

// ---- Reflection ----

GARRISON_REFLECT_NAMED(HedgingBattleScene, "BattleSystemMachine::HedgingBattleScene") {
    using S = HedgingBattleScene;
    // The base named here is BattleScene, not ModeScene, so what the scripts need from ModeScene
    // has to be registered below.
    r.Base<BattleScene>();
    r.Field("enemyTotalMaxHp", &S::enemyTotalMaxHp);
    r.Field("playerTotalMaxHp", &S::playerTotalMaxHp);
    // isStart is declared in ModeScene; the cast turns its member pointer into one of this class,
    // so that it is registered as a field of this type.
    r.Field("isStart", static_cast<bool S::*>(&ModeScene::isStart));
    r.Method("CreateMap", [](S& scene) { scene.CreateMap(); });
    r.Method("CreateAutoSkill", [](S& scene) { scene.CreateAutoSkill(); });
    r.Method("InitBuildingInfo", &S::InitBuildingInfo);
    r.Method("SetBuildInfo", &S::SetBuildInfo);
    r.Method("InitTotalMaxHp", &S::InitTotalMaxHp);
    // Handed out through Unstarted, unlike the call in OnInit, which starts the routine itself.
    r.Method("TotalHpUpdate", [](S& scene) { return Unstarted(scene.TotalHpUpdate()); });
    r.Method("CreateActor", &S::CreateActor);
}

} // namespace garrison
