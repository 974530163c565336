/*
 * Ties the release of a hero's energy skill to the fill of its bar. BindHeroBar sets the hero
 * first and registers the skill second, because registration reads the side from that hero; Awake
 * has to have found the bar before anything can fill it. UpdateEnergySkillBar writes the energy
 * share and the scheduler's tick reads it back through UpdateCD, so the fill amount of the image
 * is itself the state that decides a release. ReleaseSkill then runs the skill, restarts its
 * cooldown and empties the bar.
 */
#include "battle/skills/hero_energy_skill_item.h"

#include "battle/core/battle_notify.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/unit_records.h"
#include "battle/skills/skill_behavior.h"
#include "battle/units/role_control.h"
#include "common/transform_helper.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <algorithm>

namespace garrison {

namespace {

// The pointer is borrowed from the running battle, so callers look it up again after anything that
// may close the battle instead of keeping it. Null when no battle is running.
SkillManager* SchedulerOf(bool isPlayer) {
    BattleSystemManager* manager = BattleSystemManager::Current();
    if (!manager) return nullptr;
    return (isPlayer ? manager->playerSkillManager : manager->enemySkillManager).get();
}

} // namespace

void HeroEnergySkillItem::Awake() {
    cacheTran = HandleOf(&transform());
    SkillBar = TransformHelper::FindChild<Image>(cacheTran, "SkillBar/Value");
    if (SkillBar) SkillBar->SetFillAmount(0);
    heroMask = TransformHelper::FindChild<Image>(cacheTran, "Mask");
    text_Hp = TransformHelper::FindChild<Text>(cacheTran, "Text_Hp");
}

Handle<HeroEnergySkillItem> HeroEnergySkillItem::InitHeroEnergySkill(SkillRecord record) {
    if (!record) return {};
    // A hero that cannot be read counts as an enemy, so heroRole has to be set before this call.
    const bool isPlayer = heroRole.IsReadable() && heroRole->HeroInfo && heroRole->HeroInfo->IsPlayer;
    SkillManager* scheduler = SchedulerOf(isPlayer);
    if (!scheduler) return {};
    Handle<HeroEnergySkillItem> self = HandleOf(this);
    // Through a handle: the scheduler outlives the bar, and a tick after the bar is gone removes the skill.
    auto handler = [self](SkillDataRef data) {
        if (self) {
            self->UpdateCD(std::move(data));
        } else if (data && data->skillManager) {
            // The data names the manager it belongs to, so the skill can be removed without this
            // item.
            data->skillManager->Remove(data);
        }
    };
    energySkillData = scheduler->Add(std::move(record), std::move(handler));
    return self;
}

void HeroEnergySkillItem::UpdateCD(SkillDataRef skillData) {
    if (!heroRole || heroRole->isDied) {
        if (skillData && skillData->skillManager) skillData->skillManager->Remove(skillData);
        return;
    }
    // A silenced hero keeps its full bar, so the release is tried again on later ticks.
    if (IsActiveSkill() && !IsDontSkillEvent()) ReleaseSkill();
}

bool HeroEnergySkillItem::IsActiveSkill() const {
    // A share of 0.99 is not enough: the fill has to reach 1, the highest value
    // UpdateEnergySkillBar writes.
    return SkillBar && SkillBar->fillAmount() >= 1 && energySkillData && energySkillData->curPrivateCD <= 0 &&
           energySkillData->curPublicCD <= 0;
}

bool HeroEnergySkillItem::IsDontSkillEvent() const {
    if (!energySkillData) return true;
    // A hero without readable buff data counts as not silenced.
    if (!heroRole.IsReadable() || !heroRole->HeroInfo || !heroRole->HeroInfo->BuffProperty) return false;
    return heroRole->HeroInfo->BuffProperty->DontSkill;
}

void HeroEnergySkillItem::ReleaseSkill() {
    if (!energySkillData) return;
    // Held across Execute: its hits may kill the hero or close the battle.
    SkillDataRef data = energySkillData;
    RoleHandle hero = heroRole;
    Handle<HeroEnergySkillItem> self = HandleOf(this);
    std::shared_ptr<ISkillBehavior> behavior = SkillBehaviorMachine::Create(data->skillProperty, data->IsPlayer, hero);
    if (behavior && behavior->Execute()) {
        // The cooldown restarts only when Execute reports success. The scheduler is looked up
        // here, after Execute, because the battle may be closed by then.
        if (SkillManager* scheduler = SchedulerOf(data->IsPlayer)) scheduler->FlushSkillCD(data);
    }
    // The energy is spent whether or not the skill found something to act on.
    if (self && SkillBar) SkillBar->SetFillAmount(0);
    // The hero's points are cleared along with the bar. This goes through the local handle, since
    // the item and its heroRole may be gone after Execute.
    if (hero.IsReadable() && hero->HeroInfo && hero->HeroInfo->HeroProperty)
        hero->HeroInfo->HeroProperty->SkillPointCount = 0;
    if (hero) hero->AttackSkillFreeUI();
}

void HeroEnergySkillItem::UpdateEnergySkillBar(float ratio) {
    // A ratio of 1.3 is shown as 1, so surplus energy still counts as exactly full.
    if (SkillBar) SkillBar->SetFillAmount(std::min(1.0f, ratio));
}

void HeroEnergySkillItem::UpdateHeroDie() {
    // The skill is not unregistered here: the handler finds its handle empty on a later tick and
    // removes it.
    Destroy(&sceneObject());
}

Handle<HeroEnergySkillItem> HeroEnergySkillItem::BindHeroBar(SceneObject& bar, RoleHandle hero) {
    Handle<HeroEnergySkillItem> item = bar.GetComponent<HeroEnergySkillItem>();
    if (!item) return {};
    BattleSystemManager* manager = BattleSystemManager::Current();
    const bool team = manager && manager->battleSystemData && manager->battleSystemData->battleType == BattleType::Team;
    if (team) return item; // team battles leave the energy part alone
    item->heroRole = hero;
    SkillRecord energySkill;
    if (hero && hero->HeroInfo && hero->HeroInfo->HeroProperty) {
        const SkillList& skills = hero->HeroInfo->HeroProperty->HeroPassiveDamageSkillList;
        if (skills && !skills->empty()) energySkill = skills->front();
    }
    // A hero without skills leaves the record null. Nothing is registered then, but the
    // notification is still sent and the item still returned.
    item->InitHeroEnergySkill(energySkill);
    BattleNotify::Send("ADD_HERO_ENERGY_SKILL", ToValue(item), {});
    return item;
}

GARRISON_REFLECT_NAMED(HeroEnergySkillItem, "BattleSystemMachine::HeroEnergySkillItem") {
    r.Base<Behaviour>();
    r.Field("heroMask", &HeroEnergySkillItem::heroMask).NotStored();
    r.Field("text_Hp", &HeroEnergySkillItem::text_Hp).NotStored();
    r.Field("SkillBar", &HeroEnergySkillItem::SkillBar).NotStored();
    r.Property("energySkillData", &HeroEnergySkillItem::energySkillData).NotStored();
    r.Field("cacheTran", &HeroEnergySkillItem::cacheTran).NotStored();
    r.Field("heroRole", &HeroEnergySkillItem::heroRole).NotStored();
    r.Method("InitHeroEnergySkill", &HeroEnergySkillItem::InitHeroEnergySkill);
    r.Method("UpdateCD", &HeroEnergySkillItem::UpdateCD);
    r.Method("IsActiveSkill", &HeroEnergySkillItem::IsActiveSkill);
    r.Method("IsDontSkillEvent", &HeroEnergySkillItem::IsDontSkillEvent);
    r.Method("ReleaseSkill", &HeroEnergySkillItem::ReleaseSkill);
    r.Method("UpdateEnergySkillBar", &HeroEnergySkillItem::UpdateEnergySkillBar);
    r.Method("UpdateHeroDie", &HeroEnergySkillItem::UpdateHeroDie);
}

} // namespace garrison
