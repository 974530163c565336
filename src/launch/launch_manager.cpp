#include "launch/launch_manager.h"

#include "common/language_mgr.h"
#include "common/resources/hot_data_context.h"
#include "common/resources/hot_updata_manager.h"
#include "common/resources/hot_www.h"
#include "common/resources/reflected_constant.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/resources.h"
#include "engine/platform/screen.h"
#include "engine/platform/web_request.h"
#include "engine/reflect.h"
#include "engine/render/texture.h"
#include "engine/scene_object.h"
#include "engine/tween/tweens.h"
#include "engine/video/full_screen_video.h"
#include "launch/crash_reporter.h"
#include "launch/hot_scene_manager.h"
#include "launch/hot_show_box.h"
#include "launch/launch_support.h"
#include "launch/level_mutual.h"
#include "launch/level_version.h"
#include "launch/log_in_panel_mgr.h"
#include "platform/channel.h"
#include "platform/channel_manager.h"
#include "scripthost/managed_routine.h"
#include "scripthost/marshal.h"
#include "scripthost/script_host_manager.h"

#include <fmt/format.h>

#include <exception>

namespace garrison {

using launch::ShowQuittingBox;

Handle<LaunchManager> LaunchManager::instance_;

bool LaunchManager::HotUpdateOn() {
    Handle<HotUpdataManager> hot = HotUpdataManager::Instance();
    return hot && hot->openHotUpdata;
}

namespace {

// A picture of the streaming assets; null, with the reason in `error`, when it cannot be read or decoded.
struct FetchedTexture {
    std::shared_ptr<Texture2D> texture;
    std::string error;
};

Routine FetchTexture(std::string path, FetchedTexture& out) {
    auto request = WebRequest::Get(path);
    co_await request;
    if (!request->error().empty()) {
        out.error = request->error();
        co_return;
    }
    auto texture = std::make_shared<Texture2D>(2, 2);
    if (texture->LoadImage(request->bytes()))
        out.texture = std::move(texture);
    else
        out.error = "the picture cannot be decoded";
}

} // namespace

Handle<LaunchManager> LaunchManager::Instance() {
    return instance_;
}

void LaunchManager::Awake() {
    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    Screen::orientation = ScreenOrientation::AutoRotation;
    Screen::autorotateToLandscapeLeft = true;
    Screen::autorotateToLandscapeRight = true;
    Screen::autorotateToPortrait = false;
    Screen::autorotateToPortraitUpsideDown = false;
    Application::runInBackground = true;
    Application::SetTargetFrameRate(45);
    instance_ = HandleOf(this);
    DontDestroyOnLoad(sceneObject());
}

void LaunchManager::Start() {
    Handle<LaunchManager> self = HandleOf(this);
    auto goOn = [self] {
        if (!self) return;
        if (Application::internetReachability() == NetworkReachability::NotReachable)
            self->netDisntHotShowBox = ShowQuittingBox("warnText_NetworkDiscnt");
        self->StartRoutine(self->Loading());
    };
    if (PlayVedio)
        StartRoutine(PlayLogoVedio(goOn));
    else
        goOn();
}

Routine LaunchManager::PlayLogoVedio(std::function<void()> callback) {
    auto probe = WebRequest::Get(Application::streamingAssetsPath() + "/" + kLogoVideo);
    co_await probe;
    if (probe->error().empty()) {
        auto video = FullScreenVideo::Play(kLogoVideo, Color::Black(), VideoControl::CancelOnInput, VideoScaling::Fill);
        if (video) co_await WaitFor(video);
    }
    if (callback) callback();
}

Routine LaunchManager::Loading() {
    InitCrashReportSDK();
    co_await LoadTexture();
    HotSceneManager::LoadScene(kLoginScene);
}

void LaunchManager::InitCrashReportSDK() {
    CrashReporter::SetDebugMode(true);
    CrashReporter::Init(CrashReporter::AppIdForAndroid());
    CrashReporter::InstallExceptionHandler();
    CrashReporter::Log(Log::Level::Info, "crash reporting initialised");
}

Routine LaunchManager::LoadTexture() {
    const std::string logoPath = Application::streamingAssetsPath() + "/LoginLogo/Logo.png";
    const std::string backgroundPath = Application::streamingAssetsPath() + "/LoginLogo/LogoBG.jpg";
    if (!LogoTexture) {
        FetchedTexture logo;
        co_await FetchTexture(logoPath, logo);
        LogoTexture = logo.texture;
        if (!LogoTexture) Log::Error("{} PATH:{}", logo.error, logoPath);
    }
    if (!LogoBGTexture) {
        FetchedTexture background;
        co_await FetchTexture(backgroundPath, background);
        LogoBGTexture = background.texture;
        if (!LogoBGTexture)
            Log::Warning("未设置需替换的背景图，使用默认背景并开启特效：{} PATH:{}", background.error, backgroundPath);
    }
}

void LaunchManager::LoadFixLanguageConfig() {
    auto table = Resources::Load<TextAsset>("Fix/FixLocalization");
    if (table && !table->bytes.empty()) LanguageMgr::LoadConfig(table->bytes);
}

void LaunchManager::InitGameEnv() {
    if (Handle<LogInPanelMgr> panels = LogInPanelMgr::mInstance) {
        panels->SetActive("HotUpdataSlider", false);
        panels->RefreshHotUpdataMsg(LanguageMgr::Get("txtWaitGameInit"));
    }
    Handle<ChannelManager> channels = ChannelManager::Instance();
    if (!channels || !channels->mChannel) {
        Log::Error("launcher: no distribution channel to start the login environment of");
        return;
    }
    channels->mChannel->InitLoginEnv();
}

void LaunchManager::InitMasterData(std::shared_ptr<ServerMngData> servermnginfo) {
    Log::Error("初始化主机返回的数据");
    serverInfos = servermnginfo ? servermnginfo->serverlist : std::vector<std::shared_ptr<OneServerData>>();
    StartRoutine(RequeseRes());
}

Routine LaunchManager::RequeseRes() {
    if (HotUpdateOn() && cfginfo->resourceaddress.empty()) hotShowSlider = false;
    auto check = std::make_shared<LevelVersion>(cfginfo->resourceaddress, std::make_shared<LevelMutual>(), 20.0f);
    co_await WaitFor(check);
    check.reset();

    Log::Info("更新完毕....");
    LanguageMgr::isLoad = false;

    if (HotUpdateOn()) {
        HotDataContext::SetInstance(nullptr);
        co_await LoadHotDllDomain();
        if (!ScriptHostManager::isLoading()) {
            Log::Error(
                "launcher: no checked game assembly in the hot files; trying the copy shipped with the application");
            co_await LoadStreamingDllDomain();
        }
    } else {
        co_await LoadStreamingDllDomain();
    }
    if (!ScriptHostManager::isLoading()) {
        // Going on would let the script host load whatever lies at the shipped path, unchecked.
        Log::Error("launcher: no game assembly could be loaded");
        ShowQuittingBox(kNoAssemblyText);
        co_return;
    }

    ScriptHostManager::ReLoadingComponent();
    ScriptHostManager::InitGameData();
    if (Value notice = ScriptHostManager::GetLoginNotice(); !notice.IsVoid() && !notice.IsNull()) {
        if (MonoObject* enumerator = ToManaged(notice))
            co_await ManagedRoutine::Run(ManagedRef(enumerator, ManagedRef::Strength::Strong));
    }

    Handle<ChannelManager> channels = ChannelManager::Instance();
    if (channels && channels->mChannel)
        channels->mChannel->InitLoginEnvOver();
    else
        Log::Error("launcher: no distribution channel to start the login of");
}

namespace {

// An answer callback as the game code passes it (its text by value).
std::function<void(const std::string&)> Forwarded(std::function<void(std::string)> answer) {
    return [answer = std::move(answer)](const std::string& text) {
        if (answer) answer(text);
    };
}

} // namespace

GARRISON_REFLECT(LaunchManager) {
    using C = LaunchManager;
    using Answer = std::function<void(std::string)>;
    r.Base<Behaviour>();
    ReflectConstant(r, "CrashReportAppIDForAndroid", [] { return CrashReporter::AppIdForAndroid(); });
    ReflectConstant(r, "CrashReportAppIDForiOS", [] { return CrashReporter::AppIdForIos(); });
    r.StaticProperty("Instance", [] { return LaunchManager::Instance(); });
    r.Field("serverInfos", &C::serverInfos).stored = false;
    r.Field("acountData", &C::acountData).stored = false;
    r.Field("cfginfo", &C::cfginfo).stored = false;
    r.Property("LocalCfg", [](C& c) { return c.LocalCfg(); });
    r.Field("maxHttpDelayTime", &C::maxHttpDelayTime);
    r.Field("PlayVedio", &C::PlayVedio);
    r.Field("hotShowSlider", &C::hotShowSlider);
    r.Field("levelVerPBErrorCode", &C::levelVerPBErrorCode).stored = false;
    r.Field("netDisntHotShowBox", &C::netDisntHotShowBox).stored = false;
    r.Field("LogoTexture", &C::LogoTexture).stored = false;
    r.Field("LogoBGTexture", &C::LogoBGTexture).stored = false;
    r.Method("PlayLogoVedio",
             [](C& c, std::function<void()> callback) { return Unstarted(c.PlayLogoVedio(std::move(callback))); });
    r.Method("Loading", [](C& c) { return Unstarted(c.Loading()); });
    r.Method("InitCrashReportSDK", &C::InitCrashReportSDK);
    r.Method("LoadTexture", [](C& c) { return Unstarted(c.LoadTexture()); });
    r.Method("LoadFixLanguageConfig", &C::LoadFixLanguageConfig);
    r.Method("InitGameEnv", &C::InitGameEnv);
    r.Method("InitMasterData", &C::InitMasterData);
    r.Method("RequeseRes", [](C& c) { return Unstarted(c.RequeseRes()); });
    r.Method("LoadHotDllDomain", [](C& c) { return Unstarted(c.LoadHotDllDomain()); });
    r.Method("LoadStreamingDllDomain", [](C& c) { return Unstarted(c.LoadStreamingDllDomain()); });
    r.Method("InitLoginEnvOver", &C::InitLoginEnvOver);
    r.Method("InitMasterGet_ChannelIDByPkgName", &C::InitMasterGet_ChannelIDByPkgName);
    r.Method("GetHttp_ChannelIDByPkgName",
             [](C& c, Answer a) { return Unstarted(c.GetHttp_ChannelIDByPkgName(Forwarded(std::move(a)))); });
    r.Method("InitMasterAddress", &C::InitMasterAddress);
    r.Method("HttpGetMasterAddress",
             [](C& c, Answer a) { return Unstarted(c.HttpGetMasterAddress(Forwarded(std::move(a)))); });
    r.Method("GetServerAllInfo", &C::GetServerAllInfo);
    r.Method("GetServerAllInfo_Http",
             [](C& c, Answer a) { return Unstarted(c.GetServerAllInfo_Http(Forwarded(std::move(a)))); });
    r.Method("ShowServerSelect", &C::ShowServerSelect);
    r.Method("GetAcountRegInfo_Http",
             [](C& c, Answer a) { return Unstarted(c.GetAcountRegInfo_Http(Forwarded(std::move(a)))); });
    r.Static("PlatfromHotUpdateAddress", &C::PlatfromHotUpdateAddress);
}

} // namespace garrison
