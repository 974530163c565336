#pragma once
// ScriptDomain: one child domain of the runtime, holding the contract and at most one game assembly.
//
// Bytes are loaded from memory; every image opened from bytes is closed again right after its assembly has
// been loaded (otherwise every reload keeps the bytes). Refused are: bytes that are no assembly, a contract
// whose version is not the stamp of this program's reflection, and a game built against another contract.
//
// Dropping a domain makes every ManagedRef, wrapper cell and callable of its generation inert at once and
// unloads it, which resets the game's statics. A domain cannot be unloaded while one of its frames is on the
// main thread's stack, so a drop from inside one of its own calls waits until the outermost call returns; a
// domain created meanwhile becomes current at once. Worker threads call in under a shared lock, which the
// unload takes exclusively.

#include "scripthost/mono_types.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace garrison {

struct TypeInfo;
class ContractModel;
struct ContractType;
class CallRegistry;
class AdaptorRegistry;
class DelegateRegistry;
class HotType;
class WrapperCache;

// Thrown when bytes are refused: not an assembly, built for another contract, the contract itself stale.
class AssemblyRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown when native code calls into a domain that has been dropped.
class DomainDropped : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class ScriptDomain : public std::enable_shared_from_this<ScriptDomain> {
public:
    // A new child domain with the contract loaded; it becomes the current domain. Starts the runtime when it
    // has not started. Throws AssemblyRefused when the contract is refused.
    static std::shared_ptr<ScriptDomain> Create();
    // The domain native calls go to; null when none.
    static ScriptDomain* Current();
    // The live domain of a generation, for callers that may outlive it (callbacks, worker threads).
    static std::shared_ptr<ScriptDomain> Find(uint32_t generation);
    // The domain whose runtime domain is current on this thread (the caller of an internal call); null when
    // it is none of ours or has been dropped.
    static ScriptDomain* Calling();
    static ScriptDomain* Of(MonoDomain* domain);

    ~ScriptDomain(); // drops
    ScriptDomain(const ScriptDomain&) = delete;
    ScriptDomain& operator=(const ScriptDomain&) = delete;

    uint32_t Generation() const { return generation_; }
    MonoDomain* RuntimeDomain() const { return domain_; }
    MonoImage* ContractImage() const { return contractImage_; }
    MonoImage* GameImage() const { return gameImage_; }

    // Loads the game assembly. Symbols in a format the runtime cannot read are ignored with a warning. `fileName`
    // names the bytes in errors. Throws AssemblyRefused; a second game is a std::logic_error.
    void LoadGame(std::span<const uint8_t> dll, std::span<const uint8_t> symbols,
                  std::string_view fileName = "DLL/HotFix_Project.dll");
    bool HasGame() const { return gameImage_ != nullptr; }

    // The loaded-type map: every class of the game assembly and of the contract, by full name ("Outer+Inner"
    // and "Outer/Inner" both accepted for nested types). Null when absent. The type views live as long as the
    // domain object, but once it is dropped its classes are gone: the look-ups below throw DomainDropped, and
    // so do the views' own look-ups and object makers.
    HotType* FindType(std::string_view fullName);
    // Every type of the map, contract first, each assembly in its own order.
    std::span<HotType* const> Types() const { return listed_; }
    // The view of any class of this domain, the runtime library's and generic instances included.
    HotType& TypeOf(MonoClass* klass);
    // A class of the runtime's own library by full name ("System.String"); null when absent.
    HotType* RuntimeType(std::string_view fullName);
    // The contract class of a reflected type; null when the contract has none.
    HotType* NativeType(const TypeInfo& type);
    // The contract class standing for the engine-object base (what every wrapper derives from); may be null.
    HotType* EngineObjectType() { return engineObject_; }
    // The contract class a hot behaviour derives from; may be null.
    HotType* BehaviourType() { return behaviour_; }

    // This program's contract model (the same for every domain).
    const ContractModel& Contract() const;

    // Calls into managed code in this domain. A managed exception comes back as ManagedError, thrown after the
    // managed frames have unwound. On the main thread the call counts towards the depth that defers a drop; on
    // another thread (attached as needed) it holds the shared lock. Throws DomainDropped once dropped. A call
    // during which the domain was dropped answers null: the domain unloaded as the call returned, and its
    // result with it.
    MonoObject* Invoke(MonoMethod* method, MonoObject* self, void** args);
    MonoObject* InvokeArray(MonoMethod* method, MonoObject* self, MonoArray* args);
    // Frames of this domain on the main thread's stack.
    int Depth() const { return depth_; }

    CallRegistry& Calls();
    AdaptorRegistry& Adaptors();
    DelegateRegistry& Delegates();
    WrapperCache& Wrappers() { return *wrappers_; }

    // Makes everything of this generation inert and unloads now, or at the end of the outermost call when one
    // of its frames runs. Idempotent. Main thread only.
    void Drop();
    bool IsDropped() const { return dropped_; }
    // The runtime domain has been unloaded.
    bool IsUnloaded() const { return unloaded_; }

private:
    ScriptDomain();
    struct Registries;
    template <class Call>
    MonoObject* Enter(Call&& call);
    MonoAssembly* LoadFromBytes(std::span<const uint8_t> dll, std::span<const uint8_t> symbols,
                                std::string_view fileName, MonoImage** image);
    void CheckContractVersion();
    void CheckGameReference(MonoImage* image);
    void ListTypes(MonoImage* image);
    // The contract class of one instantiation of a generic family, made on first use and kept.
    HotType* GenericNativeType(const ContractType& type);
    void Unload();
    void RefuseWhenDropped() const;

    MonoDomain* domain_ = nullptr;
    uint32_t generation_ = 0;
    MonoImage* contractImage_ = nullptr;
    MonoImage* gameImage_ = nullptr;
    std::array<uint16_t, 4> contractVersion_{};
    int depth_ = 0;
    std::atomic<bool> dropped_{false}; // read by other threads
    std::atomic<bool> unloaded_{false};
    bool unloadPending_ = false;
    std::shared_mutex callLock_;
    std::unordered_map<MonoClass*, std::unique_ptr<HotType>> types_;
    std::unordered_map<std::string, HotType*> byName_;
    std::unordered_map<const TypeInfo*, HotType*> genericNatives_;
    std::vector<HotType*> listed_;
    HotType* engineObject_ = nullptr;
    HotType* behaviour_ = nullptr;
    std::unique_ptr<Registries> registries_;
    std::unique_ptr<WrapperCache> wrappers_;
    std::recursive_mutex typesLock_;
};

} // namespace garrison
