#pragma once
// SkillFeature: a carry skill of the battle's opening show, with its counter skill as child. Featured skills
// (the player's) play through the camera and the banner; the enemy's run at once.

#include "battle/skills/skill_behavior.h"

#include <memory>

namespace garrison {

class SkillFeature {
public:
    SkillFeature(std::shared_ptr<ISkillBehavior> skillBehavior, bool feature);

    void Execute();
    bool IsOver() const;

    std::shared_ptr<ISkillBehavior> m_skillBehavior;
    bool feature = false;
};

} // namespace garrison
