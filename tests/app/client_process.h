#pragma once
// Runs the real client program as a child process, the way scripts run it.

#include <filesystem>
#include <string>
#include <vector>

namespace garrison::testing {

struct ClientRun {
    int status = -1;    // the exit status; -1 when the process did not exit normally
    std::string output; // standard output and standard error together
};

// The client beside this test program (both are built into the same bin folder).
std::filesystem::path ClientProgram();
// The tests' data folder for the app (tests/data/app).
std::filesystem::path AppTestData();

ClientRun RunClient(const std::vector<std::string>& arguments);

// A fresh, empty folder for one test's files.
std::filesystem::path ScratchFolder(const std::string& name);

std::string ReadText(const std::filesystem::path& file);

} // namespace garrison::testing
