#pragma once
// A battlefield for the spawner, shared by its tests and its benchmark: unit templates built in code (a box, an
// animated sprite with both idle clips, the mover, the seek, the obstacle fan and the radar, as the unit
// templates carry them) held in the actor cache the way the preload leaves it, dust effects in the object pool,
// and the two point holders with their nine group anchors.

#include "battle/core/actor_cache_manager.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/role_spawn.h"
#include "battle/units/steering.h"
#include "common/object_pool.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

#include <fmt/format.h>

#include <memory>
#include <string>

namespace garrison::testing {

struct SpawnScene {
    static constexpr int kGroups = 9;
    static constexpr int kHeroModel = 1001;
    static constexpr int kSoldierModel = 2001;
    static constexpr int kTowerModel = 3001;
    static inline const Vector3 kHeroBox{0.4f, 0.8f, 1};
    static inline const Vector3 kSoldierBox{0.2f, 0.4f, 1};

    // Holds the templates: inactive, so nothing on them runs, and kept across scene loads like the caches.
    static Handle<SceneObject> Holder() {
        static Handle<SceneObject> holder;
        if (!holder) {
            holder = SceneObject::Create("UnitTemplates");
            holder->SetActive(false);
            DontDestroyOnLoad(*holder);
        }
        return holder;
    }

    static Handle<SceneObject> UnitTemplate(const std::string& name, Vector3 box) {
        Handle<SceneObject> unit = SceneObject::Create(name, &Holder()->transform());
        unit->AddComponent<BoxCollider>()->SetSize(box);
        unit->AddComponent<SpriteRenderer>();
        Handle<SpriteAnimator> animator = unit->AddComponent<SpriteAnimator>();
        for (const char* clipName : {"idle45-up", "idle45-down"}) {
            auto clip = std::make_shared<SpriteAnimationClip>();
            clip->name = clipName;
            clip->frames.resize(4);
            animator->library.push_back(clip);
        }
        unit->AddComponent<LocomotionController>();
        unit->AddComponent<SteeringForSeek>();
        unit->AddComponent<SteeringForSectorObstacle>();
        unit->AddComponent<Radar>();
        return unit;
    }

    // The templates of the three models in the actor cache, and the dust effects in the pool.
    static void WarmCaches(const std::string& background) {
        Handle<ActorCacheManager> cache = BattleSystemManager::Instance().ActorCacheMgr();
        (*cache->ActorMap)[fmt::format("Actor{}", kHeroModel)] = UnitTemplate("Hero", kHeroBox);
        (*cache->ActorMap)[fmt::format("Actor{}", kSoldierModel)] = UnitTemplate("Soldier", kSoldierBox);
        (*cache->ActorMap)[fmt::format("Actor{}", kTowerModel)] = UnitTemplate("Tower", kHeroBox);
        WarmDustEffects(background);
    }

    // The heroes' and the soldiers' dust effects of a background in the object pool, once.
    static void WarmDustEffects(const std::string& background) {
        for (const char* kind : {"Hero", "Solider"}) {
            const std::string name = fmt::format("yan_{}_{}", background, kind);
            if (!ObjectPool::Instance().ExsitPrefab(name))
                ObjectPool::Instance().AddPrefab(name, SceneObject::Create(name, &Holder()->transform()), 200);
        }
    }

    // A point holder with its group anchors 0..groups-1 one unit apart, and its spawner.
    static Handle<RoleSpawn> PointHolder(const std::string& name, float x, int groups = kGroups) {
        Handle<SceneObject> holder = SceneObject::Create(name);
        holder->transform().SetPosition({x, 0, 0});
        for (int group = 0; group < groups; ++group) {
            Handle<SceneObject> anchor = SceneObject::Create(std::to_string(group), &holder->transform());
            anchor->transform().SetLocalPosition({0, static_cast<float>(group), 0});
        }
        return holder->AddComponent<RoleSpawn>();
    }

    // One side entry: a hero of `heroType` with `soldiers` soldiers of `soldierType`.
    static std::shared_ptr<ActorProperty> Group(bool isPlayer, int group, int heroType, int soldierType, int soldiers) {
        auto entry = std::make_shared<ActorProperty>();
        entry->IsPlayer = isPlayer;
        entry->Group = group;
        entry->Index = group;
        entry->HeroProperty = std::make_shared<HeroProperty>();
        entry->HeroProperty->ID = 100 + group;
        entry->HeroProperty->ModelID = kHeroModel;
        entry->HeroProperty->HeroType = heroType;
        entry->HeroProperty->AttackDist = 1;
        entry->HeroProperty->MoveSpeed = 2;
        entry->HeroProperty->Hp = entry->HeroProperty->MaxHP = 1000;
        entry->SoliderProperty = std::make_shared<SoliderProperty>();
        entry->SoliderProperty->ModelID = kSoldierModel;
        entry->SoliderProperty->SoldierType = soldierType;
        entry->SoliderProperty->SoliderNum = soldiers;
        entry->SoliderProperty->AttackDist = 0.5f;
        entry->SoliderProperty->MoveSpeed = 1.5f;
        entry->SoliderProperty->Hp = entry->SoliderProperty->MaxHP = 100;
        return entry;
    }
};

} // namespace garrison::testing
