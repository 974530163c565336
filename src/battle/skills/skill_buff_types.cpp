// The buff types, one row each. Most types are of one of three kinds, and each kind is one set of steps over a
// small description of the type:
//   amount types add amounts of the record into the totals and take the same amounts back when they end;
//   flag types set a flag (and its odds) and clear it when the last record of their type in their list ends;
//   tick types act once a second (and once at application) and leave what they did when they end;
//   the rest (cleanse, stun resistance, taunt, shield, trigger) have steps of their own.
//
// The record's values are set from the skill's AtkBufValue (vA), DefBufValue (vD), HpBufValue (vH) and
// MaxHpBufValue (vM); the bases of the value rule are read from the unit's record when the buff is applied.

#include "battle/skills/skill_buff_types.h"

#include "battle/skills/skill_buff_manager.h"
#include "battle/skills/skill_editor_tools.h"
#include "battle/units/attack_states.h"
#include "battle/units/role_control.h"
#include "engine/log.h"
#include "engine/numbers.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace garrison {

namespace {

using Application = BuffApplication;

namespace type {
constexpr int kIgnoreDefence = 2;
constexpr int kIgnoreDamage = 6;
constexpr int kSilence = 7;
constexpr int kDodge = 9;
constexpr int kStun = 12;
constexpr int kCombo = 14;
} // namespace type

// The dodge look: the unit's sprite turns half transparent while a dodge lasts.
constexpr float kDodgeAlpha = 0.5f;
// The ranges the growth types keep the whole attack and defence totals in.
constexpr float kMaxGrownAttack = 8000;
constexpr float kMaxGrownDefence = 200;

// ---- What every step works on ----

PersonProperty& Record(SkillBuffManager& engine) {
    return *engine.heroInfo;
}

// The unit's totals; a record that has none gets the neutral ones.
BuffProperty& Totals(SkillBuffManager& engine) {
    PersonProperty& record = Record(engine);
    if (!record.BuffProperty) record.BuffProperty = std::make_shared<BuffProperty>();
    return *record.BuffProperty;
}

void ToBuffs(Application& a) {
    a.engine.BuffSkillList->push_back(a.buff);
}
void ToDebuffs(Application& a) {
    a.engine.debuffList->push_back(a.buff);
}
void Into(Application& a, bool buffList) {
    buffList ? ToBuffs(a) : ToDebuffs(a);
}

const BuffList& ListOf(SkillBuffManager& engine, bool buffList) {
    return buffList ? engine.BuffSkillList : engine.debuffList;
}

// Whether a record of `type` other than `self` is in `list`.
bool OtherOfType(const BuffList& list, int type, const BuffAttribute& self) {
    return list && std::any_of(list->begin(), list->end(),
                               [&](const BuffRecord& b) { return b.get() != &self && b->Type == type; });
}

template <class Entry>
void RemoveEntryOf(std::vector<std::shared_ptr<Entry>>& list, const BuffAttribute& buff) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& e) { return e->buff.get() == &buff; }),
               list.end());
}

// The extra damage of types 18 and 25: above 30 or at most 0 the value is the amount; above 1 and up to 30 its
// part above 1 is a ratio of the unit's maximum HP; above 0 and up to 1 that ratio of the maximum is taken away.
float ExtraDamageOf(float v, float maxHp) {
    if (v > SkillBuffManager::valueLevel || v <= 0) return v;
    if (v > 1) return (v - 1) * maxHp;
    return -(v * maxHp);
}

// A state jump of the unit's machine, when it has one.
void JumpTo(SkillBuffManager& engine, FSMStateID state) {
    if (!engine.UnitAlive()) return;
    if (std::shared_ptr<FSMStateManager<RoleControl>> machine = engine.actorRole->stateMachine)
        machine->SetCurrentFSMState(state);
}

// ---- Amount types ----

