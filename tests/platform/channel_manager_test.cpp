/*
 * Tests the channel manager from its start to its destruction, together with the channel factory,
 * the frame rate display, the analytics shortcuts and the script game that calls the manager by
 * name. Most tests start a manager with StartManager, swap its channel for a Recorder and compare
 * the recorded calls with what was passed in. Log lines gathered by the sink show the failures and
 * the analytics output. Much of the state is static (preferences, platform, account, callbacks),
 * so SetUp and TearDown reset it around each test. The manager reads its configuration on its
 * first frame, so fields have to be set before that frame runs.
 */
#include "platform/channel.h"
#include "platform/channel_factory.h"
#include "platform/channel_manager.h"
#include "platform/channels.h"
#include "platform/fps.h"
#include "platform/profiler_tool.h"
#include "platform/profiler_tool_help.h"

#include "common/config_data.h"
#include "common/esc_key_listening.h"
#include "common/resources/hot_updata_manager.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/preferences.h"
#include "engine/platform/system_info.h"
#include "engine/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "launch/log_in_panel_mgr.h"
#include "launch/master_records.h"
#include "scripthost/script_host_manager.h"
#include "test_files.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <unistd.h>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace garrison {
namespace {

using ChannelSystem::Channel;
using ChannelSystem::ChannelCode;
using ChannelSystem::ChannelFactory;
using ChannelSystem::ChannelType;
using Fields = std::vector<std::string>;

struct Line {
    Log::Level level;
    std::string text;
};

// Filled by the sink that SetUp installs, for the whole test. A test that cares about one step
// clears it just before that step.
std::vector<Line>& Lines() {
    static std::vector<Line> lines;
    return lines;
}

// Matches level and full text, so a line with anything added before or after does not count.
bool Logged(Log::Level level, const std::string& text) {
    for (const Line& line : Lines())
        if (line.level == level && line.text == text) return true;
    return false;
}

// Looks for a part of the text, so tests can pin the telling words of an error without its full
// wording.
bool LoggedError(const std::string& part) {
    for (const Line& line : Lines())
        if (line.level == Log::Level::Error && line.text.find(part) != std::string::npos) return true;
    return false;
}

// A channel that writes down what the manager hands it.
struct Recorder : Channel {
    // Kept in call order with the arguments as one flat list, so a test can compare whole
    // sequences at once. Quit has no arguments and is stored with an empty list.
    std::vector<std::pair<std::string, Fields>> calls;

