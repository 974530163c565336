/*
 * Keeps two maps in step under the same names: ActorMap with the templates handed out and assets_
 * with the assets that keep them alive. The preload routine and the lookup on a miss both end in
 * Store, the one place that adds to either map. Init, Dispose and OnDestroy empty both together.
 */
#include "battle/core/actor_cache_manager.h"

#include "battle/core/cache_pool_helper.h"
#include "common/resources/asset_bundle_manager.h"
#include "engine/content/template.h"
#include "engine/platform/resources.h"
#include "engine/reflect.h"
#include "engine/ui/selectable.h"
#include "engine/scene_object.h"

#include <fmt/format.h>

namespace garrison {

void ActorCacheManager::Init() {
    // An existing map is emptied in place, so whoever shares the pointer goes on seeing the
    // current map.
    if (ActorMap) ActorMap->clear();
    else ActorMap = std::make_shared<OrderedMap<std::string, Handle<SceneObject>>>();
    assets_.clear();
}

Routine ActorCacheManager::CachePrefabs(Handle<Slider> slider, int /*addValue*/, int total,
                                        std::vector<std::shared_ptr<CacheObjectData>> cacheData) {
    // The routine runs on over later frames, so the callback holds a handle instead of a bare
    // this. It tests ActorMap at each entry because OnDestroy sets it to null.
    Handle<ActorCacheManager> self = HandleOf(this);
    return CachePoolHelper::Preload<std::shared_ptr<CacheObjectData>>(
        self, std::move(slider), total, std::move(cacheData), [self](const std::shared_ptr<CacheObjectData>& entry) {
            // A template held already (even as null) costs no frame.
            if (!entry || !self->ActorMap || self->ActorMap->contains(entry->name)) return false;
            // The folder comes from the entry, not from kActorFolder; the key is the bare name, as
            // in LoadCachePrefabs.
            self->Store(entry->name, fmt::format("{}/{}", entry->path, entry->name));
            return true;
        });
}

Handle<SceneObject> ActorCacheManager::LoadCachePrefabs(const std::string& names) {
    if (!ActorMap) return {};
    auto held = ActorMap->find(names);
    if (held == ActorMap->end()) {
        // Store inserts the name even when loading fails, so the second find succeeds and the
        // dereference below is valid.
        CreateCachePrefabs(names);
        held = ActorMap->find(names);
    }
    return held->second;
}

// Loads again even when the name is held, replacing the entry. It creates a missing map, whereas
// LoadCachePrefabs returns null without one.
void ActorCacheManager::CreateCachePrefabs(const std::string& names) {
    if (!ActorMap) Init();
    Store(names, fmt::format("{}/{}", kActorFolder, names));
}

// ActorMap must exist; both callers see to that.
void ActorCacheManager::Store(const std::string& name, const std::string& path) {
    CachePoolHelper::LoadedTemplate loaded = CachePoolHelper::LoadTemplate(path);
    (*ActorMap)[name] = loaded.prototype;
    // A failed reload drops the asset of an earlier success, so assets_ holds nothing that
    // ActorMap no longer uses.
    if (loaded.asset) assets_[name] = std::move(loaded.asset);
    else assets_.erase(name);
}

void ActorCacheManager::Dispose() {
    if (ActorMap) ActorMap->clear();
    assets_.clear();
    // Both maps must be empty by now: an asset still held in assets_ would count as used and keep
    // its prototype.
    Resources::UnloadUnusedAssets();
    ReleaseUnusedTemplatePrototypes();
}

void ActorCacheManager::OnDestroy() {
    // Clearing before letting go also empties the map for others who share the pointer.
    if (ActorMap) ActorMap->clear();
    ActorMap = nullptr;
    assets_.clear();
}

GARRISON_REFLECT(ActorCacheManager) {
    r.Base<Behaviour>();
    r.Field("ActorMap", &ActorCacheManager::ActorMap).NotStored();
    r.Method("Init", &ActorCacheManager::Init);
    r.Method("CachePrefabs", [](ActorCacheManager& self, Handle<Slider> slider, int addValue, int total,
                                std::vector<std::shared_ptr<CacheObjectData>> cacheData) {
        return Unstarted(self.CachePrefabs(std::move(slider), addValue, total, std::move(cacheData)));
    });
    r.Method("LoadCachePrefabs", &ActorCacheManager::LoadCachePrefabs);
    r.Method("CreateCachePrefabs", &ActorCacheManager::CreateCachePrefabs);
    r.Method("Dispose", &ActorCacheManager::Dispose);
}

} // namespace garrison
