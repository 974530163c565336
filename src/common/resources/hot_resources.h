#pragma once
// HotResources: every load of an asset by resource path ("Localization", "SpritePrefabs/101").
//
// With hot update on, a path whose bundle the hot-file index lists is served from that bundle; everything else
// comes from the built-in resources under "HotUpdate/". The bundle key of a path is its built-in path in lower
// case with '/' as '.', e.g. HotUpdate/UI/Login → hotupdate.ui.login; the asset inside a bundle is named by the
// path's file part. Untyped loads fall back to the built-in resource when the bundle lacks the asset; typed
// loads trust the first bundle that loads.

#include "engine/platform/resources.h"

#include <functional>
#include <string>
#include <vector>

namespace garrison {

class HotResources {
public:
    using AssetCallback = std::function<void(Value)>;

    // Told each frame how many built-in asynchronous loads are pending.
    static std::function<void(int)> asyncLoadUpdate;

    static Value Load(const std::string& path);
    static Value Load(const std::string& path, const TypeInfo& type);
    template <class T>
    static AssetRef<T> Load(const std::string& path) {
        return FromValue<AssetRef<T>>(Load(path, TypeOf<AssetRef<T>>()));
    }

    static std::vector<Value> LoadAll(const std::string& path, const TypeInfo& type);
    template <class T>
    static std::vector<AssetRef<T>> LoadAll(const std::string& path) {
        std::vector<AssetRef<T>> out;
        for (const Value& v : LoadAll(path, TypeOf<AssetRef<T>>()))
            out.push_back(FromValue<AssetRef<T>>(v));
        return out;
    }

    // Each calls `callback` once, on the main thread, with the asset or a null value, unless the bundle request
    // it joined is shut (see AssetBundleManager::LoadSwitch), which answers nobody.
    static void LoadAsync(const std::string& path, AssetCallback callback);
    static void LoadAsync(const std::string& path, const TypeInfo& type, AssetCallback callback);
    template <class T>
    static void LoadAsync(const std::string& path, AssetCallback callback) {
        LoadAsync(path, TypeOf<AssetRef<T>>(), std::move(callback));
    }

    // "HotUpdate/" + path without leading separators, and its bundle key.
    static std::string BuiltInPath(const std::string& path);
    static std::string BundleKey(const std::string& builtInPath);
};

} // namespace garrison