    void Login(const std::string& a, const std::string& p) override { calls.push_back({"Login", {a, p}}); }
    void RegisterUser(const std::string& a, const std::string& p) override {
        calls.push_back({"RegisterUser", {a, p}});
    }
    void QuitlyLogin(const std::string& a, const std::string& p) override { calls.push_back({"QuitlyLogin", {a, p}}); }
    void HandlerSuccessLogin(const Fields& msgs) override { calls.push_back({"HandlerSuccessLogin", msgs}); }
    void HandlerFailLogin(const Fields& msgs) override { calls.push_back({"HandlerFailLogin", msgs}); }
    void SetAggregatorLoginData(const Fields& msgs) override { calls.push_back({"SetAggregatorLoginData", msgs}); }
    void Quit() override { calls.push_back({"Quit", {}}); }
};

class ChannelManagerTest : public testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ScriptHostManager::Reset();
        Application::Reset();
        // One store a test process: ctest runs the tests of this suite side by side.
        prefs_ = std::filesystem::path(::testing::TempDir()) /
                 ("channel_manager_prefs-" + std::to_string(::getpid()) + ".json");
        // Removed before the store is opened, so that a file left by an earlier process with the
        // same id cannot supply old values.
        std::filesystem::remove(prefs_);
        PlayerPrefs::SetFile(prefs_.string());
        // A static that the success path writes; a leftover account could make a later check pass
        // by accident.
        ConfigData::acount.clear();
        Lines().clear();
        // Installed last, so lines written by the resets above are not recorded. Debug lines are
        // dropped here, which lets tests compare the remaining lines as a complete list.
        Log::SetSink([](Log::Level level, std::string_view text) {
            if (level != Log::Level::Debug) Lines().push_back({level, std::string(text)});
        });
    }
    void TearDown() override {
        // Taken away first, so lines written during the teardown do not reach the list.
        Log::SetSink(nullptr);
        ScriptHostManager::Reset();
        WorldTest::TearDown();
        // These callbacks are static and would outlive the world they were set up for. A test that
        // reads the network type without a manager would otherwise get an answer from the previous
        // test.
        HotUpdataManager::currentNetType = nullptr;
        EscKeyListening::channelQuit = nullptr;
        ChannelManager::seedClock = nullptr;
        Application::Reset();
        // The store is pointed away from the file before the file is deleted.
        PlayerPrefs::SetFile("");
        std::filesystem::remove(prefs_);
    }

    // A started manager: configured by `configure` before its first frame. The default pair names no channel,
    // so that a test can hand it a recorder.
    static Handle<ChannelManager> StartManager(const std::function<void(ChannelManager&)>& configure = {}) {
        Handle<SceneObject> object = SceneObject::Create("ChannelManager");
        Handle<ChannelManager> manager = object->AddComponent<ChannelManager>();
        // Tests override these defaults through `configure`. IsRelease also keeps the frame rate
        // display off the object.
        manager->channelCode = ChannelCode::AggregatorAndroid;
        manager->networkIP = NetType::IsRelease;
        if (configure) configure(*manager);
        // The first frame starts the manager: Instance, the listener, the channel and the profiler
        // tool are set up by then.
        Frames(1);
        return manager;
    }
    static std::shared_ptr<Recorder> Record(ChannelManager& manager) {
        auto recorder = std::make_shared<Recorder>();
        // Replaces whatever channel the manager had, so a second call in the same test gives an
        // empty record, and the earlier recorder hears nothing more.
        manager.mChannel = recorder;
        return recorder;
    }

    static void LoadGame() {
        // Takes the bytes of the script assembly and of the debug symbols stored beside it under
        // the same name plus ".mdb".
        ScriptHostManager::InstanceAppDomain(
            testing::ReadBytes(GARRISON_CHANNEL_MANAGER_FIXTURE),
            testing::ReadBytes(std::string(GARRISON_CHANNEL_MANAGER_FIXTURE) + ".mdb"));
    }
    // Runs one method of the script class ChannelManagerGame and returns its result. The
    // invocation is a list of steps; here it has a single step, with the arguments moved into a
    // shared vector.
    static Value Game(const std::string& method, std::vector<Value> args = {}) {
        auto steps =
            std::array{InvokeStack{.Name = method, .param = std::make_shared<std::vector<Value>>(std::move(args))}};
        return ScriptHostManager::Invoke(std::string_view("ChannelManagerGame"), steps);
    }
    // Kept apart from LoadGame because the manager must also cope with a game that is loaded but
    // has no game manager yet.
    static void StartGame() {
        auto steps = std::array{InvokeStack{.Name = "StartGame"}};
        ScriptHostManager::Invoke(std::string_view("GameManager"), steps);
    }

    std::filesystem::path prefs_;
};

// The kind of a channel the factory made.
std::string KindOf(const std::shared_ptr<Channel>& channel) {
    // A null channel has a kind too, so the factory table can state in one column that a pair is
    // unsupported.
    if (!channel) return "none";
    if (dynamic_cast<ChannelSystem::KepChannel*>(channel.get())) return "Kep";
    if (dynamic_cast<QVChannel*>(channel.get())) return "QV";
    if (dynamic_cast<QVIOSChannel*>(channel.get())) return "QVIOS";
    if (dynamic_cast<YueNanChannel*>(channel.get())) return "YueNan";
    return "other";
}

TEST_F(ChannelManagerTest, TheFactoryMakesTheChannelOfEachSupportedPairAndNoneForAnyOther) {
    // The type is a plain int so the table can hold any number, and the cast happens at the call.
    struct Case {
        int type;
        int32_t code;
        const char* kind;
    };
    // Type and code must fit together: 50000 gives QV under type 1 but nothing under type 2, and
    // 50001 gives QVIOS under type 2 but nothing under type 1.
    const Case cases[] = {
        {2, 50001, "QVIOS"},  {2, 50000, "none"}, {2, 1010, "none"}, {2, 60000, "none"}, {2, 10001, "none"},
        {1, 60000, "YueNan"}, {1, 50000, "QV"},   {1, 1010, "Kep"},  {1, 50001, "none"}, {1, 10000, "none"},
        {1, 10001, "none"},   {1, 0, "none"},     {0, 1010, "none"}, {3, 50000, "none"},
    };
    for (const Case& c : cases) {
        VersionInfo info{.channelID = c.code, .versionBigCode = 1, .versionSmallCode = 2};
        std::shared_ptr<Channel> channel = ChannelFactory::InitChannel(static_cast<ChannelType>(c.type), info);
        EXPECT_EQ(KindOf(channel), c.kind) << "type " << c.type << ", code " << c.code;
        if (channel) EXPECT_EQ(channel->channelCode, c.code) << "the constructor takes the code of the version";
    }
}

