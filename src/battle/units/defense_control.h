#pragma once
// DefenseControl: the defence tower, a stationary unit of the enemy side built from its tower record. It stands
// on its child "centerPoint", keeps its HP in its own TDData, has no buff engine and no passives, and when the
// last tower of a battle outside the invade battles falls, it opens the map's tower wall for the attackers.

#include "battle/units/role_control.h"

namespace garrison {

class DefenseControl : public RoleControl {
public:
    void Awake() override;
    void OnDestroy() override;

    Vector2 movePosition() const override;
    // A record of kind TD on the enemy side with the tower record itself; reach, speed and wait from it; the HP
    // bar. Nothing for a null record.
    void InitTD(std::shared_ptr<TDData> tdInfo) override;
    // The object goes 2 s later; the last tower's fall hides the map's tower wall and rescans the path grid.
    void DieEffect() override;
    // The tower table: Ready, WaitAnimation, Idle, Attack, WaitAttack and the shared Die; no state entered.
    void InitBattleFsmMachine() override;
};

} // namespace garrison
