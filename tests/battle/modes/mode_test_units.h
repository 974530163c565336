#pragma once
// What the mode tests build their scenes' registries from: unit lists and group maps, units built in code and filed
// as the set-up files them, and a state that does nothing, to stand a unit in by id.

#include "battle/core/battle_scene.h"
#include "battle/core/battle_types.h"
#include "battle/core/fsm.h"
#include "battle/units/role_control.h"
#include "engine/ordered_map.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

#include <memory>
#include <utility>
#include <vector>

namespace garrison::testing {

class MarkState : public FSMState<RoleControl> {
public:
    MarkState(FSMStateID id, Handle<RoleControl> target) : FSMState(id, std::move(target)) {}
    void Enter(Handle<RoleControl>) override {}
    void Excutor(Handle<RoleControl>) override {}
    void Exit(Handle<RoleControl>) override {}
};

inline RoleList List(std::vector<RoleHandle> units = {}) {
    return std::make_shared<std::vector<RoleHandle>>(std::move(units));
}

inline RoleMap Groups(std::vector<std::pair<int, RoleList>> groups) {
    auto map = std::make_shared<OrderedMap<int, RoleList>>();
    for (auto& [key, list] : groups)
        map->emplace(key, list);
    return map;
}

// A unit of a kind and side standing at `at`, on an object named for its side; its record holds the kind and the
// side and nothing else.
inline RoleHandle SideUnit(ActorType kind, bool isPlayer, Vector3 at = {}) {
    RoleHandle unit = SceneObject::Create(isPlayer ? "player" : "enemy")->AddComponent<RoleControl>();
    unit->transform().SetPosition(at);
    auto record = std::make_shared<PersonProperty>();
    record->AcotrType = kind;
    record->IsPlayer = isPlayer;
    unit->HeroInfo = record;
    return unit;
}

// Files a unit (not a tower) the way the set-up files it: in its group's list, made when missing, in its kind's
// list and in its side's list. The registry's lists and maps must exist.
inline void FileUnit(SceneRegistry& scene, const RoleHandle& unit) {
    const PersonProperty& record = *unit->HeroInfo;
    const bool isPlayer = record.IsPlayer;
    RoleList& group = (*(isPlayer ? scene.playerRoleMap_ : scene.enemyRoleMap_))[record.Group];
    if (!group) group = List();
    group->push_back(unit);
    (record.AcotrType == ActorType::Hero ? (isPlayer ? scene.playerHeroRoles_ : scene.enemyHeroRoles_)
                                         : (isPlayer ? scene.playerSoldierRoles_ : scene.enemySoldierRoles_))
        ->push_back(unit);
    (isPlayer ? scene.playerRoles_ : scene.enemyRoles_)->push_back(unit);
}

// Gives the unit a state machine of two do-nothing states, the ready state (WaitAnimation leads on) and the
// wait-animation state, with no current state yet.
inline void GiveReadyAndWaitStates(const RoleHandle& unit) {
    unit->stateMachine = std::make_shared<FSMStateManager<RoleControl>>(unit);
    auto ready = std::make_shared<MarkState>(FSMStateID::ReadyState, unit);
    ready->AddFSMState(FSMStateTranstion::WaitAnimation, FSMStateID::WaitAnimationState);
    unit->stateMachine->AddFSMState(FSMStateID::ReadyState, ready);
    unit->stateMachine->AddFSMState(FSMStateID::WaitAnimationState,
                                    std::make_shared<MarkState>(FSMStateID::WaitAnimationState, unit));
}

} // namespace garrison::testing