TEST_F(ChannelManagerTest, ThePayAddressIsOnTheConfiguredPayHostWhateverTheCode) {
    StartManager([](ChannelManager& m) { m.networkIP = NetType::IsTest; });
    // The key carries the name of the network type, so it matches the IsTest set just above; an
    // address stored under another type would not be used.
    PlayerPrefs::SetString("HotUpdataManager.IsTest", "http://master.test");
    EXPECT_EQ(ChannelFactory::SelectUrl(50000), "http://master.test/GamePay/index.php/RMPay/OnPay/?")
        << "by default the master server of the network type";
    EXPECT_EQ(ChannelFactory::SelectUrl(1010), ChannelFactory::SelectUrl(50000));

    // This host ends in a slash and the master address does not, yet both results have exactly one
    // slash before GamePay. The stored pay host also wins over the master server, which is still
    // set.
    PlayerPrefs::SetString(ChannelFactory::kPayHostKey, "http://pay.test/");
    EXPECT_EQ(ChannelFactory::SelectUrl(60000), "http://pay.test/GamePay/index.php/RMPay/OnPay/?");

    PlayerPrefs::DeleteKey(ChannelFactory::kPayHostKey);
    // With the pay host deleted, the address again depends on the network type. Removing that
    // callback as well leaves no source for a host, and the result is empty rather than a path
    // without one.
    HotUpdataManager::currentNetType = nullptr;
    EXPECT_EQ(ChannelFactory::SelectUrl(50000), "") << "no network type, no host";
}

TEST_F(ChannelManagerTest, StartingTheManagerPicksItsChannelOnceAndKeepsItsObjectAcrossScenes) {
    Handle<SceneObject> object = SceneObject::Create("ChannelManager");
    // Added before the manager on purpose of the check below: the manager must find this listener
    // and not add a second one.
    Handle<EscKeyListening> listener = object->AddComponent<EscKeyListening>();
    Handle<ChannelManager> manager = object->AddComponent<ChannelManager>();
    // channelType is left at its default, which together with this code selects the QV channel.
    manager->channelCode = ChannelCode::QV;
    manager->versionBigCode = 3;
    manager->networkIP = NetType::IsRelease;
    EXPECT_FALSE(ChannelManager::Instance() == manager) << "not before it starts";
    Frames(1);

    EXPECT_TRUE(ChannelManager::Instance() == manager);
    EXPECT_TRUE(manager->escKeyListening == listener) << "the listener already on the object is the one";
    EXPECT_EQ(object->GetComponents<EscKeyListening>().size(), 1u);
    // Lying in the persistent scene is what keeps the object alive when another scene is loaded.
    EXPECT_EQ(object->scene(), &World::Get().PersistentScene());
    EXPECT_EQ(KindOf(manager->mChannel), "QV");
    EXPECT_EQ(manager->mChannel->channelCode, 50000);
    ASSERT_NE(manager->profilerTool, nullptr);
    // Gathers the version lines in the order they were written. The number in them is 1 although
    // versionBigCode is 3, so it is not the big version code.
    std::vector<std::string> info;
    for (const Line& line : Lines())
        if (line.text.find("Local Version") != std::string::npos) info.push_back(line.text);
    EXPECT_EQ(info, (std::vector<std::string>{"Local Version :1", "Start Local Version :1"}));

    std::shared_ptr<Channel> first = manager->mChannel;
    // Compares pointers after more frames: a manager that picked again would hold a different
    // object, even if of the same kind.
    Frames(3);
    EXPECT_EQ(manager->mChannel, first) << "chosen once";
}

TEST_F(ChannelManagerTest, AManagerWithoutAListenerAddsOne) {
    Handle<ChannelManager> manager = StartManager();
    ASSERT_TRUE(manager->escKeyListening);
    EXPECT_EQ(manager->sceneObject().GetComponents<EscKeyListening>().size(), 1u);
}

TEST_F(ChannelManagerTest, OnlyTheDebugNetworkShowsTheFrameRate) {
    const std::pair<NetType, bool> cases[] = {
        {NetType::IsDebug, true}, {NetType::IsTest, false}, {NetType::IsRelease, false}};
    for (auto [type, shown] : cases) {
        // The manager's object survives scene changes, so each case begins from a reset world.
        ResetAll();
        Handle<ChannelManager> manager = StartManager([type](ChannelManager& m) { m.networkIP = type; });
        EXPECT_EQ(static_cast<bool>(manager->GetComponent<FPS>()), shown) << static_cast<int>(type);
    }
}

