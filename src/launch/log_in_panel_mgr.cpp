#include "launch/log_in_panel_mgr.h"

#include "common/language_mgr.h"
#include "common/resources/asset_bundle_manager.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/resources.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "launch/hot_show_box.h"
#include "launch/launch_manager.h"
#include "platform/channel_manager.h"
#include "scripthost/runtime.h"
#include "scripthost/script_host_manager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fmt/format.h>

namespace garrison {

Handle<LogInPanelMgr> LogInPanelMgr::mInstance;

namespace {

constexpr const char* kVersionPath = "Bg/CompanyInfo/Version";

// A float in the game language's general text form: seven significant digits, trailing zeros dropped, an
// exponent ("E+07", "E-05") once the decimal exponent reaches 7 or falls below -4.
std::string GeneralText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6e", static_cast<double>(value));
    // buffer: [-]d.dddddde[+-]XX
    std::string text = buffer;
    size_t e = text.find('e');
    int exponent = std::atoi(text.c_str() + e + 1);
    bool negative = text[0] == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (text[i] != '.') digits += text[i];
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = negative ? "-" : "";
    if (exponent >= 7 || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += fmt::format("E{}{:02}", exponent < 0 ? '-' : '+', std::abs(exponent));
    } else if (exponent < 0) {
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        size_t whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out += digits + std::string(whole - digits.size(), '0');
        } else {
            out += digits.substr(0, whole) + "." + digits.substr(whole);
        }
    }
    return out;
}

// The game assembly is loaded and has made its game manager; a game manager that cannot be read is none.
bool GameHasManager() {
    try {
        return ScriptHostManager::HasGameManager();
    } catch (const std::exception& e) {
        Log::Error("login panel: the game manager cannot be read: {}", e.what());
        return false;
    }
}

void Switch(const Handle<SceneObject>& object, bool active, const char* member) {
    if (object)
        object->SetActive(active);
    else
        Log::Error("login panel: {} is not set", member);
}

} // namespace

void LogInPanelMgr::Awake() {
    Transform* found = transform().Find(kVersionPath);
    Handle<Text> version = found ? found->sceneObject().GetComponent<Text>() : Handle<Text>();
    Handle<ChannelManager> channels = ChannelManager::Instance();
    if (!version)
        Log::Error("login panel: no text at \"{}\"", kVersionPath);
    else if (!channels)
        Log::Error("login panel: no channel manager to show the version of");
    else
        version->text = "v" + channels->VersionText();

    Handle<LaunchManager> launcher = LaunchManager::Instance();
    if (!launcher || !launcher->LogoTexture) {
        Log::Error("LogoTexture is not set ");
        return;
    }
    if (LogoRaw) {
        LogoRaw->sceneObject().SetActive(true);
        LogoRaw->texture = launcher->LogoTexture;
        LogoRaw->SetNativeSize();
    }
    launcher->LogoTexture = nullptr;

    if (!launcher->LogoBGTexture) {
        Log::Error("LogobgTexture is not set ");
        if (PSGO) PSGO->SetActive(true);
        return;
    }
    if (PSGO) PSGO->SetActive(false);
    if (LogoBGRaw) {
        LogoBGRaw->sceneObject().SetActive(true);
        LogoBGRaw->texture = launcher->LogoBGTexture;
    }
    launcher->LogoBGTexture = nullptr;
}

void LogInPanelMgr::Start() {
    mInstance = HandleOf(this);
    // This line and the account entry's in SetActive tell the frames a start takes to reach the login.
    Log::Info("login panel: up at frame {}", Time::frameCount());
    Handle<LaunchManager> launcher = LaunchManager::Instance();
    if (launcher) launcher->LoadFixLanguageConfig();
    if (Application::internetReachability() != NetworkReachability::NotReachable) {
        if (launcher)
            launcher->InitGameEnv();
        else
            Log::Error("login panel: no launcher to start the login environment");
    } else {
        HotShowBox::Show(LanguageMgr::Get("warnTitle"), LanguageMgr::Get("warnText_NetworkDiscnt"), [] {
            // Before the game assembly has made its game manager there is no game to reload: the user can
            // only leave and start again once online.
            if (GameHasManager())
                ScriptHostManager::ReloadGame();
            else
                Application::Quit(Application::kStartUpFailed);
        });
    }
    if (hotUpdataSlider) {
        Handle<LogInPanelMgr> self = HandleOf(this);
        sliderListener_ = hotUpdataSlider->onValueChanged.AddListener([self](float value) {
            if (self) self->UpdateSliderValueText(value);
        });
    }
}

