#pragma once
// RoleTargetPositionState (TargetPositionState 5): a unit walks the waypoint path of a player's move order,
// ignoring enemies, and turns Idle on arrival. The order executor enters the state (or runs Enter again when the
// unit is in it already), then sets `astarPath` and calls NewTargetPos for the first leg.
//
// Legs change by the distance travelled from where the leg began, not by nearness to the waypoint, so a unit
// pushed off its line still goes on; only the last leg is judged by the distance to its point.

#include "battle/core/battle_types.h"
#include "battle/units/a_star.h"
#include "battle/units/role_state.h"
#include "engine/handle.h"
#include "engine/math.h"

#include <memory>

namespace garrison {

class SteeringForSeek;
class Transform;

class RoleTargetPositionState : public RoleState {
public:
    RoleTargetPositionState(FSMStateID id, RoleHandle unit);

    Handle<SteeringForSeek> seek;
    // The ordered path; null until the order executor sets it.
    std::shared_ptr<AStar::AStarPath> astarPath;
    // Battle distance from the start of the current leg to its waypoint, minus 0.1.
    float originalDistance = 0;
    // The unit's move position when the current leg began.
    Vector2 originalPos{};

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
    void Exit(RoleHandle enter) override;

    // Starts the next leg of the path.
    void NewTargetPos();
    // Keeps the clip playing; the unit's depth follows its height on the battlefield.
    void Action(const Handle<Transform>& player);
};

} // namespace garrison