TEST_F(ChannelManagerTest, TheFrameRateIsCountedOverHalfSecondsAndShownRedWithTwoDecimals) {
    Handle<ChannelManager> manager = StartManager([](ChannelManager& m) { m.networkIP = NetType::IsDebug; });
    Handle<FPS> fps = manager->GetComponent<FPS>();
    ASSERT_TRUE(fps);
    // The display is added while the manager starts, so it gets one more frame before its label is
    // expected.
    Frames(1);
    ASSERT_TRUE(fps->label);
    EXPECT_EQ(fps->label->text, "0.00") << "nothing counted yet";
    EXPECT_EQ(fps->label->fontSize, 30);
    EXPECT_EQ(fps->label->color, Color::Red());
    Handle<Canvas> canvas = fps->label->GetComponentInParent<Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->renderMode, RenderMode::ScreenSpaceOverlay);

    // Runs on the real clock. Three quarters of a second is long enough for a half-second count to
    // finish, so the display has a measured value to compare.
    double start = Time::realtimeSinceStartup();
    int frames = 0;
    while (Time::realtimeSinceStartup() - start < 0.75) {
        Frames(1);
        ++frames;
    }
    // The same rate measured from outside: 45 frames in 0.75 seconds would be 60, and the display
    // may then differ by 6. The tolerance is needed because the two spans do not begin and end
    // together.
    double rate = frames / (Time::realtimeSinceStartup() - start);
    EXPECT_NEAR(fps->fps, rate, rate * 0.1);
    EXPECT_TRUE(std::regex_match(fps->label->text, std::regex(R"(\d+\.\d\d)"))) << fps->label->text;
    EXPECT_EQ(fps->label->text, FPS::Format(fps->fps));
    EXPECT_EQ(fps->label->layout().lineCount(), 1) << "the label's rectangle holds its line";
    EXPECT_EQ(fps->label->layout().plainText(), fps->label->text);
    // Rounding carries into the whole part, 59.996 to 60.00, and short values are padded, 7.5 to
    // 7.50.
    EXPECT_EQ(FPS::Format(59.996f), "60.00");
    EXPECT_EQ(FPS::Format(7.5f), "7.50");
}

TEST_F(ChannelManagerTest, TheProfilerToolStartsWithTheNameOfTheChannelsCode) {
    // 4242 has no named constant, so its digits serve as the name.
    const std::pair<int32_t, const char*> cases[] = {{50000, "QV"}, {1010, "MyCompany"}, {4242, "4242"}};
    Handle<ChannelManager> manager = StartManager();
    for (auto [code, name] : cases) {
        // The code is set on the channel, not on the manager. StartProfilerTool copies it over,
        // which the first check in the loop confirms.
        Record(*manager)->channelCode = code;
        Lines().clear();
        manager->StartProfilerTool();
        EXPECT_EQ(static_cast<int32_t>(manager->channelCode), code);
        EXPECT_TRUE(Logged(Log::Level::Info, std::string(" Init channelId ===> ") + name)) << name;
    }
}

TEST_F(ChannelManagerTest, LoginAndRegisterKeepTheTextsAndGoToTheChannel) {
    Handle<ChannelManager> manager = StartManager();
    auto recorder = Record(*manager);
    manager->Login("ann", "pw1");
    EXPECT_EQ(manager->accout, "ann");
    EXPECT_EQ(manager->passwd, "pw1");
    // Registering overwrites the same two texts that a login sets, so the most recent of the two
    // calls is what a later success path uses.
    manager->RegisterUser("bob", "pw2");
    EXPECT_EQ(manager->accout, "bob");
    EXPECT_EQ(manager->passwd, "pw2");
    manager->HandlerFailLogin({"e"});
    manager->SetAggregatorLoginData({"x", "y"});
    using Call = std::pair<std::string, Fields>;
    EXPECT_EQ(recorder->calls, (std::vector<Call>{{"Login", {"ann", "pw1"}},
                                                  {"RegisterUser", {"bob", "pw2"}},
                                                  {"HandlerFailLogin", {"e"}},
                                                  {"SetAggregatorLoginData", {"x", "y"}}}));
}

TEST_F(ChannelManagerTest, AQuickLoginOnAndroidDrawsANewAccountAndADifferentPasswordEachTime) {
    // The clock stands still, as a coarse clock does between two quick draws: a generator seeded from it on
    // every draw would give one number over and over, and the password would be the account.
    ChannelManager::seedClock = [] { return int64_t{638400000000000000}; };
    // Selects the branch that draws random numbers; on Apple platforms a quick login uses the
    // device identifier instead.
    Application::SetPlatform(RuntimePlatform::Android);
    Handle<ChannelManager> manager = StartManager();
    // A set drops repeats. Reseeding from the frozen clock would leave a single entry, while 100
    // fair draws from 99999 values hardly ever repeat.
    std::set<int32_t> draws;
    for (int i = 0; i < 100; ++i)
        draws.insert(manager->getRandomNumber());
    ASSERT_GT(draws.size(), 95u) << "the generator is seeded once, not on every draw";

    auto recorder = Record(*manager);
    // Puts known texts in place so the end of the test can show that quick logins left them alone.
    // The record is then cleared, so that it counts the quick logins alone.
    manager->Login("kept", "kept-pw");
    recorder->calls.clear();

    // Enough logins to make an account equal to its password likely to show up if nothing
    // prevented it. The distinct count below may fall short by 80, about four times the expected
    // number of repeats.
    constexpr int kLogins = 2000;
    std::set<std::string> accounts;
    for (int i = 0; i < kLogins; ++i)
        manager->QuitlyLogin();
    ASSERT_EQ(recorder->calls.size(), static_cast<size_t>(kLogins));
    for (const auto& [name, fields] : recorder->calls) {
        ASSERT_EQ(name, "QuitlyLogin");
        for (const std::string& text : fields) {
            int value = std::stoi(text);
            EXPECT_GE(value, ChannelManager::kRandomLow) << text;
            EXPECT_LE(value, ChannelManager::kRandomHigh) << text;
            // Converting back must give the same text, which rules out leading zeros, signs and
            // trailing characters that stoi would accept.
            EXPECT_EQ(std::to_string(value), text);
        }
        EXPECT_NE(fields[0], fields[1]) << "the password is never the account";
        accounts.insert(fields[0]);
    }
    // Drawn uniformly from 99999 values, 2000 accounts repeat about 20 times.
    EXPECT_GT(accounts.size(), static_cast<size_t>(kLogins - 80));
    EXPECT_EQ(manager->accout, "kept") << "the quick login does not change the login texts";
    EXPECT_EQ(manager->passwd, "kept-pw");
}

