// Passive skills: the skills of a unit's record that fire by themselves on battle events, each at most once per
// its own cooldown (AloneCD) on that unit.

#include "battle/core/battle_clock.h"
#include "battle/core/cache_pool_helper.h"
#include "battle/core/hud.h"
#include "battle/skills/skill_behavior.h"
#include "battle/units/role_control.h"
#include "common/object_pool.h"
#include "engine/random.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"
#include "engine/ui/text.h"

#include <cmath>

namespace garrison {

namespace {

// The values are the keys of PassiveSkillDictionary, so they must match the numbers in the skill
// data.
enum PassiveKind : int { kAttack = 2, kHp = 3, kSoldierDie = 4, kDamage = 5 };

const std::string kLabelName = "SkillName";
const std::string kLabelPath = "NewPrefabs/BattleSystem/UI/SkillName";
constexpr int kLabelLimit = 40;
constexpr float kLabelSeconds = 2;
constexpr float kShakeSeconds = 0.2f;

float GameTime() { return BattleClock::Now(); }

} // namespace

// Returns a copy, so a passive that fires during a caller's loop may change the record's list
// without breaking the loop.
std::vector<SkillRecord> RoleControl::PassivesOf(int kind) const {
    if (!HeroInfo || !HeroInfo->PassiveSkillDictionary) return {};
    auto it = HeroInfo->PassiveSkillDictionary->find(kind);
    if (it == HeroInfo->PassiveSkillDictionary->end() || !it->second) return {};
    return *it->second;
}

// The first question about a skill answers true and starts its cooldown, whether or not it then
// fires; later ones leave the time alone, and FirePassive sets it. With AloneCD 10, first asked at
// 5 s and not fired, the skill is closed until 15 s, then open at every event until it fires.
bool RoleControl::PassiveReady(const PBSkillProperty& skill, float now) {
    auto it = passiveCD.find(skill.Id);
    if (it != passiveCD.end()) return !(now - it->second < skill.AloneCD);
    passiveCD[skill.Id] = now;
    return true;
}

void RoleControl::FirePassive(const SkillRecord& skill, float now) {
    std::shared_ptr<ISkillBehavior> behavior = SkillBehaviorMachine::Create(skill, HeroInfo->IsPlayer, RoleHandle(this));
    SetSkillBehavior(behavior);
    // The first hit lands inside Execute and can trigger this passive again, so close the gate first; the
    // local keeps the behaviour alive through it.
    passiveCD[skill->Id] = now;
    // Without a behaviour the cooldown has still started and the name is still shown.
    if (behavior) behavior->Execute();
    ShowTriggerSkillName(skill->Name);
}

bool RoleControl::RollPassives(int kind) {
    std::vector<SkillRecord> skills = PassivesOf(kind);
    bool fired = false;
    for (const SkillRecord& skill : skills) {
        // HeroInfo is checked for each skill because a passive fired earlier in the loop may have
        // cleared it.
        if (!skill || !HeroInfo) continue;
        const float now = GameTime();
        if (!PassiveReady(*skill, now)) continue;
        // PassiveValue acts as a chance here: the higher it is, the more rolls pass.
        if (Random::value() <= skill->PassiveValue) {
            FirePassive(skill, now);
            fired = true;
        }
    }
    return fired;
}

bool RoleControl::AttackSkill() { return RollPassives(kAttack); }

void RoleControl::OnDamagePassive() { RollPassives(kDamage); }

void RoleControl::HpPassives() {
    for (const SkillRecord& skill : PassivesOf(kHp)) {
        if (!skill || !HeroInfo || isDied) continue;
        const float now = GameTime();
        if (!PassiveReady(*skill, now)) continue;
        // Above 1 an absolute HP; otherwise a share of the record's own maximum, without buffs.
        const float hp = HeroInfo->Hp();
        // With a maximum of 1005 and a value of 0.25 the limit is 251.25 cut to 251, so 251 HP
        // fires and 252 does not. A value of exactly 1 still means the whole maximum.
        const bool low = skill->PassiveValue > 1
                             ? hp <= skill->PassiveValue
                             : hp <= std::trunc(HeroInfo->MaxHP() * skill->PassiveValue);
        if (low) FirePassive(skill, now);
    }
}

void RoleControl::OnHeroSoliderDie(RoleHandle dieSoliderRole) {
    if (!HeroInfo || isDied) return;
    // Counted before the passives run, so they see this death included. These passives fire
    // without a roll; only the cooldown holds them back.
    SetHadDieSoliderNum(HadDieSoliderNum() + 1);
    for (const SkillRecord& skill : PassivesOf(kSoldierDie)) {
        if (!skill || !HeroInfo) continue;
        const float now = GameTime();
        if (PassiveReady(*skill, now)) FirePassive(skill, now);
    }
}

void RoleControl::ShowTriggerSkillName(std::string skillName) {
    if (!HeroInfo || !HeroInfo->IsPlayer || !hud) return;
    ObjectPool& pool = ObjectPool::Instance();
    if (!pool.ExsitPrefab(kLabelName)) pool.AddPrefab(kLabelName, CachePoolHelper::LoadSceneTemplate(kLabelPath), kLabelLimit);
    Handle<SceneObject> label = pool.CreateGameObject(kLabelName, true);
    if (!label) return;
    if (Handle<Text> text = label->GetComponentInChildren<Text>(true)) text->text = std::move(skillName);
    Transform& t = label->transform();
    // A pooled label may still carry the place and scale of its last use, so both are set before
    // the shakes start.
    t.SetParent(&hud->transform(), false);
    t.SetLocalScale({1, 1, 1});
    t.SetLocalPosition({1, 1, 1});
    Tweens::ShakePosition(t, kShakeSeconds, 1.0f, 10, 90, false, false);
    Tweens::ShakeRotation(t, kShakeSeconds, 90.0f, 10, 90, false);
    Tweens::ShakeScale(t, kShakeSeconds, 1.0f, 10, 90, false);
    StartRoutine(DelayDestory(kLabelSeconds, label));
}

} // namespace garrison
