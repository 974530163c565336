/*
 * Each handler turns one native message into calls on the channel, the manager, a message box or
 * the game. CurrentChannel and Manager look the receiver up anew for each message, so one that
 * comes too early is logged and dropped. Plain login messages become a list of six fields;
 * aggregator messages pass through ParseObject and Member first. State between messages is small:
 * isShowDlg and rechargeFaieldGo keep a second box from opening, and the manager's isUILogin tells
 * a first aggregator login from a later one, which becomes a user switch and a reload.
 */
#include "platform/platform_sdk.h"

#include "common/config_data.h"
#include "common/esc_key_listening.h"
#include "common/language_mgr.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/preferences.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "launch/hot_show_box.h"
#include "platform/channel.h"
#include "platform/channel_manager.h"
#include "scripthost/script_host_manager.h"

#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include <array>
#include <optional>

namespace garrison {

namespace {

constexpr size_t kLoginFieldCount = 6;
// Must match the order in which HandlerAggregatorSuccessLogin collects the names. If that list is
// reordered without this index, the wrong field is blanked and the token goes into the settings
// file.
constexpr size_t kAggregatorTokenField = 4; // id, channelid, channeluserid, username, token, productcode
constexpr int32_t kNewbieGuideEndStep = 83;

// The current channel, or null (logged) when the manager or its channel is missing.
ChannelSystem::Channel* CurrentChannel(const char* handler) {
    // The returned pointer is borrowed from the manager; use it within the handler and do not keep
    // it.
    Handle<ChannelManager> manager = ChannelManager::Instance();
    if (manager && manager->mChannel) return manager->mChannel.get();
    Log::Error("PlatformSDK {}: there is no current channel", handler);
    return nullptr;
}

// For handlers that talk to the manager itself. A result that is not null says nothing about
// mChannel, which may still be empty.
ChannelManager* Manager(const char* handler) {
    Handle<ChannelManager> manager = ChannelManager::Instance();
    if (manager) return manager.Get();
    Log::Error("PlatformSDK {}: there is no channel manager", handler);
    return nullptr;
}

void ResetBackKey() {
    // Unlike the two lookups above, a missing manager or listener is passed over without a log
    // line.
    Handle<ChannelManager> manager = ChannelManager::Instance();
    if (manager && manager->escKeyListening) manager->escKeyListening->ResetKeyValue();
}

// The aggregator's quit: the game's battle speed decides the time scale left behind, then the run ends.
void QuitApplication() {
    Time::SetTimeScale(ConfigData::BattleSpeed == 1 ? 1.5f : 1.0f);
    Application::Quit();
}

// The aggregator's message as a JSON object; nullopt, logged without its text (it may carry a token), when it
// is not one.
std::optional<nlohmann::json> ParseObject(const char* handler, const std::string& text) {
    // The false argument turns parse exceptions off, so broken text comes back as a discarded
    // value. Valid JSON of another kind, such as [1], parses but is refused by the same test.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Log::Error("PlatformSDK {}: the message is not a JSON object ({} bytes); ignored", handler, text.size());
        return std::nullopt;
    }
    return json;
}

// A member's text: strings as they are, other scalars in their JSON form, absent or null members empty.
std::string Member(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return "";
    if (it->is_string()) return it->get<std::string>();
    // This lets the handlers compare with text whatever type the SDK sends: a result of 0 and a
    // result of "0" both give "0", and the boolean true gives "true".
    return it->dump();
}

std::string Masked(const std::string& secret) {
    // An empty secret stays empty, so the log still shows whether a token came at all.
    return secret.empty() ? "" : "***";
}

// One step of a by-name chain on a game object.
Value Call(const Value& target, std::string name, std::shared_ptr<std::vector<Value>> args = nullptr) {
    std::array steps{InvokeStack{.Name = std::move(name), .invokeType = InvokeType::Method, .param = std::move(args)}};
    return ScriptHostManager::Invoke(target, steps);
}

// Ends the game's newbie guide when the user is still in it.
void EndNewbieGuide() {
    // All objects are looked up before anything is changed, so a game that is only partly loaded
    // is left as it was.
    Value gameManager = ScriptHostManager::GameManagerObj();
    if (gameManager.IsNothing()) return;
    Value network = ScriptHostManager::NetworkManagerObj();
    Value userInfo = ScriptHostManager::UserInfoObj();
    if (network.IsNothing() || userInfo.IsNothing()) return;
    std::array read{InvokeStack{.Name = "isNewGuider", .invokeType = InvokeType::Property}};
    if (!ScriptHostManager::Invoke(userInfo, read).AsBool()) return;
    // The same property step reads without a parameter and writes with one. The flag is cleared
    // before the commands go out, so a second payment finds it false and sends nothing.
    std::array clear{InvokeStack{.Name = "isNewGuider", .invokeType = InvokeType::Property, .param = Params({false})}};
    ScriptHostManager::Invoke(userInfo, clear);
    Call(network, "SendNewerGuiderStep", Params({Value(kNewbieGuideEndStep)}));
    Call(network, "SendNewbieGuiderEndCmd");
}

} // namespace

