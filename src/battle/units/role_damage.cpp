// Damage resolution: the normal hit, the skill hit or heal, reflected damage and the weakened-target bonus. HP
// changes only through the record's Hp; the buff totals are read here and never written.

#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/skills/skill_buff_manager.h"
#include "battle/skills/skill_editor_tools.h"
#include "battle/units/role_control.h"
#include "engine/numbers.h"

#include <algorithm>
#include <optional>
#include <cmath>

namespace garrison {

namespace {

constexpr float kMultiplierLimit = 30;   // a bonus value in [0, 30) multiplies the attack
constexpr int kBuildingShotType = 3;     // the true-shot match of a building

// Normal hits and reflected damage lose whole HP, halves to the even neighbour.
float RoundedLoss(float amount) { return std::nearbyint(amount); }

// A credit counts the HP a hit took, never less than none: a hit on a unit already below 0 or a negative
// reflection takes nothing from a hero's total.
int Credit(float amount) { return std::max(0, SaturatingCast<int>(amount)); }

// The factor of the vulnerability ratio: 1 leaves a hit as it is, 1.2 takes 20 % off, 0.8 adds 20 %.
float Vulnerable(float damage, const BuffProperty& buffs) {
    const float k = std::clamp(buffs.EasyDamageRatio - 1, -1.0f, 1.0f);
    const float hit = damage + buffs.EasyDamage;
    return hit - k * hit;
}

void CreditHero(const PersonProperty& attacker, float credit) {
    if (!attacker.IsPlayer || attacker.AcotrType != ActorType::Hero || !attacker.HeroProperty) return;
    if (BattleSystemManager* manager = BattleSystemManager::Current())
        manager->SetHeroBattleDamage(attacker.HeroProperty->ID, Credit(credit));
}

// The true-shot bonus applies to soldiers shooting at soldiers, towers and buildings whose type they counter.
std::optional<int> TrueShotMatch(const PersonProperty& defender) {
    switch (defender.AcotrType) {
    case ActorType::Soldier:
        return defender.SoliderProperty ? std::optional<int>(defender.SoliderProperty->SoldierType) : std::nullopt;
    case ActorType::TD: return defender.TDProperty ? std::optional<int>(defender.TDProperty->SoldierType) : std::nullopt;
    case ActorType::Building: return kBuildingShotType;
    default: return std::nullopt;
    }
}

} // namespace

void RoleControl::ClampHp() {
    const float cap = HeroInfo->MaxHP() + static_cast<float>(HeroInfo->BuffProperty->MaxHP);
    if (HeroInfo->Hp() > cap) HeroInfo->SetHp(cap);
}

void RoleControl::Die() {
    if (std::shared_ptr<FSMStateManager<RoleControl>> machine = stateMachine)
        machine->SetCurrentStateTransition(FSMStateTranstion::Die);
}

void RoleControl::CaulateAttackDamage(RoleHandle EnemyCtl) {
    RoleControl* attacker = EnemyCtl.Raw();
    // A shot that lands after its target died does nothing; it would otherwise be counted and die again.
    if (!attacker || !attacker->HeroInfo || !HeroInfo || isDied) return;
    RoleHandle self(this);
    const PersonRecord D = HeroInfo;
    const PersonRecord A = attacker->HeroInfo;
    const BuffProperty& DB = *D->BuffProperty;
    const BuffProperty& AB = *A->BuffProperty;

    if (DB.IgnoreDamage() || DB.Dodge()) return;
    ClampHp();
    const float hpBefore = D->Hp();
    CalEnerySkillPoint(true);

    const float def = std::max(1.0f, D->Def() + DB.Def);
    float atk = A->Attack() + AB.Attk;
    if (!AB.IgnoreDef()) atk = atk - def * atk / (BattleSystemData::formula + def);
    if (A->AcotrType == ActorType::Soldier && A->SoliderProperty && A->SoliderProperty->TrueShotTypeList) {
        if (std::optional<int> match = TrueShotMatch(*D)) {
            const std::vector<int>& counters = *A->SoliderProperty->TrueShotTypeList;
            if (std::find(counters.begin(), counters.end(), *match) != counters.end())
                atk = atk * (static_cast<float>(A->SoliderProperty->TrueShotAtkFate) / 100) * AB.soliderRestrainRate;
        }
    }
    float dmg = HpValueExtraDamage(A, atk + AB.extraDamage);
    if (attacker->buffSkillMgr) dmg = attacker->buffSkillMgr->OnAttackTrigger(dmg);
    dmg = Vulnerable(dmg, DB);
    if (buffSkillMgr) dmg = buffSkillMgr->OnDamageShield(dmg);
    if (dmg < 0) return;

    // Every hit that gets here reflects, an amount of 0 too, before this unit's HP changes.
    attacker->CalculateReflectDamage(self, DB.Reflect + dmg * DB.ReflectRate);
    D->SetHp(D->Hp() - RoundedLoss(dmg));
    CreditHero(*A, D->Hp() < 0 ? hpBefore : dmg);
    HpFontEffect(-dmg);
    UpdataHp(D->Hp());
    if (D->Hp() > 0) {
        OnDamagePassive();
    } else {
        killRole = EnemyCtl;
        CalEnerySkillPoint(false);
        Die();
    }
}

float RoleControl::HpValueExtraDamage(PersonRecord EnemyHeroInfo, float damage) {
    if (!EnemyHeroInfo || !EnemyHeroInfo->BuffProperty || !HeroInfo) return damage;
    const std::shared_ptr<BuffAttribute>& bonus = EnemyHeroInfo->BuffProperty->hpValueAttckBuff;
    if (!bonus) return damage;
    float threshold = bonus->HPBuffValue;
    if (threshold < 1) threshold = std::trunc(HeroInfo->MaxHP() * threshold);
    if (threshold >= 0 && threshold < HeroInfo->Hp()) return damage;
    float extra = bonus->AtkBuffValue;
    if (extra >= 0 && extra < kMultiplierLimit) extra = (extra - 1) * EnemyHeroInfo->Attack();
    return damage + extra;
}

void RoleControl::CalculateReflectDamage(RoleHandle enemyRole, float reflect) {
    if (!HeroInfo) return;
    const BuffProperty& buffs = *HeroInfo->BuffProperty;
    if (buffs.IgnoreDamage() || buffs.Dodge()) return;
    const float hpBefore = HeroInfo->Hp();
    const float amount = buffs.EasyDamage + reflect;
    HeroInfo->SetHp(HeroInfo->Hp() - RoundedLoss(amount));
    const float credit = HeroInfo->Hp() < 0 ? hpBefore : amount;
    if (RoleControl* reflector = enemyRole.Raw(); reflector && reflector->HeroInfo)
        CreditHero(*reflector->HeroInfo, credit);
    HpFontEffect(-credit);
    UpdataHp(HeroInfo->Hp());
    if (HeroInfo->Hp() <= 0) {
        killRole = nullptr;
        Die();
    } else {
        OnDamagePassive();
    }
}

void RoleControl::CalculateSkillDamage(float damage, HPType type, RoleHandle enemyRole,
                                       std::shared_ptr<AbstractSkillBehavior> skillInfor) {
    if (isDied || !HeroInfo) return;
    RoleHandle self(this);
    const BuffProperty& DB = *HeroInfo->BuffProperty;
    ClampHp();
    RoleControl* caster = enemyRole.Raw();
    if (type == HPType::Sub) {
        if (DB.IgnoreDamage() || DB.Dodge()) return;
        CalEnerySkillPoint(true);
        if (caster && caster->HeroInfo) {
            const BuffProperty& CB = *caster->HeroInfo->BuffProperty;
            damage = std::max(0.0f, CB.skillDamage + damage) * CB.skillDamageRate;
        }
        damage = Vulnerable(damage, DB);
        if (buffSkillMgr) damage = buffSkillMgr->OnDamageShield(damage);
        if (damage < 0) return;
        if (caster) caster->CalculateReflectDamage(self, DB.Reflect + damage * DB.ReflectRate);
        HeroInfo->SetHp(HeroInfo->Hp() - damage);
    } else {
        // A heal stops at the record's own maximum; the buffs' extra maximum is not healed into. It never lowers
        // HP, neither as a negative amount nor on a unit above that maximum.
        const float hp = HeroInfo->Hp();
        HeroInfo->SetHp(std::max(hp, std::min(hp + damage, HeroInfo->MaxHP())));
    }
    SkillSystemProfiler::StoreData(skillInfor, {damage});
    HpFontEffect(type == HPType::Sub ? -damage : damage);
    UpdataHp(HeroInfo->Hp());
    if (HeroInfo->Hp() <= 0) {
        killRole = nullptr;
        Die();
    } else {
        OnDamagePassive();
    }
}

} // namespace garrison
