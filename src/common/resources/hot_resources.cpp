/*
 * Loads assets by path, preferring hot-updated bundles over the assets built into the application.
 * Each request is first turned into a built-in path, whose dotted lower-case form is the key into
 * the HotDataContext indexes. Entries found there are loaded through AssetBundleManager; when hot
 * update is off or the key is not listed, Resources serves the request. The synchronous, folder
 * and asynchronous loaders share these steps but differ in how many bundles they ask and in what
 * they do on a miss.
 */
#include "common/resources/hot_resources.h"

#include "common/hot_asset_source.h"
#include "common/resources/asset_bundle_manager.h"
#include "common/resources/hot_data_context.h"
#include "engine/content/template.h"
#include "engine/log.h"
#include "engine/platform/asset_bundle.h"
#include "engine/reflect.h"
#include "engine/world.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace garrison {

// Handed over with each built-in asynchronous load; the bundle branches of LoadAsync() do not pass
// it on.
std::function<void(int)> HotResources::asyncLoadUpdate;

namespace {
// The framework below this layer loads its tables through the hot-first loader once this library is linked.
const bool kInstalledAsHotSource = [] {
    HotAssetSource::Install([](const std::string& path) { return HotResources::Load(path); });
    return true;
}();
} // namespace

namespace {

// A miss has two forms, a void Value and a typed null, and both must be tested.
bool Found(const Value& v) {
    return !v.IsVoid() && !v.IsNull();
}

std::string FilePart(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A bundle's file path is its list entry's name without leading separators.
std::string BundleFile(const VersionEntry& entry) {
    size_t first = entry->name.find_first_not_of("/\\");
    return first == std::string::npos ? std::string() : entry->name.substr(first);
}

std::vector<VersionEntry> BundlesFor(const std::string& builtInPath) {
    // Tested before Instance() so that a run without hot update does not build the index here. The
    // empty result sends callers to the built-in assets.
    if (!HotDataContext::IsHotUpdate) return {};
    return HotDataContext::Instance()->ResouscesAbPrefixContains(HotResources::BundleKey(builtInPath));
}

// A built-in asset of `type`, or the component of that type on the built-in template of that path.
Value BuiltIn(const std::string& builtInPath, const TypeInfo& type) {
    Value asset = Resources::Load(builtInPath, type);
    if (Found(asset)) return asset;
    Value component = TemplateComponent(Resources::Load(builtInPath, TypeOf<std::shared_ptr<Template>>()), type);
    // When both lookups miss, the result of the first one is returned.
    return Found(component) ? component : asset;
}

void Deliver(const HotResources::AssetCallback& callback, const Value& asset) {
    // An empty callback is allowed: the load still happens and its result is dropped.
    if (callback) World::Get().Guard(nullptr, "asset load callback", [&] { callback(asset); });
}

void LoadBuiltInAsync(const std::string& builtInPath, const TypeInfo* type, HotResources::AssetCallback callback) {
    AssetBundleManager::Instance()->AddResourcesAsynLoadEvent(Resources::LoadAsync(builtInPath, type),
                                                              std::move(callback), HotResources::asyncLoadUpdate);
}

} // namespace

// "/icons/hero" becomes "HotUpdate/icons/hero". Only leading separators are removed; a backslash
// further in stays and will not become a dot in BundleKey().
std::string HotResources::BuiltInPath(const std::string& path) {
    size_t first = path.find_first_not_of("/\\");
    return std::string(HotDataContext::HotDirector) + "/" + (first == std::string::npos ? "" : path.substr(first));
}

// Must produce the same form as the keys built by HotDataContext: "HotUpdate/icons/hero" becomes
// "hotupdate.icons.hero".
std::string HotResources::BundleKey(const std::string& builtInPath) {
    std::string key = builtInPath;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return c == '/' ? '.' : std::tolower(c); });
    return key;
}

Value HotResources::Load(const std::string& path) {
    const std::string builtIn = BuiltInPath(path);
    std::vector<VersionEntry> bundles = BundlesFor(builtIn);
    if (!bundles.empty()) {
        // Only the first listed bundle is asked. If it does not load or lacks the asset, the
        // built-in copy is tried.
        if (auto bundle = AssetBundleManager::Instance()->Load(BundleFile(bundles.front())))
            if (Value asset = bundle->LoadAsset(FilePart(builtIn)); Found(asset)) return asset;
    }
    return Resources::Load(builtIn);
}

Value HotResources::Load(const std::string& path, const TypeInfo& type) {
    const std::string builtIn = BuiltInPath(path);
    for (const VersionEntry& entry : BundlesFor(builtIn)) {
        // A bundle that fails to load is passed over for the next one. The first that loads
        // settles the answer, even when it lacks the object; the built-in copy is used only if
        // none loads.
        if (auto bundle = AssetBundleManager::Instance()->Load(BundleFile(entry)))
            return AssetBundleManager::GetAbObject(bundle, FilePart(builtIn), type);
    }
    return BuiltIn(builtIn, type);
}

