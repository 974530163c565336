// An up-to-date start of the sample: the client program, headless at the normal frame rate (no --fast), on a
// data folder that a first start has already updated, against garrison-tool serve on free ports. It logs in
// by option and quits at the server selection; the time is that whole run. Its counters are the frames until
// the login scene's panel manager is up (frames_to_login_panel) and until the account entry is shown, the
// version check done and the game assembly loaded (frames_to_account_entry), beside the target of 45.
//
// Headless, the logo video is decoded inside its first frame and costs no frames; in a window it plays on the
// clock (3 s, 135 frames) unless a tap ends it, so there the 45 frames hold only with that tap.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kTargetFrames = 45;

pid_t Spawn(std::vector<std::string> all, const fs::path& output) {
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// The exit status, or -1 when the process did not exit normally.
int Wait(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sample packed with its logo video, the servers running, and a data folder brought up to date.
class Sample {
public:
    Sample() : folder_(fs::temp_directory_path() / ("garrison_start_bench_" + std::to_string(getpid()))) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        if (Wait(Spawn({GARRISON_SAMPLE_PACK, GARRISON_TOOL, GARRISON_SAMPLE_GAME_DIR, App().string(),
                        (folder_ / "server").string(), GARRISON_LOGO_VIDEO},
                       folder_ / "pack.txt")) != 0) {
            problem_ = "sample/pack failed: " + ReadText(folder_ / "pack.txt");
            return;
        }
        fs::path ports = folder_ / "ports.json";
        serve_ = Spawn({GARRISON_TOOL, "serve", "--root", (folder_ / "server").string(), "--config",
                        GARRISON_SAMPLE_DIR "/serve.json", "--ports-file", ports.string()},
                       folder_ / "serve.txt");
        for (int i = 0; i < 1000 && serve_ > 0 && !fs::exists(ports); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!fs::exists(ports)) {
            problem_ = "garrison-tool serve did not start: " + ReadText(folder_ / "serve.txt");
            return;
        }
        master_ = nlohmann::json::parse(ReadText(ports))["master"].get<std::string>();
        std::string said;
        if (Start({"--fast", "--frames", "4000"}, said) != 0 ||
            said.find("sample: server selection") == std::string::npos)
            problem_ = "the first start did not update the data folder:\n" + said;
    }
    ~Sample() {
        if (serve_ > 0) {
            kill(serve_, SIGTERM);
            Wait(serve_);
        }
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    const std::string& problem() const { return problem_; }

    // One start with the given options before the game's; its exit status, and its output in `said`.
    int Start(std::vector<std::string> options, std::string& said) {
        std::vector<std::string> all = {GARRISON_CLIENT, "--content", App().string()};
        all.insert(all.end(), {"--data", (folder_ / "data").string(), "--headless", "--master", master_});
        all.insert(all.end(), options.begin(), options.end());
        for (const char* game : {"--", "--login", "bench", "--quit"})
            all.push_back(game);
        fs::path output = folder_ / "client.txt";
        int status = Wait(Spawn(all, output));
        said = ReadText(output);
        return status;
    }

private:
    fs::path App() const { return folder_ / "app"; }

    fs::path folder_;
    pid_t serve_ = -1;
    std::string master_;
    std::string problem_;
};

Sample& TheSample() {
    static Sample sample;
    return sample;
}

// The frame number a log line ends with, counted from 0 for the first frame; nothing when it is missing.
std::optional<int> FrameOf(const std::string& said, const std::string& line) {
    std::smatch match;
    if (!std::regex_search(said, match, std::regex(line + " at frame ([0-9]+)"))) return std::nullopt;
    return std::stoi(match[1].str());
}

void BM_UpToDateStart(benchmark::State& state) {
    Sample& sample = TheSample();
    if (!sample.problem().empty()) {
        state.SkipWithError(sample.problem().c_str());
        return;
    }
    int panel = 0, entry = 0;
    for (auto _ : state) {
        std::string said;
        int status = sample.Start({"--frames", "450"}, said);
        auto up = FrameOf(said, "login panel: up");
        auto shown = FrameOf(said, "login panel: account entry shown");
        if (status != 0 || !up || !shown || said.find("sample: server selection") == std::string::npos) {
            state.SkipWithError(("the up-to-date start did not reach the server selection:\n" + said).c_str());
            return;
        }
        // Frames run up to and including the one in which it happened; the slowest start counts.
        panel = std::max(panel, *up + 1);
        entry = std::max(entry, *shown + 1);
    }
    state.counters["frames_to_login_panel"] = panel;
    state.counters["frames_to_account_entry"] = entry;
    state.counters["target_frames"] = kTargetFrames;
}
BENCHMARK(BM_UpToDateStart)
    ->Name("LaunchStart/up_to_date")
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
