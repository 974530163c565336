#pragma once
// A unit's buff totals (BuffProperty) and one active buff (BuffAttribute).
//
// Only the unit's buff engine writes the totals; damage, energy and the attack states read them. Ratio members
// start at 1 and the others at 0, which leaves every rule unchanged. The four chance properties (IgnoreDamage,
// Dodge, LinkAtk, IgnoreDef) draw a number from the rules' generator on every read while their flag is set.

#include "engine/handle.h"

#include <functional>
#include <memory>

namespace garrison {

class SceneObject;

class BuffAttribute {
public:
    int Id = 0;   // the skill that applied the buff
    int Type = 0; // with Id, identifies the buff
    float DurationTime = 0;
    float AtkBuffValue = 0;
    float DefBuffValue = 0;
    float HPBuffValue = 0;
    int MaxHPBuffValue = 0;
    Handle<SceneObject> buffIcon;
    Handle<SceneObject> bodyEffect;
    std::function<void(float)> action; // each tick, with the remaining time
};

class BuffProperty {
public:
    float Attk = 0;
    float Def = 0;
    int MaxHP = 0;
    float Reflect = 0;
    float ReflectRate = 0;
    float EasyDamage = 0;
    float DamageTimes = 1;
    bool DontSkill = false;
    float IgnoreDamageOdds = 0;
    float DodgeOdds = 0;
    float EasyDamageRatio = 1;
    float byDamage = 0;
    float _LinkAtkOdds = 0;
    float _IgnoreDefOdds = 0;
    float RecoverRatio = 1;
    float Recover = 0;
    float soliderRestrainRate = 1;
    int EneryPoint = 0;
    float waitAtkTimeRate = 1;
    std::shared_ptr<BuffAttribute> hpValueAttckBuff = std::make_shared<BuffAttribute>();
    float extraDamage = 0;
    float skillDamageRate = 1;
    float skillDamage = 0;

    // The chance pairs: a set flag answers true when its odds are 0 or less, else when the odds beat a fresh
    // uniform draw in [0, 1]; a clear flag answers false and draws nothing.
    bool IgnoreDamage() const;
    void SetIgnoreDamage(bool value) { _IgnoreDamage = value; }
    bool Dodge() const;
    void SetDodge(bool value) { _Dodge = value; }
    bool LinkAtk() const;
    void SetLinkAtk(bool value) { _LinkAtk = value; }
    bool IgnoreDef() const;
    void SetIgnoreDef(bool value) { _IgnoreDef = value; }

    // The chance rule itself, for the unit rules that apply it inline.
    static bool Chance(bool flag, float odds);

private:
    bool _IgnoreDamage = false;
    bool _Dodge = false;
    bool _LinkAtk = false;
    bool _IgnoreDef = false;
};

} // namespace garrison
