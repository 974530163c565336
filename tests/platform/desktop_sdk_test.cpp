// The desktop native side with the platform kind Android: what the host activity, its SDKs, the iOS host and the
// aggregator's payment class answer; and each of the four channels run through with it, from login over the
// login check at garrison-tool serve to the server selection, payment, logout and the quit box, with the game
// assembly of DesktopSdkGame.cs.

#include "platform/desktop_native_side.h"

#include "common/config_data.h"
#include "common/esc_key_listening.h"
#include "common/language_mgr.h"
#include "common/resources/hot_updata_manager.h"
#include "engine/content.h"
#include "engine/engine.h"
#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/platform/preferences.h"
#include "engine/platform/resources.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "launch/hot_show_box.h"
#include "launch/launch_manager.h"
#include "launch/log_in_panel_mgr.h"
#include "platform/aggregator_sdk_helper.h"
#include "platform/channel.h"
#include "platform/channel_manager.h"
#include "platform/channels.h"
#include "platform/platform_sdk.h"
#include "scripthost/script_host_manager.h"

#include "log_capture.h"
#include "sample_servers.h"
#include "test_files.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace garrison::testing {
namespace {

namespace fs = std::filesystem;
using ChannelSystem::ChannelCode;
using ChannelSystem::ChannelType;

// garrison-tool serve over `root` with its default answers but for the faults in `config`, its files in `dir`.
struct Serve : LocalServers {
    Serve(const fs::path& dir, const fs::path& root, const std::string& config)
        : LocalServers(GARRISON_TOOL, root, dir, {"--config", ConfigFile(dir, config)}) {}

    static std::string ConfigFile(const fs::path& dir, const std::string& config) {
        fs::path file = dir / "serve.json";
        std::ofstream(file) << config;
        return file.string();
    }
};

class DesktopSdk : public WorldTest {
protected:
    static void SetUpTestSuite() {
        serveDir_ = fs::temp_directory_path() / ("garrison-desktop-sdk-" + std::to_string(::getpid()));
        fs::create_directories(serveDir_ / "root");
        // The launcher's first request never comes back: the channels' login environment starts the launcher's
        // request chain, and these tests leave the rest of the start-up out.
        serve_ =
            new Serve(serveDir_, serveDir_ / "root",
                      R"({"faults": [{"path": "/GamePay/index.php/svrconfigApi/getchannelid", "delay": 3600000}]})");
    }
    static void TearDownTestSuite() {
        delete serve_;
        serve_ = nullptr;
        std::error_code ignored;
        fs::remove_all(serveDir_, ignored);
    }

    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_FALSE(serve_->Master().empty()) << serve_->Log();
        // Boxes stay open: a headless run would answer the quit boxes, and quit.
        Engine::Configure({.headless = false, .fast = true});
        Input::Install();
        Input::Reset();
        Screen::SetSize(1280, 720);
        previousRoot_ = Content::Root();
        Content::SetRoot(fs::path(GARRISON_TEST_DATA_DIR).parent_path().parent_path() / "sample" / "demo");
        Resources::Clear();
        ScriptHostManager::Reset();
        const std::string table = "Key,China\nwarnTitle,警告\ntxtRechargeIsnotOpen,充值未开放\n"
                                  "txtRechargeSuccess,充值成功\ntxtRechargeFail,充值失败\n"
                                  "txtQuitGame,确定退出游戏吗\nOk,好的\n";
        LanguageMgr::dicLanguage.clear();
        LanguageMgr::LoadConfig(std::vector<uint8_t>(table.begin(), table.end()));

        previousPrefs_ = PlayerPrefs::File();
        PlayerPrefs::SetFile((serveDir_ / ("prefs-" + std::string(CurrentTest()) + ".json")).string());
        PlayerPrefs::DeleteAll();
        for (const char* key : {"HotUpdataManager.IsDebug", "HotUpdataManager.IsTest", "HotUpdataManager.IsRelease"})
            PlayerPrefs::SetString(key, serve_->Master());
        ConfigData::IP_Extranet_Login = serve_->Master().substr(std::string("http://").size());
        ConfigData::SetPlatform(5);

