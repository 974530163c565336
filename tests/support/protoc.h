/*
 * Runs the protoc program as a child process and returns what it prints, so that tests can compare
 * their own wire format with it. Input, output and error text go through temporary files instead
 * of pipes, so neither side can block on a full pipe. A non-zero exit or a signal becomes an
 * exception that carries the error text.
 */
#pragma once
// The Protocol Buffers compiler as the tests' independent oracle for the wire format.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace garrison::testing {

// Runs protoc over `protoFile` in `protoDir` with `mode` ("--encode=pkg.Message" or "--decode=pkg.Message"),
// feeding it `input`; its standard output. Throws when protoc cannot run or fails.
inline std::string Protoc(const std::string& protoDir, const std::string& protoFile, const std::string& mode,
                          const std::string& input) {
    auto readAll = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    // The process id keeps test programs that run side by side apart. Calls within one process
    // share these names and must follow one another.
    const std::string base = std::string(P_tmpdir) + "/garrison_protoc_" + std::to_string(getpid());
    const std::string inPath = base + ".in", outPath = base + ".out", errPath = base + ".err";
    // The temporary stream closes at the end of this statement, so the input is complete on disk
    // before the child opens it.
    std::ofstream(inPath, std::ios::binary) << input;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = {"protoc", "--proto_path=" + protoDir, mode, protoFile};
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, which must not change until the spawn is done.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "protoc", &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) throw std::runtime_error("cannot run protoc");
    int status = 0;
    waitpid(pid, &status, 0);
    std::string out = readAll(outPath), err = readAll(errPath);
    std::remove(inPath.c_str());
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    // The files are read and removed before this check, so a failed run leaves none behind and its
    // message is still at hand.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("protoc failed: " + err);
    return out;
}

} // namespace garrison::testing
