/*
 * Builds the hot folder: plans resource, shared and scene bundles, zips them, adds a manifest and
 * loose files, then encrypts, hashes and lists the lot. WriteHotFolder reads hot.json and hands it
 * to a HotFolderWriter, whose Run takes the steps in a fixed order, since each uses what the one
 * before gathered. Bytes pass from the bundle plans to plain_ and from there to files_, which
 * feeds the XML list, the shipped folder and, when asked for, the server folder with its
 * whole-package archive. Problems gather in the job's contentErrors and ioErrors; content errors
 * found while gathering stop the run before anything is written.
 */
#include "hot_folder.h"

#include "files.h"

#include "common/resources/aes_crypto.h"
#include "common/resources/hot_data_context.h"
#include "common/resources/level_version_data.h"
#include "engine/platform/resources.h"

#include <fmt/format.h>
#include <fnmatch.h>
#include <lzma.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <zip.h>

#include <map>
#include <set>
#include <stdexcept>

namespace garrison::tool {

namespace fs = std::filesystem;

namespace {

constexpr const char* kConfigFile = "HotUpdate/hot.json";
constexpr const char* kListFile = "LevelVersion.xml";
constexpr const char* kArchiveFile = "appversion";
constexpr const char* kServerFolder = "androidRes";
constexpr const char* kManifestFile = "Assetbundles/Assetbundles";
constexpr const char* kManifestEntry = "AssetBundleManifest.manifest";
constexpr const char* kSceneBundlePrefix = "assets.scenes.";
// No leading dot, unlike the scene extension: it is compared with what follows the dot after a
// resource's stem.
constexpr std::string_view kTemplateExtension = "template.json";
constexpr std::string_view kSceneExtension = ".scene.json";
// Length in bytes of the key that EncryptHotFile cuts from a digest and appends to the stored
// file.
constexpr size_t kTrailer = 16;
// 1980-01-01 00:00, the earliest time a zip can hold, for every entry: nothing of the clock gets in.
constexpr zip_uint16_t kZipDate = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kZipTime = 0;

struct HotConfig {
    std::string version;
    std::vector<std::string> scenes;
    std::map<std::string, std::string> shared; // bundle name → folder below Resources/HotUpdate
    // fnmatch patterns, tried against the listed names, bundles and manifest included.
    std::vector<std::string> encrypt, md5Name;
};

// One bundle before it is zipped: entries by their path inside it, and the bundles it needs.
struct BundlePlan {
    std::string file; // the list's name, "Assetbundles/..."
    std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
    std::set<std::string> dependencies; // bundle names (file parts)
};

std::string FilePart(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "HotUpdate/UI/Panel" becomes "hotupdate.ui.panel". Different paths can end up the same this way,
// which PlanResourceBundles has to catch.
std::string Dotted(std::string path) {
    std::replace(path.begin(), path.end(), '/', '.');
    return Lower(path);
}

// Names are written into the list as they are, so they may hold nothing that XML or a path would read
// otherwise; the reading side refuses names that leave the hot folder.
bool ListableName(const std::string& name) {
    if (!HotDataContext::IsInsidePath(name)) return false;
    // Taking the characters as unsigned lets the bytes of UTF-8 names, 0x80 and up, pass; as
    // signed values they could fall below 0x20 and be refused.
    return std::none_of(name.begin(), name.end(), [](unsigned char c) {
        return c < 0x20 || c == 0x7f || c == '<' || c == '>' || c == '&' || c == '"' || c == '\'' || c == '\\';
    });
}

// "7" and "1.0.0" pass; "", ".1", "1." and "1..0" do not, so no part between dots is empty.
bool IsVersion(const std::string& text) {
    if (text.empty() || text.front() == '.' || text.back() == '.' || text.find("..") != std::string::npos) return false;
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) || c == '.'; });
}

std::vector<uint8_t> Digest(const EVP_MD* md, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &length, md, nullptr) != 1)
        throw std::runtime_error("digest failed");
    // The buffer starts at the largest size OpenSSL may need and is cut to the real one: 16 bytes
    // for MD5, 32 for SHA-256.
    out.resize(length);
    return out;
}

