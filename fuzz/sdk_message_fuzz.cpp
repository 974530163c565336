// The native SDKs' one-string messages (login results, payments, the channel aggregator's JSON answers and the
// rest), delivered through the native bridge to the "PlatformSDK" receiver of a headless world with a channel
// manager, a channel and the sample's message box. The first byte picks the message; the rest is its text. A
// handler's error ends that handler only (the frame reports it and goes on): no input may crash the receiver.

#include "fuzz_support.h"

#include "common/language_mgr.h"
#include "engine/content.h"
#include "engine/engine.h"
#include "engine/platform/input.h"
#include "engine/platform/native_side.h"
#include "engine/platform/preferences.h"
#include "engine/platform/resources.h"
#include "engine/platform/screen.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/timed_calls.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/world.h"
#include "platform/channel.h"
#include "platform/channel_manager.h"
#include "platform/platform_sdk.h"

#include <array>
#include <filesystem>

#include <unistd.h>

using namespace garrison;

namespace {

constexpr std::array kMessages = {
    "SetDeviceID",
    "Login",
    "HandlerSuccessLogin",
    "HandlerSidSuccessLogin",
    "HandlerQVSuccseeLogin",
    "HandlerSuccessSwitchUser",
    "Reboot",
    "HandlerFailLogin",
    "HandlerSuccessLogOut",
    "HandlerFailLogOut",
    "HandlerSuccessPay",
    "HandlerFailPay",
    "HandlerAggregatorInitRespose",
    "HandlerAggregatorSuccessLogin",
    "HandlerAggregatorSuccessPay",
    "ExitAggregatorResult",
    "WeChatShareResult",
    "QuitShowWindow",
};

void StartOnce() {
    static const bool started = [] {
        fuzz::QuietLog();
        Input::Install();
        Content::SetRoot(std::filesystem::path(GARRISON_SOURCE_DIR) / "sample" / "demo");
        PlayerPrefs::SetFile((std::filesystem::temp_directory_path() /
                              ("garrison-fuzz-sdk-prefs-" + std::to_string(::getpid()) + ".json"))
                                 .string());
        return true;
    }();
    (void)started;
}

// A world as the client has it when the SDK speaks: a canvas for the message boxes, the channel manager with a
// channel, and the receiver.
void BuildWorld() {
    Tweens::Clear();
    World::Get().Reset();
    Input::Reset();
    Screen::Reset();
    TimedCalls::Clear();
    Time::Reset();
    NativeBridge::Reset();
    Engine::Configure({.headless = true, .fast = true});
    Screen::SetSize(1280, 720);
    PlayerPrefs::DeleteAll();
    const std::string table = "Key,China\nwarnTitle,warn\ntxtRechargeFail,fail\ntxtQuitGame,quit?\n";
    LanguageMgr::LoadConfig(std::vector<uint8_t>(table.begin(), table.end()));

    Handle<SceneObject> canvas = SceneObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    Handle<ChannelManager> manager = SceneObject::Create("ChannelManager")->AddComponent<ChannelManager>();
    SceneObject::Create("PlatformSDK")->AddComponent<PlatformSDK>();
    Engine::RunFrame();
    manager->mChannel = std::make_shared<ChannelSystem::Channel>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartOnce();
    if (size == 0) return 0;
    BuildWorld();
    NativeBridge::SendMessage("PlatformSDK", kMessages[data[0] % kMessages.size()],
                              std::string(fuzz::Text(data + 1, size - 1)));
    for (int frame = 0; frame < 3; ++frame)
        Engine::RunFrame();
    return 0;
}
