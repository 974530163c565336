#include "platform/desktop_native_side.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/platform/preferences.h"
#include "engine/scene_object.h"
#include "platform/aggregator_sdk_helper.h"
#include "platform/channel.h"
#include "platform/channel_manager.h"
#include "scripthost/script_host_manager.h"

#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <stdexcept>

namespace garrison {

namespace {

constexpr const char* kGameManagerObject = "GameManager";
constexpr size_t kOperatorItemFields = 11; // the operator's item text
constexpr size_t kOperatorPriceField = 4;

// The side whose iOS host watches the frames; set by Install.
std::weak_ptr<DesktopNativeSide>& Watched() {
    static std::weak_ptr<DesktopNativeSide> side;
    return side;
}

void Send(const std::string& objectName, const std::string& method, std::string payload) {
    Log::Info("desktop SDK: {} to {}", method, objectName);
    NativeBridge::SendMessage(objectName, method, std::move(payload));
}

void Send(const std::string& method, std::string payload = "") {
    Send(DesktopNativeSide::kReceiver, method, std::move(payload));
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        fields.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

// The current channel's code; 0 without a manager or channel.
int32_t CurrentChannelCode() {
    Handle<ChannelManager> manager = ChannelManager::Instance();
    return manager && manager->mChannel ? manager->mChannel->channelCode : 0;
}

std::invalid_argument CallError(std::string_view owner, std::string_view method, std::string_view what) {
    return std::invalid_argument("desktop SDK: " + std::string(owner) + "." + std::string(method) + ": " +
                                 std::string(what));
}

void ExpectCount(std::string_view owner, std::string_view method, size_t given, size_t wanted) {
    if (given != wanted)
        throw CallError(owner, method, "takes " + std::to_string(wanted) + " arguments, not " + std::to_string(given));
}

// The text argument at `index` of a static call (index 0 is the host activity).
const std::string& TextAt(std::string_view method, std::span<const NativeValue> arguments, size_t index) {
    if (const std::string* text = std::get_if<std::string>(&arguments[index])) return *text;
    throw CallError("payment class", method, "argument " + std::to_string(index) + " is not a text");
}

bool Refusing() {
    return PlayerPrefs::GetInt(DesktopNativeSide::kRefusePayKey, 0) != 0;
}

} // namespace

std::vector<std::string> DesktopNativeSide::LoginFields() {
    return {PlayerPrefs::GetString(kUserIdKey, kDefaultUserId),
            PlayerPrefs::GetString(kChannelUserIdKey, kDefaultChannelUserId),
            PlayerPrefs::GetString(kAppIdKey, kDefaultAppId),
            PlayerPrefs::GetString(kTokenKey, kDefaultToken),
            PlayerPrefs::GetString(kChildChannelIdKey, kDefaultChildChannelId),
            PlayerPrefs::GetString(kChildChannelNameKey, kDefaultChildChannelName)};
}

std::shared_ptr<DesktopNativeSide> DesktopNativeSide::Install() {
    static const bool watching = (Engine::AddHook(FramePhase::Idle,
                                                  [] {
                                                      if (auto side = Watched().lock()) side->Update();
                                                  }),
                                  true);
    (void)watching;
    auto side = std::make_shared<DesktopNativeSide>();
    NativeBridge::Install(side);
    Watched() = side;
    Log::Info("desktop SDK: installed as the native side");
    return side;
}

void DesktopNativeSide::CallActivity(std::string_view method, std::span<const std::string> arguments) {
    constexpr std::string_view host = "host activity";
    if (method == "Init") {
        ExpectCount(host, method, arguments.size(), 1);
        ready_ = true;
        Send("SetDeviceID", PlayerPrefs::GetString(kDeviceIdKey, kDefaultDeviceId));
    } else if (method == "Login") {
        ExpectCount(host, method, arguments.size(), 0);
        Login();
    } else if (method == "Logout") {
        ExpectCount(host, method, arguments.size(), 0);
        Send("HandlerSuccessLogOut");
    } else if (method == "Quit") {
        ExpectCount(host, method, arguments.size(), 0);
        Send("QuitShowWindow");
    } else if (method == "Pay") {
        ExpectCount(host, method, arguments.size(), 3);
        Pay(arguments);
    } else if (method == "SetUserParams") {
        ExpectCount(host, method, arguments.size(), 1);
        userParams_ = arguments[0];
    } else {
        throw CallError(host, method, "no such method");
    }
}

void DesktopNativeSide::Login() {
    if (!ready_) {
        Send("HandlerFailLogin", "the SDK is not initialised");
        return;
    }
    switch (CurrentChannelCode()) {
    case kOperatorChannel:
        Send("HandlerQVSuccseeLogin", fmt::format("{}", fmt::join(LoginFields(), ",")));
        break;
    case kRegionalChannel:
        Send("HandlerSuccessLogin", PlayerPrefs::GetString(kUserIdKey, kDefaultUserId));
        break;
    default:
        Send("HandlerFailLogin", "no SDK login for this channel");
        break;
    }
}

void DesktopNativeSide::Pay(std::span<const std::string> arguments) {
    if (Refusing()) {
        Send("HandlerFailPay");
        return;
    }
    std::string amount;
    if (CurrentChannelCode() == kOperatorChannel) {
        std::vector<std::string> item = Split(arguments[0]);
        if (item.size() == kOperatorItemFields) amount = item[kOperatorPriceField];
    }
    Send("HandlerSuccessPay", amount);
}

void DesktopNativeSide::Update() {
    if (iosWatchFailed_ || CurrentChannelCode() != kOperatorIosChannel || !ScriptHostManager::isLoading()) return;
    Handle<SceneObject> holder = SceneObject::Find(kGameManagerObject);
    if (!holder || holder == iosAnsweredFor_) return;
    try {
        if (!ScriptHostManager::HasGameManager()) return;
    } catch (const std::exception& e) {
        // A game assembly without a game manager: the login can never be taken, so the watch ends.
        Log::Error("desktop SDK: the iOS host cannot reach the game manager: {}", e.what());
        iosWatchFailed_ = true;
        return;
    }
    iosAnsweredFor_ = holder;
    Send("HandlerQVSuccseeLogin", fmt::format("{}", fmt::join(LoginFields(), ",")));
}

NativeValue DesktopNativeSide::CallStatic(std::string_view className, std::string_view method,
                                          std::span<const NativeValue> arguments) {
    if (className != AggregatorSdkHelper::PayClassName())
        throw CallError(className, method, "no such class on the desktop native side");
    if (arguments.empty() || !std::holds_alternative<HostActivity>(arguments[0]))
        throw CallError("payment class", method, "the host activity must come first");
    return PayClass(method, arguments);
}

NativeValue DesktopNativeSide::PayClass(std::string_view method, std::span<const NativeValue> arguments) {
    constexpr std::string_view owner = "payment class";
    // Counts include the host activity.
    if (method == "onInit") {
        ExpectCount(owner, method, arguments.size(), 1);
        Send("HandlerAggregatorInitRespose", nlohmann::json{{"tag", "success"}, {"value", "desktop"}}.dump());
        return {};
    }
    if (method == "pay") {
        ExpectCount(owner, method, arguments.size(), 6);
        const std::string& payId = TextAt(method, arguments, 1);
        const std::string& gameObject = TextAt(method, arguments, 2);
        const std::string& scriptMethod = TextAt(method, arguments, 3);
        TextAt(method, arguments, 4);
        TextAt(method, arguments, 5);
        std::string result =
            Refusing() ? AggregatorSdkHelper::PayResult::PAY_FAILURE : AggregatorSdkHelper::PayResult::PAY_SUCCESS;
        payingResults_[payId] = result;
        paid_[payId] = result == AggregatorSdkHelper::PayResult::PAY_SUCCESS;
        Send(gameObject, scriptMethod, nlohmann::json{{"result", result}, {"data", payId}}.dump());
        return {};
    }
    if (method == "onExit") {
        ExpectCount(owner, method, arguments.size(), 1);
        Send("ExitAggregatorResult",
             nlohmann::json{{"result", AggregatorSdkHelper::ExitResult::SDKEXIT_NO_PROVIDE}, {"data", ""}}.dump());
        return {};
    }
    if (method == "isPaid") {
        ExpectCount(owner, method, arguments.size(), 2);
        auto it = paid_.find(TextAt(method, arguments, 1));
        return it != paid_.end() && it->second;
    }
    if (method == "setPaid") {
        ExpectCount(owner, method, arguments.size(), 3);
        const bool* paid = std::get_if<bool>(&arguments[2]);
        if (paid == nullptr) throw CallError(owner, method, "argument 2 is not a bool");
        paid_[TextAt(method, arguments, 1)] = *paid;
        return {};
    }
    if (method == "getPayingResult") {
        ExpectCount(owner, method, arguments.size(), 2);
        auto it = payingResults_.find(TextAt(method, arguments, 1));
        return it != payingResults_.end() ? it->second : std::string();
    }
    if (method == "getUserId") {
        ExpectCount(owner, method, arguments.size(), 1);
        std::string text = PlayerPrefs::GetString(kAggregatorUserIdKey, "");
        int64_t id = kDefaultAggregatorUserId;
        if (!text.empty()) {
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
            if (error != std::errc() || end != text.data() + text.size())
                throw CallError(owner, method, std::string(kAggregatorUserIdKey) + " is not a whole number");
        }
        return id;
    }
    throw CallError(owner, method, "no such method");
}

} // namespace garrison
