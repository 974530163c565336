/*
 * Awake schedules Delay by name, with the delay read at that moment, to destroy the scene object
 * that owns this component.
 */
#include "common/delay_destroy.h"

#include "engine/reflect.h"
#include "engine/scene_object.h"

namespace garrison {

void DelayDestroy::Awake() { Invoke("Delay", delay); }

void DelayDestroy::Delay() { Destroy(&sceneObject()); }

GARRISON_REFLECT(DelayDestroy) {
    r.Base<Behaviour>();
    r.Field("delay", &DelayDestroy::delay);
    r.Method("Delay", &DelayDestroy::Delay);
}

} // namespace garrison
