#pragma once
// BattleNotify: the battle's one way to talk to the downloaded game assembly's facade and game manager.
//
// Notifications are one-step "SendNotification" chains on the facade object, the overload picked by its
// parameter type names: (name) as "System.String"; (name, callback) as "System.String", "System.Action";
// (name, body, callback) as "System.String", "System.Object", "System.Action".
//
// The stand-alone test battle runs with no assembly at all. While no assembly is loaded, or it has no facade,
// a notification is skipped rather than raised, and a callback that was given runs at once in its place, so a
// battle that waits for the game's opening animation still starts. Errors raised by the game's own code while
// it handles a notification reach the caller as they are.

#include "engine/value.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace garrison {

struct InvokeStack;

class BattleNotify {
public:
    // Whether a loaded assembly answers with a facade object. Never loads the shipped assembly.
    static bool HasFacade();
    // Whether a loaded assembly answers with a game manager object. Never loads the shipped assembly.
    static bool HasGameManager();

    // SendNotification(name).
    static void Send(std::string_view name);
    // SendNotification(name, body, callback); a null callback is passed as null. With no facade the callback
    // (when given) runs directly.
    static void Send(std::string_view name, const Value& body, std::function<void()> callback = {});
    // SendNotification(name, callback); with no facade the callback runs directly.
    static void SendWithCallback(std::string_view name, std::function<void()> callback);

    // A by-name chain on the facade / on the game manager; void (and no step run) when it is absent.
    static Value OnFacade(std::span<InvokeStack> steps);
    static Value OnGameManager(std::span<InvokeStack> steps);
    // The game manager's AudioManager, then the method `method` with no arguments; nothing when it is absent.
    static void CallAudioManager(std::string_view method);

    // Notifications skipped since the process started because no facade was there (for tests and logs).
    static int SkippedCount();
};

} // namespace garrison