// An amount type: how the record's values follow from the skill, how they go into the totals (sign +1 to add,
// -1 to take back), which list a new record joins, and what follows every change of the totals (ended: the
// record is being cleared).
struct AmountType {
    void (*values)(SkillBuffManager& engine, BuffAttribute& buff, const PBSkillProperty& skill);
    void (*add)(BuffProperty& totals, const BuffAttribute& buff, float sign);
    bool (*toBuffList)(const BuffAttribute& buff, const PBSkillProperty& skill);
    void (*settle)(SkillBuffManager& engine, bool ended) = nullptr;
};

template <const AmountType& K>
void ApplyAmount(Application& a) {
    K.values(a.engine, *a.buff, a.skill);
    K.add(Totals(a.engine), *a.buff, 1);
    Into(a, K.toBuffList(*a.buff, a.skill));
    if (K.settle) K.settle(a.engine, false);
}

template <const AmountType& K>
void ClearAmount(SkillBuffManager& engine, BuffAttribute& buff) {
    K.add(Totals(engine), buff, -1);
    if (K.settle) K.settle(engine, true);
}

template <const AmountType& K>
void RefreshAmount(Application& a) {
    K.add(Totals(a.engine), *a.buff, -1);
    K.values(a.engine, *a.buff, a.skill);
    K.add(Totals(a.engine), *a.buff, 1);
    if (K.settle) K.settle(a.engine, false);
}

template <const AmountType& K>
constexpr BuffTypeSteps AmountRow() {
    return {.apply = ApplyAmount<K>, .clear = ClearAmount<K>, .refresh = RefreshAmount<K>};
}

// 1, attack, defence and maximum HP, each by the value rule over the unit's own value. A buff that ends takes
// the unit's HP down to the maximum that is left.
constexpr AmountType kStats{
    .values =
        [](SkillBuffManager& engine, BuffAttribute& buff, const PBSkillProperty& skill) {
            const PersonProperty& record = Record(engine);
            buff.AtkBuffValue = BuffValueRule(skill.AtkBufValue, record.Attack());
            buff.DefBuffValue = BuffValueRule(skill.DefBufValue, record.Def());
            buff.MaxHPBuffValue = SaturatingCast<int>(BuffValueRule(skill.MaxHpBufValue, record.MaxHP()));
        },
    .add =
        [](BuffProperty& t, const BuffAttribute& buff, float sign) {
            t.Def += sign * buff.DefBuffValue;
            t.Attk += sign * buff.AtkBuffValue;
            t.MaxHP += static_cast<int>(sign) * buff.MaxHPBuffValue;
        },
    .toBuffList =
        [](const BuffAttribute& b, const PBSkillProperty&) {
            const auto lowering = [](float v) { return v < 0 || (v > 0 && v < 1); };
            return !(lowering(b.DefBuffValue) || lowering(b.AtkBuffValue) || b.MaxHPBuffValue < 0);
        },
    .settle =
        [](SkillBuffManager& engine, bool ended) {
            if (!ended) return;
            PersonProperty& record = Record(engine);
            const float cap = record.MaxHP() + static_cast<float>(Totals(engine).MaxHP);
            if (record.Hp() >= cap) record.SetHp(cap);
        },
};

// 10, reflect: beyond +-1 a flat amount reflected per hit, within it the reflected fraction of the hit.
bool ReflectsFlat(float v) {
    return v > 1 || v < -1;
}
constexpr AmountType kReflect{
    .values = [](SkillBuffManager&, BuffAttribute& buff,
                 const PBSkillProperty& skill) { buff.AtkBuffValue = skill.AtkBufValue; },
    .add =
        [](BuffProperty& t, const BuffAttribute& buff, float sign) {
            (ReflectsFlat(buff.AtkBuffValue) ? t.Reflect : t.ReflectRate) += sign * buff.AtkBuffValue;
        },
    .toBuffList =
        [](const BuffAttribute& b, const PBSkillProperty&) {
            return ReflectsFlat(b.AtkBuffValue) ? b.AtkBuffValue > 1 : b.AtkBuffValue > 0;
        },
};

