/*
 * Gives each launcher test a loopback HTTP server, private folders and freshly set process-wide
 * state, plus helpers that run frames and look at the outcome. SetUp saves the old content root,
 * data path and preferences file, then points them at Root() and the launcher at the server's
 * address; TearDown puts them back. A test sets the server's answers, places files with Ship,
 * creates the launcher and runs frames until a condition holds. Answers are made on the server's
 * own threads while frames run on the test's thread, so handlers and recorded requests share one
 * mutex.
 */
#pragma once
// The launcher against a real master server: a cpp-httplib server on the loopback address whose answers each
// test sets (late, twice, as error pages), a content root and data folder of this program's own with the
// message box's template, a localization table whose texts tell the boxes apart, and the game assembly of
// LauncherGame.cs with the hot-file lists that name it.

#include "common/config_data.h"
#include "common/language_mgr.h"
#include "common/resources/aes_crypto.h"
#include "common/resources/hot_data_context.h"
#include "common/resources/hot_updata_manager.h"
#include "common/resources/hot_www.h"
#include "common/tool.h"
#include "engine/command_line.h"
#include "engine/content.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/preferences.h"
#include "engine/platform/resources.h"
#include "engine/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "launch/hot_show_box.h"
#include "launch/launch_manager.h"
#include "scripthost/bindings/script_host_launch.h"
#include "scripthost/script_host_manager.h"

#include "log_capture.h"
#include "world_fixture.h"

#include <httplib.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace garrison::testing {

namespace fs = std::filesystem;

