#include "common/resources/asset_bundle_manager.h"

#include "common/resources/aes_crypto.h"
#include "common/resources/hot_data_context.h"
#include "common/resources/hot_www.h"
#include "engine/content/template.h"
#include "engine/log.h"
#include "engine/platform/asset_bundle.h"
#include "engine/reflect.h"
#include "engine/routine.h"
#include "engine/scene_object.h"
#include "engine/world.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace garrison {

Handle<AssetBundleManager> AssetBundleManager::m_s_instance;

namespace {

constexpr const char* kManifestFile = "Assetbundles/Assetbundles";
constexpr const char* kManifestAsset = "AssetBundleManifest";

std::string FilePart(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Call(const AssetBundleManager& owner, const AssetBundleManager::BundleCallback& callback,
          const AssetBundleManager::Bundle& bundle) {
    if (callback) World::Get().Guard(&owner, "bundle load callback", [&] { callback(bundle); });
}

bool Found(const Value& v) {
    return !v.IsVoid() && !v.IsNull();
}

} // namespace

Value TemplateComponent(const Value& asset, const TypeInfo& type) {
    static Handle<SceneObject> holder;
    static std::map<std::shared_ptr<Template>, Handle<SceneObject>> prototypes;
    if (!Found(asset)) return Value::Null(type);
    Value converted = Resources::Convert(asset, TypeOf<std::shared_ptr<Template>>());
    auto templ = Found(converted) ? FromValue<std::shared_ptr<Template>>(converted) : nullptr;
    if (!templ) return Value::Null(type);
    if (!holder) {
        holder = SceneObject::Create("TemplatePrototypes");
        holder->SetActive(false);
        DontDestroyOnLoad(*holder);
        prototypes.clear();
    }
    Handle<SceneObject>& prototype = prototypes[templ];
    if (!prototype) prototype = Instantiate(*templ, &holder->transform());
    Handle<Component> component = prototype->GetComponent(type);
    return component ? Value::OfObject(component.Get()) : Value::Null(type);
}

Handle<AssetBundleManager> AssetBundleManager::Instance() {
    if (!m_s_instance) {
        Handle<SceneObject> object = SceneObject::Create("AssetBundleManager");
        DontDestroyOnLoad(*object);
        m_s_instance = object->AddComponent<AssetBundleManager>();
    }
    return m_s_instance;
}

void AssetBundleManager::Awake() {
    if (!m_s_instance) m_s_instance = HandleOf(this);
    // A manifest read from an older list must not describe the bundles of a newer one.
    static const bool forgetsWithIndex = [] {
        HotDataContext::OnDropped([] {
            if (m_s_instance) m_s_instance->m_AssetBundleManifest.reset();
        });
        return true;
    }();
    (void)forgetsWithIndex;
}

void AssetBundleManager::OnDestroy() {
    if (m_s_instance && m_s_instance.Get() == this) m_s_instance = {};
}

// ---- file paths and dependencies

std::string AssetBundleManager::AbNameConvertToFilePath(const std::string& abName) {
    const char* folder = abName.rfind(HotDataContext::resourcesAbName, 0) == 0 ? HotDataContext::ResourcesDirector
                         : abName.find(HotDataContext::sceneExten) != std::string::npos
                             ? HotDataContext::ScenesDirector
                             : HotDataContext::OhtersDirector;
    return fmt::format("{}/{}/{}", HotDataContext::Assetbundles, folder, abName);
}

bool AssetBundleManager::ReadManifest() {
    if (m_AssetBundleManifest) return true;
    auto bytes = LoadByte(kManifestFile);
    if (!bytes) return false;
    Bundle bundle = AssetBundle::LoadFromMemory(std::move(*bytes), kManifestFile);
    if (!bundle) return false;
    m_AssetBundleManifest = bundle->LoadAsset<AssetBundleManifest>(kManifestAsset);
    bundle->Unload(false);
    if (!m_AssetBundleManifest) Log::Error("{} holds no {}", kManifestFile, kManifestAsset);
    return m_AssetBundleManifest != nullptr;
}

std::vector<std::string> AssetBundleManager::GetRelyListAtAbName(const std::string& abName) {
    if (!ReadManifest()) return {};
    return m_AssetBundleManifest->GetAllDependencies(abName);
}

void AssetBundleManager::DepthRely(const std::string& abName, std::vector<std::string>& relyList) {
    relyList.push_back(AbNameConvertToFilePath(abName));
    for (const std::string& dependency : GetRelyListAtAbName(abName)) {
        if (std::find(relyList.begin(), relyList.end(), AbNameConvertToFilePath(dependency)) == relyList.end())
            DepthRely(dependency, relyList);
    }
}

// Empty when the manifest cannot be read: without it no bundle's dependencies are known.
std::vector<std::string> AssetBundleManager::CollectFiles(const std::string& fileName) {
    std::vector<std::string> files;
    if (!ReadManifest()) return files;
    DepthRely(FilePart(fileName), files);
    // Callers name the file by its list entry; make sure the requested file is the one the list starts with.
    if (!files.empty()) files.front() = fileName;
    return files;
}

// ---- bytes

std::optional<std::vector<uint8_t>> AssetBundleManager::BytesFromVersionData(LevelVersionData& entry) {
    std::string folder = HotDataContext::FileReadPath();
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    auto path = HotDataContext::JoinInside(folder, HotDataContext::TrimSeparators(entry.RealName()));
    if (!path) {
        Log::Error("hot file \"{}\" (md5 \"{}\") leaves the hot folder", entry.name, entry.md5);
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        Log::Error("hot file cannot be read: {}", *path);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!entry.IsUseEncryption) return bytes;
    try {
        return HotDataContext::DecryptBytes(bytes);
    } catch (const CryptoError& e) {
        Log::Error("hot file {} does not decrypt: {}", entry.name, e.what());
        return std::nullopt;
    }
}

std::optional<std::vector<uint8_t>> AssetBundleManager::LoadByte(const std::string& relativeFilePath) {
    auto& list = HotDataContext::Instance()->LevelVersionDic();
    auto found = list.find(relativeFilePath);
    if (found == list.end()) {
        Log::Error("版本数据信息无法找到:{}", relativeFilePath);
        return std::nullopt;
    }
    return BytesFromVersionData(*found->second);
}

// ---- synchronous loads

AssetBundleManager::Bundle AssetBundleManager::Load(const std::string& fileName) {
    std::vector<std::string> files = CollectFiles(fileName);
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        if (cacheAbDic.contains(*file)) continue;
        auto bytes = LoadByte(*file);
        cacheAbDic[*file] = bytes ? AssetBundle::LoadFromMemory(std::move(*bytes), *file) : nullptr;
    }
    auto cached = cacheAbDic.find(fileName);
    return cached == cacheAbDic.end() ? nullptr : cached->second;
}