std::vector<Value> HotResources::LoadAll(const std::string& path, const TypeInfo& type) {
    std::string builtIn = BuiltInPath(path);
    // Folder keys have no trailing dot, so "HotUpdate/icons/" must lose its slash to match
    // "hotupdate.icons". An empty path ends up as "HotUpdate".
    while (builtIn.size() > 1 && builtIn.back() == '/')
        builtIn.pop_back();
    if (HotDataContext::IsHotUpdate) {
        // The match is on the exact folder, so bundles filed under "hotupdate.icons.small" are not
        // part of "hotupdate.icons". Once the folder is listed its bundles alone supply the
        // result, even an empty one.
        if (const auto* bundles = HotDataContext::Instance()->ResourcesDirectorData(BundleKey(builtIn))) {
            std::vector<Value> assets;
            for (const VersionEntry& entry : *bundles) {
                auto found =
                    AssetBundleManager::GetAbObjectAll(AssetBundleManager::Instance()->Load(BundleFile(entry)), type);
                assets.insert(assets.end(), found.begin(), found.end());
            }
            return assets;
        }
    }
    std::vector<Value> assets = Resources::LoadAll(builtIn, type);
    if (!assets.empty()) return assets;
    // Templates are searched only when no asset of the type itself was found, as in BuiltIn().
    for (const Value& templ : Resources::LoadAll(builtIn, TypeOf<std::shared_ptr<Template>>()))
        if (Value component = TemplateComponent(templ, type); Found(component)) assets.push_back(component);
    return assets;
}

// The answer does not shut the request's switch. Every caller merged into the request has been answered by
// then, so shutting could only cancel a caller who asks for the same file afterwards and is handed that switch.
void HotResources::LoadAsync(const std::string& path, AssetCallback callback) {
    const std::string builtIn = BuiltInPath(path);
    std::vector<VersionEntry> bundles = BundlesFor(builtIn);
    if (bundles.empty()) return LoadBuiltInAsync(builtIn, nullptr, std::move(callback));

    std::string name = FilePart(builtIn);
    // Name and callback are captured by value because the answer may come after this function has
    // returned. A failed bundle or a missing asset delivers a void Value; this branch does not
    // turn to the built-in copy.
    AssetBundleManager::Instance()->Load(BundleFile(bundles.front()),
                                         [name, callback](AssetBundleManager::Bundle bundle) {
                                             Value asset = bundle ? bundle->LoadAsset(name) : Value();
                                             Deliver(callback, Found(asset) ? asset : Value());
                                         });
}

// Each bundle of the key is asked in turn; the first that holds the object answers. Requests are not shut when
// one answers: other callers may be merged into them and are owed their own answers.
void HotResources::LoadAsync(const std::string& path, const TypeInfo& type, AssetCallback callback) {
    const std::string builtIn = BuiltInPath(path);
    std::vector<VersionEntry> bundles = BundlesFor(builtIn);
    if (bundles.empty()) return LoadBuiltInAsync(builtIn, &type, std::move(callback));

    // Shared by the callbacks of all requests, so that the caller gets one answer however many
    // bundles reply. With three bundles, two misses and a hit deliver the hit; three misses bring
    // `misses` to `total` and deliver a typed null.
    struct State {
        bool delivered = false;
        size_t misses = 0;
        size_t total = 0;
    };
    auto state = std::make_shared<State>();
    // Set before the first request, since a reply may arrive during the Load() call itself.
    state->total = bundles.size();
    // Kept as a pointer, so the type description must outlive the requests.
    const TypeInfo* wanted = &type;
    std::string name = FilePart(builtIn);
    for (const VersionEntry& entry : bundles) {
        // Skips the remaining bundles when an earlier request was answered on the spot.
        if (state->delivered) break;
        AssetBundleManager::Instance()->Load(BundleFile(entry),
                                             [state, wanted, name, callback](AssetBundleManager::Bundle bundle) {
                                                 if (state->delivered) return;
                                                 Value asset = AssetBundleManager::GetAbObject(bundle, name, *wanted);
                                                 if (Found(asset)) {
                                                     // Marked before the callback runs, so a reply that
                                                     // arrives during it cannot deliver a second time.
                                                     state->delivered = true;
                                                     Deliver(callback, asset);
                                                 } else if (++state->misses == state->total) {
                                                     state->delivered = true;
                                                     Deliver(callback, Value::Null(*wanted));
                                                 }
                                             });
    }
}

GARRISON_REFLECT(HotResources) {
    r.StaticField("asyncLoadUpdate", &HotResources::asyncLoadUpdate);
    r.Static("Load", [](std::string path) { return HotResources::Load(path); });
    // Scripts name the type as a string, which AssetTypeNamed() resolves; overloads of the same
    // name differ in their number of arguments.
    r.Static("Load", [](std::string path, std::string type) { return HotResources::Load(path, AssetTypeNamed(type)); });
    r.Static("LoadAll",
             [](std::string path, std::string type) { return HotResources::LoadAll(path, AssetTypeNamed(type)); });
    r.Static("LoadAsync", [](std::string path, std::function<void(Value)> callback) {
        HotResources::LoadAsync(path, std::move(callback));
    });
    r.Static("LoadAsync", [](std::string path, std::string type, std::function<void(Value)> callback) {
        HotResources::LoadAsync(path, AssetTypeNamed(type), std::move(callback));
    });
    r.Static("BuiltInPath", &HotResources::BuiltInPath);
    r.Static("BundleKey", &HotResources::BundleKey);
}

} // namespace garrison
