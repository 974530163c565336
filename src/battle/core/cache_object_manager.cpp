/*
 * Hands out pooled effects, projectiles and floating numbers by name and takes them back. The play
 * calls reach the pool through Take, which loads a template only for a name the pool has not
 * registered yet; CachePrefabs does that work ahead of time. A timed effect is also lent to the
 * battle scene, while the other plays stay out until a caller returns them. Stop serves both
 * kinds, since Recall first cancels a lend if there is one.
 */
#include "battle/core/cache_object_manager.h"

#include "battle/core/cache_pool_helper.h"
#include "engine/reflect.h"
#include "engine/ui/selectable.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

#include <fmt/format.h>

namespace garrison {

// The entry list is taken by value and moved into the routine, which reads it over many frames.
// This manager is passed as the owner, so destroying it ends the preload early.
Routine CacheObjectManager::CachePrefabs(Handle<Slider> slider, int /*addValue*/, int total,
                                         std::vector<std::shared_ptr<CacheObjectData>> cacheData) {
    return CachePoolHelper::Preload<std::shared_ptr<CacheObjectData>>(
        HandleOf(this), std::move(slider), total, std::move(cacheData), [](const std::shared_ptr<CacheObjectData>& entry) {
            if (!entry) return true; // every entry takes its frame
            Handle<SceneObject> prefab = CachePoolHelper::GetSkillPrefab(entry->name, entry->path);
            // An enemy entry named "Fire" tries "Fire" first, then "Fire_Enemy".
            if (!prefab) {
                const std::string variant = fmt::format("{}_{}", entry->name, entry->IsPlayer ? "Player" : "Enemy");
                prefab = CachePoolHelper::GetSkillPrefab(variant, entry->path);
            }
            // Registering under the plain name is what lets PlaySkill find a side variant, as Take
            // by itself loads only the plain name. A preloaded name gets kBattlePrefabLimit (50)
            // rather than kSkillLimit (40). With no prefab nothing is registered, so the first
            // play tries the load again.
            CachePoolHelper::CacheBattlePrefabObjectWithPool(prefab, entry->name);
            return true;
        });
}

// Folder and limit count only while the name is unregistered; afterwards the name alone picks the
// template. "Fire" in "SkillPrefabs" loads from "SkillPrefabs/Fire".
Handle<Transform> CacheObjectManager::Take(const std::string& name, const std::string& folder, int limit,
                                           bool changeParent) {
    Handle<SceneObject> instance = CachePoolHelper::Take(name, folder + "/" + name, limit, changeParent);
    return instance ? HandleOf(&instance->transform()) : Handle<Transform>();
}

Handle<Transform> CacheObjectManager::PlaySkill(const std::string& name) {
    return Take(name, skill_Path, kSkillLimit, false);
}

Handle<Transform> CacheObjectManager::PlayTimed(const std::string& name, float waitTime, Vector3 newPos,
                                                Handle<Transform> parent) {
    // Stops an empty name before Take, which would register it in the pool.
    if (name.empty()) return {};
    Handle<Transform> effect = PlaySkill(name);
    if (!effect) return {};
    if (parent) {
        // Parent first, then position: the local position has to be relative to the new parent.
        effect->SetParent(parent.Get());
        effect->SetLocalPosition(newPos);
    } else {
        effect->SetPosition(newPos);
    }
    // An effect is out only while a battle scene tracks it: with none it would never come back.
    if (!CachePoolHelper::LendToScene(effect->sceneObjectHandle(), waitTime)) {
        // GiveBack is enough here, as a refused lend has listed nothing and started no timer that
        // Recall would have to cancel.
        CachePoolHelper::GiveBack(effect->sceneObjectHandle(), false);
        return {};
    }
    return effect;
}

Handle<Transform> CacheObjectManager::PlaySkillEffect(const std::string& name, float waitTime, Vector3 newPos) {
    return PlayTimed(name, waitTime, newPos, {});
}

// If the parent is null, newPos is read as a world position, just as in the overload without a
// parent.
Handle<Transform> CacheObjectManager::PlaySkillEffect(const std::string& name, float waitTime, Vector3 newPos,
                                                      Handle<Transform> parent) {
    return PlayTimed(name, waitTime, newPos, std::move(parent));
}

// No lend is made, so neither a timer nor the scene's close brings this effect back. Unlike in the
// timed form, a null parent is still passed to SetParent, which takes the effect out from under
// the pool.
Handle<Transform> CacheObjectManager::PlaySkillEffect(const std::string& name, Vector3 newPos,
                                                      Handle<Transform> parent) {
    Handle<Transform> effect = PlaySkill(name);
    if (!effect) return {};
    effect->SetParent(parent ? parent.Get() : nullptr);
    effect->SetLocalPosition(newPos);
    return effect;
}

Handle<Transform> CacheObjectManager::PlayWeapon(const std::string& name) {
    if (name.empty()) return {};
    return Take(name, weapon_Path, kWeaponLimit, false);
}

// A second Stop on the same instance changes nothing while it waits in the pool, because GiveBack
// acts only on objects that are out. Once the instance has been taken again, an old handle would
// return it from its new user, so drop the handle after stopping.
void CacheObjectManager::Stop(Handle<Transform> tran) {
    if (tran) CachePoolHelper::Recall(tran->sceneObjectHandle(), false);
}

// The only play call that takes with changeParent set; effects and projectiles pass false.
Handle<Transform> CacheObjectManager::PlayHP(const std::string& name) {
    return Take(name, hp_Path, kHpLimit, true);
}

void CacheObjectManager::StopHP(Handle<Transform> tran) { Stop(std::move(tran)); }

GARRISON_REFLECT(CacheObjectManager) {
    using Self = CacheObjectManager;
    r.Base<Behaviour>();
    r.StaticField("skill_Path", &Self::skill_Path);
    r.StaticField("weapon_Path", &Self::weapon_Path);
    r.StaticField("hp_Path", &Self::hp_Path);
    r.Method("CachePrefabs", [](Self& self, Handle<Slider> slider, int addValue, int total,
                                std::vector<std::shared_ptr<CacheObjectData>> cacheData) {
        return Unstarted(self.CachePrefabs(std::move(slider), addValue, total, std::move(cacheData)));
    });
    r.Method("PlaySkill", &Self::PlaySkill);
    // The casts choose among the three overloads; the bare name would be ambiguous.
    r.Method("PlaySkillEffect",
             static_cast<Handle<Transform> (Self::*)(const std::string&, float, Vector3)>(&Self::PlaySkillEffect));
    r.Method("PlaySkillEffect", static_cast<Handle<Transform> (Self::*)(const std::string&, float, Vector3,
                                                                        Handle<Transform>)>(&Self::PlaySkillEffect));
    r.Method("PlaySkillEffect", static_cast<Handle<Transform> (Self::*)(const std::string&, Vector3, Handle<Transform>)>(
                                    &Self::PlaySkillEffect));
    r.Method("PlayWeapon", &Self::PlayWeapon);
    r.Method("Stop", &Self::Stop);
    r.Method("PlayHP", &Self::PlayHP);
    r.Method("StopHP", &Self::StopHP);
    r.Method("InitCachePool", &Self::InitCachePool);
    r.Method("ClearCachePool", &Self::ClearCachePool);
}

} // namespace garrison