// 13, flat vulnerability: added to every hit the unit takes; a debuff whatever its sign.
constexpr AmountType kVulnerability{
    .values = [](SkillBuffManager&, BuffAttribute& buff,
                 const PBSkillProperty& skill) { buff.AtkBuffValue = skill.AtkBufValue; },
    .add = [](BuffProperty& t, const BuffAttribute& buff, float sign) { t.EasyDamage += sign * buff.AtkBuffValue; },
    .toBuffList = [](const BuffAttribute&, const PBSkillProperty&) { return false; },
};

// 15, damage-taken ratio: up to 30 it moves the ratio (above 1 the unit takes less), beyond it the amount is
// taken off every hit.
bool IsRatio(float v) {
    return v > 0 && v <= SkillBuffManager::valueLevel;
}
constexpr AmountType kDamageTaken{
    .values = [](SkillBuffManager&, BuffAttribute& buff,
                 const PBSkillProperty& skill) { buff.DefBuffValue = skill.DefBufValue; },
    .add =
        [](BuffProperty& t, const BuffAttribute& buff, float sign) {
            const float v = buff.DefBuffValue;
            if (IsRatio(v))
                t.EasyDamageRatio += sign * (v - 1);
            else
                t.EasyDamage -= sign * v;
        },
    .toBuffList = [](const BuffAttribute& b, const PBSkillProperty&) { return b.DefBuffValue > 1; },
};

// 17, recovery ratio: scales the damage of the HP-per-second type (above 1 it hurts less).
constexpr AmountType kRecovery{
    .values = [](SkillBuffManager&, BuffAttribute& buff,
                 const PBSkillProperty& skill) { buff.HPBuffValue = skill.HpBufValue > 0 ? skill.HpBufValue : 0; },
    .add = [](BuffProperty& t, const BuffAttribute& b, float sign) { t.RecoverRatio += sign * (b.HPBuffValue - 1); },
    .toBuffList = [](const BuffAttribute&, const PBSkillProperty& skill) { return !(skill.HpBufValue < 1); },
};

// 20, attack wait rate: the unit's wait between attacks over the rate goes to its registered wait-attack state
// at once; that state's next entry divides the record's wait by the same rate.
float AttackWaitBase(const PersonProperty& record) {
    switch (record.AcotrType) {
    case ActorType::Hero:
        return record.HeroProperty ? record.HeroProperty->WaitAtkTime : 0;
    case ActorType::Soldier:
        return record.SoliderProperty ? record.SoliderProperty->WaitAtkTime : 0;
    case ActorType::TD:
        return record.TDProperty ? record.TDProperty->WaitAtkTime : 0;
    default:
        return 0;
    }
}
void SetAttackWait(SkillBuffManager& engine, bool) {
    if (!engine.UnitAlive() || !engine.actorRole->stateMachine) return;
    auto wait = std::dynamic_pointer_cast<RoleWaitAtkState>(
        engine.actorRole->stateMachine->GetFSMState(FSMStateID::WaitAttackState));
    const float rate = Totals(engine).waitAtkTimeRate;
    // Rates that add up to 0 or below give no interval; the state keeps the one it has.
    if (!wait || rate <= 0) return;
    wait->attWaitTime = AttackWaitBase(Record(engine)) / rate;
}
constexpr AmountType kAttackWait{
    .values = [](SkillBuffManager&, BuffAttribute& buff,
                 const PBSkillProperty& skill) { buff.AtkBuffValue = skill.AtkBufValue; },
    .add = [](BuffProperty& t, const BuffAttribute& b,
              float sign) { t.waitAtkTimeRate += sign * (b.AtkBuffValue - 1); },
    .toBuffList = [](const BuffAttribute& b, const PBSkillProperty&) { return !(b.AtkBuffValue > 0); },
    .settle = SetAttackWait,
};

// 22, restraint rate: always a ratio; multiplies a soldier's true-shot bonus.
constexpr AmountType kRestraint{
    .values = [](SkillBuffManager&, BuffAttribute& buff,
                 const PBSkillProperty& skill) { buff.AtkBuffValue = skill.AtkBufValue; },
    .add = [](BuffProperty& t, const BuffAttribute& b,
              float sign) { t.soliderRestrainRate += sign * (b.AtkBuffValue - 1); },
    .toBuffList = [](const BuffAttribute& b, const PBSkillProperty&) { return b.AtkBuffValue > 1; },
};

