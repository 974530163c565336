#pragma once
// CacheObjectManager: the battle's pooled skill effects, projectiles and floating numbers, on the persistent
// object "CacheObjectManager". Templates and instances live in the object pool under the template's name; a
// name is registered once, on the preload or on first use, and keeps its first limit.
//
// An effect played for a time is listed in the battle scene's pooled objects while it is out, so a scene that
// closes first destroys it; its timed return then finds it gone and does nothing.

#include "battle/core/battle_data_config.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/routine.h"

#include <memory>
#include <string>
#include <vector>

namespace garrison {

class SceneObject;
class Slider;
class Transform;

class CacheObjectManager : public Behaviour {
public:
    static inline std::string skill_Path = "SkillPrefabs";
    static inline std::string weapon_Path = "NewPrefabs/BattleSystem/Weapon";
    static inline std::string hp_Path = "NewPrefabs/BattleSystem/UI";

    // Pool limits of names registered on first use.
    static constexpr int kSkillLimit = 40;
    static constexpr int kWeaponLimit = 5;
    static constexpr int kHpLimit = 50;

    // Warms every skill effect, one a frame (also when nothing loads): the plain name, else the side variant
    // "<name>_Player" / "<name>_Enemy", registered under the plain name. `addValue` is not used.
    Routine CachePrefabs(Handle<Slider> slider, int addValue, int total,
                         std::vector<std::shared_ptr<CacheObjectData>> cacheData);

    // A pooled effect instance (inactive, under the pool), or null.
    Handle<Transform> PlaySkill(const std::string& name);
    // Placed at a world position and handed back after waitTime seconds. With no battle scene to track it the
    // effect is not played: it goes straight back to the pool and null is returned.
    Handle<Transform> PlaySkillEffect(const std::string& name, float waitTime, Vector3 newPos);
    // The same under a parent at a local position.
    Handle<Transform> PlaySkillEffect(const std::string& name, float waitTime, Vector3 newPos,
                                      Handle<Transform> parent);
    // Under a parent at a local position; the caller hands it back with Stop.
    Handle<Transform> PlaySkillEffect(const std::string& name, Vector3 newPos, Handle<Transform> parent);
    // A pooled projectile, or null.
    Handle<Transform> PlayWeapon(const std::string& name);
    // Hands a pooled effect or projectile back, a timed one before its time too; null does nothing.
    void Stop(Handle<Transform> tran);
    // A pooled floating number (active), or null; StopHP hands it back.
    Handle<Transform> PlayHP(const std::string& name);
    void StopHP(Handle<Transform> tran);

    // Kept for the battle manager, which calls them; the pool needs no set-up or clearing from here.
    void InitCachePool() {}
    void ClearCachePool() {}

private:
    Handle<Transform> PlayTimed(const std::string& name, float waitTime, Vector3 newPos, Handle<Transform> parent);
    // A pooled instance of `name`, registering folder/name with `limit` on first use.
    static Handle<Transform> Take(const std::string& name, const std::string& folder, int limit, bool changeParent);
};

} // namespace garrison
