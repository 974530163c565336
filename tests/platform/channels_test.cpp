// The four distribution channels with the game assembly of ChannelsGame.cs: the payment and player-info texts
// that reach the host activity, the host calls of every operation (and none off Android), the operator's login
// check against a local pay server, the quit box, and the developers' own account channel.

#include "platform/channels.h"

#include "common/config_data.h"
#include "common/esc_key_listening.h"
#include "common/language_mgr.h"
#include "common/resources/hot_updata_manager.h"
#include "engine/content.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/platform/native_side.h"
#include "engine/platform/preferences.h"
#include "engine/platform/resources.h"
#include "engine/platform/screen.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"
#include "launch/hot_show_box.h"
#include "launch/launch_manager.h"
#include "launch/log_in_panel_mgr.h"
#include "platform/channel_manager.h"
#include "platform/channel_records.h"
#include "scripthost/script_host_manager.h"

#include "log_capture.h"
#include "test_files.h"
#include "world_fixture.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace garrison::testing {
namespace {

namespace fs = std::filesystem;

// Plays the host activity: records every call as "Method(arg|arg)".
class RecordingSide : public NativeSide {
public:
    std::vector<std::string> calls;
    void CallActivity(std::string_view method, std::span<const std::string> arguments) override {
        std::string call = std::string(method) + "(";
        // Arguments are joined with a bar because the texts themselves contain commas. A call
        // without arguments is recorded as "Quit()", and an empty argument still keeps its bar.
        for (size_t i = 0; i < arguments.size(); ++i)
            call += (i ? "|" : "") + arguments[i];
        calls.push_back(call + ")");
    }
    // Static calls get an empty value and are not recorded, so `calls` holds activity calls alone.
    NativeValue CallStatic(std::string_view, std::string_view, std::span<const NativeValue>) override { return {}; }
};

// The pay and master server on the loopback address: the login check answers `checkAnswer` (with `checkStatus`),
// the account record an account without roles, the channel id not before the server goes; anything else 404. It
// records each request's path and query.
class PayServer {
public:
    // The test thread writes this answer and a server thread reads it, without the mutex. Change
    // it, and checkStatus, only while no login check is under way.
    std::string checkAnswer = R"({"success":true,"message":"ok"})";
    int checkStatus = 200;

    PayServer() {
        // A channel id request blocks its worker until the server goes, and one test makes several
        // of them. The pool needs spare workers to answer the other requests in the meantime.
        server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
        // One request a connection, so that stopping waits for no idle connection.
        server_.set_keep_alive_max_count(1);
        // The pattern takes any path, so an unexpected request is recorded too before it gets its
        // 404.
        server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::string query;
            // httplib keeps the parameters in a multimap, so this text is ordered by name and not
            // as sent: app_id comes before juhe_userid even when juhe_userid came first. The raw
            // target keeps the order on the wire.
            for (const auto& [name, value] : req.params)
                query += (query.empty() ? "" : "&") + name + "=" + value;
            {
                // The three lists grow together under one lock, so an index means the same request
                // in each of them. The block ends before the answer is chosen because the channel
                // id branch locks the same mutex again, which would deadlock if it were still
                // held.
                std::lock_guard lock(mutex_);
                requests_.push_back(req.path);
                queries_.push_back(query);
                targets_.push_back(req.target);
            }
            if (req.path == "/GamePay/index.php/velkorPay/checklogin") {
                res.status = checkStatus;
                res.set_content(checkAnswer, "text/html");
            } else if (req.path == "/GamePay/index.php/globalaccountApi/getaccountinfo") {
                res.set_content(R"({"code":0,"data":[]})", "text/html");
            } else if (req.path == "/GamePay/index.php/svrconfigApi/getchannelid") {
                // Held until the test is over: every answer the launcher can get here ends in a box that quits.
                std::unique_lock lock(mutex_);
                // The wait gives the mutex up while it sleeps, so other requests can still be
                // recorded and tests can still read the lists.
                released_.wait(lock, [this] { return release_; });
                res.status = 503;
            } else {
                res.status = 404;
            }
        });
        // The system picks a free port, which lets several test processes run side by side.
        // Binding happens before the thread starts, so port_ is known by the time anyone asks for
        // Host().
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // The constructor returns once the server is running, so neither a test's first request
        // nor a stop() from the destructor can come before that.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The held handlers have to be let go before the server stops: its thread ends after its
    // workers do, so join() would otherwise wait for a worker that waits for release_. The flag is
    // set under the mutex so that a handler between testing it and falling asleep does not miss
    // the notification.
    ~PayServer() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
    // Returns a copy, since a server thread may add to the list while the caller reads it.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // All three lists are emptied together; clearing one alone would shift the indices that
    // First() relies on.
    void Clear() {
        std::lock_guard lock(mutex_);
        requests_.clear();
        queries_.clear();
        targets_.clear();
    }
    // Takes no lock itself, because Requests() does and the mutex is not recursive.
    bool Saw(const std::string& path) const {
        for (const std::string& p : Requests())
            if (p == path) return true;
        return false;
    }
    // The decoded parameters ("name=value&...") and the raw target of the first request to `path`.
    std::pair<std::string, std::string> First(const std::string& path) const {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < requests_.size(); ++i)
            if (requests_[i] == path) return {queries_[i], targets_[i]};
        // Two empty strings when no such request has come, so wait for the request before
        // comparing.
        return {};
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    // Guards release_ and the three lists. It is mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::vector<std::string> requests_, queries_, targets_;
};