// 24, energy bonus: whole points added to every energy gain.
constexpr AmountType kEnergyBonus{
    .values = [](SkillBuffManager&, BuffAttribute& buff,
                 const PBSkillProperty& skill) { buff.AtkBuffValue = skill.AtkBufValue; },
    .add = [](BuffProperty& t, const BuffAttribute& b,
              float sign) { t.EneryPoint += static_cast<int>(sign) * SaturatingCast<int>(b.AtkBuffValue); },
    .toBuffList = [](const BuffAttribute& b, const PBSkillProperty&) { return b.AtkBuffValue > 0; },
};

// 25, extra damage on every normal attack.
constexpr AmountType kExtraDamage{
    .values =
        [](SkillBuffManager& engine, BuffAttribute& buff, const PBSkillProperty& skill) {
            buff.AtkBuffValue = ExtraDamageOf(skill.AtkBufValue, Record(engine).MaxHP());
        },
    .add = [](BuffProperty& t, const BuffAttribute& b, float sign) { t.extraDamage += sign * b.AtkBuffValue; },
    .toBuffList = [](const BuffAttribute&, const PBSkillProperty& skill) { return skill.AtkBufValue > 1; },
};

// 26, skill damage: up to 30 a ratio of the unit's skill damage, beyond it an amount added to it.
constexpr AmountType kSkillDamage{
    .values = [](SkillBuffManager&, BuffAttribute& buff,
                 const PBSkillProperty& skill) { buff.AtkBuffValue = skill.AtkBufValue; },
    .add =
        [](BuffProperty& t, const BuffAttribute& b, float sign) {
            const float v = b.AtkBuffValue;
            if (IsRatio(v))
                t.skillDamageRate += sign * (v - 1);
            else
                t.skillDamage += sign * v;
        },
    .toBuffList = [](const BuffAttribute& b, const PBSkillProperty&) { return b.AtkBuffValue > 1; },
};

// ---- Flag types ----

// A flag type: the list its records join, how the flag is set from a new record and how it is cleared when the
// last record of the type in that list (`ending`) ends.
struct FlagType {
    int type;
    bool buffList;
    void (*set)(SkillBuffManager& engine, const PBSkillProperty& skill);
    void (*unset)(SkillBuffManager& engine, const BuffAttribute& ending);
};

template <const FlagType& K>
void ApplyFlag(Application& a) {
    K.set(a.engine, a.skill);
    Into(a, K.buffList);
}

template <const FlagType& K>
void ClearFlag(SkillBuffManager& engine, BuffAttribute& buff) {
    if (OtherOfType(ListOf(engine, K.buffList), K.type, buff)) return;
    K.unset(engine, buff);
}

template <const FlagType& K>
constexpr BuffTypeSteps FlagRow() {
    return {.apply = ApplyFlag<K>, .clear = ClearFlag<K>};
}

// Silence and stun both keep the unit from its skills through one flag, and the end of the last of either type
// lifts it, even while one of the other type lasts: a stun's end lifts a silence, as the game has it.
void AllowSkills(SkillBuffManager& engine, const BuffAttribute&) {
    Totals(engine).DontSkill = false;
}

void SetSpriteAlpha(SkillBuffManager& engine, float alpha) {
    if (!engine.UnitAlive() || !engine.actorRole->sprite) return;
    engine.actorRole->sprite->color.a = alpha;
}

constexpr FlagType kIgnoreDefence{
    .type = type::kIgnoreDefence,
    .buffList = true,
    .set =
        [](SkillBuffManager& engine, const PBSkillProperty& skill) {
            BuffProperty& t = Totals(engine);
            t.SetIgnoreDef(true);
            t._IgnoreDefOdds = skill.AtkBufValue;
        },
    .unset = [](SkillBuffManager& engine, const BuffAttribute&) { Totals(engine).SetIgnoreDef(false); },
};

