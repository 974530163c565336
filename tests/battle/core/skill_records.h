#pragma once
// Skill records built in code for the battle tests: one record by id, type and passive value, and a skill list.

#include "battle/core/game_data.h"

#include <memory>
#include <vector>

namespace garrison::testing {

inline SkillRecord Skill(int id, int type = 0, float passiveValue = 0) {
    auto skill = std::make_shared<PBSkillProperty>();
    skill->Id = id;
    skill->Type = type;
    skill->PassiveValue = passiveValue;
    return skill;
}

inline SkillList Skills(std::vector<SkillRecord> skills) {
    return std::make_shared<std::vector<SkillRecord>>(std::move(skills));
}

} // namespace garrison::testing