// These paths are written out again in the server's handler; change them in both places.
constexpr const char* kCheckPath = "/GamePay/index.php/velkorPay/checklogin";
constexpr const char* kAccountPath = "/GamePay/index.php/globalaccountApi/getaccountinfo";
constexpr const char* kChannelIdPath = "/GamePay/index.php/svrconfigApi/getchannelid";

// Gives each test a small scene with a launcher and a channel manager, a recorded host activity
// and a pay server of its own. SetUp changes process-wide state such as the content root, the
// preferences file, the platform and the language table, and TearDown puts these back, so another
// global set in SetUp needs its counterpart there.
class Channels : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Input::Install();
        Input::Reset();
        Screen::SetSize(1280, 720);
        previousRoot_ = Content::Root();
        // Goes two levels up from the test data directory: /x/tests/data leads to /x/sample/demo.
        Content::SetRoot(fs::path(GARRISON_TEST_DATA_DIR).parent_path().parent_path() / "sample" / "demo");
        Resources::Clear();
        ScriptHostManager::Reset();
        // The message boxes checked further down take their words from here. warnTitle and
        // txtQuitGame, for example, give the line "message box: 警告: 确定退出游戏吗".
        const std::string table = "Key,China\nwarnTitle,警告\ntxtRechargeIsnotOpen,充值未开放\n"
                                  "txtRechargeSuccess,充值成功\ntxtQuitGame,确定退出游戏吗\nOk,好的\n";
        LanguageMgr::dicLanguage.clear();
        LanguageMgr::LoadConfig(std::vector<uint8_t>(table.begin(), table.end()));

        NativeBridge::Reset();
        side_ = std::make_shared<RecordingSide>();
        NativeBridge::Install(side_);
        Application::SetPlatform(RuntimePlatform::Android);
        ConfigData::SetPlatform(5);
        // This address and the preference set below both point at the local server, so that
        // requests stay on this machine. The login check takes its base address from the
        // preference, which is why one test can redirect it by writing that key again.
        ConfigData::IP_Extranet_Login = server_.Host();
        previousPrefs_ = PlayerPrefs::File();
        // The process id in the name keeps test processes that run at the same time from sharing
        // one preferences file.
        prefsDir_ = fs::temp_directory_path() / ("garrison-channels-" + std::to_string(::getpid()));
        fs::create_directories(prefsDir_);
        PlayerPrefs::SetFile((prefsDir_ / "prefs.json").string());
        // Must come after SetFile: the other way round it would wipe the preferences file that was
        // in use before the test.
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetString("HotUpdataManager.IsDebug", "http://" + server_.Host());

        // The quit box opens under this canvas. The raycaster and the event system are there so
        // that a simulated click can reach its buttons.
        Handle<SceneObject> canvas = SceneObject::Create("Canvas", nullptr, true);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        SceneObject::Create("EventSystem")->AddComponent<EventSystem>();

        // The launcher is only called here: its own start-up stays off.
        Handle<SceneObject> launchObject = SceneObject::Create("LaunchManager");
        launcher_ = launchObject->AddComponent<LaunchManager>();
        launcher_->SetEnabled(false);
        launcher_->PlayVedio = false;
        // The entries are out of order and two of them share id 3. The texts expect "S3" for
        // server 3, so a lookup has to go by id rather than position and take the first match, not
        // "S3b".
        for (auto [id, name] : {std::pair{4, "S4"}, std::pair{3, "S3"}, std::pair{3, "S3b"}}) {
            auto server = std::make_shared<OneServerData>();
            server->svrid = id;
            server->svrname = name;
            launcher_->serverInfos.push_back(server);
        }

        Handle<SceneObject> managerObject = SceneObject::Create("ChannelManager");
        escKey_ = managerObject->AddComponent<EscKeyListening>();
        manager_ = managerObject->AddComponent<ChannelManager>();
        // These three codes form the "1.2.3" at the end of the payment texts. Version() below sets
        // just the first two, so the 3 has to come from the manager.
        manager_->versionBigCode = 1;
        manager_->versionSmallCode = 2;
        manager_->versionModifyCode = 3;
        manager_->networkIP = NetType::IsDebug;
        Frames(1);
        HotUpdataManager::currentNetType = [] { return 0; };
        // Capturing starts last, after the frame above, so lines from loading and from the
        // components' start-up are not in the first capture.
        log_.emplace(Log::Level::Info);
    }
    void TearDown() override {
        // Ends the capture before anything is taken down, so that lines written by the teardown
        // are not collected.
        log_.reset();
        // A static handle that the account tests point at a panel manager of this world; it is
        // cleared before the world goes so that it does not carry over into the next test.
        LogInPanelMgr::mInstance = {};
        HotUpdataManager::currentNetType = nullptr;
        NativeBridge::Reset();
        Application::Reset();
        ConfigData::SetPlatform(0);
        ConfigData::IP_Extranet_Login = ConfigData::kDevelopmentServer;
        ConfigData::acount.clear();
        // The reverse of SetUp's order: the test's own file is emptied first, and only then is the
        // earlier file put back.
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetFile(previousPrefs_);
        // With an error code remove_all reports a failure instead of throwing, so a directory that
        // cannot be deleted does not fail the test.
        std::error_code ignored;
        fs::remove_all(prefsDir_, ignored);
        LanguageMgr::dicLanguage.clear();
        LanguageMgr::isLoad = false;
        WorldTest::TearDown();
        ScriptHostManager::Reset();
        Resources::Clear();
        Content::SetRoot(previousRoot_);
    }

    // The game assembly; with its player started when `player` (server 3, uid 100, role r at level 10).
    static void LoadGame(bool player = true) {
        ScriptHostManager::InstanceAppDomain(ReadBytes(GARRISON_CHANNELS_FIXTURE),
                                             ReadBytes(std::string(GARRISON_CHANNELS_FIXTURE) + ".mdb"));
        if (player) Game("StartPlayer");
    }
    // A static method of the game's ChannelsGame class; a text result, else "".
    static std::string Game(const std::string& method, std::vector<Value> args = {}) {
        auto steps =
            std::array{InvokeStack{.Name = method, .param = std::make_shared<std::vector<Value>>(std::move(args))}};
        Value result = ScriptHostManager::Invoke(std::string_view("ChannelsGame"), steps);
        return result.IsVoid() || result.IsNull() ? std::string() : result.AsString();
    }
    // Reading takes the notes away, so a bare Journal() call serves to drop whatever came before
    // the step under test.
    static std::string Journal() { return Game("TakeNotes"); }
    // Frames until the game has been asked `what` (whatever else it was asked); the journal is taken.
    static bool GameAsked(const std::string& what) {
        // Each poll empties the journal, so the pieces are gathered here and searched as a whole.
        // The bar between them keeps the end of one poll and the start of the next from forming a
        // false match.
        std::string seen;
        bool asked = FramesUntil([&] {
            seen += Journal() + "|";
            return seen.find(what) != std::string::npos;
        });
        if (!asked) ADD_FAILURE() << "the game was asked: " << seen;
        return asked;
    }

    // Frames until `done` holds (real time passes while a request is out), at most about five seconds.
    static bool FramesUntil(const std::function<bool()>& done) {
        // 500 rounds of 10 ms make the five seconds. The frame lets the game handle an answer that
        // has arrived, and the sleep gives the server's threads time to send one.
        for (int i = 0; i < 500; ++i) {
            if (done()) return true;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // One more look, because the last round ran its frame and slept after its own check.
        return done();
    }

    static std::vector<std::string> Lines() { return LogCapture::Captured(); }
    // The captured lines, for a failure's message.
    static std::string Dump() {
        std::string all = "\nlog:";
        for (const std::string& line : Lines())
            all += "\n  " + line;
        return all;
    }
    static bool Logged(const std::string& text) { return LogCapture::Holds(text); }
    // A new capture of the lines of `minimum` and above, and no host calls yet.
    void Restart(Log::Level minimum = Log::Level::Info) {
        // emplace destroys the old capture before it builds the new one, so two captures do not
        // overlap.
        log_.emplace(minimum);
        side_->calls.clear();
    }

    static VersionInfo Version(int32_t code) { return {.channelID = code, .versionBigCode = 1, .versionSmallCode = 2}; }

    // Googletest builds a new fixture object for each test, so the server is fresh and already
    // listening when SetUp asks for its address.
    PayServer server_;
    std::shared_ptr<RecordingSide> side_;
    Handle<ChannelManager> manager_;
    Handle<EscKeyListening> escKey_;
    Handle<LaunchManager> launcher_;

private:
    std::optional<LogCapture> log_;
    fs::path previousRoot_;
    std::string previousPrefs_;
    fs::path prefsDir_;
};

