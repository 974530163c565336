/*
 * Lets a unit look for an enemy while idle and walk to it along a searched path until it can
 * attack. Idle fills attackTarget and hands over to Walk, which keeps the unit it is chasing in
 * enemyCtl; when the two disagree, TestNewTarget adopts attackTarget and searches again. Waypoints
 * go one at a time to the seek steering, whose arrival brings the next waypoint or the attack.
 * Walk spaces its checks by clock stamps: timer for the target, timer1 for the last search, timer2
 * for the line test. A failed search sends the unit to Die, so code after a search must first
 * check that it still has a path.
 */
#include "battle/units/idle_walk_states.h"

#include "battle/core/battle_clock.h"
#include "battle/core/battle_scene.h"
#include "battle/core/battle_system_control.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/buff_property.h"
#include "battle/units/role_control.h"
#include "battle/units/role_order.h"
#include "battle/units/steering.h"
#include "common/transform_helper.h"
#include "engine/layers.h"
#include "engine/log.h"
#include "engine/physics/physics2d.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"

#include <string>
#include <vector>

namespace garrison {
namespace {

constexpr float kSearchInterval = 0.2f; // Idle: countdown between target searches
constexpr float kTargetCheck = 1.0f;    // Walk: the scene's choice is asked again after this
constexpr float kLineCheck = 0.5f;      // Walk: the straight line to the enemy is tested again after this
// Walk: a blocked line searches again only when the last search or target check is older than this.
constexpr float kRebuildAge = 2.0f;
constexpr float kWaypointStop = 0.1f;    // Walk: how near an intermediate waypoint counts as reached
constexpr float kDepthPerHeight = 10.0f; // a unit's depth is its height on the battlefield over this

// The three stamps in Walk are taken from this clock, so they may be compared with this clock
// alone.
float Now() {
    return BattleClock::Now();
}

// A role that is gone gives an empty handle, so callers can assign or compare the result without a
// test of their own.
Handle<Transform> TransformOf(const RoleHandle& role) {
    RoleControl* unit = role.Alive();
    return unit != nullptr ? Handle<Transform>(&unit->transform()) : Handle<Transform>();
}

// The unit's depth follows its height on the battlefield.
void FollowHeight(RoleControl& unit) {
    Vector3 p = unit.transform().position();
    // At height 30 the depth is 3; x and y are written back unchanged.
    p.z = p.y / kDepthPerHeight;
    unit.transform().SetPosition(p);
}

} // namespace

// ---- Idle ----

RoleIdleState::RoleIdleState(FSMStateID id, RoleHandle unit)
    : RoleState(id, std::move(unit), FacingVariant::Idle, ClipFamily::Idle) {}

void RoleIdleState::Enter(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    std::shared_ptr<FSMState<RoleControl>> previous = unit->stateMachine ? unit->stateMachine->GetPreState() : nullptr;
    // Remembers that the unit has just come from a position order. FindTargetPath in the walk
    // state reads this to decide whether a shared waypoint list may be used.
    preIstargetPostion = previous && previous->ID() == FSMStateID::TargetPositionState;
    unit->curFsmStateId = FSMStateID::IdleState;
    unit->preActorDirectionId = ActorDirectionID::Null;
    FindAttackTarget();
    // The search runs scene code that may remove the unit, so the unit is fetched again before it
    // is turned.
    if ((unit = Unit()) != nullptr) FindTargetDirection(unit->cacheTransform, unit->attackTarget);
    wait = kSearchInterval;
}

// HP is tested first, so a dead unit neither searches nor walks off. Without a target the wait
// runs down: at 0.1 s a step, the second step searches. A target found there leads to Walk in the
// same step.
void RoleIdleState::Excutor(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    if (HpOf(*unit) <= 0) return SendTransition(*unit, FSMStateTranstion::Die);
    if (!unit->attackTarget) {
        wait -= Time::deltaTime();
        if (wait <= 0) {
            FindAttackTarget();
            wait = kSearchInterval;
        }
        Action();
        if ((unit = Unit()) == nullptr || !unit->attackTarget) return;
    }
    SendTransition(*unit, FSMStateTranstion::Walk);
}

void RoleIdleState::FindAttackTarget() {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    // A living target is kept, so the scene is asked only when there is none or the present one
    // has died.
    if (RoleHandle current = UnitOf(unit->attackTarget); current && !current->isDied) return;
    unit->attackTarget = nullptr;
    BattleSystemManager* manager = BattleSystemManager::Current();
    SceneRef scene = manager != nullptr ? manager->LoadBattleScene() : nullptr;
    if (!scene) return;
    // The scene may set the unit's attack target itself and return none; that target then stands.
    RoleHandle chosen = scene->SelectTarget(mTarget);
    if ((unit = Unit()) == nullptr) return;
    if (Exists(chosen)) unit->attackTarget = TransformOf(chosen);
    // With no target there is no point to turn to, so the facing last held is applied again.
    if (!unit->attackTarget) SetActorDirection(unit->actorDirectionId);
}

void RoleIdleState::Action() {
    if (RoleControl* unit = Unit()) ReplayWhenStopped(*unit);
}

// These take the other unit's object rather than a point, so they stand in for RoleState's forms.
void RoleIdleState::FindTargetDirection(const Handle<Transform>& player, const Handle<Transform>& npc) {
    // Enter may get here without a target; the facing set by FindAttackTarget then stands.
    if (!npc) return;
    ActorDirectionObserver(player, npc);
    ActorDirectionChange();
}

void RoleIdleState::ActorDirectionObserver(const Handle<Transform>& player, const Handle<Transform>& npc) {
    if (Transform* other = npc.Alive()) RoleState::ActorDirectionObserver(player, other->position());
}

// ---- Walk ----

RoleWalkState::RoleWalkState(FSMStateID id, RoleHandle unit)
    : RoleState(id, std::move(unit), FacingVariant::Full, ClipFamily::Run) {
    // Turns the layer's index into a bit mask for the raycast: layer 8 becomes 256. An unknown
    // layer gives a negative index, which must not be used as a shift, so the mask is 0. The
    // unsigned 1 keeps a shift by 31 valid.
    const int wall = Layers::NameToLayer("Wall");
    wallLayer = wall >= 0 ? static_cast<int>(1u << wall) : 0;
    BattleSystemManager* manager = BattleSystemManager::Current();
    const std::shared_ptr<BattleSystemData> data = manager != nullptr ? manager->battleSystemData : nullptr;
    BattleSystemControl* driver = BattleSystemControl::inst.Alive();
    // Found once per state, from the map's name. In the invade battles it stays empty, and NewPath
    // then has no tower wall line to lift.
    if (data && data->battleType != BattleType::Invade && driver != nullptr)
        pveTDWall = TransformHelper::FindChild(Handle<Transform>(&driver->transform()),
                                               "Map/Wall_" + data->BackGroundImg + "/Wall/Wall_Line");
}

// Tells whether a call made during the step has moved the machine on. Excutor needs this after
// TestNewTarget, which may send Die.
bool RoleWalkState::StillCurrent() const {
    RoleControl* unit = Unit();
    return unit != nullptr && unit->stateMachine && unit->stateMachine->GetCurrentState().get() == this;
}

void RoleWalkState::Enter(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    unit->curFsmStateId = FSMStateID::WalkState;
    unit->preActorDirectionId = ActorDirectionID::Null;
    seek = unit->GetComponent<SteeringForSeek>();
    timer = Now();
    if (unit->attackTarget) enemyCtl = UnitOf(unit->attackTarget);
    // An order given beforehand has to bring its own astarPath, since the search is skipped for
    // it. The flag is cleared right after, so it covers a single entry.
    if (!IsOrder) FindTargetPath();
    IsOrder = false;
    if (!astarPath) return SendTransition(*unit, FSMStateTranstion::Die);
    NewTargetPos();
    FindTargetDirection(unit->cacheTransform, unit->targetPos);
    if (SteeringForSeek* s = seek.Alive()) s->targetPosition = unit->targetPos;
    // Movement is switched on after the new goal is set, so the unit does not set off towards an
    // old one.
    if (LocomotionController* locomotion = unit->locomotion.Alive()) {
        locomotion->SetEnabled(true);
        if (SceneObject* dust = unit->yanCenEffect.Alive()) dust->SetActive(true);
    }
}

void RoleWalkState::FindTargetPath() {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    std::shared_ptr<FSMState<RoleControl>> previous = unit->stateMachine ? unit->stateMachine->GetPreState() : nullptr;
    auto idle = previous && previous->ID() == FSMStateID::IdleState ? std::dynamic_pointer_cast<RoleIdleState>(previous)
                                                                    : nullptr;
    if (idle && idle->preIstargetPostion) {
        // Used up at once, so that one position order grants one use of the shared list.
        idle->preIstargetPostion = false;
        RoleOrderExecute* orders = RoleOrderExecute::Current();
        if (orders != nullptr && orders->dicRoleTargetPos.contains(mTarget)) {
            // Units sent to one point that chase one enemy share a waypoint list; each walks it on its own.
            const Vector2 point = orders->dicRoleTargetPos.at(mTarget);
            orders->DieRemoveRoleTargetPos(mTarget);
            auto& byEnemy = orders->dicPathList[point];
            if (auto shared = byEnemy.find(enemyCtl); shared != byEnemy.end()) {
                // The list is copied into a path of the unit's own, so that its progress does not
                // move the others on.
                astarPath = shared->second ? std::make_shared<AStar::AStarPath>(*shared->second) : nullptr;
            } else {
                astarPath = NewPath(mTarget, enemyCtl, pveTDWall);
                // Only a found path is stored. After a failed search the next unit with the same
                // point and enemy searches for itself.
                if (astarPath) byEnemy[enemyCtl] = std::make_shared<std::vector<Vector2>>(astarPath->listPos);
            }
            // Once no unit is left with a pending point, the stored lists have no more users and
            // are dropped.
            if (orders->dicRoleTargetPos.empty()) orders->dicPathList.clear();
            return;
        }
    }
    astarPath = NewPath(mTarget, enemyCtl, pveTDWall);
}

RoleWalkState::AStarPathRef RoleWalkState::NewPath(RoleHandle startEndTarget, RoleHandle endTarget,
                                                   Handle<SceneObject> pveTDWallLine) {
    RoleControl* from = startEndTarget.Alive();
    RoleControl* to = endTarget.Alive();
    // No enemy to search towards is no path, and a unit without a path dies.
    if (from == nullptr || to == nullptr) return nullptr;
    AStar& grid = AStar::Instance();
    const std::string name = to->sceneObject().name;
    // The target's own wall line must not block the way to it.
    Handle<SceneObject> line;
    if (EnemyIsBuild(endTarget)) {
        // The line is hidden and the cells recorded under the building's name are tested again
        // before the search; otherwise the grid would still hold them as blocked.
        line = TransformHelper::FindChild(Handle<Transform>(&to->transform()), "Wall_Line");
        if (line) {
            line->SetActive(false);
            if (grid.areaTest) grid.areaTest->FlushBuildWall(name);
        }
    } else if (to->HeroInfo && to->HeroInfo->AcotrType == ActorType::TD) {
        if (pveTDWallLine) pveTDWallLine->SetActive(false);
        line = pveTDWallLine;
    }
    AStarPathRef path = grid.FindPath(from->movePosition(), from->GetRecenAtkPos(endTarget));
    // Undoes the opening whether or not a path was found. An early return between the hiding and
    // this point would leave the wall line open for other units' searches.
    if (SceneObject* shown = line.Alive()) {
        shown->SetActive(true);
        if (grid.areaTest) grid.areaTest->FlushBuildWall(name);
    }
    return path;
}

// Towers do not count as buildings here, so the straight-line test in Excutor does run for a unit
// that chases one.
bool RoleWalkState::EnemyIsBuild(const RoleHandle& target) {
    const RoleControl* unit = target.Raw();
    if (unit == nullptr || !unit->HeroInfo) return false;
    const ActorType kind = unit->HeroInfo->AcotrType;
    return kind == ActorType::Wall || kind == ActorType::Building;
}

void RoleWalkState::NewTargetPos() {
    RoleControl* unit = Unit();
    if (unit == nullptr || !astarPath) return;
    // Next comes before IsExist, so the test asks whether anything follows the point just taken.
    // On a path of three points the first two are intermediate and the third is the last leg.
    Vector2 p = astarPath->Next();
    float stop = kWaypointStop;
    if (!astarPath->IsExist()) {
        // The last leg ends at the enemy's attack slot nearest to the unit, not at the path's last point.
        if (enemyCtl.IsReadable()) p = unit->GetRecenAtkPos(enemyCtl);
        // On the last leg, arrival means being able to hit: with atkDist 1.5 and roleSize 0.5,
        // steering stops 2 away from the slot.
        stop = unit->atkDist + unit->roleSize;
    }
    unit->targetPos = {p.x, p.y, 0};
    if (SteeringForSeek* s = seek.Alive()) {
        s->stopDistance = stop;
        s->targetPosition = unit->targetPos;
    }
}

// Tests run from the most pressing to the least: lost target, death, changed target, dead enemy,
// arrival, then the timed checks. A branch that switches state ends the step, since the unit may
// be gone or in another state afterwards.
void RoleWalkState::Excutor(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    // A unit without HP that has also lost its target goes to Idle first, whose own step tests the
    // HP before anything else.
    if (!unit->attackTarget || !enemyCtl || !astarPath) return SendTransition(*unit, FSMStateTranstion::Idle);
    if (HpOf(*unit) <= 0) {
        SendTransition(*unit, FSMStateTranstion::Die);
        // The transition may remove the unit, so it is fetched again before its target is cleared.
        if ((unit = Unit()) != nullptr) unit->attackTarget = nullptr;
        return;
    }

    // A failed re-path sends the unit to its death: the step ends there, and never goes on without a path.
    TestNewTarget();
    if (!StillCurrent() || !astarPath) return;
    unit = Unit();

    if (RoleControl* enemy = enemyCtl.Raw(); enemy == nullptr || enemy->isDied) {
        // The chased enemy died: take the unit's current target, else the scene's choice, without a new search.
        RoleHandle next = unit->attackTarget != TransformOf(enemyCtl) ? UnitOf(unit->attackTarget) : SelectTarget();
        // With enemyCtl and attackTarget both set to the new enemy, TestNewTarget sees no change
        // at the next step and the present path is walked on. If none was found, enemyCtl is empty
        // and the next step goes to Idle.
        enemyCtl = next;
        if (!Exists(next) || (unit = Unit()) == nullptr) return;
        unit->attackTarget = TransformOf(next);
        return;
    }

    const bool exist = astarPath->IsExist();
    const SteeringForSeek* s = seek.Alive();
    const bool reach = s != nullptr && s->IsReach();
    if (exist && reach) {
        // An intermediate waypoint was reached, so the next is handed to the steering and the step
        // carries on.
        NewTargetPos();
    } else if (!exist && reach) {
        return SendTransition(*unit, RollsLinkAttack(*unit) ? FSMStateTranstion::LinkAttack : FSMStateTranstion::Attack);
    }

    const float now = Now();
    if (now - timer > kTargetCheck) {
        timer1 = timer = now;
        // A locked target is not put to the scene again; the lock lasts until Exit clears it.
        if (!unit->lockTarget) {
            RoleHandle next = SelectTarget();
            if ((unit = Unit()) == nullptr) return;
            if (next != enemyCtl) {
                if (!Exists(next)) return;
                // Setting attackTarget alone makes it differ from enemyCtl, which is what causes
                // TestNewTarget to search.
                unit->attackTarget = TransformOf(next);
                TestNewTarget();
                return;
            }
        }
    }

    if (now - timer2 > kLineCheck) {
        FindTargetDirection(Handle<Transform>(&unit->transform()), unit->targetPos);
        if (RoleControl* enemy = enemyCtl.Alive(); enemy != nullptr && !EnemyIsBuild(enemyCtl)) {
            const Vector2 from = unit->movePosition();
            const Vector2 to = enemy->movePosition();
            const Vector2 line = to - from;
            // The ray is as long as the gap, so a wall behind the enemy does not count: from (1,
            // 1) to (4, 5) the line is (3, 4) and the ray 5 long.
            if (Physics2D::Raycast(from, line, glm::length(line), static_cast<uint32_t>(wallLayer))) {
                if (now - timer1 > kRebuildAge) {
                    astarPath = NewPath(mTarget, enemyCtl, pveTDWall);
                    if (!astarPath) return SendTransition(*unit, FSMStateTranstion::Die);
                    NewTargetPos();
                    timer1 = now;
                }
            } else {
                // A clear line: walk it straight.
                astarPath = std::make_shared<AStar::AStarPath>(std::vector<Vector2>{from, to});
                NewTargetPos();
                timer1 = now;
            }
        }
        // Set for building targets too, so the facing is refreshed at the same pace for them even
        // though no ray is cast.
        timer2 = now;
    }

    Action(unit->cacheTransform, unit->attackTarget);
}

void RoleWalkState::Exit(RoleHandle) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    // Without this the steering would go on moving the unit through the next state.
    if (LocomotionController* locomotion = unit->locomotion.Alive()) locomotion->SetEnabled(false);
    if (SceneObject* dust = unit->yanCenEffect.Alive()) dust->SetActive(false);
    unit->lockTarget = false;
}

