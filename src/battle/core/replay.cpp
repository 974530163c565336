/*
 * Runs a countdown in Update and reloads the scene whose name Start recorded, so Start has to run
 * before the first reload.
 */
#include "battle/core/replay.h"

#include "engine/log.h"
#include "engine/platform/input.h"
#include "engine/reflect.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace garrison {

void Replay::Start() {
    myTime = replayTimer;
    myScene = SceneLoader::ActiveSceneName();
    Log::Info("Replay!");
}

void Replay::Update() {
    myTime -= Time::deltaTime();
    // With AutoReplay off the countdown keeps falling below zero, so switching it on reloads at
    // the next update.
    if (myTime <= 0 && AutoReplay) {
        Oswin();
        myTime = replayTimer;
    }
    Time::SetTimeScale(playSpeed);
    if (Input::GetKeyUp(KeyCode::Space)) Oswin();
}

void Replay::Oswin() {
    SceneLoader::LoadScene(myScene, LoadSceneMode::Single);
}

GARRISON_REFLECT(Replay) {
    r.Base<Behaviour>();
    r.Field("AutoReplay", &Replay::AutoReplay);
    r.Field("replayTimer", &Replay::replayTimer);
    r.Field("playSpeed", &Replay::playSpeed);
    r.Method("Oswin", &Replay::Oswin);
}

} // namespace garrison
