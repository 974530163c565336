#pragma once
// The four distribution channels:
//   KepChannel    (ChannelSystem, 1010)  the developers' own accounts, entered on the login panel; no payment
//   QVChannel     (50000)                the operator's SDK in the host Android activity; login checked at the
//                                        pay server; the host's payment
//   QVIOSChannel  (50001)                the operator's iOS SDK; checked like QVChannel; payment texts logged
//   YueNanChannel (60000)                a regional SDK in the host Android activity; the host's payment
// Each overrides part of Channel's operations; the rest keeps the base behaviour. Host calls are made only on
// Android. Main thread only.

#include "launch/version_info.h"
#include "platform/channel.h"

#include <functional>
#include <string>
#include <vector>

namespace garrison {

namespace ChannelSystem {

class KepChannel : public Channel {
public:
    // The factory passes no pay address.
    KepChannel(const std::string& url, const VersionInfo& versionInfo);

    void InitLoginEnv() override;
    void InitLoginEnvOver() override;
    void RegisterUser(const std::string& accout, const std::string& password) override;
    void Login(const std::string& accout, const std::string& passwd) override;
    void QuitlyLogin(const std::string& accout, const std::string& passwd) override;
    void HandlerSuccessLogin(const std::vector<std::string>& msgs) override;
    void Logout() override;
    void Reboot() override;
    void Pay(std::shared_ptr<RechargeItemVo> data) override;
    void HandlerSuccessPay(const std::string& msg) override;
    void HandlerFailPay() override;
};

} // namespace ChannelSystem

// The login check's answer.
struct QVChannelJsonClass {
    bool success = false;
    std::string message;
};

class QVChannel : public ChannelSystem::Channel {
public:
    static constexpr const char* childUrl = "GamePay/index.php/velkorPay/checklogin";
    std::string qvCannelUserID; // the operator's user id of the current login

    QVChannel(const std::string& url, const VersionInfo& versionInfo);

    void InitLoginEnv() override;
    void InitLoginEnvOver() override;
    void HandlerSuccessLogin(const std::vector<std::string>& msgs) override;
    void HandlerFailLogin(const std::vector<std::string>& msgs) override;
    void Logout() override;
    void HandlerSuccessLognout() override;
    void Reboot() override;
    void Quit() override;
    void QuitShowWindow() override;
    void Pay(std::shared_ptr<RechargeItemVo> data) override;
    void HandlerSuccessPay(const std::string& msg) override;
    void SendUserData(const std::string& data) override;
    void CreateRole(const std::string& data) override;
    void LevelUp(const std::string& data) override;

    // The login check at the pay server.
    void HttpPost(const std::string& postInfor);
    // The player-info report: 1 user data, 2 role created, 3 level up.
    void UpdatePlayerInfor(int32_t gameType);
};

class QVIOSChannel : public ChannelSystem::Channel {
public:
    static constexpr const char* childUrl = "GamePay/index.php/velkorPay/checklogin";
    std::string qvCannelUserID;

    QVIOSChannel(const std::string& url, const VersionInfo& versionInfo);

    void InitLoginEnv() override;
    void InitLoginEnvOver() override;
    void HandlerSuccessLogin(const std::vector<std::string>& msgs) override;
    void HandlerFailLogin(const std::vector<std::string>& msgs) override;
    void Logout() override;
    void HandlerSuccessLognout() override;
    void Reboot() override;
    void Quit() override;
    void Pay(std::shared_ptr<RechargeItemVo> data) override;
    void HandlerSuccessPay(const std::string& msg) override;
    void SendUserData(const std::string& data) override;
    void CreateRole(const std::string& data) override;
    void LevelUp(const std::string& data) override;

    void HttpPost(const std::string& postInfor);
    void UpdatePlayerInfor(int32_t gameType);
};

class YueNanChannel : public ChannelSystem::Channel {
public:
    static constexpr const char* childUrl = "GamePay/index.php/velkorPay/checklogin";
    std::string qvCannelUserID; // never assigned by this channel

    YueNanChannel(const std::string& url, const VersionInfo& versionInfo);

    void InitLoginEnv() override;
    void InitLoginEnvOver() override;
    void HandlerSuccessLogin(const std::vector<std::string>& msgs) override;
    void HandlerFailLogin(const std::vector<std::string>& msgs) override;
    void Logout() override;
    void HandlerSuccessLognout() override;
    void Reboot() override;
    void Quit() override;
    void Pay(std::shared_ptr<RechargeItemVo> data) override;
    void HandlerSuccessPay(const std::string& msg) override;
    void SendUserData(const std::string& data) override;
    void CreateRole(const std::string& data) override;
    void LevelUp(const std::string& data) override;

    void UpdatePlayerInfor(int32_t gameType);
};

} // namespace garrison