        NativeBridge::Reset();
        Application::SetPlatform(RuntimePlatform::Android);
        side_ = DesktopNativeSide::Install();

        Handle<SceneObject> canvas = SceneObject::Create("Canvas", nullptr, true);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
        sdk_ = SceneObject::Create(DesktopNativeSide::kReceiver)->AddComponent<PlatformSDK>();
        // The launcher is only called: its own start-up stays off, and its requests wait far longer than a test.
        launcher_ = SceneObject::Create("LaunchManager")->AddComponent<LaunchManager>();
        launcher_->SetEnabled(false);
        launcher_->PlayVedio = false;
        launcher_->maxHttpDelayTime = 3600;
        log_.emplace(Log::Level::Info);
        checksBefore_ = AllLoginChecks();
    }
    void TearDown() override {
        log_.reset();
        LogInPanelMgr::mInstance = {};
        HotUpdataManager::currentNetType = nullptr;
        side_.reset();
        NativeBridge::Reset();
        Application::Reset();
        ConfigData::SetPlatform(0);
        ConfigData::IP_Extranet_Login = ConfigData::kDevelopmentServer;
        ConfigData::acount.clear();
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetFile(previousPrefs_);
        LanguageMgr::dicLanguage.clear();
        LanguageMgr::isLoad = false;
        Engine::Configure({.headless = true, .fast = true});
        WorldTest::TearDown();
        ScriptHostManager::Reset();
        Resources::Clear();
        Content::SetRoot(previousRoot_);
    }

    static const char* CurrentTest() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    // The channel manager of the build, started: it picks its channel.
    ChannelSystem::Channel& StartChannel(ChannelType type, int32_t code) {
        Handle<SceneObject> object = SceneObject::Create("ChannelManager");
        escKey_ = object->AddComponent<EscKeyListening>();
        manager_ = object->AddComponent<ChannelManager>();
        manager_->channelType = type;
        manager_->channelCode = static_cast<ChannelCode>(code);
        manager_->versionBigCode = 1;
        manager_->versionSmallCode = 2;
        manager_->versionModifyCode = 3;
        manager_->networkIP = NetType::IsTest; // no frame-rate display
        Frames(1);
        EXPECT_TRUE(manager_->mChannel) << "no channel for " << code;
        return *manager_->mChannel;
    }

    // The game assembly, and its game manager as the launcher makes it.
    static void LoadGame() {
        ScriptHostManager::InstanceAppDomain(ReadBytes(GARRISON_DESKTOP_SDK_FIXTURE),
                                             ReadBytes(std::string(GARRISON_DESKTOP_SDK_FIXTURE) + ".mdb"));
        ScriptHostManager::ReLoadingComponent();
    }
    static Value OnClass(std::string_view className, const std::string& method) {
        auto steps = std::array{InvokeStack{.Name = method}};
        return ScriptHostManager::Invoke(className, steps);
    }
    static std::string Game(const std::string& method) {
        Value result = OnClass("DesktopSdkGame", method);
        return result.IsVoid() || result.IsNull() ? std::string() : result.AsString();
    }
    static std::string Journal() { return OnClass("Journal", "Take").AsString(); }

    // Frames until `done` holds (real time passes while a request is out), at most about five seconds.
    static bool FramesUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    static bool Logged(const std::string& text) { return LogCapture::Holds(text); }
    void Restart() { log_.emplace(Log::Level::Info); }

    // The message boxes open under "Canvas".
    static int OpenBoxes() {
        int boxes = 0;
        for (Transform* child : SceneObject::Find("Canvas")->transform().Children())
            if (Handle<HotShowBox> box = child->GetComponent<HotShowBox>(); box && box->sceneObject().IsAlive())
                ++boxes;
        return boxes;
    }

