#pragma once
// Player orders in invade battles. RoleOrderExecute holds the selection of player heroes and carries out the
// orders given to them: a move to a ground point (each hero on an A* path, the members of its formation group on
// the part of that path they can see, the whole group sent to the ordered-move state) and a focus attack on an
// enemy unit, tower, wall or building (the same paths, handed to the walk state with the target locked).
// RoleOrderListen makes a unit clickable for those orders. The battle camera's tap handler calls GotoPosition
// with the tapped ground point while the selection is not empty. Every order ends with the selection cleared.

#include "battle/core/battle_types.h"
#include "battle/units/a_star.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ordered_map.h"
#include "engine/routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#ifndef GLM_ENABLE_EXPERIMENTAL
#define GLM_ENABLE_EXPERIMENTAL
#endif
#include <glm/gtx/hash.hpp>

namespace garrison {

class SceneObject;

class RoleOrderExecute : public Behaviour {
public:
    // The scene's executor; made on a new object "RoleOrderExecute" when there is none.
    static RoleOrderExecute& Instance();
    // The scene's executor, or null; never makes one.
    static RoleOrderExecute* Current();

    // The pool name of the selection sign, and the name it carries on a selected unit.
    static constexpr const char* signPrefabName = "SelectSign";

    // Set by the game; called whenever the selection is cleared.
    std::function<void()> anyHitOuthandle;
    // The selection-sign template, registered with the object pool under signPrefabName.
    Handle<SceneObject> selectGo;
    // True after a select-all until the selection is cleared.
    bool isSelectAnyHero = false;
    // The selected heroes, in selection order; a select-all may list a hero twice.
    RoleList playerHeroList;
    // The ground point each unit was last sent to by a move order; the walk state consumes it.
    OrderedMap<RoleHandle, Vector2> dicRoleTargetPos;
    // Per ordered point and per enemy, the waypoints shared by the units sent from that point; filled, read and
    // cleared by the walk state.
    OrderedMap<Vector2, OrderedMap<RoleHandle, std::shared_ptr<std::vector<Vector2>>>> dicPathList;

    RoleOrderExecute();
    void Awake() override;
    void OnDestroy() override;

    // Toggles one hero's selection and its sign.
    void SelectHero(RoleHandle player);
    // Selects every player hero, or clears the selection when a select-all is active.
    void SelectAnyPlayerHero();
    // Clears the selection and its signs, then tells the game.
    void CannelAnySelect();
    // A move order for the selected heroes and their groups to the ground point (x, y); one hero every 0.1 s.
    void GotoPosition(Vector3 targetPos);
    Routine GotoPositionTask(Vector3 targetPos);
    // Hands a move order's path to the unit's ordered-move state (entered again when the unit is in it). A unit
    // whose state refuses the ordered move (a dying one) is skipped: false, and nothing is handed over.
    bool Goto(RoleHandle heroRole, std::shared_ptr<AStar::AStarPath> astarPath);
    // A focus-attack order on `enemy` for the selected heroes and their groups.
    void SetAtkTarget(RoleHandle enemy);
    // Hands a focus attack's path to the unit's walk state; nothing without a path or when the unit's state
    // refuses the walk. A medic is sent to Idle instead: it has no business with an enemy.
    void GotoTarget(RoleHandle role, std::shared_ptr<AStar::AStarPath> astarPath);
    // Forgets the unit's ordered point (a dead unit).
    void DieRemoveRoleTargetPos(RoleHandle role);

    // A group member's share of its hero's path: from the member's position to the last waypoint it can see
    // (no wall on the straight line) and on along the hero's path; its own search to `destination` when it
    // can see none.
    static std::shared_ptr<AStar::AStarPath> SharePath(const AStar::AStarPath& heroPath, Vector2 member,
                                                       Vector2 destination);

private:
    static inline Handle<RoleOrderExecute> s_instance;
};

// Makes the unit it stands for clickable for the player's orders.
class RoleOrderListen : public Behaviour {
public:
    RoleHandle role;

    // Finds the unit (on its own object, else the nearest among its ancestors) and makes the object a sprite
    // button that sends "OnClick".
    void Start() override;
    // A tap on the unit: selects or deselects an own hero, or orders the selection to attack an enemy.
    void OnClick();
};

} // namespace garrison