// ---- payment and player info --------------------------------------------------------------------------------

TEST_F(Channels, EachChannelTurnsTheGamesPaymentIntoItsTextsAndOnlyTheAndroidOnesPassThemToTheHost) {
    // The item text holds name, ID, a fixed number, description, money, a 1, the operator's user,
    // role, level, server id and server name. The extra text starts with server 3, player 100 and
    // item 7, and ends with the user, a 5 and the version. The regional text is shorter and has an
    // empty field where the extra text has the user, since that channel is given none.
    const std::string item = "Gem,7,31001500000000,d,6,1,u1,r,10,3,S3";
    const std::string extra = "3,100,7,1,2,u1,5,1.2.3";
    const std::string regional = "3,100,,5,1.2.3";
    struct Case {
        const char* name;
        std::function<Value()> make;
        std::vector<std::string> lines;
        std::vector<std::string> calls;
    };
    // The host's Pay takes three arguments. QV passes the item text and then the extra text twice,
    // while the regional channel passes its single text three times. The iOS row logs the same
    // texts as QV but expects no host call.
    const std::vector<Case> cases = {
        {"QVChannel",
         [] {
             auto c = std::make_shared<QVChannel>("", Version(50000));
             c->qvCannelUserID = "u1";
             return ToValue(c);
         },
         {item, extra},
         {"Pay(" + item + "|" + extra + "|" + extra + ")"}},
        {"QVIOSChannel",
         [] {
             auto c = std::make_shared<QVIOSChannel>("", Version(50001));
             c->qvCannelUserID = "u1";
             return ToValue(c);
         },
         {item, extra},
         {}},
        {"YueNanChannel",
         [] { return ToValue(std::make_shared<YueNanChannel>("", Version(60000))); },
         {regional},
         {"Pay(" + regional + "|" + regional + "|" + regional + ")"}},
    };
    LoadGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value channel = c.make();
        // Restarted after the channel is made, because constructors log as well. Capturing from
        // Error upwards still finds the payment texts, so they are logged at that level.
        Restart(Log::Level::Error);
        Game("PayGem", {channel});
        EXPECT_EQ(Lines(), c.lines) << "the texts are logged, the item text first";
        EXPECT_EQ(side_->calls, c.calls);
    }
}

