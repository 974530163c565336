#pragma once
// SkillBuffManager: the buff engine of one unit, on the child "Buff" of its HP bar. It alone writes the
// unit's buff totals.

#include "battle/core/battle_types.h"
#include "battle/core/unit_records.h"
#include "engine/component.h"

namespace garrison {

class SkillBuffManager : public Behaviour {
public:
    RoleHandle actorRole;
    PersonRecord heroInfo;

    // Returns the icons and body effects of the active buffs to the object pool.
    void OnDie();
};

} // namespace garrison