std::vector<uint8_t> Bytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// ---- hot.json

std::vector<std::string> StringList(const nlohmann::json& value, const std::string& key) {
    if (!value.is_array()) throw std::runtime_error(key + ": expected an array of texts");
    std::vector<std::string> out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_string()) throw std::runtime_error(fmt::format("{}[{}]: expected a text", key, i));
        out.push_back(value[i].get<std::string>());
    }
    return out;
}

// Reads hot.json strictly and throws a runtime_error that starts with the key at fault;
// WriteHotFolder puts the file name in front. Only the version is required, the other keys default
// to empty.
HotConfig ReadConfig(const std::string& text) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Turned into a runtime_error because the caller catches that type, which the exceptions
        // of the JSON library do not derive from.
        throw std::runtime_error(std::string("malformed JSON: ") + e.what());
    }
    if (!doc.is_object()) throw std::runtime_error("expected an object");
    HotConfig config;
    for (const auto& [key, value] : doc.items()) {
        if (key == "version") {
            if (!value.is_string() || !IsVersion(value.get<std::string>()))
                throw std::runtime_error("version: expected dot-separated numbers such as \"1.0.0\"");
            config.version = value.get<std::string>();
        } else if (key == "scenes") {
            config.scenes = StringList(value, key);
        } else if (key == "encrypt") {
            config.encrypt = StringList(value, key);
        } else if (key == "md5Name") {
            config.md5Name = StringList(value, key);
        } else if (key == "shared") {
            if (!value.is_object()) throw std::runtime_error("shared: expected an object of bundle names and folders");
            for (const auto& [bundle, folder] : value.items()) {
                if (!folder.is_string()) throw std::runtime_error("shared." + bundle + ": expected a folder");
                config.shared[bundle] = folder.get<std::string>();
            }
        } else {
            // Refusing unknown keys matters: a misspelt "encrypt" would otherwise pass in silence
            // and leave the files unencrypted.
            throw std::runtime_error(key + ": unknown key \"" + key + "\"");
        }
    }
    if (config.version.empty()) throw std::runtime_error("version: missing");
    return config;
}

bool Matches(const std::vector<std::string>& patterns, const std::string& name) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& p) { return fnmatch(p.c_str(), name.c_str(), 0) == 0; });
}

// ---- dependencies

void CollectTexts(const nlohmann::json& value, std::set<std::string>& out) {
    if (value.is_string()) {
        out.insert(value.get<std::string>());
    } else if (value.is_array() || value.is_object()) {
        // Iterating an object yields its values, so keys are not collected; strings are found at
        // any depth.
        for (const auto& item : value)
            CollectTexts(item, out);
    }
}

// A document needs the bundle of every hot resource whose path it names as a value.
void AddDependencies(BundlePlan& plan, const std::map<std::string, std::set<std::string>>& bundlesOfPath) {
    // A shared bundle's document may name its neighbours in the same bundle; this keeps the bundle
    // from depending on itself.
    const std::string self = FilePart(plan.file);
    for (const auto& [entry, bytes] : plan.entries) {
        if (!EndsWith(entry, ".json")) continue;
        nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (doc.is_discarded()) continue; // already refused by the checks when it is a scene or template
        std::set<std::string> texts;
        CollectTexts(doc, texts);
        for (const std::string& text : texts) {
            // The whole text must equal a resource path without its extension, such as
            // "HotUpdate/UI/Panel"; a path inside a longer sentence does not count.
            auto found = bundlesOfPath.find(text);
            if (found == bundlesOfPath.end()) continue;
            // One path can belong to several bundles, as when Tower.png and Tower.json lie side by
            // side. The text does not say which is meant, so all of them become dependencies.
            for (const std::string& bundle : found->second)
                if (bundle != self) plan.dependencies.insert(bundle);
        }
    }
}

// ---- zip and LZMA

