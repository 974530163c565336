#pragma once
// TierTriggerChange: a 2D trigger of the battlefield that draws every unit entering it at sorting order `sort`.

#include "engine/component.h"

namespace garrison {

class TierTriggerChange : public Behaviour {
public:
    int sort = 0;

    void OnTriggerEnter2D(Collider2D& other) override;
};

} // namespace garrison
