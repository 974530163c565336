#pragma once
// AssetBundleManager: loads bundles of the hot folder with their manifest dependencies and keeps them.
//
// Bundles are cached by file path ("Assetbundles/Resources/assets.resources.hotupdate.ui.login_prefab.ab") from
// their first load until Clear or Clears; a failed synchronous load is cached as empty so that it is not read
// again. Concurrent asynchronous requests for one file share one loading routine and one LoadSwitch; shutting
// the switch cancels that request for every caller merged into it. The manager also answers built-in
// asynchronous loads once a frame and tells a listener how many are still pending.

#include "common/resources/level_version_data.h"
#include "engine/component.h"
#include "engine/ordered_map.h"
#include "engine/platform/resources.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace garrison {

class AssetBundle;
class HotWWW;
struct AssetBundleManifest;

// The component of `type` that a loaded template asset carries, or a null value. A template is no scene object,
// so its components live on its prototype: one inactive instance per template, kept across scene loads.
Value TemplateComponent(const Value& asset, const TypeInfo& type);
// Destroys the prototypes of templates that nobody holds any more; their components go with them. Part of
// releasing unused assets. Gives the number released.
size_t ReleaseUnusedTemplatePrototypes();
// The type that a typed load reached by name names; an unknown name throws std::invalid_argument.
const TypeInfo& AssetTypeNamed(const std::string& name);

class AssetBundleManager : public Behaviour {
public:
    // The cancel switch of one running asynchronous request, shared by all callers merged into it.
    class LoadSwitch {
    public:
        bool m_shut = false;
        void Off() { m_shut = true; }
        bool Shut() const { return m_shut; }
    };
    using Bundle = std::shared_ptr<AssetBundle>;
    using BundleCallback = std::function<void(Bundle)>;
    using AssetCallback = std::function<void(Value)>;
    using CountCallback = std::function<void(int)>;

    // Created on first use on the object "AssetBundleManager", which survives scene loads.
    static Handle<AssetBundleManager> Instance();

    // Loads `fileName` (a bundle file path) after its dependencies; null when it did not load.
    Bundle Load(const std::string& fileName);
    // The same, answered later through `handle` (with null on failure) unless the returned switch is shut.
    std::shared_ptr<LoadSwitch> Load(const std::string& fileName, BundleCallback handle);

    // Direct and indirect dependencies of a bundle name, from the manifest.
    std::vector<std::string> GetRelyListAtAbName(const std::string& abName);
    // Appends the file path of `abName` and, depth first, of each dependency not yet listed.
    void DepthRely(const std::string& abName, std::vector<std::string>& relyList);
    static std::string AbNameConvertToFilePath(const std::string& abName);

    // The bytes of a listed hot file (decrypted when flagged); null, logged, when it is not listed. Leading
    // separators of the path are ignored.
    std::optional<std::vector<uint8_t>> LoadByte(const std::string& relativeFilePath);
    static std::optional<std::vector<uint8_t>> BytesFromVersionData(LevelVersionData& entry);

    // Answers `request` through `callback` in the per-frame step; `listener` replaces the stored one.
    void AddResourcesAsynLoadEvent(std::shared_ptr<ResourceRequest> request, AssetCallback callback,
                                   CountCallback listener);

    // The asset `name` of `type`, or the component of `type` on the template `name`; null otherwise.
    static Value GetAbObject(const Bundle& bundle, const std::string& name, const TypeInfo& type);
    // Every asset of `type`, or, when there is none, the component of `type` of every template that has one.
    static std::vector<Value> GetAbObjectAll(const Bundle& bundle, const TypeInfo& type);
    template <class T>
    static std::vector<AssetRef<T>> GetAbObjectAll(const Bundle& bundle) {
        std::vector<AssetRef<T>> out;
        for (const Value& v : GetAbObjectAll(bundle, TypeOf<AssetRef<T>>()))
            out.push_back(FromValue<AssetRef<T>>(v));
        return out;
    }

    // Drop one bundle (`abName` is its file path or its name) or all of them and shut their requests. Clear
    // answers the callers waiting for a bundle that was not cached with null, Clears every waiting caller.
    // Loaded assets stay alive; the manifest stays.
    void Clear(const std::string& abName);
    void Clears();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    std::shared_ptr<AssetBundleManifest> m_AssetBundleManifest;
    std::map<std::string, Bundle> cacheAbDic;
    std::map<std::string, std::vector<BundleCallback>> downTempDic;
    std::map<std::string, std::shared_ptr<LoadSwitch>> dicLoadSwitch;
    // In the order the loads were started.
    OrderedMap<std::shared_ptr<ResourceRequest>, AssetCallback> m_ResourceRequest;
    std::vector<std::shared_ptr<ResourceRequest>> tempDelList;
    CountCallback asyncLoadUpdate;

private:
    static Handle<AssetBundleManager> m_s_instance;
    bool ReadManifest();
    void AnswerFinishedRequests();
    std::vector<std::string> CollectFiles(const std::string& fileName);
    struct RequestEnd;
    Routine LoadRoutine(std::vector<std::string> files, std::shared_ptr<LoadSwitch> loadSwitch);
    static Bundle BundleOf(HotWWW& www, std::string& error);
    void Settle(const std::string& file, const Bundle& bundle, const std::string& error);
    void Answer(const std::string& file, const Bundle& bundle);
};

} // namespace garrison
