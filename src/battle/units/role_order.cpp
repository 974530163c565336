/*
 * Turns taps on units into a selection of player heroes, and turns move and focus-attack orders
 * into paths and state changes for those heroes and their formation groups. A tap arrives in
 * RoleOrderListen::OnClick, which toggles an own hero or passes an enemy to SetAtkTarget; a ground
 * order enters through GotoPosition and runs as a routine. Both orders search one path per hero,
 * let SharePath derive the members' paths from it, and hand the results to each unit's state
 * machine through Goto or GotoTarget. Both read the shared playerHeroList and finish in
 * CannelAnySelect, so a selection serves one order. State changes can run other game code, which
 * is why lists are copied and handles are asked again inside the loops.
 */
#include "battle/units/role_order.h"

#include "battle/core/battle_system_manager.h"
#include "battle/core/cache_pool_helper.h"
#include "battle/core/camera_ray_cast.h"
#include "battle/units/idle_walk_states.h"
#include "battle/units/medic_states.h"
#include "battle/units/role_control.h"
#include "battle/units/target_position_state.h"
#include "common/object_pool.h"
#include "common/transform_helper.h"
#include "engine/layers.h"
#include "engine/log.h"
#include "engine/physics/physics2d.h"
#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/reflect.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/event_system.h"

#include <algorithm>

