/*
 * Runs a battle on the shared mode frame and adds one thing to it: a list of the player's heroes
 * that fell. Each removal passes through RecordFallenHero before the frame's own removal, and the
 * list is exposed by name through reflection.
 */
#include "battle/modes/king_way_battle_scene.h"

#include "battle/units/role_control.h"
#include "engine/reflect.h"

namespace garrison {

const ModeTraits KingWayBattleScene::kTraits{
    .skillControl = ModeTraits::Skills::Dungeon,
    .enemyHarem = false,
    .towerAttackPositions = true,
    .walls = true,
    .soundFirst = true,
};

KingWayBattleScene::KingWayBattleScene(BattleSystemManager& manager) : ModeScene(manager, kTraits) {}

SceneRef KingWayBattleScene::Create(BattleSystemManager& manager) {
    return std::make_shared<KingWayBattleScene>(manager);
}

void RecordFallenHero(const HeroIdList& dieHeros, const RoleHandle& ctl) {
    RoleControl* unit = ctl.Raw();
    // Without a list nothing is recorded, and the removal still goes ahead.
    if (unit == nullptr || !dieHeros) return;
    const PersonRecord& record = unit->HeroInfo;
    // Soldiers, enemy units and heroes without properties are left out.
    if (!record || record->AcotrType != ActorType::Hero || !record->IsPlayer || !record->HeroProperty) return;
    auto fallen = std::make_shared<OneHeroIdData>();
    fallen->id = record->HeroProperty->ID;
    dieHeros->push_back(std::move(fallen));
}

void KingWayBattleScene::RemoveBattleActor(RoleHandle ctl) {
    // Recorded first, while the handle is still intact; the next line moves it away.
    RecordFallenHero(dieHeros, ctl);
    ModeScene::RemoveBattleActor(std::move(ctl));
}

GARRISON_REFLECT_NAMED(KingWayBattleScene, "BattleSystemMachine::KingWayBattleScene") {
    ReflectModeFrame(r);
    r.Field("dieHeros", &KingWayBattleScene::dieHeros);
}

} // namespace garrison