TEST_F(Channels, AMoneyWithAFractionIsWrittenAsItIsAndAPlayerOnAnUnlistedServerHasNoServerName) {
    LoadGame();
    // With no servers listed, the name for server 3 is not found: the item text still has its last
    // comma but ends in "3," with nothing after it.
    launcher_->serverInfos.clear();
    QVChannel channel("", Version(50000));
    channel.qvCannelUserID = "u1";
    auto item = std::make_shared<RechargeItemVo>();
    item->ID = 8;
    item->Name = "Pass";
    // Must appear as 0.99, while the whole price of the earlier case appears as a bare 6.
    item->Money = 0.99f;
    item->Type = 1;
    channel.Pay(item);
    ASSERT_EQ(side_->calls.size(), 1u);
    EXPECT_EQ(side_->calls[0], "Pay(Pass,8,31001500000000,,0.99,1,u1,r,10,3,|3,100,8,1,1,u1,5,1.2.3|"
                               "3,100,8,1,1,u1,5,1.2.3)");
    // A missing item is refused with an exception before the host is called; the count of calls
    // stays at one.
    EXPECT_THROW(channel.Pay(nullptr), std::invalid_argument);
    EXPECT_EQ(side_->calls.size(), 1u);
}

TEST_F(Channels, PlayerDataReportsTheRoleWithItsKindAndNothingBeforeTheGameRuns) {
    struct Case {
        const char* call;
        int kind;
    };
    const std::vector<Case> calls = {{"SendUserData", 1}, {"CreateRole", 2}, {"LevelUp", 3}};
    auto qv = std::make_shared<QVChannel>("", Version(50000));
    auto ios = std::make_shared<QVIOSChannel>("", Version(50001));
    auto regional = std::make_shared<YueNanChannel>("", Version(60000));
    qv->qvCannelUserID = ios->qvCannelUserID = "u1";

    // The assembly is loaded but its player is not started, which is the state in which the
    // reports must do nothing at all.
    LoadGame(false);
    Restart();
    for (const Case& c : calls)
        for (Value channel : {ToValue(qv), ToValue(ios), ToValue(regional)})
            Game(c.call, {channel});
    EXPECT_TRUE(Lines().empty()) << "the game manager does not exist yet";
    EXPECT_TRUE(side_->calls.empty());

    Game("StartPlayer");
    // The report is date, user, level, role, server id, server name and kind, so a level-up of the
    // QV player ends in "3,S3,3": server 3, its name, kind 3.
    for (const Case& c : calls) {
        SCOPED_TRACE(c.call);
        const std::string kind = std::to_string(c.kind);
        Restart(Log::Level::Error);
        Game(c.call, {ToValue(qv)});
        EXPECT_EQ(side_->calls, std::vector<std::string>{"SetUserParams(2018-01-01,u1,10,r,3,S3," + kind + ")"});
        EXPECT_EQ(Lines(), std::vector<std::string>{"2018-01-01,u1,10,r,3,S3," + kind});
        Restart(Log::Level::Error);
        Game(c.call, {ToValue(ios)});
        EXPECT_TRUE(side_->calls.empty()) << "the iOS channel only logs";
        EXPECT_EQ(Lines(), std::vector<std::string>{"2018-01-01,u1,10,r,3,S3," + kind});
        // The regional channel has no operator user, so the second field stays empty. For this
        // channel the host call is compared and the log is not.
        Restart();
        Game(c.call, {ToValue(regional)});
        EXPECT_EQ(side_->calls, std::vector<std::string>{"SetUserParams(2018-01-01,,10,r,3,S3," + kind + ")"});
    }
}

// ---- host calls -----------------------------------------------------------------------------------------------

// What one channel does for an operation: its host calls, and what the game was asked ("|"-joined).
struct Outcome {
    std::vector<std::string> calls;
    std::string game;
};
// One row of the table: an operation and what it must lead to on each of the three channels, so a
// difference between channels can be read across the row.
struct HostCase {
    const char* operation;
    std::function<void(ChannelSystem::Channel&)> call;
    Outcome qv, ios, regional;
};

// A row reads as host calls first, then the game's notes. For Logout, both Android channels call
// the host's Logout and notify the game, whereas the iOS channel just notifies it. `nothing`
// expects neither, and `reload` expects a game reload without a host call.
std::vector<HostCase> HostCases() {
    using ChannelSystem::Channel;
    const std::string notify = "notify:CHANGE_GUIDEUI_SORTORDER";
    const Outcome nothing, reload{{}, "reloadGame"};
    return {
        {"InitLoginEnvOver", [](Channel& c) { c.InitLoginEnvOver(); }, {{"Login()"}, ""}, nothing, {{"Login()"}, ""}},
        {"Logout", [](Channel& c) { c.Logout(); }, {{"Logout()"}, notify}, {{}, notify}, {{"Logout()"}, notify}},
        {"HandlerFailLogin",
         [](Channel& c) {
             c.HandlerFailLogin({"u", "", "", "", "", ""});
         },
         reload, reload, reload},
        {"HandlerSuccessLognout", [](Channel& c) { c.HandlerSuccessLognout(); }, reload, reload, nothing},
        {"Reboot", [](Channel& c) { c.Reboot(); }, reload, reload, reload},
        {"HandlerSuccessPay", [](Channel& c) { c.HandlerSuccessPay("o1"); }, nothing, nothing, nothing},
    };
}

