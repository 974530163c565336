/*
 * Turns files of the Resources folder into asset values. A request path becomes a list of
 * candidate files, a loader chosen by extension decodes one, and a converter steps in when the
 * decoded type is not the wanted one; results are cached by file and type. Asynchronous requests
 * queue the same work, and Update runs it in the Input hook. Loaders and converters must be
 * registered before the loads that need them, and the shared state has no lock, so use it from one
 * thread.
 */
#include "engine/platform/resources.h"

#include "engine/content.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/world.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>

namespace garrison {

namespace fs = std::filesystem;

namespace {

// Asynchronous loads of one frame stop once this much time went into them; at least one finishes.
constexpr double kAsyncBudgetSeconds = 0.008;

// The type is held by address, so its TypeInfo must outlive the loader table. Extensions carry no
// leading dot.
struct LoaderEntry {
    const TypeInfo* type;
    std::vector<std::string> extensions; // lower case
    Resources::Loader load;
};

// queuedAt is the update count at queueing time; Update compares it with its own to hold back
// requests made during the pass.
struct PendingLoad {
    std::function<Value()> load;
    uint64_t queuedAt;
    std::shared_ptr<ResourceRequest> request;
};

// An entry in known may outlive the cache entry it names, so a hit there counts only if the cache
// still has the key. Loaders and converters keep their registration order, which decides ties.
struct State {
    std::vector<LoaderEntry> loaders;
    struct ConverterEntry {
        const TypeInfo* from;
        const TypeInfo* produces; // null: any type
        Resources::Converter convert;
    };
    std::vector<ConverterEntry> converters;
    std::map<std::string, Value> cache;       // by file and type
    std::map<std::string, std::string> known; // path and wanted type -> cache key, to skip the folder scan
    std::deque<PendingLoad> pending;
    uint64_t updates = 0;
    bool installed = false;
};

// Built on first use, because loaders are registered by static initializers.
State& S() {
    static State* state = new State();
    return *state;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The loader whose extension is the longest one that ends `fileName` after a dot, and that extension's length.
const LoaderEntry* LoaderForFile(std::string_view fileName, size_t* extensionLength = nullptr) {
    std::string lower = Lower(fileName);
    const LoaderEntry* best = nullptr;
    size_t bestLength = 0;
    for (const LoaderEntry& l : S().loaders) {
        for (const std::string& e : l.extensions) {
            // A match must be longer than the best so far, so the first registered loader wins a
            // tie. With "bytes" and "atlas.bytes" registered, "a.atlas.bytes" takes the second.
            // The name also needs a character before the dot: ".json" has 5 characters, not more
            // than 4 + 1, and is refused.
            if (e.size() <= bestLength || lower.size() <= e.size() + 1 || !EndsWith(lower, "." + e)) continue;
            best = &l;
            bestLength = e.size();
        }
    }
    if (extensionLength) *extensionLength = bestLength;
    return best;
}

// Unlike LoaderForFile, the whole extension must match: "atlas.txt" is not served by a loader for
// "txt".
const LoaderEntry* LoaderForExtension(std::string_view extension) {
    std::string lower = Lower(extension);
    for (const LoaderEntry& l : S().loaders)
        if (std::find(l.extensions.begin(), l.extensions.end(), lower) != l.extensions.end()) return &l;
    return nullptr;
}

// Derived types count on both sides: a converter takes assets derived from its source type and is
// offered for wanted types derived from what it produces.
bool Converts(const State::ConverterEntry& c, const TypeInfo& from, const TypeInfo& wanted) {
    return from.IsA(*c.from) && (c.produces == nullptr || wanted.IsA(*c.produces));
}

// Whether a file decoded by `loader` can answer a request for `wanted`.
bool Serves(const LoaderEntry& loader, const TypeInfo* wanted) {
    if (wanted == nullptr || loader.type->IsA(*wanted)) return true;
    return std::any_of(S().converters.begin(), S().converters.end(),
                       [&](const State::ConverterEntry& c) { return Converts(c, *loader.type, *wanted); });
}

// Callers that named a type get a typed null, the others a void value.
Value NullOf(const TypeInfo* type) {
    return type ? Value::Null(*type) : Value();
}

// Decodes with `loader`; `path` is the asset's name for the loader, `origin` the file for messages.
Value Run(const LoaderEntry& loader, std::span<const uint8_t> bytes, const std::string& path,
          const std::string& origin) {
    // Exceptions, void and null results all become a logged void value, so callers need to test
    // for one kind of failure only.
    try {
        Value v = loader.load(bytes, path);
        if (v.IsVoid() || v.IsNull()) {
            Log::Error("cannot load {}: not a valid {}", origin, loader.type->name);
            return Value();
        }
        return v;
    } catch (const std::exception& e) {
        Log::Error("cannot load {}: {}", origin, e.what());
    } catch (...) {
        Log::Error("cannot load {}: the loader failed", origin);
    }
    return Value();
}

bool ReadFile(const fs::path& file, std::vector<uint8_t>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The cache key of `file` decoded by `loader` and, when that gives another type, converted to `wanted`.
std::string CacheKey(const fs::path& file, const LoaderEntry& loader, const TypeInfo* wanted) {
    // A request for a base type uses the loader's own type in the key, so both requests share one
    // asset. Only a conversion gets a key with the wanted type.
    const TypeInfo& type = wanted == nullptr || loader.type->IsA(*wanted) ? *loader.type : *wanted;
    return file.string() + '\n' + type.FullName();
}

// Decodes a file of the Resources folder with `loader`, through the cache.
Value LoadFile(const fs::path& file, const LoaderEntry& loader) {
    std::string key = CacheKey(file, loader, nullptr);
    if (auto it = S().cache.find(key); it != S().cache.end()) return it->second;
    std::vector<uint8_t> bytes;
    if (!ReadFile(file, bytes)) {
        Log::Error("cannot read {}", file.string());
        return Value();
    }
    // The loader sees the path as a caller would write it: Resources/ui/icon.txt becomes
    // "ui/icon".
    std::string path =
        Resources::StripExtension(file.lexically_relative(Content::Root() / "Resources").generic_string());
    Value v = Run(loader, bytes, path, file.string());
    // Failures are not cached, so the next request reads the file again.
    if (!v.IsVoid()) S().cache.emplace(std::move(key), v);
    return v;
}

// The asset of `file` as `wanted`; a converted asset is cached too, so every load gives the same one.
Value Answer(const fs::path& file, const LoaderEntry& loader, const TypeInfo* wanted) {
    Value v = LoadFile(file, loader);
    if (v.IsVoid() || wanted == nullptr || (v.Type() != nullptr && v.Type()->IsA(*wanted))) return v;
    std::string key = CacheKey(file, loader, wanted);
    if (auto it = S().cache.find(key); it != S().cache.end()) return it->second;
    Value converted = Resources::Convert(v, *wanted);
    // A failed conversion is not cached either, and LoadAt goes on to its next candidate.
    if (!converted.IsVoid() && !converted.IsNull()) S().cache.emplace(std::move(key), converted);
    return converted;
}

// A resource path as a relative path inside the Resources folder; false for one that would leave it.
bool ResolvePath(const std::string& path, fs::path& out) {
    std::string p = path;
    // Leading slashes must go, because joining an absolute path to the root would replace the
    // root: "/ui/icon" becomes "ui/icon".
    while (!p.empty() && (p.front() == '/' || p.front() == '\\'))
        p.erase(p.begin());
    std::replace(p.begin(), p.end(), '\\', '/');
    fs::path rel(p);
    // Runs after backslashes became slashes, so "..\x" is caught too. Only a whole part counts; a
    // name like "a..b" passes.
    for (const fs::path& part : rel)
        if (part == "..") {
            Log::Error("resource path {} leaves the resources folder", path);
            return false;
        }
    out = Content::Root() / "Resources" / rel;
    return true;
}

// Files "<stem>.<extension>" beside `base` whose extension has a loader, ordered by file name.
std::vector<std::pair<fs::path, const LoaderEntry*>> Candidates(const fs::path& base) {
    std::vector<std::pair<fs::path, const LoaderEntry*>> out;
    std::string stem = base.filename().string();
    // A path that is empty or ends in a slash names no file and so has no candidates.
    if (stem.empty()) return out;
    std::error_code ec;
    // With the error code a missing folder yields no entries instead of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(base.parent_path(), ec)) {
        std::string name = entry.path().filename().string();
        // The dot must follow the stem directly: "icon" finds "icon.txt" but not "icon2.txt". The
        // match is case-sensitive, while the extension is not.
        if (name.size() <= stem.size() + 1 || name.compare(0, stem.size(), stem) != 0 || name[stem.size()] != '.')
            continue;
        if (!entry.is_regular_file(ec)) continue;
        if (const LoaderEntry* loader = LoaderForExtension(std::string_view(name).substr(stem.size() + 1)))
            out.emplace_back(entry.path(), loader);
    }
    // Directory order is unspecified; sorting makes the choice repeatable, so "icon.json" is tried
    // before "icon.txt".
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

Value LoadAt(const std::string& path, const TypeInfo* type) {
    fs::path base;
    if (!ResolvePath(path, base)) return NullOf(type);
    std::string request = base.string() + '\n' + (type ? type->FullName() : std::string("*"));
    // Both lookups must hit. After UnloadUnusedAssets has dropped the asset, the request falls
    // through to the folder scan and loads it again.
    if (auto known = S().known.find(request); known != S().known.end())
        if (auto it = S().cache.find(known->second); it != S().cache.end()) return it->second;
    for (const auto& [file, loader] : Candidates(base)) {
        if (!Serves(*loader, type)) continue;
        Value v = Answer(file, *loader, type);
        // A file that fails to decode or convert does not end the search; the next candidate may
        // still serve.
        if (v.IsVoid() || v.IsNull()) continue;
        S().known[request] = CacheKey(file, *loader, type);
        return v;
    }
    return NullOf(type);
}

std::vector<Value> LoadAllAt(const std::string& path, const TypeInfo* type) {
    std::vector<Value> out;
    fs::path folder;
    if (!ResolvePath(path, folder)) return out;
    std::vector<std::pair<fs::path, const LoaderEntry*>> files;
    std::error_code ec;
    // Covers subfolders too. An error ends the walk quietly and keeps the files found so far, so a
    // missing folder gives an empty list.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (const LoaderEntry* loader = LoaderForFile(it->path().filename().string()))
            if (Serves(*loader, type)) files.emplace_back(it->path(), loader);
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [file, loader] : files) {
        Value v = Answer(file, *loader, type);
        if (!v.IsVoid() && !v.IsNull()) out.push_back(std::move(v));
    }
    return out;
}

} // namespace

void ResourceRequest::Finish(Value asset) {
    // The first result stands; later calls change nothing.
    if (done_) return;
    asset_ = std::move(asset);
    done_ = true;
    // The asset and the done flag are set before the wakes run, so a resumed routine sees the
    // result. Moving the list out first keeps a wake that touches the request from disturbing the
    // loop.
    auto wakes = std::move(wakes_);
    for (const auto& wake : wakes)
        (*wake)();
}

void ResourceRequest::Awaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    RoutineState* s = h.promise().state;
    // Records which coroutine the routine is waiting in before the wait is set up. The request
    // then keeps the wake function until Finish calls it.
    s->current = h;
    std::shared_ptr<std::function<void()>> wake;
    Routines::WaitSignal(*s, wake);
    request->wakes_.push_back(std::move(wake));
}

void Resources::RegisterLoader(const TypeInfo& type, std::vector<std::string> extensions, Loader loader) {
    // Lookups compare lower-case names without a dot, so ".TXT" is stored as "txt".
    for (std::string& e : extensions) {
        while (!e.empty() && e.front() == '.')
            e.erase(e.begin());
        e = Lower(e);
    }
    S().loaders.push_back({&type, std::move(extensions), std::move(loader)});
}

// A null produces offers the converter for every wanted type; it may then refuse by returning
// null.
void Resources::RegisterConverter(const TypeInfo& assetType, Converter converter, const TypeInfo* produces) {
    S().converters.push_back({&assetType, produces, std::move(converter)});
}

Value Resources::Load(const std::string& path) {
    return LoadAt(path, nullptr);
}
Value Resources::Load(const std::string& path, const TypeInfo& type) {
    return LoadAt(path, &type);
}
std::vector<Value> Resources::LoadAll(const std::string& path, const TypeInfo& type) {
    return LoadAllAt(path, &type);
}
std::vector<Value> Resources::LoadAll(const std::string& path) {
    return LoadAllAt(path, nullptr);
}

// Copies the path but keeps only the address of the type, which must stay valid until the load
// runs.
std::shared_ptr<ResourceRequest> Resources::LoadAsync(const std::string& path, const TypeInfo* type) {
    return LoadLater([path, type] { return LoadAt(path, type); });
}

std::shared_ptr<ResourceRequest> Resources::LoadLater(std::function<Value()> load) {
    Install();
    auto request = std::make_shared<ResourceRequest>();
    S().pending.push_back({std::move(load), S().updates, request});
    return request;
}

// "ui/hero.json" with a loader for "json" loses 4 + 1 characters and gives "ui/hero". With no
// matching loader the part after the last dot goes, unless that dot starts the file name, as in
// "ui/.hidden", or belongs to a folder, as in "v1.2/readme".
std::string Resources::StripExtension(const std::string& fileName) {
    size_t length = 0;
    if (LoaderForFile(fileName, &length)) return fileName.substr(0, fileName.size() - length - 1);
    size_t dot = fileName.rfind('.');
    size_t slash = fileName.rfind('/');
    if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot <= slash + 1)) return fileName;
    return fileName.substr(0, dot);
}

