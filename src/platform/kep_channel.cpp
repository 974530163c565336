/*
 * A channel that needs no outside login service. InitLoginEnv starts the profiler tool and reports
 * to the launcher, InitLoginEnvOver opens the log-in panel, and the typed account goes straight to
 * the channel manager as a successful login. HandlerSuccessLogin then moves the launcher on to the
 * server choice.
 */
#include "platform/channels.h"

#include "common/language_mgr.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "launch/hot_show_box.h"
#include "launch/launch_manager.h"
#include "launch/log_in_panel_mgr.h"
#include "platform/channel_manager.h"
#include "platform/channel_support.h"
#include "scripthost/script_host_manager.h"

namespace garrison::ChannelSystem {

namespace {

constexpr const char* kLogInPanel = "LogInPanel";

void ShowLogInPanel(bool show) {
    // Without a panel manager this does nothing, so the login methods need no test of their own.
    if (LogInPanelMgr::mInstance) LogInPanelMgr::mInstance->SetActive(kLogInPanel, show);
}

// The developers' accounts carry no channel fields.
std::vector<std::string> AccountFields(const std::string& accout, const std::string& passwd) {
    // Six places, like the lists PlatformSDK hands to the same manager, so a reader that goes by
    // index finds an empty string instead of running off the end.
    return {accout, passwd, "", "", "", ""};
}

} // namespace

KepChannel::KepChannel(const std::string&, const VersionInfo& versionInfo) {
    channelCode = versionInfo.channelID;
}

void KepChannel::InitLoginEnv() {
    channels::Manager().StartProfilerTool();
    channels::Launcher().InitLoginEnvOver();
}

void KepChannel::InitLoginEnvOver() {
    if (!LogInPanelMgr::mInstance) return;
    ShowLogInPanel(true);
    Log::Error("LogInPanel active");
}

// Unlike the two login methods, this leaves the panel as it is.
void KepChannel::RegisterUser(const std::string& accout, const std::string& password) {
    channels::Manager().HandlerSuccessLogin(AccountFields(accout, password));
}

void KepChannel::Login(const std::string& accout, const std::string& passwd) {
    ShowLogInPanel(false);
    channels::Manager().HandlerSuccessLogin(AccountFields(accout, passwd));
}

void KepChannel::QuitlyLogin(const std::string& accout, const std::string& passwd) {
    ShowLogInPanel(false);
    channels::Manager().HandlerSuccessLogin(AccountFields(accout, passwd));
}

void KepChannel::HandlerSuccessLogin(const std::vector<std::string>&) {
    channels::Launcher().ShowServerSelect();
}

void KepChannel::Logout() {
    // The base class logs out first, because the reload that follows replaces the running game.
    Channel::Logout();
    Reboot();
}

void KepChannel::Reboot() {
    ScriptHostManager::ReloadGame();
}

void KepChannel::Pay(std::shared_ptr<RechargeItemVo>) {
    // The item is never read, so a null one is fine; the player just gets a message.
    HotShowBox::Show(LanguageMgr::Get("warnTitle"), LanguageMgr::Get("txtRechargeIsnotOpen"), nullptr);
}

void KepChannel::HandlerSuccessPay(const std::string& msg) {
    Log::Info("HandlerSuccessPay={}", msg);
    HotShowBox::Show(LanguageMgr::Get("warnTitle"), LanguageMgr::Get("txtRechargeSuccess"), nullptr);
}

void KepChannel::HandlerFailPay() {}

} // namespace garrison::ChannelSystem

namespace garrison {

GARRISON_REFLECT(ChannelSystem::KepChannel) {
    r.Base<ChannelSystem::Channel>();
}

} // namespace garrison