void PlatformSDK::Awake() {
    DontDestroyOnLoad(sceneObject());
    isShowDlg = false;
}

void PlatformSDK::SetDeviceID(const std::string& deviceId) {
    if (ChannelSystem::Channel* channel = CurrentChannel("SetDeviceID")) channel->DeviceID = deviceId;
}

// The payload is not used; the channel gets an empty account and password.
void PlatformSDK::Login(const std::string&) {
    if (ChannelSystem::Channel* channel = CurrentChannel("Login")) channel->Login("", "");
}

void PlatformSDK::HandlerSuccessLogin(const std::string& userId) {
    if (userId.empty()) return;
    // The user id takes the first of the six places and the rest stay empty.
    if (ChannelManager* manager = Manager("HandlerSuccessLogin"))
        manager->HandlerSuccessLogin(std::vector<std::string>{userId, "", "", "", "", ""});
}

void PlatformSDK::HandlerSidSuccessLogin(const std::string& sid) {
    if (sid.empty()) return;
    // The sid takes index 3, the token's place in the HandlerQVSuccseeLogin layout. The
    // aggregator's own list has its token at index 4, so the two layouts must not be mixed.
    if (ChannelManager* manager = Manager("HandlerSidSuccessLogin"))
        manager->HandlerSuccessLogin(std::vector<std::string>{"", "", "", sid, "", ""});
}

void PlatformSDK::HandlerQVSuccseeLogin(const std::string& fields) {
    // The loop cuts at most five pieces and the rest becomes the last one: "u,c,a,t,7,Foo,Bar"
    // gives "Foo,Bar" as the sixth field. Empty pieces count as fields. "a,b" stops after one
    // comma with two fields, and an empty message gives one empty field, so both end as failed
    // logins.
    std::vector<std::string> msgs;
    size_t start = 0;
    // The child channel name comes last and is the only free text: commas after the fifth belong to it.
    while (msgs.size() + 1 < kLoginFieldCount) {
        size_t comma = fields.find(',', start);
        if (comma == std::string::npos) break;
        msgs.push_back(fields.substr(start, comma - start));
        start = comma + 1;
    }
    msgs.push_back(fields.substr(start));
    if (msgs.size() < kLoginFieldCount) {
        // The fields hold the login token: the log and the reason tell only how many came.
        std::string reason = "incomplete login: " + std::to_string(msgs.size()) + " of " +
                             std::to_string(kLoginFieldCount) + " fields";
        Log::Error("PlatformSDK HandlerQVSuccseeLogin: {}", reason);
        if (ChannelManager* manager = Manager("HandlerQVSuccseeLogin")) manager->HandlerFailLogin({reason});
        return;
    }
    // Recorded before the channel is called, so its handler can already read the account.
    ConfigData::acount = msgs[0];
    Log::Info("登入成功,账号:{}", msgs[0]);
    // Goes to the channel directly, where the two login handlers above go through the manager.
    if (ChannelSystem::Channel* channel = CurrentChannel("HandlerQVSuccseeLogin")) channel->HandlerSuccessLogin(msgs);
}

void PlatformSDK::HandlerSuccessSwitchUser(const std::string& userId) {
    // Stored before the reload, so the new user id can be read from the settings once the game
    // starts again.
    PlayerPrefs::SetString(kSwitchUserKey, userId);
    Reboot("");
}

// Also the last step of a user switch and of the aggregator results "0" and "2". The payload is
// not read.
void PlatformSDK::Reboot(const std::string&) {
    Log::Info("Reboot:");
    if (ScriptHostManager::GameManagerObj().IsNothing()) {
        Log::Error("PlatformSDK Reboot: the game is not loaded; nothing to reload");
        return;
    }
    ScriptHostManager::ReloadGame();
}

void PlatformSDK::HandlerFailLogin(const std::string& reason) {
    if (ChannelManager* manager = Manager("HandlerFailLogin")) manager->HandlerFailLogin({reason});
}

