#pragma once
// Replay: a developer aid placed in a scene template. It reloads the scene it started in every `replayTimer`
// seconds while `AutoReplay` is on, and whenever the space key is released, and keeps the time scale at
// `playSpeed`.

#include "engine/component.h"

#include <string>

namespace garrison {

class Replay : public Behaviour {
public:
    bool AutoReplay = true;
    float replayTimer = 1.5f;
    float playSpeed = 1;
    float myTime = 0;
    std::string myScene;

    // Reloads the remembered scene.
    void Oswin();

    void Start() override;
    void Update() override;
};

} // namespace garrison