constexpr FlagType kIgnoreDamage{
    .type = type::kIgnoreDamage,
    .buffList = true,
    .set =
        [](SkillBuffManager& engine, const PBSkillProperty& skill) {
            BuffProperty& t = Totals(engine);
            t.IgnoreDamageOdds = skill.DefBufValue;
            t.SetIgnoreDamage(true);
        },
    .unset = [](SkillBuffManager& engine, const BuffAttribute&) { Totals(engine).SetIgnoreDamage(false); },
};

constexpr FlagType kSilence{
    .type = type::kSilence,
    .buffList = false,
    .set = [](SkillBuffManager& engine, const PBSkillProperty&) { Totals(engine).DontSkill = true; },
    .unset = AllowSkills,
};

constexpr FlagType kDodge{
    .type = type::kDodge,
    .buffList = true,
    .set =
        [](SkillBuffManager& engine, const PBSkillProperty& skill) {
            SetSpriteAlpha(engine, kDodgeAlpha);
            BuffProperty& t = Totals(engine);
            t.DodgeOdds = skill.DefBufValue;
            t.SetDodge(true);
        },
    .unset =
        [](SkillBuffManager& engine, const BuffAttribute&) {
            SetSpriteAlpha(engine, 1);
            Totals(engine).SetDodge(false);
        },
};

// 12, stun: the unit jumps into its stunned state from whatever it was doing, and back to idle when the last
// stun ends.
constexpr FlagType kStun{
    .type = type::kStun,
    .buffList = false,
    .set =
        [](SkillBuffManager& engine, const PBSkillProperty&) {
            Totals(engine).DontSkill = true;
            JumpTo(engine, FSMStateID::DizzinessState);
        },
    .unset =
        [](SkillBuffManager& engine, const BuffAttribute& ending) {
            AllowSkills(engine, ending);
            JumpTo(engine, FSMStateID::IdleState);
        },
};

constexpr FlagType kCombo{
    .type = type::kCombo,
    .buffList = true,
    .set =
        [](SkillBuffManager& engine, const PBSkillProperty& skill) {
            BuffProperty& t = Totals(engine);
            t._LinkAtkOdds = skill.AtkBufValue;
            t.SetLinkAtk(true);
        },
    .unset = [](SkillBuffManager& engine, const BuffAttribute&) { Totals(engine).SetLinkAtk(false); },
};

// ---- Tick types ----

// Who applied a buff, for the statistics that its ticks report to.
struct BuffSource {
    RoleHandle caster;
    SkillRecord skill;
    bool isPlayer = false;
    int type = 0; // the record's Type is set only after its first tick, which runs inside the application

    static BuffSource Of(const Application& a, int type) { return {a.caster, a.skillRecord, a.isPlayer, type}; }
    // One tick's amount, into the caster's lasting values of the skill.
    void Report(float amount) const { SkillSystemProfiler::StoreBuffTickData(caster, skill, isPlayer, type, amount); }
};

// A tick type: its number, its value from the skill, the list a new record joins, and its step once a second
// (and once at application), which answers the amount it applied. What the steps did stays when the buff ends.
struct TickType {
    int type;
    void (*values)(BuffAttribute& buff, const PBSkillProperty& skill);
    bool (*toBuffList)(const BuffAttribute& buff);
    float (*tick)(SkillBuffManager& engine, const BuffAttribute& buff);
};

// The record's tick action. It holds the engine by handle and the record weakly: the record owns the action, and
// the engine may be gone by the time a tick runs.
std::function<void(float)> TickAction(SkillBuffManager& engine, const BuffRecord& buff,
                                      float (*tick)(SkillBuffManager&, const BuffAttribute&), BuffSource source) {
    Handle<SkillBuffManager> self = HandleOf(&engine);
    std::weak_ptr<BuffAttribute> record = buff;
    return [self, record, tick, source = std::move(source)](float) {
        BuffRecord held = record.lock();
        if (!self || !held || !self->UnitAlive() || !self->heroInfo) return;
        source.Report(tick(*self.Raw(), *held));
    };
}