std::vector<uint8_t> ZipBytes(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    // The zip is built in memory: a source buffer that starts empty and grows as libzip writes to
    // it.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (buffer == nullptr) throw std::runtime_error(zip_error_strerror(&error));
    // Closing or discarding the archive drops its reference to the buffer; this extra one keeps
    // the buffer alive so that the finished bytes can be read below.
    zip_source_keep(buffer);
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (zip == nullptr) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        zip_source_free(buffer);
        throw std::runtime_error(text);
    }
    zip_error_fini(&error);
    auto fail = [&](const std::string& what) {
        // The message must be copied first, since zip_discard frees the archive that owns it.
        std::string text = what + ": " + zip_strerror(zip);
        zip_discard(zip);
        zip_source_free(buffer);
        throw std::runtime_error(text);
    };
    for (const auto& [name, bytes] : entries) {
        // The 0 leaves the bytes in the caller's hands. libzip reads them as late as zip_close, so
        // the entries must stay unchanged until then.
        zip_source_t* data = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        if (data == nullptr) fail(name);
        zip_int64_t index = zip_file_add(zip, name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add takes over the source only when it succeeds; after a failure it is
            // still ours to free.
            zip_source_free(data);
            fail(name);
        }
        auto at = static_cast<zip_uint64_t>(index);
        // A fixed time and a fixed compression level make equal entries give equal bytes, which
        // keeps the hashes and the list steady from one run to the next.
        if (zip_file_set_dostime(zip, at, kZipTime, kZipDate, 0) != 0 ||
            zip_set_file_compression(zip, at, ZIP_CM_DEFLATE, 9) != 0)
            fail(name);
    }
    // Compression and writing happen here, so errors of the entries can surface this late. A
    // failed close leaves the archive open, which is why fail may still discard it.
    if (zip_close(zip) != 0) fail("closing");

    std::vector<uint8_t> out;
    zip_stat_t stat;
    if (zip_source_open(buffer) != 0 || zip_source_stat(buffer, &stat) != 0) {
        zip_source_free(buffer);
        throw std::runtime_error("cannot read the written zip back");
    }
    out.resize(stat.size);
    zip_int64_t read = zip_source_read(buffer, out.data(), out.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) throw std::runtime_error("short read of the zip");
    return out;
}

// An LZMA-alone stream as `xz --format=lzma` writes it: preset 6, the size given as unknown, an end marker.
std::vector<uint8_t> LzmaAlone(const std::vector<uint8_t>& plain) {
    lzma_options_lzma options;
    // This call returns true on failure, unlike the encoder functions with their status codes.
    if (lzma_lzma_preset(&options, 6)) throw std::runtime_error("LZMA preset not supported");
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK) throw std::runtime_error("LZMA encoder cannot start");
    // Only a first guess: 1000 bytes of input get 4596 bytes of room, and the loop below grows it
    // when needed.
    std::vector<uint8_t> out(plain.size() / 2 + 4096);
    stream.next_in = plain.data();
    stream.avail_in = plain.size();
    stream.next_out = out.data();
    stream.avail_out = out.size();
    lzma_ret ret;
    // All the input is handed over at once, so the action is LZMA_FINISH from the first call;
    // LZMA_OK then means that more output is to come.
    while ((ret = lzma_code(&stream, LZMA_FINISH)) == LZMA_OK) {
        if (stream.avail_out == 0) {
            size_t used = out.size();
            out.resize(used * 2);
            // Resizing may move the vector, so the output pointer is set again, just past the
            // bytes already written.
            stream.next_out = out.data() + used;
            stream.avail_out = out.size() - used;
        }
    }
    size_t used = out.size() - stream.avail_out;
    lzma_end(&stream);
    // Checked after lzma_end so that the encoder's memory is released on failure too.
    if (ret != LZMA_STREAM_END) throw std::runtime_error(fmt::format("LZMA encoding failed ({})", int(ret)));
    out.resize(used);
    return out;
}

