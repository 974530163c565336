#pragma once
// The buff types: what each type number does when a buff is applied, refreshed and when it ends. One row a type;
// the buff engine (SkillBuffManager) runs the row's apply step for a new record, its refresh step when the same
// skill applies the type again, and its clear step when the record runs out. A type number outside 1..28 behaves
// like type 21: its record goes to the buff list, has no effect and runs out.

#include "battle/core/battle_types.h"
#include "battle/core/buff_property.h"
#include "battle/core/game_data.h"

#include <memory>

namespace garrison {

class SkillBuffManager;

// What an apply step is given: the engine (its unit, record, totals and lists), the new record, the skill and
// its caster. The step fills the record's values, changes the totals, may set the record's tick action, and
// appends the record to the engine's BuffSkillList or debuffList. The tick actions report what they apply to the
// editor's skill statistics under the caster, the skill record and the side.
struct BuffApplication {
    SkillBuffManager& engine;
    std::shared_ptr<BuffAttribute> buff;
    const PBSkillProperty& skill;
    RoleHandle caster;
    bool isPlayer = false;
    SkillRecord skillRecord; // the same skill, as the statistics keep it
};

struct BuffTypeSteps {
    void (*apply)(BuffApplication& application) = nullptr;
    void (*clear)(SkillBuffManager& engine, BuffAttribute& buff) = nullptr;
    // A second application of the same skill's buff, given the record already held (its time reset already).
    // Without a step the record takes the skill's raw values; a type whose totals hold an amount of the record
    // takes its old amount out, works the new one out as its apply step does and adds that, so its clear step
    // takes back what is in the totals.
    void (*refresh)(BuffApplication& application) = nullptr;
    // The cleanse type ends the application after its step: the record keeps Id, Type and time 0, the icons are
    // not re-laid and no tick routine is started.
    bool endsApplication = false;
};

// The row of a buff type; the no-effect row for a type that has none.
const BuffTypeSteps& BuffTypeStepsOf(int type);

// The value rule: base * (v - 1) when 0 < v <= 30, else v itself.
float BuffValueRule(float v, float base);

} // namespace garrison