template <const TickType& K>
void ApplyTick(Application& a) {
    K.values(*a.buff, a.skill);
    a.buff->action = TickAction(a.engine, a.buff, K.tick, BuffSource::Of(a, K.type));
    Into(a, K.toBuffList(*a.buff));
    auto action = a.buff->action;
    action(a.skill.BuffDuration);
}

template <const TickType& K>
constexpr BuffTypeSteps TickRow() {
    return {.apply = ApplyTick<K>, .clear = nullptr};
}

// 3 and 4, attack and defence growth: the whole total stays in its range, whatever else contributed to it.
// Answers the change of the total.
float Grow(SkillBuffManager& engine, float& total, float by, float max, const char* number) {
    const float before = total;
    total = std::clamp(total + by, 0.0f, max);
    if (by != 0) engine.CreateNumberBuffEffect(by, number);
    return total - before;
}

constexpr TickType kAttackGrowth{
    .type = 3,
    .values = [](BuffAttribute& buff, const PBSkillProperty& skill) { buff.AtkBuffValue = skill.AtkBufValue; },
    .toBuffList = [](const BuffAttribute& b) { return !(b.AtkBuffValue < 0); },
    .tick =
        [](SkillBuffManager& engine, const BuffAttribute& b) {
            return Grow(engine, Totals(engine).Attk, b.AtkBuffValue, kMaxGrownAttack, "FontNumberAtkUI");
        },
};

constexpr TickType kDefenceGrowth{
    .type = 4,
    .values = [](BuffAttribute& buff, const PBSkillProperty& skill) { buff.DefBuffValue = skill.DefBufValue; },
    .toBuffList = [](const BuffAttribute& b) { return !(b.DefBuffValue < 0); },
    .tick =
        [](SkillBuffManager& engine, const BuffAttribute& b) {
            return Grow(engine, Totals(engine).Def, b.DefBuffValue, kMaxGrownDefence, "FontNumberDefUI");
        },
};

// 5, HP per second: a heal stops at the maximum with buffs; damage is scaled by the recovery ratio; the result
// is kept between 0 and that maximum. The tick kills no one: the unit's next hit, or its wait for the next attack,
// does. Answers the HP change.
float HpTick(SkillBuffManager& engine, const BuffAttribute& b) {
    PersonProperty& record = Record(engine);
    const BuffProperty& t = Totals(engine);
    const float v = b.HPBuffValue;
    const float max = record.MaxHP() + static_cast<float>(t.MaxHP);
    const float hp = record.Hp();
    float change = v;
    // 30 itself is an amount here.
    if (v > 0 && v < SkillBuffManager::valueLevel) change = max * (v - 1);
    if (v > 0) {
        if (hp + change > max) change = max - hp;
    } else if (hp + v - t.EasyDamage < 0) {
        change = -hp;
    } else {
        change = change * (2 - t.RecoverRatio);
    }
    // Whatever the formulas give, HP stays between 0 and the maximum with buffs (a share below 1 is a loss, and
    // the recovery ratio can scale a loss past what is left).
    const float next = std::max(0.0f, std::min(hp + change, max));
    change = next - hp;
    record.SetHp(next);
    engine.actorRole->HpFontEffect(change);
    return change;
}
constexpr TickType kHpPerSecond{
    .type = 5,
    .values = [](BuffAttribute& buff, const PBSkillProperty& skill) { buff.HPBuffValue = skill.HpBufValue; },
    .toBuffList = [](const BuffAttribute& b) { return !(b.HPBuffValue < 1); },
    .tick = HpTick,
};

// 23, energy per second, as a hit would give it.
constexpr TickType kEnergyPerSecond{
    .type = 23,
    .values = [](BuffAttribute& buff, const PBSkillProperty& skill) { buff.AtkBuffValue = skill.AtkBufValue; },
    .toBuffList = [](const BuffAttribute& b) { return b.AtkBuffValue > 0; },
    .tick =
        [](SkillBuffManager& engine, const BuffAttribute& b) {
            engine.actorRole->HeroEnerySkillPoint(b.AtkBuffValue, true);
            return b.AtkBuffValue;
        },
};