TEST_F(ChannelManagerTest, RandomNumbersCoverTheirWholeRange) {
    Handle<ChannelManager> manager = StartManager();
    // Each starts at the opposite end of the range, so the first draw replaces both unless it lies
    // on an end itself.
    int32_t low = ChannelManager::kRandomHigh, high = ChannelManager::kRandomLow;
    for (int i = 0; i < 20000; ++i) {
        int32_t n = manager->getRandomNumber();
        ASSERT_GE(n, 1000001);
        ASSERT_LE(n, 1099999);
        low = std::min(low, n);
        high = std::max(high, n);
    }
    // The lowest 100 values of 99999 are hit about 20 times in 20000 draws, so missing them all is
    // practically impossible for a uniform generator. The same holds for the highest 100.
    EXPECT_LT(low, 1000001 + 100);
    EXPECT_GT(high, 1099999 - 100);
}

TEST_F(ChannelManagerTest, AQuickLoginOnApplePlatformsIsTheDeviceAndTheConfiguredPassword) {
    const std::pair<RuntimePlatform, bool> cases[] = {
        {RuntimePlatform::IPhonePlayer, true}, {RuntimePlatform::OSXEditor, true},
        {RuntimePlatform::OSXPlayer, true},    {RuntimePlatform::Android, false},
        {RuntimePlatform::LinuxPlayer, false}, {RuntimePlatform::WindowsPlayer, false}};
    Handle<ChannelManager> manager = StartManager([](ChannelManager& m) { m.quickLoginPassword = "9081726"; });
    // Read once before the loop: the identifier does not depend on the platform that the cases
    // switch to.
    const std::string device = SystemInfo::deviceUniqueIdentifier();
    EXPECT_TRUE(std::regex_match(device, std::regex("[0-9a-f]{32}"))) << device;
    for (auto [platform, byDevice] : cases) {
        Application::SetPlatform(platform);
        // A fresh recorder for each case, so the call count of one stays valid.
        auto recorder = Record(*manager);
        manager->QuitlyLogin();
        ASSERT_EQ(recorder->calls.size(), 1u);
        const Fields& fields = recorder->calls[0].second;
        if (byDevice)
            EXPECT_EQ(fields, (Fields{device, "9081726"})) << static_cast<int>(platform);
        else
            EXPECT_NE(fields[0], device) << static_cast<int>(platform);
    }
    EXPECT_EQ(manager->quickLoginPassword, "9081726");
    // A quick login leaves the login texts untouched on these platforms as well, and they are
    // still empty here.
    EXPECT_EQ(manager->accout, "");
}

TEST_F(ChannelManagerTest, TheDeviceIdentifierStaysTheSameAcrossRuns) {
    // The identifier is kept in the preferences store, so it lasts exactly as long as the store
    // does.
    const std::string first = SystemInfo::deviceUniqueIdentifier();
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), first);
    PlayerPrefs::SetFile(prefs_.string()); // a new run reads the store again
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), first);
    PlayerPrefs::DeleteAll();
    EXPECT_NE(SystemInfo::deviceUniqueIdentifier(), first) << "a cleared store is a new device";
}

