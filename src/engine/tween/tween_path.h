#pragma once
// TweenPath: a path laid out on a scene object, as a list of world-space waypoints that content sets and the
// game code reads (a march line, say). Tweens::Path moves a transform along such a list.

#include "engine/component.h"
#include "engine/math.h"

#include <vector>

namespace garrison {

class TweenPath : public Behaviour {
public:
    TweenPath() = default;

    std::vector<Vector3> waypoints;
};

} // namespace garrison
