/*
 * Holds the two directions of native traffic over one shared state. Outgoing calls pass Callee,
 * which picks the installed side or logs why there is none; static calls then go through Static,
 * which adds the activity, and Typed, which checks the kind of the answer. Incoming messages wait
 * in a queue under a mutex until the Input hook delivers them.
 */
#include "engine/platform/native_side.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/scene_object.h"
#include "engine/value.h"

#include <deque>
#include <mutex>
#include <optional>

namespace garrison {

namespace {

struct Message {
    std::string objectName;
    std::string method;
    std::string payload;
};

// queueMutex covers only the queue. The side is read and replaced without it, so installing and
// calling belong on the main thread.
struct State {
    std::shared_ptr<NativeSide> side;
    std::mutex queueMutex;
    std::deque<Message> queue;
};

// Built on first use and never deleted, so static initializers can reach it in whatever order they
// run, and a late sender still finds a live mutex.
State& S() {
    static State* state = new State();
    return *state;
}

[[maybe_unused]] const bool kDeliveryHook =
    (Engine::AddHook(FramePhase::Input, [] { NativeBridge::DeliverMessages(); }), true);

const char* Arguments(size_t count) {
    return count == 1 ? "argument" : "arguments";
}

// The side that takes a call now, or null when the call is skipped or unanswered (logged here).
NativeSide* Callee(std::string_view what, std::string_view method, size_t argumentCount) {
    // The platform test comes first: off Android a call is skipped even when a side is installed.
    if (Application::platform() != RuntimePlatform::Android) {
        Log::Debug("native side: {}.{} skipped, not on Android", what, method);
        return nullptr;
    }
    if (!S().side) {
        Log::Warning("native side: no answer to {}.{} ({} {}), nothing is installed", what, method, argumentCount,
                     Arguments(argumentCount));
        return nullptr;
    }
    // Borrowed pointer: the state keeps the ownership, so use it for the one call and do not store
    // it.
    return S().side.get();
}

// The static call with the activity first; nothing when it was skipped or unanswered.
std::optional<NativeValue> Static(std::string_view className, std::string_view method,
                                  std::initializer_list<NativeValue> arguments) {
    // The added 1 counts the activity, so a call with two arguments is logged with 3.
    NativeSide* side = Callee(className, method, arguments.size() + 1);
    if (side == nullptr) return std::nullopt;
    std::vector<NativeValue> all;
    all.reserve(arguments.size() + 1);
    all.emplace_back(HostActivity{});
    all.insert(all.end(), arguments.begin(), arguments.end());
    return side->CallStatic(className, method, all);
}

// A skipped or unanswered call answers the default; an installed side must answer the kind asked for.
template <class T>
T Typed(const std::optional<NativeValue>& answer, std::string_view className, std::string_view method,
        const char* kind) {
    if (!answer) return T{};
    // The kind must match exactly, with no conversion: a bool answering CallStaticLong throws, and
    // so does a std::monostate from a side that returned nothing.
    if (const T* value = std::get_if<T>(&*answer)) return *value;
    throw NativeCallError("native side: " + std::string(className) + "." + std::string(method) + " did not answer " +
                          kind);
}

} // namespace

void NativeBridge::Install(std::shared_ptr<NativeSide> side) {
    S().side = std::move(side);
}

bool NativeBridge::IsInstalled() {
    return S().side != nullptr;
}

void NativeBridge::CallActivity(std::string_view method, std::initializer_list<std::string> arguments) {
    // The explicit span selects the other overload; passing the list on would call this one again.
    CallActivity(method, std::span<const std::string>(arguments.begin(), arguments.size()));
}

void NativeBridge::CallActivity(std::string_view method, std::span<const std::string> arguments) {
    if (NativeSide* side = Callee("host activity", method, arguments.size())) side->CallActivity(method, arguments);
}

void NativeBridge::CallStatic(std::string_view className, std::string_view method,
                              std::initializer_list<NativeValue> arguments) {
    Static(className, method, arguments);
}

bool NativeBridge::CallStaticBool(std::string_view className, std::string_view method,
                                  std::initializer_list<NativeValue> arguments) {
    return Typed<bool>(Static(className, method, arguments), className, method, "a bool");
}

std::string NativeBridge::CallStaticText(std::string_view className, std::string_view method,
                                         std::initializer_list<NativeValue> arguments) {
    return Typed<std::string>(Static(className, method, arguments), className, method, "a text");
}

int64_t NativeBridge::CallStaticLong(std::string_view className, std::string_view method,
                                     std::initializer_list<NativeValue> arguments) {
    return Typed<int64_t>(Static(className, method, arguments), className, method, "a 64-bit integer");
}

// Wakes the engine only after the message is queued and the lock released, so a woken loop finds
// the message.
void NativeBridge::SendMessage(std::string objectName, std::string method, std::string payload) {
    {
        std::lock_guard lock(S().queueMutex);
        S().queue.push_back({std::move(objectName), std::move(method), std::move(payload)});
    }
    Engine::WakeUp();
}

void NativeBridge::DeliverMessages() {
    std::deque<Message> due;
    {
        std::lock_guard lock(S().queueMutex);
        // Taking the whole queue at once lets handlers run without the lock; one that calls
        // SendMessage would otherwise deadlock on the mutex.
        due.swap(S().queue);
    }
    for (const Message& message : due) {
        // Looked up per message, so each one sees the scene as the earlier messages left it.
        Handle<SceneObject> target = SceneObject::Find(message.objectName);
        if (!target) {
            Log::Warning("native message {} for {}: no such active object", message.method, message.objectName);
            continue;
        }
        if (target->SendMessage(message.method, Value::Text(message.payload)) == 0)
            Log::Warning("native message {} for {}: not received (no component has that method, or it failed)",
                         message.method, message.objectName);
    }
}

// Messages already taken by a running delivery no longer count.
size_t NativeBridge::PendingMessages() {
    std::lock_guard lock(S().queueMutex);
    return S().queue.size();
}

void NativeBridge::Reset() {
    S().side.reset();
    std::lock_guard lock(S().queueMutex);
    S().queue.clear();
}

} // namespace garrison