TEST_F(Channels, EveryOperationMakesItsHostCallsOnAndroidAndTheGameSeesWhatItShould) {
    LoadGame();
    QVChannel qv("", Version(50000));
    QVIOSChannel ios("", Version(50001));
    YueNanChannel regional("", Version(60000));
    // The same three channel objects go through all the rows, so an operation added to the table
    // must not leave a channel in a state that changes the rows after it.
    for (const HostCase& c : HostCases()) {
        SCOPED_TRACE(c.operation);
        const std::pair<ChannelSystem::Channel*, const Outcome*> runs[] = {
            {&qv, &c.qv}, {&ios, &c.ios}, {&regional, &c.regional}};
        for (const auto& [channel, outcome] : runs) {
            // Calls and notes of the previous run are dropped here, so each comparison covers one
            // operation on one channel.
            Restart();
            Journal();
            c.call(*channel);
            EXPECT_EQ(side_->calls, outcome->calls) << channel->channelCode;
            EXPECT_EQ(Journal(), outcome->game) << channel->channelCode;
        }
    }
    // The table expects neither a host call nor a note for a successful payment. Its one visible
    // effect is this log line, which the loop does not compare.
    Restart(Log::Level::Error);
    qv.HandlerSuccessPay("o1");
    EXPECT_EQ(Lines(), std::vector<std::string>{"支付成功：o1"});
}

TEST_F(Channels, OffAndroidTheHostChannelsOnlyLogAndCallNothing) {
    // Overrides the Android platform chosen in SetUp; the reset in TearDown undoes it.
    Application::SetPlatform(RuntimePlatform::LinuxPlayer);
    LoadGame();
    auto qv = std::make_shared<QVChannel>("", Version(50000));
    qv->qvCannelUserID = "u1";
    const std::vector<std::shared_ptr<ChannelSystem::Channel>> channels = {
        qv, std::make_shared<YueNanChannel>("", Version(60000))};
    for (const auto& channel : channels) {
        Restart(Log::Level::Error);
        channel->InitLoginEnvOver();
        EXPECT_EQ(Lines(), std::vector<std::string>{"XB Channel Bgein Login"});
        channel->Logout();
        Game("PayGem", {ToValue(channel)});
        Game("CreateRole", {ToValue(channel)});
        EXPECT_TRUE(side_->calls.empty()) << channel->channelCode;
    }
    // Quit is called on the QV channel alone. The regional channel's Quit opens the quit box,
    // which a headless run answers with OK, and that would ask the engine to quit.
    qv->Quit();
    EXPECT_TRUE(side_->calls.empty());
}