size_t Resources::PendingCount() {
    return S().pending.size();
}

void Resources::Update() {
    using Clock = std::chrono::steady_clock;
    State& s = S();
    // A request queued during pass 5 carries 5, and 5 < 5 fails, so it waits for pass 6. One
    // queued after pass 5 also carries 5 and runs in pass 6.
    uint64_t now = ++s.updates;
    auto start = Clock::now();
    bool first = true;
    // Requests made during this pass wait for the next one.
    while (!s.pending.empty() && s.pending.front().queuedAt < now) {
        // Checked between loads only: a long load is not cut short, but it can push the rest to
        // the next frame.
        if (!first && std::chrono::duration<double>(Clock::now() - start).count() > kAsyncBudgetSeconds) break;
        first = false;
        // Taken off the queue before it runs, because the load may itself queue requests or clear
        // the queue.
        PendingLoad load = std::move(s.pending.front());
        s.pending.pop_front();
        World::Get().Guard(nullptr, "resource request", [&] {
            Value asset;
            try {
                asset = load.load();
            } catch (...) {
                // Finished with a void asset before the exception goes on to Guard, so routines
                // waiting for the request still wake.
                load.request->Finish(Value());
                throw;
            }
            load.request->Finish(std::move(asset));
        });
    }
}

void Resources::Install() {
    if (S().installed) return;
    S().installed = true;
    Engine::AddHook(FramePhase::Input, [] { Update(); });
}

