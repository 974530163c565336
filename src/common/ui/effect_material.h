#pragma once
// BaseMaterial: animates the tint alpha of its renderer's own material over a curve, tiles and scrolls the main
// texture, and destroys its object after `life` seconds.

#include "common/ui/effect_curve.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/render/renderer.h"

namespace garrison {

class BaseMaterial : public Behaviour {
public:
    float life = 0; // seconds until the object destroys itself; 0 or less: never
    Color _TintColor{0.5f, 0.5f, 0.5f, 0.5f};
    AnimationCurve alphaCurve{{{0, 1}, {2, 1}}}; // alpha factor over the game time since start-up
    Vector2 UVTile{1, 1};
    Vector2 UVSpeed{0, 0}; // main texture scrolling per second

    // Destroys the object (scheduled by Start when `life` > 0).
    void OswinDelete();

    void Start() override;
    void Update() override;

private:
    Handle<Renderer> myRender;
};

} // namespace garrison
