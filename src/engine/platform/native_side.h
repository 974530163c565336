#pragma once
// NativeSide and NativeBridge: the engine's way to the native side of a mobile build, the host Android activity
// and the SDK classes that live beside it.
//
// Three kinds of traffic:
//   - calls of named instance methods of the host activity with text arguments (NativeBridge::CallActivity);
//   - calls of static methods of a named class of the native side, the host activity first and typed
//     arguments after it, with a result that is none, a bool, a text or a 64-bit integer (CallStatic...);
//   - one-string messages from the native side, addressed by scene-object name and method name
//     (NativeBridge::SendMessage, from any thread). They are queued and delivered on the main thread at the
//     start of a frame, in the order they were sent, like the engine's messages by name: every component of
//     the named object that has a reflected method of that name receives the text (a method without
//     parameters is called without it). A message sent while the queue is being delivered waits for the next
//     frame.
//
// Calls are made only when Application::platform() is Android; on every other platform they are skipped and
// answer false, "" or 0. The other side is an installed NativeSide. With none installed (the default) a call is
// logged as unanswered and answers the same defaults. An error raised by the native side reaches the caller.
//
// Logs name the class, the method, the object and the argument count, never an argument or a payload: the
// native side hands over login tickets and tokens this way.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace garrison {

// Stands for the host activity among the arguments of a static call.
struct HostActivity {
    bool operator==(const HostActivity&) const = default;
};

// An argument or result of a static call; std::monostate is no result.
using NativeValue = std::variant<std::monostate, HostActivity, bool, int64_t, std::string>;

// A static call whose answer is not of the kind the caller asked for.
class NativeCallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The other side: the host activity and the classes of the native side. Installed by whoever plays it.
class NativeSide {
public:
    virtual ~NativeSide() = default;
    // The host activity's instance method `method` with text arguments.
    virtual void CallActivity(std::string_view method, std::span<const std::string> arguments) = 0;
    // The static method `method` of class `className`; `arguments` starts with the HostActivity.
    virtual NativeValue CallStatic(std::string_view className, std::string_view method,
                                   std::span<const NativeValue> arguments) = 0;
};

class NativeBridge {
public:
    // Installs the other side; nullptr uninstalls it.
    static void Install(std::shared_ptr<NativeSide> side);
    static bool IsInstalled();

    // Main thread only.
    static void CallActivity(std::string_view method, std::initializer_list<std::string> arguments = {});
    static void CallActivity(std::string_view method, std::span<const std::string> arguments);
    // The arguments after the host activity, which the bridge puts first.
    static void CallStatic(std::string_view className, std::string_view method,
                           std::initializer_list<NativeValue> arguments = {});
    static bool CallStaticBool(std::string_view className, std::string_view method,
                               std::initializer_list<NativeValue> arguments = {});
    static std::string CallStaticText(std::string_view className, std::string_view method,
                                      std::initializer_list<NativeValue> arguments = {});
    static int64_t CallStaticLong(std::string_view className, std::string_view method,
                                  std::initializer_list<NativeValue> arguments = {});

    // A message from the native side to method `method` of the components of scene object `objectName` (a name,
    // or a path with '/', as SceneObject::Find takes it). Any thread.
    static void SendMessage(std::string objectName, std::string method, std::string payload);
    // Delivers what is queued; the frame loop calls it at the start of every frame.
    static void DeliverMessages();
    static size_t PendingMessages();

    // Uninstalls the other side and drops queued messages: for tests.
    static void Reset();
};

} // namespace garrison
