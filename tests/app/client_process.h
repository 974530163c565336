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

// A test suite's packed sample: the sample packed by sample/pack with the built game assembly into a fresh folder
// of the temporary directory, `prefix`-PID. False when packing failed; its log is FOLDER/pack.log.
bool PackSampleForSuite(const std::string& prefix, std::filesystem::path& folder);
// Removes a suite's folder, leaving what cannot be removed.
void RemoveSuiteFolder(const std::filesystem::path& folder);

} // namespace garrison::testing
