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
#include <stdexcept>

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

// Prototypes are keyed by their template without owning it: a template goes when its bundle is unloaded and
// nobody else holds it, and its prototype follows at the next release of unused assets. Until then components
// already handed out stay alive, as assets taken from an unloaded bundle do.
struct Prototypes {
    Handle<SceneObject> holder;
    std::map<std::weak_ptr<Template>, Handle<SceneObject>, std::owner_less<>> byTemplate;
};

Prototypes& ThePrototypes() {
    static Prototypes prototypes;
    return prototypes;
}

Handle<SceneObject> PrototypeOf(const std::shared_ptr<Template>& templ) {
    Prototypes& all = ThePrototypes();
    if (!all.holder) {
        // A scene load or a world reset took the old holder with every prototype on it.
        all.holder = SceneObject::Create("TemplatePrototypes");
        all.holder->SetActive(false);
        DontDestroyOnLoad(*all.holder);
        all.byTemplate.clear();
    }
    Handle<SceneObject>& prototype = all.byTemplate[templ];
    if (!prototype) prototype = Instantiate(*templ, &all.holder->transform());
    return prototype;
}

} // namespace

Value TemplateComponent(const Value& asset, const TypeInfo& type) {
    if (!Found(asset)) return Value::Null(type);
    Value converted = Resources::Convert(asset, TypeOf<std::shared_ptr<Template>>());
    auto templ = Found(converted) ? FromValue<std::shared_ptr<Template>>(converted) : nullptr;
    if (!templ) return Value::Null(type);
    Handle<Component> component = PrototypeOf(templ)->GetComponent(type);
    return component ? Value::OfObject(component.Get()) : Value::Null(type);
}

size_t ReleaseUnusedTemplatePrototypes() {
    size_t released = 0;
    auto& byTemplate = ThePrototypes().byTemplate;
    for (auto entry = byTemplate.begin(); entry != byTemplate.end();) {
        if (!entry->first.expired()) {
            ++entry;
            continue;
        }
        if (entry->second) DestroyImmediate(entry->second.Get());
        entry = byTemplate.erase(entry);
        ++released;
    }
    return released;
}

