/*
 * Connects the game's login, payment and player events to the regional SDK through named activity
 * calls. Most overrides begin with the base Channel step. It differs from QVChannel after a login,
 * where the server selection opens at once, and after a logout, where the game is not reloaded.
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

YueNanChannel::YueNanChannel(const std::string&, const VersionInfo& versionInfo) {
    channelCode = versionInfo.channelID;
    Log::Info("init YueNan Channel");
}

void YueNanChannel::InitLoginEnv() {
    // Started ahead of the launcher and the activity, because ProfilerToolHelp drops events as
    // long as the manager has no tool.
    channels::Manager().StartProfilerTool();
    channels::Launcher().InitLoginEnvOver();
    NativeBridge::CallActivity("Init", {"true"});
}

void YueNanChannel::InitLoginEnvOver() {
    Log::Error("XB Channel Bgein Login");
    Channel::InitLoginEnvOver();
    NativeBridge::CallActivity("Login");
}

// The regional SDK's login is not checked on the client.
void YueNanChannel::HandlerSuccessLogin(const std::vector<std::string>& msgs) {
    Channel::HandlerSuccessLogin(msgs);
    // No HttpPost or CheckLogin stands between the SDK's answer and the server selection, so
    // nothing here waits for a reply.
    channels::Launcher().ShowServerSelect();
}

void YueNanChannel::HandlerFailLogin(const std::vector<std::string>& msgs) {
    Channel::HandlerFailLogin(msgs);
    Reboot();
}

void YueNanChannel::Logout() {
    Channel::Logout();
    NativeBridge::CallActivity("Logout");
}

void YueNanChannel::HandlerSuccessLognout() {
    // Only the base step runs here. Reboot is reached from HandlerFailLogin alone within this
    // class.
    Channel::HandlerSuccessLognout();
}

void YueNanChannel::Reboot() {
    Channel::Reboot();
    ScriptHostManager::ReloadGame();
}

void YueNanChannel::Quit() {
    Channel::Quit();
    channels::ShowQuitBox<YueNanChannel>();
}

// The regional SDK takes one text, three times; the recharge item is not read.
void YueNanChannel::Pay(std::shared_ptr<RechargeItemVo>) {
    // The text is built from the player data read at this moment and the channel's user id. Unlike
    // the other event overrides, this one does not run the base Channel step.
    const std::string text = channels::RegionalPayText(channels::ReadPlayer(), qvCannelUserID);
    Log::Error("{}", text);
    NativeBridge::CallActivity("Pay", {text, text, text});
}

void YueNanChannel::HandlerSuccessPay(const std::string& msg) {
    Channel::HandlerSuccessPay(msg);
    Log::Error("支付成功：{}", msg);
}

void YueNanChannel::SendUserData(const std::string& data) {
    Channel::SendUserData(data);
    // UpdatePlayerInfor receives 1 for user data, 2 for a new role and 3 for a level-up.
    UpdatePlayerInfor(1);
}

void YueNanChannel::CreateRole(const std::string& data) {
    Channel::CreateRole(data);
    UpdatePlayerInfor(2);
}

void YueNanChannel::LevelUp(const std::string& data) {
    Channel::LevelUp(data);
    UpdatePlayerInfor(3);
}

void YueNanChannel::UpdatePlayerInfor(int32_t gameType) {
    // Without a text from LogPlayerInfo there is nothing to send, and SetUserParams is not called.
    if (auto text = channels::LogPlayerInfo(qvCannelUserID, gameType))
        NativeBridge::CallActivity("SetUserParams", {*text});
}

GARRISON_REFLECT(YueNanChannel) {
    r.Base<ChannelSystem::Channel>();
    ReflectConstant(r, "childUrl", [] { return std::string(YueNanChannel::childUrl); });
    r.Field("qvCannelUserID", &YueNanChannel::qvCannelUserID);
    r.Method("UpdatePlayerInfor", &YueNanChannel::UpdatePlayerInfor);
}

} // namespace garrison