size_t Resources::UnloadUnusedAssets() {
    // Dropping an asset can free another that only it held (a sprite its texture), so repeat until stable.
    size_t dropped = 0;
    for (bool again = true; again;) {
        again = false;
        for (auto it = S().cache.begin(); it != S().cache.end();) {
            const Value& v = it->second;
            // The cache's own reference accounts for 1, so a higher count means someone else holds
            // the asset. Values of kind Object are always kept.
            bool held = v.GetKind() == Kind::Object || (v.Holder() && v.Holder().use_count() > 1);
            if (held) {
                ++it;
            } else {
                it = S().cache.erase(it);
                ++dropped;
                again = true;
            }
        }
    }
    return dropped;
}

// Bypasses the cache: every call decodes anew. An empty origin puts the file name in the messages.
Value Resources::Decode(std::span<const uint8_t> bytes, const std::string& fileName, const TypeInfo* type,
                        const std::string& origin) {
    const LoaderEntry* loader = LoaderForFile(fileName);
    if (loader == nullptr || !Serves(*loader, type)) return NullOf(type);
    Value v = Run(*loader, bytes, StripExtension(fileName), origin.empty() ? fileName : origin);
    if (v.IsVoid()) return NullOf(type);
    return type ? Convert(v, *type) : v;
}

