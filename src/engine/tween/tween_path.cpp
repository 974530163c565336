/*
 * Registers TweenPath's waypoints for reflection, on top of Behaviour's own registration.
 */
#include "engine/tween/tween_path.h"

#include "engine/reflect.h"

namespace garrison {

GARRISON_REFLECT(TweenPath) {
    r.Base<Behaviour>();
    r.Field("waypoints", &TweenPath::waypoints);
}

} // namespace garrison
