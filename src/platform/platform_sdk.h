#pragma once
// PlatformSDK: the receiver of the native SDKs' one-string messages (login, logout, payment, user switch, device
// id, share, quit, and the channel aggregator's JSON results). It forwards them to the channel manager, the
// current channel, the message box and the game assembly. The engine delivers each message on the main thread;
// an error ends that handler only.
//
// Login tickets and tokens never reach a log or a stored setting in the clear: the settings file keeps the
// aggregator fields with the token's position empty, while readers of the setting in this run get the whole
// text.

#include "engine/component.h"
#include "engine/value.h"

#include <functional>
#include <string>

namespace garrison {

class SceneObject;

class PlatformSDK : public Behaviour {
public:
    static constexpr const char* kSwitchUserKey = "STR_SWITCH_USER_UID";
    static constexpr const char* kAggregatorDataKey = "AGGREGATOR_CHNANEL_DATA";

    // The aggregator SDK's user object, as its glue hands it over (none until then); cleared by its logout
    // result.
    Value user;
    bool isShowDlg = false;
    Handle<SceneObject> rechargeFaieldGo;

    void Awake() override;

    void SetDeviceID(const std::string& deviceId);
    void Login(const std::string& payload);
    void HandlerSuccessLogin(const std::string& userId);
    void HandlerSidSuccessLogin(const std::string& sid);
    // "aggregation user id,channel user id,application id,token,child channel id,child channel name". Fewer
    // than six fields is a failed login; commas beyond the fifth belong to the child channel name.
    void HandlerQVSuccseeLogin(const std::string& fields);
    void HandlerSuccessSwitchUser(const std::string& userId);
    void Reboot(const std::string& payload);
    void HandlerFailLogin(const std::string& reason);
    void HandlerSuccessLogOut(const std::string& payload);
    void HandlerFailLogOut(const std::string& payload);
    void HandlerSuccessPay(const std::string& amount);
    void HandlerFailPay(const std::string& reason);
    void HandlerAggregatorInitRespose(const std::string& json);
    void HandlerAggregatorSuccessLogin(const std::string& json);
    void HandlerAggregatorSuccessPay(const std::string& json);
    void ExitAggregatorResult(const std::string& json);
    void WeChatShareResult(const std::string& result);
    void QuitShowWindow();

private:
    std::function<void()> quitOk_; // the aggregator quit box's OK action, made on first use
};

} // namespace garrison
