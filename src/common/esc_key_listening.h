#pragma once
// EscKeyListening: the device's back key (Escape) asks the current distribution channel to quit, outside the
// scene "Loading". The channel shows its quit dialog, whose close action is ResetKeyValue.

#include "engine/component.h"

#include <functional>

namespace garrison {

class EscKeyListening : public Behaviour {
public:
    // The current channel's quit request, set by name ("channelQuit") by the channel manager when it starts;
    // until then the back key is logged and otherwise ignored, as with the base channel.
    static inline std::function<void()> channelQuit;

    int pressCount = 0;
    float firstTime = 0;          // real time of the first press
    bool isShow = false;          // the quit dialog is up
    float backUpTimeScele = 1.0f; // time scale to restore

    // One release of the back key asks to quit.
    void ListenEscKey_OneClick();
    // Double-press form: two releases within 2 s of real time pause the game and ask to quit.
    void ListenEscKey();
    // The dialog closed: counts reset, time scale restored.
    void ResetKeyValue();

    void Update() override;

private:
    static bool InLoadingScene();
    static void Quit();
};

} // namespace garrison