// ---- asynchronous loads

std::shared_ptr<AssetBundleManager::LoadSwitch> AssetBundleManager::Load(const std::string& fileName,
                                                                         BundleCallback handle) {
    std::vector<std::string> files = CollectFiles(fileName);
    auto& loadSwitch = dicLoadSwitch[fileName];
    if (!loadSwitch) loadSwitch = std::make_shared<LoadSwitch>();
    std::shared_ptr<LoadSwitch> result = loadSwitch;

    auto waiting = downTempDic.find(fileName);
    if (waiting != downTempDic.end()) {
        waiting->second.push_back(std::move(handle));
        return result;
    }
    downTempDic[fileName].push_back(std::move(handle));
    if (files.empty()) {
        // No manifest: the bundle cannot be loaded with its dependencies.
        dicLoadSwitch.erase(fileName);
        Answer(fileName, nullptr);
        return result;
    }
    StartRoutine(LoadRoutine(std::move(files), result));
    return result;
}

// Hands `bundle` to everybody waiting for `file`; callbacks may start new requests for it.
void AssetBundleManager::Answer(const std::string& file, const Bundle& bundle) {
    auto waiting = downTempDic.find(file);
    if (waiting == downTempDic.end()) return;
    std::vector<BundleCallback> callers = std::move(waiting->second);
    downTempDic.erase(waiting);
    for (const auto& callback : callers)
        Call(*this, callback, bundle);
}

