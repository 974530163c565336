/*
 * Opens zip archives held in memory and turns their entries into engine values on demand through
 * the loaders of Resources. A load call matches a name against the entry list, reads and decodes
 * the entry, and keeps the result in the bundle's cache for the next call. A process-wide list of
 * weak pointers lets scene loading and content references search the open bundles. Unload closes
 * the archive for good, after which the load methods give null or empty results. The manifest half
 * parses a JSON list of bundles and answers questions about their dependencies; it works on names
 * alone and opens no bundle.
 */
#include "engine/platform/asset_bundle.h"

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/scene_object.h"

#include <nlohmann/json.hpp>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>

namespace garrison {

namespace {

// The parameter is unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// "UI/login_prefab.template.json" gives "login_prefab.template.json"; an entry without a slash is
// returned whole.
std::string FilePart(const std::string& entry) {
    size_t slash = entry.rfind('/');
    return slash == std::string::npos ? entry : entry.substr(slash + 1);
}

// Weak pointers, so the list does not keep a bundle alive: one whose last owner lets go disappears
// without Unload, and its expired pointer is removed later. The order is the order of loading,
// which LoadFromLoadedBundles relies on.
std::vector<std::weak_ptr<AssetBundle>>& Loaded() {
    static auto* bundles = new std::vector<std::weak_ptr<AssetBundle>>();
    return *bundles;
}

} // namespace

// Owns the zip handle together with the bytes under it. The destructor body runs before the
// members are destroyed, so the handle is closed while the bytes still exist; zip_discard closes
// without writing anything back.
struct AssetBundle::Archive {
    std::vector<uint8_t> bytes; // the zip reads from these; they must outlive it
    zip_t* zip = nullptr;
    ~Archive() {
        if (zip) zip_discard(zip);
    }
};

// Scenes of loaded bundles, found by name like the scenes of the content folder.
struct BundleScenes {
    // Takes the first match in the earliest loaded bundle, comparing only the file part: "Login"
    // finds "Scenes/login.scene.json". An entry that cannot be read is passed over and the search
    // goes on. On success `origin` reads "bundle:entry"; on failure both outputs are left
    // untouched.
    static bool Find(const std::string& name, std::string& json, std::string& origin) {
        std::string wanted = Lower(name) + ".scene.json";
        for (const std::shared_ptr<AssetBundle>& bundle : AssetBundle::GetAllLoadedAssetBundles()) {
            for (const std::string& entry : bundle->entries_) {
                if (Lower(FilePart(entry)) != wanted) continue;
                std::vector<uint8_t> bytes;
                if (!bundle->ReadEntry(entry, bytes)) continue;
                json.assign(bytes.begin(), bytes.end());
                origin = bundle->name_ + ":" + entry;
                return true;
            }
        }
        return false;
    }
};

namespace {
// Runs during static initialisation, so the finder is registered without any call from the
// engine's start-up code.
[[maybe_unused]] const bool kSceneFinder = [] {
    SceneLoader::AddFinder(&BundleScenes::Find);
    return true;
}();
} // namespace

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<uint8_t> bytes, std::string name) {
    if (name.empty()) name = "bundle in memory";
    auto archive = std::make_unique<Archive>();
    // The bytes move into the archive before libzip sees them, since the source created below
    // keeps a pointer to this buffer. The vector must not be resized afterwards.
    archive->bytes = std::move(bytes);
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which stays with the archive.
    zip_source_t* source = zip_source_buffer_create(archive->bytes.data(), archive->bytes.size(), 0, &error);
    if (source != nullptr) {
        archive->zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        // A successful open takes over the source; after a failed one it still belongs to us and
        // must be freed here.
        if (archive->zip == nullptr) zip_source_free(source);
    }
    if (archive->zip == nullptr) {
        Log::Error("asset bundle {} cannot be read: {}", name, zip_error_strerror(&error));
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);

    // The constructor is private, so std::make_shared cannot be used.
    auto bundle = std::shared_ptr<AssetBundle>(new AssetBundle());
    bundle->name_ = std::move(name);
    zip_int64_t count = zip_get_num_entries(archive->zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* entry = zip_get_name(archive->zip, static_cast<zip_uint64_t>(i), 0);
        // Names ending in a slash are folder records with no content, so they do not become
        // assets.
        if (entry == nullptr || *entry == '\0' || entry[std::strlen(entry) - 1] == '/') continue;
        bundle->entries_.emplace_back(entry);
    }
    bundle->archive_ = std::move(archive);
    // Listed only once names and archive are in place, so a search never meets a half-built
    // bundle, and a failed load leaves nothing in the list.
    Loaded().push_back(bundle);
    return bundle;
}

