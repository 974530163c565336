#pragma once
// ChannelManager: the distribution channel of this build, picked once when the manager starts from its
// configured channel type and code, and the common paths of every login. It lives on a scene object of the
// first scene that survives every scene change. Its fields are configured on that object and read by name by
// the launcher, the login screens, the channels, the native SDK's messages and the game assembly.
// Main thread only.

#include "common/resources/hot_updata_manager.h"
#include "engine/component.h"
#include "platform/channel_types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace garrison {

class EscKeyListening;
struct OneSvrData;

namespace ChannelSystem {
class Channel;
}
namespace ProfilerTools {
class ProfilerTool;
}

class ChannelManager : public Behaviour {
public:
    static constexpr int32_t kRandomLow = 1000001; // getRandomNumber's range
    static constexpr int32_t kRandomHigh = 1099999;

    ChannelSystem::ChannelCode channelCode = ChannelSystem::ChannelCode::MyCompany;
    int32_t versionBigCode = 0;
    int32_t versionSmallCode = 0;
    int32_t versionModifyCode = 0;
    int32_t localVersion = 1;
    ChannelSystem::ChannelType channelType = ChannelSystem::ChannelType::AndroidAndCrackIphone;
    NetType networkIP = NetType::IsDebug;
    std::shared_ptr<ChannelSystem::Channel> mChannel; // chosen once at start; null when the pair names none
    std::shared_ptr<ProfilerTools::ProfilerTool> profilerTool;
    bool isUILogin = false; // set by the first aggregator login
    std::string accout;     // of the last Login or RegisterUser
    std::string passwd;
    Handle<EscKeyListening> escKeyListening;
    std::string quickLoginPassword; // the device-id quick login's password: a setting of the scene

    // The manager, set when the engine starts it; never cleared.
    static Handle<ChannelManager> Instance();

    // Installs the network type and the back key's quit request for the common framework, which reads them
    // before any component starts.
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The current channel's code into channelCode, then profilerTool->Init with that code's name.
    void StartProfilerTool();
    void Login(const std::string& accout, const std::string& password);
    void RegisterUser(const std::string& accout, const std::string& password);
    // A new account (and password) for the channel's QuitlyLogin.
    void QuitlyLogin();
    // Uniform in kRandomLow..kRandomHigh, from a generator of its own, seeded once from seedClock.
    int32_t getRandomNumber();
    // The application version "big.small.modify".
    std::string VersionText() const;
    // The clock that seeds getRandomNumber's generator: UTC time in 100-nanosecond ticks since the start of
    // the year 1. Null is the system clock; tests set a clock of their own.
    static std::function<int64_t()> seedClock;

    // The common login success path: ConfigData::acount, the game's user record, then the channel.
    void HandlerSuccessLogin(const std::vector<std::string>& msgs);
    // The same with [accout, passwd, "", "", "", ""]; svr is not read.
    void HandlerSuccessLogin(std::shared_ptr<OneSvrData> svr);
    // Hides "BindUserPanel" on the login panel manager, then as above.
    void HandlerSuccessLogin();
    void HandlerFailLogin(const std::vector<std::string>& msgs);
    void SetAggregatorLoginData(const std::vector<std::string>& msgs);

private:
    static Handle<ChannelManager> instance_;
    // The channel, or null (after an error line naming `operation`) when the configuration selected none.
    ChannelSystem::Channel* ChannelFor(const char* operation) const;

    // getRandomNumber's generator, seeded once from the clock when first used.
    std::mt19937 random_;
    bool randomSeeded_ = false;
};

} // namespace garrison
