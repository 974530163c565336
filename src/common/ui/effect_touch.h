#pragma once
// TouchEffect: plays the glow particle system of its child "Glow" where a short tap ended. It lives for the
// whole run once created, and watches the pointer in the physics step.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/render/particle_system.h"

namespace garrison {

class TouchEffect : public Behaviour {
public:
    void Awake() override;
    void FixedUpdate() override;

private:
    Handle<ParticleSystem> particel; // on the child "Glow"
    int validScope = 30;             // largest pointer movement of a tap, in screen pixels
    float realHeight = 720;          // reference height of the effect's space in pixels
    int realWidth = 0;               // screen width * screenRatio, truncated
    float screenRatio = 1;           // realHeight / screen height
    float pixelRatio = 1;            // units of the effect's space per reference pixel
    double timer = 0;                // real time of the last press
    Vector2 downPos{0}, upPos{0};
};

} // namespace garrison