// Lowest byte first, whatever the machine's own order: 258 is written as 2, 1, 0, 0.
void AppendLittleEndian32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The whole-package archive: the package's list first, then every listed file by its name with its stored
// bytes, each as a one-byte name length, the name, a 32-bit little-endian length and the bytes.
std::vector<uint8_t> PackageArchive(const std::vector<uint8_t>& list, const std::vector<HotFile>& files) {
    std::vector<uint8_t> plain;
    auto add = [&plain](const std::string& name, const std::vector<uint8_t>& bytes) {
        // The length has to fit the one byte written below; a name of 256 bytes would be stored
        // with length 0 and shift everything after it.
        if (name.empty() || name.size() > 255)
            throw std::runtime_error(name + ": the whole-package archive holds names of 1 to 255 bytes");
        if (bytes.size() > static_cast<size_t>(INT32_MAX))
            throw std::runtime_error(name + ": the whole-package archive holds files below 2 GB");
        plain.push_back(static_cast<uint8_t>(name.size()));
        plain.insert(plain.end(), name.begin(), name.end());
        AppendLittleEndian32(plain, static_cast<uint32_t>(bytes.size()));
        plain.insert(plain.end(), bytes.begin(), bytes.end());
    };
    add(kListFile, list);
    // Files go in under their listed names, even those that lie on disk under another name because
    // of md5Name.
    for (const HotFile& file : files)
        add(file.name, file.stored);
    return LzmaAlone(plain);
}

// ---- gathering the hot files

class HotFolderWriter {
public:
    HotFolderWriter(PackJob& job, HotConfig config) : job_(job), config_(std::move(config)) {}

