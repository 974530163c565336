// Energy: heroes gain it for their shots and for hits on themselves or on their soldiers; a full bar releases
// the hero's energy skill (the game shows the bar from "UPDATE_ENERGY_SKILL_UI").

#include "battle/core/battle_notify.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/units/role_control.h"
#include "engine/reflect.h"

#include <algorithm>

namespace garrison {

void RoleControl::CalEneryAtkPoint() { HeroEnerySkillPoint(static_cast<float>(BattleSystemData::EneryAtk), true); }

void RoleControl::CalEnerySkillPoint(bool skillordie) {
    if (!HeroInfo) return;
    const float point = static_cast<float>(BattleSystemData::EneryHit);
    switch (HeroInfo->AcotrType) {
    case ActorType::Hero:
        if (!isDied) HeroEnerySkillPoint(point, skillordie);
        break;
    case ActorType::Soldier: {
        BattleSystemManager* manager = BattleSystemManager::Current();
        if (!manager) return;
        // A soldier's hit always counts as a hit for its hero, whatever the caller says.
        RoleHandle hero = manager->GetBattleHeroActor(HeroInfo->Group, HeroInfo->IsPlayer);
        if (hero && !hero->isDied) hero->HeroEnerySkillPoint(point, true);
        break;
    }
    default: break;
    }
}

void RoleControl::HeroEnerySkillPoint(float point, bool skillordie) {
    if (isDied || !HeroInfo || !HeroInfo->HeroProperty) return;
    const float gain = point + static_cast<float>(HeroInfo->BuffProperty ? HeroInfo->BuffProperty->EneryPoint : 0);
    garrison::HeroProperty& hero = *HeroInfo->HeroProperty;
    hero.SkillPointCount = std::min(hero.DefaultSkillPointCount, hero.SkillPointCount + gain);
    BattleNotify::Send("UPDATE_ENERGY_SKILL_UI",
                       ToValue(std::make_shared<EnergySkillEvenVo>(RoleHandle(this), gain, skillordie)));
}

} // namespace garrison
