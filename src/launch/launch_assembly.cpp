// The launcher's loading of the game assembly: from the installed hot files or from the copy shipped with the
// application, each checked against its list's md5 before the script host sees a byte of it.

#include "common/resources/hot_data_context.h"
#include "common/resources/hot_www.h"
#include "engine/log.h"
#include "engine/platform/web_request.h"
#include "launch/launch_manager.h"
#include "launch/launch_support.h"
#include "launch/level_version.h"
#include "scripthost/script_host_manager.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>

namespace garrison {

namespace {

namespace fs = std::filesystem;

constexpr const char* kAssembly = ScriptHostManager::dllPath;
constexpr const char* kSymbols = ScriptHostManager::pdbPath;
constexpr const char* kErrorCodes = "PBData/PBErrorCode.pbd";

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// Rewrites the local list without the entries of `name`, so that the next version check fetches that file again.
void ForgetListedFile(const std::string& name) {
    const std::string path = HotDataContext::FileReadPath() + LevelVersion::kListFile;
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes)) return;
    try {
        VersionMap kept;
        for (auto& [listed, entry] : LevelVersion::XmlToVerDictionary(std::string(bytes.begin(), bytes.end())))
            if (listed == LevelVersion::kAppVersion || HotDataContext::TrimSeparators(listed) != name)
                kept.emplace(listed, entry);
        LevelVersion::WriteList(LevelVersion::ListTextOf(kept));
    } catch (const std::exception& e) {
        Log::Error("{} cannot be read: {}", path, e.what());
    }
    HotDataContext::SetInstance(nullptr);
}

// The installed assembly as it is stored, when the local list names it and its md5 matches; a file that does
// not match is deleted and forgotten by the list.
bool ReadCheckedHotAssembly(std::vector<uint8_t>& stored, bool& encrypted) {
    auto& listed = HotDataContext::Instance()->LevelVersionDic();
    auto found = listed.find(kAssembly);
    if (found == listed.end() || !found->second) {
        Log::Error("{}: the local LevelVersion.xml does not list it", kAssembly);
        return false;
    }
    LevelVersionData& entry = *found->second;
    std::optional<std::string> path = LevelVersion::StoredPath(entry.RealName());
    if (!path) {
        Log::Error("{}: its stored name \"{}\" is outside the hot files", kAssembly, entry.RealName());
        return false;
    }
    if (!ReadFile(*path, stored)) {
        Log::Error("{}: cannot read {}", kAssembly, *path);
        return false;
    }
    if (std::string md5 = launch::Md5Of(stored); md5 != entry.md5) {
        Log::Error("{}: md5 {} instead of {}; deleted, so that the next start fetches it again", kAssembly, md5,
                   entry.md5);
        std::error_code ec;
        fs::remove(*path, ec);
        if (ec) Log::Error("{}: cannot delete {}: {}", kAssembly, *path, ec.message());
        ForgetListedFile(kAssembly);
        stored.clear();
        return false;
    }
    encrypted = entry.IsUseEncryption;
    return true;
}

// Hands the bytes to the script host; false, logged, when it refuses them.
bool LoadAssembly(std::span<const uint8_t> dll, std::span<const uint8_t> pdb) {
    try {
        ScriptHostManager::InstanceAppDomain(dll, pdb);
    } catch (const std::exception& e) {
        Log::Error("{}: the script host refused it: {}", kAssembly, e.what());
    }
    if (ScriptHostManager::isLoading()) return true;
    ScriptHostManager::set_appdomain(nullptr);
    return false;
}

} // namespace

Routine LaunchManager::LoadHotDllDomain() {
    ScriptHostManager::set_appdomain(nullptr);
    std::vector<uint8_t> dll;
    bool encrypted = false;
    if (!ReadCheckedHotAssembly(dll, encrypted)) co_return;
    if (encrypted) {
        try {
            dll = HotDataContext::DecryptBytes(dll);
        } catch (const std::exception& e) {
            Log::Error("{}: {}", kAssembly, e.what());
            co_return;
        }
    }
    auto symbols = std::make_shared<HotWWW>(kSymbols);
    co_await WaitFor(symbols);
    std::vector<uint8_t> pdb;
    if (symbols->error().empty()) {
        try {
            pdb = symbols->bytes();
        } catch (const std::exception& e) {
            Log::Error("{}: {}", kSymbols, e.what());
        }
    }
    LoadAssembly(dll, pdb);
}

Routine LaunchManager::LoadStreamingDllDomain() {
    const std::string listPath = HotDataContext::streamingReadPath() + "/" + LevelVersion::kListFile;
    auto list = WebRequest::Get(listPath);
    co_await list;
    if (!list->error().empty()) {
        Log::Error("{} PATH:{}", list->error(), listPath);
        co_return;
    }
    std::vector<VersionEntry> entries;
    try {
        // The parser reads CR LF line ends as LF, so a list written on any system reads the same.
        entries = HotDataContext::GetVersionData(list->text(), {kAssembly, kSymbols, kErrorCodes});
    } catch (const std::exception& e) {
        Log::Error("{} PATH:{}", e.what(), listPath);
        co_return;
    }
    levelVerPBErrorCode = entries[2];

    ScriptHostManager::set_appdomain(nullptr);
    VersionEntry assembly = entries[0];
    std::string name = assembly ? assembly->RealName() : kAssembly;
    std::optional<std::string> path = HotDataContext::JoinInside(HotDataContext::streamingReadPath(), name);
    if (!path) {
        Log::Error("{}: its stored name \"{}\" is outside the shipped hot files", kAssembly, name);
        co_return;
    }
    auto fetch = WebRequest::Get(*path);
    co_await fetch;
    if (!fetch->error().empty()) {
        Log::Error("{}  path:{}", fetch->error(), kAssembly);
        co_return;
    }
    std::vector<uint8_t> dll = fetch->bytes();
    if (assembly) {
        if (std::string md5 = launch::Md5Of(dll); md5 != assembly->md5) {
            Log::Error("{}: the shipped copy has md5 {} instead of {}", kAssembly, md5, assembly->md5);
            co_return;
        }
        if (assembly->IsUseEncryption) {
            try {
                dll = HotDataContext::DecryptBytes(dll);
            } catch (const std::exception& e) {
                Log::Error("{}: {}", kAssembly, e.what());
                co_return;
            }
        }
    }
    LoadAssembly(dll, {});
}

} // namespace garrison
