#pragma once
// The scripted battlefield skills: hand-written behaviours that SkillBehaviorMachine::Create picks by skill id
// instead of the general behaviour. None of them has a caster; each runs as a routine of the shared routine host.
//
// Skill_147101 lays hidden weapons on the other side's formation points, one every createInterval seconds, and
// arms each with a WeaponRadar; when the skill has a next behaviour the weapons are handed to it unarmed through
// the process-wide stash instead. Skill_147111 takes that list and fades the weapons out. Skill_147115 calls in
// soldiers once its side's living share falls to the record's AreaValue; Skill_147119 once the enemy heroes are
// all gone. Both reinforcement skills count as finished at once; their watch runs on until it releases or the
// routine host stops it with the battle.
//
// A behaviour is dropped by its caller right after Execute: its routines hold it. Every scripted skill reaches
// Finish (the battle's start waits for it), whatever scene objects are missing.

#include "battle/skills/skill_behavior.h"
#include "engine/component.h"
#include "engine/routine.h"

#include <functional>
#include <memory>
#include <string>

namespace garrison {

class Collider;
class RoleControl;
class Transform;

// The trap skill: weapons at distinct formation points of the other side.
class Skill_147101 : public AbstractSkillBehavior {
public:
    // There are nine formation points a side, and each takes at most one weapon.
    static constexpr int kMaxWeapons = 9;

    Skill_147101(SkillRecord skillProperty, bool IsPlayer, std::string hitEffect);

    std::string hitEffect;       // effect of the skill a weapon releases
    float createInterval = 0.2f; // seconds between two weapons

    bool Execute() override;
    static Routine CreateTriggerWeapon(std::shared_ptr<Skill_147101> self, int weaponNum);

private:
    void ArmWeapons(const std::vector<Handle<Transform>>& weapons) const;
};

// The fade of the weapons that the trap skill before it handed over.
class Skill_147111 : public AbstractSkillBehavior {
public:
    Skill_147111(SkillRecord skillProperty, bool IsPlayer);

    bool Execute() override;
    static Routine Release(std::shared_ptr<Skill_147111> self);
};

// Reinforcement once the side's living share of its units is at most AreaValue.
class Skill_147115 : public AbstractSkillBehavior {
public:
    Skill_147115(SkillRecord skillProperty, bool IsPlayer);

    bool Execute() override;
    static Routine Timer(std::shared_ptr<Skill_147115> self);
    static Routine ReleaseSkill(std::shared_ptr<Skill_147115> self);
};

// Reinforcement once the scene's enemy hero list is empty, at two points chosen by the map.
class Skill_147119 : public AbstractSkillBehavior {
public:
    Skill_147119(SkillRecord skillProperty, bool IsPlayer);

    bool Execute() override;
    static Routine Timer(std::shared_ptr<Skill_147119> self);
    static Routine ReleaseSkill(std::shared_ptr<Skill_147119> self);
};

// The trigger of a trap weapon: the first unit that the record's target filter accepts while it stays in the
// weapon's trigger collider (from the physics step after it came in) releases the record as a general skill
// centred on the weapon. Spent after that, and disarmed when its object leaves the field (a pooled weapon that
// comes back must not fire an old record).
class WeaponRadar : public Behaviour {
public:
    SkillRecord skillProper;             // the record to release; null once spent and before arming
    std::string Effects;                 // effect name of the released skill
    Handle<RoleControl> selfAICtl;       // caster for the filter and the released skill; none for traps
    bool IsPlayer = true;                // side of the released skill
    std::function<void()> triggerAction; // run once, on the first accepted contact

    void OnTriggerStay(Collider& other) override;
    void OnDisable() override;
};

} // namespace garrison
