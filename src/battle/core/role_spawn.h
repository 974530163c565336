#pragma once
// RoleSpawn: turns battle input records into units, on each of the battle scene's point holders ("PlayerPoints"
// and "EnemyPoints" for heroes, their soldiers and help soldiers, "TDPoints" for towers). The holder's children
// stand for the formation groups 0..8 in child order; a tower point is the child named by its position number.
//
// Every unit is placed by one routine: an instance of its template ("Actor<model id>" from the actor cache)
// gets a flat trigger box, its place (at depth z = y / 10), name, tag, side layer and idle clip, the control of
// its arm, its record, movement and sensing that see only its own side, and a mini-map entry. The spawner
// returns the controls; the caller registers them in the scene.
//
// The formation slots and tower points are built when the component is created, from the battle current then.
// Input that does not fit (a group with no anchor child, a soldier type with no formation, more soldiers than
// slots, a tower point that does not exist, a missing template or record) is logged in one line and that entry
// is skipped; the rest of the set-up goes on.

#include "battle/core/battle_types.h"
#include "battle/core/unit_records.h"
#include "common/better_list.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ordered_map.h"

#include <memory>
#include <string>
#include <vector>

namespace garrison {

class BoxCollider;
class SceneObject;
class Transform;

class RoleSpawn : public Behaviour {
public:
    using SlotList = std::shared_ptr<BetterList<Vector3>>;
    using FormationMap = std::shared_ptr<OrderedMap<int, SlotList>>;
    using TowerList = std::shared_ptr<std::vector<std::shared_ptr<TDData>>>;

    // Slots a soldier group has: five columns, two rows.
    static constexpr int kFormationColumns = 5;
    static constexpr int kFormationSlots = 10;
    // Towers one tower point can hold.
    static constexpr int kMaxTowersPerPoint = 10;

    FormationMap playerSoliderPos; // soldier type -> slots (every type of a side shares one list)
    FormationMap enemySoliderPos;
    std::shared_ptr<BetterList<Vector2>> TDSpawnPosList; // local tower points, by TDData.Pos
    Handle<Transform> cacheTrans;
    Handle<SceneObject> invate_Tier2d_TriggerPrefab;

    // One hero at its group's anchor; null for a null record or one that cannot be placed.
    RoleHandle InitHeroActor(std::shared_ptr<ActorProperty> HeroInfo);
    // The hero's soldiers in creation order; null for a null record, empty when none can be placed.
    RoleList InitSoliderActor(std::shared_ptr<ActorProperty> HeroInfo, RoleHandle _hero);
    // Every tower of every entry, in creation order; null for a null list.
    RoleList InitTD(TowerList tdList);
    // One help soldier at a world position under `parent`; null for a null record or one that cannot be placed.
    RoleHandle InitHelpSoliderActor(int i, std::shared_ptr<ActorProperty> HeroInfo, Handle<Transform> parent,
                                    Vector2 newPos);

    // Formation slots, `columnCount` to a row, each row centred on originPos + row * direVertival.
    static BetterList<Vector3> ComputeSoliderPos(Vector3 originPos, Vector3 direHorizontal, Vector3 direVertival,
                                                 int columnCount, int posCount);
    // A new record with the tower fields of `td` (not its passive skills); null for null.
    static std::shared_ptr<TDData> CopyTDData(std::shared_ptr<TDData> td);
    // The dust effect "yan_<background>_<actorType>", inactive under the unit.
    static void LoadYanChen(RoleHandle role, std::string actorType);
    // The war-drum light of a hero, when the game has the module open and the hero a drum.
    static void WardrumLightEffect(RoleHandle heroRole);
    // The invade battle's 2D trigger under a unit, sized to its box.
    void AddTier_2dTrigger(Handle<SceneObject> heroObj, Handle<BoxCollider> boxColl);

    // Set-up steps of creation.
    void InitSpawnPosition();
    void InitPlayerSoliderPos();
    void InitEnemySoliderPos();
    void InitInvadePlayerSoliderPos();
    void InitInvadeEnemySoliderPos();

    void Awake() override;
    void OnDestroy() override;

    // What tells a hero, a soldier, a help soldier and a tower apart when they are placed (role_spawn.cpp).
    struct Placement;

private:
    RoleHandle PlaceUnit(const Placement& unit);
    Handle<SceneObject> GroupAnchor(const ActorProperty& info) const;
    Handle<Transform> TowerPoint(int pos);
};

} // namespace garrison