// Reads the whole file into memory, so the file is not needed once this returns. The path becomes
// the bundle's name in logs.
std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("asset bundle {} cannot be opened", path);
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return LoadFromMemory(std::move(bytes), path);
}

AssetBundle::~AssetBundle() = default;

// Returns true only when the entry was read to its end. On false `out` may hold the part read
// before the damage, so callers must not use it.
bool AssetBundle::ReadEntry(const std::string& entry, std::vector<uint8_t>& out) const {
    if (!archive_) return false;
    zip_file_t* file = zip_fopen(archive_->zip, entry.c_str(), 0);
    if (file == nullptr) {
        Log::Error("asset bundle {}: cannot open {}: {}", name_, entry, zip_strerror(archive_->zip));
        return false;
    }
    out.clear();
    // Read until the end rather than trusting the size the directory claims.
    uint8_t chunk[64 * 1024];
    // zip_fread gives the number of bytes read, 0 at the end and a negative value on an error,
    // hence the signed type and the test for exactly 0 after the loop.
    zip_int64_t n;
    while ((n = zip_fread(file, chunk, sizeof chunk)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    bool ok = n == 0;
    if (!ok) Log::Error("asset bundle {}: {} is damaged: {}", name_, entry, zip_file_strerror(file));
    zip_fclose(file);
    return ok;
}

// With no type asked for, an entry that no loader can decode still counts. The answer comes from
// the entry names, which Unload keeps.
bool AssetBundle::Contains(const std::string& assetName) const {
    return FindEntry(assetName, nullptr) != nullptr;
}

// The name may be the full path, the path without extension or the bare file name without
// extension, in any case. The pointer refers into entries_, which does not change after loading.
const std::string* AssetBundle::FindEntry(const std::string& assetName, const TypeInfo* type) const {
    std::string wanted = Lower(assetName);
    const std::string* fallback = nullptr;
    for (const std::string& entry : entries_) {
        std::string lower = Lower(entry);
        bool named = lower == wanted || Lower(Resources::StripExtension(entry)) == wanted ||
                     Lower(Resources::StripExtension(FilePart(entry))) == wanted;
        if (!named) continue;
        if (Resources::CanDecode(entry, type)) return &entry;
        // Without a type, the first entry that has the name is remembered in case no decodable one
        // follows. With a type there is no such fallback, and the result is null.
        if (fallback == nullptr && type == nullptr) fallback = &entry;
    }
    return fallback;
}

Value AssetBundle::DecodeEntry(const std::string& entry, const TypeInfo* type) {
    // The type is part of the key because one entry can decode to different values for different
    // types: "UI/icon.png" loaded without a type is kept under "UI/icon.png", a newline and "*".
    std::string key = entry + '\n' + (type ? type->FullName() : std::string("*"));
    if (auto it = loaded_.find(key); it != loaded_.end()) return it->second;
    std::vector<uint8_t> bytes;
    if (!ReadEntry(entry, bytes)) return type ? Value::Null(*type) : Value();
    Value v = Resources::Decode(bytes, entry, type, name_ + ":" + entry);
    // Only real results are cached, so an entry that failed is read and decoded again at the next
    // request. Repeated loads of a good entry give the cached value.
    if (!v.IsVoid() && !v.IsNull()) loaded_.emplace(std::move(key), v);
    return v;
}

// Does its own search instead of using FindEntry, because an entry with the right name may still
// decode to nothing, and then the next one has to be tried.
Value AssetBundle::LoadAsset(const std::string& assetName, const TypeInfo& type) {
    if (unloaded_) {
        Log::Error("asset bundle {} was unloaded; cannot load {}", name_, assetName);
        return Value::Null(type);
    }
    // Several entries may share a name (a texture and a template); take the first that gives the type.
    std::string wanted = Lower(assetName);
    for (const std::string& entry : entries_) {
        if (!Resources::CanDecode(entry, &type)) continue;
        if (Lower(entry) != wanted && Lower(Resources::StripExtension(entry)) != wanted &&
            Lower(Resources::StripExtension(FilePart(entry))) != wanted)
            continue;
        Value v = DecodeEntry(entry, &type);
        if (!v.IsVoid() && !v.IsNull()) return v;
    }
    return Value::Null(type);
}

Value AssetBundle::LoadAsset(const std::string& assetName) {
    if (unloaded_) {
        Log::Error("asset bundle {} was unloaded; cannot load {}", name_, assetName);
        return Value();
    }
    // Unlike the typed form, this settles on one entry: if that one fails to decode, no other
    // entry of the same name is tried.
    const std::string* entry = FindEntry(assetName, nullptr);
    return entry ? DecodeEntry(*entry, nullptr) : Value();
}

// Entries that fail to decode are left out, so the result can be shorter than the list of matching
// names. Values come from the same cache as LoadAsset.
std::vector<Value> AssetBundle::LoadAllAssets(const TypeInfo& type) {
    std::vector<Value> out;
    if (unloaded_) return out;
    for (const std::string& entry : entries_) {
        if (!Resources::CanDecode(entry, &type)) continue;
        Value v = DecodeEntry(entry, &type);
        if (!v.IsVoid() && !v.IsNull()) out.push_back(std::move(v));
    }
    return out;
}

std::vector<Value> AssetBundle::LoadAllAssets() {
    std::vector<Value> out;
    if (unloaded_) return out;
    for (const std::string& entry : entries_) {
        if (!Resources::CanDecode(entry, nullptr)) continue;
        Value v = DecodeEntry(entry, nullptr);
        if (!v.IsVoid() && !v.IsNull()) out.push_back(std::move(v));
    }
    return out;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(const std::string& assetName, const TypeInfo* type) {
    // The request holds a strong pointer, so the bundle outlives its other owners until the load
    // has run. Unload can still come first; the load then logs an error and gives a null value.
    // `type` is kept as a plain pointer and must stay valid until then.
    std::shared_ptr<AssetBundle> self = shared_from_this();
    return Resources::LoadLater(
        [self, assetName, type] { return type ? self->LoadAsset(assetName, *type) : self->LoadAsset(assetName); });
}

// A second call does nothing, so objects spared by Unload(false) cannot be destroyed by a later
// Unload(true): the cache that names them is gone.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (unloaded_) return;
    unloaded_ = true;
    archive_.reset();
    // This has to come before the cache is cleared, as the cache is the only record of what was
    // loaded. Values that are not engine objects are merely released.
    if (unloadAllLoadedObjects)
        for (auto& [key, value] : loaded_)
            if (Object* object = value.AsObject()) Destroy(object);
    loaded_.clear();
    auto& all = Loaded();
    // Drops this bundle and, in the same pass, pointers whose bundles have already died.
    all.erase(std::remove_if(all.begin(), all.end(),
                             [this](const std::weak_ptr<AssetBundle>& w) {
                                 auto b = w.lock();
                                 return !b || b.get() == this;
                             }),
              all.end());
}

// Returns strong pointers, so the bundles stay alive while a caller walks the result, and changes
// to the shared list do not disturb that walk.
std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<std::shared_ptr<AssetBundle>> out;
    auto& all = Loaded();
    all.erase(std::remove_if(all.begin(), all.end(), [](const std::weak_ptr<AssetBundle>& w) { return w.expired(); }),
              all.end());
    for (const auto& w : all)
        if (auto b = w.lock(); b && !b->unloaded_) out.push_back(b);
    return out;
}

// Compares whole entry paths, with or without extension, but not the bare file name: "UI/icon"
// finds "UI/icon.png" while "icon" does not. If the newest bundle's entry fails to decode, the
// search moves on to older bundles.
Value AssetBundle::LoadFromLoadedBundles(const std::string& path, const TypeInfo& type) {
    const std::string wanted = Lower(path);
    std::vector<std::shared_ptr<AssetBundle>> bundles = GetAllLoadedAssetBundles();
    for (auto bundle = bundles.rbegin(); bundle != bundles.rend(); ++bundle) {
        for (const std::string& entry : (*bundle)->entries_) {
            if (Lower(entry) != wanted && Lower(Resources::StripExtension(entry)) != wanted) continue;
            if (!Resources::CanDecode(entry, &type)) continue;
            Value v = (*bundle)->DecodeEntry(entry, &type);
            if (!v.IsVoid() && !v.IsNull()) return v;
        }
    }
    return Value::Null(type);
}

// ---- The manifest ----

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::Parse(std::string_view json) {
    // The parser's own exceptions are turned into std::runtime_error, so callers have one type to
    // catch. The manifest is returned only when every bundle passed; one bad entry rejects the
    // whole text.
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(json);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("not JSON: ") + e.what());
    }
    // The presence test comes first because operator[] on a non-const JSON object would add a
    // missing key.
    if (!doc.is_object() || !doc.contains("bundles") || !doc["bundles"].is_array())
        throw std::runtime_error("no \"bundles\" list");
    auto manifest = std::make_shared<AssetBundleManifest>();
    std::set<std::string> names;
    for (const nlohmann::json& b : doc["bundles"]) {
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string())
            throw std::runtime_error("a bundle without a name");
        Entry entry;
        entry.name = b["name"].get<std::string>();
        // insert reports false for a name already seen. Unique names let Find stop at its first
        // match.
        if (!names.insert(entry.name).second) throw std::runtime_error("bundle " + entry.name + " is listed twice");
        // Hash and dependencies are optional: when absent they stay empty, but a value of the
        // wrong kind is an error.
        if (b.contains("hash")) {
            if (!b["hash"].is_string()) throw std::runtime_error("bundle " + entry.name + ": hash is not text");
            entry.hash = b["hash"].get<std::string>();
        }
        if (b.contains("dependencies")) {
            if (!b["dependencies"].is_array()) throw std::runtime_error("bundle " + entry.name + ": bad dependencies");
            for (const nlohmann::json& d : b["dependencies"]) {
                if (!d.is_string()) throw std::runtime_error("bundle " + entry.name + ": bad dependencies");
                entry.dependencies.push_back(d.get<std::string>());
            }
        }
        manifest->bundles.push_back(std::move(entry));
    }
    return manifest;
}

