#pragma once
// LaunchManager: the behaviour on the first scene that owns the start-up of the whole client. In order:
// device settings → logo video (optional) → network check → crash reporter → logo images → the "LogIn" scene →
// the channel's login environment → the master-server requests → the version check and hot update → the game
// assembly, checked against the list's md5 and loaded into the script host → component reload and game data →
// the login notice → the channel's login → (after the login) the account record and the server selection.
//
// The master-server requests share one scheme: a GET sent at once and again after each of the first two
// time-outs of maxHttpDelayTime; the first answer wins, cancels every delayed call and tween and removes the
// network box; the third time-out shows the network box, whose closing quits. Values put into addresses (the
// package name, the account) are percent-escaped.
//
// One instance for the run; its scene object survives scene changes, so its routines keep running while
// scenes load. The public members are what the game assembly reads by name. Main thread only.

#include "engine/component.h"
#include "engine/routine.h"
#include "launch/master_records.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace garrison {

class SceneObject;
class Texture2D;
class LevelVersionData;

class LaunchManager : public Behaviour {
public:
    static constexpr const char* kLoginScene = "LogIn";
    static constexpr const char* kLogoVideo = "video.mp4";

    // The running launcher: set when the engine creates the component, never cleared.
    static Handle<LaunchManager> Instance();

    std::vector<std::shared_ptr<OneServerData>> serverInfos;
    std::shared_ptr<AcountData> acountData = std::make_shared<AcountData>();
    std::shared_ptr<CfgInfo> cfginfo = std::make_shared<CfgInfo>();
    float maxHttpDelayTime = 3.0f;
    bool PlayVedio = true;
    bool hotShowSlider = true;
    std::shared_ptr<LevelVersionData> levelVerPBErrorCode; // set when the assembly comes from the read-only copy
    Handle<SceneObject> netDisntHotShowBox;
    // Taken and cleared by the login panel.
    std::shared_ptr<Texture2D> LogoTexture;
    std::shared_ptr<Texture2D> LogoBGTexture;

    const std::shared_ptr<CfgInfo>& LocalCfg() const { return cfginfo; }

    void Awake() override; // device settings, Instance, survives scene changes
    void Start() override; // logo video, network check, Loading

    Routine PlayLogoVedio(std::function<void()> callback);
    Routine Loading();
    void InitCrashReportSDK();
    Routine LoadTexture();
    // The built-in localization table "Fix/FixLocalization" into LanguageMgr.
    void LoadFixLanguageConfig();
    // Hides the update slider, shows "txtWaitGameInit" and starts the channel's login environment.
    void InitGameEnv();
    // Keeps the server list and starts RequeseRes.
    void InitMasterData(std::shared_ptr<ServerMngData> servermnginfo);
    Routine RequeseRes();
    Routine LoadHotDllDomain();
    Routine LoadStreamingDllDomain();

    // The master-server requests.
    void InitLoginEnvOver();
    void InitMasterGet_ChannelIDByPkgName(std::function<void()> callback);
    Routine GetHttp_ChannelIDByPkgName(std::function<void(const std::string&)> callback);
    void InitMasterAddress();
    Routine HttpGetMasterAddress(std::function<void(const std::string&)> callback);
    void GetServerAllInfo();
    Routine GetServerAllInfo_Http(std::function<void(const std::string&)> callback);
    // The account record, then the game assembly's server selection; the channels call it after each login.
    void ShowServerSelect();
    Routine GetAcountRegInfo_Http(std::function<void(const std::string&)> callback);
    // resourceAddress + "/androidRes", backslashes made "/".
    static std::string PlatfromHotUpdateAddress(const std::string& resourceAddress);

    // The box text shown when neither the hot files nor the shipped copy give a checked game assembly.
    static constexpr const char* kNoAssemblyText = "warnText_GameAssemblyMissing";
    // The box text shown when a master-server answer cannot be read.
    static constexpr const char* kBadAnswerText = "warnText_MasterDataError";

private:
    using Answer = std::function<void(const std::string&)>;
    using Sender = Routine (LaunchManager::*)(Answer);
    // The request's own handling, after the common first part of an answer.
    using Handling = void (LaunchManager::*)(MasterRequest& request, const std::string& text);

    static bool HotUpdateOn();
    // Starts one request: sent at once and at the first two of its waitCount time-outs; the first answer wins.
    void StartRequest(Sender send, Handling handle, bool logCount, std::function<void()> continuation = {});
    void OnTimeout(const std::shared_ptr<MasterRequest>& request, Sender send, bool logCount);
    void OnAnswer(MasterRequest& request, Handling handle, const std::string& text);
    // The sending routine's GET; a network error is logged and delivers nothing.
    static Routine Get(std::string url, Answer answer);

    void OnChannelId(MasterRequest& request, const std::string& text);
    void OnMasterAddress(MasterRequest& request, const std::string& text);
    void OnServerList(MasterRequest& request, const std::string& text);
    void OnAccount(MasterRequest& request, const std::string& text);

    static Handle<LaunchManager> instance_;
};

} // namespace garrison
