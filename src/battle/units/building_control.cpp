/*
 * Sets up a stationary building, watches its HP and gives its path cells back when it goes. Awake
 * collects the references and starts the state machine before there is any record; InitBuilding
 * later supplies the record, the attack slots and the HP bar. The idle step reads the HP from that
 * record and sends Die once it has run out. On destruction the colliders must be switched off
 * before the grid is tested again.
 */
#include "battle/units/building_control.h"

#include "battle/units/a_star.h"
#include "battle/units/stun_die_states.h"
#include "common/transform_helper.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/reflect.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"

namespace garrison {

void BuildingControl::Awake() {
    Handle<Transform> self(&transform());
    if (Handle<SceneObject> centre = TransformHelper::FindChild(self, "Centre"))
        centerObject = Handle<Transform>(&centre->transform());
    cacheTransform = self;
    sprite = GetComponent<SpriteRenderer>();
    spriteAnim = GetComponent<SpriteAnimator>();
    // Comes last because it enters Idle at once, when the unit's references should be in place.
    // HeroInfo may still be empty then, which the idle step allows for.
    InitBattleFsmMachine();
}

void BuildingControl::OnDestroy() {
    // Stopped first, so that no tween goes on driving an object that is being destroyed.
    Tweens::Kill(sceneObject());
    ClearReferences();
    // The building's colliders still stand while its object is being destroyed; take them out first, or the
    // re-test would find the cells blocked by the very building that is going away.
    DisableColliders();
    if (AStar* grid = AStar::Current(); grid && grid->areaTest) grid->areaTest->FlushBuildWall(sceneObject().name);
}

Vector2 BuildingControl::movePosition() const {
    Vector3 p = transform().position();
    return {p.x, p.y};
}

// The record shares the caller's BuildingData instead of copying it, so the HP tested in Idle is
// the HP of that same object. HeroInfo is assigned once the record is filled in, and the HP bar is
// set up after it.
void BuildingControl::InitBuilding(std::shared_ptr<BuildingData> tdInfo, bool isPlayer) {
    if (!tdInfo) return;
    auto record = std::make_shared<PersonProperty>();
    record->AcotrType = ActorType::Building;
    record->IsPlayer = isPlayer;
    record->buildingProperty = std::move(tdInfo);
    HeroInfo = std::move(record);
    TakeAttackSlots();
    InitHUD();
}

void BuildingControl::TakeAttackSlots() {
    // A fresh list is put in place before the look-up, so a missing "Poss" leaves an empty list,
    // not a null one or the slots of an earlier set-up.
    atkPosArr = std::make_shared<std::vector<Vector3>>();
    Handle<SceneObject> poss = TransformHelper::FindChild(Handle<Transform>(&transform()), "Poss");
    if (!poss) {
        // Attackers then aim at the unit's own point.
        Log::Error("BuildingControl: \"{}\" has no attack slots (\"Poss\")", sceneObject().name);
        return;
    }
    // Positions are stored as values. They outlive the slot objects and do not follow the building
    // if it is moved afterwards.
    for (Transform* slot : poss->transform().Children()) atkPosArr->push_back(slot->position());
    // Detached before it goes, so that a second look-up in this frame does not find the old slots.
    poss->transform().SetParent(nullptr, true);
    Destroy(poss.Get());
}

void BuildingControl::DisableColliders() {
    // 2D and 3D colliders are separate component types, so each kind needs its own pass.
    for (Handle<Collider2D>& collider : sceneObject().GetComponentsInChildren<Collider2D>(true))
        if (collider) collider->SetEnabled(false);
    for (Handle<Collider>& collider : sceneObject().GetComponentsInChildren<Collider>(true))
        if (collider) collider->SetEnabled(false);
}

void BuildingControl::DieEffect() { Destroy(&sceneObject()); }

void BuildingControl::InitBattleFsmMachine() {
    // The rows are static and hold makers, so buildings share one table while AddStates gives each
    // unit states of its own. Idle lists Die alone, and Die has no way out.
    static const StateRow rows[] = {
        {FSMStateID::IdleState, MakeState<BuildingIdleState>, {FSMStateTranstion::Die}},
        {FSMStateID::DieState, MakeState<RoleDieState>, {}},
    };
    stateMachine = std::make_shared<FSMStateManager<RoleControl>>(RoleHandle(this));
    AddStates(*this, rows);
    // Needs the rows added first, since the state is looked up by its id.
    stateMachine->SetCurrentFSMState(FSMStateID::IdleState);
}

// ---- Idle ----

BuildingIdleState::BuildingIdleState(FSMStateID id, RoleHandle unit) : RoleState(id, std::move(unit)) {}

void BuildingIdleState::Enter(RoleHandle enter) {
    RoleControl* unit = Unit();
    if (unit == nullptr) return;
    unit->curFsmStateId = FSMStateID::IdleState;
    unit->preActorDirectionId = ActorDirectionID::Null;
    // A building never attacks, so no target is kept from before.
    unit->attackTarget = nullptr;
}

void BuildingIdleState::Excutor(RoleHandle enter) {
    RoleControl* unit = Unit();
    // Before the set-up a building has no record and nothing to test.
    if (unit == nullptr || !unit->HeroInfo || !unit->HeroInfo->buildingProperty) return;
    // The test includes negative values: a building with 30 HP that takes 50 and drops to -20 dies
    // just as one at 0 does.
    if (unit->HeroInfo->buildingProperty->Hp <= 0)
        if (std::shared_ptr<FSMStateManager<RoleControl>> machine = unit->stateMachine)
            machine->SetCurrentStateTransition(FSMStateTranstion::Die);
}

GARRISON_REFLECT(BuildingControl) {
    r.Base<RoleControl>();
    r.Method("InitBuilding", &BuildingControl::InitBuilding);
}

GARRISON_REFLECT_NAMED(BuildingIdleState, "BattleSystemMachine::BuildingIdleState") {
    using S = BuildingIdleState;
    r.Base<FSMState<RoleControl>>();
    r.Constructor<FSMStateID, RoleHandle>();
    r.Method("Enter", [](S& s, RoleHandle enter) { s.Enter(std::move(enter)); });
    r.Method("Excutor", [](S& s, RoleHandle enter) { s.Excutor(std::move(enter)); });
    r.Method("Exit", [](S& s, RoleHandle enter) { s.Exit(std::move(enter)); });
}

GARRISON_REFLECT(HedgingBuildingControl) { r.Base<BuildingControl>(); }

} // namespace garrison
