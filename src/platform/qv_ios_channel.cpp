/*
 * Runs the login, payment and player event steps of the iOS channel without a single NativeBridge
 * call. Overrides run the base Channel step first; login results then lead to the login check or
 * to a reload, and payment and player texts go no further than the log helpers.
 */
#include "platform/channels.h"

#include "common/resources/reflected_constant.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "launch/launch_manager.h"
#include "platform/channel_manager.h"
#include "platform/channel_support.h"
#include "scripthost/script_host_manager.h"

namespace garrison {

QVIOSChannel::QVIOSChannel(const std::string&, const VersionInfo& versionInfo) {
    channelCode = versionInfo.channelID;
    Log::Info("init QVIOS Channel");
}

void QVIOSChannel::InitLoginEnv() {
    // The analytics tool comes first, since ProfilerToolHelp can only log an error until the
    // manager has one.
    channels::Manager().StartProfilerTool();
    channels::Launcher().InitLoginEnvOver();
}

// The iOS SDK's login answer arrives as a native message.
void QVIOSChannel::InitLoginEnvOver() {
    Log::Error("XB Channel Bgein Login");
    Channel::InitLoginEnvOver();
}

void QVIOSChannel::HandlerSuccessLogin(const std::vector<std::string>& msgs) {
    Channel::HandlerSuccessLogin(msgs);
    // The operator's text is built from the login messages and handed to HttpPost, which checks
    // the login against childUrl.
    HttpPost(channels::OperatorLogin(*this, qvCannelUserID, msgs));
}

void QVIOSChannel::HandlerFailLogin(const std::vector<std::string>& msgs) {
    Channel::HandlerFailLogin(msgs);
    Reboot();
}

void QVIOSChannel::Logout() {
    Channel::Logout();
}

void QVIOSChannel::HandlerSuccessLognout() {
    Channel::HandlerSuccessLognout();
    // A finished logout takes the same way as a failed login: the base step, then a reload of the
    // game.
    Reboot();
}

void QVIOSChannel::Reboot() {
    Channel::Reboot();
    ScriptHostManager::ReloadGame();
}

void QVIOSChannel::Quit() {
    Channel::Quit();
    // The quit box is shown straight from Quit; QVChannel does so in QuitShowWindow and lets its
    // Quit call the activity.
    channels::ShowQuitBox<QVIOSChannel>();
}

// The iOS payment runs in the SDK; the texts are only logged here.
void QVIOSChannel::Pay(std::shared_ptr<RechargeItemVo> data) {
    Channel::Pay(data);
    channels::LogPayTexts(data, qvCannelUserID);
}

void QVIOSChannel::HandlerSuccessPay(const std::string& msg) {
    Channel::HandlerSuccessPay(msg);
    Log::Error("支付成功：{}", msg);
}

void QVIOSChannel::SendUserData(const std::string& data) {
    Channel::SendUserData(data);
    // The event number is 1 here, 2 in CreateRole and 3 in LevelUp.
    UpdatePlayerInfor(1);
}

void QVIOSChannel::CreateRole(const std::string& data) {
    Channel::CreateRole(data);
    UpdatePlayerInfor(2);
}

void QVIOSChannel::LevelUp(const std::string& data) {
    Channel::LevelUp(data);
    UpdatePlayerInfor(3);
}

void QVIOSChannel::HttpPost(const std::string& postInfor) {
    channels::CheckLogin(*this, channels::CheckAddress(childUrl, postInfor));
}

void QVIOSChannel::UpdatePlayerInfor(int32_t gameType) {
    // The helper is called for its log output; the optional text it returns is dropped, where
    // QVChannel sends it to the activity.
    channels::LogPlayerInfo(qvCannelUserID, gameType);
}

GARRISON_REFLECT(QVIOSChannel) {
    r.Base<ChannelSystem::Channel>();
    ReflectConstant(r, "childUrl", [] { return std::string(QVIOSChannel::childUrl); });
    r.Field("qvCannelUserID", &QVIOSChannel::qvCannelUserID);
    r.Method("HttpPost", &QVIOSChannel::HttpPost);
    r.Method("UpdatePlayerInfor", &QVIOSChannel::UpdatePlayerInfor);
}

} // namespace garrison
