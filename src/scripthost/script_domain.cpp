#include "scripthost/script_domain.h"

#include "engine/component.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "scripthost/call_registry.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/managed_ref.h"
#include "scripthost/marshal.h"
#include "scripthost/runtime.h"
#include "scripthost/wrapper_cache.h"

#if __has_include("scripthost/contract/contract_model.h")
#include "scripthost/contract/contract_model.h"
#define GARRISON_HAS_CONTRACT_MODEL 1
#endif

#include <fmt/format.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/object.h>
#include <mono/metadata/tokentype.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <strings.h>

namespace garrison {

struct ScriptDomain::Registries {
    CallRegistry calls;
    AdaptorRegistry adaptors;
    DelegateRegistry delegates;
};

namespace {

constexpr const char* kContractName = "Garrison.Contract";
// The first eight bytes of a symbol file in the runtime's own format, little-endian.
constexpr uint64_t kRuntimeSymbolMagic = 0x45e82623fd7fa614ull;

// Every domain of the process by runtime domain and by generation.
struct DomainBook {
    std::mutex lock;
    std::unordered_map<MonoDomain*, ScriptDomain*> byRuntime;
    // Counts the changes of byRuntime, so that a thread can keep its last look-up until the next change.
    std::atomic<uint64_t> runtimeEpoch{0};
    std::unordered_map<uint32_t, std::weak_ptr<ScriptDomain>> byGeneration;
    uint32_t lastGeneration = 1; // 1 is the root domain's
};

DomainBook& Book() {
    static DomainBook book;
    return book;
}

// Main thread only.
ScriptDomain* gCurrent = nullptr;
// Frames of any domain on the main thread's stack.
int gMainDepth = 0;

std::string StampText(const std::array<uint16_t, 4>& v) {
    return fmt::format("{}.{}.{}.{}", v[0], v[1], v[2], v[3]);
}

std::array<uint16_t, 4> VersionOf(MonoAssemblyName* name) {
    std::array<uint16_t, 4> v{};
    v[0] = mono_assembly_name_get_version(name, &v[1], &v[2], &v[3]);
    return v;
}

bool InRuntimeSymbolFormat(std::span<const uint8_t> symbols) {
    if (symbols.size() < sizeof(uint64_t)) return false;
    uint64_t magic = 0;
    for (size_t i = 0; i < sizeof magic; ++i)
        magic |= static_cast<uint64_t>(symbols[i]) << (8 * i);
    return magic == kRuntimeSymbolMagic;
}

// A symbol file names the build it belongs to: after the magic and two 32-bit version numbers comes the
// assembly's module id, which the image gives as text in the runtime's own spelling.
constexpr size_t kSymbolBuildIdOffset = 16;

bool SymbolsOfThisBuild(std::span<const uint8_t> symbols, MonoImage* image) {
    if (symbols.size() < kSymbolBuildIdOffset + 16) return false;
    const uint8_t* g = symbols.data() + kSymbolBuildIdOffset;
    std::string id = fmt::format(
        "{:02X}{:02X}{:02X}{:02X}-{:02X}{:02X}-{:02X}{:02X}-{:02X}{:02X}-{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}", g[3],
        g[2], g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
    const char* own = mono_image_get_guid(image);
    return own != nullptr && strcasecmp(own, id.c_str()) == 0;
}

} // namespace

ScriptDomain::ScriptDomain() = default;

std::shared_ptr<ScriptDomain> ScriptDomain::Create() {
    ScriptRuntime::Start();
    if (!ScriptRuntime::IsMainThread()) throw std::logic_error("script domains are created on the main thread");
    std::span<const uint8_t> contract = ScriptRuntime::ContractBytes();
    std::span<const uint8_t> contractSymbols = ScriptRuntime::ContractSymbols();

    std::shared_ptr<ScriptDomain> domain(new ScriptDomain());
    DomainBook& book = Book();
    {
        std::lock_guard lock(book.lock);
        domain->generation_ = ++book.lastGeneration;
    }
    std::string name = fmt::format("script {}", domain->generation_);
    domain->domain_ = mono_domain_create_appdomain(name.data(), nullptr);
    if (domain->domain_ == nullptr) throw std::runtime_error("the runtime refused a new domain");
    ManagedRef::OpenGeneration(domain->domain_, domain->generation_);
    {
        std::lock_guard lock(book.lock);
        book.byRuntime[domain->domain_] = domain.get();
        book.runtimeEpoch.fetch_add(1, std::memory_order_release);
        book.byGeneration[domain->generation_] = domain;
    }
    domain->wrappers_ = std::make_unique<WrapperCache>(*domain);
    domain->registries_ = std::make_unique<Registries>();

    MonoDomain* previous = mono_domain_get();
    mono_domain_set(domain->domain_, false);
    try {
        MonoImage* image = nullptr;
        MonoAssembly* assembly = domain->LoadFromBytes(contract, contractSymbols, "Garrison.Contract.dll", &image);
        domain->contractImage_ = image;
        MonoAssemblyName* assemblyName = mono_assembly_get_name(assembly);
        if (std::strcmp(mono_assembly_name_get_name(assemblyName), kContractName) != 0)
            throw AssemblyRefused(fmt::format("Garrison.Contract.dll is not the contract (its assembly is {})",
                                              mono_assembly_name_get_name(assemblyName)));
        domain->contractVersion_ = VersionOf(assemblyName);
        domain->CheckContractVersion();
        domain->ListTypes(image);
        domain->engineObject_ = domain->NativeType(ClassType<Object>());
        domain->behaviour_ = domain->NativeType(ClassType<Behaviour>());
        domain->wrappers_->FindCellBases();
    } catch (...) {
        if (previous != nullptr && mono_domain_get() == domain->domain_) mono_domain_set(previous, false);
        domain->Drop();
        throw;
    }
    // Code of another domain running on this stack goes on in its own domain; calls into the new one switch.
    if (gMainDepth > 0 && previous != nullptr) mono_domain_set(previous, false);
    gCurrent = domain.get();
    return domain;
}

ScriptDomain* ScriptDomain::Current() {
    return ScriptRuntime::IsMainThread() ? gCurrent : nullptr;
}

std::shared_ptr<ScriptDomain> ScriptDomain::Find(uint32_t generation) {
    DomainBook& book = Book();
    std::lock_guard lock(book.lock);
    auto found = book.byGeneration.find(generation);
    if (found == book.byGeneration.end()) return nullptr;
    std::shared_ptr<ScriptDomain> domain = found->second.lock();
    return domain && !domain->IsDropped() ? domain : nullptr;
}

ScriptDomain* ScriptDomain::Of(MonoDomain* runtimeDomain) {
    if (runtimeDomain == nullptr) return nullptr;
    if (ScriptRuntime::IsMainThread() && gCurrent && gCurrent->domain_ == runtimeDomain) return gCurrent;
    // Socket and worker threads ask for the same domain call after call: each keeps its last answer until the
    // book changes.
    struct Seen {
        uint64_t epoch = 0;
        MonoDomain* runtime = nullptr;
        ScriptDomain* domain = nullptr;
    };
    thread_local Seen seen;
    DomainBook& book = Book();
    if (seen.runtime == runtimeDomain && seen.epoch == book.runtimeEpoch.load(std::memory_order_acquire))
        return seen.domain;
    std::lock_guard lock(book.lock);
    auto found = book.byRuntime.find(runtimeDomain);
    ScriptDomain* domain = found == book.byRuntime.end() ? nullptr : found->second;
    seen = {book.runtimeEpoch.load(std::memory_order_relaxed), runtimeDomain, domain};
    return domain;
}

ScriptDomain* ScriptDomain::Calling() {
    ScriptDomain* domain = Of(mono_domain_get());
    return domain && !domain->IsDropped() ? domain : nullptr;
}

ScriptDomain::~ScriptDomain() {
    Drop();
    if (!unloaded_ && domain_ != nullptr) Unload();
    wrappers_.reset();
    DomainBook& book = Book();
    std::lock_guard lock(book.lock);
    book.byGeneration.erase(generation_);
}

MonoAssembly* ScriptDomain::LoadFromBytes(std::span<const uint8_t> dll, std::span<const uint8_t> symbols,
                                          std::string_view fileName, MonoImage** loaded) {
    std::string file(fileName);
    if (dll.empty()) throw AssemblyRefused(file + " is not an assembly (it is empty)");
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    // The image copies the bytes; our reference to it is closed once the assembly holds its own, or every
    // reload would keep a copy of the bytes for good. The runtime shares an image, and its assembly, with every
    // domain that opens one of the same name, and frees it with the first of them to unload: so each domain
    // names its images apart.
    std::string imageName = fmt::format("domain {}/{}", generation_, file);
    MonoImage* image =
        mono_image_open_from_data_with_name(reinterpret_cast<char*>(const_cast<uint8_t*>(dll.data())),
                                            static_cast<uint32_t>(dll.size()), true, &status, false, imageName.c_str());
    if (image == nullptr)
        throw AssemblyRefused(fmt::format("{} is not an assembly ({})", file, mono_image_strerror(status)));
    try {
        if (image != contractImage_ && contractImage_ != nullptr) CheckGameReference(image);
    } catch (...) {
        mono_image_close(image);
        throw;
    }
    if (!symbols.empty()) {
        if (!InRuntimeSymbolFormat(symbols))
            Log::Warning("symbols for {} ignored: not in the runtime's symbol format", mono_image_get_name(image));
        else if (!SymbolsOfThisBuild(symbols, image))
            Log::Warning("symbols for {} ignored: they belong to another build of it", mono_image_get_name(image));
        else
            mono_debug_open_image_from_memory(image, symbols.data(), static_cast<int>(symbols.size()));
    }
    MonoAssembly* assembly = mono_assembly_load_from_full(image, imageName.c_str(), &status, false);
    mono_image_close(image);
    if (assembly == nullptr)
        throw AssemblyRefused(fmt::format("{} could not be loaded ({})", file, mono_image_strerror(status)));
    *loaded = mono_assembly_get_image(assembly);
    return assembly;
}

void ScriptDomain::CheckContractVersion() {
    std::optional<std::array<uint16_t, 4>> stamp = ScriptRuntime::ContractStamp();
    if (stamp && *stamp != contractVersion_)
        throw AssemblyRefused(fmt::format("Garrison.Contract.dll is stale: built for {}, this client has {}; rebuild",
                                          StampText(contractVersion_), StampText(*stamp)));
}

void ScriptDomain::CheckGameReference(MonoImage* image) {
    // The runtime binds references by name alone, whatever their version: this check is the only guard against
    // a game built for another contract. The name's strings belong to the image, so the one scratch name is
    // reused and never freed.
    static MonoAssemblyName* reference = mono_assembly_name_new("reference");
    int rows = mono_image_get_table_rows(image, MONO_TABLE_ASSEMBLYREF);
    for (int i = 0; i < rows; ++i) {
        mono_assembly_get_assemblyref(image, i, reference);
        if (std::strcmp(mono_assembly_name_get_name(reference), kContractName) != 0) continue;
        std::array<uint16_t, 4> version = VersionOf(reference);
        if (version != contractVersion_)
            throw AssemblyRefused(fmt::format("{} was built for contract {}; this client's contract is {}",
                                              mono_image_get_name(image), StampText(version),
                                              StampText(contractVersion_)));
    }
}

void ScriptDomain::LoadGame(std::span<const uint8_t> dll, std::span<const uint8_t> symbols, std::string_view fileName) {
    if (dropped_) throw DomainDropped("the script domain was dropped");
    if (HasGame()) throw std::logic_error("the script domain holds a game assembly already");
    MonoDomain* previous = mono_domain_get();
    if (previous != domain_) mono_domain_set(domain_, false);
    try {
        MonoImage* image = nullptr;
        LoadFromBytes(dll, symbols, fileName, &image);
        gameImage_ = image;
        ListTypes(image);
    } catch (...) {
        if (previous != domain_ && previous != nullptr) mono_domain_set(previous, false);
        throw;
    }
    if (previous != domain_ && previous != nullptr) mono_domain_set(previous, false);
}

void ScriptDomain::ListTypes(MonoImage* image) {
    int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    // Row 1 is the module's own pseudo-class.
    for (int row = 2; row <= rows; ++row) {
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | static_cast<uint32_t>(row));
        if (klass == nullptr) continue;
        HotType& type = TypeOf(klass);
        listed_.push_back(&type);
        byName_.emplace(type.FullName(), &type);
    }
}

void ScriptDomain::RefuseWhenDropped() const {
    if (dropped_) throw DomainDropped("the script domain was dropped");
}

HotType* ScriptDomain::FindType(std::string_view fullName) {
    RefuseWhenDropped();
    std::lock_guard lock(typesLock_);
    auto found = byName_.find(std::string(fullName));
    if (found != byName_.end()) return found->second;
    if (fullName.find('/') == std::string_view::npos) return nullptr;
    std::string nested(fullName);
    std::replace(nested.begin(), nested.end(), '/', '+');
    found = byName_.find(nested);
    return found == byName_.end() ? nullptr : found->second;
}

HotType& ScriptDomain::TypeOf(MonoClass* klass) {
    RefuseWhenDropped();
    std::lock_guard lock(typesLock_);
    std::unique_ptr<HotType>& type = types_[klass];
    if (!type) type = std::make_unique<HotType>(*this, klass);
    return *type;
}

HotType* ScriptDomain::RuntimeType(std::string_view fullName) {
    RefuseWhenDropped();
    size_t dot = fullName.rfind('.');
    std::string nameSpace(dot == std::string_view::npos ? std::string_view{} : fullName.substr(0, dot));
    std::string name(dot == std::string_view::npos ? fullName : fullName.substr(dot + 1));
    MonoClass* klass = mono_class_from_name(mono_get_corlib(), nameSpace.c_str(), name.c_str());
    return klass ? &TypeOf(klass) : nullptr;
}

HotType* ScriptDomain::NativeType(const TypeInfo& type) {
    RefuseWhenDropped();
    std::string name;
#ifdef GARRISON_HAS_CONTRACT_MODEL
    // The runtime writes a nested class as Outer+Inner.
    const ContractModel& model = ScriptRuntime::Contract();
    if (const ContractType* t = model.TypeOf(type); t && t->genericArgument) return GenericNativeType(*t);
    for (const ContractType* t = model.TypeOf(type); t; t = t->outer ? model.TypeOf(*t->outer) : nullptr) {
        if (!t->outer) {
            name = (t->nameSpace.empty() ? t->name : t->nameSpace + "." + t->name) + (name.empty() ? "" : "+" + name);
        } else {
            name = t->name + (name.empty() ? "" : "+" + name);
        }
    }
    if (!name.empty()) {
        HotType* found = FindType(name);
        if (found && found->IsNative()) return found;
    }
#endif
    // Without the model: the full name, then each dot from the right read as a nesting.
    name = type.FullName();
    for (;;) {
        HotType* found = FindType(name);
        if (found && found->IsNative()) return found;
        size_t dot = name.rfind('.');
        if (dot == std::string::npos) return nullptr;
        name[dot] = '+';
    }
}

#ifdef GARRISON_HAS_CONTRACT_MODEL
// The runtime lists only the family's open class ("FSMStateManager`1"); a wrapper made of that class is no
// instance of FSMStateManager<BattleSceneControl> and fails every cast, so the family is bound to the argument.
HotType* ScriptDomain::GenericNativeType(const ContractType& type) {
    std::lock_guard lock(typesLock_);
    if (auto known = genericNatives_.find(type.type); known != genericNatives_.end()) return known->second;
    std::string family = type.nameSpace.empty() ? type.genericBase : type.nameSpace + "." + type.genericBase;
    HotType* definition = FindType(family + "`1");
    MonoClass* argument = nullptr;
    if (HotType* native = NativeType(*type.genericArgument)) argument = native->Class();
    if (argument == nullptr) argument = ManagedClassOf(*type.genericArgument); // a primitive or a text
    MonoClass* bound = definition && argument ? InstantiateGeneric(definition->Class(), {&argument, 1}) : nullptr;
    HotType* made = bound ? &TypeOf(bound) : nullptr;
    genericNatives_.emplace(type.type, made);
    return made;
}
#else
HotType* ScriptDomain::GenericNativeType(const ContractType&) {
    return nullptr;
}
#endif

const ContractModel& ScriptDomain::Contract() const {
    return ScriptRuntime::Contract();
}

CallRegistry& ScriptDomain::Calls() {
    return registries_->calls;
}
AdaptorRegistry& ScriptDomain::Adaptors() {
    return registries_->adaptors;
}
DelegateRegistry& ScriptDomain::Delegates() {
    return registries_->delegates;
}

namespace {
// The domains whose shared lock this thread holds: a nested call (a managed call that calls back into native
// code that calls in again) must not take it a second time while an unload waits for it.
thread_local std::vector<const ScriptDomain*> tLocked;
} // namespace

template <class Call>
MonoObject* ScriptDomain::Enter(Call&& call) {
    if (dropped_) throw DomainDropped("the script domain was dropped");
    const bool main = ScriptRuntime::IsMainThread();
    // The domain outlives this call even if its last owner lets go inside it.
    std::shared_ptr<ScriptDomain> keep = shared_from_this();
    std::shared_lock<std::shared_mutex> shared;
    bool locked = false;
    if (!main && std::find(tLocked.begin(), tLocked.end(), this) == tLocked.end()) {
        ScriptRuntime::AttachThisThread();
        shared = std::shared_lock(callLock_);
        if (dropped_) throw DomainDropped("the script domain was dropped");
        tLocked.push_back(this);
        locked = true;
    }
    MonoDomain* previous = mono_domain_get();
    if (previous != domain_) mono_domain_set(domain_, false);
    if (main) {
        ++depth_;
        ++gMainDepth;
    }
    MonoObject* raised = nullptr;
    MonoObject* result = call(&raised);
    std::optional<ManagedError> error;
    if (raised != nullptr) error.emplace(raised); // read while its domain is still current
    if (main) {
        --depth_;
        --gMainDepth;
    }
    if (previous != domain_ && previous != nullptr) mono_domain_set(previous, false);
    if (locked) tLocked.pop_back();
    if (main && depth_ == 0 && unloadPending_) Unload();
    if (error) throw *error;
    // A domain that unloaded as its call returned took the result with it.
    return unloaded_ ? nullptr : result;
}

MonoObject* ScriptDomain::Invoke(MonoMethod* method, MonoObject* self, void** args) {
    return Enter([&](MonoObject** raised) { return mono_runtime_invoke(method, self, args, raised); });
}

MonoObject* ScriptDomain::InvokeArray(MonoMethod* method, MonoObject* self, MonoArray* args) {
    return Enter([&](MonoObject** raised) { return mono_runtime_invoke_array(method, self, args, raised); });
}

void ScriptDomain::Drop() {
    if (dropped_) return;
    if (ScriptRuntime::Started() && !ScriptRuntime::IsMainThread())
        Log::Error("script domain {} dropped off the main thread", generation_);
    dropped_ = true;
    if (gCurrent == this) gCurrent = nullptr;
    ManagedRef::CloseGeneration(generation_);
    if (wrappers_) wrappers_->CloseHandles();
    if (depth_ == 0)
        Unload();
    else
        unloadPending_ = true;
}

void ScriptDomain::Unload() {
    unloadPending_ = false;
    if (unloaded_ || domain_ == nullptr) return;
    {
        // Waits for calls of other threads to end; those that come later find the domain dropped.
        std::unique_lock exclusive(callLock_);
        if (mono_domain_get() == domain_)
            mono_domain_set(gCurrent ? gCurrent->domain_ : ScriptRuntime::RootDomain(), false);
        MonoObject* raised = nullptr;
        // Runs the finalizers of the domain's objects; the wrappers among them hand their cells back.
        mono_domain_try_unload(domain_, &raised);
        if (raised != nullptr) Log::Error("script domain {} did not unload cleanly", generation_);
        unloaded_ = true;
    }
    WrapperCache::DrainReleased();
    if (wrappers_) wrappers_->FreeAll();
    DomainBook& book = Book();
    std::lock_guard lock(book.lock);
    auto found = book.byRuntime.find(domain_);
    if (found != book.byRuntime.end() && found->second == this) {
        book.byRuntime.erase(found);
        book.runtimeEpoch.fetch_add(1, std::memory_order_release);
    }
}

} // namespace garrison