RoleHandle RoleWalkState::SelectTarget() {
    BattleSystemManager* manager = BattleSystemManager::Current();
    SceneRef scene = manager != nullptr ? manager->LoadBattleScene() : nullptr;
    return scene ? scene->SelectTarget(mTarget) : RoleHandle();
}

void RoleWalkState::TestNewTarget() {
    RoleControl* unit = Unit();
    // Compares objects, not units, because attackTarget holds a transform. Equal means the path
    // still belongs to the present enemy.
    if (unit == nullptr || TransformOf(enemyCtl) == unit->attackTarget) return;
    enemyCtl = UnitOf(unit->attackTarget);
    astarPath = NewPath(mTarget, enemyCtl, pveTDWall);
    if (!astarPath) {
        Log::Error("路径为空....");
        return SendTransition(*unit, FSMStateTranstion::Die);
    }
    NewTargetPos();
    // A search has just been made for a fresh target, so all three checks start their intervals
    // anew.
    timer1 = timer = timer2 = Now();
}

void RoleWalkState::Action(const Handle<Transform>&, const Handle<Transform>& npc) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    ReplayWhenStopped(*unit);
    // Depth is updated while there is someone to chase; the clip is replayed either way.
    if (npc && enemyCtl) FollowHeight(*unit);
}

