/*
 * Supplies the fallback behaviour of a channel, so that a caller can ask for an operation without
 * knowing whether the channel's SDK serves it. Most calls are swallowed, a few leave a log line,
 * and the two state queries answer with one shared text. Logout is the exception: it reaches into
 * the game assembly through ScriptHostManager and contains the failures of that call. The
 * reflection block at the end publishes the same operations by name, for callers that look them up
 * as text.
 */
#include "platform/channel.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "platform/channel_records.h"
#include "scripthost/script_host_manager.h"

#include <array>
#include <exception>

namespace garrison::ChannelSystem {

namespace {

// Two flags in one comma-separated text, spelled with the capital T that TextOf also gives a bool.
// GetBindingState and GetPushState share it, so a change here alters both answers.
constexpr const char* kBothOn = "True,True";

} // namespace

// Does nothing, so a channel without a registration of its own drops the account and password
// without a log line; Login below differs in that it leaves one.
void Channel::RegisterUser(const std::string&, const std::string&) {}

void Channel::Login(const std::string&, const std::string&) {
    Log::Error("Channel Login: the base channel has no login of its own");
}

void Channel::QuitlyLogin(const std::string&, const std::string&) {}
void Channel::UserBind(int32_t) {}
void Channel::HandlerSuccessLogin(const std::vector<std::string>&) {}
void Channel::HandlerFailLogin(const std::vector<std::string>&) {}

void Channel::Logout() {
    Log::Error("Channel Logout: the base channel's logout");
    // The steps form a chain: the Instance property of AppFacade is read first, and
    // SendNotification is then called on the object it gave. Swapping them would leave the call
    // without its object.
    auto steps = std::array{
        InvokeStack{.Name = "Instance", .invokeType = InvokeType::Property},
        InvokeStack{.Name = "SendNotification",
                    .param = Params({Value::Text("CHANGE_GUIDEUI_SORTORDER")}),
                    .paramFullName = TypeNames({"System.String"})},
    };
    // The logout of every channel goes on after this step, whatever the game makes of the notification.
    try {
        ScriptHostManager::Invoke(std::string_view("AppFacade"), steps);
    } catch (const std::exception& e) {
        // Exceptions derived from std::exception end here; the method then returns normally, and
        // an override that called it carries on with its own logout.
        Log::Error("Channel Logout: the notification CHANGE_GUIDEUI_SORTORDER failed: {}", e.what());
    }
}

void Channel::Pay(std::shared_ptr<RechargeItemVo>) {}
void Channel::HandlerSuccessPay(const std::string&) {}
void Channel::SendUserData(const std::string&) {}
void Channel::CreateRole(const std::string&) {}
void Channel::LevelUp(const std::string&) {}
void Channel::SendGuildData(const std::string&) {}

void Channel::SetAggregatorLoginData(const std::vector<std::string>&) {
    Log::Info("ChannelManager SetAggregatorLoginData");
}

void Channel::IsMusicEnabled() {
    Log::Info("aggregator isMusicEnabled");
}

void Channel::BlindSocialAccount(int32_t) {}
void Channel::DeleteSocialAccount(int32_t) {}

std::string Channel::GetBindingState() {
    return kBothOn;
}

void Channel::LoginByType(int32_t) {}

std::string Channel::GetPushState() {
    return kBothOn;
}

void Channel::SetPushState(const std::string&) {}
void Channel::BindingCallBack(Handle<SceneObject>) {}

void Channel::ShowNotice() {
    Log::Error("Father GameNotice");
}

} // namespace garrison::ChannelSystem

namespace garrison {

// The names are a contract with callers that look members up by text, odd spellings such as
// QuitlyLogin and HandlerSuccessLognout included. Renaming a string breaks such a caller at run
// time, not at compile time.
GARRISON_REFLECT(ChannelSystem::Channel) {
    using ChannelSystem::Channel;
    r.Property("DeviceID", &Channel::DeviceID);
    r.Property("channelCode", &Channel::channelCode);
    r.Property("ChannelID", &Channel::ChannelID);
    r.Property("ChannelName", &Channel::ChannelName);
    // A pointer to a virtual method still dispatches on the object it is called with, so these
    // registrations on the base reach the overrides of the concrete channels.
    r.Method("InitLoginEnv", &Channel::InitLoginEnv);
    r.Method("InitLoginEnvOver", &Channel::InitLoginEnvOver);
    r.Method("LoginMainUI", &Channel::LoginMainUI);
    r.Method("RegisterUser", &Channel::RegisterUser);
    r.Method("Login", &Channel::Login);
    r.Method("QuitlyLogin", &Channel::QuitlyLogin);
    r.Method("UserBind", &Channel::UserBind);
    r.Method("HandlerSuccessLogin", &Channel::HandlerSuccessLogin);
    r.Method("HandlerFailLogin", &Channel::HandlerFailLogin);
    r.Method("Logout", &Channel::Logout);
    r.Method("HandlerSuccessLognout", &Channel::HandlerSuccessLognout);
    r.Method("Reboot", &Channel::Reboot);
    r.Method("Quit", &Channel::Quit);
    r.Method("QuitShowWindow", &Channel::QuitShowWindow);
    r.Method("Pay", &Channel::Pay);
    r.Method("HandlerSuccessPay", &Channel::HandlerSuccessPay);
    r.Method("HandlerFailPay", &Channel::HandlerFailPay);
    r.Method("SendUserData", &Channel::SendUserData);
    r.Method("CreateRole", &Channel::CreateRole);
    r.Method("LevelUp", &Channel::LevelUp);
    r.Method("VipUp", &Channel::VipUp);
    r.Method("SendGuildData", &Channel::SendGuildData);
    r.Method("SetAggregatorLoginData", &Channel::SetAggregatorLoginData);
    r.Method("IsMusicEnabled", &Channel::IsMusicEnabled);
    r.Method("DownloadResourceStarted", &Channel::DownloadResourceStarted);
    r.Method("DownloadResourceFinished", &Channel::DownloadResourceFinished);
    r.Method("SDKVip", &Channel::SDKVip);
    r.Method("FaceBook", &Channel::FaceBook);
    r.Method("Dashbrd", &Channel::Dashbrd);
    r.Method("GuideEnd", &Channel::GuideEnd);
    r.Method("SendLoginServer", &Channel::SendLoginServer);
    r.Method("ShowLoginUI", &Channel::ShowLoginUI);
    r.Method("BlindSocialAccount", &Channel::BlindSocialAccount);
    r.Method("DeleteSocialAccount", &Channel::DeleteSocialAccount);
    r.Method("GetBindingState", &Channel::GetBindingState);
    r.Method("LoginByType", &Channel::LoginByType);
    r.Method("GetPushState", &Channel::GetPushState);
    r.Method("SetPushState", &Channel::SetPushState);
    r.Method("HelpView", &Channel::HelpView);
    r.Method("WebView", &Channel::WebView);
    r.Method("NaverCafe", &Channel::NaverCafe);
    r.Method("NoticeView", &Channel::NoticeView);
    r.Method("OpenBindingUI", &Channel::OpenBindingUI);
    r.Method("OpenPushStateSetUI", &Channel::OpenPushStateSetUI);
    r.Method("BindingCallBack", &Channel::BindingCallBack);
    r.Method("ShowNotice", &Channel::ShowNotice);
    r.Method("Egggame", &Channel::Egggame);
}

} // namespace garrison
