#pragma once
// ActorCacheManager: the unit templates of the current battle, by template name ("Actor{0}" with a model id),
// on the persistent object "ActorCacheManager". The game's preload routine fills it one template a frame before
// the battle scene loads; the spawner takes templates from it, loading a missing one on the spot. A template that
// does not load is kept as null, so it is not tried again until Dispose empties the map at the battle's end.

#include "battle/core/battle_data_config.h"
#include "engine/component.h"
#include "engine/ordered_map.h"
#include "engine/routine.h"

#include <memory>
#include <string>
#include <vector>

namespace garrison {

class SceneObject;
class Slider;
class Template;

class ActorCacheManager : public Behaviour {
public:
    static constexpr const char* kActorFolder = "NewPrefabs/BattleSystem/Actor";

    // Template name -> template (null when it did not load); absent until Init.
    std::shared_ptr<OrderedMap<std::string, Handle<SceneObject>>> ActorMap;

    // Creates the map, or empties it.
    void Init();
    // Loads every entry not held yet, one a frame, adding 1 / total to the slider for each (when there is one).
    // Entries already held cost no frame. `addValue` is not used.
    Routine CachePrefabs(Handle<Slider> slider, int addValue, int total,
                         std::vector<std::shared_ptr<CacheObjectData>> cacheData);
    // The template of that name, loaded on a miss; null before Init or when it does not load.
    Handle<SceneObject> LoadCachePrefabs(const std::string& names);
    // Loads kActorFolder/<names> and stores the result (null when missing) under the name.
    void CreateCachePrefabs(const std::string& names);
    // Empties the map and releases unused assets (the battle's end).
    void Dispose();

    void OnDestroy() override;

private:
    void Store(const std::string& name, const std::string& path);

    // The assets behind the templates in ActorMap, held so that their prototypes stay until Dispose.
    OrderedMap<std::string, std::shared_ptr<Template>> assets_;
};

} // namespace garrison