// Stands in for RoleState's form: the facing is left alone while the enemy is already within reach.
void RoleWalkState::FindTargetDirection(const Handle<Transform>& player, Vector3 targetPos) {
    RoleControl* unit = Unit();
    if (unit == nullptr || !player) return;
    // Enter sets preActorDirectionId to Null, so the first call after entry gets past this test
    // and the unit is turned even when it starts within reach.
    if (unit->preActorDirectionId == unit->actorDirectionId) {
        if (RoleControl* enemy = enemyCtl.Alive();
            enemy != nullptr &&
            glm::distance(unit->movePosition(), enemy->movePosition()) <= unit->atkDist + unit->roleSize)
            return;
    }
    RoleState::FindTargetDirection(player, targetPos);
}

GARRISON_REFLECT_NAMED(RoleIdleState, "BattleSystemMachine::RoleIdleState") {
    r.Base<FSMState<RoleControl>>();
    r.Constructor<FSMStateID, RoleHandle>();
    r.Field("preIstargetPostion", &RoleIdleState::preIstargetPostion);
    r.Field("wait", &RoleIdleState::wait);
    r.Method("Enter", &RoleIdleState::Enter);
    r.Method("Excutor", &RoleIdleState::Excutor);
    r.Method("Exit", &RoleIdleState::Exit);
    r.Method("FindAttackTarget", &RoleIdleState::FindAttackTarget);
    r.Method("Action", &RoleIdleState::Action);
    // The form declared in this class hides RoleState's, so the registered method takes two
    // objects, not a point.
    r.Method("FindTargetDirection", &RoleIdleState::FindTargetDirection);
    r.Method("ActorDirectionObserver", &RoleIdleState::ActorDirectionObserver);
    r.Method("ActorDirectionChange", &RoleIdleState::ActorDirectionChange);
    r.Method("SetActorDirection", &RoleIdleState::SetActorDirection);
}

