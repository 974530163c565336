#pragma once
// The contract step: writes the managed contract of the registered reflection and compiles it.
//
//     garrison-tool contract --out DIR [--extras FILE.cs ...] [--mcs PATH]
//
// writes DIR/Garrison.Contract.cs and runs the C# compiler on it and the hand-written files (an argument
// vector, no shell) into DIR/Garrison.Contract.dll with its symbols (DIR/Garrison.Contract.dll.mdb). A member
// that cannot be bound is reported by name ("contract: cannot bind Tower.Aim: parameter 1 has type
// Handle<Widget>, which is not reflected") and no contract is written.

#include <filesystem>
#include <string>
#include <vector>

namespace garrison::tool {

struct ContractJob {
    std::filesystem::path out;
    std::vector<std::filesystem::path> extras; // the hand-written C# compiled into the contract
    std::string mcs = "mcs";
};

// The process exit status: 0; 1 when a file cannot be written or the compiler fails; 2 when a member cannot
// be bound.
int RunContract(const ContractJob& job);

// Runs a program with the given arguments (looked up on PATH, no shell) and waits; its exit status, or -1 when
// it could not be started or did not exit normally.
int RunProgram(const std::vector<std::string>& argv);

} // namespace garrison::tool
