#include "launch/level_version.h"

#include "common/resources/hot_data_context.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/preferences.h"
#include "engine/platform/web_request.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"

#include <filesystem>
#include <set>
#include <stdexcept>

namespace garrison {

namespace fs = std::filesystem;

namespace {

// A local file as the web request reads it.
std::string FileUrl(const std::string& path) {
    size_t start = path.find_first_not_of('/');
    return "file:///" + (start == std::string::npos ? std::string() : path.substr(start));
}

std::string TrimStart(const std::string& text) {
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

// The first dot-separated part as an integer, or nothing.
std::optional<long long> MajorVersion(const std::string& version) {
    std::string first = version.substr(0, version.find('.'));
    try {
        size_t used = 0;
        long long value = std::stoll(first, &used);
        if (used == first.size()) return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

} // namespace

void LevelVersionBehaviour::OnDestroy() {
    auto callbacks = onDestroy;
    for (auto& callback : callbacks)
        if (callback) callback();
}

LevelVersion::LevelVersion(std::string webUrl, std::shared_ptr<ILevelMutual> mutual, float downSizeLimitTips)
    : downSizeLimitTips(downSizeLimitTips), webUrl(std::move(webUrl)), mutual(std::move(mutual)) {
    if (!this->mutual) throw std::invalid_argument("ILevelMutual:mutual is Null");
    Log::Error("url:{}", this->webUrl);
    Handle<SceneObject> object = SceneObject::Create(LevelVersionBehaviour::kObjectName);
    behaviour = object->AddComponent<LevelVersionBehaviour>();
    behaviour->StartRoutine(Start());
}

// The routines use this object; they must not outlive it.
LevelVersion::~LevelVersion() {
    if (!behaviour) return;
    behaviour->StopAllRoutines();
    Destroy(&behaviour->sceneObject());
}

void LevelVersion::Stop(ErrorCode code, std::string message) {
    stopped_ = true;
    mutual->TipsBox(code, std::move(message));
}

bool LevelVersion::LocalListExists() const {
    std::error_code ec;
    return fs::is_regular_file(HotDataContext::FileReadPath() + kListFile, ec);
}

Routine LevelVersion::Start() {
    bool newInstallation = false;
    if (!LocalListExists()) {
        co_await OnStreamingCopyToPersistent();
        if (stopped_) co_return;
        newInstallation = true;
    } else {
        // Pieces of writes that a killed run left behind.
        std::error_code ec;
        fs::remove_all(fs::path(HotDataContext::FileReadPath()) / kWorkingFolder, ec);
    }
    if (!HotDataContext::IsHotUpdate || webUrl.empty()) {
        m_keepWaiting = false;
        co_return;
    }

    co_await DownLevelVersionXml();
    if (stopped_) co_return;
    co_await LoadLocalVersionXml();
    if (newInstallation || PlayerPrefs::GetInt(kAppVersion) == 0) {
        co_await DownDeCompressionPackage();
        if (stopped_) co_return;
    }
    co_await CheckVersion();

    if (ServerVersionIsOlder()) {
        mutual->OnAppVersionUpdate(std::make_shared<AppVersionHandle>([] { Application::Quit(); }));
        for (;;)
            co_await NextFrame();
    }
    if (downVerDataList.empty()) {
        // The list forgets what the server dropped; otherwise an up-to-date start leaves it alone.
        if (dropped_ && !SaveOrStop()) co_return;
        m_keepWaiting = false;
        co_return;
    }

    float needMb = GetNeedDownSize(downVerDataList);
    if (needMb > downSizeLimitTips) {
        // The box may outlive this check, so the answer goes to a shared cell rather than to this object.
        auto answer = std::make_shared<std::optional<bool>>();
        mutual->OnOutDownLimit(needMb, std::make_shared<DownLimitHandle>([answer](bool agree) {
                                   *answer = agree;
                                   if (!agree) Application::Quit();
                               }));
        while (!answer->has_value())
            co_await NextFrame();
        if (!**answer)
            for (;;)
                co_await NextFrame();
    }

    co_await DownUpdateVersion();
    if (stopped_) co_return;
    m_keepWaiting = false;
    Destroy(&behaviour->sceneObject());
    Log::Info("下载更新完毕");
}

bool LevelVersion::ServerVersionIsOlder() const {
    std::string local;
    if (auto it = localVerDataDic.find(kAppVersion); it != localVerDataDic.end()) local = it->second->version;
    Log::Info("服务端版本号{},本地版本号:{}", netVersion, local);
    auto server = MajorVersion(netVersion), mine = MajorVersion(local);
    return server && mine && *server < *mine;
}

bool LevelVersion::ReadLocalList(const std::string& text) {
    try {
        localVerDataDic = XmlToVerDictionary(text);
        return true;
    } catch (const std::exception& e) {
        Log::Error("错误:{}!   {}LevelVersion.xml", e.what(), HotDataContext::FileReadPath());
        localVerDataDic.clear();
        return false;
    }
}

Routine LevelVersion::OnStreamingCopyToPersistent() {
    const std::string folder = HotDataContext::FileReadPath();
    std::error_code ec;
    fs::remove_all(folder, ec);

    const std::string shippedList = HotDataContext::streamingReadPath() + "/" + kListFile;
    auto listRequest = WebRequest::Get(shippedList);
    co_await listRequest;
    if (!listRequest->error().empty()) {
        Log::Error("{}: {}", shippedList, listRequest->error());
        Log::Error("the application ships no LevelVersion.xml: nothing is copied to the hot folder");
        co_return;
    }
    fs::create_directories(folder, ec);
    const std::string listText = listRequest->text();
    if (!ReadLocalList(listText)) co_return;

    // Only what was really copied is listed, so that a file missing from the shipment is downloaded later.
    const int total = static_cast<int>(localVerDataDic.size());
    int done = 0;
    std::vector<std::string> missing;
    for (auto& [name, entry] : localVerDataDic) {
        if (name == kAppVersion) {
            ++done;
            continue;
        }
        mutual->OnInitFileProgressUpdate(done, total);
        auto request =
            WebRequest::Get(HotDataContext::streamingReadPath() + "/" + *HotDataContext::StoredName(entry->RealName()));
        co_await request;
        std::string error = request->error();
        if (error.empty()) {
            if (!WriteBeside(*StoredPath(entry->RealName()), request->bytes(), error)) {
                Stop(ErrorCode::DownloadFailed, error);
                co_return;
            }
        } else {
            Log::Error("{} is not copied: {}", entry->RealName(), error);
            missing.push_back(name);
        }
        ++done;
        mutual->OnInitFileProgressUpdate(done, total);
    }

    // Written anew rather than copied, so that it holds neither the entries skipped when it was read nor the
    // files that are missing.
    for (const auto& name : missing)
        localVerDataDic.erase(name);
    std::string error;
    if (!FlushHotFolder(error) || !WriteList(ListTextOf(localVerDataDic))) {
        Stop(ErrorCode::DownloadFailed, fmt::format("{}{} cannot be written {}", folder, kListFile, error));
        co_return;
    }
    Log::Info("所有文件拷贝完成!!!!");
}

Routine LevelVersion::DownLevelVersionXml() {
    const std::string url = webUrl + "/" + kListFile;
    auto request = WebRequest::Get(url);
    co_await request;
    std::string error = request->error();
    if (error.empty()) {
        try {
            netVerDataDic = XmlToVerDictionary(TrimStart(request->text()));
            if (auto it = netVerDataDic.find(kAppVersion); it != netVerDataDic.end())
                netVersion = it->second->version;
            else
                error = "the list has no appversion";
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    if (error.empty()) co_return;
    netVerDataDic.clear();
    Log::Error("{}  {}", url, error);
    Stop(ErrorCode::HotResAddressLose, url + "  " + error);
}

Routine LevelVersion::LoadLocalVersionXml() {
    if (!localVerDataDic.empty() || !LocalListExists()) co_return;
    auto request = WebRequest::Get(FileUrl(HotDataContext::FileReadPath() + kListFile));
    co_await request;
    if (!request->error().empty()) {
        Log::Error("错误:{}!   {}LevelVersion.xml", request->error(), HotDataContext::FileReadPath());
        co_return;
    }
    ReadLocalList(request->text());
}

Routine LevelVersion::CheckVersion() {
    if (auto it = netVerDataDic.find(kAppVersion); it != netVerDataDic.end()) {
        AddLevelVersion(levelVersionXML, *it->second);
        netVerDataDic.erase(it);
    }

    if (localVerDataDic.empty()) {
        if (LocalListExists()) co_await LoadLocalVersionXml();
        if (localVerDataDic.empty()) {
            for (auto& [name, entry] : netVerDataDic)
                downVerDataList.push_back(entry);
            auto app = std::make_shared<LevelVersionData>();
            app->name = kAppVersion;
            app->version = netVersion;
            localVerDataDic.emplace(kAppVersion, app);
            co_return;
        }
    }

    // A file the server no longer lists goes, unless a listed entry is stored at the same place (md5-named
    // entries with equal bytes share one file).
    std::error_code ec;
    std::set<std::string> listedPaths;
    for (auto& [name, entry] : netVerDataDic)
        if (auto path = StoredPath(entry->RealName())) listedPaths.insert(*path);
    for (auto& [name, entry] : localVerDataDic) {
        if (name == kAppVersion || netVerDataDic.contains(name)) continue;
        dropped_ = true;
        if (auto path = StoredPath(entry->RealName()); path && !listedPaths.contains(*path)) fs::remove(*path, ec);
    }
    for (auto& [name, entry] : netVerDataDic) {
        auto local = localVerDataDic.find(name);
        bool kept = local != localVerDataDic.end() && local->second->md5 == entry->md5 &&
                    local->second->IsMd5Name == entry->IsMd5Name &&
                    fs::is_regular_file(*StoredPath(local->second->RealName()), ec);
        if (kept)
            AddLevelVersion(levelVersionXML, *entry);
        else
            downVerDataList.push_back(entry);
    }
}

GARRISON_REFLECT(LevelVersionBehaviour) {
    r.Base<Behaviour>();
    r.Field("onDestroy", &LevelVersionBehaviour::onDestroy).stored = false;
}

GARRISON_REFLECT(LevelVersion) {
    using C = LevelVersion;
    r.Constructor<std::string, std::shared_ptr<ILevelMutual>, float>();
    r.Property("keepWaiting", [](C& c) { return c.keepWaiting(); });
    r.Field("downSizeLimitTips", &C::downSizeLimitTips);
    r.Field("m_keepWaiting", &C::m_keepWaiting);
    r.Field("localVerDataDic", &C::localVerDataDic);
    r.Field("netVerDataDic", &C::netVerDataDic);
    r.Field("downVerDataList", &C::downVerDataList);
    r.Field("levelVersionXML", &C::levelVersionXML);
    r.StaticProperty("sizeSaveVerFile", [] { return C::sizeSaveVerFile; });
    r.Field("netVersion", &C::netVersion);
    r.Field("webUrl", &C::webUrl);
    r.Field("mutual", &C::mutual);
    r.Field("behaviour", &C::behaviour);
    r.Method("Start", [](C& c) { return Unstarted(c.Start()); });
    r.Method("OnStreamingCopyToPersistent", [](C& c) { return Unstarted(c.OnStreamingCopyToPersistent()); });
    r.Method("DownLevelVersionXml", [](C& c) { return Unstarted(c.DownLevelVersionXml()); });
    r.Method("LoadLocalVersionXml", [](C& c) { return Unstarted(c.LoadLocalVersionXml()); });
    r.Method("DownDeCompressionPackage", [](C& c) { return Unstarted(c.DownDeCompressionPackage()); });
    r.Method("CheckVersion", [](C& c) { return Unstarted(c.CheckVersion()); });
    r.Method("DownUpdateVersion", [](C& c) { return Unstarted(c.DownUpdateVersion()); });
    r.Static("XmlToVerDictionary", &C::XmlToVerDictionary);
    r.Static("AddLevelVersion", [](std::string builder, std::shared_ptr<LevelVersionData> entry) {
        if (entry) C::AddLevelVersion(builder, *entry);
        return builder;
    });
    r.Method("SaveLevelVersion", &C::SaveLevelVersion);
    r.Static("GetNeedDownSize", &C::GetNeedDownSize);
}

} // namespace garrison
