#include "app/client.h"

#include "battle/core/battle_system_control.h"
#include "common/config.h"
#include "common/config_data.h"
#include "common/resources/hot_data_context.h"
#include "engine/audio/audio.h"
#include "engine/command_line.h"
#include "engine/content.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/render/graphics.h"
#include "engine/scene.h"
#include "engine/world.h"
#include "launch/level_mutual.h"
#include "launch/level_version.h"
#include "platform/desktop_native_side.h"
#include "scripthost/bindings/script_host_launch.h"
#include "scripthost/script_host_manager.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <random>
#include <system_error>

namespace garrison {

namespace {

constexpr const char* kTitle = "Garrison";

// The platform settings as the game sees them, read from <data>/settings.json and the command line.
struct PlatformSettings {
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    bool editor = false;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
};

template <class E>
bool EnumByName(const std::string& name, E& out, std::string& error) {
    const TypeInfo& type = TypeOf<E>();
    if (const EnumConstant* c = type.FindConstant(name)) {
        out = static_cast<E>(c->value);
        return true;
    }
    std::string names;
    for (const EnumConstant& c : type.constants)
        names += (names.empty() ? "" : ", ") + c.name;
    error = "'" + name + "' is not a " + type.name + " (one of: " + names + ")";
    return false;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

std::string FirstSceneOf(const std::filesystem::path& content, std::string& error) {
    std::filesystem::path settings = content / "settings.json";
    std::error_code ec;
    if (std::filesystem::exists(settings, ec)) {
        nlohmann::json j = nlohmann::json::parse(ReadFile(settings), nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            error = settings.string() + ": not a JSON object";
            return {};
        }
        if (auto it = j.find("firstScene"); it != j.end()) {
            if (!it->is_string() || it->get<std::string>().empty()) {
                error = settings.string() + ": firstScene: expected a scene name";
                return {};
            }
            return it->get<std::string>();
        }
    }
    constexpr std::string_view kSuffix = ".scene.json";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(content / "Scenes", ec)) {
        std::string file = entry.path().filename().string();
        if (entry.is_regular_file(ec) && file.size() > kSuffix.size() && file.ends_with(kSuffix))
            names.push_back(file.substr(0, file.size() - kSuffix.size()));
    }
    if (names.empty()) {
        error = "the content " + content.string() + " has no scene (no firstScene in settings.json, no Scenes/*" +
                std::string(kSuffix) + ")";
        return {};
    }
    return *std::min_element(names.begin(), names.end());
}

std::function<void()> BattleReseeding(int32_t seed) {
    // The count is shared: callbacks are called through copies.
    auto battles = std::make_shared<uint32_t>(0);
    return [seed, battles] {
        // Near the ends of the 32-bit range the sum wraps around rather than overflowing.
        auto battleSeed = static_cast<int32_t>(static_cast<uint32_t>(seed) + (*battles)++);
        Random::InitState(battleSeed);
        Log::Info("random seed {} for battle {}", battleSeed, *battles);
    };
}

Client::Client(ClientOptions options) : options_(std::move(options)) {}

int Client::Run() {
    if (int status = CheckOptions(); status != kExitOk) return status;
    if (!OpenDataFolder()) return kExitFailure;
    Log::Info("garrison starting: content {}, data {}", options_.content.string(), options_.data.string());
    bool started = ApplyPlatformSettings() && StartEngine() && LoadFirstScene();
    if (!started) {
        Log::Close();
        return kExitFailure;
    }
    InstallFrameHooks();
    int quitStatus = Engine::Run();
    return Finish(quitStatus);
}

// What reflection can tell before anything starts: a --set that names no class, field or fitting value is a
// bad option like any other.
int Client::CheckOptions() {
    try {
        overrides_ = std::make_unique<FieldOverrides>(options_.overrides);
    } catch (const OverrideError& e) {
        fmt::print(stderr, "{}\n", e.what());
        return kExitBadOptions;
    }
    std::string error;
    RuntimePlatform platform;
    NetworkReachability reachability;
    if ((options_.platform && !EnumByName(*options_.platform, platform, error)) ||
        (options_.reachability && !EnumByName(*options_.reachability, reachability, error))) {
        fmt::print(stderr, "{}\n", error);
        return kExitBadOptions;
    }
    return kExitOk;
}

bool Client::OpenDataFolder() {
    std::error_code error;
    std::filesystem::create_directories(options_.data, error);
    if (error || !std::filesystem::is_directory(options_.data)) {
        fmt::print(stderr, "garrison: cannot create the data folder {}: {}\n", options_.data.string(),
                   error ? error.message() : "not a folder");
        return false;
    }
    Log::Open((options_.data / "garrison.log").string(), options_.headless);
    return true;
}

void Client::Fail(const std::string& text) {
    if (options_.headless) {
        Log::Error("message box: {}: {}", kTitle, text);
        return; // the log goes to standard error as well
    }
    Log::Error("{}", text);
    fmt::print(stderr, "garrison: {}\n", text);
}

// <data>/settings.json: {"platform": "Android", "isEditor": false, "internetReachability": "NotReachable"};
// each key is optional and the command line wins.
bool Client::ApplyPlatformSettings() {
    PlatformSettings settings;
    std::filesystem::path file = options_.data / "settings.json";
    std::string error;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        nlohmann::json j = nlohmann::json::parse(ReadFile(file), nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            Fail(file.string() + ": not a JSON object");
            return false;
        }
        for (const auto& [key, value] : j.items()) {
            bool ok = true;
            if (key == "platform")
                ok = value.is_string() && EnumByName(value.get<std::string>(), settings.platform, error);
            else if (key == "isEditor")
                ok = value.is_boolean() && (settings.editor = value.get<bool>(), true);
            else if (key == "internetReachability")
                ok = value.is_string() && EnumByName(value.get<std::string>(), settings.reachability, error);
            else
                Log::Warning("{}: unknown setting {} ignored", file.string(), key);
            if (!ok) {
                Fail(file.string() + ": " + key + ": " + (error.empty() ? "wrong kind of value" : error));
                return false;
            }
        }
    }
    if (options_.platform) EnumByName(*options_.platform, settings.platform, error);
    if (options_.editor) settings.editor = *options_.editor;
    if (options_.reachability) EnumByName(*options_.reachability, settings.reachability, error);