Routine AssetBundleManager::LoadRoutine(std::vector<std::string> files, std::shared_ptr<LoadSwitch> loadSwitch) {
    const std::string requested = files.front();
    Handle<AssetBundleManager> self = HandleOf(this);
    auto forgetSwitch = [self, requested, loadSwitch] {
        if (!self) return;
        auto stored = self->dicLoadSwitch.find(requested);
        if (stored != self->dicLoadSwitch.end() && stored->second == loadSwitch) self->dicLoadSwitch.erase(stored);
    };

    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        if (auto cached = cacheAbDic.find(*file); cached != cacheAbDic.end()) {
            if (*file == requested) Answer(*file, cached->second);
            continue;
        }
        auto www = std::make_shared<HotWWW>(*file);
        co_await WaitFor(www);
        if (!self) co_return;
        if (loadSwitch->Shut()) {
            // Callers waiting now belong to a newer request for the file (made after a Clear): leave them.
            auto stored = dicLoadSwitch.find(requested);
            if (stored == dicLoadSwitch.end() || stored->second == loadSwitch) downTempDic.erase(requested);
            www->Dispose();
            forgetSwitch();
            co_return;
        }
        Bundle bundle;
        std::string error = www->error();
        if (error.empty()) {
            try {
                bundle = www->assetBundle();
                if (!bundle) error = "not a bundle";
            } catch (const CryptoError& e) {
                error = e.what();
            }
        }
        www->Dispose();
        if (bundle) {
            // Another request may have cached this file meanwhile; keep the first so nobody holds two copies.
            auto [cached, inserted] = cacheAbDic.try_emplace(*file, bundle);
            if (!inserted) {
                if (cached->second)
                    bundle->Unload(false);
                else
                    cached->second = bundle;
            }
            Answer(*file, cached->second);
        } else {
            Log::Error("{} 热加载失败:{}", *file, error);
            Answer(*file, nullptr);
        }
    }
    forgetSwitch();
}

// ---- built-in asynchronous loads

void AssetBundleManager::AddResourcesAsynLoadEvent(std::shared_ptr<ResourceRequest> request, AssetCallback callback,
                                                   CountCallback listener) {
    m_ResourceRequest.emplace_back(std::move(request), std::move(callback));
    asyncLoadUpdate = std::move(listener);
}

void AssetBundleManager::Update() {
    if (!m_ResourceRequest.empty()) {
        // Loads started by the callbacks join the list and are answered in a later frame.
        size_t pending = m_ResourceRequest.size();
        tempDelList.clear();
        for (size_t i = 0; i < pending && i < m_ResourceRequest.size(); ++i) {
            auto [request, callback] = m_ResourceRequest[i];
            if (!request->isDone()) continue;
            tempDelList.push_back(request);
            if (callback) World::Get().Guard(this, "resource load callback", [&] { callback(request->asset()); });
        }
        std::erase_if(m_ResourceRequest, [&](const auto& entry) {
            return std::find(tempDelList.begin(), tempDelList.end(), entry.first) != tempDelList.end();
        });
        tempDelList.clear();
    }
    if (asyncLoadUpdate) {
        int pending = static_cast<int>(m_ResourceRequest.size());
        World::Get().Guard(this, "pending load listener", [&] { asyncLoadUpdate(pending); });
    }
}

// ---- assets of a bundle

Value AssetBundleManager::GetAbObject(const Bundle& bundle, const std::string& name, const TypeInfo& type) {
    if (!bundle) return Value::Null(type);
    Value asset = bundle->LoadAsset(name, type);
    if (Found(asset)) return asset;
    return TemplateComponent(bundle->LoadAsset(name, TypeOf<std::shared_ptr<Template>>()), type);
}