// The pointer refers into `bundles` and is good only while that list is unchanged.
const AssetBundleManifest::Entry* AssetBundleManifest::Find(const std::string& bundle) const {
    for (const Entry& e : bundles)
        if (e.name == bundle) return &e;
    return nullptr;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> out;
    for (const Entry& e : bundles)
        out.push_back(e.name);
    return out;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(const std::string& bundle) const {
    const Entry* e = Find(bundle);
    return e ? e->dependencies : std::vector<std::string>();
}

// With A listing B and C, B listing D, and D listing A, the result for A is B, D, C: B's branch is
// finished before C, and the way back to A is dropped.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(const std::string& bundle) const {
    std::vector<std::string> out;
    // Starting with the bundle itself marked as seen keeps it out of the result and ends any cycle
    // through it.
    std::set<std::string> seen{bundle};
    // Depth first without recursion, so a long chain cannot exhaust the stack.
    std::vector<std::pair<const Entry*, size_t>> stack;
    if (const Entry* root = Find(bundle)) stack.emplace_back(root, 0);
    while (!stack.empty()) {
        // Both names refer into the top of the stack, and the emplace_back below may move the
        // stack's storage. So `next` is advanced before the push, and neither is used after it.
        auto& [entry, next] = stack.back();
        if (next == entry->dependencies.size()) {
            stack.pop_back();
            continue;
        }
        const std::string& dependency = entry->dependencies[next++];
        if (!seen.insert(dependency).second) continue;
        // A dependency the manifest does not describe is still reported; it just has no children
        // to follow.
        out.push_back(dependency);
        if (const Entry* child = Find(dependency)) stack.emplace_back(child, 0);
    }
    return out;
}