TEST_F(Channels, EachChannelTakesItsCodeFromTheVersionAndTheSdkChannelsLogTheirStart) {
    struct Case {
        std::function<std::shared_ptr<ChannelSystem::Channel>(const VersionInfo&)> make;
        int32_t code;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {[](const VersionInfo& v) { return std::make_shared<ChannelSystem::KepChannel>("", v); }, 1010, {}},
        {[](const VersionInfo& v) { return std::make_shared<QVChannel>("http://pay/", v); },
         50000,
         {"init QV Channel"}},
        {[](const VersionInfo& v) { return std::make_shared<QVIOSChannel>("http://pay/", v); },
         50001,
         {"init QVIOS Channel"}},
        {[](const VersionInfo& v) { return std::make_shared<YueNanChannel>("http://pay/", v); },
         60000,
         {"init YueNan Channel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Restarted before the channel is made, since here the constructor's own lines are what is
        // compared.
        Restart();
        auto channel = c.make(Version(c.code));
        EXPECT_EQ(channel->channelCode, c.code);
        EXPECT_EQ(Lines(), c.lines);
        // Building a channel must not touch the host yet; the SDK's Init call belongs to
        // InitLoginEnv, tested next.
        EXPECT_TRUE(side_->calls.empty());
    }
}

TEST_F(Channels, TheLoginEnvironmentStartsTheAnalyticsAndTheMasterRequestsThenTheSdk) {
    struct Case {
        std::function<std::shared_ptr<ChannelSystem::Channel>()> make;
        ChannelSystem::ChannelCode code;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {[] { return std::make_shared<QVChannel>("", Version(50000)); },
         ChannelSystem::ChannelCode::QV,
         {"Init(true)"}},
        {[] { return std::make_shared<QVIOSChannel>("", Version(50001)); }, ChannelSystem::ChannelCode::QVIOS, {}},
        {[] { return std::make_shared<YueNanChannel>("", Version(60000)); },
         ChannelSystem::ChannelCode::YueNan,
         {"Init(true)"}},
        {[] { return std::make_shared<ChannelSystem::KepChannel>("", Version(1010)); },
         ChannelSystem::ChannelCode::MyCompany,
         {}},
    };
    for (const Case& c : cases) {
        auto channel = c.make();
        SCOPED_TRACE(channel->channelCode);
        manager_->mChannel = channel;
        // A preset value, so that a row expecting another code shows that InitLoginEnv itself
        // writes the channel's code.
        manager_->channelCode = ChannelSystem::ChannelCode::QVIOS;
        Restart();
        // Drops the requests of the previous row, so a channel id request seen below belongs to
        // this one.
        server_.Clear();
        channel->InitLoginEnv();
        EXPECT_EQ(manager_->channelCode, c.code) << "the analytics start with the channel's code";
        EXPECT_EQ(side_->calls, c.calls);
        // The server records a request before it holds it back, so this becomes true although the
        // launcher gets no answer while the test runs.
        EXPECT_TRUE(FramesUntil([&] { return server_.Saw(kChannelIdPath); })) << "the master requests start";
    }
}

// ---- the operator's login check -------------------------------------------------------------------------------

TEST_F(Channels, TheLoginCheckSendsTheEscapedFieldsLogsNoTokenAndGoesOnAsThePayServerSays) {
    struct Answer {
        const char* name;
        const char* body;
        int status;
        const char* line;  // the line the answer leads to
        bool serverSelect; // else: only a reload, or (with a failure) nothing at all
        bool reload;
    };
    // A readable answer decides by its success flag. The last three rows must all end in the
    // exception line; the error page carries a success body, so there it is the status alone that
    // makes the check fail.
    const std::vector<Answer> answers = {
        {"passed", R"({"success":true,"message":"welcome"})", 200, "QVChannel 验证成功", true, false},
        {"refused", R"({"success":false,"message":"bad ticket"})", 200, "QVChannel 验证出错", false, true},
        {"not JSON", "<html>busy</html>", 200, "Try Exception:", false, false},
        {"null", "null", 200, "Try Exception:", false, false},
        {"an error page", R"({"success":true})", 500, "Try Exception:", false, false},
    };
    // In order: user id, channel user id, app id, token, child channel id and child channel name.
    // The characters are picked so that a missing or doubled escape shows up in the query.
    const std::vector<std::string> fields = {"user%40one+x", "cu 1", "app&1", "tok+/=en", "c9", "Kids"};
    // The user id is escaped again exactly as it arrived, so "%40" becomes "%2540" and "+" becomes
    // "%2b". A real space, as in "cu 1", is sent as "+", and the hex digits are lower case.
    const std::string query =
        "juhe_userid=user%2540one%2bx&juhe_token=tok%2b%2f%3den&app_id=app%261&channel_userid=cu+1";
    const std::string masked = "http://" + server_.Host() + kCheckPath +
                               "?juhe_userid=user%2540one%2bx&juhe_token=***&app_id=app%261&channel_userid=cu+1";
    LoadGame();
    for (const Answer& a : answers) {
        for (bool ios : {false, true}) {
            SCOPED_TRACE(std::string(a.name) + (ios ? " iOS" : ""));
            std::shared_ptr<ChannelSystem::Channel> channel;
            if (ios)
                channel = std::make_shared<QVIOSChannel>("", Version(50001));
            else
                channel = std::make_shared<QVChannel>("", Version(50000));
            manager_->mChannel = channel;
            server_.checkAnswer = a.body;
            server_.checkStatus = a.status;
            // Noted before the check so that the failing rows can show it has not grown.
            int errors = World::Get().ErrorCount();
            Restart();
            Journal();

            channel->HandlerSuccessLogin(fields);
            EXPECT_EQ(Game("ChildChannel", {ToValue(channel)}), "c9|Kids");
            std::string userId = ios ? static_cast<QVIOSChannel&>(*channel).qvCannelUserID
                                     : Game("OperatorUser", {ToValue(std::static_pointer_cast<QVChannel>(channel))});
            // The stored id is decoded, from "user%40one+x" to "user@one x", while the request
            // carries the undecoded form. The two must not be mixed up.
            EXPECT_EQ(userId, "user@one x") << "the user id arrives form-escaped";
            // Compared before this round runs a frame, so these are the lines written during the
            // call itself. The address is logged with the token replaced by stars.
            EXPECT_EQ(Lines(), (std::vector<std::string>{"当前渠道ID：c9渠道名称：Kids", masked}));

            ASSERT_TRUE(FramesUntil([&] { return Logged(a.line); })) << Dump();
            auto [params, target] = server_.First(kCheckPath);
            EXPECT_EQ(target, std::string(kCheckPath) + "?" + query);
            EXPECT_EQ(params, "app_id=app&1&channel_userid=cu 1&juhe_token=tok+/=en&juhe_userid=user%40one+x");
            if (a.serverSelect) {
                // After a passed check the launcher first asks for the account record, and its
                // answer leads the game to the server selection.
                EXPECT_TRUE(FramesUntil([&] { return server_.Saw(kAccountPath); }));
                EXPECT_TRUE(GameAsked("serverSelect"));
            } else {
                // A few frames give a wrong follow-up step the chance to appear before its absence
                // is checked.
                Frames(5);
                EXPECT_EQ(Journal(), a.reload ? "reloadGame" : "");
                EXPECT_FALSE(server_.Saw(kAccountPath));
            }
            if (std::string(a.line) == "Try Exception:") {
                std::vector<std::string> lines = Lines();
                ASSERT_FALSE(lines.empty());
                // Comparing the last line, and not just searching for it, shows that the login did
                // not go on after the exception.
                EXPECT_EQ(lines.back().rfind("Try Exception:", 0), 0u) << "nothing follows the failure";
                EXPECT_EQ(World::Get().ErrorCount(), errors);
            }
            // The token is looked for in its raw form, "tok+", and in its escaped form, "tok%2b",
            // because either one would give it away in the log.
            for (const std::string& line : Lines()) {
                EXPECT_EQ(line.find("tok+"), std::string::npos) << line;
                EXPECT_EQ(line.find("tok%2b"), std::string::npos) << line;
                EXPECT_EQ(line.find("message box"), std::string::npos) << line;
            }
            // A passed check makes two requests, the check and the account record; every other
            // answer makes one.
            EXPECT_EQ(server_.Requests().size(), a.serverSelect ? 2u : 1u) << "one request, no retry";
            // Cleared for the next round, since First() returns the earliest request to a path and
            // the count above covers the whole list.
            server_.Clear();
        }
    }
}

TEST_F(Channels, ALoginCheckWithoutAnAnswerLogsTheFailureAndLeavesTheLoginWhereItWas) {
    LoadGame();
    // Replaces the address from SetUp with a port on which no server is expected to listen, so the
    // connection itself fails and there is no answer to read.
    PlayerPrefs::SetString("HotUpdataManager.IsDebug", "http://127.0.0.1:1");
    auto channel = std::make_shared<QVChannel>("", Version(50000));
    manager_->mChannel = channel;
    channel->HandlerSuccessLogin({"u1"});
    EXPECT_TRUE(Logged("http://127.0.0.1:1/GamePay/index.php/velkorPay/checklogin?juhe_userid=u1&juhe_token=***&"
                       "app_id=&channel_userid="))
        << "a message with fewer fields checks with empty ones";
    ASSERT_TRUE(FramesUntil([] { return Logged("Try Exception:"); }));
    Frames(3);
    EXPECT_EQ(Journal(), "");
    // This prefix is shared by the lines for a passed and a refused check, so one search rules out
    // both.
    EXPECT_FALSE(Logged("QVChannel 验证"));
}

// ---- the quit box ---------------------------------------------------------------------------------------------

TEST_F(Channels, TheQuitBoxsCloseUnpausesTheBackKeyAndItsOkQuits) {
    // The pay server's thread is running, and a plain fork would copy just the calling thread. In
    // the threadsafe style the child starts the program anew and runs this test again up to the
    // death test, so the steps before it must bear being repeated.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<std::pair<const char*, std::function<std::shared_ptr<ChannelSystem::Channel>()>>> boxes = {
        {"QVChannel::QuitShowWindow", [] { return std::make_shared<QVChannel>("", Version(50000)); }},
        {"QVIOSChannel::Quit", [] { return std::make_shared<QVIOSChannel>("", Version(50001)); }},
        {"YueNanChannel::Quit", [] { return std::make_shared<YueNanChannel>("", Version(60000)); }},
    };
    // The box opens through a different operation on each kind of channel: QV's Quit goes to the
    // host, so its box has QuitShowWindow, while the other two open theirs from Quit.
    auto open = [](ChannelSystem::Channel& channel) {
        if (channel.channelCode == 50000)
            channel.QuitShowWindow();
        else
            channel.Quit();
    };
    for (const auto& [name, make] : boxes) {
        SCOPED_TRACE(name);
        auto channel = make();
        // OK quits: answered by the headless run, in a process of its own.
        auto ok = [&] {
            open(*channel);
            // The exit code tells what went wrong: 2 means that no quit box was logged, 3 that the
            // box came but no quit was requested. _Exit leaves at once, without running
            // destructors in the child.
            if (!Logged("message box: 警告: 确定退出游戏吗")) std::_Exit(2);
            Frames(2);
            std::_Exit(Engine::QuitRequested() ? 0 : 3);
        };
        EXPECT_EXIT(ok(), ::testing::ExitedWithCode(0), "");

        // Close resets the back key.
        Engine::Configure({.headless = false, .fast = true});
        // Puts the back key in the state of an open quit box: one press counted, box showing, a
        // time scale of 1 saved and time stopped. Close has to undo all of it, so the time scale
        // must return from 0 to the saved 1.
        escKey_->pressCount = 1;
        escKey_->isShow = true;
        escKey_->backUpTimeScele = 1.0f;
        Time::SetTimeScale(0);
        open(*channel);
        Handle<HotShowBox> box;
        // The box is searched for among the canvas's direct children, where boxes of earlier
        // rounds may still be. Dead ones are skipped and the last match wins, which is the box
        // just opened.
        for (Transform* child : SceneObject::Find("Canvas")->transform().Children())
            if (Handle<HotShowBox> b = child->GetComponent<HotShowBox>(); b && b->sceneObject().IsAlive()) box = b;
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->btnOk->sceneObject().activeSelf());
        // The box gets a frame before its button's centre is taken and clicked.
        Frames(1);
        Click(CentreOf(box->btnClose->sceneObject()));
        EXPECT_EQ(escKey_->pressCount, 0);
        EXPECT_FALSE(escKey_->isShow);
        EXPECT_EQ(Time::timeScale(), 1.0f);
        EXPECT_FALSE(Engine::QuitRequested());
        EXPECT_TRUE(side_->calls.empty());
        // Headless again, because the next round's OK is answered by the headless run and not by a
        // click.
        Engine::Configure({.headless = true, .fast = true});
    }
    QVChannel qv("", Version(50000));
    Restart();
    qv.Quit();
    EXPECT_EQ(side_->calls, std::vector<std::string>{"Quit()"});
    EXPECT_FALSE(Logged("message box:")) << "the operator's SDK shows its own exit dialog";
}

