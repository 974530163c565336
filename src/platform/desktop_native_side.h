#pragma once
// DesktopNativeSide: the native side of a mobile build, played on the desktop so that every channel runs here
// through login, login check, payment, logout and quit. It stands for the host Android activity with the
// operator's and the regional SDK inside it, for the iOS host, and for the channel aggregator's payment class,
// and it answers the way those do: with one-string messages to the scene object "PlatformSDK" (kReceiver),
// delivered by NativeBridge on the main thread of a later frame.
//
// The host activity (NativeBridge::CallActivity, made only on Android):
//   "Init" ("true")       the SDK is ready: SetDeviceID with the device id
//   "Login"               the current channel's SDK logs the user in: the operator channel (50000) gets
//                         HandlerQVSuccseeLogin "userId,channelUserId,appId,token,childChannelId,childChannelName",
//                         the regional one (60000) HandlerSuccessLogin with the user id; before "Init", and for
//                         any other channel, HandlerFailLogin with the reason
//   "Logout"              HandlerSuccessLogOut
//   "Quit"                QuitShowWindow: this SDK has no exit dialog of its own
//   "Pay" (3 texts)       HandlerSuccessPay with the amount (the price field of the operator's item text; the
//                         regional pay text carries none, so its amount is empty), or HandlerFailPay without a
//                         reason when the payment is set to be refused (kRefusePayKey)
//   "SetUserParams" (1)   kept (LastUserParams); no answer
// Any other method, or another number of arguments, raises an error to the caller, as the host would.
//
// The iOS host: its channel (50001) makes no host calls, since the iOS SDK shows its login by itself. Here the
// iOS host logs in as soon as the game can take the answer: once the launcher has loaded the game assembly and
// made its game manager (the launcher's own login start follows when the login notice is in, and only logs for
// this channel). It then sends HandlerQVSuccseeLogin with the same six fields, once for each game manager it
// sees, so a reload that makes a new one logs in again. It watches once a frame while installed, whatever the
// platform kind.
//
// The aggregator's payment class (NativeBridge::CallStatic..., the class named by AggregatorSdkHelper's
// setting; the host activity comes first):
//   "onInit"                  HandlerAggregatorInitRespose {"tag":"success","value":"desktop"}
//   "pay" (payId, gameObject, method, usedPrice, remained)
//                             {"result":"0","data":payId} to that object and method ("1" when refused); the
//                             id's paid flag and paying result follow that result
//   "onExit"                  ExitAggregatorResult {"result":"1","data":""}: no exit dialog of its own
//   "isPaid" (id), "setPaid" (id, bool), "getPayingResult" (id), "getUserId"
//                             answered from its own state; getUserId from kAggregatorUserIdKey
//
// Its identities are settings in the preference store (PlayerPrefs), read at each answer; unset keys give the
// defaults below. `garrison-tool serve` accepts the default user with the default token at its login check.
// The token never reaches a log: the lines written here name the call and the message, never a payload.
//
// Install it with Install(); the client does so at start-up when the platform kind is Android or IPhonePlayer.
// Main thread only.

#include "engine/handle.h"
#include "engine/platform/native_side.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace garrison {

class SceneObject;

class DesktopNativeSide : public NativeSide {
public:
    static constexpr const char* kReceiver = "PlatformSDK";

    // Preference keys and their defaults.
    static constexpr const char* kUserIdKey = "DesktopSdkUserId"; // the aggregation user id, also the account
    static constexpr const char* kDefaultUserId = "100001";
    static constexpr const char* kChannelUserIdKey = "DesktopSdkChannelUserId";
    static constexpr const char* kDefaultChannelUserId = "desktop-100001";
    static constexpr const char* kAppIdKey = "DesktopSdkAppId";
    static constexpr const char* kDefaultAppId = "1010";
    static constexpr const char* kTokenKey = "DesktopSdkToken";
    static constexpr const char* kDefaultToken = "desktop-sdk-token";
    static constexpr const char* kChildChannelIdKey = "DesktopSdkChildChannelId";
    static constexpr const char* kDefaultChildChannelId = "5";
    static constexpr const char* kChildChannelNameKey = "DesktopSdkChildChannelName";
    static constexpr const char* kDefaultChildChannelName = "desktop";
    static constexpr const char* kDeviceIdKey = "DesktopSdkDeviceId";
    static constexpr const char* kDefaultDeviceId = "desktop-device-0001";
    static constexpr const char* kAggregatorUserIdKey = "DesktopSdkAggregatorUserId"; // decimal text
    static constexpr int64_t kDefaultAggregatorUserId = 20001;
    static constexpr const char* kRefusePayKey = "DesktopSdkRefusePay"; // int: non-zero refuses payments

    // The channel codes whose SDKs are played here.
    static constexpr int32_t kOperatorChannel = 50000;
    static constexpr int32_t kOperatorIosChannel = 50001;
    static constexpr int32_t kRegionalChannel = 60000;

    // The operator's six login fields from the settings: user id, channel user id, app id, token, child
    // channel id, child channel name.
    static std::vector<std::string> LoginFields();

    // Makes a side, installs it into NativeBridge and starts the iOS host's watch.
    static std::shared_ptr<DesktopNativeSide> Install();

    void CallActivity(std::string_view method, std::span<const std::string> arguments) override;
    NativeValue CallStatic(std::string_view className, std::string_view method,
                           std::span<const NativeValue> arguments) override;

    // The iOS host's watch, once a frame: the login answer when its moment has come.
    void Update();

    // The last "SetUserParams" text; empty before the first.
    const std::string& LastUserParams() const { return userParams_; }
    // Whether "Init" has made the SDK ready.
    bool IsReady() const { return ready_; }

private:
    void Login();
    void Pay(std::span<const std::string> arguments);
    NativeValue PayClass(std::string_view method, std::span<const NativeValue> arguments);

    bool ready_ = false;
    std::string userParams_;
    Handle<SceneObject> iosAnsweredFor_; // the game manager's object the iOS host last logged in for
    bool iosWatchFailed_ = false;
    std::map<std::string, bool> paid_;
    std::map<std::string, std::string> payingResults_;
};

} // namespace garrison
