/*
 * Decides the chance buffs and exposes both buff types to reflection. The four getters pass their
 * own flag and odds to Chance, the one rule they share, so a change there alters all four. Because
 * a getter may draw a random number, two reads of the same property can disagree; a caller that
 * needs one decision must read once and keep the answer.
 */
#include "battle/core/buff_property.h"

#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"

namespace garrison {

// The draw comes last, so a clear flag or odds of 0 or less leave the generator's sequence
// untouched. The comparison is strict: odds of 0.25 succeed on a draw of 0.1 and fail on one of
// exactly 0.25. Odds above 1 succeed on every draw.
bool BuffProperty::Chance(bool flag, float odds) {
    if (!flag) return false;
    if (odds <= 0) return true;
    return odds > Random::value();
}

bool BuffProperty::IgnoreDamage() const {
    return Chance(_IgnoreDamage, IgnoreDamageOdds);
}
bool BuffProperty::Dodge() const {
    return Chance(_Dodge, DodgeOdds);
}
bool BuffProperty::LinkAtk() const {
    return Chance(_LinkAtk, _LinkAtkOdds);
}
bool BuffProperty::IgnoreDef() const {
    return Chance(_IgnoreDef, _IgnoreDefOdds);
}

GARRISON_REFLECT_NAMED(BuffAttribute, "BattleSystemMachine::BuffAttribute") {
    r.Constructor<>();
    r.Property("Id", &BuffAttribute::Id);
    r.Property("Type", &BuffAttribute::Type);
    r.Property("DurationTime", &BuffAttribute::DurationTime);
    r.Property("AtkBuffValue", &BuffAttribute::AtkBuffValue);
    r.Property("DefBuffValue", &BuffAttribute::DefBuffValue);
    r.Property("HPBuffValue", &BuffAttribute::HPBuffValue);
    r.Property("MaxHPBuffValue", &BuffAttribute::MaxHPBuffValue);
    r.Property("buffIcon", &BuffAttribute::buffIcon);
    r.Property("bodyEffect", &BuffAttribute::bodyEffect);
    r.Field("action", &BuffAttribute::action);
}

GARRISON_REFLECT_NAMED(BuffProperty, "BattleSystemMachine::BuffProperty") {
    r.Constructor<>();
    r.Property("Attk", &BuffProperty::Attk);
    r.Property("Def", &BuffProperty::Def);
    r.Property("MaxHP", &BuffProperty::MaxHP);
    r.Property("Reflect", &BuffProperty::Reflect);
    r.Property("ReflectRate", &BuffProperty::ReflectRate);
    r.Property("EasyDamage", &BuffProperty::EasyDamage);
    r.Field("DamageTimes", &BuffProperty::DamageTimes);
    r.Property("DontSkill", &BuffProperty::DontSkill);
    r.Field("IgnoreDamageOdds", &BuffProperty::IgnoreDamageOdds);
    // The setter stores the flag while the getter rolls, so a write does not read back as a plain
    // value: with IgnoreDamageOdds at 0.3, writing true and then reading gives false on a draw of
    // 0.5.
    r.Property("IgnoreDamage", &BuffProperty::IgnoreDamage, &BuffProperty::SetIgnoreDamage);
    r.Field("DodgeOdds", &BuffProperty::DodgeOdds);
    r.Property("Dodge", &BuffProperty::Dodge, &BuffProperty::SetDodge);
    r.Field("EasyDamageRatio", &BuffProperty::EasyDamageRatio);
    r.Property("byDamage", &BuffProperty::byDamage);
    r.Field("_LinkAtkOdds", &BuffProperty::_LinkAtkOdds);
    r.Property("LinkAtk", &BuffProperty::LinkAtk, &BuffProperty::SetLinkAtk);
    r.Field("_IgnoreDefOdds", &BuffProperty::_IgnoreDefOdds);
    r.Property("IgnoreDef", &BuffProperty::IgnoreDef, &BuffProperty::SetIgnoreDef);
    r.Field("RecoverRatio", &BuffProperty::RecoverRatio);
    r.Field("Recover", &BuffProperty::Recover);
    r.Field("soliderRestrainRate", &BuffProperty::soliderRestrainRate);
    r.Field("EneryPoint", &BuffProperty::EneryPoint);
    r.Field("waitAtkTimeRate", &BuffProperty::waitAtkTimeRate);
    // A shared pointer: copying a BuffProperty leaves both copies pointing at the same
    // BuffAttribute.
    r.Field("hpValueAttckBuff", &BuffProperty::hpValueAttckBuff);
    r.Field("extraDamage", &BuffProperty::extraDamage);
    r.Field("skillDamageRate", &BuffProperty::skillDamageRate);
    r.Field("skillDamage", &BuffProperty::skillDamage);
}

} // namespace garrison