TEST_F(ChannelManagerTest, ALoginWithAServerRecordRunsTheSuccessPathWithTheLastLoginTexts) {
    Handle<ChannelManager> manager = StartManager();
    auto recorder = Record(*manager);
    auto svr = std::make_shared<OneSvrData>();
    svr->name = "ignored";
    svr->svrid = 9;

    // The record is accepted but does not reach the channel: neither the name nor the id appears
    // in the fields. The channel gets six texts, namely account, password and four empty ones.
    manager->HandlerSuccessLogin(svr);
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].second, (Fields{"", "", "", "", "", ""})) << "before any login";

    manager->Login("a", "b");
    recorder->calls.clear();
    manager->HandlerSuccessLogin(svr);
    // A null record takes the same path and gives the same six texts.
    manager->HandlerSuccessLogin(std::shared_ptr<OneSvrData>());
    ASSERT_EQ(recorder->calls.size(), 2u);
    for (const auto& [name, fields] : recorder->calls) {
        EXPECT_EQ(name, "HandlerSuccessLogin");
        EXPECT_EQ(fields, (Fields{"a", "b", "", "", "", ""}));
    }
    EXPECT_EQ(ConfigData::acount, "a");
    EXPECT_FALSE(Logged(Log::Level::Info, "登入成功,账号:a")) << "no game loaded: nothing is told to it";

    // The host's overload without a record: outside the login scene there is no panel to hide.
    recorder->calls.clear();
    // The missing panel manager is logged as an error, and the success path carries on to the
    // channel regardless.
    manager->HandlerSuccessLogin();
    EXPECT_TRUE(LoggedError("no login panel manager"));
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].second, (Fields{"a", "b", "", "", "", ""}));
}

TEST_F(ChannelManagerTest, TheSuccessPathGivesTheGamesUserRecordThePassword) {
    LoadGame();
    Handle<ChannelManager> manager = StartManager();
    auto recorder = Record(*manager);
    // The game is loaded but not started. The account is stored all the same, while the password
    // has nowhere to go and the success line is not written.
    manager->HandlerSuccessLogin(Fields{"early", "pw0"});
    EXPECT_FALSE(Logged(Log::Level::Info, "登入成功,账号:early")) << "the game has no game manager yet";
    EXPECT_EQ(ConfigData::acount, "early");

    // From here the game has a user record that can take the password.
    StartGame();
    manager->Login("a", "b");
    manager->HandlerSuccessLogin(std::make_shared<OneSvrData>());
    EXPECT_EQ(Game("Password").AsString(), "b");
    EXPECT_EQ(ConfigData::acount, "a");
    EXPECT_TRUE(Logged(Log::Level::Info, "登入成功,账号:a"));

    // One field instead of two: the missing password is treated as empty, so the one set by the
    // previous login does not linger.
    manager->HandlerSuccessLogin(Fields{"solo"});
    EXPECT_EQ(Game("Password").AsString(), "") << "a login without a password clears the old one";
    EXPECT_EQ(ConfigData::acount, "solo");
    // Three successes and one Login make four calls, so index 3 is the "solo" login.
    ASSERT_EQ(recorder->calls.size(), 4u) << "the channel is called every time";
    EXPECT_EQ(recorder->calls[3].second, Fields{"solo"});

    // Removes the user record but keeps the game manager, a different case from a game that was
    // not started.
    auto drop = std::array{InvokeStack{.Name = "DropUser"}};
    ScriptHostManager::Invoke(std::string_view("GameManager"), drop);
    Lines().clear();
    EXPECT_NO_THROW(manager->HandlerSuccessLogin(Fields{"late", "pw"}));
    EXPECT_TRUE(LoggedError("took no password")) << "a game without a user record is logged";
    EXPECT_FALSE(Logged(Log::Level::Info, "登入成功,账号:late"));
    ASSERT_EQ(recorder->calls.size(), 5u) << "and the channel still hears of the login";
}

TEST_F(ChannelManagerTest, AGameManagerThatFailsToAnswerLeavesTheLoginToTheChannel) {
    LoadGame();
    // Sets a field on the script's game manager instead of calling a method. It is done before the
    // login, so the manager meets the failure while handing over the password.
    auto broken = std::array{
        InvokeStack{.Name = "broken", .invokeType = InvokeType::Field, .param = Params({Value::Boolean(true)})}};
    ScriptHostManager::Invoke(std::string_view("GameManager"), broken);
    Handle<ChannelManager> manager = StartManager();
    auto recorder = Record(*manager);
    EXPECT_NO_THROW(manager->HandlerSuccessLogin(Fields{"ann", "pw"}));
    EXPECT_TRUE(LoggedError("took no password"));
    EXPECT_FALSE(Logged(Log::Level::Info, "登入成功,账号:ann"));
    // The account is stored even though the game could not take the password.
    EXPECT_EQ(ConfigData::acount, "ann");
    ASSERT_EQ(recorder->calls.size(), 1u) << "the channel still hears of the login";
    EXPECT_EQ(recorder->calls[0].second, (Fields{"ann", "pw"}));
}

