#pragma once
// HeroSkillManager: one country-skill button of the battle interface, bound to a job skill by the skill
// control: the skill's icon, a cooldown mask filled by the share still to run, a lock marker for a skill the
// player's level has not opened, and a press that releases the skill. A skill aimed by hand is released by
// dragging the button onto the battlefield instead: a cursor follows the pointer and the drop point is where the
// skill goes. Presses and drops wait for the cooldowns: they release nothing until the skill is ready.

#include "battle/skills/skill_manager.h"
#include "engine/component.h"
#include "engine/handle.h"

#include <functional>
#include <memory>

namespace garrison {

class Image;
class SceneObject;
class UISkillCursor;

class HeroSkillManager : public Behaviour {
public:
    Handle<Image> icon;
    Handle<Image> mask;
    Handle<SceneObject> lvLimmit;
    std::shared_ptr<SkillCDData> skillData;
    std::function<void(SkillDataRef)> action;
    Handle<UISkillCursor> mDraggedItem; // only between begin and end of a drag

    // Binds the button: an open skill gets its data, its action and the press handler; a locked one shows the
    // lock marker with its opening level.
    void InitUI(std::shared_ptr<SkillCDData> data, std::function<void(SkillDataRef)> releaseAction);
    // The mask shows the ratio (hidden at 0).
    void FlushCDState(float ratio);
    // Releases the bound skill through the action, once its cooldowns are over.
    void SkillOnClick();
    // Begin- and end-drag handlers on the icon's object.
    void RegisterDragEvent();
    // Puts a cursor under the battle interface, unless one exists.
    void OnDragStartEvent(Handle<SceneObject> go);
    // Removes the cursor; when a drag was on and the skill is ready, the drop point goes to the battle data and
    // the skill is released.
    void OnDropEndEvent(Handle<SceneObject> go);
    // Drops the binding (for the game; nothing here calls it).
    void OnDestory();

private:
    // The bound skill's cooldowns are over.
    bool IsReady() const;
};

} // namespace garrison