std::string AssetBundleManifest::GetAssetBundleHash(const std::string& bundle) const {
    const Entry* e = Find(bundle);
    return e ? e->hash : std::string();
}

namespace {
// Registers the decoder for the "manifest" extension during static initialisation, which lets a
// manifest load from a bundle like other assets. The view over the bytes is enough, as Parse
// copies what it keeps.
[[maybe_unused]] const bool kManifestLoader = [] {
    Resources::RegisterLoader(ClassType<AssetBundleManifest>(), {"manifest"},
                              [](std::span<const uint8_t> bytes, const std::string&) {
                                  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                                  return ToValue(AssetBundleManifest::Parse(text));
                              });
    return true;
}();
} // namespace

GARRISON_REFLECT(AssetBundle) {
    // The lambda leaves the name at its default, so bundles loaded this way appear in logs as
    // "bundle in memory".
    r.Static("LoadFromMemory",
             [](std::vector<uint8_t> bytes) { return AssetBundle::LoadFromMemory(std::move(bytes)); });
    r.Static("LoadFromFile", [](std::string path) { return AssetBundle::LoadFromFile(path); });
    r.Property("name", [](AssetBundle& b) { return b.name(); });
    r.Method("GetAllAssetNames", [](AssetBundle& b) { return b.GetAllAssetNames(); });
    r.Method("Contains", &AssetBundle::Contains);
    // Reflection exposes the untyped loads only, so the entry alone decides what type comes back.
    r.Method("LoadAsset", [](AssetBundle& b, std::string name) { return b.LoadAsset(name); });
    r.Method("LoadAllAssets", [](AssetBundle& b) { return b.LoadAllAssets(); });
    r.Method("Unload", &AssetBundle::Unload);
}

GARRISON_REFLECT(AssetBundleManifest) {
    r.Method("GetAllAssetBundles", &AssetBundleManifest::GetAllAssetBundles);
    r.Method("GetAllDependencies", &AssetBundleManifest::GetAllDependencies);
    r.Method("GetDirectDependencies", &AssetBundleManifest::GetDirectDependencies);
    r.Method("GetAssetBundleHash", &AssetBundleManifest::GetAssetBundleHash);
}

} // namespace garrison