    // Frames until the game has been told `note`; what it was told meanwhile is kept in journal_.
    bool JournalUntil(const std::string& note) {
        return FramesUntil([&] {
            journal_ += Journal() + "|";
            return journal_.find(note) != std::string::npos;
        });
    }
    std::string TakeJournal() {
        std::string all = journal_ + Journal();
        journal_.clear();
        return all;
    }
    // Requests to the login check that serve has answered, in all and in this test.
    static int AllLoginChecks() {
        std::string out = serve_->Log();
        int checks = 0;
        for (size_t at = out.find("velkorPay/checklogin"); at != std::string::npos;
             at = out.find("velkorPay/checklogin", at + 1))
            ++checks;
        return checks;
    }
    int LoginChecks() const { return AllLoginChecks() - checksBefore_; }

    inline static Serve* serve_ = nullptr;
    inline static fs::path serveDir_;
    std::shared_ptr<DesktopNativeSide> side_;
    Handle<PlatformSDK> sdk_;
    Handle<LaunchManager> launcher_;
    Handle<ChannelManager> manager_;
    Handle<EscKeyListening> escKey_;
    std::string journal_;
    int checksBefore_ = 0;

private:
    std::optional<LogCapture> log_;
    fs::path previousRoot_;
    std::string previousPrefs_;
};

// ---- the desktop side on its own ----------------------------------------------------------------------------

TEST_F(DesktopSdk, TheHostActivityRefusesWhatItDoesNotOfferAndKeepsTheRoleData) {
    StartChannel(ChannelType::AndroidAndCrackIphone, DesktopNativeSide::kOperatorChannel);
    EXPECT_THROW(NativeBridge::CallActivity("Share", {"x"}), std::invalid_argument);
    EXPECT_THROW(NativeBridge::CallActivity("Pay", {"only one"}), std::invalid_argument);
    EXPECT_THROW(NativeBridge::CallActivity("Init"), std::invalid_argument);
    EXPECT_EQ(NativeBridge::PendingMessages(), 0u);

    NativeBridge::CallActivity("SetUserParams", {"2018-01-01,u1,10,r,3,S3,2"});
    EXPECT_EQ(side_->LastUserParams(), "2018-01-01,u1,10,r,3,S3,2");
    EXPECT_EQ(NativeBridge::PendingMessages(), 0u) << "role data has no answer";
}

TEST_F(DesktopSdk, ALoginBeforeTheSdkIsReadyFailsAndTheGameReloads) {
    ChannelSystem::Channel& channel =
        StartChannel(ChannelType::AndroidAndCrackIphone, DesktopNativeSide::kOperatorChannel);
    LoadGame();
    channel.InitLoginEnvOver(); // without the login environment's "Init"
    EXPECT_TRUE(JournalUntil("reloadGame")) << journal_;
    EXPECT_EQ(ConfigData::acount, "");
    EXPECT_EQ(LoginChecks(), 0);
}

