/*
 * Arranges child objects along a line, in an order that depends on which are active. Awake takes
 * the spacing, start and direction from the children before any sort moves them. Start then sorts
 * at once, and each enabling schedules another sort shortly after.
 */
#include "common/ui/effect_layout.h"

#include "engine/reflect.h"
#include "engine/transform.h"

namespace garrison {

void ActivateSort::Initialise() {
    // Measured once: a later run would read positions that RefreshSort has already rewritten.
    if (isAwake) return;
    isAwake = true;
    Transform& self = transform();
    if (self.childCount() >= 2) {
        Vector3 first = self.GetChild(0)->localPosition(), second = self.GetChild(1)->localPosition();
        if (invalter == 0) invalter = math::Distance(first, second);
        if (direction == Vector3(0)) direction = second - first;
    }
    if (!isFixPos && self.childCount() > 0) firstPos = self.GetChild(0)->localPosition();
    // Unit length leaves the spacing to `invalter` alone.
    direction = math::Normalized(direction);
}

void ActivateSort::RefreshSort() {
    Initialise();
    Transform& self = transform();
    int count = self.childCount();
    int cursor = 0;
    // When an inactive child goes to the end, the next one slides into its index, so the cursor
    // stays. Counting the steps keeps moved children from being visited again: A, b (inactive), C
    // becomes A, C, b.
    for (int walked = 0; walked < count && cursor < self.childCount(); ++walked) {
        Transform* child = self.GetChild(cursor);
        if (child->sceneObject().activeSelf())
            ++cursor;
        else
            child->SetAsLastSibling();
    }
    for (int i = 0; i < self.childCount(); ++i)
        self.GetChild(i)->SetLocalPosition(firstPos + direction * (static_cast<float>(i) * invalter));
}

void ActivateSort::Awake() {
    Initialise();
}

void ActivateSort::OnEnable() {
    Invoke("RefreshSort", 0.05f);
}

void ActivateSort::Start() {
    RefreshSort();
}

GARRISON_REFLECT(ActivateSort) {
    r.Base<Behaviour>();
    r.Field("invalter", &ActivateSort::invalter);
    r.Field("firstPos", &ActivateSort::firstPos);
    r.Field("isFixPos", &ActivateSort::isFixPos);
    r.Field("direction", &ActivateSort::direction);
    r.Method("RefreshSort", &ActivateSort::RefreshSort);
}

} // namespace garrison
