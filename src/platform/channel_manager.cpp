/*
 * Picks the build's channel once and then stands between callers and that channel. Awake installs
 * two callbacks, Start publishes the instance and asks ChannelFactory for the channel, and later
 * calls are passed on through ChannelFor, which turns a missing channel into an error line instead
 * of a crash. A finished login comes back through the HandlerSuccessLogin overloads, which funnel
 * into the one taking texts: it records the account, updates the game's user record, and tells the
 * channel last.
 */
#include "platform/channel_manager.h"

#include "common/config_data.h"
#include "common/esc_key_listening.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/system_info.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "launch/log_in_panel_mgr.h"
#include "launch/master_records.h"
#include "launch/version_info.h"
#include "platform/channel.h"
#include "platform/channel_factory.h"
#include "platform/channel_support.h"
#include "platform/fps.h"
#include "platform/profiler_tool.h"
#include "scripthost/script_host_manager.h"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <exception>

namespace garrison {

Handle<ChannelManager> ChannelManager::instance_;
std::function<int64_t()> ChannelManager::seedClock;

namespace {

// 100-nanosecond ticks from the start of the year 1 to the start of 1970 (UTC).
constexpr int64_t kTicksAtUnixEpoch = 621355968000000000;

int64_t UtcTicks() {
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    // system_clock counts from 1970, so the offset is added to reach ticks since the year 1: one
    // second after 1970 began gives 621355968000000000 + 10000000.
    auto sinceEpoch = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
    return kTicksAtUnixEpoch + sinceEpoch.count();
}

// The platforms whose quick login is the device's own identity.
bool QuickLoginByDevice() {
    switch (Application::platform()) {
    case RuntimePlatform::IPhonePlayer:
    case RuntimePlatform::OSXEditor:
    case RuntimePlatform::OSXPlayer:
        return true;
    default:
        return false;
    }
}

} // namespace

Handle<ChannelManager> ChannelManager::Instance() {
    return instance_;
}

// The pointer is borrowed from mChannel and may be null, so callers here test it before use. Until
// Start has run it is null as well, and the error line then appears for a valid configuration too.
ChannelSystem::Channel* ChannelManager::ChannelFor(const char* operation) const {
    if (!mChannel)
        Log::Error("ChannelManager.{}: no channel for channel type {} and code {}", operation,
                   static_cast<int32_t>(channelType), static_cast<int32_t>(channelCode));
    return mChannel.get();
}

void ChannelManager::Awake() {
    // The callbacks keep a handle rather than this, because they are stored outside the manager
    // and can be called after it is gone; the network type then reads as -1 and a quit request is
    // dropped.
    Handle<ChannelManager> self = HandleOf(this);
    HotUpdataManager::currentNetType = [self] { return self ? static_cast<int>(self->networkIP) : -1; };
    EscKeyListening::channelQuit = [self] {
        if (!self) return;
        if (ChannelSystem::Channel* channel = self->ChannelFor("Quit")) channel->Quit();
    };
}

void ChannelManager::Start() {
    // Set before the channel is built, so code that runs inside InitChannel can already find the
    // manager through Instance().
    instance_ = HandleOf(this);
    escKeyListening = GetComponent<EscKeyListening>();
    if (!escKeyListening) escKeyListening = sceneObject().AddComponent<EscKeyListening>();
    DontDestroyOnLoad(sceneObject());
    if (networkIP == NetType::IsDebug) sceneObject().AddComponent<FPS>();

    Log::Info("Local Version :{}", localVersion);
    profilerTool = std::make_shared<ProfilerTools::ProfilerTool>();
    Log::Info("Start Local Version :{}", localVersion);

    VersionInfo versionInfo;
    versionInfo.channelID = static_cast<int32_t>(channelCode);
    versionInfo.versionBigCode = versionBigCode;
    versionInfo.versionSmallCode = versionSmallCode;
    mChannel = ChannelSystem::ChannelFactory::InitChannel(channelType, versionInfo);
    if (!mChannel)
        Log::Error("ChannelManager: channel type {} with code {} names no channel; logins and payments are off",
                   static_cast<int32_t>(channelType), static_cast<int32_t>(channelCode));
}

void ChannelManager::OnDestroy() {
    if (profilerTool) profilerTool->LogOutObserve();
}

void ChannelManager::StartProfilerTool() {
    ChannelSystem::Channel* channel = ChannelFor("StartProfilerTool");
    if (!channel) return;
    // From here the field follows what the channel itself reports, replacing the configured code
    // that Start selected it with.
    channelCode = static_cast<ChannelSystem::ChannelCode>(channel->channelCode);
    const EnumConstant* constant = TypeOf<ChannelSystem::ChannelCode>().FindConstant(channel->channelCode);
    // A code without a named constant is passed as its decimal text, so Init still gets a name.
    std::string name = constant ? constant->name : std::to_string(channel->channelCode);
    if (profilerTool) profilerTool->Init(name);
}

void ChannelManager::Login(const std::string& accout, const std::string& password) {
    // Kept even when there is no channel; the HandlerSuccessLogin overload that takes a OneSvrData
    // sends this pair on later.
    this->accout = accout;
    passwd = password;
    if (ChannelSystem::Channel* channel = ChannelFor("Login")) channel->Login(accout, password);
}

void ChannelManager::RegisterUser(const std::string& accout, const std::string& password) {
    this->accout = accout;
    passwd = password;
    if (ChannelSystem::Channel* channel = ChannelFor("RegisterUser")) channel->RegisterUser(accout, password);
}

void ChannelManager::QuitlyLogin() {
    ChannelSystem::Channel* channel = ChannelFor("QuitlyLogin");
    if (!channel) return;
    if (QuickLoginByDevice()) {
        channel->QuitlyLogin(SystemInfo::deviceUniqueIdentifier(), quickLoginPassword);
        return;
    }
    int32_t account = getRandomNumber();
    int32_t password = getRandomNumber();
    // An account whose password is its own name is no protection at all.
    while (password == account)
        password = getRandomNumber();
    channel->QuitlyLogin(std::to_string(account), std::to_string(password));
}

std::string ChannelManager::VersionText() const {
    return fmt::format("{}.{}.{}", versionBigCode, versionSmallCode, versionModifyCode);
}

int32_t ChannelManager::getRandomNumber() {
    if (!randomSeeded_) {
        // The clock value is cut to its low 32 bits, the width of the seed. Seeding again on every
        // call would let two calls in the same tick return the same number.
        random_.seed(static_cast<uint32_t>(seedClock ? seedClock() : UtcTicks()));
        randomSeeded_ = true;
    }
    // Draws 1..99999 with both ends included and then shifts the result: a draw of 1 gives
    // 1000001, and 99999 gives 1099999.
    std::uniform_int_distribution<int32_t> draw(kRandomLow - 1000000, kRandomHigh - 1000000);
    return draw(random_) + 1000000;
}

void ChannelManager::HandlerSuccessLogin(const std::vector<std::string>& msgs) {
    // Done before the call into the game, so the account is recorded even if that call throws.
    // Field gives empty text for a missing entry, so a short list is accepted.
    ConfigData::acount = channels::Field(msgs, 0);
    try {
        if (ScriptHostManager::HasGameManager()) {
            // The property step carries a parameter, which makes it a write of the password;
            // without one, as in the Read helper of channel_support.cpp, it reads.
            auto steps = std::array{InvokeStack{.Name = "password",
                                                .invokeType = InvokeType::Property,
                                                .param = Params({Value::Text(channels::Field(msgs, 1))})}};
            ScriptHostManager::Invoke(ScriptHostManager::UserInfoObj(), steps);
            Log::Info("登入成功,账号:{}", channels::Field(msgs, 0));
        }
    } catch (const std::exception& e) {
        // The channel still learns of the login; the game's record is only logged as not updated.
        Log::Error("ChannelManager.HandlerSuccessLogin: the game's user record took no password: {}", e.what());
    }
    if (ChannelSystem::Channel* channel = ChannelFor("HandlerSuccessLogin")) channel->HandlerSuccessLogin(msgs);
}

void ChannelManager::HandlerSuccessLogin(std::shared_ptr<OneSvrData>) {
    // Naming the vector type picks the overload taking texts. The four channel fields stay empty,
    // so only the account and password reach the channel.
    HandlerSuccessLogin(std::vector<std::string>{accout, passwd, "", "", "", ""});
}

void ChannelManager::HandlerSuccessLogin() {
    if (LogInPanelMgr::mInstance)
        LogInPanelMgr::mInstance->SetActive("BindUserPanel", false);
    else
        Log::Error("ChannelManager.HandlerSuccessLogin: no login panel manager");
    // The typed null pointer picks the overload above; a missing panel manager does not stop the
    // login.
    HandlerSuccessLogin(std::shared_ptr<OneSvrData>());
}

void ChannelManager::HandlerFailLogin(const std::vector<std::string>& msgs) {
    if (ChannelSystem::Channel* channel = ChannelFor("HandlerFailLogin")) channel->HandlerFailLogin(msgs);
}

void ChannelManager::SetAggregatorLoginData(const std::vector<std::string>& msgs) {
    if (ChannelSystem::Channel* channel = ChannelFor("SetAggregatorLoginData")) channel->SetAggregatorLoginData(msgs);
}

GARRISON_REFLECT(ChannelManager) {
    r.Base<Behaviour>();
    r.Field("channelCode", &ChannelManager::channelCode);
    r.Field("versionBigCode", &ChannelManager::versionBigCode);
    r.Field("versionSmallCode", &ChannelManager::versionSmallCode);
    r.Field("versionModifyCode", &ChannelManager::versionModifyCode);
    r.Field("localVersion", &ChannelManager::localVersion);
    r.Field("channelType", &ChannelManager::channelType);
    r.Field("networkIP", &ChannelManager::networkIP);
    r.Field("mChannel", &ChannelManager::mChannel);
    r.Field("profilerTool", &ChannelManager::profilerTool);
    r.Field("isUILogin", &ChannelManager::isUILogin);
    r.Field("accout", &ChannelManager::accout);
    r.Field("passwd", &ChannelManager::passwd);
    r.Field("escKeyListening", &ChannelManager::escKeyListening);
    r.Field("quickLoginPassword", &ChannelManager::quickLoginPassword);
    r.StaticProperty("Instance", [] { return ChannelManager::Instance(); });
    r.Method("StartProfilerTool", &ChannelManager::StartProfilerTool);
    r.Method("Login", &ChannelManager::Login);
    r.Method("RegisterUser", &ChannelManager::RegisterUser);
    r.Method("QuitlyLogin", &ChannelManager::QuitlyLogin);
    r.Method("getRandomNumber", &ChannelManager::getRandomNumber);
    using Msgs = const std::vector<std::string>&;
    // The name has three overloads, so each cast picks one by its parameters; the address alone
    // would be ambiguous. All three are registered under the same name.
    r.Method("HandlerSuccessLogin", static_cast<void (ChannelManager::*)(Msgs)>(&ChannelManager::HandlerSuccessLogin));
    r.Method("HandlerSuccessLogin",
             static_cast<void (ChannelManager::*)(std::shared_ptr<OneSvrData>)>(&ChannelManager::HandlerSuccessLogin));
    r.Method("HandlerSuccessLogin", static_cast<void (ChannelManager::*)()>(&ChannelManager::HandlerSuccessLogin));
    r.Method("HandlerFailLogin", &ChannelManager::HandlerFailLogin);
    r.Method("SetAggregatorLoginData", &ChannelManager::SetAggregatorLoginData);
}

} // namespace garrison
