// The native SDK's messages as the native side sends them: by object and method name through the bridge, to the
// "PlatformSDK" object of a headless world with a channel manager, a channel that writes down what reaches it,
// the sample's message box and a game assembly (PlatformSdkGame.cs) when a test loads it.

#include "platform/aggregator_sdk_helper.h"
#include "platform/channel.h"
#include "platform/channel_manager.h"
#include "platform/photo_bridge.h"
#include "platform/platform_sdk.h"

#include "common/config_data.h"
#include "common/esc_key_listening.h"
#include "common/language_mgr.h"
#include "engine/content.h"
#include "engine/engine.h"
#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/platform/native_side.h"
#include "engine/platform/preferences.h"
#include "engine/platform/resources.h"
#include "engine/platform/screen.h"
#include "engine/reflect.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "launch/hot_show_box.h"
#include "scripthost/bindings/script_host_launch.h"
#include "scripthost/script_host_manager.h"
#include "log_capture.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace garrison::testing {
namespace {

// Empty fields keep their commas, so the position of a value stays readable: six fields with only
// the first set give "u42,,,,,".
std::string JoinFields(const std::vector<std::string>& fields) {
    std::string text;
    for (size_t i = 0; i < fields.size(); ++i) text += (i ? "," : "") + fields[i];
    return text;
}

// The channel of these tests: every operation the receiver forwards to is written down.
class RecordingChannel : public ChannelSystem::Channel {
public:
    // In order of arrival; `TakeCalls` empties it, so a check sees what came since the previous
    // one.
    std::vector<std::string> calls;

    void Login(const std::string& accout, const std::string& passwd) override {
        calls.push_back("Login " + accout + "/" + passwd);
    }
    void HandlerSuccessLogin(const std::vector<std::string>& msgs) override {
        calls.push_back("HandlerSuccessLogin " + JoinFields(msgs));
    }
    void HandlerFailLogin(const std::vector<std::string>& msgs) override {
        calls.push_back("HandlerFailLogin " + JoinFields(msgs));
    }
    void HandlerSuccessLognout() override { calls.push_back("HandlerSuccessLognout"); }
    void HandlerSuccessPay(const std::string& msg) override { calls.push_back("HandlerSuccessPay " + msg); }
    void QuitShowWindow() override { calls.push_back("QuitShowWindow"); }
    void SetAggregatorLoginData(const std::vector<std::string>& msgs) override {
        calls.push_back("SetAggregatorLoginData " + JoinFields(msgs));
    }
};

// Builds the world a message needs and replaces the manager's channel with the recorder. A test
// sends a message, lets a frame run, then compares the recorded calls, the game's notes, the log
// and the stored settings. Much of this state is static, so what SetUp changes TearDown must put
// back.
class PlatformSdkTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Input::Install();
        Input::Reset();
        Screen::SetSize(1280, 720);
        previousRoot_ = Content::Root();
        // The sample's content source holds the message box's template.
        Content::SetRoot(std::filesystem::path(GARRISON_TEST_DATA_DIR).parent_path().parent_path() / "sample" /
                         "demo");
        Resources::Clear();
        ScriptHostManager::Reset();
        NativeBridge::Reset();
        // The process id keeps test processes that run at the same time from sharing one settings
        // file.
        prefs_ = (std::filesystem::temp_directory_path() /
                  ("garrison-platform-sdk-prefs-" + std::to_string(::getpid()) + ".json"))
                     .string();
        // The file is switched before the deletion, so that the deletion works on the temporary
        // settings and not on those in use before.
        PlayerPrefs::SetFile(prefs_);
        PlayerPrefs::DeleteAll();
        // A header row, then one text per key. The tests expect these texts in the message boxes,
        // for instance "提示: 充值失败" from `warnTitle` and `txtRechargeFail`.
        const std::string table = "Key,China\nwarnTitle,提示\ntxtRechargeFail,充值失败\ntxtQuitGame,确定退出游戏?\n";
        LanguageMgr::LoadConfig(std::vector<uint8_t>(table.begin(), table.end()));
        // A value no login sends, so a test can tell an account left alone from one overwritten
        // with an empty text.
        ConfigData::acount = "before";
        ConfigData::BattleSpeed = 0;
        log_.emplace();

