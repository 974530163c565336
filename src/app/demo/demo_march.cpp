#include "app/demo/demo_march.h"

#include "engine/reflect.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/time.h"

namespace garrison {

void DemoMarch::Awake() {
    sprite_ = GetComponent<SpriteRenderer>();
}

void DemoMarch::Update() {
    Vector3 p = transform().localPosition();
    p.x += (goingRight ? speed : -speed) * Time::deltaTime();
    if (p.x >= maxX) goingRight = false;
    if (p.x <= minX) goingRight = true;
    p.x = math::Clamp(p.x, minX, maxX);
    transform().SetLocalPosition(p);
    // A marcher needs its sprite: without one this step fails, and says so, every frame.
    sprite_->flipX = !goingRight;
}

GARRISON_REFLECT(DemoMarch) {
    r.Base<Behaviour>();
    r.Field("speed", &DemoMarch::speed);
    r.Field("minX", &DemoMarch::minX);
    r.Field("maxX", &DemoMarch::maxX);
    r.Field("goingRight", &DemoMarch::goingRight);
}

} // namespace garrison