TEST_F(DesktopSdk, TheAggregatorsPaymentClassAnswersFromItsOwnState) {
    StartChannel(ChannelType::AndroidAndCrackIphone, DesktopNativeSide::kOperatorChannel);
    LoadGame();
    // Before the payment, paid and its result, after setPaid false, an unknown id's result, the user id.
    EXPECT_EQ(Game("Aggregator"), "False|True,0|False||20001");
    Frames(1);
    EXPECT_TRUE(Logged("aggregator init 成功"));
    EXPECT_TRUE(Logged("pay result = pay success sku.7"));
    EXPECT_TRUE(Logged("message box: 警告: 确定退出游戏吗")) << "the SDK has no exit dialog: the quit box";
    EXPECT_EQ(OpenBoxes(), 1);

    // A refused payment, and another user id.
    PlayerPrefs::SetInt(DesktopNativeSide::kRefusePayKey, 1);
    PlayerPrefs::SetString(DesktopNativeSide::kAggregatorUserIdKey, "9007199254740993");
    const std::string payClass = AggregatorSdkHelper::PayClassName();
    NativeBridge::CallStatic(payClass, "pay",
                             {std::string("sku.8"), std::string(DesktopNativeSide::kReceiver),
                              std::string("HandlerAggregatorSuccessPay"), std::string("6"), std::string("0")});
    EXPECT_FALSE(NativeBridge::CallStaticBool(payClass, "isPaid", {std::string("sku.8")}));
    EXPECT_EQ(NativeBridge::CallStaticText(payClass, "getPayingResult", {std::string("sku.8")}), "1");
    EXPECT_EQ(NativeBridge::CallStaticLong(payClass, "getUserId"), 9007199254740993);
    Frames(1);
    EXPECT_TRUE(Logged("pay result = pay failuresku.8"));

    // What the class does not offer, and a user id that is no number.
    PlayerPrefs::SetString(DesktopNativeSide::kAggregatorUserIdKey, "12ab");
    EXPECT_THROW(NativeBridge::CallStaticLong(payClass, "getUserId"), std::invalid_argument);
    EXPECT_THROW(NativeBridge::CallStatic(payClass, "refund"), std::invalid_argument);
    EXPECT_THROW(NativeBridge::CallStatic(payClass, "setPaid", {std::string("sku.8"), std::string("yes")}),
                 std::invalid_argument);
    EXPECT_THROW(NativeBridge::CallStatic("com.other.Pay", "onInit"), std::invalid_argument);
}

// ---- the four channels run through --------------------------------------------------------------------------

TEST_F(DesktopSdk, TheOperatorChannelLogsInIsCheckedPaysLogsOutAndAsksForTheQuitBox) {
    ChannelSystem::Channel& channel =
        StartChannel(ChannelType::AndroidAndCrackIphone, DesktopNativeSide::kOperatorChannel);
    channel.InitLoginEnv(); // analytics, the launcher's requests, the SDK's "Init"
    Frames(1);
    EXPECT_EQ(channel.DeviceID, DesktopNativeSide::kDefaultDeviceId);

    LoadGame();
    channel.InitLoginEnvOver(); // the login: the SDK's fields, then the check at the pay server
    ASSERT_TRUE(JournalUntil("serverSelect")) << journal_;
    EXPECT_EQ(ConfigData::acount, DesktopNativeSide::kDefaultUserId);
    EXPECT_EQ(channel.ChannelID, DesktopNativeSide::kDefaultChildChannelId);
    EXPECT_EQ(channel.ChannelName, DesktopNativeSide::kDefaultChildChannelName);
    EXPECT_EQ(LoginChecks(), 1);
    EXPECT_NE(serve_->Log().find("juhe_token=***"), std::string::npos);
    EXPECT_FALSE(Logged(DesktopNativeSide::kDefaultToken)) << "the token never reaches the log";
    TakeJournal();

    Game("CreateRole");
    EXPECT_EQ(side_->LastUserParams(), std::string("2018-01-01,") + DesktopNativeSide::kDefaultUserId + ",10,r,1,,2");

    Game("PayGem");
    EXPECT_TRUE(FramesUntil([] { return Logged("支付成功：6"); }));
    PlayerPrefs::SetInt(DesktopNativeSide::kRefusePayKey, 1);
    Game("PayGem");
    EXPECT_TRUE(FramesUntil([] { return Logged("message box: 警告: 充值失败"); }));

    Game("Logout"); // the base step, then the SDK's logout, which reloads the game
    EXPECT_TRUE(JournalUntil("reloadGame"));
    EXPECT_NE(journal_.find("notify CHANGE_GUIDEUI_SORTORDER"), std::string::npos) << journal_;
    TakeJournal();

    Restart();
    channel.Quit(); // the SDK has no exit dialog: it asks for the quit box
    EXPECT_TRUE(FramesUntil([] { return Logged("message box: 警告: 确定退出游戏吗"); }));
    EXPECT_FALSE(Engine::QuitRequested());
}

