// The whole-package install: one resumable download of the server's archive, unpacked into the hot folder
// before the file lists are compared. Whatever goes wrong with the archive (missing on the server, cut,
// corrupt, unwritable), it is deleted and the single downloads of the comparison take over; the local list is
// only replaced once every entry has been handled.

#include "launch/level_version.h"

#include "common/resources/hot_data_context.h"
#include "common/resources/http_download.h"
#include "common/resources/lzma_package_tool.h"
#include "engine/log.h"
#include "engine/platform/preferences.h"
#include "engine/time.h"
#include "launch/launch_support.h"

#include <filesystem>
#include <set>
#include <stdexcept>

namespace garrison {

namespace fs = std::filesystem;

// What one install has seen of the archive.
struct PackageUnpacking {
    VersionMap packageList; // the archive's own list, without its "appversion"
    bool listRead = false;
    int totalCount = 0;
    int curCount = 0;
    std::set<std::string> listed; // entries installed or found in place, now in the new local list
    std::string problem; // why the install stopped; empty while it goes on
};

namespace {

bool SameFile(const LevelVersionData& a, const LevelVersionData& b) {
    return a.md5 == b.md5 && a.IsMd5Name == b.IsMd5Name;
}

} // namespace

Routine LevelVersion::DownDeCompressionPackage() {
    auto announced = netVerDataDic.find(kAppVersion);
    if (announced == netVerDataDic.end() || announced->second->size <= 0) co_return;
    const std::string archiveMd5 = announced->second->md5;
    const std::string archive = HotDataContext::FileReadPath() + kAppVersion;

    // A partial download of another archive is never resumed.
    std::error_code ec;
    std::string startedMd5 = PlayerPrefs::GetString(kAppVersionMd5);
    if (!startedMd5.empty() && startedMd5 != archiveMd5 && fs::exists(archive, ec)) fs::remove(archive, ec);
    PlayerPrefs::SetString(kAppVersionMd5, archiveMd5);
    PlayerPrefs::Save();

    auto download = std::make_shared<HttpDownLoad>();
    behaviour->onDestroy.push_back([download] { download->Close(); });
    download->DownLoad(webUrl + "/" + kAppVersion, archive);
    // A server that keeps failing the archive gives way to the single downloads, as a single file does.
    bool givenUp = false;
    {
        RealTimeWork pending; // the download's thread, with its retries, runs on the clock
        while (!download->isDone() && !download->isFailed()) {
            if (download->fruitlessAttempts() >= kFailuresInARow) {
                download->Close();
                givenUp = true;
                break;
            }
            mutual->OnDownResProgress(download->progress());
            co_await NextFrame();
        }
    }
    if (givenUp || download->isFailed()) {
        Log::Error("the whole-package archive is not installed: {}", download->error());
        fs::remove(archive, ec);
        co_return;
    }
    mutual->OnDownResProgress(1.0f);

    mutual->OnDecompressProgressUpdate(0, 1, 0.5f, 1.0f);
    auto job = std::make_shared<ZipDecompressAsyncData>();
    behaviour->onDestroy.push_back([job] { job->Interrupt(); });
    PackageUnpacking install;
    auto onDecoding = [this](int64_t position, int64_t length) {
        mutual->OnDecompressProgressUpdate(static_cast<int>(position), static_cast<int>(length), 0.0f, 0.5f);
    };
    // A failure here stops the unpacking through the job, which then ends with an error.
    auto onEntry = [this, &install, job](std::string name, std::vector<uint8_t> bytes) -> bool {
        if (!install.problem.empty()) return false;
        try {
            if (!install.listRead) {
                ReadPackageList(install, bytes);
                return false;
            }
            ++install.curCount;
            bool written = InstallPackageEntry(install, name, bytes);
            mutual->OnDecompressProgressUpdate(install.curCount, install.totalCount, 0.5f, 1.0f);
            return written;
        } catch (const std::exception& e) {
            install.problem = e.what();
            job->Interrupt();
            return false;
        }
    };
    co_await LzmaPackageTool::EnumDecompressToFiles(archive, onDecoding, onEntry, job);

    std::string problem = !install.problem.empty() ? install.problem : job->error();
    if (problem.empty() && !install.listRead) problem = "the archive is empty";
    if (!problem.empty()) {
        Log::Error("the whole-package archive is not installed: {}", problem);
        levelVersionXML.clear();
        fs::remove(archive, ec);
        co_return;
    }
    // Local files that the archive did not install stay listed, so that the comparison keeps them or deletes
    // what the server no longer lists, rather than leaving them in the hot folder unlisted. Their bytes are
    // untouched: the archive writes only the entries it lists.
    for (auto& [name, entry] : localVerDataDic)
        if (name != kAppVersion && !install.listed.contains(name)) AddLevelVersion(levelVersionXML, *entry);
    if (!SaveOrStop()) co_return;
    levelVersionXML.clear();
    localVerDataDic.clear();
    PlayerPrefs::SetInt(kAppVersion, 1);
    PlayerPrefs::Save();
    fs::remove(archive, ec);
}

// The archive's own list, its first entry: its version starts the new local list.
void LevelVersion::ReadPackageList(PackageUnpacking& install, const std::vector<uint8_t>& bytes) {
    install.listRead = true;
    install.packageList = XmlToVerDictionary(std::string(bytes.begin(), bytes.end()));
    auto app = install.packageList.find(kAppVersion);
    if (app == install.packageList.end()) throw std::runtime_error("the archive's list has no appversion");
    AddLevelVersion(levelVersionXML, *app->second);
    install.packageList.erase(app);
    install.totalCount = static_cast<int>(install.packageList.size());
    if (!ForgetFilesTheArchiveReplaces(install.packageList))
        throw std::runtime_error("the local list cannot be written");
}

// The archive overwrites files that the local list names with another md5; the list on disk forgets them
// first, so that it never names a file with other bytes, whenever the unpacking stops.
bool LevelVersion::ForgetFilesTheArchiveReplaces(const VersionMap& packageList) {
    VersionMap kept;
    for (auto& [name, entry] : localVerDataDic) {
        auto packaged = packageList.find(name);
        auto served = netVerDataDic.find(name);
        bool replaced = packaged != packageList.end() && served != netVerDataDic.end() &&
                        SameFile(*packaged->second, *served->second) && !SameFile(*entry, *packaged->second);
        if (!replaced) kept.emplace(name, entry);
    }
    return kept.size() == localVerDataDic.size() || WriteList(ListTextOf(kept));
}

bool LevelVersion::InstallPackageEntry(PackageUnpacking& install, const std::string& name,
                                       const std::vector<uint8_t>& bytes) {
    auto packaged = install.packageList.find(name);
    auto served = netVerDataDic.find(name);
    if (packaged == install.packageList.end() || served == netVerDataDic.end()) return false;
    LevelVersionData& entry = *packaged->second;
    if (!SameFile(entry, *served->second) || launch::Md5Of(bytes) != entry.md5) return false;

    auto local = localVerDataDic.find(name);
    bool replace = local == localVerDataDic.end() || !SameFile(*local->second, entry);
    if (replace) {
        std::string error;
        // Unpacking stops here; the archive then counts as broken and the single downloads meet the same disk.
        if (!WriteBeside(*StoredPath(entry.RealName()), bytes, error)) throw std::runtime_error(error);
    }
    AddLevelVersion(levelVersionXML, entry);
    install.listed.insert(name);
    return replace;
}

} // namespace garrison
