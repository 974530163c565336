/*
 * Builds a defence tower from its record, gives it its state table and handles its fall. InitTD
 * copies reach, speed and wait into the unit and keeps the record itself for the rest. DieEffect
 * schedules the removal of the object, then decides whether this was the last tower; if so it
 * hides the wall and has the path grid scanned again, in that order.
 */
#include "battle/units/defense_control.h"

#include "battle/core/battle_system_manager.h"
#include "battle/units/a_star.h"
#include "battle/units/stun_die_states.h"
#include "battle/units/tower_states.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

#include <algorithm>

namespace garrison {

namespace {

constexpr float kRemoveAfterSeconds = 2;

// Hides the map's tower wall ("BattleScreen" / "Map/Wall_<map id>" / "Wall"); false when a link is missing.
bool HideTowerWall(const std::string& mapId) {
    Handle<SceneObject> screen = SceneObject::Find("BattleScreen");
    // The wall set is looked up by map id, so each link may be missing on its own; the wall is
    // deactivated, not destroyed.
    Transform* wallSet = screen ? screen->transform().Find("Map/Wall_" + mapId) : nullptr;
    Transform* wall = wallSet ? wallSet->Find("Wall") : nullptr;
    if (!wall) {
        Log::Error("DefenseControl: no tower wall \"BattleScreen/Map/Wall_{}/Wall\" to open", mapId);
        return false;
    }
    wall->sceneObject().SetActive(false);
    return true;
}

} // namespace

void DefenseControl::Awake() { AwakeOnCenterPoint(); }
void DefenseControl::OnDestroy() { ClearReferences(); }

Vector2 DefenseControl::movePosition() const {
    Vector3 p = transform().position();
    return {p.x, p.y};
}

void DefenseControl::InitTD(std::shared_ptr<TDData> tdInfo) {
    if (!tdInfo) return;
    auto record = std::make_shared<PersonProperty>();
    record->AcotrType = ActorType::TD;
    record->IsPlayer = false; // towers always stand on the enemy side
    record->Index = tdInfo->Pos;
    // These reads must stay above the move of tdInfo into the record, which leaves the pointer
    // null.
    atkDist = tdInfo->AttackDist;
    atkSpeed = tdInfo->AttackSpeed;
    waitAtkTime = tdInfo->WaitAtkTime;
    record->TDProperty = std::move(tdInfo);
    HeroInfo = std::move(record);
    InitHUD();
}

void DefenseControl::DieEffect() {
    Destroy(&sceneObject(), kRemoveAfterSeconds);
    BattleSystemManager* manager = BattleSystemManager::Current();
    if (!manager || !manager->battleSystemData) return;
    if (manager->battleSystemData->battleType == BattleType::Invade) return;
    // Only the last tower's fall opens the wall; a battle without a tower list counts as having none left.
    if (RoleList towers = manager->TDRoleCtrls()) {
        // The falling tower may still be listed, as its object remains for the delay, so it is
        // left out of the count. With towers A and B standing, the fall of A finds B and returns;
        // when B is the last one listed, its fall finds no other and goes on to the wall.
        const bool othersStand = std::any_of(towers->begin(), towers->end(), [this](const RoleHandle& tower) {
            return tower && tower.Raw() != this;
        });
        if (othersStand) return;
    }
    // The grid is scanned after the wall is hidden, so that the scan can find the gap. If no wall
    // was found nothing has changed, and the scan is skipped.
    if (HideTowerWall(manager->battleSystemData->BackGroundImg)) AStar::Instance().FlushMapWall();
}

void DefenseControl::InitBattleFsmMachine() {
    using T = FSMStateTranstion;
    // WaitAnimation lists Idle alone, so by this table a tower leaves its opening animation for
    // Idle and not straight for Die.
    static const StateRow rows[] = {
        {FSMStateID::ReadyState, MakeState<DefenseReadyState>, {T::WaitAnimation, T::Die}},
        {FSMStateID::WaitAnimationState, MakeState<DefenseWaitAnimationState>, {T::Idle}},
        {FSMStateID::IdleState, MakeState<DefenseIdleState>, {T::Die, T::Attack}},
        {FSMStateID::AttackState, MakeState<DefenseAttackState>, {T::Die, T::WaitAttack, T::Idle}},
        {FSMStateID::WaitAttackState, MakeState<DefenseWaitAttackState>, {T::Die, T::Attack, T::Idle}},
        {FSMStateID::DieState, MakeState<RoleDieState>, {}},
    };
    stateMachine = std::make_shared<FSMStateManager<RoleControl>>(RoleHandle(this));
    // Adds the states without entering one, unlike the building's table; the first state has to be
    // set by whoever starts the tower.
    AddStates(*this, rows);
}

GARRISON_REFLECT(DefenseControl) { r.Base<RoleControl>(); }

} // namespace garrison
