/*
 * Turns the reflected contract model into C# source and has an external compiler build the DLL
 * from it. RunContract checks the model before it touches the disk, so a member that cannot be
 * bound leaves an earlier contract as it was. RunProgram starts the compiler as a child process
 * and folds its outcome into one number, from which RunContract makes its message and its own exit
 * status.
 */
#include "contract.h"

#include "scripthost/contract/contract_model.h"
#include "scripthost/contract/csharp_writer.h"

#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace garrison::tool {

namespace {

// Writes `text` unless the file already holds it, so that an unchanged contract does not rebuild its users.
bool WriteIfChanged(const std::filesystem::path& path, const std::string& text) {
    {
        // The inner block closes this reader before the same file is opened again and truncated.
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == text) return true;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Without the flush a write that fails late, as on a full disk, would go unnoticed in the
    // destructor.
    return static_cast<bool>(out.flush());
}

} // namespace

int RunProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // The pointers borrow from argv, which outlives the call; posix_spawnp wants them without
    // const and ended by a null.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunContract(const ContractJob& job) {
    const ContractModel model = ContractModel::FromReflection();
    if (!model.Errors().empty()) {
        for (const BindError& e : model.Errors())
            fmt::print(stderr, "contract: {}\n", e.Describe());
        fmt::print(stderr, "contract: {} members cannot be bound; no contract written\n", model.Errors().size());
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(job.out, ec);
    const std::filesystem::path source = job.out / "Garrison.Contract.cs";
    const std::filesystem::path dll = job.out / "Garrison.Contract.dll";
    if (!WriteIfChanged(source, CSharpWriter::Write(model))) {
        fmt::print(stderr, "contract: cannot write {}\n", source.string());
        return 1;
    }
    // Because of -warnaserror a mere warning in one of the extras also ends the step with status
    // 1.
    std::vector<std::string> argv = {job.mcs,        "-target:library",      "-debug",       "-nologo",
                                     "-warnaserror", "-out:" + dll.string(), source.string()};
    for (const auto& extra : job.extras)
        argv.push_back(extra.string());
    const int status = RunProgram(argv);
    if (status != 0) {
        fmt::print(stderr, "contract: {} failed ({})\n", job.mcs,
                   status < 0 ? std::string("could not run it") : "exit " + std::to_string(status));
        return 1;
    }
    fmt::print("contract: {} types, {} slots, version {}\n", model.Types().size(), model.Slots().size(),
               ContractModel::StampText(model.VersionStamp()));
    return 0;
}

} // namespace garrison::tool