TEST_F(DesktopSdk, TheOperatorsLoginWithAWrongTokenFailsTheCheckAndTheGameReloads) {
    PlayerPrefs::SetString(DesktopNativeSide::kTokenKey, "not-the-token");
    ChannelSystem::Channel& channel =
        StartChannel(ChannelType::AndroidAndCrackIphone, DesktopNativeSide::kOperatorChannel);
    channel.InitLoginEnv();
    LoadGame();
    channel.InitLoginEnvOver();
    EXPECT_TRUE(JournalUntil("reloadGame")) << journal_;
    EXPECT_EQ(journal_.find("serverSelect"), std::string::npos) << journal_;
    EXPECT_EQ(LoginChecks(), 1);
    EXPECT_FALSE(Logged("not-the-token"));
}

TEST_F(DesktopSdk, TheRegionalChannelLogsInWithItsUserIdPaysLogsOutAndShowsTheQuitBox) {
    ChannelSystem::Channel& channel =
        StartChannel(ChannelType::AndroidAndCrackIphone, DesktopNativeSide::kRegionalChannel);
    channel.InitLoginEnv();
    Frames(1);
    EXPECT_EQ(channel.DeviceID, DesktopNativeSide::kDefaultDeviceId);

    LoadGame();
    channel.InitLoginEnvOver(); // the SDK's user id; no check on the client
    ASSERT_TRUE(JournalUntil("serverSelect")) << journal_;
    EXPECT_EQ(ConfigData::acount, DesktopNativeSide::kDefaultUserId);
    EXPECT_EQ(LoginChecks(), 0);
    TakeJournal();

    Game("PayGem"); // its pay text names no price
    EXPECT_TRUE(FramesUntil([] { return Logged("支付成功："); }));

    Game("Logout"); // the SDK answers; this channel's logout does not reload
    Frames(2);
    std::string told = TakeJournal();
    EXPECT_NE(told.find("notify CHANGE_GUIDEUI_SORTORDER"), std::string::npos) << told;
    EXPECT_EQ(told.find("reloadGame"), std::string::npos) << told;

    channel.Quit();
    EXPECT_TRUE(Logged("message box: 警告: 确定退出游戏吗"));
    EXPECT_EQ(OpenBoxes(), 1);
}

TEST_F(DesktopSdk, TheIosHostLogsInOnceTheGameManagerExistsAndAgainForANewOne) {
    Application::SetPlatform(RuntimePlatform::IPhonePlayer);
    ChannelSystem::Channel& channel = StartChannel(ChannelType::AppStore, DesktopNativeSide::kOperatorIosChannel);
    channel.InitLoginEnv();
    Frames(3);
    EXPECT_EQ(ConfigData::acount, "") << "no login before the game assembly is there";

    LoadGame();
    channel.InitLoginEnvOver();
    ASSERT_TRUE(JournalUntil("serverSelect")) << journal_;
    EXPECT_EQ(ConfigData::acount, DesktopNativeSide::kDefaultUserId);
    EXPECT_EQ(channel.ChannelName, DesktopNativeSide::kDefaultChildChannelName);
    Frames(5);
    EXPECT_EQ(LoginChecks(), 1) << "one login for one game manager";
    TakeJournal();

    Restart();
    Game("PayGem"); // the texts are logged only
    Frames(2);
    EXPECT_TRUE(Logged("Gem,7,"));
    EXPECT_FALSE(Logged("支付成功"));

    Game("Logout"); // the base step only
    Frames(2);
    EXPECT_EQ(TakeJournal(), "notify CHANGE_GUIDEUI_SORTORDER");

    channel.Quit();
    EXPECT_TRUE(Logged("message box: 警告: 确定退出游戏吗"));

    // A reload that makes a new game manager logs in again.
    ScriptHostManager::ReLoadingComponent();
    ASSERT_TRUE(JournalUntil("serverSelect")) << journal_;
    EXPECT_EQ(LoginChecks(), 2);
}

