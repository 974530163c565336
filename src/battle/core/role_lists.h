#pragma once
// The small look-ups on unit handles and unit lists that the battle scenes and the skill areas share. They read
// a unit's memory while it can be read, so a destroyed unit still tells its record (game rules read a dead
// enemy's record); a null handle or a unit without a record answers as nothing.

#include "battle/core/battle_types.h"
#include "battle/units/role_control.h"

#include <algorithm>
#include <vector>

namespace garrison {

// The unit's record, alive or destroyed; null for a missing unit or record.
inline PersonProperty* RecordOf(const RoleHandle& role) {
    RoleControl* unit = role.Raw();
    return unit != nullptr ? unit->HeroInfo.get() : nullptr;
}

// Whether the unit's record says it is of `kind`; false without a record.
inline bool IsKind(const RoleHandle& role, ActorType kind) {
    const PersonProperty* record = RecordOf(role);
    return record != nullptr && record->AcotrType == kind;
}

// A copy of a list to walk, empty for a missing list: the steps run on each unit can change the list itself.
inline std::vector<RoleHandle> Snapshot(const RoleList& list) {
    return list ? *list : std::vector<RoleHandle>{};
}

inline bool IsEmpty(const RoleList& list) {
    return !list || list->empty();
}

// Removes the first entry that is `role` (lists hold each unit once); false when it is not there.
inline bool RemoveFrom(const RoleList& list, const RoleHandle& role) {
    if (!list) return false;
    auto it = std::find(list->begin(), list->end(), role);
    if (it == list->end()) return false;
    list->erase(it);
    return true;
}

} // namespace garrison
