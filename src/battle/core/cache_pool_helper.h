#pragma once
// CachePoolHelper: the loading and warming steps the battle caches share. Templates are loaded by resource path
// through the hot-first loader; a scene-object template is the prototype object of a template asset, the form
// the object pool instances. Warming registers a template in the object pool under a name and takes one
// instance out and straight back, so that the first use in the battle finds an instance ready.

#include "engine/handle.h"
#include "engine/platform/resources.h"
#include "engine/routine.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace garrison {

class SceneObject;
class Slider;
class Template;

class CachePoolHelper {
public:
    // A template asset and its prototype object, the scene-object template the pool and the spawner instance.
    // The prototype lives while someone holds the asset.
    struct LoadedTemplate {
        std::shared_ptr<Template> asset;
        Handle<SceneObject> prototype;
    };

    // Pool limits of the two warm-ups: sounds (and the game's own warm-ups), and the battle's skill effects.
    static constexpr int kPrefabLimit = 5;
    static constexpr int kBattlePrefabLimit = 50;

    // The asset of type T at `path` through the hot-first typed load; null when missing or of another type.
    template <class T>
    static AssetRef<T> LoadAssetPrefab(const std::string& path) {
        return FromValue<AssetRef<T>>(LoadAssetPrefab(path, TypeOf<AssetRef<T>>()));
    }
    template <class T>
    static AssetRef<T> LoadAssetPrefab(const std::string& path, const std::string& name) {
        return LoadAssetPrefab<T>(path + "/" + name);
    }
    // The untyped form behind them: a null value of `type` when the asset is missing or of another type.
    static Value LoadAssetPrefab(const std::string& path, const TypeInfo& type);

    // The scene-object template at path + "/" + name, or null. One operation under the names its callers use.
    static Handle<SceneObject> GetAudioPrefab(const std::string& name, const std::string& path);
    static Handle<SceneObject> GetSkillPrefab(const std::string& name, const std::string& path);
    static Handle<SceneObject> GetWeaponPrefab(const std::string& name, const std::string& path);
    static Handle<SceneObject> GetMapPrefab(const std::string& name, const std::string& path);

    // Warm-ups: register `prefab` under `name` when the name is new (limit kPrefabLimit / kBattlePrefabLimit)
    // and cycle one instance through the pool. A null template does nothing.
    static void CachePrefabObjectWithPool(Handle<SceneObject> prefab, const std::string& name);
    static void CacheBattlePrefabObjectWithPool(Handle<SceneObject> prefab, const std::string& name);

    // The template at a full resource path with its prototype; both null when there is none.
    static LoadedTemplate LoadTemplate(const std::string& path);
    // The scene-object template at a full resource path, or null. Its asset is kept for the rest of the run, as
    // the pool keeps its registrations: an unload of unused assets must not take a registered template away.
    static Handle<SceneObject> LoadSceneTemplate(const std::string& path);
    // Registers `prefab` under `name` with `limit` when the name is not registered yet (a null template is
    // registered too, so that later takes answer null without loading again). False when it was registered.
    static bool RegisterOnce(const std::string& name, Handle<SceneObject> prefab, int limit);
    // An instance of the pooled template `name`, taken with `changeParent`. A name the pool does not know yet is
    // first registered with the template at `templatePath` and `limit` (a missing template too, so that the
    // name then answers null without loading again). Null when the pool gives none.
    static Handle<SceneObject> Take(const std::string& name, const std::string& templatePath, int limit,
                                    bool changeParent);

    // Whether `object` is out of the pool now (taken and not handed back).
    static bool IsOut(const Handle<SceneObject>& object);
    // Hands `object` back when it is out of the pool; a free or foreign object is left alone, so a second return
    // never destroys an instance that is waiting in the pool, and one destroyed while out is only forgotten by
    // the pool. True when it was handed back.
    static bool GiveBack(const Handle<SceneObject>& object, bool changeParent);
    // Lists `object` in the current battle scene's pooled objects and hands it back after `seconds` of game
    // time, unless it left that list first (the scene's close destroys what is listed) or was recalled. False,
    // listing nothing, when there is no battle scene.
    static bool LendToScene(const Handle<SceneObject>& object, float seconds);
    // Hands `object` back before its time is up: it leaves the scene's list, so that its timed return does not
    // cut short whoever takes it next and the scene's close does not destroy it in the pool.
    static bool Recall(const Handle<SceneObject>& object, bool changeParent);

    // The preload routines' common body: `load` each entry in order; an entry it loaded (true) moves the slider
    // by 1 / total and takes one frame, one it skipped (false) neither. Ends early once `owner` is destroyed.
    template <class Entry>
    static Routine Preload(Handle<Object> owner, Handle<Slider> slider, int total, std::vector<Entry> entries,
                           std::function<bool(const Entry&)> load) {
        for (const Entry& entry : entries) {
            if (!owner) co_return;
            if (!load(entry)) continue;
            AdvanceSlider(slider, total);
            co_await NextFrame();
        }
    }
    // Adds 1 / total to the slider's value; nothing without a slider or with a total below 1.
    static void AdvanceSlider(const Handle<Slider>& slider, int total);
};

} // namespace garrison