const TypeInfo& AssetTypeNamed(const std::string& name) {
    const TypeInfo* type = TypeInfo::Find(name);
    if (!type) throw std::invalid_argument("unknown type: " + name);
    return *type;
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
    auto stored = HotDataContext::StoredName(entry.RealName());
    if (!stored) {
        Log::Error("hot file \"{}\" (md5 \"{}\") leaves the hot folder", entry.name, entry.md5);
        return std::nullopt;
    }
    const std::string path = HotDataContext::FileReadPath() + *stored;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("hot file cannot be read: {}", path);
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
    auto found = list.find(HotDataContext::TrimSeparators(relativeFilePath));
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

// Ends a request however its routine ends: the switch goes, and when the routine did not finish its walk (shut,
// or cut short with its owner's routines) the callers still waiting for the requested file are forgotten
// unless they belong to a newer request for it (made after a Clear). Otherwise every later caller of the file
// would join a request that nobody carries on.
struct AssetBundleManager::RequestEnd {
    Handle<AssetBundleManager> self;
    std::string requested;
    std::shared_ptr<LoadSwitch> loadSwitch;
    bool walked = false;

    ~RequestEnd() {
        if (!self) return;
        auto stored = self->dicLoadSwitch.find(requested);
        bool ours = stored == self->dicLoadSwitch.end() || stored->second == loadSwitch;
        if (!walked && ours) self->downTempDic.erase(requested);
        if (stored != self->dicLoadSwitch.end() && stored->second == loadSwitch) self->dicLoadSwitch.erase(stored);
    }
};

// The bundle a finished request gives, or why there is none. Reading the results can throw (an encrypted file
// that does not decrypt); that is this file's failure, not the routine's.
AssetBundleManager::Bundle AssetBundleManager::BundleOf(HotWWW& www, std::string& error) {
    error = www.error();
    if (!error.empty()) return nullptr;
    try {
        Bundle bundle = www.assetBundle();
        if (!bundle) error = "not a bundle";
        return bundle;
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

// Caches a downloaded file and answers its callers; a failure is logged and answered with null.
void AssetBundleManager::Settle(const std::string& file, const Bundle& bundle, const std::string& error) {
    if (!bundle) {
        Log::Error("{} 热加载失败:{}", file, error);
        Answer(file, nullptr);
        return;
    }
    // Another request may have cached this file meanwhile; keep the first so nobody holds two copies.
    auto [cached, inserted] = cacheAbDic.try_emplace(file, bundle);
    if (!inserted) {
        if (cached->second)
            bundle->Unload(false);
        else
            cached->second = bundle;
    }
    Answer(file, cached->second);
}

Routine AssetBundleManager::LoadRoutine(std::vector<std::string> files, std::shared_ptr<LoadSwitch> loadSwitch) {
    RequestEnd end{HandleOf(this), files.front(), loadSwitch};
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        if (auto cached = cacheAbDic.find(*file); cached != cacheAbDic.end()) {
            if (*file == end.requested) Answer(*file, cached->second);
            continue;
        }
        std::shared_ptr<HotWWW> www;
        std::string error;
        try {
            // Mapping the path reads the hot-file index, which throws when the list is malformed.
            www = std::make_shared<HotWWW>(*file);
        } catch (const std::exception& e) {
            error = e.what();
        }
        Bundle bundle;
        if (www) {
            co_await WaitFor(www);
            if (!end.self || loadSwitch->Shut()) {
                www->Dispose();
                co_return;
            }
            bundle = BundleOf(*www, error);
            www->Dispose();
        }
        Settle(*file, bundle, error);
    }
    end.walked = true;
}

// ---- built-in asynchronous loads

void AssetBundleManager::AddResourcesAsynLoadEvent(std::shared_ptr<ResourceRequest> request, AssetCallback callback,
                                                   CountCallback listener) {
    m_ResourceRequest.emplace(std::move(request), std::move(callback));
    asyncLoadUpdate = std::move(listener);
}

void AssetBundleManager::Update() {
    if (!m_ResourceRequest.empty()) AnswerFinishedRequests();
    if (asyncLoadUpdate) {
        int pending = static_cast<int>(m_ResourceRequest.size());
        World::Get().Guard(this, "pending load listener", [&] { asyncLoadUpdate(pending); });
    }
}

// Loads started by the callbacks join the list and are answered in a later frame.
void AssetBundleManager::AnswerFinishedRequests() {
    size_t pending = m_ResourceRequest.size();
    tempDelList.clear();
    for (size_t i = 0; i < pending && i < m_ResourceRequest.size(); ++i) {
        auto [request, callback] = *(m_ResourceRequest.begin() + static_cast<std::ptrdiff_t>(i));
        if (!request->isDone()) continue;
        tempDelList.push_back(request);
        if (callback) World::Get().Guard(this, "resource load callback", [&] { callback(request->asset()); });
    }
    for (const auto& request : tempDelList)
        m_ResourceRequest.erase(request);
    tempDelList.clear();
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

// In both, switches are shut and forgotten before anybody is answered: an answer may ask for the same file
// again, and that new request must not be shut with the old one.
void AssetBundleManager::Clear(const std::string& abName) {
    std::string key = abName.find('/') == std::string::npos ? AbNameConvertToFilePath(abName) : abName;
    if (auto stored = dicLoadSwitch.find(key); stored != dicLoadSwitch.end()) {
        stored->second->Off();
        dicLoadSwitch.erase(stored);
    }
    if (auto cached = cacheAbDic.find(key); cached != cacheAbDic.end()) {
        if (cached->second) cached->second->Unload(false);
        cacheAbDic.erase(cached);
    } else {
        Answer(key, nullptr);
    }
}

void AssetBundleManager::Clears() {
    for (auto& [path, bundle] : cacheAbDic)
        if (bundle) bundle->Unload(false);
    cacheAbDic.clear();
    for (auto& [path, loadSwitch] : dicLoadSwitch)
        loadSwitch->Off();
    dicLoadSwitch.clear();
    auto waiting = std::move(downTempDic);
    downTempDic.clear();
    for (auto& [path, callers] : waiting)
        for (const auto& callback : callers)
            Call(*this, callback, nullptr);
}

GARRISON_REFLECT(AssetBundleManager::LoadSwitch) {
    r.Field("m_shut", &AssetBundleManager::LoadSwitch::m_shut);
    r.Method("Off", &AssetBundleManager::LoadSwitch::Off);
    r.Property("Shut", [](AssetBundleManager::LoadSwitch& s) { return s.Shut(); });
}

namespace {
// Byte arrays reached by name are null, not empty, when there is nothing to read; the methods that give them
// declare the array type as their result.
Value BytesOrNull(const std::optional<std::vector<uint8_t>>& bytes) {
    return bytes ? ToValue(*bytes) : Value::Null(TypeOf<std::vector<uint8_t>>());
}
} // namespace

GARRISON_REFLECT(AssetBundleManager) {
    r.Base<Behaviour>();
    r.StaticProperty("Instance", [] { return AssetBundleManager::Instance(); });
    r.Field("m_AssetBundleManifest", &AssetBundleManager::m_AssetBundleManifest).NotStored();
    r.Field("cacheAbDic", &AssetBundleManager::cacheAbDic).NotStored();
    r.Field("downTempDic", &AssetBundleManager::downTempDic).NotStored();
    r.Field("dicLoadSwitch", &AssetBundleManager::dicLoadSwitch).NotStored();
    r.Field("m_ResourceRequest", &AssetBundleManager::m_ResourceRequest).NotStored();
    r.Field("tempDelList", &AssetBundleManager::tempDelList).NotStored();
    r.Field("asyncLoadUpdate", &AssetBundleManager::asyncLoadUpdate).NotStored();
    r.Method("Load", [](AssetBundleManager& m, std::string fileName) { return m.Load(fileName); });
    r.Method("Load",
             [](AssetBundleManager& m, std::string fileName, std::function<void(AssetBundleManager::Bundle)> handle) {
                 return m.Load(fileName, std::move(handle));
             });
    r.Method("GetRelyListAtAbName", &AssetBundleManager::GetRelyListAtAbName);
    r.Method("DepthRely", &AssetBundleManager::DepthRely);
    r.Static("AbNameConvertToFilePath", &AssetBundleManager::AbNameConvertToFilePath);
    r.Method("LoadByte", [](AssetBundleManager& m, std::string path) { return BytesOrNull(m.LoadByte(path)); }).result =
        &TypeOf<std::vector<uint8_t>>();
    r.Static("BytesFromVersionData", [](std::shared_ptr<LevelVersionData> entry) {
         return BytesOrNull(entry ? AssetBundleManager::BytesFromVersionData(*entry) : std::nullopt);
     }).result = &TypeOf<std::vector<uint8_t>>();
    r.Method("AddResourcesAsynLoadEvent", &AssetBundleManager::AddResourcesAsynLoadEvent);
    r.Static("GetAbObject", [](AssetBundleManager::Bundle bundle, std::string name, std::string type) {
        return AssetBundleManager::GetAbObject(bundle, name, AssetTypeNamed(type));
    });
    r.Static("GetAbObjectAll", [](AssetBundleManager::Bundle bundle, std::string type) {
        return AssetBundleManager::GetAbObjectAll(bundle, AssetTypeNamed(type));
    });
    r.Method("Clear", &AssetBundleManager::Clear);
    r.Method("Clears", &AssetBundleManager::Clears);
}

} // namespace garrison
