#pragma once
// SkillControl: the job-skill control of a battle mode. It binds the player's job skills to the country-skill
// buttons of the battle interface, registers the open ones of both sides with their sides' cooldown schedulers
// and releases a skill when its cooldowns are over: the enemy's always, the player's in automatic battle mode
// (or when the player presses its button). FBSkillControl opens the game's story plot for the first ready
// player skill instead of releasing it; TeamSkillControl releases every member's skill when ready and shows
// only the local member's, on button 3.

#include "battle/core/unit_records.h"
#include "battle/skills/skill_manager.h"
#include "engine/handle.h"
#include "engine/value.h"

#include <memory>
#include <vector>

namespace garrison {

class HeroSkillManager;

class SkillControl : public std::enable_shared_from_this<SkillControl> {
public:
    SkillControl();
    virtual ~SkillControl() = default;

    Value BattleSystemProxy;                         // the game's battle proxy; void without a game
    std::vector<Handle<HeroSkillManager>> skillList; // the country-skill buttons, by object name

    virtual void InitJobSkill(std::shared_ptr<ActorSkillData> player, std::shared_ptr<ActorSkillData> enemy);
    // The schedulers' handler: shows the cooldown on the player's button and releases a ready skill.
    virtual void SkillUpdateCD(SkillDataRef skillData);

    void SetJobSkill(int index, std::shared_ptr<SkillCDData> skillCDData, std::function<void(SkillDataRef)> action);
    void FlushJobSkillCD(int index, float ratio);
    // Releases the skill without caster; a release that counts restarts its cooldowns.
    void ReleaseSkill(SkillDataRef skillData);
    // Releases every mount skill of both sides once, without cooldown (for the game).
    void ReleashMountPassiveSkill();

    // The share still to run of the longer running cooldown; 0 when ready, and for a cooldown of no length.
    static float CooldownRatio(const SkillData& skillData);
    // The player's level from the game's user record; 1 without one.
    static int PlayerLevel();

protected:
    // The handler given to the schedulers: this control's SkillUpdateCD, through a weak reference.
    std::function<void(SkillDataRef)> Handler();
    std::function<void(SkillDataRef)> ReleaseAction();
    // Whether the game's battle proxy says the battle plays itself.
    bool IsAuto() const;
    static void MoveFirstMountSkill(ActorSkillData& data);
    void RegisterEnemy(const std::shared_ptr<ActorSkillData>& enemy);
    // A player's job skill for its button: open at `level` or not; an open one is registered with the player's
    // scheduler, a locked one (or one without a scheduler) gets a record of its own that no scheduler ticks.
    std::shared_ptr<SkillCDData> BindPlayerSkill(const SkillRecord& skill, int level, SkillManager* scheduler);
};

class FBSkillControl : public SkillControl {
public:
    bool IsFirstInvoke = true;
    void SkillUpdateCD(SkillDataRef skillData) override;
};

class TeamSkillControl : public SkillControl {
public:
    // The button of the local member's skill.
    static constexpr int kLocalButton = 3;

    void InitJobSkill(std::shared_ptr<ActorSkillData> player, std::shared_ptr<ActorSkillData> enemy) override;
    void SkillUpdateCD(SkillDataRef skillData) override;

    // The player's user id from the game's user record; 0 without one.
    static int PlayerUid();
};

} // namespace garrison