    // Both plans come first, since dependencies can be found only when every resource path is
    // known. Bundles go in before the loose files, whose duplicate check looks at what is already
    // in plain_. The sort makes the list and the archive independent of the order of gathering.
    void Run() {
        PlanResourceBundles();
        PlanSceneBundles();
        if (!job_.contentErrors.empty()) return;
        AddBundles();
        AddSourceFiles();
        if (!job_.contentErrors.empty()) return;
        std::sort(plain_.begin(), plain_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        Store();
        WriteOutputs();
    }

private:
    // Collects instead of throwing, so that one run reports as many mistakes as it can find.
    void ContentError(const std::string& where, const std::string& what) {
        job_.contentErrors.push_back(where + ": " + what);
    }

    // Resources/HotUpdate/**: each file its own resource bundle, named by its dotted path and a suffix of its
    // kind, unless it lies in a folder that hot.json gives to a shared bundle.
    void PlanResourceBundles() {
        // The packed resources are read from the output folder, so they must have been written
        // before the hot folder is planned.
        const fs::path root = job_.out / "Resources" / HotDataContext::HotDirector;
        for (const auto& [name, folder] : config_.shared) {
            std::string where = std::string(kConfigFile) + ": shared." + name;
            // Names that look like a generated resource or scene bundle are refused because
            // AddBundles puts the three groups into one map by bundle name, where a clash would
            // drop a bundle.
            if (!ListableName(name) || name.find('/') != std::string::npos ||
                name.rfind(HotDataContext::resourcesAbName, 0) == 0 ||
                name.find(HotDataContext::sceneExten) != std::string::npos)
                ContentError(where,
                             "a shared bundle's name is a file name that neither starts with \"assets.resources.\" "
                             "nor holds \"_scene.ab\"");
            else if (!HotDataContext::IsInsidePath(folder) || !fs::is_directory(root / folder))
                ContentError(where, "no folder \"" + folder + "\" in Resources/HotUpdate");
            else
                shared_[name].file =
                    std::string(HotDataContext::Assetbundles) + "/" + HotDataContext::OhtersDirector + "/" + name;
        }
        std::map<std::string, std::string> claimed; // bundle file → the source that made it
        // The sources say what is hot (the shipped folder may hold files whose source is gone); the packed
        // files give the bytes (SVG art as PNG).
        for (fs::path relative : SortedFiles(job_.source / "Resources" / HotDataContext::HotDirector)) {
            // Taken before the extension changes, so that messages name the .svg the user has and
            // not the packed .png.
            const std::string origin = "Resources/HotUpdate/" + relative.generic_string();
            if (Lower(relative.extension().string()) == ".svg") relative.replace_extension(".png");
            const std::string path = relative.generic_string();
            auto bytes = ReadBytes(root / relative);
            if (!bytes) {
                job_.ioErrors.push_back(origin + ": cannot read");
                continue;
            }
            const std::string stem = Resources::StripExtension(path);
            const std::string resourcePath = std::string(HotDataContext::HotDirector) + "/" + stem;
            const std::string entry = resourcePath + path.substr(stem.size());

            std::vector<std::string> owners;
            // The added slash makes folders match whole: "UI" owns "UI/a.png" but not
            // "UIExtra/a.png".
            for (const auto& [name, folder] : config_.shared)
                if (path.rfind(folder + "/", 0) == 0) owners.push_back(name);
            // This happens when one shared folder lies inside another; which bundle should get the
            // file would be undecided.
            if (owners.size() > 1) {
                ContentError(origin, "lies in the folders of two shared bundles");
                continue;
            }
            if (owners.size() == 1) {
                auto found = shared_.find(owners.front());
                if (found == shared_.end()) continue; // its bundle was refused above
                found->second.entries.emplace_back(entry, std::move(*bytes));
                bundlesOfPath_[resourcePath].insert(owners.front());
                continue;
            }

            // From here on a file gets a bundle of its own, named after its path. Files of shared
            // bundles have left the loop already and may lack an extension or hold more dots.
            // Without this check the substr for the extension would start past the end and throw.
            if (stem.size() == path.size()) {
                ContentError(origin, "a hot resource needs an extension");
                continue;
            }
            // Just the file's own name is tested; dots in folder names are let through.
            if (FilePart(stem).find('.') != std::string::npos) {
                ContentError(origin, "a hot resource's name may hold no '.' besides its extension");
                continue;
            }
            std::string extension = Lower(path.substr(stem.size() + 1));
            // A template takes the suffix "prefab"; any other extension is its own suffix, with
            // dots turned into underscores.
            std::string suffix = extension == kTemplateExtension ? "prefab" : extension;
            std::replace(suffix.begin(), suffix.end(), '.', '_');
            // For the stem "UI/Panel" and the extension "template.json" the part after the common
            // prefix is "hotupdate.ui.panel_prefab.ab".
            std::string bundle = HotDataContext::resourcesAbName + Dotted(resourcePath) + "_" + suffix + ".ab";
            std::string file =
                std::string(HotDataContext::Assetbundles) + "/" + HotDataContext::ResourcesDirector + "/" + bundle;
            if (!ListableName(file)) {
                ContentError(origin, "a hot resource's path may hold no control characters, quotes, '<', '>' or '&'");
                continue;
            }
            // Lower case and dots for slashes can fold two sources into one name: "Tower.png" with
            // "tower.png", "a.b/c.png" with "a/b/c.png", or "Icon.svg", packed as PNG, with
            // "Icon.png". The later one is refused, with the earlier one named.
            if (auto [at, inserted] = claimed.emplace(file, origin); !inserted) {
                ContentError(origin, "has the bundle name of " + at->second + " (names are compared without case)");
                continue;
            }
            BundlePlan& plan = resource_[bundle];
            plan.file = file;
            plan.entries.emplace_back(entry, std::move(*bytes));
            bundlesOfPath_[resourcePath].insert(bundle);
        }
        for (const auto& [name, plan] : shared_)
            if (plan.entries.empty())
                ContentError(std::string(kConfigFile) + ": shared." + name, "its folder holds no file");
    }

    void PlanSceneBundles() {
        for (size_t i = 0; i < config_.scenes.size(); ++i) {
            const std::string& scene = config_.scenes[i];
            std::string where = fmt::format("{}: scenes[{}]", kConfigFile, i);
            // The name becomes part of a file path and of a bundle name, so separators and dots
            // are refused before anything is read.
            if (scene.empty() || scene.find_first_of("./\\") != std::string::npos || !ListableName(scene)) {
                ContentError(where, "\"" + scene + "\" is not a scene name");
                continue;
            }
            auto bytes = ReadBytes(job_.source / "Scenes" / (scene + std::string(kSceneExtension)));
            if (!bytes) {
                ContentError(where, "no scene \"" + scene + "\" in Scenes");
                continue;
            }
            std::string bundle = kSceneBundlePrefix + Lower(scene) + HotDataContext::sceneExten;
            BundlePlan& plan = scene_[bundle];
            // The plan is found by the name in lower case, so "Demo" and "demo" count as the same
            // scene.
            if (!plan.entries.empty()) {
                ContentError(where, "scene \"" + scene + "\" is listed twice");
                continue;
            }
            plan.file = std::string(HotDataContext::Assetbundles) + "/" + HotDataContext::ScenesDirector + "/" + bundle;
            // The entry keeps the case of hot.json and has no folder, "Demo.scene.json", while the
            // bundle's name is in lower case.
            plan.entries.emplace_back(scene + std::string(kSceneExtension), std::move(*bytes));
        }
    }

    // Zips every bundle and the manifest that lists them with their hashes and dependencies.
    void AddBundles() {
        // The ordered kind of JSON keeps the keys as inserted, so the manifest's text, and with it
        // its hash, does not change by itself.
        nlohmann::ordered_json bundles = nlohmann::ordered_json::array();
        // Pointers into the three maps stay valid because nothing is added to those maps any more.
        std::map<std::string, BundlePlan*> all; // by bundle name: the manifest's order
        for (auto* group : {&resource_, &shared_, &scene_})
            for (auto& [name, plan] : *group)
                all[name] = &plan;
        for (auto& [name, plan] : all) {
            AddDependencies(*plan, bundlesOfPath_);
            std::vector<uint8_t> zip = ZipBytes(plan->entries);
            nlohmann::ordered_json entry;
            entry["name"] = name;
            // Hash of the zip before any encryption. It differs from the md5 in the XML list when
            // Store encrypts the bundle.
            entry["hash"] = Md5Hex(zip);
            entry["dependencies"] = plan->dependencies; // sorted: a set
            bundles.push_back(std::move(entry));
            plain_.emplace_back(plan->file, std::move(zip));
        }
        nlohmann::ordered_json manifest;
        manifest["bundles"] = std::move(bundles);
        // The manifest is itself a zip with one entry. It joins the listed files but is not among
        // the bundles it describes.
        plain_.emplace_back(kManifestFile, ZipBytes({{kManifestEntry, Bytes(manifest.dump(1) + "\n")}}));
    }

    // SOURCE/HotUpdate/**, but hot.json, and the built files of --hot-file: listed under their own paths.
    void AddSourceFiles() {
        const fs::path root = job_.source / HotDataContext::HotDirector;
        for (const fs::path& relative : SortedFiles(root)) {
            const std::string name = relative.generic_string();
            const std::string origin = std::string(HotDataContext::HotDirector) + "/" + name;
            // Compared with the full path, so only the top hot.json is left out; a hot.json in a
            // deeper folder is listed like any other file.
            if (origin == kConfigFile) continue;
            AddListedFile(name, origin, root / relative);
        }
        for (const auto& [name, file] : job_.hotFiles)
            AddListedFile(name, "--hot-file " + name, file);
        // Tables arrive as bytes already encoded by the job, so there is no file to read, but
        // their names pass the same checks.
        for (const auto& [name, bytes] : job_.hotTables)
            if (Listable(name, "tables " + name)) plain_.emplace_back(name, bytes);
    }

    void AddListedFile(const std::string& name, const std::string& origin, const fs::path& file) {
        if (!Listable(name, origin)) return;
        auto bytes = ReadBytes(file);
        if (!bytes) {
            job_.ioErrors.push_back(origin + ": cannot read " + file.string());
            return;
        }
        plain_.emplace_back(name, std::move(*bytes));
    }

    // Whether `name` may join the list; a content error for `origin` when not.
    bool Listable(const std::string& name, const std::string& origin) {
        if (!ListableName(name)) {
            ContentError(origin, "a hot file's path may hold no control characters, quotes, '<', '>' or '&'");
            return false;
        }
        // Bundles, the manifest, the list and the archive have these names; a source file using
        // one would be mixed up with what is written here.
        if (name.rfind(std::string(HotDataContext::Assetbundles) + "/", 0) == 0 || name == kListFile ||
            name == kArchiveFile) {
            ContentError(origin, "this name belongs to what the packer writes");
            return false;
        }
        if (EndsWith(name, kSceneExtension) || EndsWith(name, ".template.json")) {
            ContentError(origin, "hot scenes belong in Scenes/ (listed in hot.json) and hot templates in "
                                 "Resources/HotUpdate/");
            return false;
        }
        // Compares exactly, case included, with everything gathered so far, so the later of two
        // equal names gets the error.
        if (std::any_of(plain_.begin(), plain_.end(), [&](const auto& listed) { return listed.first == name; })) {
            ContentError(origin, "\"" + name + "\" is listed twice");
            return false;
        }
        return true;
    }

    // Encrypts and renames what hot.json says, in name order.
    void Store() {
        for (auto& [name, bytes] : plain_) {
            HotFile file;
            file.name = name;
            file.encrypted = Matches(config_.encrypt, name);
            file.md5Name = Matches(config_.md5Name, name);
            // Unencrypted bytes are moved out, which leaves plain_ hollow: this step can run only
            // once.
            file.stored = file.encrypted ? EncryptHotFile(bytes) : std::move(bytes);
            // Taken over the stored bytes, so for an encrypted file it covers the encrypted form
            // with its trailer.
            file.md5 = Md5Hex(file.stored);
            LevelVersionData entry;
            entry.name = file.name;
            entry.md5 = file.md5;
            entry.IsMd5Name = file.md5Name;
            // The class of the reading side works out the name on disk, so both sides agree on it.
            // The fields must be set first, since it gets nothing else to work from.
            file.realName = entry.RealName();
            files_.push_back(std::move(file));
        }
    }

    void Write(const fs::path& file, const std::vector<uint8_t>& bytes) {
        if (!WriteIfChanged(file, bytes)) job_.ioErrors.push_back(file.string() + ": cannot write");
    }

    void WriteOutputs() {
        // This list has no size or md5 for the archive: it goes into the archive itself, whose
        // hash cannot be known before it is built. The server's list below carries both.
        const std::vector<uint8_t> list = Bytes(LevelVersionXml(config_.version, files_));
        const fs::path shipped = job_.out / "StreamingAssets" / HotDataContext::HotDirector;
        Write(shipped / kListFile, list);
        for (const HotFile& file : files_)
            Write(shipped / file.realName, file.stored);
        if (job_.server.empty()) return;

        const fs::path server = job_.server / kServerFolder;
        std::vector<uint8_t> archive;
        try {
            // The limits on name length and file size are checked here, so they apply only when a
            // server folder is asked for. The shipped folder is already written by then.
            archive = PackageArchive(list, files_);
        } catch (const std::runtime_error& e) {
            ContentError("whole-package archive", e.what());
            return;
        }
        Write(server / kArchiveFile, archive);
        Write(server / kListFile,
              Bytes(LevelVersionXml(config_.version, files_, Md5Hex(archive), static_cast<int64_t>(archive.size()))));
        for (const HotFile& file : files_)
            Write(server / file.realName, file.stored);
    }

    PackJob& job_;
    HotConfig config_;
    std::map<std::string, BundlePlan> resource_, shared_, scene_; // by bundle name
    std::map<std::string, std::set<std::string>> bundlesOfPath_;  // resource path → bundle names
    // Listed name and bytes before encryption; Run sorts it, then Store empties its contents into
    // files_.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> plain_;
    std::vector<HotFile> files_;
};

} // namespace