// ---- the developers' own account channel ----------------------------------------------------------------------

class AccountChannel : public Channels {
protected:
    void SetUp() override {
        Channels::SetUp();
        // The login scene's panel manager, not started: only its panels are switched here.
        Handle<SceneObject> root = SceneObject::Create("LogInRoot");
        // Switched off before the component is added, so that the panel manager is not added to an
        // active object and started.
        root->SetActive(false);
        Handle<LogInPanelMgr> panels = root->AddComponent<LogInPanelMgr>();
        for (auto [field, name] :
             {std::pair{&LogInPanelMgr::LogInPanel, "LogInPanel"}, std::pair{&LogInPanelMgr::ChangeAreaPanel, "Area"},
              std::pair{&LogInPanelMgr::selectAreaPanel, "Select"},
              std::pair{&LogInPanelMgr::registerPanel, "Register"}, std::pair{&LogInPanelMgr::btnNotice, "Notice"},
              std::pair{&LogInPanelMgr::btnEnterGame, "Enter"},
              std::pair{&LogInPanelMgr::loginNoticePanel, "LoginNotice"}}) {
            (*panels).*field = SceneObject::Create(name);
            ((*panels).*field)->SetActive(false);
        }
        // The static mInstance is left unset here on purpose: a test that wants the login scene to
        // be there sets it, and the base TearDown clears it.
        panels_ = panels;
        manager_->mChannel = channel_;
    }
    bool PanelShown() const { return panels_->LogInPanel->activeSelf(); }