// Judges by the name and the registered types alone; the bytes may still fail to decode.
bool Resources::CanDecode(const std::string& fileName, const TypeInfo* type) {
    if (fileName.empty()) return false;
    const LoaderEntry* loader = LoaderForFile(fileName);
    return loader != nullptr && Serves(*loader, type);
}

Value Resources::Convert(const Value& asset, const TypeInfo& type) {
    if (asset.IsVoid() || asset.IsNull()) return Value::Null(type);
    if (asset.Type() != nullptr && asset.Type()->IsA(type)) return asset;
    for (const State::ConverterEntry& c : S().converters) {
        // Converters are tried in registration order until one gives a value, so a refusal passes
        // the asset on to the next.
        if (asset.Type() == nullptr || !Converts(c, *asset.Type(), type)) continue;
        Value v = c.convert(asset, type);
        if (!v.IsVoid() && !v.IsNull()) return v;
    }
    return Value::Null(type);
}

// Loaders, converters, the update count and the installed hook stay, so loading works on
// afterwards.
void Resources::Clear() {
    S().cache.clear();
    S().known.clear();
    S().pending.clear();
}

// Asynchronous loads finish in the frame's input step; the hook is there from the start, so that it is never
// added while the engine walks its hooks.
[[maybe_unused]] static const bool kInstalled = (Resources::Install(), true);

