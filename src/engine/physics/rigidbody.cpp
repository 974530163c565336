/*
 * Publishes Rigidbody's base class and its two flags to the reflection system.
 */
#include "engine/physics/rigidbody.h"

#include "engine/reflect.h"

namespace garrison {

GARRISON_REFLECT(Rigidbody) {
    r.Base<Behaviour>();
    r.Field("useGravity", &Rigidbody::useGravity);
    r.Field("isKinematic", &Rigidbody::isKinematic);
}

} // namespace garrison
