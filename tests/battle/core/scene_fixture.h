#pragma once
// A battle scene built in code: the real manager and scene base over units that are plain scene objects with a
// RoleControl and a record, filed into the registry the way the set-up files them (hero first in its group).
// The skill behaviours the scene makes are recorded doubles, since the skill system's areas and harm are not
// part of the core.

#include "battle/core/actor_cache_manager.h"
#include "battle/core/battle_notify.h"
#include "battle/core/battle_scene.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/role_spawn.h"
#include "battle/skills/skill_behavior.h"
#include "battle/units/role_control.h"
#include "common/enum_coroutine.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "scratch_content.h"
#include "skill_records.h"
#include "world_fixture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace garrison::testing {

// A released skill: which one, for which side, from whom.
struct SkillRelease {
    SkillRecord skill;
    bool isPlayer = false;
    RoleHandle caster;
};

class RecordedBehaviour : public AbstractSkillBehavior {
public:
    RecordedBehaviour(SkillRecord skill, bool isPlayer, RoleHandle caster, std::vector<SkillRelease>* released)
        : AbstractSkillBehavior(std::move(skill), isPlayer, std::move(caster)), released_(released) {}

    bool Execute() override {
        released_->push_back({skillProperty(), IsPlayer(), actorAICtl});
        return true;
    }

private:
    std::vector<SkillRelease>* released_;
};

class TestScene : public BattleScene {
public:
    std::vector<SkillRelease> released;

protected:
    std::shared_ptr<ISkillBehavior> CreateSkillBehavior(SkillRecord skill, bool isPlayer, RoleHandle caster) override {
        if (!skill) return nullptr;
        return std::make_shared<RecordedBehaviour>(std::move(skill), isPlayer, std::move(caster), &released);
    }
};

class BattleSceneTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        manager = &BattleSystemManager::Instance();
        data = std::make_shared<BattleSystemData>();
        manager->battleSystemData = data;
        scene = std::make_shared<TestScene>();
        scene->battleSystemMgr = manager;
        scene->battleSystemData = data;
        manager->battleScene = scene;
    }
    void TearDown() override {
        if (BattleSystemManager* current = BattleSystemManager::Current()) current->OnClose();
        scene.reset();
        WorldTest::TearDown();
    }

    // A unit of a kind and side at a position; soldiers and towers number themselves by `index`.
    static RoleHandle Unit(ActorType kind, bool isPlayer, int group, int index = -1, Vector3 at = {}) {
        Handle<SceneObject> object = SceneObject::Create(isPlayer ? "player" : "enemy");
        object->transform().SetPosition(at);
        RoleHandle unit = object->AddComponent<RoleControl>();
        auto record = std::make_shared<PersonProperty>();
        record->AcotrType = kind;
        record->IsPlayer = isPlayer;
        record->Group = group;
        record->Index = index;
        record->HeroProperty = std::make_shared<HeroProperty>();
        record->SoliderProperty = std::make_shared<SoliderProperty>();
        unit->HeroInfo = record;
        unit->Index = index;
        return unit;
    }

    // Makes the side's registry when it is missing.
    void Side(bool isPlayer) {
        auto list = [] { return std::make_shared<std::vector<RoleHandle>>(); };
        if (isPlayer && !scene->playerRoleMap()) {
            scene->SetplayerRoleMap(std::make_shared<OrderedMap<int, RoleList>>());
            scene->SetplayerHeroRoles(list());
            scene->SetplayerSoldierRoles(list());
            scene->SetplayerRoles(list());
        }
        if (!isPlayer && !scene->enemyRoleMap()) {
            scene->SetenemyRoleMap(std::make_shared<OrderedMap<int, RoleList>>());
            scene->SetenemyHeroRoles(list());
            scene->SetenemySoldierRoles(list());
            scene->SetenemyRoles(list());
        }
    }

    // A hero and `soldiers` soldiers numbered 0.., filed as group `group` of the side.
    RoleList Group(bool isPlayer, int group, int soldiers, Vector3 at = {}) {
        Side(isPlayer);
        auto units = std::make_shared<std::vector<RoleHandle>>();
        RoleHandle hero = Unit(ActorType::Hero, isPlayer, group, -1, at);
        units->push_back(hero);
        GetHeroes(isPlayer)->push_back(hero);
        for (int i = 0; i < soldiers; ++i) {
            RoleHandle soldier = Unit(ActorType::Soldier, isPlayer, group, i, at);
            units->push_back(soldier);
            (isPlayer ? scene->playerSoldierRoles() : scene->enemySoldierRoles())->push_back(soldier);
        }
        (isPlayer ? scene->playerRoleMap() : scene->enemyRoleMap())->emplace(group, units);
        RoleList all = isPlayer ? scene->playerRoles() : scene->enemyRoles();
        all->insert(all->end(), units->begin(), units->end());
        return units;
    }

    RoleList Towers(int count) {
        auto towers = std::make_shared<std::vector<RoleHandle>>();
        for (int i = 0; i < count; ++i)
            towers->push_back(Unit(ActorType::TD, false, 0, i));
        scene->SetTDRoleCtrls(towers);
        return towers;
    }

    RoleList GetHeroes(bool isPlayer) { return isPlayer ? scene->playerHeroRoles() : scene->enemyHeroRoles(); }

    BattleSystemManager* manager = nullptr;
    BattleData data;
    std::shared_ptr<TestScene> scene;
};

// The same scene over the real spawner: a battle scene object with the point holders "PlayerPoints" and
// "EnemyPoints" (group anchors "0".."8") and a content folder holding the one unit template "Actor1".
class SpawnSceneTest : public BattleSceneTest {
public:
    static std::filesystem::path Root() { return ScratchFolder("garrison_battle_scene"); }

protected:
    void SetUp() override {
        BattleSceneTest::SetUp();
        content_.Install(Root());
        WriteTemplate(Root(), std::string(ActorCacheManager::kActorFolder) + "/Actor1");
        manager->ActorCacheMgr()->Init();

        battle = SceneObject::Create("Battle");
        scene->battleSceneObj = battle;
        for (const char* holder : {"PlayerPoints", "EnemyPoints"}) {
            Handle<SceneObject> points = SceneObject::Create(holder, &battle->transform());
            points->AddComponent<RoleSpawn>();
            for (int g = 0; g < 9; ++g)
                SceneObject::Create(std::to_string(g), &points->transform());
        }
    }
    void TearDown() override {
        BattleSceneTest::TearDown();
        content_.Restore();
    }

    // A side entry: a hero and `soldiers` soldiers of the one template.
    static std::shared_ptr<ActorProperty> Entry(bool isPlayer, int group, int soldiers) {
        auto entry = std::make_shared<ActorProperty>();
        entry->IsPlayer = isPlayer;
        entry->Group = group;
        entry->HeroProperty = std::make_shared<HeroProperty>();
        entry->HeroProperty->ModelID = 1;
        entry->SoliderProperty = std::make_shared<SoliderProperty>();
        entry->SoliderProperty->ModelID = 1;
        entry->SoliderProperty->SoldierType = 1;
        entry->SoliderProperty->SoliderNum = soldiers;
        return entry;
    }
    void Enemy(int wave, std::vector<std::shared_ptr<ActorProperty>> entries) {
        data->EnemyActorProperty->emplace(
            wave, std::make_shared<std::vector<std::shared_ptr<ActorProperty>>>(std::move(entries)));
    }

    Handle<SceneObject> battle;

private:
    ScratchContent content_;
};

} // namespace garrison::testing
