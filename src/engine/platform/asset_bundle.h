#pragma once
// AssetBundle: a zip file of assets, loaded from memory or from a file, whose entries decode through the
// loaders registered with Resources.
//
// An asset is named by its entry's file name without extension ("login_prefab" for
// "UI/login_prefab.template.json"), matched without case; the entry's full path works too. Scenes in a
// loaded bundle ("NAME.scene.json") can be loaded by name like scenes of the content folder until the bundle
// is unloaded. A malformed bundle is logged once, naming it, and gives no bundle.

#include "engine/platform/resources.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace garrison {

class AssetBundle;

// An asynchronous LoadAssetAsync: done in a later frame.
using AssetBundleRequest = ResourceRequest;

class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
public:
    // Null (after logging why) when the bytes are not a readable zip. `name` names the bundle in logs.
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::vector<uint8_t> bytes, std::string name = "");
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);

    const std::string& name() const { return name_; }
    // The entry paths, in the zip's order.
    const std::vector<std::string>& GetAllAssetNames() const { return entries_; }
    bool Contains(const std::string& assetName) const;

    // The asset `assetName` of `type` (or derived), converted when only another type is there (a template
    // gives its component); a null value when there is none or the bundle was unloaded.
    Value LoadAsset(const std::string& assetName, const TypeInfo& type);
    Value LoadAsset(const std::string& assetName); // any type
    template <class T>
    AssetRef<T> LoadAsset(const std::string& assetName) {
        return FromValue<AssetRef<T>>(LoadAsset(assetName, TypeOf<AssetRef<T>>()));
    }
    // Every asset of `type`, in entry order.
    std::vector<Value> LoadAllAssets(const TypeInfo& type);
    std::vector<Value> LoadAllAssets(); // every asset that decodes
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const std::string& assetName, const TypeInfo* type);

    // Releases the bundle's bytes. Assets already loaded stay usable unless `unloadAllLoadedObjects`, which
    // also destroys the engine objects that were loaded from it.
    void Unload(bool unloadAllLoadedObjects);
    bool isUnloaded() const { return unloaded_; }

    // The bundles loaded and not unloaded, by name: for tests.
    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
    // The asset of `type` whose entry is the resource path `path` (with or without its extension, without case)
    // in a loaded bundle, the latest loaded first; a null value when no loaded bundle holds it. Content
    // references resolve here before the built-in resources, so the assets of a bundle refer to the updated
    // assets of the bundles it depends on, which are loaded before it.
    static Value LoadFromLoadedBundles(const std::string& path, const TypeInfo& type);

    ~AssetBundle();

    struct Archive; // the open zip

private:
    AssetBundle() = default;
    const std::string* FindEntry(const std::string& assetName, const TypeInfo* type) const;
    Value DecodeEntry(const std::string& entry, const TypeInfo* type);
    bool ReadEntry(const std::string& entry, std::vector<uint8_t>& out) const;
    friend struct BundleScenes;

    std::string name_;
    std::vector<std::string> entries_;
    std::unique_ptr<Archive> archive_;
    std::map<std::string, Value> loaded_; // by entry and type name
    bool unloaded_ = false;
};

// The dependency manifest of a set of bundles: the asset "AssetBundleManifest" of the manifest bundle.
//
// Stored as the entry "AssetBundleManifest.manifest" holding JSON:
//
//     {"bundles": [{"name": "assets.resources.hotupdate.ui.login_prefab.ab",
//                   "hash": "9f2c...", "dependencies": ["ohters.common.ab"]}, ...]}
//
// Bundles and their direct dependencies keep the order of the file.
struct AssetBundleManifest {
    struct Entry {
        std::string name;
        std::string hash;
        std::vector<std::string> dependencies;
    };
    std::vector<Entry> bundles;

    // Parses the JSON above; throws std::runtime_error when it is malformed.
    static std::shared_ptr<AssetBundleManifest> Parse(std::string_view json);

    std::vector<std::string> GetAllAssetBundles() const;
    // The dependencies listed for `bundle`; empty for an unknown bundle.
    std::vector<std::string> GetDirectDependencies(const std::string& bundle) const;
    // Direct and indirect dependencies, each once, depth first in the listed order; `bundle` itself is not
    // among them, also when a cycle leads back to it.
    std::vector<std::string> GetAllDependencies(const std::string& bundle) const;
    std::string GetAssetBundleHash(const std::string& bundle) const;

private:
    const Entry* Find(const std::string& bundle) const;
};

} // namespace garrison
