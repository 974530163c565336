/*
 * Carries calls from the battle to the game assembly by method name. The three sending forms
 * differ only in their argument and type name lists, which must match position by position, and
 * all go through SendOrRun. That looks the facade up afresh on each call, then either invokes one
 * step on it or counts a skip and runs the callback itself. OnFacade and OnGameManager pass longer
 * chains on and answer void when their object is absent.
 */
#include "battle/core/battle_notify.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "scripthost/script_host_manager.h"

#include <array>

namespace garrison {

namespace {

using Action = std::function<void()>;

// Raised by SendOrRun and never reset, so a reader who wants the skips of one battle compares two
// readings.
int skipped = 0;

// The loaded assembly's entry object, or nothing. isLoading guards against the look-up loading the shipped
// assembly as a side effect, and a domain without the class answers void.
Value FacadeObj() {
    if (!ScriptHostManager::isLoading()) return Value();
    return ScriptHostManager::AppFacadeObj();
}

// An empty callback becomes a null that still carries the Action type, so the argument list keeps
// the length its type names call for.
Value ActionValue(Action callback) {
    if (!callback) return Value::Null(TypeOf<Action>());
    return ToValue<Action>(callback);
}

void SendOrRun(std::string_view name, std::shared_ptr<std::vector<Value>> args,
               std::shared_ptr<std::vector<std::string>> types, const Action& callback) {
    Value facade = FacadeObj();
    if (facade.IsNothing()) {
        ++skipped;
        Log::Debug("battle: no game facade, notification {} skipped", name);
        // Runs inside the sender's own call, before Send returns. On the other path the callback
        // is left to the receiver.
        if (callback) callback();
        return;
    }
    auto steps = std::array{InvokeStack{"SendNotification", InvokeType::Method, std::move(args), std::move(types)}};
    ScriptHostManager::Invoke(facade, steps);
}

} // namespace

bool BattleNotify::HasFacade() {
    return !FacadeObj().IsNothing();
}

bool BattleNotify::HasGameManager() {
    return ScriptHostManager::HasGameManager();
}

void BattleNotify::Send(std::string_view name) {
    SendOrRun(name, Params({Value::Text(std::string(name))}), TypeNames({"System.String"}), {});
}

void BattleNotify::Send(std::string_view name, const Value& body, std::function<void()> callback) {
    // Kept in a named local because it is used twice: wrapped as an argument and handed over for
    // the case without a facade.
    Action call = std::move(callback);
    SendOrRun(name, Params({Value::Text(std::string(name)), body, ActionValue(call)}),
              TypeNames({"System.String", "System.Object", "System.Action"}), call);
}

void BattleNotify::SendWithCallback(std::string_view name, std::function<void()> callback) {
    Action call = std::move(callback);
    SendOrRun(name, Params({Value::Text(std::string(name)), ActionValue(call)}),
              TypeNames({"System.String", "System.Action"}), call);
}

Value BattleNotify::OnFacade(std::span<InvokeStack> steps) {
    Value facade = FacadeObj();
    if (facade.IsNothing()) return Value();
    return ScriptHostManager::Invoke(facade, steps);
}

Value BattleNotify::OnGameManager(std::span<InvokeStack> steps) {
    if (!ScriptHostManager::HasGameManager()) return Value();
    return ScriptHostManager::Invoke(ScriptHostManager::GameManagerObj(), steps);
}

void BattleNotify::CallAudioManager(std::string_view method) {
    auto steps = std::array{InvokeStack{"AudioManager", InvokeType::Property, nullptr, nullptr},
                            InvokeStack{std::string(method), InvokeType::Method, nullptr, nullptr}};
    OnGameManager(steps);
}

int BattleNotify::SkippedCount() {
    return skipped;
}

} // namespace garrison
