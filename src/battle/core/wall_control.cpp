#include "battle/core/wall_control.h"

#include "battle/core/unit_records.h"
#include "battle/skills/skill_buff_manager.h"
#include "battle/units/a_star.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"

namespace garrison {

WallControl::WallControl() : listTD(std::make_shared<std::vector<RoleHandle>>()) {}

void WallControl::InitWall(std::shared_ptr<BuildingData> wallInfo) {
    if (!wallInfo) return;
    auto record = std::make_shared<PersonProperty>();
    record->AcotrType = ActorType::Wall;
    record->IsPlayer = false;
    record->buildingProperty = std::move(wallInfo);
    HeroInfo = record;
    TakeAttackSlots();
    InitHUD();
}

void WallControl::DieEffect() {
    if (sceneObjectHandle()) {
        // The wall's object goes at the end of the frame; the rescan must already find the way through it.
        DisableColliders();
        Destroy(&sceneObject());
        if (AStar* pathFinder = AStar::Current()) pathFinder->FlushMapWall();
    }
    const std::vector<RoleHandle> towers = *listTD; // each death step may change what the battle holds
    for (const RoleHandle& tower : towers) {
        if (!Exists(tower) || tower->isDied) continue; // fell before the wall, or was taken away
        if (tower->HeroInfo && tower->HeroInfo->TDProperty) tower->HeroInfo->TDProperty->Hp = 0;
        tower->killRole = RoleHandle();
        if (tower->stateMachine) tower->stateMachine->SetCurrentStateTransition(FSMStateTranstion::Die);
        if (Exists(tower) && tower->buffSkillMgr) tower->buffSkillMgr->OnDie();
    }
}

GARRISON_REFLECT(WallControl) {
    r.Base<BuildingControl>();
    r.Field("listTD", &WallControl::listTD);
    r.Method("InitWall", &WallControl::InitWall);
}

} // namespace garrison