// Text and binary files as they are.
[[maybe_unused]] static const bool kTextAssetLoader = [] {
    Resources::RegisterLoader(ClassType<TextAsset>(), {"txt", "bytes", "json", "xml", "csv", "yaml"},
                              [](std::span<const uint8_t> bytes, const std::string& path) {
                                  auto asset = std::make_shared<TextAsset>();
                                  // The name is the last part of the path: "ui/readme" gives
                                  // "readme".
                                  asset->name = fs::path(path).filename().string();
                                  asset->bytes.assign(bytes.begin(), bytes.end());
                                  // The same bytes are kept twice, as raw data and as text, with
                                  // no change of encoding or line ends.
                                  asset->text.assign(bytes.begin(), bytes.end());
                                  return ToValue(asset);
                              });
    return true;
}();

GARRISON_REFLECT(TextAsset) {
    r.Field("name", &TextAsset::name);
    r.Field("text", &TextAsset::text);
    r.Field("bytes", &TextAsset::bytes);
}

GARRISON_REFLECT(ResourceRequest) {
    r.Property("isDone", &ResourceRequest::isDone);
    r.Property("progress", &ResourceRequest::progress);
    r.Property("asset", [](ResourceRequest& q) { return q.asset(); });
}

// The lambdas pick the overloads without a type, so these loads accept whatever type the file
// decodes to. UnloadUnusedAssets loses its count here.
GARRISON_REFLECT(Resources) {
    r.Static("Load", [](std::string path) { return Resources::Load(path); });
    r.Static("LoadAll", [](std::string path) { return Resources::LoadAll(path); });
    r.Static("UnloadUnusedAssets", [] { Resources::UnloadUnusedAssets(); });
}

} // namespace garrison
