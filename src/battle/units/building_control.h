#pragma once
// BuildingControl: the unit kind of the stationary targets that never act: the invade maps' buildings, the
// hedging camps and (through WallControl) the city walls. Its centre is the template's child "Centre", its
// attack slots are the world positions the children of "Poss" had at set-up, and it dies at the hit that empties
// its HP. When its object goes away the path finder re-tests the grid cells its colliders blocked, with those
// colliders already out of the physics queries.

#include "battle/units/role_control.h"
#include "battle/units/role_state.h"

namespace garrison {

class BuildingControl : public RoleControl {
public:
    // Creation: centre "Centre" (no substitute when missing), own transform, sprite and animator, the table.
    void Awake() override;
    // Clears the references and frees the grid cells recorded under the object's name.
    void OnDestroy() override;

    Vector2 movePosition() const override;
    // A record of kind Building on the given side, the attack slots from "Poss" (which is then destroyed), the
    // HP bar. Nothing for a null record.
    virtual void InitBuilding(std::shared_ptr<BuildingData> tdInfo, bool isPlayer);
    // Destroys the unit's object at once: no fade, no knock-back, no sound.
    void DieEffect() override;
    // The building table: Idle (accepting only Die) and Die; Idle is entered at once.
    void InitBattleFsmMachine() override;

protected:
    // The attack slots: the world positions of the children of "Poss", in child order; then "Poss" is destroyed.
    // Walls and buildings share it.
    void TakeAttackSlots();
    // Takes the colliders of this object and its children out of the physics queries (disables them).
    void DisableColliders();
};

// A building's one living state: it clears the target on entry and sends Die once the HP has run out.
class BuildingIdleState : public RoleState {
public:
    BuildingIdleState(FSMStateID id, RoleHandle unit);

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
    void Exit(RoleHandle enter) override {}
};

// The camp of the hedging battles: skills (heals included) change nothing on it; normal attacks damage it.
class HedgingBuildingControl : public BuildingControl {
public:
    void CalculateSkillDamage(float damage, HPType type, RoleHandle enemyRole,
                              std::shared_ptr<AbstractSkillBehavior> skillInfor) override {}
};

} // namespace garrison
