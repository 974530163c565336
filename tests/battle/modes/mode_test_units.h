#pragma once
// What the mode tests build their scenes' registries from: unit lists and group maps, and a state that does
// nothing, to stand a unit in by id.

#include "battle/core/battle_types.h"
#include "battle/core/fsm.h"
#include "battle/units/role_control.h"
#include "engine/ordered_map.h"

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

} // namespace garrison::testing
