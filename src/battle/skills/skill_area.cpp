#include "battle/skills/skill_area.h"

#include "battle/skills/skill_behavior.h"
#include "battle/units/role_control.h"
#include "engine/log.h"
#include "engine/reflect.h"

#include <map>
#include <set>

namespace garrison {

namespace {

std::map<int, SKillAreaFactory::Maker>& Kinds() {
    static std::map<int, SKillAreaFactory::Maker> kinds;
    return kinds;
}

} // namespace

std::shared_ptr<ISkillArea> SKillAreaFactory::ConditionCreate(SkillRecord skillProper, RoleHandle actorAICtl,
                                                              bool IsPlayer) {
    if (!skillProper) return nullptr;
    auto kind = Kinds().find(skillProper->SelectAreaType);
    if (kind == Kinds().end() || !kind->second) {
        // Once per kind: a skill that finds no point is tried again on every cooldown tick.
        static std::set<int> told;
        if (told.insert(skillProper->SelectAreaType).second)
            Log::Error("skill {}: no target area of kind {}; skills of this kind find no release point",
                       skillProper->Id, skillProper->SelectAreaType);
        return nullptr;
    }
    std::shared_ptr<ISkillArea> area = kind->second();
    if (area) area->Init(std::move(skillProper), std::move(actorAICtl), IsPlayer);
    return area;
}

void SKillAreaFactory::Register(int selectAreaType, Maker maker) {
    Kinds()[selectAreaType] = maker;
}

GARRISON_REFLECT(ISkillArea) {
    r.Interface();
    r.Method("ReleasePos", &ISkillArea::ReleasePos);
    r.Method("AreaRole", &ISkillArea::AreaRole);
    r.Method("Init", &ISkillArea::Init);
}

GARRISON_REFLECT(SKillAreaFactory) {
    r.Static("ConditionCreate", &SKillAreaFactory::ConditionCreate);
}

} // namespace garrison
