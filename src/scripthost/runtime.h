#pragma once
// ScriptRuntime: the embedded IL runtime, started once per process.
//
// Start selects the interpreter, the preemptive thread suspension (the default mode aborted while formatting an
// exception) and the runtime's symbol format, and registers every internal call the contract declares. The
// thread that starts it is the main thread; socket and worker threads attach themselves before they call in.
// The runtime also keeps the contract's bytes, read once, for every script domain it creates.

#include "scripthost/mono_types.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace garrison {

class ContractModel;

class ScriptRuntime {
public:
    // Starts the runtime (later calls do nothing). Throws std::runtime_error when the runtime cannot start.
    static void Start();
    static bool Started();
    static MonoDomain* RootDomain();
    static bool IsMainThread();
    // A full collection of the managed heap; nothing before Start or off the main thread.
    static void CollectGarbage();

    // Makes the calling thread known to the runtime (once; later calls do nothing). It is detached again when
    // it ends. The main thread is attached by Start.
    static void AttachThisThread();

    // Internal calls, by the runtime's name ("Garrison.Interop.Native::Release"): registered at Start, or at
    // once when the runtime runs already. InternalCall registers one from a static initialiser.
    static void AddInternalCall(const char* name, const void* function);
    struct InternalCall {
        InternalCall(const char* name, const void* function) { AddInternalCall(name, function); }
    };

    // The contract every domain loads: by default <program folder>/../managed/Garrison.Contract.dll and its
    // ".mdb" beside it, read at the first domain's creation. Use* replaces them (tools and tests).
    static std::filesystem::path DefaultContractPath();
    static void UseContractFile(const std::filesystem::path& dll);
    static void UseContract(std::vector<uint8_t> dll, std::vector<uint8_t> symbols);
    static std::span<const uint8_t> ContractBytes();   // throws when no contract can be read
    static std::span<const uint8_t> ContractSymbols(); // empty without symbols

    // The version stamp this program's own reflection gives the contract; nullopt when this build has no
    // contract model. The contract DLL must carry this version and a game must have been built against it.
    static std::optional<std::array<uint16_t, 4>> ContractStamp();
    // This program's contract model, built once from its reflection. Throws std::logic_error in a build without one.
    static const ContractModel& Contract();
};

} // namespace garrison
