#include "common/delay.h"

#include "engine/reflect.h"
#include "engine/scene_object.h"

namespace garrison {

void Delay::OnEnable() {
    if (flag) return;
    flag = true;
    sceneObject().SetActive(false);
    Invoke("DelayFunc", delayTime);
}

void Delay::DelayFunc() {
    // The enable that this causes finds the flag still set and leaves the object shown.
    sceneObject().SetActive(true);
    flag = false;
}

GARRISON_REFLECT(Delay) {
    r.Base<Behaviour>();
    r.Field("delayTime", &Delay::delayTime);
    r.Field("flag", &Delay::flag);
    r.Method("DelayFunc", &Delay::DelayFunc);
}

} // namespace garrison