// ---- Types with steps of their own ----

// 8, attack per dead soldier of the hero's group: worked out at application and again at every tick from the
// count at that time; the tick logs the new bonus and reports it.
constexpr int kDeadSoldierType = 8;
std::function<void(float)> DeadSoldierTick(SkillBuffManager& engine, const BuffRecord& buff, float perSoldier,
                                           BuffSource source) {
    Handle<SkillBuffManager> self = HandleOf(&engine);
    std::weak_ptr<BuffAttribute> record = buff;
    return [self, record, perSoldier, source = std::move(source)](float) {
        BuffRecord held = record.lock();
        if (!self || !held || !self->UnitAlive() || !self->heroInfo) return;
        RoleControl& unit = *self->actorRole;
        BuffProperty& t = Totals(*self.Raw());
        t.Attk -= held->AtkBuffValue;
        held->AtkBuffValue = perSoldier * static_cast<float>(unit.HadDieSoliderNum());
        Log::Error("武将:{}  死亡兵种:{}  增加伤害:{}", unit.sceneObject().name, unit.HadDieSoliderNum(),
                   FormatNumber(held->AtkBuffValue));
        t.Attk += held->AtkBuffValue;
        source.Report(held->AtkBuffValue);
    };
}
void SetDeadSoldierBonus(SkillBuffManager& engine, const BuffRecord& buff, float perSoldier, BuffSource source) {
    buff->AtkBuffValue = perSoldier * static_cast<float>(engine.actorRole->HadDieSoliderNum());
    Totals(engine).Attk += buff->AtkBuffValue;
    buff->action = DeadSoldierTick(engine, buff, perSoldier, std::move(source));
}
void ApplyDeadSoldiers(Application& a) {
    SetDeadSoldierBonus(a.engine, a.buff, a.skill.AtkBufValue, BuffSource::Of(a, kDeadSoldierType));
    ToBuffs(a);
}
void ClearDeadSoldiers(SkillBuffManager& engine, BuffAttribute& buff) {
    Totals(engine).Attk -= buff.AtkBuffValue;
}
// The ticks go on with the refreshing skill's value per soldier, and report to its caster.
void RefreshDeadSoldiers(Application& a) {
    ClearDeadSoldiers(a.engine, *a.buff);
    SetDeadSoldierBonus(a.engine, a.buff, a.skill.AtkBufValue, BuffSource::Of(a, kDeadSoldierType));
}

// 11, cleanse: every debuff ends now, through the same steps as a debuff whose time ran out (its clear step, its
// icon and body effect back to the pool, the icons laid out again). The cleanse's own record ends with them: it
// has no time and no effect, and waiting for a tick pass would leave it, and its icon, on a unit that has no tick
// routine running.
void Cleanse(Application& a) {
    SkillBuffManager& engine = a.engine;
    std::vector<BuffRecord> ended;
    const BuffList& debuffs = engine.debuffList;
    for (size_t i = debuffs->size(); i-- > 0;) {
        (*debuffs)[i]->DurationTime = 0;
        ended.push_back((*debuffs)[i]);
    }
    debuffs->clear();
    ended.push_back(a.buff);
    // A clear step may move the unit to another state; the engine and its lists are held through it.
    Handle<SkillBuffManager> self = HandleOf(&engine);
    for (const BuffRecord& buff : ended) {
        if (!self) return;
        engine.ClearBuffSkill(buff);
        if (engine.IconList) std::erase(*engine.IconList, buff);
    }
    if (self) engine.SortBuffSlot();
}

// 16, stun resistance: the chance that a stun fails; 0 or less resists every stun. No total: the stun reads the
// greatest resistance among these records.
void ResistanceValue(BuffAttribute& buff, const PBSkillProperty& skill) {
    buff.DefBuffValue = skill.DefBufValue <= 0 ? 1 : skill.DefBufValue;
}
void ApplyResistance(Application& a) {
    ResistanceValue(*a.buff, a.skill);
    ToBuffs(a);
}
void RefreshResistance(Application& a) {
    ResistanceValue(*a.buff, a.skill);
}

