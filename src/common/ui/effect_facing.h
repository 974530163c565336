#pragma once
// Facing components: LookAt turns its object towards a target (by default the main camera), optionally about
// the vertical only; LookAtMainCamera faces the main camera, or turns about its own up axis towards it.

#include "engine/component.h"
#include "engine/transform.h"

namespace garrison {

class LookAt : public Behaviour {
public:
    Handle<Transform> target; // the main camera's transform when unset
    bool lockY = false;       // turn about the vertical only

    void Update() override;
};

class LookAtMainCamera : public Behaviour {
public:
    bool LookMode = false; // true: a cylindrical billboard about the object's own up axis

    void Update() override;
};

} // namespace garrison
