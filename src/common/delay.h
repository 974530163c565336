#pragma once
// Delay: hides its object when the object is enabled and shows it again after `delayTime` seconds of game time.

#include "engine/component.h"

namespace garrison {

class Delay : public Behaviour {
public:
    float delayTime = 1.0f;
    bool flag = false; // waiting to show the object again

    // Shows the object again and clears the flag.
    void DelayFunc();

    void OnEnable() override;
};

} // namespace garrison