std::vector<Value> AssetBundleManager::GetAbObjectAll(const Bundle& bundle, const TypeInfo& type) {
    if (!bundle) return {};
    std::vector<Value> assets = bundle->LoadAllAssets(type);
    if (!assets.empty()) return assets;
    for (const Value& templ : bundle->LoadAllAssets(TypeOf<std::shared_ptr<Template>>())) {
        Value component = TemplateComponent(templ, type);
        if (Found(component)) assets.push_back(component);
    }
    return assets;
}

// ---- dropping bundles

void AssetBundleManager::Clear(const std::string& abName) {
    std::string key = abName.find('/') == std::string::npos ? AbNameConvertToFilePath(abName) : abName;
    if (auto cached = cacheAbDic.find(key); cached != cacheAbDic.end()) {
        if (cached->second) cached->second->Unload(false);
        cacheAbDic.erase(cached);
    } else {
        Answer(key, nullptr);
    }
    if (auto stored = dicLoadSwitch.find(key); stored != dicLoadSwitch.end()) {
        stored->second->Off();
        dicLoadSwitch.erase(stored);
    }
}

void AssetBundleManager::Clears() {
    for (auto& [path, bundle] : cacheAbDic)
        if (bundle) bundle->Unload(false);
    cacheAbDic.clear();
    auto waiting = std::move(downTempDic);
    downTempDic.clear();
    for (auto& [path, callers] : waiting)
        for (const auto& callback : callers)
            Call(*this, callback, nullptr);
    for (auto& [path, loadSwitch] : dicLoadSwitch)
        loadSwitch->Off();
    dicLoadSwitch.clear();
}

GARRISON_REFLECT(AssetBundleManager::LoadSwitch) {
    r.Field("m_shut", &AssetBundleManager::LoadSwitch::m_shut);
    r.Method("Off", &AssetBundleManager::LoadSwitch::Off);
    r.Property("Shut", [](AssetBundleManager::LoadSwitch& s) { return s.Shut(); });
}

GARRISON_REFLECT(AssetBundleManager) {
    r.Base<Behaviour>();
    r.StaticProperty("Instance", [] { return AssetBundleManager::Instance(); });
    r.Method("Load", [](AssetBundleManager& m, std::string fileName) { return m.Load(fileName); });
    r.Method("Load",
             [](AssetBundleManager& m, std::string fileName, std::function<void(AssetBundleManager::Bundle)> handle) {
                 return m.Load(fileName, std::move(handle));
             });
    r.Method("GetRelyListAtAbName", &AssetBundleManager::GetRelyListAtAbName);
    r.Static("AbNameConvertToFilePath", &AssetBundleManager::AbNameConvertToFilePath);
    r.Method("LoadByte", [](AssetBundleManager& m, std::string path) {
        auto bytes = m.LoadByte(path);
        return bytes ? *bytes : std::vector<uint8_t>{};
    });
    r.Static("BytesFromVersionData", [](std::shared_ptr<LevelVersionData> entry) {
        auto bytes = entry ? AssetBundleManager::BytesFromVersionData(*entry) : std::nullopt;
        return bytes ? *bytes : std::vector<uint8_t>{};
    });
    r.Static("GetAbObject", [](AssetBundleManager::Bundle bundle, std::string name, std::string type) {
        const TypeInfo* info = TypeInfo::Find(type);
        return info ? AssetBundleManager::GetAbObject(bundle, name, *info) : Value();
    });
    r.Static("GetAbObjectAll", [](AssetBundleManager::Bundle bundle, std::string type) {
        const TypeInfo* info = TypeInfo::Find(type);
        return info ? AssetBundleManager::GetAbObjectAll(bundle, *info) : std::vector<Value>{};
    });
    r.Method("Clear", &AssetBundleManager::Clear);
    r.Method("Clears", &AssetBundleManager::Clears);
}

} // namespace garrison