void PlatformSDK::HandlerSuccessLogOut(const std::string&) {
    if (ChannelSystem::Channel* channel = CurrentChannel("HandlerSuccessLogOut")) channel->HandlerSuccessLognout();
}

void PlatformSDK::HandlerFailLogOut(const std::string&) {
    // The channel is not told of the failure; just the back key's state is reset.
    ResetBackKey();
}

void PlatformSDK::HandlerSuccessPay(const std::string& amount) {
    // A payment ends the newbie guide. The channel hears of the payment even when the game's side fails.
    try {
        EndNewbieGuide();
    } catch (const std::exception& e) {
        Log::Error("PlatformSDK HandlerSuccessPay: ending the newbie guide failed: {}", e.what());
    }
    if (ChannelSystem::Channel* channel = CurrentChannel("HandlerSuccessPay")) channel->HandlerSuccessPay(amount);
}

void PlatformSDK::HandlerFailPay(const std::string& reason) {
    // Nothing here clears the handle, so this test relies on it turning false once the box's
    // object is gone.
    if (rechargeFaieldGo) return; // a box is open
    const std::string message = reason.empty() ? LanguageMgr::Get("txtRechargeFail") : reason;
    rechargeFaieldGo = HotShowBox::Show(LanguageMgr::Get("warnTitle"), message, nullptr);
}

void PlatformSDK::HandlerAggregatorInitRespose(const std::string& text) {
    auto json = ParseObject("HandlerAggregatorInitRespose", text);
    if (!json) return;
    const std::string tag = Member(*json, "tag");
    Log::Info("tag:{} value:{}", tag, Member(*json, "value"));
    // Every tag other than "success", a missing one included, is logged as a failure. Nothing else
    // depends on the outcome here.
    Log::Info("{}", tag == "success" ? "aggregator init 成功" : "aggregator init 失败");
}

void PlatformSDK::HandlerAggregatorSuccessLogin(const std::string& text) {
    auto json = ParseObject("HandlerAggregatorSuccessLogin", text);
    if (!json) return;
    // "0" is a logout, "1" a login and "2" a failed login. Any other text, such as the empty one
    // of a missing member, changes nothing.
    const std::string result = Member(*json, "result");
    const std::string customParams = Member(*json, "customParams");
    if (result == "0") {
        Log::Info("login result = logout{}", customParams);
        // This object outlives scene changes, so without this line the old user object would stay
        // reachable after the reload.
        user = Value();
        Reboot("");
    } else if (result == "1") {
        // A login without a userinfo object is logged below but stores nothing and leaves the
        // manager alone.
        auto info = json->find("userinfo");
        if (info != json->end() && info->is_object()) {
            // The order is fixed: kAggregatorTokenField, the log line, the user switch and the
            // joined setting all go by position.
            std::vector<std::string> fields;
            for (const char* name : {"id", "channelid", "channeluserid", "username", "token", "productcode"})
                fields.push_back(Member(*info, name));
            // This run reads the whole text; the settings file, which outlives it, keeps the token's place empty.
            std::vector<std::string> stored = fields;
            // Only the text is emptied, not the place: "1,2,3,tom,abc,9" is kept in the file as
            // "1,2,3,tom,,9", and later fields keep their index.
            stored[kAggregatorTokenField].clear();
            PlayerPrefs::SetStringStoredAs(kAggregatorDataKey, fmt::format("{}", fmt::join(fields, ",")),
                                           fmt::format("{}", fmt::join(stored, ",")));
            Log::Info("## id:{} channelId:{} ChannelUserId:{} UserName:{} Token:{} ProductCode:{}", fields[0],
                      fields[1], fields[2], fields[3], Masked(fields[4]), fields[5]);
            ChannelManager* manager = Manager("HandlerAggregatorSuccessLogin");
            // The flag is already set, so this is a login on top of an earlier one. The aggregator
            // data has been saved by now, and the switch stores the channel user id and reloads
            // the game.
            if (manager && manager->isUILogin) {
                HandlerSuccessSwitchUser(fields[2]);
                return;
            }
            if (manager) {
                // Raised with the first login, so that the next login message takes the switch
                // path above.
                manager->isUILogin = true;
                manager->SetAggregatorLoginData(fields);
            }
        }
        Log::Info("login result = login success{}", customParams);
    } else if (result == "2") {
        // customParams serves as the reason, and the manager hears of the failure before the
        // reload begins.
        HandlerFailLogin(customParams);
        Reboot("");
    }
}

