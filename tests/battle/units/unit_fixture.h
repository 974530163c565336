#pragma once
// Units built in code: plain scene objects with the real controls and records, a battle manager with a scene
// base installed directly, and the side entries the spawner would hand over.

#include "../core/skill_records.h"
#include "battle/core/battle_scene.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/units/arm_controls.h"
#include "battle/units/role_control.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "world_fixture.h"

#include <memory>
#include <string>

namespace garrison::testing {

// A side entry of a group: a hero record and a soldier record with every copied member set to its own value.
inline std::shared_ptr<ActorProperty> SideEntry(int group, bool isPlayer) {
    auto entry = std::make_shared<ActorProperty>();
    entry->Group = group;
    entry->Index = 3;
    entry->IsPlayer = isPlayer;
    auto& hero = entry->HeroProperty = std::make_shared<HeroProperty>();
    hero->ID = 101;
    hero->IconId = 102;
    hero->ModelID = 103;
    hero->HeroType = 4;
    hero->DeadSound = "hero_dead";
    hero->Name = "Zhao";
    hero->Qulity = 5;
    hero->Type = 6;
    hero->AttackDist = 1.5f;
    hero->AttackSpeed = 1.25f;
    hero->Attack = 150;
    hero->Def = 40;
    hero->Hp = 900;
    hero->MaxHP = 1000;
    hero->Intel = 77;
    hero->MoveSpeed = 0.8f;
    hero->IdleTime = 0.3f;
    hero->WaitAtkTime = 1.1f;
    hero->EnterSound = 7;
    hero->SkillCastRatio = 0.4f;
    hero->UserUID = 8080;
    hero->SkillPointCount = 10;
    hero->DefaultSkillPointCount = 100;
    hero->WeaponAtk = "bullet";
    hero->WeaponHit = "spark";
    hero->AtkSound = "bang";
    hero->wardrumId = 9;
    // Not copied into the hero unit's record.
    hero->AtkUpDamage = 12;
    hero->AtkUpPercent = 13;
    hero->IsBossEffect = true;
    hero->Fateskills = "fate skills";
    hero->Fate = "fate";
    hero->SkillLvMap->emplace(1, 2);
    hero->HeroLuckSkillList->push_back(Skill(70, 0));
    hero->HeroPassiveDamageSkillList->push_back(Skill(71, 0));
    hero->HeroPassiveDamageSkillList->push_back(Skill(72, 2, 0.5f));
    (*hero->PassiveSkillDictionary)[2] = std::make_shared<std::vector<SkillRecord>>(1, Skill(73, 2, 1));

    auto& soldier = entry->SoliderProperty = std::make_shared<SoliderProperty>();
    soldier->ID = 201;
    soldier->ModelID = 202;
    soldier->SoliderNum = 10;
    soldier->SoldierType = 3;
    soldier->AttackType = 2;
    soldier->AttackDist = 2.5f;
    soldier->Attack = 60;
    soldier->Def = 20;
    soldier->Hp = 300;
    soldier->MaxHP = 320;
    soldier->AttackSpeed = 0.9f;
    soldier->MoveSpeed = 0.6f;
    soldier->IdleTime = 0.2f;
    soldier->WaitAtkTime = 1.4f;
    soldier->EnterSound = 11;
    soldier->WeaponAtk = "arrow";
    soldier->WeaponHit = "thud";
    soldier->AtkSound = "twang";
    soldier->TrueShotTypeList->assign({3, 5});
    soldier->TrueShotAtkFate = 150;
    soldier->AttackPriorityType->assign({1});
    soldier->Release = true;
    soldier->Name = "Archers";
    soldier->Capacity = 99; // not copied
    (*soldier->PassiveSkillDictionary)[5] = std::make_shared<std::vector<SkillRecord>>(1, Skill(74, 5, 0.2f));
    return entry;
}

// A scene base that files units into its registry the way the set-up does.
class UnitScene : public BattleScene {
public:
    void File(const RoleHandle& unit) {
        const PersonProperty& record = *unit->HeroInfo;
        RoleMap& map = record.IsPlayer ? playerRoleMap_ : enemyRoleMap_;
        if (!map) map = std::make_shared<OrderedMap<int, RoleList>>();
        RoleList& group = (*map)[record.Group];
        if (!group) group = std::make_shared<std::vector<RoleHandle>>();
        group->push_back(unit);
    }
};

class UnitTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        manager = &BattleSystemManager::Instance();
        data = std::make_shared<BattleSystemData>();
        manager->battleSystemData = data;
        scene = std::make_shared<UnitScene>();
        scene->battleSystemMgr = manager;
        scene->battleSystemData = data;
        manager->battleScene = scene;
    }
    void TearDown() override {
        if (BattleSystemManager* current = BattleSystemManager::Current()) {
            current->battleScene = nullptr;
            current->OnClose();
        }
        scene.reset();
        WorldTest::TearDown();
    }

    // A unit object at a position with a control of class T.
    template <class T>
    Handle<T> Unit(const std::string& name, Vector3 position = {}) {
        Handle<SceneObject> object = SceneObject::Create(name);
        object->transform().SetPosition(position);
        return object->AddComponent<T>();
    }

    BattleSystemManager* manager = nullptr;
    BattleData data;
    std::shared_ptr<UnitScene> scene;
};

} // namespace garrison::testing