// The master server: each path answers as its handler says (404 "no such request" otherwise); every request
// is recorded with its decoded query.
class MasterServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    struct Seen {
        std::string path;
        std::multimap<std::string, std::string> query;
        std::string target; // as sent, still escaped
    };

    MasterServer() {
        // A delayed answer sleeps on its worker for the whole delay, so several workers are needed
        // for other requests to be answered meanwhile.
        server_.new_task_queue = [] { return new httplib::ThreadPool(8); };
        // An idle kept-open connection gives up its worker after about a second, which keeps the
        // join in the destructor short.
        server_.set_keep_alive_timeout(1);
        server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
        // Bound before the thread starts, so port_ is final by the time another thread runs and
        // HostPort() can be used once the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() does nothing to a server that is not running yet, so without this wait a
        // short-lived object could hang in join().
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~MasterServer() {
        server_.stop();
        thread_.join();
    }

    std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string Url() const { return "http://" + HostPort(); }

    // Replaces an earlier handler for the same path. A request already being answered goes on with
    // the copy it took.
    void On(const std::string& path, Handler handler) {
        std::lock_guard lock(lock_);
        handlers_[path] = std::move(handler);
    }
    // A plain answer; `delays` holds the seconds to wait before each answer in turn (the last repeats).
    void Text(const std::string& path, std::string body, int status = 200, std::vector<double> delays = {}) {
        // The counter is shared because Answer copies the handler for each request; a counter held
        // by value would start at 0 in each copy. With delays {2, 0} the first request waits two
        // seconds and the later ones not at all. Calling Text again for the path starts a new
        // count.
        auto turn = std::make_shared<std::atomic<size_t>>(0);
        On(path, [body, status, delays, turn](const httplib::Request&, httplib::Response& res) {
            size_t n = turn->fetch_add(1);
            // The empty case has to be tested first, as size() - 1 would wrap round to a huge
            // index.
            if (!delays.empty())
                std::this_thread::sleep_for(std::chrono::duration<double>(delays[std::min(n, delays.size() - 1)]));
            res.status = status;
            res.set_content(body, "text/plain; charset=utf-8");
        });
    }
    std::vector<Seen> Requests() {
        std::lock_guard lock(lock_);
        return seen_;
    }
    // Compares the decoded path without its query, so requests that differ only in parameters
    // count together.
    int Count(const std::string& path) {
        int n = 0;
        for (const Seen& s : Requests())
            n += s.path == path;
        return n;
    }

private:
    // The request is recorded before it is answered, so Count already includes one whose answer is
    // still being delayed. The handler is copied under the lock and run after its release: a
    // sleeping answer then does not hold up other requests, and a handler may itself call On or
    // Requests, which take the same non-recursive mutex.
    void Answer(const httplib::Request& req, httplib::Response& res) {
        Handler handler;
        {
            std::lock_guard lock(lock_);
            Seen seen{req.path, {}, req.target};
            for (const auto& [name, value] : req.params)
                seen.query.emplace(name, value);
            seen_.push_back(std::move(seen));
            if (auto it = handlers_.find(req.path); it != handlers_.end()) handler = it->second;
        }
        if (handler) {
            handler(req, res);
            return;
        }
        res.status = 404;
        res.set_content("no such request", "text/plain");
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    // Guards handlers_ and seen_.
    std::mutex lock_;
    std::map<std::string, Handler> handlers_;
    std::vector<Seen> seen_;
};

inline constexpr const char* kChannelIdPath = "/GamePay/index.php/svrconfigApi/getchannelid";
inline constexpr const char* kMasterAddressPath = "/GamePay/index.php/svrconfigApi/svrpath_new";
inline constexpr const char* kServerListPath = "/GamePay/index.php/svrconfigApi/getsvrinfo";
inline constexpr const char* kAccountPath = "/GamePay/index.php/globalaccountApi/getaccountinfo";

class LauncherTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Boxes wait for a click, as in a window: a closed box quits, which would end every later test's I/O.
        Engine::Configure({.headless = false, .fast = true});
        // Saved before anything is changed and before the skip below, so TearDown has the real
        // values to restore even when SetUp ends early.
        previousRoot_ = Content::Root();
        previousData_ = Application::persistentDataPath();
        previousPrefs_ = PlayerPrefs::File();
        fs::remove_all(Root());
        fs::create_directories(Root() / "content" / "StreamingAssets");
        fs::create_directories(Root() / "data");
        Content::SetRoot(Root() / "content");
        Application::SetPersistentDataPath((Root() / "data").string());
        PlayerPrefs::SetFile((Root() / "data" / "prefs.json").string());
        // Comes after SetFile so that the clearing applies to this test's own preferences and not
        // to the file that was set before.
        PlayerPrefs::DeleteAll();
        // The hot folders are fixed by the first use in the process; an earlier test may have chosen them.
        for (const std::string& folder : {HotDataContext::FileReadPath(), HotDataContext::streamingReadPath()})
            if (folder.rfind(fs::temp_directory_path().string(), 0) != 0)
                GTEST_SKIP() << "hot folder outside " << fs::temp_directory_path() << ": " << folder;
        // Reached only when both hot folders begin with the temp directory's path: the skip above
        // returns from SetUp, which keeps these recursive deletes away from a real installation's
        // folders.
        fs::remove_all(HotFolder());
        fs::remove_all(StreamingFolder());
        fs::create_directories(HotFolder());
        fs::create_directories(StreamingFolder());
        CopyBoxTemplate();
        Resources::Clear();
        ScriptHostManager::Reset();
        // These are statics that outlive a test, so a value left by an earlier one would decide
        // how this one starts.
        HotDataContext::IsHotUpdate = false;
        HotDataContext::SetInstance(nullptr);
        Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        Application::SetIdentifier("com.garrison.sample");
        // The port differs from one fixture object to the next, so the address has to be set again
        // for each test.
        CommandLine::Set({}, master.Url(), std::nullopt);
        HotUpdataManager::currentNetType = [] { return static_cast<int>(NetType::IsDebug); };
        ConfigData::SetPlatform(0);
        ConfigData::IP_Extranet_Login = ConfigData::kDevelopmentServer;
        ConfigData::Port_Login = 12002;
        ConfigData::acount.clear();
        LanguageMgr::dicLanguage.clear();
        for (const auto& [key, text] : Texts())
            LanguageMgr::dicLanguage[key] = text;
        LanguageMgr::isLoad = true;
        // Lines logged by the steps above are not part of this capture; those from the script
        // host's installation on are.
        log_.emplace();
        ScriptHostLaunch::Install();
        // OpenBoxes looks the canvas up by this name. The raycaster and the event system are there
        // for clicks on the boxes.
        Handle<SceneObject> canvas = SceneObject::Create("Canvas", nullptr, true);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    void TearDown() override {
        log_.reset();
        ScriptHostManager::Reset();
        LanguageMgr::dicLanguage.clear();
        LanguageMgr::isLoad = false;
        HotUpdataManager::currentNetType = nullptr;
        CommandLine::Set({}, "", std::nullopt);
        HotDataContext::IsHotUpdate = false;
        HotDataContext::SetInstance(nullptr);
        Resources::Clear();
        Content::SetRoot(previousRoot_);
        Application::SetPersistentDataPath(previousData_);
        PlayerPrefs::SetFile(previousPrefs_);
        // The error code overload does not throw, so a folder that cannot be deleted does not keep
        // the base class's TearDown from running.
        std::error_code ec;
        fs::remove_all(Root(), ec);
        WorldTest::TearDown();
    }

    static std::vector<std::pair<std::string, std::string>> Texts() {
        return {{"warnTitle", "警告"},
                {"warnText_NetworkDiscnt", "网络连接失败"},
                {"warnText_HttpGetChannelIdError", "渠道号为空"},
                {"warnText_GetChannelIdError", "渠道号错误:{0}"},
                {"warnText_ChannelIDError", "渠道{0}没有主机"},
                {"txtBlacklistUser", "黑名单"},
                {"txtWaitGameInit", "等待游戏初始化"},
                {LaunchManager::kBadAnswerText, "主机数据异常"},
                {LaunchManager::kNoAssemblyText, "没有游戏程序"}};
    }

    // The process id keeps test programs running at the same time out of each other's folders.
    // Tests of one process share the path, which is why SetUp empties it first.
    static fs::path Root() { return fs::temp_directory_path() / ("garrison_launcher_" + std::to_string(::getpid())); }
    // Can lie outside this process's Root(), since the path is chosen once per process; build hot
    // paths from here and not from Root().
    static fs::path HotFolder() { return HotDataContext::FileReadPath(); }
    static fs::path StreamingFolder() { return HotDataContext::streamingReadPath(); }
    // Goes two levels up from the test data folder: /src/tests/data leads to /src/sample/demo. The
    // configured path must not end in a slash, because parent_path() would use up one step on it.
    static fs::path SampleContent() {
        return fs::path(GARRISON_TEST_DATA_DIR).parent_path().parent_path() / "sample" / "demo";
    }
    // Keeps the path relative to the content root the same on both sides. A missing sample file
    // throws here, so the test fails in SetUp and not later at the first box.
    static void CopyBoxTemplate() {
        fs::path relative = fs::path("Resources") / (std::string(HotShowBox::kTemplate) + ".template.json");
        fs::create_directories((Root() / "content" / relative).parent_path());
        fs::copy_file(SampleContent() / relative, Root() / "content" / relative, fs::copy_options::overwrite_existing);
    }

    // Binary mode keeps line ends as given, which the CR LF lists rely on. The temporary stream
    // closes at the end of the statement, so the bytes can be read back once this returns.
    static void Write(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // A file that is missing reads as an empty string, the same as an empty file.
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string GameAssembly() {
        std::string bytes = Read(GARRISON_LAUNCHER_GAME_FIXTURE);
        EXPECT_FALSE(bytes.empty()) << GARRISON_LAUNCHER_GAME_FIXTURE;
        return bytes;
    }
    // As the packer stores an encrypted file: AES-128-CBC ciphertext followed by its key, which is also the IV.
    static std::string Encrypted(const std::string& plain) {
        // A fixed key, 0x30, 0x37, 0x3e and so on up to 0x99, gives the same stored bytes, and so
        // the same md5, for the same input on every run.
        std::vector<uint8_t> key(16);
        for (size_t i = 0; i < key.size(); ++i)
            key[i] = static_cast<uint8_t>(0x30 + i * 7);
        std::vector<uint8_t> out = AESCrypto::Encrypt(std::vector<uint8_t>(plain.begin(), plain.end()), key, key);
        out.insert(out.end(), key.begin(), key.end());
        return std::string(out.begin(), out.end());
    }

    // The encrypted flag only sets the attribute in the list and transforms nothing: the caller
    // passes bytes that already went through Encrypted.
    struct Listed {
        std::string name;
        std::string stored; // the bytes as stored
        bool encrypted = false;
        bool md5Name = false;
        // With md5Name the last part of the name, extension included, gives way to the md5 of the
        // stored bytes: "a/b.ab" becomes "a/" plus the hash, and "b.ab" the hash alone. Two such
        // entries in one folder with equal bytes therefore share one file.
        std::string RealName() const {
            if (!md5Name) return name;
            size_t slash = name.rfind('/');
            return (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + Tool::Md5String(stored);
        }
    };
    // A list in the packer's format, every md5 of the stored bytes.
    static std::string ListText(const std::vector<Listed>& files) {
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<levelversion>\n"
                          "<appversion name=\"appversion\">1.0.0</appversion>\n";
        for (const Listed& f : files)
            xml += "<level name=\"" + f.name + "\" sizeKB=\"1\" md5=\"" + Tool::Md5String(f.stored) +
                   "\" IsUseEncryption=\"" + (f.encrypted ? "True" : "False") + "\" IsMd5Name=\"" +
                   (f.md5Name ? "True" : "False") + "\">1</level>\n";
        return xml + "</levelversion>";
    }
    // The files and their list in `folder`; the list's lines end in CR LF when `crlf`.
    static void Ship(const fs::path& folder, const std::vector<Listed>& files, bool crlf = false) {
        std::string list = ListText(files);
        // Only the list is converted; the files and the md5 values in it stay as they are.
        // ListText writes bare line feeds, so no carriage return gets doubled.
        if (crlf) {
            std::string withCr;
            for (char c : list) {
                if (c == '\n') withCr += '\r';
                withCr += c;
            }
            list = withCr;
        }
        Write(folder / "LevelVersion.xml", list);
        for (const Listed& f : files)
            Write(folder / f.RealName(), f.stored);
    }

    // The launcher, with its own first frame kept from running (Start would begin the whole start-up).
    static Handle<LaunchManager> Launcher() {
        Handle<LaunchManager> launcher = SceneObject::Create("LaunchManager")->AddComponent<LaunchManager>();
        // Has to happen before the next frame, which would run Start. A test can then call the
        // launcher's steps itself.
        launcher->SetEnabled(false);
        return launcher;
    }
    // Sets the component's switch and the static flag together so that they cannot disagree. Each
    // call adds another manager object to the scene.
    static void HotUpdate(bool on) {
        Handle<SceneObject> object = SceneObject::Create("HotUpdataManager");
        Handle<HotUpdataManager> hot = object->AddComponent<HotUpdataManager>();
        hot->openHotUpdata = on;
        HotDataContext::IsHotUpdate = on;
    }
    // Keeps three outcomes apart: "<no game>" when isLoading() is false, an empty string when Take
    // gives back nothing, and otherwise its text.
    static std::string Game() {
        if (!ScriptHostManager::isLoading()) return "<no game>";
        auto steps = std::array{InvokeStack{.Name = "Take"}};
        Value result = ScriptHostManager::Invoke(std::string_view("LauncherGame"), steps);
        return result.IsVoid() || result.IsNull() ? std::string() : result.AsString();
    }

    // Runs frames until `done` holds or `seconds` of real time have passed; whether it held. `done` is asked
    // once before each frame and once at the end.
    static bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= until) return false;
            Engine::RunFrame();
        }
    }
    // Runs frames for `seconds` of real time.
    static void RunFor(double seconds) {
        RunUntil([] { return false; }, seconds);
    }

    // Forgets the lines logged so far.
    void ClearLog() {
        log_.reset();
        log_.emplace();
    }
    static bool Logged(const std::string& text) { return LogCapture::Holds(text); }
    // Counts lines, not occurrences: a line that holds the text twice adds one.
    static int LoggedCount(const std::string& text) {
        int n = 0;
        for (const std::string& line : LogCapture::Captured())
            n += line.find(text) != std::string::npos;
        return n;
    }
    // The message boxes open under the canvas.
    static int OpenBoxes() {
        int n = 0;
        Handle<SceneObject> canvas = SceneObject::Find("Canvas");
        if (!canvas) return 0;
        // Looks at direct children only, and leaves out a child whose object is no longer alive
        // though still listed. Without a canvas the answer is 0.
        for (Transform* child : canvas->transform().Children())
            n += child->GetComponent<HotShowBox>() && child->sceneObject().IsAlive();
        return n;
    }

    // Built with the fixture, before SetUp asks for its address, and destroyed after TearDown, so
    // it still answers while the scene is taken down.
    MasterServer master;

private:
    // Optional because the capture lives from SetUp to TearDown, shorter than the fixture object,
    // and ClearLog restarts it in between.
    std::optional<LogCapture> log_;
    fs::path previousRoot_;
    std::string previousData_, previousPrefs_;
};

} // namespace garrison::testing
