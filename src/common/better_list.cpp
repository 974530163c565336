/*
 * Registers five BetterList instantiations for access by name, three of object handles and two of
 * vectors, through one shared declaration that also registers each list's enumerator.
 */
#include "common/better_list.h"

#include "common/better_list_reflection.h"
#include "engine/math.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/image.h"

namespace garrison {

// The enumerator's name is cut from this string, which must therefore begin with `BetterList`.
GARRISON_REFLECT_NAMED(BetterList<Handle<SceneObject>>, "BetterList<SceneObject>") {
    DeclareBetterList(r);
}
GARRISON_REFLECT_NAMED(BetterList<Handle<Transform>>, "BetterList<Transform>") {
    DeclareBetterList(r);
}
GARRISON_REFLECT_NAMED(BetterList<Handle<Image>>, "BetterList<Image>") {
    DeclareBetterList(r);
}
GARRISON_REFLECT_NAMED(BetterList<Vector2>, "BetterList<Vector2>") {
    DeclareBetterList(r);
}
GARRISON_REFLECT_NAMED(BetterList<Vector3>, "BetterList<Vector3>") {
    DeclareBetterList(r);
}

} // namespace garrison
