#pragma once
// WallControl: the city wall as a battle unit of the enemy side. It is a building (its "Centre", its idle and
// death states and its path-finder cells come from BuildingControl); its attackers stand at the points of its
// "Poss" child, and the towers that stand on it (registered by its WallCheckTD trigger) fall with it.

#include "battle/core/battle_types.h"
#include "battle/units/building_control.h"

#include <memory>

namespace garrison {

class BuildingData;

class WallControl : public BuildingControl {
public:
    WallControl();

    // The towers standing on the wall, in the order they were registered; only grows.
    RoleList listTD;

    // Makes the unit a wall of the enemy side with `wallInfo` as its stats, its attack positions from "Poss"
    // (which then goes), and its HP bar. A null record does nothing.
    void InitWall(std::shared_ptr<BuildingData> wallInfo);
    // Takes the wall down and, with it, every tower still standing on it.
    void DieEffect() override;
};

} // namespace garrison