void PlatformSDK::HandlerAggregatorSuccessPay(const std::string& text) {
    auto json = ParseObject("HandlerAggregatorSuccessPay", text);
    if (!json) return;
    const std::string result = Member(*json, "result");
    const std::string data = Member(*json, "data");
    // These results are only logged; the channel learns of a payment through HandlerSuccessPay.
    if (result == "0") Log::Info("pay result = pay success {}", data);
    else if (result == "1") Log::Info("pay result = pay failure{}", data);
    else if (result == "2") Log::Info("pay result = pay order No{}", data);
}

void PlatformSDK::ExitAggregatorResult(const std::string& text) {
    auto json = ParseObject("ExitAggregatorResult", text);
    if (!json) return;
    const std::string result = Member(*json, "result");
    // "0" quits at once if data is true, sent as a boolean or as text. "1" asks the player first
    // with the game's own box.
    if (result == "0") {
        if (Member(*json, "data") == "true") QuitApplication();
    } else if (result == "1") {
        // A repeated message must not stack a second box. The cancel action lowers the flag again;
        // OK has no need to, as it ends the run.
        if (isShowDlg) return;
        isShowDlg = true;
        if (!quitOk_) quitOk_ = QuitApplication;
        // The box may still be open when this component is gone, so the lambda holds a handle and
        // tests it instead of capturing this. The back key is reset in both cases.
        Handle<PlatformSDK> self(this);
        HotShowBox::Show(
            LanguageMgr::Get("warnTitle"), "", LanguageMgr::Get("txtQuitGame"),
            [self] {
                if (self) self->isShowDlg = false;
                ResetBackKey();
            },
            quitOk_);
    }
}

void PlatformSDK::WeChatShareResult(const std::string& result) {
    // Only the exact text "0" asks for the reward; other results end here without a log line.
    if (result != "0") return;
    if (ScriptHostManager::GameManagerObj().IsNothing()) {
        Log::Error("PlatformSDK WeChatShareResult: the game is not loaded; no reward is asked for");
        return;
    }
    Call(ScriptHostManager::NetworkManagerObj(), "SendSpeedWeChatShareRewardsReq");
}

void PlatformSDK::QuitShowWindow() {
    if (ChannelSystem::Channel* channel = CurrentChannel("QuitShowWindow")) channel->QuitShowWindow();
}

// The quoted names are what by-name callers use, odd spellings included. Changing one breaks those
// callers without a compile error.
GARRISON_REFLECT(PlatformSDK) {
    r.Base<Behaviour>();
    r.Field("user", &PlatformSDK::user);
    r.Field("isShowDlg", &PlatformSDK::isShowDlg);
    r.Field("rechargeFaieldGo", &PlatformSDK::rechargeFaieldGo);
    r.Method("SetDeviceID", &PlatformSDK::SetDeviceID);
    r.Method("Login", &PlatformSDK::Login);
    r.Method("HandlerSuccessLogin", &PlatformSDK::HandlerSuccessLogin);
    r.Method("HandlerSidSuccessLogin", &PlatformSDK::HandlerSidSuccessLogin);
    r.Method("HandlerQVSuccseeLogin", &PlatformSDK::HandlerQVSuccseeLogin);
    r.Method("HandlerSuccessSwitchUser", &PlatformSDK::HandlerSuccessSwitchUser);
    r.Method("Reboot", &PlatformSDK::Reboot);
    r.Method("HandlerFailLogin", &PlatformSDK::HandlerFailLogin);
    r.Method("HandlerSuccessLogOut", &PlatformSDK::HandlerSuccessLogOut);
    r.Method("HandlerFailLogOut", &PlatformSDK::HandlerFailLogOut);
    r.Method("HandlerSuccessPay", &PlatformSDK::HandlerSuccessPay);
    r.Method("HandlerFailPay", &PlatformSDK::HandlerFailPay);
    r.Method("HandlerAggregatorInitRespose", &PlatformSDK::HandlerAggregatorInitRespose);
    r.Method("HandlerAggregatorSuccessLogin", &PlatformSDK::HandlerAggregatorSuccessLogin);
    r.Method("HandlerAggregatorSuccessPay", &PlatformSDK::HandlerAggregatorSuccessPay);
    r.Method("ExitAggregatorResult", &PlatformSDK::ExitAggregatorResult);
    r.Method("WeChatShareResult", &PlatformSDK::WeChatShareResult);
    r.Method("QuitShowWindow", &PlatformSDK::QuitShowWindow);
}

} // namespace garrison
