#pragma once
// Player orders in invade battles. RoleOrderExecute holds the selection of player heroes and carries out the
// orders given to them; RoleOrderListen makes a unit clickable for those orders. The battle camera's tap handler
// calls GotoPosition with the tapped ground point while the selection is not empty.

#include "battle/core/battle_types.h"
#include "engine/component.h"
#include "engine/math.h"

#include <functional>
#include <memory>
#include <vector>

namespace garrison {

class SceneObject;

class RoleOrderExecute : public Behaviour {
public:
    // The scene's executor; made on a new object "RoleOrderExecute" when there is none.
    static RoleOrderExecute& Instance();
    // The scene's executor, or null; never makes one.
    static RoleOrderExecute* Current();

    // Set by the game; called whenever the selection is cleared.
    std::function<void()> anyHitOuthandle;
    bool isSelectAnyHero = false;
    // The selected heroes, in selection order.
    RoleList playerHeroList;

    RoleOrderExecute();
    void Awake() override;
    void OnDestroy() override;

    // A move order for the selected heroes and their groups to the ground point.
    void GotoPosition(Vector3 targetPos);
    // Clears the selection and tells the game.
    void CannelAnySelect();

private:
    static inline Handle<RoleOrderExecute> s_instance;
};

// Makes the unit it stands for clickable for the player's orders.
class RoleOrderListen : public Behaviour {
public:
    RoleHandle role;

    // Finds the unit: on its own object, else the nearest among its ancestors.
    void Start() override;
};

} // namespace garrison
