#pragma once
// SkillBuffManager: the buff engine of one unit, on the child "Buff" of its HP bar (heroes and soldiers only).
// It alone writes the unit's buff totals (BuffProperty): a buff adds its effect into them when applied and takes
// it back when it runs out.
//
// One record (BuffAttribute) per active (Type, skill Id), in exactly one of BuffSkillList and debuffList; applying
// the same skill's buff of the same type again only refreshes its time and values. A tick pass once a second of
// game time takes the measured game time off every record, runs the tick actions of those still running and
// clears those that ran out. Shields (onDamageBuffList) absorb hits, on-attack triggers add damage; both refer
// to records in the two lists. What each buff type does is one row of the table in skill_buff_types.cpp.

#include "battle/core/battle_types.h"
#include "battle/core/buff_property.h"
#include "battle/core/game_data.h"
#include "battle/core/unit_records.h"
#include "engine/component.h"
#include "engine/routine.h"

#include <memory>
#include <string>
#include <vector>

namespace garrison {

using BuffRecord = std::shared_ptr<BuffAttribute>;
using BuffList = std::shared_ptr<std::vector<BuffRecord>>;

class SkillBuffManager : public Behaviour {
public:
    // A shield: counts whole hits (defNumMode) or absorbs an amount, held in its record's DefBuffValue.
    class OnDamageBuff {
    public:
        bool defNumMode = false;
        BuffRecord buff;
    };
    // An on-attack trigger: with chance triggerRatio per attack it adds its record's AtkBuffValue.
    class OnAttackTriggerBuff {
    public:
        float triggerRatio = 0;
        BuffRecord buff;
    };

    // The limit of the value rule: 0 < v <= valueLevel is a ratio of a base, any other value an amount.
    static constexpr float valueLevel = 30;
    // The tick interval in game seconds.
    static constexpr float kTickSeconds = 1;
    // Icon slots: the spacing of the icons above the HP bar and the shift of the first one per icon.
    static constexpr float kIconSpacing = 50;
    static constexpr float kIconShift = 30;

    SkillBuffManager();

    BuffList BuffSkillList;
    BuffList debuffList = std::make_shared<std::vector<BuffRecord>>();
    BuffList IconList;
    BuffList TempList;
    std::shared_ptr<std::vector<std::shared_ptr<OnDamageBuff>>> onDamageBuffList =
        std::make_shared<std::vector<std::shared_ptr<OnDamageBuff>>>();
    std::shared_ptr<std::vector<std::shared_ptr<OnAttackTriggerBuff>>> onAttackTriggerBuffList =
        std::make_shared<std::vector<std::shared_ptr<OnAttackTriggerBuff>>>();
    RoleHandle actorRole;
    PersonRecord heroInfo;
    RoutineHandle enumeratorUpdate;
    float upTime = 0;
    // `upTime` at the engine clock's full precision, so that a pass's interval does not depend on how long the run
    // went before the battle.
    double upTimeSeconds = 0;

    // Applies one buff entry of a skill to the unit (a refresh when the unit already has it).
    void SkillBuff(PersonRecord HeroInfo, SkillRecord skillProperty, RoleHandle skillRole, int bufType,
                   std::string bufIcon, std::string bodyEffect, bool IsPlayer);
    // The damage left after the shields.
    float OnDamageShield(float damage);
    // The damage plus the extras of the on-attack triggers that fire.
    float OnAttackTrigger(float damage);
    // The unit died: its icons and body effects go back to the pool; the records and totals stay.
    void OnDie();
    // Takes a record's effect back and returns its objects to the pool (the tick's expiry step).
    void ClearBuffSkill(BuffRecord buff);
    // Takes a spent shield out of the lists without running its type's clear step.
    void RemoveBuff(BuffRecord buff);
    // The tick routine, not yet started.
    Routine UpdateBuffSkillState();
    // Lays the icons out in a row above the HP bar.
    void SortBuffSlot();
    Handle<SceneObject> CreateBuffIconEffect(std::string effectId);
    Handle<SceneObject> CreateBodyEffect(PersonRecord HeroInfo, std::string bodyEffect);
    Handle<SceneObject> CreateNumberBuffEffect(float value, std::string buffname);
    Handle<SceneObject> CreateBuffEffect(PersonRecord HeroInfo, SkillRecord skillProperty);

    void Awake() override;
    void OnDestroy() override;

    // Whether the unit is there and alive; every step that touches it asks first.
    bool UnitAlive() const;

private:
    BuffRecord FindRecord(int type, int id) const;
    void ReturnObjects(BuffAttribute& buff);
    static void RemoveFrom(const BuffList& list, const BuffRecord& buff);
};

} // namespace garrison
