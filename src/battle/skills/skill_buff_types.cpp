// The buff types, one row each. Rows not in this table yet behave like type 21 (no effect, buff list).

#include "battle/skills/skill_buff_types.h"

#include "battle/skills/skill_buff_manager.h"

#include <algorithm>
#include <array>

namespace garrison {

namespace {

using Application = BuffApplication;

void ToBuffs(Application& a) {
    a.engine.BuffSkillList->push_back(a.buff);
}
void ToDebuffs(Application& a) {
    a.engine.debuffList->push_back(a.buff);
}
void Into(Application& a, bool buffList) {
    buffList ? ToBuffs(a) : ToDebuffs(a);
}

template <class Entry>
void RemoveEntryOf(std::vector<std::shared_ptr<Entry>>& list, const BuffAttribute& buff) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& e) { return e->buff.get() == &buff; }),
               list.end());
}

// Type 21 and every type without a row: a record in the buff list that has no effect and runs out.
constexpr BuffTypeSteps kNoEffect{.apply = ToBuffs, .clear = nullptr};

// 27, shield: below 30 the value counts whole hits, from 30 on it is an amount of damage.
void ApplyShield(Application& a) {
    a.buff->DefBuffValue = a.skill.DefBufValue;
    auto entry = std::make_shared<SkillBuffManager::OnDamageBuff>();
    entry->defNumMode = a.skill.DefBufValue < SkillBuffManager::valueLevel;
    entry->buff = a.buff;
    a.engine.onDamageBuffList->push_back(entry);
    ToBuffs(a);
}
void ClearShield(SkillBuffManager& engine, BuffAttribute& buff) {
    RemoveEntryOf(*engine.onDamageBuffList, buff);
}

// 28, on-attack trigger: the skill's PassiveValue is the chance per attack.
void ApplyTrigger(Application& a) {
    a.buff->AtkBuffValue = a.skill.AtkBufValue;
    auto entry = std::make_shared<SkillBuffManager::OnAttackTriggerBuff>();
    entry->triggerRatio = a.skill.PassiveValue;
    entry->buff = a.buff;
    a.engine.onAttackTriggerBuffList->push_back(entry);
    Into(a, a.skill.AtkBufValue > 1);
}
void ClearTrigger(SkillBuffManager& engine, BuffAttribute& buff) {
    RemoveEntryOf(*engine.onAttackTriggerBuffList, buff);
}

constexpr int kTypeCount = 28;

constexpr std::array<BuffTypeSteps, kTypeCount + 1> MakeTable() {
    std::array<BuffTypeSteps, kTypeCount + 1> table{};
    for (BuffTypeSteps& row : table)
        row = kNoEffect;
    table[27] = {.apply = ApplyShield, .clear = ClearShield};
    table[28] = {.apply = ApplyTrigger, .clear = ClearTrigger};
    return table;
}

constexpr std::array<BuffTypeSteps, kTypeCount + 1> kTable = MakeTable();

} // namespace

const BuffTypeSteps& BuffTypeStepsOf(int type) {
    if (type < 1 || type > kTypeCount) return kNoEffect;
    return kTable[static_cast<size_t>(type)];
}

float BuffValueRule(float v, float base) {
    if (v > 0 && v <= SkillBuffManager::valueLevel) return base * (v - 1);
    return v;
}

} // namespace garrison
