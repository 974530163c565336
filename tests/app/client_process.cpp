#include "client_process.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace garrison::testing {

std::filesystem::path ClientProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "garrison";
}

std::filesystem::path AppTestData() {
    const char* data = std::getenv("GARRISON_TEST_DATA");
    return std::filesystem::path(data != nullptr ? data : "tests/data") / "app";
}

std::filesystem::path ScratchFolder(const std::string& name) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("garrison-app-test-" + std::to_string(getpid())) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ClientRun RunClient(const std::vector<std::string>& arguments) {
    std::filesystem::path outputFile = ScratchFolder("output") / "client.txt";
    std::string program = ClientProgram().string();
    std::vector<std::string> all = {program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ClientRun run;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
        return run;
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
    run.output = ReadText(outputFile);
    std::filesystem::remove_all(outputFile.parent_path());
    return run;
}

} // namespace garrison::testing
