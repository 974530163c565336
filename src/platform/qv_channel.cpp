/*
 * Ties the game's login, payment and player events to the native activity, which is reached
 * through NativeBridge. Most overrides run the base Channel step first and then add their own. A
 * successful login goes on to a login check, while a failed login or a finished logout reloads the
 * game.
 */
#include "platform/channels.h"

#include "common/resources/reflected_constant.h"
#include "engine/log.h"
#include "engine/platform/native_side.h"
#include "engine/reflect.h"
#include "launch/launch_manager.h"
#include "platform/channel_manager.h"
#include "platform/channel_support.h"
#include "scripthost/script_host_manager.h"

namespace garrison {

QVChannel::QVChannel(const std::string&, const VersionInfo& versionInfo) {
    channelCode = versionInfo.channelID;
    Log::Info("init QV Channel");
}

void QVChannel::InitLoginEnv() {
    // ProfilerToolHelp drops events while the manager has no tool, so the tool is started before
    // the login steps.
    channels::Manager().StartProfilerTool();
    channels::Launcher().InitLoginEnvOver();
    NativeBridge::CallActivity("Init", {"true"});
}

void QVChannel::InitLoginEnvOver() {
    Log::Error("XB Channel Bgein Login");
    Channel::InitLoginEnvOver();
    NativeBridge::CallActivity("Login");
}

void QVChannel::HandlerSuccessLogin(const std::vector<std::string>& msgs) {
    Channel::HandlerSuccessLogin(msgs);
    // OperatorLogin turns the login messages into the text that HttpPost joins with childUrl for
    // CheckLogin.
    HttpPost(channels::OperatorLogin(*this, qvCannelUserID, msgs));
}

void QVChannel::HandlerFailLogin(const std::vector<std::string>& msgs) {
    Channel::HandlerFailLogin(msgs);
    Reboot();
}

void QVChannel::Logout() {
    Channel::Logout();
    NativeBridge::CallActivity("Logout");
}

void QVChannel::HandlerSuccessLognout() {
    Channel::HandlerSuccessLognout();
    Reboot();
}

// Reached from a failed login and from a finished logout; the base step must come before the
// reload.
void QVChannel::Reboot() {
    Channel::Reboot();
    ScriptHostManager::ReloadGame();
}

void QVChannel::Quit() {
    Channel::Quit();
    NativeBridge::CallActivity("Quit");
}

void QVChannel::QuitShowWindow() {
    Channel::QuitShowWindow();
    channels::ShowQuitBox<QVChannel>();
}

void QVChannel::Pay(std::shared_ptr<RechargeItemVo> data) {
    Channel::Pay(data);
    // The helper logs the payment texts and also returns them for the activity call.
    const channels::PayTexts texts = channels::LogPayTexts(data, qvCannelUserID);
    NativeBridge::CallActivity("Pay", {texts.item, texts.extra, texts.extra});
}

void QVChannel::HandlerSuccessPay(const std::string& msg) {
    Channel::HandlerSuccessPay(msg);
    Log::Error("支付成功：{}", msg);
}

// The number passed on tells the events apart: 1 for user data, 2 for a created role, 3 for a
// level-up.
void QVChannel::SendUserData(const std::string& data) {
    Channel::SendUserData(data);
    UpdatePlayerInfor(1);
}

void QVChannel::CreateRole(const std::string& data) {
    Channel::CreateRole(data);
    UpdatePlayerInfor(2);
}

void QVChannel::LevelUp(const std::string& data) {
    Channel::LevelUp(data);
    UpdatePlayerInfor(3);
}

void QVChannel::HttpPost(const std::string& postInfor) {
    channels::CheckLogin(*this, channels::CheckAddress(childUrl, postInfor));
}

void QVChannel::UpdatePlayerInfor(int32_t gameType) {
    // LogPlayerInfo can answer without a text; the activity is then not called.
    if (auto text = channels::LogPlayerInfo(qvCannelUserID, gameType))
        NativeBridge::CallActivity("SetUserParams", {*text});
}

GARRISON_REFLECT(QVChannel) {
    // The overrides are not listed again here, only the members this class adds to Channel.
    r.Base<ChannelSystem::Channel>();
    ReflectConstant(r, "childUrl", [] { return std::string(QVChannel::childUrl); });
    r.Field("qvCannelUserID", &QVChannel::qvCannelUserID);
    r.Method("HttpPost", &QVChannel::HttpPost);
    r.Method("UpdatePlayerInfor", &QVChannel::UpdatePlayerInfor);
}

} // namespace garrison
