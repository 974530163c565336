#pragma once
// HeroEnergySkillItem: the energy part of a hero's HP bar. It shows the hero's energy share on "SkillBar/Value"
// and registers the hero's energy skill with its side's cooldown scheduler; on every tick it releases the skill
// once the bar is full and both cooldowns are over, unless a buff silences the hero. Releasing spends the whole
// bar, whether the skill found something to act on or not. Once the hero is gone or dead, or the item destroyed,
// the next tick takes the skill off the scheduler.

#include "battle/core/battle_types.h"
#include "battle/core/game_data.h"
#include "battle/skills/skill_manager.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace garrison {

class Image;
class SceneObject;
class Text;
class Transform;

class HeroEnergySkillItem : public Behaviour {
public:
    Handle<Image> heroMask; // "Mask"
    Handle<Text> text_Hp;   // "Text_Hp", written by the unit's HP display
    Handle<Image> SkillBar; // "SkillBar/Value", filled by the energy share 0..1
    SkillDataRef energySkillData;
    Handle<Transform> cacheTran;
    RoleHandle heroRole;

    // Finds the bar (emptied), the mask and the HP text.
    void Awake() override;

    // Registers the energy skill with the scheduler of the hero's side and returns this item; null (nothing
    // registered) for a null record.
    Handle<HeroEnergySkillItem> InitHeroEnergySkill(SkillRecord record);
    // The scheduler's handler.
    void UpdateCD(SkillDataRef skillData);
    // The bar is full and both cooldowns are over.
    bool IsActiveSkill() const;
    // No energy skill, or the hero is silenced by a buff.
    bool IsDontSkillEvent() const;
    // Releases the energy skill with the hero as caster and spends the bar.
    void ReleaseSkill();
    void UpdateEnergySkillBar(float ratio);
    void UpdateHeroDie();

    // The energy part of a new hero HP bar: the item on `bar` gets the hero and, outside team battles, the hero's
    // energy skill (the first of its HeroPassiveDamageSkillList), and the game hears of it
    // ("ADD_HERO_ENERGY_SKILL"). Null when the bar has no item.
    static Handle<HeroEnergySkillItem> BindHeroBar(SceneObject& bar, RoleHandle hero);
};

} // namespace garrison
