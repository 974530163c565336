/*
 * Turns a release of Escape into a call of channelQuit. Update drives the single-release form,
 * while ListenEscKey is a separate double-release form whose isShow flag blocks further releases
 * until ResetKeyValue clears it.
 */
#include "common/esc_key_listening.h"

#include "engine/log.h"
#include "engine/platform/input.h"
#include "engine/reflect.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace garrison {

bool EscKeyListening::InLoadingScene() {
    return SceneLoader::ActiveSceneName() == "Loading";
}

void EscKeyListening::Quit() {
    if (channelQuit)
        channelQuit();
    else
        Log::Info("Back key: no distribution channel to ask to quit");
}

void EscKeyListening::Update() {
    ListenEscKey_OneClick();
}

void EscKeyListening::ListenEscKey_OneClick() {
    if (Input::GetKeyUp(KeyCode::Escape) && !InLoadingScene()) Quit();
}

void EscKeyListening::ListenEscKey() {
    if (!Input::GetKeyUp(KeyCode::Escape) || isShow || InLoadingScene()) return;
    ++pressCount;
    if (pressCount == 1) {
        firstTime = static_cast<float>(Time::realtimeSinceStartup());
        return;
    }
    // With a first release at 10.0 s, a second at 11.5 s asks to quit. One at 12.0 s only clears
    // the count and does not itself start a new pair.
    if (static_cast<float>(Time::realtimeSinceStartup()) - firstTime < 2.0f) {
        isShow = true;
        // Saved before the pause: read after it, the value would be 0 and ResetKeyValue would
        // leave the game stopped.
        backUpTimeScele = Time::timeScale();
        Time::SetTimeScale(0);
        Quit();
    } else {
        pressCount = 0;
        isShow = false;
    }
}

void EscKeyListening::ResetKeyValue() {
    pressCount = 0;
    Time::SetTimeScale(backUpTimeScele);
    isShow = false;
}

GARRISON_REFLECT(EscKeyListening) {
    r.Base<Behaviour>();
    r.StaticField("channelQuit", &EscKeyListening::channelQuit);
    r.Field("pressCount", &EscKeyListening::pressCount);
    r.Field("firstTime", &EscKeyListening::firstTime);
    r.Field("isShow", &EscKeyListening::isShow);
    r.Field("backUpTimeScele", &EscKeyListening::backUpTimeScele);
    r.Method("ListenEscKey_OneClick", &EscKeyListening::ListenEscKey_OneClick);
    r.Method("ListenEscKey", &EscKeyListening::ListenEscKey);
    r.Method("ResetKeyValue", &EscKeyListening::ResetKeyValue);
}

} // namespace garrison
