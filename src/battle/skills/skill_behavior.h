#pragma once
// ISkillBehavior: a releasable skill; AbstractSkillBehavior: the base of the skill behaviours;
// SkillBehaviorMachine: the factory that builds a skill's behaviour for a side and an optional caster.

#include "battle/core/battle_types.h"
#include "battle/core/game_data.h"

#include <memory>

namespace garrison {

class ISkillBehavior {
public:
    virtual ~ISkillBehavior() = default;
    virtual void Execute() = 0;
    virtual float PlayTime() const = 0;
    virtual void SetchildSkillBehavior(std::shared_ptr<ISkillBehavior> child) = 0;
    virtual bool IsOver() const = 0;
};

class AbstractSkillBehavior : public ISkillBehavior {
public:
    AbstractSkillBehavior(SkillRecord skill, bool isPlayer, RoleHandle caster);

    void Execute() override;
    float PlayTime() const override { return playTime; }
    void SetchildSkillBehavior(std::shared_ptr<ISkillBehavior> child) override { childSkillBehavior = std::move(child); }
    bool IsOver() const override { return isOver; }

    SkillRecord skillProperty;
    bool IsPlayer = false;
    RoleHandle skillRole;
    std::shared_ptr<ISkillBehavior> childSkillBehavior;
    float playTime = 0;
    bool isOver = false;
};

class SkillBehaviorMachine {
public:
    // The behaviour of a skill for a side; null for a null record. The caller executes it.
    static std::shared_ptr<ISkillBehavior> Create(SkillRecord skill, bool isPlayer, RoleHandle caster = {});
};

} // namespace garrison