namespace garrison {

namespace {

// The path the template is loaded from; the pool and the signs on units use signPrefabName
// instead.
constexpr const char* kSignTemplate = "NewPrefabs/BattleSystem/UI/SelectSign";
constexpr int kSignLimit = 200;
constexpr float kHeroInterval = 0.1f; // game seconds between the heroes of a move order
// Used by select-all only; a sign from a single selection keeps the place the pool and the
// reparenting give it.
constexpr Vector3 kSignOffset{0, 1, 0};

using PathRef = std::shared_ptr<AStar::AStarPath>;

Handle<Transform> TransformOf(RoleControl& unit) {
    return Handle<Transform>(&unit.transform());
}

// A sign from the pool on the unit; none when the pool cannot give one.
Handle<SceneObject> AttachSign(RoleControl& unit) {
    Handle<SceneObject> sign = ObjectPool::Instance().CreateGameObject(RoleOrderExecute::signPrefabName, true);
    if (!sign) return sign;
    sign->name = RoleOrderExecute::signPrefabName; // whatever the template is called, the clear finds it by this
    sign->transform().SetParent(&unit.transform(), true);
    sign->transform().SetLocalScale({1, 1, 1});
    return sign;
}

// Takes off one sign per call. Since each list entry brought its own sign, callers run this once
// per entry they remove, and a hero listed twice needs two calls.
void DetachSign(RoleControl& unit) {
    if (Handle<SceneObject> sign = TransformHelper::FindChild(TransformOf(unit), RoleOrderExecute::signPrefabName))
        ObjectPool::Instance().DestoryObj(sign, true);
}

// The units of the hero's formation group on the player side, but the hero.
std::vector<RoleHandle> GroupMembersOf(const RoleControl& hero) {
    // The result is a separate list of handles, so a caller can loop over it while its orders
    // change the manager's group. A member may be gone by its turn, so callers ask Alive again.
    std::vector<RoleHandle> members;
    BattleSystemManager* manager = BattleSystemManager::Current();
    if (manager == nullptr || !hero.HeroInfo) return members;
    RoleList group = manager->GetBattleGroupList(hero.HeroInfo->Group, true);
    if (!group) return members;
    for (const RoleHandle& member : std::vector<RoleHandle>(*group))
        if (member && member.Raw() != &hero) members.push_back(member);
    return members;
}

// The focus-attack order's target on one unit. A medic takes none: an enemy as its target would be walked to
// and healed.
void Aim(RoleControl& unit, RoleControl& enemy) {
    if (IsMedic(unit)) return;
    unit.attackTarget = TransformOf(enemy);
    // The position at the moment of the order; nothing here updates it when the enemy moves.
    unit.atkPos = enemy.transform().position();
    unit.lockTarget = true;
}

// Towers do not count: only walls and buildings have their "Wall_Line" switched off for a search.
bool IsBuild(const RoleControl& unit) {
    return unit.HeroInfo &&
           (unit.HeroInfo->AcotrType == ActorType::Wall || unit.HeroInfo->AcotrType == ActorType::Building);
}

void FlushBuildWall(const std::string& name) {
    if (std::shared_ptr<AstarAreaTest> area = AStar::Instance().areaTest) area->FlushBuildWall(name);
}

// On a phone the first finger is asked about, elsewhere the mouse.
bool PointerOverInterface() {
    Handle<EventSystem> events = EventSystem::current();
    // Without an event system there is no interface to hit, so the tap counts as one on the
    // battlefield.
    if (!events) return false;
    if (Application::isMobilePlatform() && Input::touchCount() > 0)
        return events->IsPointerOverGameObject(Input::GetTouch(0).fingerId);
    return events->IsPointerOverGameObject();
}

} // namespace

// The list exists from construction on, so the methods here use it without a null check.
RoleOrderExecute::RoleOrderExecute() : playerHeroList(std::make_shared<std::vector<RoleHandle>>()) {}

RoleOrderExecute& RoleOrderExecute::Instance() {
    if (RoleOrderExecute* current = Current()) return *current;
    Handle<SceneObject> holder = SceneObject::Create("RoleOrderExecute");
    return *holder->AddComponent<RoleOrderExecute>();
}

RoleOrderExecute* RoleOrderExecute::Current() {
    return s_instance.Alive();
}

void RoleOrderExecute::Awake() {
    s_instance = Handle<RoleOrderExecute>(this);
    selectGo = CachePoolHelper::LoadSceneTemplate(kSignTemplate);
    ObjectPool& pool = ObjectPool::Instance();
    // The registration belongs to the pool, not to this component, so a later executor finds the
    // name taken and leaves it. A missing template is reported but stops nothing: AttachSign
    // accepts getting no sign, and heroes can still be selected.
    if (pool.ExsitPrefab(signPrefabName)) return;
    if (!selectGo) Log::Error("RoleOrderExecute: no selection sign at {}; selections show none", kSignTemplate);
    pool.AddPrefab(signPrefabName, selectGo, kSignLimit);
}

void RoleOrderExecute::OnDestroy() {
    // Awake overwrites s_instance without asking, so an older executor destroyed after a newer one
    // woke must not clear the newer one's entry.
    if (s_instance.Raw() == this) s_instance = nullptr;
}

// ---- Selection ----

void RoleOrderExecute::SelectHero(RoleHandle player) {
    RoleControl* hero = player.Alive();
    // The search comes before the null check so that an entry whose unit is gone can still be
    // removed. Only the first match goes: with [A, B, A], a call for A leaves [B, A] and one sign
    // on A. isSelectAnyHero stays as it was.
    auto it = std::find(playerHeroList->begin(), playerHeroList->end(), player);
    if (it != playerHeroList->end()) {
        if (hero != nullptr) DetachSign(*hero);
        playerHeroList->erase(it);
        return;
    }
    if (hero == nullptr) return;
    AttachSign(*hero);
    playerHeroList->push_back(player);
}

void RoleOrderExecute::SelectAnyPlayerHero() {
    if (isSelectAnyHero) return CannelAnySelect();
    BattleSystemManager* manager = BattleSystemManager::Current();
    RoleList side = manager ? manager->playerRoleCtrls() : nullptr;
    if (side) {
        // Runs over a copy, so the manager's list may change while signs are attached.
        for (const RoleHandle& unit : std::vector<RoleHandle>(*side)) {
            RoleControl* hero = unit.Alive();
            if (hero == nullptr || !hero->HeroInfo || hero->HeroInfo->AcotrType != ActorType::Hero) continue;
            if (Handle<SceneObject> sign = AttachSign(*hero)) {
                sign->layer = 0;
                sign->transform().SetLocalPosition(kSignOffset);
            }
            // Also when already selected: the hero then has two entries and two signs, and a clear takes both.
            playerHeroList->push_back(unit);
        }
    }
    // Set even when no hero was found, so the next call clears and runs the hook instead of
    // selecting again.
    isSelectAnyHero = true;
}

void RoleOrderExecute::CannelAnySelect() {
    for (const RoleHandle& hero : std::vector<RoleHandle>(*playerHeroList))
        if (RoleControl* unit = hero.Alive()) DetachSign(*unit);
    playerHeroList->clear();
    // The hook is copied first so that it may replace anyHitOuthandle while it runs. It sees an
    // empty list but the old isSelectAnyHero, which drops only after it returns.
    if (std::function<void()> hook = anyHitOuthandle) hook();
    isSelectAnyHero = false;
}

// ---- Move order ----

void RoleOrderExecute::GotoPosition(Vector3 targetPos) {
    StartRoutine(GotoPositionTask(targetPos));
}

Routine RoleOrderExecute::GotoPositionTask(Vector3 targetPos) {
    const Vector2 destination{targetPos.x, targetPos.y};
    // The selection may change while the routine waits: its count is read anew for every hero.
    for (size_t i = 0; i < playerHeroList->size(); ++i) {
        const RoleHandle hero = (*playerHeroList)[i];
        RoleControl* leader = hero.Alive();
        // A hero that is gone is passed over without the pause.
        if (leader == nullptr) continue;
        const PathRef path = AStar::Instance().FindPath(leader->movePosition(), destination);
        // One hero without a path ends the order for the heroes after it too; those already sent
        // keep walking.
        if (!path) {
            CannelAnySelect();
            co_return;
        }
        // Recorded before Goto because Goto enters the state, and code run by that entry can
        // already look the point up. A refused order takes the entry back, so no unit keeps a
        // point it was not sent to.
        dicRoleTargetPos[hero] = destination;
        if (!Goto(hero, path)) dicRoleTargetPos.erase(hero);
        for (const RoleHandle& member : GroupMembersOf(*leader)) {
            RoleControl* unit = member.Alive();
            if (unit == nullptr) continue;
            // The hero's state now holds the same path object. SharePath only reads it and gives
            // the member a path of its own.
            const PathRef own = SharePath(*path, unit->movePosition(), destination);
            dicRoleTargetPos[member] = destination;
            if (!own || !Goto(member, own)) dicRoleTargetPos.erase(member);
        }
        // The pause also follows the last hero: three heroes leave at about 0, 0.1 and 0.2 s, and
        // the selection is cleared at about 0.3 s.
        co_await WaitSeconds(kHeroInterval);
    }
    CannelAnySelect();
}

bool RoleOrderExecute::Goto(RoleHandle heroRole, PathRef astarPath) {
    RoleControl* unit = heroRole.Alive();
    if (unit == nullptr || !astarPath) return false;
    const std::shared_ptr<FSMStateManager<RoleControl>> machine = unit->stateMachine;
    if (!machine) return false;
    const FSMStateManager<RoleControl>::State current = machine->GetCurrentState();
    // A unit already in the ordered move is entered again directly, without a transition.
    if (current && current->ID() == FSMStateID::TargetPositionState)
        current->Enter(heroRole);
    else
        machine->SetCurrentStateTransition(FSMStateTranstion::TargetPosition);
    // The state is read anew because the transition may have been refused, and the handle is asked
    // again because the unit may have gone during the entry.
    const auto ordered = std::dynamic_pointer_cast<RoleTargetPositionState>(machine->GetCurrentState());
    if (!ordered || !heroRole) return false; // refused: the unit goes on with what it was doing
    // The path goes in after the entry, so the entry cannot replace it, and before NewTargetPos,
    // which then runs with the new path in place.
    ordered->astarPath = std::move(astarPath);
    ordered->NewTargetPos();
    return true;
}

PathRef RoleOrderExecute::SharePath(const AStar::AStarPath& heroPath, Vector2 member, Vector2 destination) {
    const std::vector<Vector2>& waypoints = heroPath.listPos;
    const uint32_t walls = Layers::GetMask({"Wall"});
    // Counts down from the last waypoint; testing before decrementing keeps the unsigned index
    // from wrapping, and an empty path skips the loop. With waypoints W0 to W4 where W3 and W4 are
    // hidden and W2 is visible, the result is member, W2, W3, W4.
    for (size_t k = waypoints.size(); k-- > 0;) {
        const Vector2 line = waypoints[k] - member;
        if (Physics2D::Raycast(member, line, glm::length(line), walls)) continue;
        std::vector<Vector2> shared{member};
        shared.insert(shared.end(), waypoints.begin() + static_cast<std::ptrdiff_t>(k), waypoints.end());
        return std::make_shared<AStar::AStarPath>(std::move(shared));
    }
    // This search can fail as well; Goto and GotoTarget both turn down a null path.
    return AStar::Instance().FindPath(member, destination);
}

// ---- Focus attack ----

void RoleOrderExecute::SetAtkTarget(RoleHandle enemy) {
    if (RoleControl* target = enemy.Alive()) {
        // A wall's or building's own cells are walls to the path finder: free them for the searches.
        Handle<SceneObject> line;
        // Copied, because the orders below may remove the target and the second flush still needs
        // its name.
        const std::string name = target->sceneObject().name;
        if (IsBuild(*target)) line = TransformHelper::FindChild(TransformOf(*target), "Wall_Line");
        if (line) {
            line->SetActive(false);
            FlushBuildWall(name);
        }
        const Vector2 goal = target->movePosition();
        for (const RoleHandle& hero : std::vector<RoleHandle>(*playerHeroList)) {
            RoleControl* leader = hero.Alive();
            // target is a raw pointer, so enemy is checked before each use in case an earlier
            // order removed the unit.
            if (leader == nullptr || !enemy) continue;
            // Aimed before the path is handed over, so the walk state is entered with the target
            // already locked.
            Aim(*leader, *target);
            const PathRef path = AStar::Instance().FindPath(leader->movePosition(), goal);
            GotoTarget(hero, path);
            for (const RoleHandle& member : GroupMembersOf(*leader)) {
                RoleControl* unit = member.Alive();
                if (unit == nullptr || !enemy) continue;
                Aim(*unit, *target);
                const Vector2 from = unit->movePosition();
                // Unlike in a move order, a hero without a path does not stop the rest: its
                // members search for themselves.
                GotoTarget(member, path ? SharePath(*path, from, goal) : AStar::Instance().FindPath(from, goal));
            }
        }
        // The line returns only after the last search; earlier, the remaining units would find the
        // target's cells blocked again.
        if (line) {
            line->SetActive(true);
            FlushBuildWall(name);
        }
    }
    // Runs even when the enemy is already gone, so a failed order still uses up the selection.
    CannelAnySelect();
}

void RoleOrderExecute::GotoTarget(RoleHandle role, PathRef astarPath) {
    RoleControl* unit = role.Alive();
    if (unit == nullptr || !astarPath) return;
    const std::shared_ptr<FSMStateManager<RoleControl>> machine = unit->stateMachine;
    if (!machine) return;
    if (IsMedic(*unit)) return machine->SetCurrentStateTransition(FSMStateTranstion::Idle);

    const FSMStateManager<RoleControl>::State current = machine->GetCurrentState();
    if (current && current->ID() == FSMStateID::WalkState) {
        if (const auto walk = std::dynamic_pointer_cast<RoleWalkState>(current)) {
            // A walking unit is entered again in place. IsOrder is set first so that Enter runs
            // with it, and the path last so that Enter cannot replace it.
            walk->IsOrder = true;
            walk->Enter(role);
            walk->astarPath = std::move(astarPath);
        }
        return;
    }
    const auto walk = std::dynamic_pointer_cast<RoleWalkState>(machine->GetFSMState(FSMStateID::WalkState));
    // A state that refuses the walk would leave the order lying in the walk state for a later, unrelated entry.
    if (!walk || !current || current->GetFSMStateID(FSMStateTranstion::Walk) != FSMStateID::WalkState) return;
    // Here the transition performs the entry, so path and flag must be in the state beforehand.
    walk->astarPath = std::move(astarPath);
    walk->IsOrder = true;
    machine->SetCurrentStateTransition(FSMStateTranstion::Walk);
}

void RoleOrderExecute::DieRemoveRoleTargetPos(RoleHandle role) {
    dicRoleTargetPos.erase(role);
}

// ---- Clickable units ----

void RoleOrderListen::Start() {
    role = sceneObject().GetComponent<RoleControl>();
    if (!role) role = sceneObject().GetComponentInParent<RoleControl>();
    Handle<SpriteButton> button = sceneObject().GetComponent<SpriteButton>();
    if (!button) button = sceneObject().AddComponent<SpriteButton>();
    button->targetObject = Handle<SceneObject>(&sceneObject());
    // Must stay equal to the method name registered for RoleOrderListen below.
    button->messageName = "OnClick";
}

void RoleOrderListen::OnClick() {
    Handle<CameraRayCast> taps = CameraRayCast::Instance();
    if (!taps || !taps->IsClick() || PointerOverInterface()) return;
    RoleControl* unit = role.Alive();
    if (unit == nullptr) return Log::Error("点击物体不是角色单元");
    if (!unit->HeroInfo) return;
    // Own units other than heroes ignore the tap; they receive orders only as members of a hero's
    // group.
    if (unit->HeroInfo->IsPlayer) {
        if (unit->HeroInfo->AcotrType == ActorType::Hero) RoleOrderExecute::Instance().SelectHero(role);
        return;
    }
    RoleOrderExecute& orders = RoleOrderExecute::Instance();
    // The check matters: with an empty list SetAtkTarget would still switch a wall's line off and
    // on and run the clear hook.
    if (!orders.playerHeroList->empty()) orders.SetAtkTarget(role);
}

// ---- Reflection ----

GARRISON_REFLECT(RoleOrderExecute) {
    r.Base<Behaviour>();
    // Reading this property can create an executor; "_instance" only reports the present one.
    r.StaticProperty("Instance", [] { return HandleOf(&RoleOrderExecute::Instance()); });
    r.StaticProperty("_instance", [] { return HandleOf(RoleOrderExecute::Current()); });
    r.StaticProperty("signPrefabName", [] { return std::string(RoleOrderExecute::signPrefabName); });
    r.Field("anyHitOuthandle", &RoleOrderExecute::anyHitOuthandle).NotStored();
    r.Field("selectGo", &RoleOrderExecute::selectGo).NotStored();
    r.Field("isSelectAnyHero", &RoleOrderExecute::isSelectAnyHero);
    r.Field("playerHeroList", &RoleOrderExecute::playerHeroList).NotStored();
    r.Field("dicRoleTargetPos", &RoleOrderExecute::dicRoleTargetPos).NotStored();
    r.Field("dicPathList", &RoleOrderExecute::dicPathList).NotStored();
    r.Method("SelectHero", &RoleOrderExecute::SelectHero);
    r.Method("SelectAnyPlayerHero", &RoleOrderExecute::SelectAnyPlayerHero);
    r.Method("CannelAnySelect", &RoleOrderExecute::CannelAnySelect);
    r.Method("GotoPosition", &RoleOrderExecute::GotoPosition);
    r.Method("Goto", &RoleOrderExecute::Goto);
    r.Method("SetAtkTarget", &RoleOrderExecute::SetAtkTarget);
    r.Method("GotoTarget", &RoleOrderExecute::GotoTarget);
    r.Method("DieRemoveRoleTargetPos", &RoleOrderExecute::DieRemoveRoleTargetPos);
}

GARRISON_REFLECT(RoleOrderListen) {
    r.Base<Behaviour>();
    r.Field("role", &RoleOrderListen::role);
    r.Method("OnClick", &RoleOrderListen::OnClick);
}

} // namespace garrison
