/*
 * Owns the process-wide Mono runtime and the bytes of the contract assembly. Start brings the
 * runtime up once and registers the internal calls queued before it; other threads then join
 * through AttachThisThread. The contract is read from a file on first request, or handed over in
 * memory, and kept in the same RuntimeState. The state's mutex is not recursive, so code holding
 * it must not call another function that locks it.
 */
#include "scripthost/runtime.h"

#include "scripthost/managed_ref.h"

#if __has_include("scripthost/contract/contract_model.h")
#include "scripthost/contract/contract_model.h"
#define GARRISON_HAS_CONTRACT_MODEL 1
#endif

#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/threads.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace garrison {
namespace {

// The root domain's objects (strings made before any child domain exists, say) get a generation that is never
// dropped.
constexpr uint32_t kRootGeneration = 1;

struct RuntimeState {
    std::mutex lock;
    bool started = false;
    MonoDomain* root = nullptr;
    std::thread::id mainThread;
    // Internal calls added before Start, which registers them and empties the list.
    std::vector<std::pair<std::string, const void*>> pendingCalls;
    // Empty means DefaultContractPath.
    std::filesystem::path contractPath;
    bool contractRead = false;
    std::vector<uint8_t> contract, contractSymbols;
};

RuntimeState& State() {
    static RuntimeState state;
    return state;
}

// An absent file and an empty one both give an empty vector. ReadContract refuses that for the
// assembly and accepts it for the symbols.
std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), {}};
}

// A thread other than the main one, attached on first use, detached when it ends.
struct AttachedThread {
    bool attached = false;
    // Runs when the owning thread ends and on that thread, so the current thread is the one to
    // detach.
    ~AttachedThread() {
        if (attached) mono_thread_detach(mono_thread_current());
    }
};

} // namespace

void ScriptRuntime::Start() {
    RuntimeState& s = State();
    std::lock_guard lock(s.lock);
    if (s.started) return;
    // The default hybrid suspension aborted while formatting an exception; preemptive suspension does not.
    setenv("MONO_THREADS_SUSPEND", "preemptive", 1);
    // Selects the interpreter: nothing is compiled to machine code.
    mono_jit_set_aot_mode(MONO_AOT_MODE_LAST);
    // A fatal signal outside managed code goes on to the handler that was there before the runtime (the crash
    // reporter's) instead of the runtime's own crash dump.
    mono_set_signal_chaining(1);
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);
    mono_set_dirs(nullptr, nullptr);
    mono_config_parse(nullptr);
    s.root = mono_jit_init_version("garrison", "v4.0.30319");
    if (s.root == nullptr) throw std::runtime_error("the IL runtime did not start");
    // The starting thread counts as the main one from here on. Initialising the runtime has
    // attached it already, which is why AttachThisThread skips it.
    s.mainThread = std::this_thread::get_id();
    s.started = true;
    ManagedRef::OpenGeneration(s.root, kRootGeneration);
    for (auto& [name, function] : s.pendingCalls)
        mono_add_internal_call(name.c_str(), function);
    s.pendingCalls.clear();
}

bool ScriptRuntime::Started() {
    std::lock_guard lock(State().lock);
    return State().started;
}

// Does nothing on other threads, nor on any thread before Start, since IsMainThread is false until
// then.
void ScriptRuntime::CollectGarbage() {
    if (IsMainThread()) mono_gc_collect(mono_gc_max_generation());
}

MonoDomain* ScriptRuntime::RootDomain() {
    return State().root;
}

bool ScriptRuntime::IsMainThread() {
    RuntimeState& s = State();
    return s.started && std::this_thread::get_id() == s.mainThread;
}

// Once a thread is attached, its own flag ends later calls before the lock is taken. Before Start
// this throws on whichever thread calls it.
void ScriptRuntime::AttachThisThread() {
    if (IsMainThread()) return;
    thread_local AttachedThread thread;
    if (thread.attached) return;
    if (!Started()) throw std::logic_error("the IL runtime has not started");
    mono_thread_attach(State().root);
    thread.attached = true;
}

// The choice is made under the lock Start holds while it empties the queue, so no call can slip in
// between and stay unregistered.
void ScriptRuntime::AddInternalCall(const char* name, const void* function) {
    RuntimeState& s = State();
    std::lock_guard lock(s.lock);
    if (s.started)
        mono_add_internal_call(name, function);
    else
        s.pendingCalls.emplace_back(name, function);
}

// A program at /opt/game/bin/server gives /opt/game/managed/Garrison.Contract.dll. If the link
// cannot be read, the result is relative to the working directory.
std::filesystem::path ScriptRuntime::DefaultContractPath() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return program.parent_path().parent_path() / "managed" / "Garrison.Contract.dll";
}

// Bytes already loaded are forgotten, so the next request reads the new file.
void ScriptRuntime::UseContractFile(const std::filesystem::path& dll) {
    RuntimeState& s = State();
    std::lock_guard lock(s.lock);
    s.contractPath = dll;
    s.contractRead = false;
    s.contract.clear();
    s.contractSymbols.clear();
}

void ScriptRuntime::UseContract(std::vector<uint8_t> dll, std::vector<uint8_t> symbols) {
    RuntimeState& s = State();
    std::lock_guard lock(s.lock);
    s.contract = std::move(dll);
    s.contractSymbols = std::move(symbols);
    // Keeps ReadContract from replacing these bytes with a file's.
    s.contractRead = true;
}

namespace {
// Call with the lock held. The flag is set last, so a failed read is tried again at the next
// request.
void ReadContract(RuntimeState& s) {
    if (s.contractRead) return;
    std::filesystem::path path = s.contractPath.empty() ? ScriptRuntime::DefaultContractPath() : s.contractPath;
    s.contract = ReadAll(path);
    if (s.contract.empty()) throw std::runtime_error("the contract " + path.string() + " cannot be read");
    s.contractSymbols = ReadAll(path.string() + ".mdb");
    s.contractRead = true;
}
} // namespace

// The span views the stored vector, so it ends when UseContract or UseContractFile replaces the
// bytes.
std::span<const uint8_t> ScriptRuntime::ContractBytes() {
    RuntimeState& s = State();
    std::lock_guard lock(s.lock);
    ReadContract(s);
    return s.contract;
}

std::span<const uint8_t> ScriptRuntime::ContractSymbols() {
    RuntimeState& s = State();
    std::lock_guard lock(s.lock);
    ReadContract(s);
    return s.contractSymbols;
}

const ContractModel& ScriptRuntime::Contract() {
#ifdef GARRISON_HAS_CONTRACT_MODEL
    // Built on the first call and kept until the program ends.
    static const ContractModel model = ContractModel::FromReflection();
    return model;
#else
    throw std::logic_error("this program was built without the contract model");
#endif
}

// Without the contract model the stamp is simply absent, whereas Contract throws.
std::optional<std::array<uint16_t, 4>> ScriptRuntime::ContractStamp() {
#ifdef GARRISON_HAS_CONTRACT_MODEL
    return Contract().VersionStamp();
#else
    return std::nullopt;
#endif
}

} // namespace garrison