void LogInPanelMgr::SetActive(const std::string& name, bool isActive) {
    if (name == "LogInPanel") {
        Switch(LogInPanel, isActive, "LogInPanel");
        if (isActive && LogInPanel) Log::Info("login panel: account entry shown at frame {}", Time::frameCount());
    } else if (name == "ChangeAreaPanel") {
        Switch(ChangeAreaPanel, isActive, "ChangeAreaPanel");
        Switch(loginNoticePanel, isActive, "loginNoticePanel");
    } else if (name == "btnNotice") {
        Switch(btnNotice, isActive, "btnNotice");
    } else if (name == "HotUpdataSlider") {
        Switch(hotUpdataSlider ? hotUpdataSlider->sceneObjectHandle() : Handle<SceneObject>(), isActive,
               "hotUpdataSlider");
    } else if (name == "SelectAreaPanel") {
        Switch(selectAreaPanel, isActive, "selectAreaPanel");
    } else if (name == "RegisterPanel") {
        Switch(registerPanel, isActive, "registerPanel");
    } else if (name == "EnterGameButton") {
        Switch(btnEnterGame, isActive, "btnEnterGame");
    } else {
        Switch(LogInPanel, true, "LogInPanel");
    }
}

Handle<LogInPanelMgr> LogInPanelMgr::RefreshHotUpdataMsg(const std::string& msg) {
    if (hotUpdataInfo)
        hotUpdataInfo->text = msg;
    else
        Log::Error("login panel: hotUpdataInfo is not set");
    return HandleOf(this);
}

void LogInPanelMgr::UpdateSliderValueText(float value) {
    if (!hotUpdataSlider) return;
    Transform* found = hotUpdataSlider->transform().Find("curInfo");
    Handle<Text> text = found ? found->sceneObject().GetComponent<Text>() : Handle<Text>();
    if (!text) {
        Log::Error("login panel: the slider has no text \"curInfo\"");
        return;
    }
    float percent = value * 100.0f;
    text->text = GeneralText(percent) + "%";
}

void LogInPanelMgr::OnDestroy() {
    if (hotUpdataSlider && sliderListener_) hotUpdataSlider->onValueChanged.RemoveListener(sliderListener_);
    sliderListener_ = 0;
    ChangeAreaPanel = {};
    selectAreaPanel = {};
    LogInPanel = {};
    registerPanel = {};
    btnNotice = {};
    btnEnterGame = {};
    loginNoticePanel = {};
    hotUpdataSlider = {};
    hotUpdataInfo = {};
    LogoRaw = {};
    LogoBGRaw = {};
    PSGO = {};
    if (mInstance.Raw() == this || !mInstance) mInstance = {};
    Resources::UnloadUnusedAssets();
    ScriptRuntime::CollectGarbage();
}

GARRISON_REFLECT(LogInPanelMgr) {
    using C = LogInPanelMgr;
    r.Base<Behaviour>();
    r.Field("ChangeAreaPanel", &C::ChangeAreaPanel);
    r.Field("selectAreaPanel", &C::selectAreaPanel);
    r.Field("LogInPanel", &C::LogInPanel);
    r.Field("registerPanel", &C::registerPanel);
    r.Field("btnNotice", &C::btnNotice);
    r.Field("btnEnterGame", &C::btnEnterGame);
    r.Field("loginNoticePanel", &C::loginNoticePanel);
    r.Field("hotUpdataSlider", &C::hotUpdataSlider);
    r.Field("hotUpdataInfo", &C::hotUpdataInfo);
    r.Field("LogoRaw", &C::LogoRaw);
    r.Field("LogoBGRaw", &C::LogoBGRaw);
    r.Field("PSGO", &C::PSGO);
    r.StaticField("mInstance", &C::mInstance);
    r.Method("SetActive", &C::SetActive);
    r.Method("RefreshHotUpdataMsg", &C::RefreshHotUpdataMsg);
    r.Method("UpdateSliderValueText", &C::UpdateSliderValueText);
}

} // namespace garrison
