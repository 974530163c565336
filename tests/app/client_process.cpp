/*
 * Starts the built client as a child process and manages the temporary folders around it.
 * RunClient sends the child's output to a scratch file, waits for its exit, then reads the file
 * back. The suite helpers pack one sample for all tests of a suite.
 */
#include "client_process.h"

#include "sample_servers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace garrison::testing {

std::filesystem::path ClientProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "garrison";
}

std::filesystem::path AppTestData() {
    // Without the variable the path is relative, so the tests must then run from the folder that
    // holds tests/data.
    const char* data = std::getenv("GARRISON_TEST_DATA");
    return std::filesystem::path(data != nullptr ? data : "tests/data") / "app";
}

std::filesystem::path ScratchFolder(const std::string& name) {
    // The process id keeps test programs running at once apart; within one process, reusing a name
    // wipes the earlier folder.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("garrison-app-test-" + std::to_string(getpid())) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

bool PackSampleForSuite(const std::string& prefix, std::filesystem::path& folder) {
    // Set before packing, so the caller can read the log and remove the folder even after a
    // failure.
    folder = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return PackSample(
        {GARRISON_TOOL, GARRISON_SAMPLE_PACK, std::filesystem::path(GARRISON_DEMO_GAME).parent_path().string(), ""},
        folder);
}

void RemoveSuiteFolder(const std::filesystem::path& folder) {
    // With an error code, file-system errors do not throw during tear-down.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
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
    pid_t pid = Spawn(all, outputFile);
    ClientRun run;
    if (pid < 0) {
        // Not fatal: the calling test goes on with status -1 and empty output.
        ADD_FAILURE() << "cannot start " << program;
        return run;
    }
    run.status = ExitStatusOf(pid);
    run.output = ReadText(outputFile);
    std::filesystem::remove_all(outputFile.parent_path());
    return run;
}

} // namespace garrison::testing
