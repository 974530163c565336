/*
 * Turns objects towards a target or the main camera once per frame. LookAt looks the camera up
 * only while it has no target and then keeps that transform; LookAtMainCamera asks for the camera
 * each frame and so follows a change of main camera.
 */
#include "common/ui/effect_facing.h"

#include "engine/reflect.h"
#include "engine/render/camera.h"

namespace garrison {

void LookAt::Update() {
    if (!target) {
        Handle<Camera> camera = Camera::main();
        if (!camera) return;
        target = Handle<Transform>(&camera->transform());
    }
    Transform& self = transform();
    if (!lockY) {
        self.LookAt(target->position());
        return;
    }
    Vector3 d = target->position() - self.position();
    // Without the height the object does not tilt: an offset of (3, 4, 0) becomes (3, 0, 0).
    d.y = 0;
    self.SetRotation(math::LookRotation(d));
}

void LookAtMainCamera::Update() {
    Handle<Camera> camera = Camera::main();
    if (!camera) return;
    Transform& self = transform();
    Vector3 cameraPosition = camera->transform().position();
    if (!LookMode) {
        self.LookAt(cameraPosition);
        return;
    }
    Vector3 d = cameraPosition - self.position();
    // With up (0, 1, 0) and d (3, 4, 0), c1 is (0, 0, -3) and c2 is (-3, 0, 0), so the object
    // faces (3, 0, 0).
    Vector3 c1 = glm::cross(Vector3(0, 1, 0), d);
    Vector3 c2 = glm::cross(self.up(), c1);
    self.SetLocalRotation(math::LookRotation(-c2, {0, 1, 0}));
}

GARRISON_REFLECT(LookAt) {
    r.Base<Behaviour>();
    r.Field("target", &LookAt::target);
    r.Field("lockY", &LookAt::lockY);
}

GARRISON_REFLECT(LookAtMainCamera) {
    r.Base<Behaviour>();
    r.Field("LookMode", &LookAtMainCamera::LookMode);
}

} // namespace garrison
