// The download loop of the version check: one HEAD and one GET a file, on the main thread. A request that
// finishes while the frame loop waits resumes the loop at once, so a file costs two round trips, not frames.

#include "launch/level_version.h"

#include "common/resources/hot_data_context.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/web_request.h"
#include "launch/launch_support.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace garrison {

namespace fs = std::filesystem;

namespace {

// A request that takes longer than this has stalled: the HEAD at once, a GET by the file's size at a slow
// carrier's rate.
constexpr int kHeadTimeoutSeconds = 30;
constexpr int kMinimumKBPerSecond = 50;

int GetTimeoutSeconds(const LevelVersionData& entry) {
    return kHeadTimeoutSeconds + std::max(entry.size, 0) / kMinimumKBPerSecond;
}

bool IsWebAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

} // namespace

std::string LevelVersion::FileAddress(const std::string& realName) const {
    // Only names with a stored place reach the download list. The separators stay, so that a name with a space,
    // '#', '?' or '%' asks for that file and nothing else.
    return webUrl + "/" + launch::PercentEscaped(HotDataContext::StoredName(realName).value_or(realName), "/");
}

Routine LevelVersion::DownUpdateVersion() {
    // The list first forgets the files about to be replaced, then they go.
    std::error_code ec;
    fs::create_directories(HotDataContext::FileReadPath(), ec);
    if (!SaveOrStop()) co_return;
    // Two md5-named entries with equal bytes share one stored file: it stays while a kept entry names it.
    std::set<std::string> replaced, keptPaths;
    for (const auto& entry : downVerDataList)
        replaced.insert(entry->name);
    for (auto& [name, entry] : netVerDataDic)
        if (!replaced.contains(name))
            if (auto path = StoredPath(entry->RealName())) keptPaths.insert(*path);
    for (const auto& entry : downVerDataList) {
        auto local = localVerDataDic.find(entry->name);
        if (local == localVerDataDic.end()) continue;
        auto path = StoredPath(local->second->RealName());
        if (path && !keptPaths.contains(*path)) fs::remove(*path, ec);
    }

    // A stop keeps what has been downloaded: the list is saved before the box goes up.
    auto stop = [this](std::string message) {
        SaveLevelVersion();
        Stop(ErrorCode::DownloadFailed, std::move(message));
    };
    const int count = static_cast<int>(downVerDataList.size());
    int unsavedKB = 0;
    for (int i = 0; i < count; ++i) {
        mutual->OnUpdateProgress(i, count);
        LevelVersionData& entry = *downVerDataList[static_cast<size_t>(i)];
        const std::string url = FileAddress(entry.RealName());
        Log::Info("down:{}", entry.RealName());

        // The existence test: an unreachable network says nothing about the file.
        auto head = WebRequest::Head(url);
        head->timeout = kHeadTimeoutSeconds;
        co_await head;
        bool notFound = !IsWebAddress(url) || head->responseCode() == 404;
        if (notFound && Application::internetReachability() != NetworkReachability::NotReachable) {
            stop(fmt::format("{}  url:{}", "404 NotFound", url));
            co_return;
        }

        std::vector<uint8_t> bytes;
        for (int failures = 0;;) {
            auto get = WebRequest::Get(url);
            get->timeout = GetTimeoutSeconds(entry);
            co_await get;
            std::string error = get->error();
            if (get->responseCode() == 404) {
                stop(fmt::format("{}  url:{}", "404 NotFound", url));
                co_return;
            }
            if (error.empty() && launch::Md5Of(get->bytes()) != entry.md5)
                error = fmt::format("md5 {} instead of {}", launch::Md5Of(get->bytes()), entry.md5);
            if (error.empty()) {
                bytes = get->bytes();
                break;
            }
            Log::Error("{}  url:{}", error, url);
            if (++failures == kFailuresInARow) {
                stop(fmt::format("{}  url:{}", error, url));
                co_return;
            }
            Log::Error("重新下载:{}", url);
            co_await WaitRealSeconds(0.2);
        }

        std::string error;
        if (!WriteBeside(*StoredPath(entry.RealName()), bytes, error)) {
            stop(error);
            co_return;
        }
        AddLevelVersion(levelVersionXML, entry);
        unsavedKB += entry.size;
        if (unsavedKB > sizeSaveVerFile) {
            unsavedKB = 0;
            if (!SaveOrStop()) co_return;
        }
    }
    mutual->OnUpdateProgress(count, count);
    SaveOrStop();
}

} // namespace garrison
