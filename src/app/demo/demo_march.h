#pragma once
// DemoMarch: walks its object back and forth along x between two bounds, facing the way it goes.
//
// The sprite on the object is drawn facing right; going left mirrors it. The walk animation, if any, is the
// object's SpriteAnimator, playing on its own.

#include "engine/component.h"

namespace garrison {

class SpriteRenderer;

class DemoMarch : public Behaviour {
public:
    float speed = 1; // world units a second
    float minX = -5; // the left turning point
    float maxX = 5;  // the right turning point
    bool goingRight = true;

    void Awake() override;
    void Update() override;

private:
    Handle<SpriteRenderer> sprite_;
};

} // namespace garrison
