#pragma once
// RollCurve: holds one animation curve, set on the template, for the game code to read and write.

#include "common/ui/effect_curve.h"
#include "engine/component.h"

namespace garrison {

class RollCurve : public Behaviour {
public:
    AnimationCurve curve;
};

} // namespace garrison
