/*
 * Registers the curve field by name on top of `Behaviour`.
 */
#include "common/ui/roll_curve.h"

#include "engine/reflect.h"

namespace garrison {

GARRISON_REFLECT(RollCurve) {
    r.Base<Behaviour>();
    r.Field("curve", &RollCurve::curve);
}

} // namespace garrison