TEST_F(DesktopSdk, TheOwnAccountChannelNeedsNoSdkAndRunsThroughAsWell) {
    ChannelSystem::Channel& channel = StartChannel(ChannelType::AndroidAndCrackIphone, 1010);
    channel.InitLoginEnv();
    LoadGame();
    channel.InitLoginEnvOver();
    manager_->Login("ann", "pw"); // as the login panel does
    ASSERT_TRUE(JournalUntil("serverSelect")) << journal_;
    EXPECT_EQ(ConfigData::acount, "ann");
    EXPECT_EQ(Game("Password"), "pw");
    EXPECT_FALSE(side_->IsReady()) << "this channel makes no host calls";
    TakeJournal();

    Game("PayGem");
    EXPECT_TRUE(Logged("message box: 警告: 充值未开放"));

    Game("Logout");
    EXPECT_TRUE(JournalUntil("reloadGame"));
    TakeJournal();

    Restart();
    channel.Quit(); // this channel keeps the base quit: no box
    Frames(1);
    EXPECT_FALSE(Logged("message box:"));
}

// ---- the client program, for each channel ---------------------------------------------------------------------

// The real client on the sample, packed once as ./run packs it, against garrison-tool serve: each channel's
// build configuration logs in through its SDK (the account channel with the sample's own login) and reaches the
// server selection.
class ChannelRuns : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = fs::temp_directory_path() / ("garrison-channel-runs-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        packed_ = PackSample({GARRISON_TOOL, GARRISON_SAMPLE_PACK, GARRISON_SAMPLE_GAME_DIR, ""}, folder_);
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    static fs::path folder_;
    static bool packed_;
};

fs::path ChannelRuns::folder_;
bool ChannelRuns::packed_ = false;

TEST_F(ChannelRuns, EveryChannelLogsInThroughTheDesktopSdkAndReachesTheServerSelection) {
    ASSERT_TRUE(packed_) << FileText(folder_ / "pack.log");
    Serve serve(folder_, folder_ / "server", "{}");
    ASSERT_FALSE(serve.Master().empty()) << serve.Log();
    struct Case {
        const char* name;
        std::vector<std::string> options; // before the game's own
        std::string account;              // the login's account
        bool checked;                     // whether the pay server checked the login
    };
    const std::string sdkUser = DesktopNativeSide::kDefaultUserId;
    const std::vector<Case> cases = {
        {"operator", {"--platform", "Android", "--set", "ChannelManager.channelCode=50000"}, sdkUser, true},
        {"operator iOS",
         {"--platform", "IPhonePlayer", "--set", "ChannelManager.channelType=2", "--set",
          "ChannelManager.channelCode=50001"},
         sdkUser,
         true},
        {"regional", {"--platform", "Android", "--set", "ChannelManager.channelCode=60000"}, sdkUser, false},
        {"own accounts", {"--platform", "Android"}, "ann", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path data = folder_ / (std::string("data-") + c.name);
        fs::path output = folder_ / (std::string("out-") + c.name);
        std::vector<std::string> all = {GARRISON_CLIENT, "--content",   (folder_ / "app").string(),
                                        "--data",        data.string(), "--headless",
                                        "--fast",        "--frames",    "2000",
                                        "--master",      serve.Master()};
        all.insert(all.end(), c.options.begin(), c.options.end());
        // The sample logs in with "ann" only where the login panel is shown (the own-account channel); with any
        // channel it then enters the chosen server, and --quit ends the run there.
        for (const char* option : {"--", "--login", "ann", "--quit"})
            all.push_back(option);
        EXPECT_EQ(ExitStatusOf(Spawn(all, output)), 0);
        std::string out = FileText(output);
        EXPECT_NE(out.find("登入成功,账号:" + c.account), std::string::npos) << out;
        EXPECT_EQ(out.find("QVChannel 验证成功") != std::string::npos, c.checked) << out;
        EXPECT_NE(out.find("sample: server selection"), std::string::npos) << out;
        EXPECT_EQ(out.find(DesktopNativeSide::kDefaultToken), std::string::npos) << "the token never reaches the log";
    }
    EXPECT_EQ(serve.Log().find(DesktopNativeSide::kDefaultToken), std::string::npos);
}

} // namespace
} // namespace garrison::testing
