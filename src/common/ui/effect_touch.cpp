#include "common/ui/effect_touch.h"

#include "engine/log.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace garrison {

namespace {

bool PressedNow() {
    if (Input::GetMouseButtonDown(0)) return true;
    return Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began;
}

bool ReleasedNow() {
    if (Input::GetMouseButtonUp(0)) return true;
    if (Input::touchCount() == 0) return false;
    TouchPhase phase = Input::GetTouch(0).phase;
    return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}

Vector2 Pointer() {
    Vector3 p = Input::mousePosition();
    return {p.x, p.y};
}

} // namespace

void TouchEffect::Awake() {
    int height = Screen::height() > 0 ? Screen::height() : 1;
    screenRatio = realHeight / static_cast<float>(height);
    realWidth = static_cast<int>(static_cast<float>(Screen::width()) * screenRatio);
    pixelRatio = 10 / realHeight;
    DontDestroyOnLoad(sceneObject());
    if (Transform* glow = transform().Find("Glow")) particel = glow->GetComponent<ParticleSystem>();
    if (!particel) Log::Warning("TouchEffect {}: no particle system on the child \"Glow\"", Path());
}

void TouchEffect::FixedUpdate() {
    if (PressedNow()) {
        downPos = Pointer();
        timer = Time::realtimeSinceStartup();
    } else if (ReleasedNow()) {
        bool quick = Time::realtimeSinceStartup() - timer <= 0.5;
        if (quick && math::Distance(downPos, upPos) <= static_cast<float>(validScope)) {
            float width = static_cast<float>(Screen::width() > 0 ? Screen::width() : 1);
            float height = static_cast<float>(Screen::height() > 0 ? Screen::height() : 1);
            Vector3 place(upPos.x / width * static_cast<float>(realWidth) - static_cast<float>(realWidth / 2),
                          upPos.y / height * realHeight - realHeight * 0.5f, 0);
            transform().SetLocalPosition(place * pixelRatio);
            if (particel) particel->Play();
        }
    }
    upPos = Pointer();
}

GARRISON_REFLECT(TouchEffect) {
    r.Base<Behaviour>();
}

} // namespace garrison