std::string Md5Hex(const std::vector<uint8_t>& bytes) {
    std::string hex;
    for (uint8_t b : Digest(EVP_md5(), bytes))
        hex += fmt::format("{:02x}", b);
    return hex;
}

// The key is the first 16 bytes of the content's own SHA-256, also passed as the third argument,
// and it travels at the end of the stored file. A reader must split off those 16 bytes before
// decrypting. Sizes and hashes in the list count them.
std::vector<uint8_t> EncryptHotFile(const std::vector<uint8_t>& plain) {
    std::vector<uint8_t> key = Digest(EVP_sha256(), plain);
    key.resize(kTrailer);
    std::vector<uint8_t> out = AESCrypto::Encrypt(plain, key, key);
    out.insert(out.end(), key.begin(), key.end());
    return out;
}

int64_t SizeKB(int64_t bytes) {
    // Rounds up: 0 stays 0, 1 and 1024 give 1, 1025 gives 2.
    return (bytes + 1023) / 1024;
}

// Writes the files in the order given and puts names in without escaping, which relies on
// ListableName having refused the characters XML reserves. An empty archiveMd5 selects the short
// form of the version element, and archiveSize is then ignored.
std::string LevelVersionXml(const std::string& version, const std::vector<HotFile>& files,
                            const std::string& archiveMd5, int64_t archiveSize) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<levelversion>\n";
    if (archiveMd5.empty())
        xml += fmt::format("<appversion name=\"appversion\">{}</appversion>\n", version);
    else
        xml += fmt::format("<appversion name=\"appversion\" sizeKB=\"{}\" md5=\"{}\">{}</appversion>\n",
                           SizeKB(archiveSize), archiveMd5, version);
    for (const HotFile& file : files)
        xml += fmt::format(
            "<level name=\"{}\" sizeKB=\"{}\" md5=\"{}\" IsUseEncryption=\"{}\" IsMd5Name=\"{}\">{}</level>\n",
            file.name, SizeKB(static_cast<int64_t>(file.stored.size())), file.md5, file.encrypted ? "True" : "False",
            file.md5Name ? "True" : "False", version);
    return xml + "</levelversion>";
}

