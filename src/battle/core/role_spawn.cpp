/*
 * Turns hero, soldier, help soldier and tower records into scene units. Awake builds the slot
 * lists and tower points from the battle current at that moment, and the later spawn calls read
 * them. The spawn calls check their input, fill a Placement and pass it to PlaceUnit, which
 * creates the object and runs the helpers in a fixed order, because later helpers read the layer,
 * box and reach that earlier ones set. A group's hero is spawned before its soldiers, since they
 * take its anchor and keep a handle to it.
 */
#include "battle/core/role_spawn.h"

#include "battle/core/actor_cache_manager.h"
#include "battle/core/battle_little_map.h"
#include "battle/core/battle_notify.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/cache_pool_helper.h"
#include "battle/units/arm_controls.h"
#include "battle/units/defense_control.h"
#include "battle/units/role_order.h"
#include "battle/units/steering.h"
#include "engine/content/template.h"
#include "engine/layers.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/reflect.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "scripthost/script_host_manager.h"

#include <array>
#include <optional>
#include <string_view>

#include <fmt/format.h>

namespace garrison {
namespace {

// ---- Tables ----

// Every soldier type of a side is entered under these keys, in this order, with the side's one slot list.
constexpr int kFormationTypes[] = {1, 3, 7, 2, 4, 5, 6, 8};

// A slot grid: origin is the centre of the first row, direHorizontal the step between neighbours
// in a row, direVertival the step from one row to the next. For the player side outside invade,
// the second row is centred near (-0.830, -0.761), which is (-0.478, -0.512) plus one
// direVertival.
struct FormationRow {
    Vector3 origin, direHorizontal, direVertival;
};
// [invade][enemy]
const FormationRow kFormations[2][2] = {
    {{{-0.478f, -0.512f, 0}, {0.2777002f, -0.2226005f, 0}, {-0.3519991f, -0.2493007f, 0}},
     {{0.573f, 0.3714f, 0}, {0.2777002f, -0.2226005f, 0}, {0.3519991f, 0.2493007f, 0}}},
    {{{0.527f, -0.757f, 0}, {0.2777002f, 0.2226005f, 0}, {0.3519991f, -0.2493007f, 0}},
     {{-0.278f, 0.204f, 0}, {-0.2777002f, -0.2226005f, 0}, {-0.3519991f, 0.2493007f, 0}}},
};

// The steps of the towers standing at one tower point, [invade].
const FormationRow kTowerSteps[2] = {
    {{0, 0, 0}, {0.2777002f, -0.2026005f, 0}, {0.3519991f, 0.248f, 0}},
    {{0, 0, 0}, {-0.2777002f, -0.2226005f, 0}, {-0.3519991f, 0.2493007f, 0}},
};

// Tower points by the battle's background image; other backgrounds have none.
struct TowerPointRow {
    // Both names select the same five points; a point's place in the array is the position number
    // that tower entries use.
    std::array<std::string_view, 2> backgrounds;
    std::array<Vector2, 5> points;
};
const TowerPointRow kTowerPoints[] = {
    {{"10000", "10002"}, {{{5.096f, 6.054f}, {7.466f, 5.602f}, {8.738f, 5.144f}, {10.195f, 4.129f}, {10.429f, 3.151f}}}},
    {{"10001", ""}, {{{5.234f, 6.478f}, {8.146f, 6.021f}, {9.762f, 5.237f}, {11.165f, 4.471f}, {12.028f, 2.873f}}}},
};
// The background of the stand-alone test battle, which runs without the game.
constexpr const char* kTestBackground = "10001";
// Used only to name the dust effect when no background is known; tower points take their fallback
// from Background instead.
constexpr const char* kDefaultDustBackground = "10000";

// Effects.
constexpr int kDustLimit = 200;
constexpr int kWarDrumLimit = 20;
constexpr int kWarDrumModule = 30;
// Effect paths are made by joining folder and name directly, so a folder has to end with a slash.
constexpr const char* kDustFolder = "NewEffect/Battle/";
constexpr const char* kWarDrumFolder = "NewEffect/Battle/WarDrum/";
constexpr const char* kInvadeTrigger = "NewPrefabs/BattleSystem/InvadeBattleRes/Tier2D_Trigger";

constexpr float kColliderDepth = 0.1f;
constexpr float kReachPerColliderSide = 0.25f;
constexpr float kDepthPerHeight = 10.0f;

// ---- Helpers ----

BattleSystemData* CurrentBattle() { return BattleSystemManager::Instance().battleSystemData.get(); }

// Without battle data this answers false, so the ordinary formations and tower steps are used.
bool IsInvade() {
    const BattleSystemData* data = CurrentBattle();
    return data != nullptr && data->battleType == BattleType::Invade;
}

// Three outcomes: the test background when no game manager exists, the battle's image when there
// is data, and an empty name when the game runs without battle data. InitSpawnPosition treats the
// empty name as having no tower points.
std::string Background() {
    if (!BattleNotify::HasGameManager()) return kTestBackground;
    const BattleSystemData* data = CurrentBattle();
    return data != nullptr ? data->BackGroundImg : std::string();
}

// A unit higher on the screen lies deeper.
void SetDepth(Transform& t) {
    // Works on the world position and replaces z whatever it was: a unit at y = 4 ends at z = 0.4.
    // It has to run after the unit is placed, since y is read here.
    Vector3 p = t.position();
    t.SetPosition({p.x, p.y, p.y / kDepthPerHeight});
}

// A pooled effect of `name` from `folder`, registered on first use.
Handle<SceneObject> TakeEffect(const std::string& name, const std::string& folder, int limit) {
    return CachePoolHelper::Take(name, folder + name, limit, true);
}

// Units that are not the player's are entered as enemies, and that includes towers, for which
// PlaceUnit passes false.
void AnnounceToMiniMap(const Handle<SceneObject>& unit, bool isPlayer) {
    auto entry = std::make_shared<BattleLittleMap::MapUnitGameObj>();
    entry->go = unit;
    entry->unitType = isPlayer ? BattleLittleMap::UnitType::Player : BattleLittleMap::UnitType::Enemy;
    BattleNotify::Send("ADD_LITTLE_MAP_ACTOR", ToValue(entry), {});
}

// Asks the script side, and counts any answer that is not a boolean as closed. Without a game
// manager the script host is not called at all.
bool ModuleOpen(int module) {
    if (!BattleNotify::HasGameManager()) return false;
    std::array steps{InvokeStack{.Name = "IsModuleOpen",
                                 .param = Params({Value(module), Value(false)}),
                                 .paramFullName = TypeNames({"System.Int32", "System.Boolean"})}};
    Value open = ScriptHostManager::Invoke(std::string_view("ModuleHelper"), std::span<InvokeStack>(steps));
    return open.GetKind() == Kind::Bool && open.AsBool();
}

// The arm table (kArmControls): hero type 10 is a tank; other unknown hero types are logged and stand as
// infantry; soldier types outside the table are infantry without a word.
Handle<RoleControl> AddHeroControl(SceneObject& unit, const HeroProperty& hero) {
    // The last argument picks the hero or the soldier control for the arm number. An empty handle
    // means the table gave no control, and only then does the infantry fallback run.
    if (Handle<RoleControl> control = AddArmControl(unit, kArmControls, hero.HeroType, true)) return control;
    Log::Info("ERROR RoleControl:{},{}", hero.ID, hero.HeroType);
    return AddControl<BuBingHeroControl>(unit);
}

Handle<RoleControl> AddSoldierControl(SceneObject& unit, int soldierType) {
    if (Handle<RoleControl> control = AddArmControl(unit, kArmControls, soldierType, false)) return control;
    return AddControl<BuBingSoliderControl>(unit);
}

} // namespace

// What differs between a hero, a soldier, a help soldier and a tower: everything else PlaceUnit does alike.
struct RoleSpawn::Placement {
    // The kind decides the tag, the control, how the mover is switched and which record is read:
    // info for the first three, tower for the last.
    enum class Kind { Hero, Soldier, HelpSoldier, Tower };
    Kind kind = Kind::Hero;
    int modelId = 0;
    bool isPlayer = false;
    // Borrowed, not owned: the spawn calls keep the object behind it in a handle of their own, and
    // the pointer is used only while PlaceUnit runs.
    Transform* parent = nullptr;
    Vector3 localPosition{};              // under the parent
    // Having a value here is what sends PlaceUnit down the world-position path; localPosition is
    // then ignored.
    std::optional<Vector2> worldPosition; // help soldiers: placed in the world, then parented
    std::string name;
    // Copied to the control's Index: -1 for a hero, the running number for soldiers, the entry
    // number for towers.
    int index = 0;
    std::shared_ptr<ActorProperty> info;  // heroes and soldiers
    std::shared_ptr<TDData> tower;        // towers: the record the tower keeps
    RoleHandle hero;                      // soldiers: their group's hero
};

// Builds one row at a time in a scratch buffer and returns exactly posCount slots, or none when
// either count is zero or negative. With 3 columns and 5 slots the first row sits at -1, 0 and +1
// horizontal steps from its centre, and the second row, with two slots, at -0.5 and +0.5.
BetterList<Vector3> RoleSpawn::ComputeSoliderPos(Vector3 originPos, Vector3 direHorizontal, Vector3 direVertival,
                                                 int columnCount, int posCount) {
    BetterList<Vector3> result;
    if (posCount <= 0 || columnCount <= 0) return result;
    // Reused for each row without clearing: row[0] is set anew at column 0, and a later element is
    // written before it is read.
    std::vector<Vector3> row(static_cast<size_t>(columnCount));
    for (int i = 0; i < posCount; ++i) {
        const int r = i / columnCount;
        const int c = i % columnCount;
        if (c == 0) {
            row[0] = originPos + direVertival * static_cast<float>(r);
        } else {
            // Each new slot shifts the row by half a step, so the row stays centred on its start point.
            for (int j = 0; j < c; ++j) row[j] -= direHorizontal / 2.0f;
            // The new slot goes one full step right of its already shifted neighbour. For the
            // third slot, the first two move from -0.5 and +0.5 steps to -1 and 0, and the new one
            // lands at +1.
            row[c] = row[c - 1] + direHorizontal;
        }
        // A row is copied out only when it is full or holds the last slot, because its earlier
        // slots keep shifting until then.
        if (i == posCount - 1 || c == columnCount - 1)
            for (int j = 0; j <= c; ++j) result.Add(row[j]);
    }
    return result;
}

// Copies field by field, so a field added to TDData reaches placed towers only when it is also
// added here; otherwise they get its default value.
std::shared_ptr<TDData> RoleSpawn::CopyTDData(std::shared_ptr<TDData> td) {
    if (!td) return nullptr;
    auto copy = std::make_shared<TDData>();
    copy->ID = td->ID;
    copy->Attack = td->Attack;
    copy->AttackDist = td->AttackDist;
    copy->AttackSpeed = td->AttackSpeed;
    copy->AttackType = td->AttackType;
    copy->Def = td->Def;
    copy->Hp = td->Hp;
    copy->MaxAttkOffset = td->MaxAttkOffset;
    copy->MaxHP = td->MaxHP;
    copy->ModelID = td->ModelID;
    copy->Name = td->Name;
    copy->Pos = td->Pos;
    copy->SoldierType = td->SoldierType;
    copy->stage = td->stage;
    copy->WaitAtkTime = td->WaitAtkTime;
    copy->WeaponAtk = td->WeaponAtk;
    copy->WeaponHit = td->WeaponHit;
    copy->AtkSound = td->AtkSound;
    return copy;
}

// ---- Set-up ----

void RoleSpawn::Awake() {
    cacheTrans = HandleOf(&transform());
    playerSoliderPos = std::make_shared<OrderedMap<int, SlotList>>();
    enemySoliderPos = std::make_shared<OrderedMap<int, SlotList>>();
    // The battle type is read once, here. A battle that becomes current after this does not change
    // the slots already built.
    if (IsInvade()) {
        InitInvadePlayerSoliderPos();
        InitInvadeEnemySoliderPos();
    } else {
        InitPlayerSoliderPos();
        InitEnemySoliderPos();
    }
    InitSpawnPosition();
}

namespace {
void FillFormation(RoleSpawn::FormationMap& map, const FormationRow& row) {
    // Making the map when it is missing lets the reflected Init methods run without Awake having
    // prepared it.
    if (!map) map = std::make_shared<OrderedMap<int, RoleSpawn::SlotList>>();
    auto slots = std::make_shared<BetterList<Vector3>>(RoleSpawn::ComputeSoliderPos(
        row.origin, row.direHorizontal, row.direVertival, RoleSpawn::kFormationColumns, RoleSpawn::kFormationSlots));
    // The keys get the same pointer, not copies, so moving a slot for one soldier type moves it
    // for the other types of that side too.
    for (int type : kFormationTypes) (*map)[type] = slots;
}
} // namespace

void RoleSpawn::InitPlayerSoliderPos() { FillFormation(playerSoliderPos, kFormations[0][0]); }
void RoleSpawn::InitEnemySoliderPos() { FillFormation(enemySoliderPos, kFormations[0][1]); }
void RoleSpawn::InitInvadePlayerSoliderPos() { FillFormation(playerSoliderPos, kFormations[1][0]); }
void RoleSpawn::InitInvadeEnemySoliderPos() { FillFormation(enemySoliderPos, kFormations[1][1]); }

void RoleSpawn::InitSpawnPosition() {
    // Starts from a new list, so a repeated call rebuilds the points instead of adding them twice.
    // With no matching background the list stays empty but not null.
    TDSpawnPosList = std::make_shared<BetterList<Vector2>>();
    const std::string background = Background();
    if (background.empty()) return;
    for (const TowerPointRow& row : kTowerPoints) {
        if (row.backgrounds[0] != background && row.backgrounds[1] != background) continue;
        for (Vector2 point : row.points) TDSpawnPosList->Add(point);
        return;
    }
}

void RoleSpawn::OnDestroy() {
    // The maps are shared pointers, so clearing them before letting go also empties them for
    // anyone else who still holds one.
    if (playerSoliderPos) playerSoliderPos->clear();
    if (enemySoliderPos) enemySoliderPos->clear();
    playerSoliderPos = nullptr;
    enemySoliderPos = nullptr;
    TDSpawnPosList = nullptr;
    cacheTrans = nullptr;
}

// ---- Spawning ----

Handle<SceneObject> RoleSpawn::GroupAnchor(const ActorProperty& info) const {
    // The group number is used directly as a child index: with 9 children, groups 0 to 8 are
    // accepted, and -1 or 9 is logged and gives an empty handle. Reordering the holder's children
    // therefore moves the groups.
    const int groups = transform().childCount();
    if (info.Group < 0 || info.Group >= groups) {
        Log::Error("RoleSpawn {}: no anchor for group {} ({} groups), unit skipped", sceneObject().name, info.Group,
                   groups);
        return {};
    }
    return transform().GetChild(info.Group)->sceneObjectHandle();
}

RoleHandle RoleSpawn::InitHeroActor(std::shared_ptr<ActorProperty> HeroInfo) {
    if (!HeroInfo) return {};
    // A null HeroInfo is skipped silently as an unused place, while a record without its hero part
    // is logged.
    if (!HeroInfo->HeroProperty) {
        Log::Error("RoleSpawn {}: group {} has no hero record, hero skipped", sceneObject().name, HeroInfo->Group);
        return {};
    }
    Handle<SceneObject> group = GroupAnchor(*HeroInfo);
    if (!group) return {};
    Placement unit;
    unit.kind = Placement::Kind::Hero;
    unit.modelId = HeroInfo->HeroProperty->ModelID;
    unit.isPlayer = HeroInfo->IsPlayer;
    unit.parent = &group->transform();
    unit.name = fmt::format("{}{}", HeroInfo->IsPlayer ? "PlayerHero" : "EnemyHero", HeroInfo->Index);
    unit.index = -1;
    // HeroInfo is moved from here, so every read of it has to stay above this line.
    unit.info = std::move(HeroInfo);
    RoleHandle hero = PlaceUnit(unit);
    // The light reads the drum number through the placed unit and is parented to it, so it comes
    // after PlaceUnit and is left out when placing failed.
    if (hero) WardrumLightEffect(hero);
    return hero;
}

RoleList RoleSpawn::InitSoliderActor(std::shared_ptr<ActorProperty> HeroInfo, RoleHandle _hero) {
    if (!HeroInfo) return nullptr;
    auto soldiers = std::make_shared<std::vector<RoleHandle>>();
    const auto& record = HeroInfo->SoliderProperty;
    if (!record) {
        Log::Error("RoleSpawn {}: group {} has no soldier record, no soldiers", sceneObject().name, HeroInfo->Group);
        return soldiers;
    }
    const FormationMap& formation = HeroInfo->IsPlayer ? playerSoliderPos : enemySoliderPos;
    // Without a formation map this is a default-made iterator that must not be compared; the next
    // condition tests the map first and stops there.
    auto slots = formation ? formation->find(record->SoldierType) : decltype(formation->find(0)){};
    if (!formation || slots == formation->end() || !slots->second) {
        Log::Error("RoleSpawn {}: group {} has soldier type {}, which has no formation; no soldiers",
                   sceneObject().name, HeroInfo->Group, record->SoldierType);
        return soldiers;
    }
    const BetterList<Vector3>& slot = *slots->second;
    int count = record->SoliderNum;
    // Asking for 12 soldiers with 10 slots places 10. The cut also keeps slot[i] in range in the
    // loop below.
    if (count > slot.size) {
        Log::Error("RoleSpawn {}: group {} asks for {} soldiers, the formation holds {}; the rest are skipped",
                   sceneObject().name, HeroInfo->Group, count, slot.size);
        count = slot.size;
    }
    // The group is the hero's anchor; without a hero, the anchor of the record's group.
    Handle<SceneObject> group;
    // Following the hero's parent keeps the soldiers beside it. A hero at the top of the scene has
    // no parent and falls back to the group number, just like a missing hero.
    if (_hero && _hero->transform().parent() != nullptr) group = _hero->transform().parent()->sceneObjectHandle();
    else group = GroupAnchor(*HeroInfo);
    if (!group) return soldiers;

    for (int i = 0; i < count; ++i) {
        Placement unit;
        unit.kind = Placement::Kind::Soldier;
        unit.modelId = record->ModelID;
        unit.isPlayer = HeroInfo->IsPlayer;
        unit.parent = &group->transform();
        unit.localPosition = slot[i];
        unit.name = fmt::format("Soldier{}", i);
        unit.index = i;
        // Copied rather than moved, because record refers into HeroInfo and the next soldiers need
        // the same record.
        unit.info = HeroInfo;
        unit.hero = _hero;
        // A soldier that cannot be placed is left out, so the returned list can be shorter than
        // count, and a position in it need not equal the soldier's Index.
        if (RoleHandle soldier = PlaceUnit(unit)) soldiers->push_back(std::move(soldier));
    }
    return soldiers;
}

RoleHandle RoleSpawn::InitHelpSoliderActor(int i, std::shared_ptr<ActorProperty> HeroInfo, Handle<Transform> parent,
                                           Vector2 newPos) {
    if (!HeroInfo) return {};
    if (!HeroInfo->SoliderProperty) {
        Log::Error("RoleSpawn {}: help soldier {} has no soldier record, skipped", sceneObject().name, i);
        return {};
    }
    Placement unit;
    unit.kind = Placement::Kind::HelpSoldier;
    unit.modelId = HeroInfo->SoliderProperty->ModelID;
    unit.isPlayer = HeroInfo->IsPlayer;
    // A missing parent is accepted; the help soldier then stays at the top of the scene, at its
    // world position.
    unit.parent = parent ? parent.Get() : nullptr;
    unit.worldPosition = newPos;
    unit.name = fmt::format("Soldier{}", i);
    unit.index = i;
    unit.info = std::move(HeroInfo);
    return PlaceUnit(unit);
}

Handle<Transform> RoleSpawn::TowerPoint(int pos) {
    // An existing child wins, even when its number lies outside the table. Only a position without
    // a child needs the table and its range check.
    if (Transform* point = transform().Find(std::to_string(pos))) return HandleOf(point);
    const int points = TDSpawnPosList ? TDSpawnPosList->size : 0;
    if (pos < 0 || pos >= points) {
        Log::Error("RoleSpawn {}: tower position {} has no point ({} points), towers skipped", sceneObject().name, pos,
                   points);
        return {};
    }
    // The new child is named by its number, so the next entry with the same position finds it
    // instead of making a second one.
    Handle<SceneObject> point = SceneObject::Create(std::to_string(pos), &transform());
    // Position numbers start at 0: on background "10000", position 2 gives (8.738, 5.144), local
    // to this holder.
    const Vector2 local = (*TDSpawnPosList)[pos];
    point->transform().SetLocalPosition({local.x, local.y, 0});
    point->tag = "TD";
    return HandleOf(&point->transform());
}

RoleList RoleSpawn::InitTD(TowerList tdList) {
    if (!tdList) return nullptr;
    auto towers = std::make_shared<std::vector<RoleHandle>>();
    const FormationRow& steps = kTowerSteps[IsInvade() ? 1 : 0];
    for (size_t n = 0; n < tdList->size(); ++n) {
        const std::shared_ptr<TDData>& entry = (*tdList)[n];
        if (!entry) {
            Log::Error("RoleSpawn {}: tower entry {} is empty, skipped", sceneObject().name, n);
            continue;
        }
        Handle<Transform> point = TowerPoint(entry->Pos);
        if (!point) continue;
        // The stage is the number of towers to place and the divisor for their shares below, so
        // zero and negative values have to stop here.
        if (entry->stage <= 0) {
            Log::Error("箭塔阶段不能为0");
            continue;
        }
        if (entry->stage > kMaxTowersPerPoint) {
            Log::Error("RoleSpawn {}: tower entry {} has stage {}, more than the {} a point holds, skipped",
                       sceneObject().name, n, entry->stage, kMaxTowersPerPoint);
            continue;
        }
        const int stage = entry->stage;
        // Up to three towers stand in one row; more are split over two rows with the first taking
        // the odd one. Stage 4 gives 2 + 2, stage 5 gives 3 + 2, and stage 10 gives 5 + 5.
        const int columns = stage <= 3 ? stage : (stage + 1) / 2;
        BetterList<Vector3> slots = ComputeSoliderPos({0, 0, 0}, steps.direHorizontal, steps.direVertival, columns, stage);
        for (int i = 0; i < stage; ++i) {
            // The towers of one entry share its attack and hit points.
            std::shared_ptr<TDData> record = CopyTDData(entry);
            // Each tower divides a fresh copy of the entry, so the shares do not shrink along the
            // loop: an Attack of 300 at stage 3 gives 100 to each of the three.
            record->Attack /= static_cast<float>(stage);
            record->MaxHP /= static_cast<float>(stage);
            record->Hp /= static_cast<float>(stage);
            Placement unit;
            unit.kind = Placement::Kind::Tower;
            unit.modelId = entry->ModelID;
            unit.parent = point.Get();
            unit.localPosition = slots[i];
            // Name and Index come from the entry, not the tower, so the three towers of entry 2
            // are all named "2" and all have Index 2.
            unit.name = std::to_string(n);
            unit.index = static_cast<int>(n);
            unit.tower = std::move(record);
            if (RoleHandle tower = PlaceUnit(unit)) towers->push_back(std::move(tower));
        }
    }
    return towers;
}

namespace {

using UnitKind = RoleSpawn::Placement::Kind;

// A flat trigger box: the template's own, or a new one.
Vector3 FlattenBox(SceneObject& object, Handle<BoxCollider>& box) {
    box = object.GetComponent<BoxCollider>();
    if (!box) {
        box = object.AddComponent<BoxCollider>();
        box->isTrigger = true;
    }
    // Returns the size from before flattening. Only the depth changes, so width and height still
    // match the box handed back through the parameter.
    const Vector3 size = box->size();
    box->SetSize({size.x, size.y, kColliderDepth});
    return size;
}

// Sets the layer that InitUnit later turns into a mask, so it has to run first. Soldiers and help
// soldiers get the same tag.
void Label(SceneObject& object, const RoleSpawn::Placement& unit, bool isPlayer) {
    object.name = unit.name;
    object.layer = Layers::NameToLayer(isPlayer ? "Player" : "Enemy");
    if (unit.kind == UnitKind::Tower) object.tag = "TD";
    else if (unit.kind == UnitKind::Hero) object.tag = isPlayer ? "PlayerHero" : "EnemyHero";
    else object.tag = isPlayer ? "PlayerSoldier" : "EnemySoldier";
}

// The idle clip, played once, facing up the screen (mirrored) for the player and down for the enemy.
void PlayIdle(SceneObject& object, bool isPlayer) {
    Handle<SpriteAnimator> animator = object.GetComponentInChildren<SpriteAnimator>(true);
    if (!animator) return;
    const char* clipName = isPlayer ? "idle45-up" : "idle45-down";
    // A missing clip only skips the wrap mode; Play is still called with the name.
    if (auto clip = animator->GetClipByName(clipName)) clip->wrapMode = SpriteWrapMode::Once;
    if (Handle<SpriteRenderer> sprite = animator->GetComponent<SpriteRenderer>()) sprite->flipX = isPlayer;
    animator->Play(clipName);
}

// The arm's control, with the dust effect and the reach grown by the unit's box; the records keep the growth.
Handle<RoleControl> AddUnitControl(SceneObject& object, const RoleSpawn::Placement& unit, Vector3 box) {
    // Towers leave before the reach and dust steps, which read hero or soldier records that a
    // tower's Placement does not carry.
    if (unit.kind == UnitKind::Tower) return AddControl<DefenseControl>(object);
    // A quarter of width plus height, which is half the average side: a box of 1.2 by 0.8 adds 0.5
    // to the reach.
    const float growth = (box.x + box.y) * kReachPerColliderSide;
    if (unit.kind == UnitKind::Hero) {
        HeroProperty& hero = *unit.info->HeroProperty;
        Handle<RoleControl> control = AddHeroControl(object, hero);
        RoleSpawn::LoadYanChen(control, "Hero");
        hero.AttackDist += growth;
        control->atkDist = hero.AttackDist;
        return control;
    }
    SoliderProperty& soldier = *unit.info->SoliderProperty;
    Handle<RoleControl> control = AddSoldierControl(object, soldier.SoldierType);
    RoleSpawn::LoadYanChen(control, "Solider");
    soldier.AttackDist += growth;
    control->atkDist = soldier.AttackDist;
    return control;
}

// The record, the mover, the seek and the side masks. Heroes and soldiers wait with their mover off; a help
// soldier's goes off only once its record is in; a tower's stays on.
void InitUnit(RoleControl& control, const RoleSpawn::Placement& unit) {
    SceneObject& object = control.sceneObject();
    control.locomotion = object.GetComponent<LocomotionController>();
    Handle<LocomotionController> locomotion = control.locomotion;
    if (unit.kind == UnitKind::Tower) {
        control.InitTD(unit.tower);
        if (locomotion) locomotion->maxSpeed = control.moveSpeed;
        return;
    }
    if (locomotion && unit.kind != UnitKind::HelpSoldier) locomotion->SetEnabled(false);
    if (unit.kind == UnitKind::Hero) control.Index = -1;
    control.InitData(unit.info);
    if (locomotion) {
        // Read after InitData, so the mover takes the speed the control has once its record is in.
        locomotion->maxSpeed = control.moveSpeed;
        if (unit.kind == UnitKind::HelpSoldier) locomotion->SetEnabled(false);
    }
    if (Handle<SteeringForSeek> seek = object.GetComponent<SteeringForSeek>()) {
        // The unit stops seeking at its reach plus its own size: with a reach of 1.5 and a size of
        // 0.5, at 2.0. The reach already includes the growth that AddUnitControl wrote into the
        // record.
        seek->stopDistance = control.atkDist + control.roleSize;
        seek->YRate = BattleSystemManager::YRate();
    }
    // Avoidance and neighbour detection see only the unit's own side.
    const LayerMask side{static_cast<int32_t>(1u << object.layer)};
    // The mask has one bit, at the layer's number: layer 9 gives 512. Templates without these
    // components are simply left as they are.
    if (Handle<SteeringForSectorObstacle> sector = object.GetComponent<SteeringForSectorObstacle>()) sector->mask = side;
    if (Handle<Radar> radar = object.GetComponent<Radar>()) radar->mask = side;
    // Help soldiers belong to no hero's group, so they are not given one here.
    if (unit.kind == UnitKind::Soldier) control.SetHeroCtl(unit.hero);
}

} // namespace

RoleHandle RoleSpawn::PlaceUnit(const Placement& unit) {
    const std::string templateName = fmt::format("Actor{}", unit.modelId);
    Handle<ActorCacheManager> cache = BattleSystemManager::Instance().ActorCacheMgr();
    Handle<SceneObject> prefab = cache ? cache->LoadCachePrefabs(templateName) : Handle<SceneObject>();
    // Checked before anything is created, so a missing template leaves no half-built object in the
    // scene.
    if (!prefab) {
        Log::Error("RoleSpawn {}: no unit template {}, {} skipped", sceneObject().name, templateName, unit.name);
        return {};
    }

    // Under the parent at the local position, or (help soldiers) at the world position kept when parented.
    Handle<SceneObject> object = Instantiate(*prefab, unit.worldPosition ? nullptr : unit.parent);
    Transform& t = object->transform();
    Handle<BoxCollider> box;
    const Vector3 size = FlattenBox(*object, box);
    if (unit.worldPosition) {
        // Position first, parent second: the parenting keeps the world position, so the parent's
        // own offset does not move the unit.
        t.SetPosition({unit.worldPosition->x, unit.worldPosition->y, unit.worldPosition->y / kDepthPerHeight});
        t.SetParent(unit.parent, true);
    } else {
        // The slot is local, but depth follows the world y, so it is worked out only after the
        // unit stands under its parent.
        t.SetLocalPosition(unit.localPosition);
        SetDepth(t);
    }

    const bool tower = unit.kind == UnitKind::Tower;
    // Towers always count as the enemy side here, which decides their layer and their mini-map
    // entry.
    const bool isPlayer = !tower && unit.isPlayer;
    Label(*object, unit, isPlayer);
    if (!tower) PlayIdle(*object, isPlayer);
    // Comes before InitUnit, which needs the control and the grown reach.
    Handle<RoleControl> control = AddUnitControl(*object, unit, size);
    if (IsInvade()) {
        object->AddComponent<RoleOrderListen>();
        if (!tower) AddTier_2dTrigger(object, box);
    }
    AnnounceToMiniMap(object, isPlayer);
    InitUnit(*control, unit);
    // Set after the record is in, so this value stands whatever the set-up above left in Index.
    control->Index = unit.index;
    return control;
}

// ---- Effects ----

void RoleSpawn::LoadYanChen(RoleHandle role, std::string actorType) {
    if (!role) return;
    // Reads the battle directly instead of through Background, so without a battle the dust is
    // named after background "10000", as in "yan_10000_Hero", and not after the test background.
    std::string background = CurrentBattle() != nullptr ? CurrentBattle()->BackGroundImg : std::string();
    if (background.empty()) background = kDefaultDustBackground;
    Handle<SceneObject> dust = TakeEffect(fmt::format("yan_{}_{}", background, actorType), kDustFolder, kDustLimit);
    if (!dust) return;
    dust->transform().SetParent(&role->transform(), true);
    dust->transform().SetLocalPosition({0, 0, 0});
    // Left switched off and stored on the unit, so whoever shows the dust reaches it through
    // yanCenEffect.
    dust->SetActive(false);
    role->yanCenEffect = dust;
}

void RoleSpawn::WardrumLightEffect(RoleHandle heroRole) {
    if (!heroRole || !heroRole->HeroInfo || !heroRole->HeroInfo->HeroProperty) return;
    const int wardrum = heroRole->HeroInfo->HeroProperty->wardrumId;
    // Drum number 0 means no drum. It is tested first, so the script side is asked only for heroes
    // that have one.
    if (wardrum == 0 || !ModuleOpen(kWarDrumModule)) return;
    Handle<SceneObject> light = TakeEffect(fmt::format("WarDrumLight_{}", wardrum), kWarDrumFolder, kWarDrumLimit);
    if (!light) return;
    light->transform().SetParent(&heroRole->transform(), true);
    light->transform().SetLocalPosition({0, 0, 0});
    light->SetActive(true);
}

void RoleSpawn::AddTier_2dTrigger(Handle<SceneObject> heroObj, Handle<BoxCollider> boxColl) {
    if (!heroObj || !boxColl) return;
    // Loaded on first use and kept for the units that follow. A failed load is not remembered, so
    // the next unit tries again.
    if (!invate_Tier2d_TriggerPrefab) invate_Tier2d_TriggerPrefab = CachePoolHelper::LoadSceneTemplate(kInvadeTrigger);
    if (!invate_Tier2d_TriggerPrefab) {
        Log::Error("RoleSpawn: no invade trigger template {}", kInvadeTrigger);
        return;
    }
    Handle<SceneObject> trigger = Instantiate(*invate_Tier2d_TriggerPrefab, &heroObj->transform());
    trigger->transform().SetLocalPosition({0, 0, 0});
    if (Handle<BoxCollider2D> box2d = trigger->GetComponent<BoxCollider2D>()) {
        // Size and centre are taken from the flattened box, whose width and height are unchanged;
        // the 2D box has no depth, so z is dropped.
        const Vector3 size = boxColl->size();
        const Vector3 centre = boxColl->center();
        box2d->SetSize({size.x, size.y});
        box2d->SetOffset({centre.x, centre.y});
    }
}

GARRISON_REFLECT(RoleSpawn) {
    r.Base<Behaviour>();
    // The fields listed here are marked NotStored: Awake or first use fills them again for each
    // component.
    r.Field("playerSoliderPos", &RoleSpawn::playerSoliderPos).NotStored();
    r.Field("enemySoliderPos", &RoleSpawn::enemySoliderPos).NotStored();
    r.Field("TDSpawnPosList", &RoleSpawn::TDSpawnPosList).NotStored();
    r.Field("cacheTrans", &RoleSpawn::cacheTrans).NotStored();
    r.Field("invate_Tier2d_TriggerPrefab", &RoleSpawn::invate_Tier2d_TriggerPrefab).NotStored();
    r.Method("InitHeroActor", &RoleSpawn::InitHeroActor);
    r.Method("InitSoliderActor", &RoleSpawn::InitSoliderActor);
    r.Method("InitTD", &RoleSpawn::InitTD);
    r.Method("InitHelpSoliderActor", &RoleSpawn::InitHelpSoliderActor);
    r.Static("ComputeSoliderPos", &RoleSpawn::ComputeSoliderPos);
    r.Static("CopyTDData", &RoleSpawn::CopyTDData);
    r.Static("LoadYanChen", &RoleSpawn::LoadYanChen);
    r.Static("WardrumLightEffect", &RoleSpawn::WardrumLightEffect);
    r.Method("AddTier_2dTrigger", &RoleSpawn::AddTier_2dTrigger);
    r.Method("InitSpawnPosition", &RoleSpawn::InitSpawnPosition);
    r.Method("InitPlayerSoliderPos", &RoleSpawn::InitPlayerSoliderPos);
    r.Method("InitEnemySoliderPos", &RoleSpawn::InitEnemySoliderPos);
    r.Method("InitInvadePlayerSoliderPos", &RoleSpawn::InitInvadePlayerSoliderPos);
    r.Method("InitInvadeEnemySoliderPos", &RoleSpawn::InitInvadeEnemySoliderPos);
}

} // namespace garrison