// 18, extra damage against weakened targets: HPBuffValue is the target's HP threshold, AtkBuffValue the extra.
// The totals point at one record, the last applied, and the end of any of them drops the bonus, even while
// another one still runs.
void WeakenedValues(SkillBuffManager& engine, BuffAttribute& buff, const PBSkillProperty& skill) {
    buff.HPBuffValue = skill.HpBufValue;
    buff.AtkBuffValue = ExtraDamageOf(skill.AtkBufValue, Record(engine).MaxHP());
}
void ApplyWeakened(Application& a) {
    WeakenedValues(a.engine, *a.buff, a.skill);
    Totals(a.engine).hpValueAttckBuff = a.buff;
    Into(a, !(a.skill.AtkBufValue < 1));
}
void ClearWeakened(SkillBuffManager& engine, BuffAttribute&) {
    Totals(engine).hpValueAttckBuff = nullptr;
}
void RefreshWeakened(Application& a) {
    WeakenedValues(a.engine, *a.buff, a.skill);
}

// 19, taunt: the unit's target becomes the caster. Its end drops the target and sends the unit to idle to find
// a new one, from whatever state: a unit still stunned walks free, though it keeps its skill lock until the stun
// ends.
void ApplyTaunt(Application& a) {
    if (a.caster) a.engine.actorRole->attackTarget = Handle<Transform>(&a.caster->transform());
    ToDebuffs(a);
}
void ClearTaunt(SkillBuffManager& engine, BuffAttribute&) {
    engine.actorRole->attackTarget = nullptr;
    JumpTo(engine, FSMStateID::IdleState);
}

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

// Type 21 and every type number outside the table: a record in the buff list that has no effect and runs out.
constexpr BuffTypeSteps kNoEffect{.apply = ToBuffs, .clear = nullptr};

constexpr int kTypeCount = 28;

constexpr std::array<BuffTypeSteps, kTypeCount + 1> kTable = {
    kNoEffect,                                                                                // 0: no type
    AmountRow<kStats>(),                                                                      // 1
    FlagRow<kIgnoreDefence>(),                                                                // 2
    TickRow<kAttackGrowth>(),                                                                 // 3
    TickRow<kDefenceGrowth>(),                                                                // 4
    TickRow<kHpPerSecond>(),                                                                  // 5
    FlagRow<kIgnoreDamage>(),                                                                 // 6
    FlagRow<kSilence>(),                                                                      // 7
    {.apply = ApplyDeadSoldiers, .clear = ClearDeadSoldiers, .refresh = RefreshDeadSoldiers}, // 8
    FlagRow<kDodge>(),                                                                        // 9
    AmountRow<kReflect>(),                                                                    // 10
    {.apply = Cleanse, .clear = nullptr, .endsApplication = true},                            // 11
    FlagRow<kStun>(),                                                                         // 12
    AmountRow<kVulnerability>(),                                                              // 13
    FlagRow<kCombo>(),                                                                        // 14
    AmountRow<kDamageTaken>(),                                                                // 15
    {.apply = ApplyResistance, .clear = nullptr, .refresh = RefreshResistance},               // 16
    AmountRow<kRecovery>(),                                                                   // 17
    {.apply = ApplyWeakened, .clear = ClearWeakened, .refresh = RefreshWeakened},             // 18
    {.apply = ApplyTaunt, .clear = ClearTaunt},                                               // 19
    AmountRow<kAttackWait>(),                                                                 // 20
    kNoEffect,                                                                                // 21
    AmountRow<kRestraint>(),                                                                  // 22
    TickRow<kEnergyPerSecond>(),                                                              // 23
    AmountRow<kEnergyBonus>(),                                                                // 24
    AmountRow<kExtraDamage>(),                                                                // 25
    AmountRow<kSkillDamage>(),                                                                // 26
    {.apply = ApplyShield, .clear = ClearShield},                                             // 27
    {.apply = ApplyTrigger, .clear = ClearTrigger},                                           // 28
};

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
