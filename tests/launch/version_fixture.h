#pragma once
// The version check against a real resource server: a cpp-httplib server on the loopback address serving
// files from memory (with faults on request), a hot folder and settings file of this test program's own, and
// a user-interface side that records what it is told and answers its questions as the test says.

#include "common/resources/hot_data_context.h"
#include "common/tool.h"
#include "engine/content.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/preferences.h"
#include "launch/level_mutual.h"
#include "launch/level_version.h"

#include "log_capture.h"
#include "world_fixture.h"

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace garrison::testing {

namespace fs = std::filesystem;

// One file as the packer lists it: the stored bytes and the list line's fields.
struct HotFile {
    std::string name;
    std::string bytes;
    bool md5Name = false;
    bool encrypted = false;
    int sizeKB = 1;
    std::string Md5() const { return Tool::Md5String(bytes); }
    // Where the file is stored, in the hot folder and on the server.
    std::string RealName() const {
        if (!md5Name) return name;
        size_t slash = name.rfind('/');
        return (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + Md5();
    }
};

// A LevelVersion.xml in the format of the packer, written here by hand so that the parser is checked against
// the format and not against itself. `appExtra` goes into the appversion element (sizeKB and md5 of an
// archive).
inline std::string ListText(const std::string& version, const std::vector<HotFile>& files,
                            const std::string& appExtra = "") {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<levelversion>\n<appversion name=\"appversion\"" +
                      appExtra + ">" + version + "</appversion>\n";
    for (const HotFile& f : files)
        xml += "<level name=\"" + f.name + "\" sizeKB=\"" + std::to_string(f.sizeKB) + "\" md5=\"" + f.Md5() +
               "\" IsUseEncryption=\"" + (f.encrypted ? "True" : "False") + "\" IsMd5Name=\"" +
               (f.md5Name ? "True" : "False") + "\">1</level>\n";
    return xml + "</levelversion>";
}

// A resource server holding files by path ("/LevelVersion.xml", "/a/b.ab"). `fault` sees every request first
// and answers it itself when it returns true.
class ResourceServer {
public:
    using Fault = std::function<bool(const httplib::Request&, httplib::Response&)>;

    ResourceServer() {
        server_.new_task_queue = [] { return new httplib::ThreadPool(8); };
        server_.set_tcp_nodelay(true);
        server_.set_keep_alive_timeout(1);
        server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ResourceServer() {
        server_.stop();
        thread_.join();
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void Put(const std::string& path, std::string bytes) {
        std::lock_guard lock(lock_);
        files_[path] = std::move(bytes);
    }
    void Remove(const std::string& path) {
        std::lock_guard lock(lock_);
        files_.erase(path);
    }
    void SetFault(Fault fault) {
        std::lock_guard lock(lock_);
        fault_ = std::move(fault);
    }
    // Every request so far as "METHOD /path".
    std::vector<std::string> Requests() {
        std::lock_guard lock(lock_);
        return requests_;
    }
    int Count(const std::string& request) {
        int n = 0;
        for (const auto& r : Requests())
            n += r == request;
        return n;
    }
    void ClearRequests() {
        std::lock_guard lock(lock_);
        requests_.clear();
    }

private:
    void Answer(const httplib::Request& req, httplib::Response& res) {
        Fault fault;
        std::string body;
        bool found = false;
        {
            std::lock_guard lock(lock_);
            requests_.push_back(req.method + " " + req.path);
            fault = fault_;
            if (auto it = files_.find(req.path); it != files_.end()) {
                body = it->second;
                found = true;
            }
        }
        if (fault && fault(req, res)) return;
        if (!found) {
            res.status = 404;
            res.set_content("not here", "text/plain");
            return;
        }
        // cpp-httplib answers a Range header itself from the whole content.
        res.set_content(body, "application/octet-stream");
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex lock_;
    std::map<std::string, std::string> files_;
    std::vector<std::string> requests_;
    Fault fault_;
};

// Records every call; answers the size question with `agreeToDownload`.
class RecordingMutual : public ILevelMutual {
public:
    void OnAppVersionUpdate(std::shared_ptr<AppVersionHandle> handle) override { appVersionHandle = std::move(handle); }
    void OnOutDownLimit(float outSizeMb, std::shared_ptr<DownLimitHandle> handle) override {
        limitAsked = outSizeMb;
        if (answerAtOnce)
            handle->Agree(agreeToDownload);
        else
            limitHandle = std::move(handle);
    }
    void OnInitFileProgressUpdate(int cur, int total) override { copyProgress.push_back({cur, total}); }
    void OnDownResProgress(float progress) override { archiveProgress.push_back(progress); }
    void OnDecompressProgressUpdate(int cur, int total, float begin, float end) override {
        unpackProgress.push_back({cur, total, begin, end});
    }
    void OnUpdateProgress(int cur, int total) override {
        if (onUpdateProgress) onUpdateProgress(cur, total);
        updateProgress.push_back({cur, total});
    }
    void TipsBox(ErrorCode code, std::string msg) override { boxes.push_back({code, std::move(msg)}); }

    struct Unpack {
        int cur, total;
        float begin, end;
    };
    struct Box {
        ErrorCode code;
        std::string msg;
    };
    std::shared_ptr<AppVersionHandle> appVersionHandle;
    std::shared_ptr<DownLimitHandle> limitHandle;
    float limitAsked = -1;
    bool answerAtOnce = true;
    bool agreeToDownload = true;
    std::vector<std::pair<int, int>> copyProgress, updateProgress;
    std::vector<float> archiveProgress;
    std::vector<Unpack> unpackProgress;
    std::vector<Box> boxes;
    std::function<void(int, int)> onUpdateProgress;
};

class VersionTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        previousRoot_ = Content::Root();
        previousData_ = Application::persistentDataPath();
        previousPrefs_ = PlayerPrefs::File();
        if (!IsChild()) {
            fs::remove_all(Root());
            fs::create_directories(StreamingFolder());
            fs::create_directories(Root() / "data");
        }
        Content::SetRoot(Root() / "content");
        Application::SetPersistentDataPath((Root() / "data").string());
        Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        PlayerPrefs::SetFile((Root() / "data" / "prefs.json").string());
        if (!IsChild()) PlayerPrefs::DeleteAll();
        HotDataContext::IsHotUpdate = true;
        HotDataContext::SetInstance(nullptr);
        log_.emplace(Log::Level::Warning);
    }
    void TearDown() override {
        check.reset();
        log_.reset();
        HotDataContext::SetInstance(nullptr);
        Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        Content::SetRoot(previousRoot_);
        Application::SetPersistentDataPath(previousData_);
        PlayerPrefs::SetFile(previousPrefs_);
        if (!IsChild()) fs::remove_all(Root());
        WorldTest::TearDown();
    }

public:
    // A child process that the kill test starts works in its parent's folder.
    static bool IsChild() { return std::getenv("GARRISON_VERSION_CHILD_ROOT") != nullptr; }
    static fs::path Root() {
        if (const char* root = std::getenv("GARRISON_VERSION_CHILD_ROOT")) return root;
        return fs::temp_directory_path() / ("garrison_version_" + std::to_string(::getpid()));
    }
    // Ends a child process (a death test's), leaving no folder behind.
    [[noreturn]] static void ExitChild(int code) {
        fs::remove_all(Root());
        std::_Exit(code);
    }
    static fs::path HotFolder() { return Root() / "data" / "HotUpdate"; }
    static fs::path StreamingFolder() { return Root() / "content" / "StreamingAssets" / "HotUpdate"; }
    static fs::path LocalList() { return HotFolder() / "LevelVersion.xml"; }

    static void Write(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Serves the files and their list under `version`.
    void Publish(const std::vector<HotFile>& files, const std::string& version = "1.0.0",
                 const std::string& appExtra = "") {
        server.Put("/LevelVersion.xml", ListText(version, files, appExtra));
        for (const HotFile& f : files)
            server.Put("/" + f.RealName(), f.bytes);
    }
    // Puts the files and their list into the hot folder, as an earlier update left them.
    static void Install(const std::vector<HotFile>& files, const std::string& version = "1.0.0") {
        Write(LocalList(), ListText(version, files));
        for (const HotFile& f : files)
            Write(HotFolder() / f.RealName(), f.bytes);
    }

    // Runs frames until the check is done or has stopped with a box (or 30 s have passed); true when done.
    bool RunCheck(float limitMb = 20.0f) {
        check = std::make_shared<LevelVersion>(server.Url(), mutual, limitMb);
        return RunUntilSettled();
    }
    bool RunUntilSettled() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (check->keepWaiting() && mutual->boxes.empty() && !mutual->appVersionHandle && !mutual->limitHandle &&
               std::chrono::steady_clock::now() < until)
            Engine::RunFrame();
        return !check->keepWaiting();
    }

    // The local list as the version check reads it; fails the test when it does not parse.
    static VersionMap LocalEntries() {
        try {
            return LevelVersion::XmlToVerDictionary(Read(LocalList()));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the local list does not parse: " << e.what();
            return {};
        }
    }
    // Every file of `files` is stored with its bytes and listed with its md5.
    static void ExpectInstalled(const std::vector<HotFile>& files) {
        VersionMap local = LocalEntries();
        for (const HotFile& f : files) {
            EXPECT_EQ(Read(HotFolder() / f.RealName()), f.bytes) << f.name;
            ASSERT_TRUE(local.contains(f.name)) << f.name;
            EXPECT_EQ(local.at(f.name)->md5, f.Md5()) << f.name;
        }
    }

    static bool Logged(const std::string& text) { return LogCapture::Holds(text); }

    ResourceServer server;
    std::shared_ptr<RecordingMutual> mutual = std::make_shared<RecordingMutual>();
    std::shared_ptr<LevelVersion> check;

private:
    std::optional<LogCapture> log_;
    fs::path previousRoot_;
    std::string previousData_, previousPrefs_;
};

// The archive in the packer's format, compressed by the stand-alone compressor: its list first, then one entry
// a file (1-byte name length, name, 4-byte little-endian length, bytes).
inline std::string MakeArchive(const fs::path& scratch, const std::string& list, const std::vector<HotFile>& files,
                               const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    std::string decoded;
    auto add = [&](const std::string& name, const std::string& bytes) {
        decoded.push_back(static_cast<char>(name.size()));
        decoded += name;
        uint32_t n = static_cast<uint32_t>(bytes.size());
        for (int i = 0; i < 4; ++i)
            decoded.push_back(static_cast<char>(n >> (8 * i)));
        decoded += bytes;
    };
    add("LevelVersion.xml", list);
    for (const HotFile& f : files)
        add(f.name, f.bytes);
    for (const auto& [name, bytes] : extra)
        add(name, bytes);
    VersionTest::Write(scratch / "archive.raw", decoded);
    std::string command = "xz --format=lzma -c '" + (scratch / "archive.raw").string() + "' > '" +
                          (scratch / "archive.lzma").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return VersionTest::Read(scratch / "archive.lzma");
}

// Files "f0" ... of one KB each (`count` of them), each with its own bytes.
inline std::vector<HotFile> NumberedFiles(int count, const std::string& prefix = "res/f", size_t bytes = 1024) {
    std::vector<HotFile> files;
    for (int i = 0; i < count; ++i) {
        std::string content = prefix + std::to_string(i) + ":";
        content.resize(bytes, static_cast<char>('a' + i % 26));
        files.push_back({.name = prefix + std::to_string(i), .bytes = content});
    }
    return files;
}

} // namespace garrison::testing
