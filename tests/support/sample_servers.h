#pragma once
// The sample as ./run serves it, for the tests and benchmarks that run the real programs: the sample packed by
// sample/pack into a shipped folder and a resource server's folder, and garrison-tool serve on free ports of the
// loopback address.

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace garrison::testing {

// Starts a program with its standard output and error in `output` and no input; -1 when it could not start.
inline pid_t Spawn(std::vector<std::string> arguments, const std::filesystem::path& output) {
    std::vector<char*> argv;
    for (std::string& a : arguments)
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
inline int ExitStatusOf(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

inline std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// How to pack the sample: the tool, the packing script, the built game assembly's folder and, when given, the
// logo video to ship.
struct SamplePacking {
    std::string tool;
    std::string script;
    std::string gameFolder;
    std::string video; // "" ships none
};

// Packs the sample into `folder`/app (shipped) and `folder`/server (served), the script's output into
// `folder`/pack.log; true when it packed.
inline bool PackSample(const SamplePacking& packing, const std::filesystem::path& folder) {
    std::vector<std::string> arguments = {packing.script, packing.tool, packing.gameFolder, (folder / "app").string(),
                                          (folder / "server").string()};
    if (!packing.video.empty()) arguments.push_back(packing.video);
    return ExitStatusOf(Spawn(arguments, folder / "pack.log")) == 0;
}

// garrison-tool serve over `root`, with its ports file and request log in `dir` and the options given (a config,
// faults); stopped when this goes.
class LocalServers {
public:
    LocalServers(const std::string& tool, const std::filesystem::path& root, const std::filesystem::path& dir,
                 const std::vector<std::string>& options = {})
        : log_(dir / "serve.log") {
        std::filesystem::path ports = dir / "ports.json";
        std::filesystem::remove(ports);
        std::vector<std::string> arguments = {tool, "serve", "--root", root.string(), "--ports-file", ports.string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        pid_ = Spawn(arguments, log_);
        for (int i = 0; i < 2000 && pid_ > 0 && !std::filesystem::exists(ports); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (std::filesystem::exists(ports))
            master_ = nlohmann::json::parse(FileText(ports))["master"].get<std::string>();
    }
    ~LocalServers() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    LocalServers(const LocalServers&) = delete;
    LocalServers& operator=(const LocalServers&) = delete;

    // The master server's base address; empty when the servers did not start.
    const std::string& Master() const { return master_; }
    // Every line the servers printed so far: their addresses, then one line a request.
    std::string Log() const { return FileText(log_); }
    // The lines printed since the last call.
    std::string TakeLog() {
        std::string all = Log();
        std::string fresh = all.substr(std::min(seen_, all.size()));
        seen_ = all.size();
        return fresh;
    }

private:
    std::filesystem::path log_;
    pid_t pid_ = -1;
    std::string master_;
    size_t seen_ = 0;
};

} // namespace garrison::testing
