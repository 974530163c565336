#include "scripthost/bindings/script_host_launch.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "scripthost/adaptors.h"
#include "scripthost/bindings/redirection_tables.h"
#include "scripthost/contract/contract_model.h"
#include "scripthost/extensible_message_adapter.h"
#include "scripthost/hot_type.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"
#include "scripthost/script_host_manager.h"

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace garrison {

namespace {

// The start-up objects the behaviour rows' handlers are bound to, one per live domain. A drop does not tell
// us, so entries of domains that are gone are let go at the next start-up.
struct Kept {
    uint32_t generation;
    std::unique_ptr<ScriptHostLaunch> launch;
};
std::vector<Kept>& KeptLaunches() {
    static std::vector<Kept> kept;
    return kept;
}

} // namespace

void ScriptHostLaunch::Install() {
    ScriptHostManager::SetStartupRegistrations(
        [](ScriptDomain& domain) { ScriptHostLaunch(domain).InitializeScriptHost(); });
}

void ScriptHostLaunch::InitializeScriptHost() {
    BindingAdaptor();
    SetupCLRRedirection();
    RegisterGeneratedBindings();
    RegisterJsonRedirections();
    RegisterDelegateConvertors();
    RegisterDelegate();
}

void ScriptHostLaunch::BindingAdaptor() {
    AdaptorRegistry& adaptors = appdomain->Adaptors();
    adaptors.Register(RegistrationOf<RoutineAdapter>());
    adaptors.Register(RegistrationOf<Image_IComparerAdapter>());
    adaptors.Register(RegistrationOf<ExtensibleMessageAdapter>());
    adaptors.Register(RegistrationOf<BehaviourAdapter>());
    adaptors.Register(RegistrationOf<IHotBattleSceneAdapter>());
}

ScriptHostLaunch* ScriptHostLaunch::Keeper() {
    std::vector<Kept>& kept = KeptLaunches();
    std::erase_if(kept, [](const Kept& k) { return ScriptDomain::Find(k.generation) == nullptr; });
    for (Kept& k : kept)
        if (k.generation == appdomain->Generation() && k.launch->appdomain == appdomain) return k.launch.get();
    kept.push_back({appdomain->Generation(), std::make_unique<ScriptHostLaunch>(*appdomain)});
    return kept.back().launch.get();
}

const RedirectHandler& ScriptHostLaunch::StaticHandler(int row) {
    const RedirectRow& r = RedirectionRow(row);
    if (r.boundToLaunch || r.body == nullptr)
        throw std::invalid_argument("redirection row " + std::to_string(row) + " has no static handler");
    // Filled without locking: start-ups run on the main thread, one at a time.
    static std::array<std::unique_ptr<RedirectHandler>, kFirstRuntimeServedRow> cache;
    std::unique_ptr<RedirectHandler>& handler = cache[static_cast<size_t>(row)];
    if (!handler) handler = std::make_unique<RedirectHandler>(RedirectHandler{r.body, nullptr});
    return *handler;
}

void ScriptHostLaunch::SetupCLRRedirection() {
    CallRegistry& calls = appdomain->Calls();
    redirected_.clear();
    problems_.clear();

    RedirectionSelection selection = SelectRedirections(appdomain->Contract());
    problems_ = std::move(selection.problems);
    ScriptHostLaunch* keeper = nullptr;
    for (const SelectedRedirection& s : selection.selected) {
        const RedirectRow& row = *s.row;
        RedirectHandler handler;
        if (row.boundToLaunch) {
            if (keeper == nullptr) keeper = Keeper();
            handler = {row.body, keeper};
        } else {
            handler = StaticHandler(row.row);
        }
        redirected_.push_back({row.row, s.slot->id, calls.Register(s.slot->id, handler)});
    }

    // Rows 98-104: the runtime's own library runs these itself; each must exist there.
    for (int number = kFirstRuntimeServedRow; number <= kLastRuntimeServedRow; ++number) {
        const RedirectRow& row = RedirectionRow(number);
        const char* className = RedirectClassName(row.owner);
        HotType* owner = appdomain->RuntimeType(className);
        HotMethod* method = nullptr;
        std::string what = std::string(className) + "::" + row.operation;
        if (owner != nullptr && row.rule.lookup == Lookup::NameAlone) {
            method = owner->FindMethod(row.operation, -1);
        } else if (owner != nullptr) {
            std::vector<HotType*> params;
            for (const char* p : row.rule.exactParams)
                params.push_back(appdomain->RuntimeType(p));
            if (std::find(params.begin(), params.end(), nullptr) == params.end())
                method = owner->FindMethod(row.operation, params);
            what += row.rule.Describe();
        }
        if (method == nullptr) {
            problems_.push_back("row " + std::to_string(number) + ": the runtime's library has no " + what);
            continue;
        }
        calls.MarkServedByRuntime(number, what);
    }
    for (const std::string& problem : problems_)
        Log::Error("script host start-up: {}", problem);
}

const TypeInfo& ScriptHostLaunch::hotObjectType() {
    static const TypeInfo& type = HotObjectType();
    return type;
}

const TypeInfo& ScriptHostLaunch::sceneObjectType() {
    static const TypeInfo& type = ClassType<SceneObject>();
    return type;
}

} // namespace garrison