TEST_F(ChannelManagerTest, TheHostsSuccessWithoutARecordSwitchesTheLoginPanels) {
    Handle<ChannelManager> manager = StartManager();
    auto recorder = Record(*manager);
    manager->Login("a", "b");
    recorder->calls.clear();
    Handle<SceneObject> scene = SceneObject::Create("Canvas");
    Handle<SceneObject> logIn = SceneObject::Create("LogInPanel", &scene->transform());
    // Starts hidden, so finding it active afterwards proves that the switch took place.
    logIn->SetActive(false);
    Handle<LogInPanelMgr> panels = scene->AddComponent<LogInPanelMgr>();
    panels->LogInPanel = logIn;
    // Set by hand, because no frame runs after the component is added. Without an instance the
    // call would log the missing panel manager instead.
    LogInPanelMgr::mInstance = panels;

    manager->HandlerSuccessLogin();
    EXPECT_TRUE(logIn->activeSelf()) << "the panel manager was asked to switch \"BindUserPanel\"";
    EXPECT_FALSE(LoggedError("no login panel manager"));
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].second, (Fields{"a", "b", "", "", "", ""}));
    // A static handle, cleared so that later tests again run without a panel manager.
    LogInPanelMgr::mInstance = {};
}

TEST_F(ChannelManagerTest, TheGameLogsInAndReadsTheManagerByName) {
    LoadGame();
    StartGame();
    Handle<ChannelManager> manager = StartManager([](ChannelManager& m) {
        m.channelCode = ChannelCode::QV;
        m.versionBigCode = 1;
        m.versionSmallCode = 2;
        m.versionModifyCode = 3;
    });
    // The three version parts joined by dots, then the name and the number of the channel code,
    // all read from the script side.
    EXPECT_EQ(Game("Describe").AsString(), "1.2.3|QV|50000");

    auto recorder = Record(*manager);
    Game("Login", {Value::Text("gamer"), Value::Text("secret")});
    Game("Register", {Value::Text("new"), Value::Text("pw")});
    // The quick login then draws random texts, so its call is checked by name alone and not by its
    // arguments.
    Application::SetPlatform(RuntimePlatform::Android);
    Game("QuickLogin");
    ASSERT_EQ(recorder->calls.size(), 3u);
    EXPECT_EQ(recorder->calls[0], (std::pair<std::string, Fields>{"Login", {"gamer", "secret"}}));
    EXPECT_EQ(recorder->calls[1], (std::pair<std::string, Fields>{"RegisterUser", {"new", "pw"}}));
    EXPECT_EQ(recorder->calls[2].first, "QuitlyLogin");

    Lines().clear();
    Game("Spend");
    std::vector<std::string> info;
    for (const Line& line : Lines())
        if (line.level == Log::Level::Info) info.push_back(line.text);
    // One script call reports a level and three kinds of payment; the list pins their order as
    // well as their texts.
    EXPECT_EQ(info, (std::vector<std::string>{" UserLevel ===> 4", " =======>PayDiamon : Pay,price:12",
                                              " =======>PayGold : Pay,price:30", " =======>PayFood : Pay,price:5"}));
}

TEST_F(ChannelManagerTest, TheShortcutsReportToTheManagersTool) {
    Handle<ChannelManager> manager = StartManager();
    auto help = ProfilerToolHelp::Instance();
    EXPECT_EQ(ProfilerToolHelp::Instance(), help) << "one instance";
    Lines().clear();
    help->UpByGold(0, 7);
    help->UpByFood(0, 8);
    // With false as the last argument the amount is reported as food rather than gold.
    help->UpByFoodOrGold(0, 30, false);
    help->BattleByFood(5, 40, true);
    std::vector<std::string> info;
    for (const Line& line : Lines())
        info.push_back(line.text);
    // The first argument of these shortcuts does not show up in the lines. Lines of every recorded
    // level are compared, so a stray warning would fail the test too.
    EXPECT_EQ(info, (std::vector<std::string>{" =======>PayGold : Pay,price:7", " =======>PayFood : Pay,price:8",
                                              " =======>PayFood : Pay,price:30",
                                              " =======>PayFood : FairyFBQuick,price:40"}));

    // The shortcut looks up the manager's tool when it is called, so removing the tool now has an
    // effect at once: an error is logged and nothing is thrown.
    manager->profilerTool = nullptr;
    Lines().clear();
    EXPECT_NO_THROW(help->UpByDiamon(0, 1));
    EXPECT_TRUE(LoggedError("ProfilerToolHelp.UpByDiamon"));
}

TEST_F(ChannelManagerTest, TheBackKeyAsksTheChannelToQuit) {
    Handle<ChannelManager> manager = StartManager();
    auto recorder = Record(*manager);
    Input::InjectKey(KeyCode::Escape, true);
    Frames(1);
    // The release gets its own frame, so the single call expected below also shows that letting go
    // of the key does not quit a second time.
    Input::InjectKey(KeyCode::Escape, false);
    Frames(1);
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].first, "Quit");
}

