#pragma once
// HeroSkillManager: one country-skill button of the battle interface, bound to a job skill by the skill
// control: the skill's icon, a cooldown mask filled by the share still to run, a lock marker for a skill the
// player's level has not opened, and a press that releases the skill.

#include "battle/skills/skill_manager.h"
#include "engine/component.h"
#include "engine/handle.h"

#include <functional>
#include <memory>

namespace garrison {

class Image;

class HeroSkillManager : public Behaviour {
public:
    Handle<Image> icon;
    Handle<Image> mask;
    Handle<SceneObject> lvLimmit;
    std::shared_ptr<SkillCDData> skillData;
    std::function<void(SkillDataRef)> action;

    // Binds the button: an open skill gets its data, its action and the press handler; a locked one shows the
    // lock marker with its opening level.
    void InitUI(std::shared_ptr<SkillCDData> data, std::function<void(SkillDataRef)> releaseAction);
    // The mask shows the ratio (hidden at 0).
    void FlushCDState(float ratio);
    void SkillOnClick();
};

} // namespace garrison