// Without hot.json there is no hot folder. That is fine when nothing asks for one, a content error
// when hot files or tables would be dropped, and an I/O error when only a server folder was
// requested.
void WriteHotFolder(PackJob& job) {
    const fs::path configFile = job.source / kConfigFile;
    if (!fs::exists(configFile)) {
        if (!SortedFiles(job.source / HotDataContext::HotDirector).empty() || !job.hotFiles.empty() ||
            !job.hotTables.empty())
            job.contentErrors.push_back(std::string(kConfigFile) +
                                        " is missing: the hot files beside it would be lost");
        else if (!job.server.empty())
            job.ioErrors.push_back(std::string(kConfigFile) +
                                   " is missing: without it there is no hot folder to serve");
        return;
    }
    // Content of its own in that place would mix with the files written there, so it is refused
    // before hot.json is even read.
    if (fs::exists(job.source / "StreamingAssets" / HotDataContext::HotDirector)) {
        job.contentErrors.push_back("StreamingAssets/HotUpdate: the packer writes this folder from HotUpdate/");
        return;
    }
    auto text = ReadBytes(configFile);
    if (!text) {
        job.ioErrors.push_back(std::string(kConfigFile) + ": cannot read");
        return;
    }
    HotConfig config;
    try {
        config = ReadConfig(std::string(text->begin(), text->end()));
    } catch (const std::runtime_error& e) {
        job.contentErrors.push_back(std::string(kConfigFile) + ": " + e.what());
        return;
    }
    try {
        HotFolderWriter(job, std::move(config)).Run();
    } catch (const std::runtime_error& e) {
        // Failures of the digest, zip and LZMA steps end up here; mistakes in the content have
        // been reported one by one before.
        job.ioErrors.push_back(std::string("hot folder: ") + e.what());
    }
}

} // namespace garrison::tool