    // Built with the fixture object, before SetUp runs, so nothing its constructor logs reaches a
    // capture.
    std::shared_ptr<ChannelSystem::KepChannel> channel_ =
        std::make_shared<ChannelSystem::KepChannel>("", Version(1010));
    Handle<LogInPanelMgr> panels_;
};

TEST_F(AccountChannel, TheLoginStartShowsThePanelOnlyWhenTheLoginSceneIsThere) {
    Restart(Log::Level::Error);
    channel_->InitLoginEnvOver();
    // Without a panel manager the call must pass quietly, with no panel shown and no error logged.
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(Lines().empty());
    LogInPanelMgr::mInstance = panels_;
    channel_->InitLoginEnvOver();
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(Lines(), std::vector<std::string>{"LogInPanel active"});
}

TEST_F(AccountChannel, ALoginHidesThePanelGivesTheGameThePasswordAndOpensTheServerSelection) {
    struct Case {
        const char* name;
        std::function<void(ChannelSystem::KepChannel&)> login;
        // Registering leaves the panel as it is, while both ways of logging in hide it.
        bool hides;
    };
    const std::vector<Case> cases = {
        {"Login", [](ChannelSystem::KepChannel& c) { c.Login("ann", "pw1"); }, true},
        {"QuitlyLogin", [](ChannelSystem::KepChannel& c) { c.QuitlyLogin("ann", "pw1"); }, true},
        {"RegisterUser", [](ChannelSystem::KepChannel& c) { c.RegisterUser("ann", "pw1"); }, false},
    };
    LoadGame();
    LogInPanelMgr::mInstance = panels_;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shown again for each round, since a login in the round before has hidden it.
        panels_->LogInPanel->SetActive(true);
        ConfigData::acount.clear();
        Journal();
        // The server's list is not cleared between rounds, so a new request shows as a higher
        // count and its path is then the last entry.
        size_t before = server_.Requests().size();
        c.login(*channel_);
        EXPECT_EQ(PanelShown(), !c.hides);
        EXPECT_EQ(ConfigData::acount, "ann");
        // The account name is kept in ConfigData, but the password is read back from the game.
        EXPECT_EQ(Game("Password"), "pw1");
        EXPECT_TRUE(FramesUntil([&] { return server_.Requests().size() > before; }));
        EXPECT_EQ(server_.Requests().back(), kAccountPath);
        EXPECT_TRUE(GameAsked("serverSelect")) << Dump();
    }
    EXPECT_TRUE(side_->calls.empty());
}

TEST_F(AccountChannel, PaymentIsNotOfferedAndALogoutReloadsTheGame) {
    LoadGame();
    Restart();
    channel_->Pay(std::make_shared<RechargeItemVo>());
    // Paying ends in a box saying that payment is not open. The words come from the language table
    // of SetUp, and no host call follows.
    EXPECT_EQ(Lines(), std::vector<std::string>{"message box: 警告: 充值未开放"});
    Restart();
    channel_->HandlerSuccessPay("order 9");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"HandlerSuccessPay=order 9", "message box: 警告: 充值成功"}));
    Restart();
    channel_->HandlerFailPay();
    EXPECT_TRUE(Lines().empty());
    Journal();
    // Passed as the base type, so the game calls Logout on a Channel and the override has to be
    // reached from there.
    Game("Logout", {ToValue(std::static_pointer_cast<ChannelSystem::Channel>(channel_))});
    // The order matters: the base channel's notification comes first and the reload after it. The
    // other channels' Logout notifies the game without reloading it.
    EXPECT_EQ(Journal(), "notify:CHANGE_GUIDEUI_SORTORDER|reloadGame");
    EXPECT_TRUE(side_->calls.empty());
}

} // namespace
} // namespace garrison::testing