    Application::SetPlatform(settings.platform);
    Application::SetEditor(settings.editor);
    Application::SetInternetReachability(settings.reachability);
    Application::SetPersistentDataPath(options_.data.string());
    // The stored settings live in the data folder, so the configuration that they hold is read only now.
    ConfigData::LoadSettings();
    CommandLine::Set(options_.gameArguments, options_.master, options_.seed);
    // A mobile platform kind needs the native side of a mobile build: the desktop one plays the host activity,
    // its SDKs, the iOS host and the aggregator's payment class.
    if (Application::isMobilePlatform()) DesktopNativeSide::Install();
    Log::Info("platform {}, editor {}, network {}",
              TypeOf<RuntimePlatform>().FindConstant(int(settings.platform))->name, settings.editor,
              TypeOf<NetworkReachability>().FindConstant(int(settings.reachability))->name);
    return true;
}

bool Client::StartEngine() {
    std::error_code ec;
    if (!std::filesystem::is_directory(options_.content, ec)) {
        Fail("the content folder " + options_.content.string() + " does not exist");
        return false;
    }
    Content::SetRoot(options_.content);

    Engine::Configure({.headless = options_.headless, .fast = options_.fast, .frameLimit = options_.frames});
    int32_t seed = options_.seed ? *options_.seed : static_cast<int32_t>(std::random_device{}());
    Random::InitState(seed);
    Log::Info("random seed {}", seed);

    if (!Graphics::Init(options_.headless)) {
        Fail("cannot open a window or a drawing surface");
        return false;
    }
    // Nobody sees a headless frame; only a screenshot needs them drawn. (Which frame is the last is known only
    // once it has run, since a quit can come from any step, so then every frame is drawn.)
    if (options_.headless && options_.screenshot.empty()) Graphics::SetFramesDrawn(false);
    Input::Install();
    // Every script domain that loads the game assembly runs the bindings' start-up registrations.
    ScriptHostLaunch::Install();
    // A changed music volume is told to the game's audio manager.
    Config::SetMusicVolumeListener(&ScriptHostManager::ChangeBGVolume);
    // Headless opens no sound device; otherwise a device that cannot be opened is one warning and silence.
    Audio::OpenIfWanted();
    return true;
}

bool Client::LoadFirstScene() {
    std::string name = options_.scene, error;
    if (name.empty()) name = FirstSceneOf(options_.content, error);
    if (name.empty()) {
        Fail(error);
        return false;
    }
    if (!SceneLoader::Exists(name)) {
        Fail("scene '" + name + "' does not exist in " + options_.content.string());
        return false;
    }
    if (!options_.scene.empty()) CopyShippedHotFilesFirst(name);
    // The overrides go in once every object of the scene exists with its stored fields, and before any of its
    // creation steps: activation is held around the load.
    World& world = World::Get();
    world.HoldActivation();
    try {
        Scene& scene = SceneLoader::LoadNow(name, LoadSceneMode::Single);
        overrides_->ApplyTo(scene);
    } catch (const std::exception& e) {
        world.ReleaseActivation();
        Fail("scene '" + name + "' cannot be loaded: " + e.what());
        return false;
    }
    world.ReleaseActivation();
    return true;
}

// A run that starts in another scene than the content's first skips the launcher, whose version check makes the
// first-run copy of the shipped hot files into an empty data folder. The scene may read them (the stand-alone
// test battle reads its skill file there), so the copy is made here first, with no server to ask.
void Client::CopyShippedHotFilesFirst(const std::string& scene) {
    std::string error;
    if (scene == FirstSceneOf(options_.content, error)) return;
    std::error_code ec;
    if (std::filesystem::exists(HotDataContext::FileReadPath() + LevelVersion::kListFile, ec)) return;
    constexpr int kCopyFrameLimit = 45 * 600;
    auto copy = std::make_shared<LevelVersion>("", std::make_shared<LevelMutual>(), 0.0f);
    for (int frame = 0; copy->keepWaiting() && !Engine::QuitRequested() && frame < kCopyFrameLimit; ++frame)
        Engine::RunFrame();
    if (copy->keepWaiting()) Log::Error("the first-run copy of the shipped hot files did not finish");
}

// The client outlives the frame loop, so its hooks may hold it directly; Finish drops the battle's listeners.
void Client::InstallFrameHooks() {
    Engine::AddHook(FramePhase::Input, [this] { frameStats_.RecordFrame(Engine::LastFrameMilliseconds()); });
    Engine::AddHook(FramePhase::Idle, [this] {
        ++frames_;
        frameStats_.MarkFrameEnd();
    });
    BattleSystemControl::listeners.playing = [this](bool playing) { frameStats_.SetBattlePlaying(playing); };
    if (options_.seed) BattleSystemControl::listeners.starting = BattleReseeding(*options_.seed);
}

int Client::Finish(int quitStatus) {
    frameStats_.RecordFrame(Engine::LastFrameMilliseconds());
    BattleSystemControl::listeners = {};
    int status = quitStatus;
    int errors = World::Get().ErrorCount();
    if (errors > 0) status = kExitFailure;

    if (!options_.screenshot.empty()) {
        if (Graphics::Screenshot(options_.screenshot.string()))
            Log::Info("screenshot: {}", options_.screenshot.string());
        else
            status = kExitFailure; // the drawing layer logged why
    }
    if (!options_.stats.empty()) {
        RunStats run{.frames = frames_, .errors = errors, .peakRssMb = PeakResidentMegabytes()};
        std::string error;
        if (!WriteStats(options_.stats, run, frameStats_, error)) {
            Log::Error("cannot write the statistics to {}: {}", options_.stats.string(), error);
            status = kExitFailure;
        }
    }
    Log::Info("garrison ending after {} frames with {} escaped error(s), exit status {}", frames_, errors, status);
    Graphics::Shutdown();
    Log::Close();
    return status;
}

} // namespace garrison
