#pragma once
// Channel: the distribution channel that a build is published through, as the launcher, the channel manager,
// the native SDK's messages and the game assembly see it. The base class holds what every channel shares: its
// ids and the 47 operations, most of which do nothing here. The concrete channels override the part their SDK
// serves; everything else keeps the base behaviour.
//
// The login fields (HandlerSuccessLogin) are six texts: the account, the password where there is one, and four
// that belong to the channel. Text that was never set is empty. Main thread only.

#include "engine/handle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace garrison {

class SceneObject;
struct RechargeItemVo;

namespace ChannelSystem {

class Channel {
public:
    virtual ~Channel() = default;

    // Reported by the native SDK.
    std::string DeviceID;
    // The channel's ChannelCode value, set by each channel's constructor.
    int32_t channelCode = 0;
    // The child channel, reported by the operator's login.
    std::string ChannelID;
    std::string ChannelName;

    // The login environment and the login.
    virtual void InitLoginEnv() {}
    virtual void InitLoginEnvOver() {}
    virtual void LoginMainUI() {}
    virtual void RegisterUser(const std::string& accout, const std::string& password);
    // Logs an error line: the base channel has no login.
    virtual void Login(const std::string& accout, const std::string& passwd);
    virtual void QuitlyLogin(const std::string& accout, const std::string& passwd);
    virtual void UserBind(int32_t isbind);
    virtual void HandlerSuccessLogin(const std::vector<std::string>& msgs);
    virtual void HandlerFailLogin(const std::vector<std::string>& msgs);

    // Logout, restart and quitting.
    // Logs an error line and tells the game assembly "CHANGE_GUIDEUI_SORTORDER"; every channel's logout starts
    // with this step.
    virtual void Logout();
    virtual void HandlerSuccessLognout() {}
    virtual void Reboot() {}
    virtual void Quit() {}
    virtual void QuitShowWindow() {}

    // Payment.
    virtual void Pay(std::shared_ptr<RechargeItemVo> data);
    virtual void HandlerSuccessPay(const std::string& msg);
    virtual void HandlerFailPay() {}

    // Player data.
    virtual void SendUserData(const std::string& data);
    virtual void CreateRole(const std::string& data);
    virtual void LevelUp(const std::string& data);
    virtual void VipUp() {}
    virtual void SendGuildData(const std::string& data);

    // Hooks that only some SDKs serve.
    // Logs "ChannelManager SetAggregatorLoginData".
    virtual void SetAggregatorLoginData(const std::vector<std::string>& msgs);
    // Logs "aggregator isMusicEnabled".
    virtual void IsMusicEnabled();
    virtual void DownloadResourceStarted() {}
    virtual void DownloadResourceFinished() {}
    virtual void SDKVip() {}
    virtual void FaceBook() {}
    virtual void Dashbrd() {}
    virtual void GuideEnd() {}
    virtual void SendLoginServer() {}
    virtual void ShowLoginUI() {}
    virtual void BlindSocialAccount(int32_t type);
    virtual void DeleteSocialAccount(int32_t type);
    // "True,True".
    virtual std::string GetBindingState();
    virtual void LoginByType(int32_t type);
    // "True,True".
    virtual std::string GetPushState();
    virtual void SetPushState(const std::string& state);
    virtual void HelpView() {}
    virtual void WebView() {}
    virtual void NaverCafe() {}
    virtual void NoticeView() {}
    virtual void OpenBindingUI() {}
    virtual void OpenPushStateSetUI() {}
    virtual void BindingCallBack(Handle<SceneObject> btn);
    // Logs the error line "Father GameNotice".
    virtual void ShowNotice();
    virtual void Egggame() {}
};

} // namespace ChannelSystem

} // namespace garrison
