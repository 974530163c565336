/*
 * Answers what kind of program and device the game runs in, out of one process-wide settings
 * record that the setters overwrite and the getters read back. Nothing is detected from the real
 * machine, so a getter gives the default until its setter has run. The folder getters build on the
 * content root, while frame rate and quitting are handed on to Time and Engine. The reflection
 * block at the end publishes the read side, with the frame rate and the background flag as the
 * writable members.
 */
#include "engine/platform/application.h"

#include "engine/content.h"
#include "engine/engine.h"
#include "engine/reflect.h"
#include "engine/time.h"

namespace garrison {

namespace {

struct Settings {
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    bool editor = false;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string persistentDataPath;
    std::string version = "1.0.0";
    std::string identifier = "com.garrison.client";
    std::string productName = "Garrison";
};

// Built at first use and never freed, so it can be reached from static initialisers and during
// exit. There is no lock around it.
Settings& S() {
    static Settings* settings = new Settings();
    return *settings;
}

} // namespace

bool Application::runInBackground = true;

RuntimePlatform Application::platform() {
    return S().platform;
}
bool Application::isEditor() {
    return S().editor;
}
bool Application::isMobilePlatform() {
    return S().platform == RuntimePlatform::Android || S().platform == RuntimePlatform::IPhonePlayer;
}
NetworkReachability Application::internetReachability() {
    return S().reachability;
}

// Time holds this value, not the settings record, so Reset leaves it as it is.
int Application::targetFrameRate() {
    return Time::targetFrameRate();
}
void Application::SetTargetFrameRate(int rate) {
    Time::SetTargetFrameRate(rate);
}

// The reference points into the settings record: a later SetPersistentDataPath or Reset changes
// the text behind it, so copy it to keep the old value.
const std::string& Application::persistentDataPath() {
    return S().persistentDataPath;
}
std::string Application::streamingAssetsPath() {
    return (Content::Root() / "StreamingAssets").string();
}
std::string Application::dataPath() {
    return Content::Root().string();
}
const std::string& Application::version() {
    return S().version;
}
const std::string& Application::identifier() {
    return S().identifier;
}
const std::string& Application::productName() {
    return S().productName;
}

void Application::Quit() {
    Engine::RequestQuit(0);
}

void Application::Quit(int exitStatus) {
    Engine::RequestQuit(exitStatus);
}

void Application::SetPlatform(RuntimePlatform platform) {
    S().platform = platform;
}
void Application::SetEditor(bool editor) {
    S().editor = editor;
}
void Application::SetInternetReachability(NetworkReachability reachability) {
    S().reachability = reachability;
}
void Application::SetPersistentDataPath(std::string path) {
    S().persistentDataPath = std::move(path);
}
void Application::SetVersion(std::string version) {
    S().version = std::move(version);
}
void Application::SetIdentifier(std::string identifier) {
    S().identifier = std::move(identifier);
}
void Application::SetProductName(std::string name) {
    S().productName = std::move(name);
}

// Assigning a fresh record restores all its fields at once; the background flag lives outside the
// record and needs its own line.
void Application::Reset() {
    S() = Settings();
    runInBackground = true;
}

GARRISON_ENUM(RuntimePlatform, LinuxPlayer, LinuxEditor, WindowsPlayer, WindowsEditor, OSXPlayer, OSXEditor, Android,
              IPhonePlayer)
GARRISON_ENUM(NetworkReachability, NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork)

GARRISON_REFLECT(Application) {
    r.StaticProperty("platform", &Application::platform);
    r.StaticProperty("isEditor", &Application::isEditor);
    r.StaticProperty("isMobilePlatform", &Application::isMobilePlatform);
    r.StaticProperty("internetReachability", &Application::internetReachability);
    r.StaticProperty("targetFrameRate", &Application::targetFrameRate, &Application::SetTargetFrameRate);
    r.StaticField("runInBackground", &Application::runInBackground);
    // The lambda returns by value, so the caller through reflection gets a copy and not a
    // reference into the settings.
    r.StaticProperty("persistentDataPath", [] { return Application::persistentDataPath(); });
    r.StaticProperty("streamingAssetsPath", &Application::streamingAssetsPath);
    r.StaticProperty("dataPath", &Application::dataPath);
    r.StaticProperty("version", [] { return Application::version(); });
    r.StaticProperty("identifier", [] { return Application::identifier(); });
    r.StaticProperty("productName", [] { return Application::productName(); });
    // Quit is overloaded, so the cast picks the form without an exit status.
    r.Static("Quit", static_cast<void (*)()>(&Application::Quit));
}

} // namespace garrison
