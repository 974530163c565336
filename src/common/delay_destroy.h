#pragma once
// DelayDestroy: destroys its object `delay` seconds of game time after it is created.

#include "engine/component.h"

namespace garrison {

class DelayDestroy : public Behaviour {
public:
    float delay = 2.0f;

    // Destroys the object.
    void Delay();

    void Awake() override;
};

} // namespace garrison
