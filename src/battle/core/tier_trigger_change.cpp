/*
 * Sets the sorting order of a unit's sprite when its collider enters; nothing here puts the old
 * order back on exit.
 */
#include "battle/core/tier_trigger_change.h"

#include "battle/units/role_control.h"
#include "engine/physics/collider2d.h"
#include "engine/reflect.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"

namespace garrison {

void TierTriggerChange::OnTriggerEnter2D(Collider2D& other) {
    Handle<RoleControl> role = other.sceneObject().GetComponentInParent<RoleControl>();
    // Colliders without a unit or sprite are ignored.
    if (!role || !role->sprite) return;
    role->sprite->sortingOrder = sort;
}

GARRISON_REFLECT(TierTriggerChange) {
    r.Base<Behaviour>();
    r.Field("sort", &TierTriggerChange::sort);
}

} // namespace garrison
