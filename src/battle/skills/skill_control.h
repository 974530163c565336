#pragma once
// SkillControl: the job-skill control of a battle mode: binds the player's job skills to the battle
// interface's skill buttons and registers the open ones with the two sides' schedulers.

#include "battle/core/unit_records.h"

#include <memory>

namespace garrison {

class SkillControl {
public:
    SkillControl();
    virtual ~SkillControl() = default;

    virtual void InitJobSkill(std::shared_ptr<ActorSkillData> player, std::shared_ptr<ActorSkillData> enemy);
};

} // namespace garrison