        // Message boxes open under this canvas; the raycaster and the event system let a simulated
        // click reach their buttons.
        Handle<SceneObject> canvas = SceneObject::Create("Canvas", nullptr, true);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
        Handle<SceneObject> managerObject = SceneObject::Create("ChannelManager");
        manager_ = managerObject->AddComponent<ChannelManager>();
        manager_->networkIP = NetType::IsRelease;
        sdk_ = SceneObject::Create("PlatformSDK")->AddComponent<PlatformSDK>();
        // The components get one frame to start before the instance is checked. The recorder goes
        // in afterwards, so nothing done during that frame can replace it.
        Frames(1);
        ASSERT_TRUE(ChannelManager::Instance());
        channel_ = std::make_shared<RecordingChannel>();
        // Manager and fixture share the recorder, so the test can read its calls while the manager
        // uses it.
        manager_->mChannel = channel_;
    }
    // Undoes the static state of SetUp and of the tests, such as the platform one of them sets.
    // The base class comes last, as it came first in SetUp.
    void TearDown() override {
        log_.reset();
        NativeBridge::Reset();
        ScriptHostManager::Reset();
        Application::Reset();
        LanguageMgr::dicLanguage.clear();
        LanguageMgr::isLoad = false;
        ConfigData::acount.clear();
        PlayerPrefs::SetFile(prefs_ + ".unused"); // nothing left to save at exit
        std::filesystem::remove(prefs_);
        Resources::Clear();
        Content::SetRoot(previousRoot_);
        WorldTest::TearDown();
    }

    // The native side's message, delivered at the start of the next frame.
    static void Send(const std::string& method, const std::string& payload) {
        NativeBridge::SendMessage("PlatformSDK", method, payload);
        // The whole frame runs, so effects such as an opened box can be checked as soon as this
        // returns.
        Frames(1);
    }
    // The game assembly in a new domain: a message before it may have made an empty one.
    static void LoadGame() {
        ScriptHostManager::Reset();
        ScriptHostLaunch::Install();
        std::ifstream in(GARRISON_PLATFORM_SDK_FIXTURE, std::ios::binary);
        std::vector<uint8_t> dll{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(dll.empty()) << GARRISON_PLATFORM_SDK_FIXTURE;
        ScriptHostManager::InstanceAppDomain(dll, {});
    }
    // A static method of the game's class, by name; its text result, or "" for none.
    static std::string Game(std::string_view className, const char* method, std::vector<Value> args = {}) {
        // The invocation holds its arguments by shared pointer, hence the list moved into a shared
        // vector even when it is empty.
        auto steps =
            std::array{InvokeStack{.Name = method, .param = std::make_shared<std::vector<Value>>(std::move(args))}};
        Value result = ScriptHostManager::Invoke(className, steps);
        if (result.IsVoid() || result.IsNull()) return "";
        // Booleans are spelled here in lower case; a text the game puts together itself may say
        // "True" instead.
        if (result.GetKind() == Kind::Bool) return result.AsBool() ? "true" : "false";
        return result.AsString();
    }
    // Reading the notes also clears them: two reloads with a read after each give "reloadGame"
    // twice, not a growing list. Several notes are joined with "|".
    static std::string Notes() { return Game("Notes", "Take"); }
    // Starts from a fresh domain, so notes and manager state of an earlier game are gone.
    // `newGuider` says whether the newbie guide is still running.
    static void BeginGame(bool newGuider) {
        LoadGame();
        Game("GameManager", "Begin", {Value(newGuider)});
    }
    // The message boxes open under the canvas.
    static std::vector<Handle<HotShowBox>> Boxes() {
        // Looks at the canvas's direct children only. The check for life leaves out a box that is
        // already destroyed but still listed as a child.
        std::vector<Handle<HotShowBox>> boxes;
        for (Transform* child : SceneObject::Find("Canvas")->transform().Children())
            if (Handle<HotShowBox> box = child->GetComponent<HotShowBox>(); box && box->sceneObject().IsAlive())
                boxes.push_back(box);
        return boxes;
    }
    static bool Logged(const std::string& text) { return LogCapture::Holds(text); }
    // Searches for a fragment inside every captured line. This suits the checks that a token or a
    // payload appears nowhere, whatever text surrounds it.
    static bool AnyLineHolds(const std::string& text) {
        for (const std::string& line : LogCapture::Captured())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // Swaps in an empty list, so comparing the result with `Calls{}` proves that nothing reached
    // the channel since the last call.
    std::vector<std::string> TakeCalls() { return std::exchange(channel_->calls, {}); }

    // A handle tests false once its object is destroyed; the scene-change test relies on this for
    // `sdk_`.
    Handle<ChannelManager> manager_;
    Handle<PlatformSDK> sdk_;
    std::shared_ptr<RecordingChannel> channel_;

private:
    // Optional so that capturing can begin inside SetUp, after the settings are prepared, and end
    // first in TearDown.
    std::optional<LogCapture> log_;
    std::filesystem::path previousRoot_;
    std::string prefs_;
};

using Calls = std::vector<std::string>;

TEST_F(PlatformSdkTest, TheSimpleMessagesReachTheChannelTheManagerOrTheBackKey) {
    struct Case {
        const char* method;
        const char* payload;
        Calls calls;
    };
    // The payload of "Login" is dropped: the channel gets an empty account and password, recorded
    // as "Login /". The last two rows are handled without the channel, so their lists are empty.
    const std::vector<Case> cases = {
        {"Login", "anything", {"Login /"}},
        {"HandlerFailLogin", "the SDK refused", {"HandlerFailLogin the SDK refused"}},
        {"HandlerSuccessLogOut", "", {"HandlerSuccessLognout"}},
        {"QuitShowWindow", "", {"QuitShowWindow"}},
        {"HandlerFailLogOut", "", {}},
        {"WeChatShareResult", "1", {}},
    };
    for (const Case& c : cases) {
        Send(c.method, c.payload);
        EXPECT_EQ(TakeCalls(), c.calls) << c.method;
    }
    // The device id goes into a field of the channel and not through a recorded operation, so it
    // is checked on its own.
    Send("SetDeviceID", "device-77");
    EXPECT_EQ(channel_->DeviceID, "device-77");
    EXPECT_FALSE(Logged("not received")) << "every message found its handler";
}

TEST_F(PlatformSdkTest, TheReceiversOutliveASceneChangeAndStillTakeMessages) {
    Handle<PhotoPlatformAgency> agency =
        SceneObject::Create("PhotoPlatformAgency")->AddComponent<PhotoPlatformAgency>();
    // Supplies the scene's JSON from memory, so no scene file is needed, and answers false for any
    // other name.
    SceneLoader::AddFinder([](const std::string& name, std::string& json, std::string& origin) {
        if (name != "PlatformSdkNext") return false;
        json = R"({"objects": [{"name": "NextRoot"}]})";
        origin = name;
        return true;
    });
    SceneLoader::LoadNow("PlatformSdkNext", LoadSceneMode::Single);
    Frames(1);
    ASSERT_TRUE(SceneObject::Find("NextRoot"));
    // The control for the two checks below: surviving means something only if the load really
    // removed the old scene's objects.
    EXPECT_FALSE(SceneObject::Find("Canvas")) << "the old scene is gone";
    EXPECT_TRUE(sdk_);
    EXPECT_TRUE(agency);
    Send("HandlerAggregatorInitRespose", R"({"tag":"success","value":"after the load"})");
    EXPECT_TRUE(Logged("tag:success value:after the load"));
}

TEST_F(PlatformSdkTest, TheFailedLogoutEndsTheBackKeysPause) {
    // The state of a pause is set by hand: shown, two presses counted, time stopped, and 1 kept as
    // the scale to return to. The message must clear the first two and bring the scale from 0 back
    // to 1.
    Handle<EscKeyListening> keys = manager_->escKeyListening;
    ASSERT_TRUE(keys);
    keys->isShow = true;
    keys->pressCount = 2;
    keys->backUpTimeScele = 1;
    Time::SetTimeScale(0);
    Send("HandlerFailLogOut", "");
    EXPECT_FALSE(keys->isShow);
    EXPECT_EQ(keys->pressCount, 0);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(PlatformSdkTest, EmptyLoginsAreIgnoredAUserIdIsTheAccountAndATicketGoesFourth) {
    BeginGame(false);
    // An empty user id and an empty ticket must leave all three untouched: the channel, the
    // account and the game's password, which still reads "unset".
    Send("HandlerSuccessLogin", "");
    Send("HandlerSidSuccessLogin", "");
    EXPECT_EQ(TakeCalls(), Calls{});
    EXPECT_EQ(ConfigData::acount, "before");
    EXPECT_EQ(Game("GameManager", "Password"), "unset");

    // The user id becomes entry 0 of a six-entry list whose other entries are empty, and the
    // account is taken from entry 0.
    Send("HandlerSuccessLogin", "u42");
    EXPECT_EQ(TakeCalls(), Calls{"HandlerSuccessLogin u42,,,,,"});
    EXPECT_EQ(ConfigData::acount, "u42");
    // Either an empty or a null password is accepted; what counts is that the login replaced
    // "unset".
    const std::string password = Game("GameManager", "Password");
    EXPECT_TRUE(password == "" || password == "<null>") << "the SDK's login has no password: " << password;

    // The ticket goes to index 3, leaving entry 0 empty. The account still follows entry 0, so
    // "u42" is overwritten with an empty text.
    Send("HandlerSidSuccessLogin", "ticket-1");
    EXPECT_EQ(TakeCalls(), Calls{"HandlerSuccessLogin ,,,ticket-1,,"});
    EXPECT_EQ(ConfigData::acount, "") << "entry 0 of a ticket login is empty";
}

TEST_F(PlatformSdkTest, TheOperatorsLoginNeedsSixFieldsAndKeepsCommasOfTheChannelName) {
    Send("HandlerQVSuccseeLogin", "agg-1,cu-1,app-1,tok-secret,child-9,Store");
    EXPECT_EQ(TakeCalls(), Calls{"HandlerSuccessLogin agg-1,cu-1,app-1,tok-secret,child-9,Store"});
    EXPECT_EQ(ConfigData::acount, "agg-1");
    EXPECT_TRUE(Logged("登入成功,账号:agg-1"));

    // The sixth field takes the rest of the message, so the comma in "Store, North" does not split
    // off a seventh.
    Send("HandlerQVSuccseeLogin", "agg-2,cu-2,app-2,tok-secret,child-9,Store, North");
    EXPECT_EQ(TakeCalls(), Calls{"HandlerSuccessLogin agg-2,cu-2,app-2,tok-secret,child-9,Store, North"});

    // Five fields, none and one: each falls short of six, so the login fails and the account
    // stays. It is set back to "before" each round so that a change in any round shows.
    for (const char* payload : {"agg-3,cu-3,app-3,tok-secret,child-9", "", "agg-3"}) {
        ConfigData::acount = "before";
        Send("HandlerQVSuccseeLogin", payload);
        Calls calls = TakeCalls();
        // Asserted, not just expected, because the next check reads `calls[0]`.
        ASSERT_EQ(calls.size(), 1u) << payload;
        EXPECT_TRUE(calls[0].starts_with("HandlerFailLogin incomplete login: ")) << calls[0];
        EXPECT_EQ(ConfigData::acount, "before") << payload;
    }
    EXPECT_TRUE(Logged("incomplete login: 5 of 6 fields"));
    // Covers the refused message as well: its five fields include the token, and the failure
    // reports only how many fields came.
    EXPECT_FALSE(AnyLineHolds("tok-secret")) << "the login token never reaches the log";
}

TEST_F(PlatformSdkTest, ASwitchedUserIsStoredAndTheGameReloaded) {
    BeginGame(false);
    Send("HandlerSuccessSwitchUser", "u-9");
    EXPECT_EQ(PlayerPrefs::GetString("STR_SWITCH_USER_UID"), "u-9");
    EXPECT_TRUE(Logged("Reboot:"));
    // Taken before "Reboot" is sent, so the second check counts that message's own reload.
    // "Reboot" reloads without storing a user.
    EXPECT_EQ(Notes(), "reloadGame");
    Send("Reboot", "");
    EXPECT_EQ(Notes(), "reloadGame");
}

// The six values of `userinfo` are in the order in which they are later stored, joined by commas.
// Both tokens start with "tok-secret", so one search finds either.
constexpr const char* kFirstLogin =
    R"({"result":"1","customParams":"#p1","userinfo":{"id":"id-1","channelid":"ch-1","channeluserid":"cu-1",)"
    R"("username":"ann","token":"tok-secret-1","productcode":"pc-1"}})";
// A different user on the same channel and product: id, channel user id, name and token change.
constexpr const char* kSecondLogin =
    R"({"result":"1","customParams":"#p2","userinfo":{"id":"id-2","channelid":"ch-1","channeluserid":"cu-2",)"
    R"("username":"bob","token":"tok-secret-2","productcode":"pc-1"}})";

TEST_F(PlatformSdkTest, TheAggregatorsLoginIsStoredWithoutItsTokenWhichOnlyThisRunsReadersGet) {
    const std::string key = PlatformSDK::kAggregatorDataKey;
    BeginGame(false);
    Send("HandlerAggregatorSuccessLogin", kFirstLogin);
    // In memory the text still has the token in fifth place, because the game and the channel need
    // it during this run. The log line below masks it and the saved file leaves it out.
    EXPECT_EQ(PlayerPrefs::GetString(key), "id-1,ch-1,cu-1,ann,tok-secret-1,pc-1");
    EXPECT_EQ(Game("Settings", "Read", {Value::Text(key)}), "id-1,ch-1,cu-1,ann,tok-secret-1,pc-1")
        << "the game reads the whole text in this run";
    EXPECT_EQ(TakeCalls(), Calls{"SetAggregatorLoginData id-1,ch-1,cu-1,ann,tok-secret-1,pc-1"});
    EXPECT_TRUE(manager_->isUILogin);
    EXPECT_TRUE(Logged("## id:id-1 channelId:ch-1 ChannelUserId:cu-1 UserName:ann Token:*** ProductCode:pc-1"));
    EXPECT_TRUE(Logged("login result = login success#p1"));
    // The first login must not reload the game; only the switch further down does.
    EXPECT_EQ(Notes(), "");

    // Every later login is a user switch.
    Send("HandlerAggregatorSuccessLogin", kSecondLogin);
    // A switch stores the channel's user id, "cu-2", and not the aggregator's own "id-2".
    EXPECT_EQ(PlayerPrefs::GetString(PlatformSDK::kSwitchUserKey), "cu-2");
    EXPECT_EQ(Notes(), "reloadGame");
    EXPECT_EQ(TakeCalls(), Calls{}) << "no second SetAggregatorLoginData";
    EXPECT_EQ(PlayerPrefs::GetString(key), "id-2,ch-1,cu-2,bob,tok-secret-2,pc-1");
    EXPECT_FALSE(Logged("login result = login success#p2")) << "a switch ends the handler";

    ASSERT_TRUE(PlayerPrefs::Save());
    std::ifstream stored(PlayerPrefs::File());
    std::string text{std::istreambuf_iterator<char>(stored), {}};
    // Shows that the file really holds the second login; without this, an empty file would pass
    // the token check below.
    EXPECT_NE(text.find("cu-2"), std::string::npos);
    EXPECT_EQ(text.find("tok-secret"), std::string::npos) << "the stored settings hold no token";
    // The next run reads the six places with the token's empty.
    PlayerPrefs::SetFile(PlayerPrefs::File());
    // Setting the same file again has the settings read from disk, which drops the values in
    // memory. The empty fifth place keeps its comma, so readers that count places still find the
    // product code in sixth.
    EXPECT_EQ(PlayerPrefs::GetString(key), "id-2,ch-1,cu-2,bob,,pc-1");
    EXPECT_FALSE(AnyLineHolds("tok-secret")) << "the log holds no token";
}

TEST_F(PlatformSdkTest, TheAggregatorsOtherLoginResults) {
    BeginGame(false);
    // Given a value first, so that the logout's clearing of it can be seen.
    sdk_->user = Value::Text("the SDK's user");
    Send("HandlerAggregatorSuccessLogin", R"({"result":"0","customParams":"#out"})");
    EXPECT_TRUE(Logged("login result = logout#out"));
    EXPECT_TRUE(sdk_->user.IsVoid());
    EXPECT_EQ(Notes(), "reloadGame");

    // Result 2 is a refusal: `customParams` goes to the channel as the reason, and the game is
    // reloaded just as after a logout.
    Send("HandlerAggregatorSuccessLogin", R"({"result":"2","customParams":"denied"})");
    EXPECT_EQ(TakeCalls(), Calls{"HandlerFailLogin denied"});
    EXPECT_EQ(Notes(), "reloadGame");

    // A success without its user record only logs.
    Send("HandlerAggregatorSuccessLogin", R"({"result":"1","customParams":"#bare"})");
    EXPECT_TRUE(Logged("login result = login success#bare"));
    // Neither the logout, the refusal nor the success without a user record counts as a login, so
    // the flag is still off.
    EXPECT_FALSE(manager_->isUILogin);
    EXPECT_EQ(PlayerPrefs::GetString(PlatformSDK::kAggregatorDataKey).find("bare"), std::string::npos);

    // An unknown result is dropped silently: no channel call, no reload, and not even a log line.
    Send("HandlerAggregatorSuccessLogin", R"({"result":"7","customParams":"#odd"})");
    EXPECT_EQ(TakeCalls(), Calls{});
    EXPECT_EQ(Notes(), "");
    EXPECT_FALSE(AnyLineHolds("#odd"));
}

TEST_F(PlatformSdkTest, MalformedAggregatorMessagesAreLoggedWithoutTheirTextAndIgnored) {
    BeginGame(false);
    // Five ways to fail: cut-off JSON, an array, plain text, nothing, and a lone brace. The array
    // holds "result" and "0" as elements, which must not be taken for a logout.
    const std::vector<std::pair<const char*, const char*>> messages = {
        {"HandlerAggregatorSuccessLogin", R"({"result":"1","userinfo":{"token":"tok-secret-3")"},
        {"HandlerAggregatorSuccessLogin", R"(["result","0","tok-secret-3"])"},
        {"HandlerAggregatorInitRespose", "tok-secret-3"},
        {"HandlerAggregatorSuccessPay", ""},
        {"ExitAggregatorResult", "{"},
    };
    for (const auto& [method, payload] : messages) Send(method, payload);
    // The log names the method, which is enough to find the sender, and leaves out the text
    // because it may carry a token.
    EXPECT_TRUE(Logged("PlatformSDK HandlerAggregatorSuccessLogin: the message is not a JSON object"));
    EXPECT_TRUE(Logged("PlatformSDK ExitAggregatorResult: the message is not a JSON object"));
    EXPECT_FALSE(AnyLineHolds("tok-secret")) << "nor a token";
    EXPECT_EQ(TakeCalls(), Calls{});
    EXPECT_EQ(Notes(), "");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(Engine::QuitRequested());
}

TEST_F(PlatformSdkTest, TheAggregatorsInitAndPaymentResultsAreLogged) {
    Send("HandlerAggregatorInitRespose", R"({"tag":"success","value":"ready"})");
    EXPECT_TRUE(Logged("tag:success value:ready"));
    EXPECT_TRUE(Logged("aggregator init 成功"));
    Send("HandlerAggregatorInitRespose", R"({"tag":"fail","value":"no network"})");
    EXPECT_TRUE(Logged("aggregator init 失败"));

    // Results 0, 1 and 2 mean success, failure and no order; 3 is unknown and leaves no line. The
    // order follows its label directly, and only the success label ends in a space.
    Send("HandlerAggregatorSuccessPay", R"({"result":"0","data":"order-1"})");
    Send("HandlerAggregatorSuccessPay", R"({"result":"1","data":"order-2"})");
    Send("HandlerAggregatorSuccessPay", R"({"result":"2","data":"order-3"})");
    Send("HandlerAggregatorSuccessPay", R"({"result":"3","data":"order-4"})");
    EXPECT_TRUE(Logged("pay result = pay success order-1"));
    EXPECT_TRUE(Logged("pay result = pay failureorder-2"));
    EXPECT_TRUE(Logged("pay result = pay order Noorder-3"));
    EXPECT_FALSE(AnyLineHolds("order-4"));
    // These results are only logged. A payment reaches the channel through "HandlerSuccessPay".
    EXPECT_EQ(TakeCalls(), Calls{});
}

TEST_F(PlatformSdkTest, APaymentEndsTheNewbieGuideAndAlwaysReachesTheChannel) {
    // No game is loaded yet, so the channel must get the payment even when there is no guide to
    // end.
    Send("HandlerSuccessPay", "6.00");
    EXPECT_EQ(TakeCalls(), Calls{"HandlerSuccessPay 6.00"}) << "without a game";

    BeginGame(true);
    Send("HandlerSuccessPay", "30.00");
    // The step is reported before the end of the guide. The payment also turns the game's flag
    // off, which is why the second one leaves no notes.
    EXPECT_EQ(Notes(), "SendNewerGuiderStep 83|SendNewbieGuiderEndCmd");
    EXPECT_EQ(Game("GameManager", "IsNewGuider"), "false");
    EXPECT_EQ(TakeCalls(), Calls{"HandlerSuccessPay 30.00"});

    Send("HandlerSuccessPay", "30.00");
    EXPECT_EQ(Notes(), "") << "the guide is over already";
    EXPECT_EQ(TakeCalls(), Calls{"HandlerSuccessPay 30.00"});
}

TEST_F(PlatformSdkTest, OnlyASuccessfulShareAsksForItsReward) {
    BeginGame(false);
    // Here "0" is the success, unlike the aggregator's login, where "1" is. A refused share and an
    // empty result ask for nothing.
    Send("WeChatShareResult", "1");
    Send("WeChatShareResult", "");
    EXPECT_EQ(Notes(), "");
    Send("WeChatShareResult", "0");
    EXPECT_EQ(Notes(), "SendSpeedWeChatShareRewardsReq");
}

TEST_F(PlatformSdkTest, PaymentFailuresShowOneBoxAtATime) {
    // A headless run presses the box's OK by itself, so the box would not stay open for the later
    // failures to meet.
    Engine::Configure({.headless = false, .fast = true}); // the user answers the box
    // Two failures in one frame, then one more while the box is open.
    NativeBridge::SendMessage("PlatformSDK", "HandlerFailPay", "");
    NativeBridge::SendMessage("PlatformSDK", "HandlerFailPay", "card declined");
    Frames(1);
    Send("HandlerFailPay", "card declined");
    std::vector<Handle<HotShowBox>> boxes = Boxes();
    // Three failures, one box. The first has no reason and gets the default text "充值失败"; the two
    // that follow find `rechargeFaieldGo` set and are dropped, so their reason is not logged
    // either.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Logged("message box: 提示: 充值失败"));
    EXPECT_FALSE(Logged("card declined"));
    EXPECT_TRUE(sdk_->rechargeFaieldGo);

    // Once it is closed, the next failure shows its own reason.
    Click(CentreOf(boxes[0]->btnClose->sceneObject()));
    EXPECT_TRUE(Boxes().empty());
    // Closing has to release this handle, since an open box is what holds back the next failure.
    EXPECT_FALSE(sdk_->rechargeFaieldGo);
    Send("HandlerFailPay", "card declined");
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Logged("message box: 提示: card declined"));
}

TEST_F(PlatformSdkTest, ExitResultsThatDoNotQuitShowAtMostOneBox) {
    Engine::Configure({.headless = false, .fast = true}); // the user answers the box
    // With result 0 the data decides, and "false" does not quit. Result 2 does nothing even when
    // its data is "true".
    Send("ExitAggregatorResult", R"({"result":"0","data":"false"})");
    Send("ExitAggregatorResult", R"({"result":"2","data":"true"})");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(Engine::QuitRequested());

    // Result 1 asks the user first. The second message finds `isShowDlg` set and opens no further
    // box.
    Send("ExitAggregatorResult", R"({"result":"1","data":""})");
    Send("ExitAggregatorResult", R"({"result":"1","data":""})");
    std::vector<Handle<HotShowBox>> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Logged("message box: 提示: 确定退出游戏?"));
    EXPECT_TRUE(sdk_->isShowDlg);

    // Closing it ends the back key's pause; the next exit result shows a box again.
    Handle<EscKeyListening> keys = manager_->escKeyListening;
    // Set by hand, so that closing the box has a pause to end.
    keys->isShow = true;
    Click(CentreOf(boxes[0]->btnClose->sceneObject()));
    EXPECT_FALSE(sdk_->isShowDlg);
    EXPECT_FALSE(keys->isShow);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(Engine::QuitRequested());
    Send("ExitAggregatorResult", R"({"result":"1","data":""})");
    EXPECT_EQ(Boxes().size(), 1u);
}

// A quit stops the frame loop's I/O for the rest of the process: each quitting case runs in a process of its
// own and reports the time scale it left behind.
TEST_F(PlatformSdkTest, AConfirmedExitQuitsAtTheTimeScaleOfTheBattleSpeed) {
    // The threadsafe style runs the test binary again for each case, so the child goes through
    // SetUp itself and shares no state with this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* message;
        int battleSpeed;
        float timeScale;
    };
    // Battle speed 1 leaves a time scale of 1.5, while 0 and 2 leave 1. Both ways out are covered:
    // the direct quit and the confirmed box.
    const std::vector<Case> cases = {
        {R"({"result":"0","data":"true"})", 1, 1.5f},
        {R"({"result":"0","data":"true"})", 2, 1.0f},
        {R"({"result":"1","data":""})", 1, 1.5f}, // the box's OK, which the headless run presses
        {R"({"result":"1","data":""})", 0, 1.0f},
    };
    for (const Case& c : cases) {
        // Runs in the child and reports by exit code: 3 if no quit was requested, 4 if the time
        // scale is wrong, 0 if both hold. `_Exit` ends the child at once, without TearDown or exit
        // handlers.
        auto quit = [&] {
            ConfigData::BattleSpeed = c.battleSpeed;
            // A scale that no case expects, so an exit that leaves it alone is reported as 4.
            Time::SetTimeScale(0.5f);
            Send("ExitAggregatorResult", c.message);
            // Two more frames for the cases where the box must first be answered before the quit
            // is requested.
            Frames(2);
            if (!Engine::QuitRequested()) std::_Exit(3);
            std::_Exit(Time::timeScale() == c.timeScale ? 0 : 4);
        };
        EXPECT_EXIT(quit(), ::testing::ExitedWithCode(0), "") << c.message << " speed " << c.battleSpeed;
    }
}

// The native side of these tests: the aggregator's payment class answers and writes down every static call.
class RecordingSide : public NativeSide {
public:
    std::vector<std::string> calls;

    // Recorded with a prefix of its own, so an unexpected call on the activity would break the
    // comparison of the whole list.
    void CallActivity(std::string_view method, std::span<const std::string>) override {
        calls.push_back("activity " + std::string(method));
    }
    NativeValue CallStatic(std::string_view className, std::string_view method,
                           std::span<const NativeValue> arguments) override {
        std::string call = std::string(className) + "." + std::string(method) + "(";
        // Texts are quoted and numbers and booleans are not, so '0' passed as text differs from a
        // plain 0. The activity is written as a word because it has no value to print.
        for (size_t i = 0; i < arguments.size(); ++i) {
            if (i) call += ",";
            const NativeValue& a = arguments[i];
            if (std::holds_alternative<HostActivity>(a)) call += "activity";
            else if (auto* b = std::get_if<bool>(&a)) call += *b ? "true" : "false";
            else if (auto* n = std::get_if<int64_t>(&a)) call += std::to_string(*n);
            else if (auto* s = std::get_if<std::string>(&a)) call += "'" + *s + "'";
        }
        calls.push_back(call + ")");
        // Answers that differ from the defaults used off Android. The user id is above the 32-bit
        // range, so a cut to `int` anywhere on the way would show.
        if (method == "isPaid") return true;
        if (method == "getPayingResult") return std::string("paying");
        if (method == "getUserId") return int64_t{9000000001};
        return std::monostate{};
    }
};

TEST_F(PlatformSdkTest, TheAggregatorHelperCallsThePaymentClassWithTheActivityFirst) {
    auto side = std::make_shared<RecordingSide>();
    NativeBridge::Install(side);
    // The helper makes its calls only on Android, so the platform is set before the game uses it.
    Application::SetPlatform(RuntimePlatform::Android);
    LoadGame();
    // The first three parts are the recorder's own answers, carried back through the helper into
    // the game's text.
    EXPECT_EQ(Game("AggregatorGame", "PayAndAsk"), "True|paying|9000000001|221");

    AggregatorSdkHelper& helper = *AggregatorSdkHelper::Instance();
    helper.setPaid("sku.7", false);
    helper.Exit();
    const std::string c = AggregatorSdkHelper::kDefaultPayClass;
    // The whole list is compared, so order and number of the calls count too. `pay` passes the
    // object and method that are to receive the result, the same pair the payment messages use,
    // and its last two values go as text.
    EXPECT_EQ(side->calls, (std::vector<std::string>{
                               c + ".onInit(activity)",
                               c + ".pay(activity,'sku.7','PlatformSDK','HandlerAggregatorSuccessPay','4.5','0')",
                               c + ".isPaid(activity,'sku.7')",
                               c + ".getPayingResult(activity,'sku.7')",
                               c + ".getUserId(activity)",
                               c + ".setPaid(activity,'sku.7',false)",
                               c + ".onExit(activity)",
                           }));

    // The class comes with the aggregator's SDK: a setting names it.
    side->calls.clear();
    // The setting is written before a separate helper is initialised, so `named` picks up the
    // class from it.
    PlayerPrefs::SetString(AggregatorSdkHelper::kPayClassSetting, "org.example.Pay");
    AggregatorSdkHelper named;
    named.Init();
    EXPECT_EQ(side->calls, std::vector<std::string>{"org.example.Pay.onInit(activity)"});

    // Off Android nothing is called and the answers are the defaults.
    side->calls.clear();
    Application::SetPlatform(RuntimePlatform::LinuxPlayer);
    // The recorder would answer true here, so false shows that the default was used and nothing
    // was asked.
    EXPECT_FALSE(helper.isPaid("sku.7"));
    EXPECT_EQ(helper.getPayingResult("sku.7"), "");
    EXPECT_EQ(helper.getUserId(), 0);
    EXPECT_TRUE(side->calls.empty());
}

} // namespace
} // namespace garrison::testing