GARRISON_REFLECT_NAMED(RoleWalkState, "BattleSystemMachine::RoleWalkState") {
    r.Base<FSMState<RoleControl>>();
    r.Constructor<FSMStateID, RoleHandle>();
    r.Field("seek", &RoleWalkState::seek);
    r.Field("astarPath", &RoleWalkState::astarPath);
    r.Field("pveTDWall", &RoleWalkState::pveTDWall);
    r.Field("IsOrder", &RoleWalkState::IsOrder);
    r.Field("wallLayer", &RoleWalkState::wallLayer);
    r.Field("enemyCtl", &RoleWalkState::enemyCtl);
    r.Field("timer", &RoleWalkState::timer);
    r.Field("timer1", &RoleWalkState::timer1);
    r.Field("timer2", &RoleWalkState::timer2);
    r.Method("Enter", &RoleWalkState::Enter);
    r.Method("Excutor", &RoleWalkState::Excutor);
    r.Method("Exit", &RoleWalkState::Exit);
    r.Method("SelectTarget", &RoleWalkState::SelectTarget);
    r.Method("NewTargetPos", &RoleWalkState::NewTargetPos);
    r.Method("FindTargetPath", &RoleWalkState::FindTargetPath);
    // Registered as static, since NewPath works on the units passed to it and needs no walk state.
    r.Static("NewPath", &RoleWalkState::NewPath);
    r.Static("EnemyIsBuild", &RoleWalkState::EnemyIsBuild);
    r.Method("TestNewTarget", &RoleWalkState::TestNewTarget);
    r.Method("Action", &RoleWalkState::Action);
    r.Method("FindTargetDirection", &RoleWalkState::FindTargetDirection);
    r.Method("ActorDirectionObserver", &RoleWalkState::ActorDirectionObserver);
    r.Method("ActorDirectionChange", &RoleWalkState::ActorDirectionChange);
}

} // namespace garrison