TEST_F(ChannelManagerTest, TheCommonFrameworkReadsTheManagersNetworkType) {
    Handle<ChannelManager> manager = StartManager([](ChannelManager& m) { m.networkIP = NetType::IsTest; });
    ASSERT_TRUE(HotUpdataManager::currentNetType);
    EXPECT_EQ(HotUpdataManager::currentNetType(), 1);
    // Changed after the start: the callback reads the live field and not a copy, so the answer
    // goes from 1 to 0 and the resource address follows.
    manager->networkIP = NetType::IsDebug;
    EXPECT_EQ(HotUpdataManager::currentNetType(), 0);
    EXPECT_EQ(HotUpdataManager::ResourcesIPAddress(), HotUpdataManager::ServerAddress(0));
}

TEST_F(ChannelManagerTest, WithoutAChannelEveryForwardedOperationLogsAnErrorAndDoesNothing) {
    Handle<ChannelManager> manager = StartManager();
    ASSERT_EQ(manager->mChannel, nullptr);
    // Already logged by the start of the manager, before any operation is tried.
    EXPECT_TRUE(LoggedError("names no channel"));
    Lines().clear();
    manager->Login("a", "b");
    EXPECT_EQ(manager->accout, "a") << "the texts are kept all the same";
    manager->RegisterUser("c", "d");
    manager->QuitlyLogin();
    manager->HandlerSuccessLogin(Fields{"e", "f"});
    manager->HandlerFailLogin({});
    manager->SetAggregatorLoginData({});
    manager->StartProfilerTool();
    // The account is stored before the missing channel matters, so this part of the success path
    // still works.
    EXPECT_EQ(ConfigData::acount, "e");
    // The colon closes the operation name, so an error from an operation with a longer name cannot
    // stand in for it.
    for (const char* operation : {"Login", "RegisterUser", "QuitlyLogin", "HandlerSuccessLogin", "HandlerFailLogin",
                                  "SetAggregatorLoginData", "StartProfilerTool"})
        EXPECT_TRUE(LoggedError(std::string("ChannelManager.") + operation + ":")) << operation;
    EXPECT_EQ(manager->channelCode, ChannelCode::AggregatorAndroid) << "no channel, no code to copy";
}

TEST_F(ChannelManagerTest, DestroyingTheManagerLogsTheAnalyticsLogout) {
    Handle<ChannelManager> manager = StartManager();
    Lines().clear();
    // Destroys the object on the spot, so the logout line must be there without another frame.
    DestroyImmediate(&manager->sceneObject());
    EXPECT_TRUE(Logged(Log::Level::Info, " LogOutObserve ===> "));
}

TEST_F(ChannelManagerTest, TheSceneConfiguresTheManagerByNamesOrNumbers) {
    // Supplies scene text from memory under two made-up names. Returning false for any other name
    // tells the loader that this finder has no such scene.
    SceneLoader::AddFinder([](const std::string& name, std::string& json, std::string& origin) {
        if (name == "ChannelByName") {
            json = R"({"objects": [{"name": "ChannelManager", "components": [{"type": "ChannelManager",
                "channelType": "AppStore", "channelCode": "QVIOS", "networkIP": "IsTest",
                "versionBigCode": 2, "quickLoginPassword": "9081726"}]}]})";
        } else if (name == "ChannelByNumber") {
            json = R"({"objects": [{"name": "ChannelManager", "components": [{"type": "ChannelManager",
                "channelType": 1, "channelCode": 60000, "networkIP": 2}]}]})";
        } else {
            return false;
        }
        origin = name;
        return true;
    });
    // The values come from the scene text, so they are in place before the frame that starts the
    // manager. The names AppStore and QVIOS select the same channel as type 2 with code 50001.
    SceneLoader::LoadNow("ChannelByName", LoadSceneMode::Single);
    Frames(1);
    Handle<ChannelManager> manager = ChannelManager::Instance();
    ASSERT_TRUE(manager);
    EXPECT_EQ(KindOf(manager->mChannel), "QVIOS");
    EXPECT_EQ(manager->versionBigCode, 2);
    EXPECT_EQ(manager->quickLoginPassword, "9081726");
    EXPECT_FALSE(manager->GetComponent<FPS>());

    // Clears away the first manager, which would otherwise survive the scene change. The finder is
    // registered once and serves the second load too.
    ResetAll();
    SceneLoader::LoadNow("ChannelByNumber", LoadSceneMode::Single);
    Frames(1);
    manager = ChannelManager::Instance();
    ASSERT_TRUE(manager);
    // Type 1 with code 60000, given as plain numbers, must be read into the same fields as the
    // names were.
    EXPECT_EQ(KindOf(manager->mChannel), "YueNan");
    EXPECT_EQ(manager->networkIP, NetType::IsRelease);
}

} // namespace
} // namespace garrison
