/*
 * Recognises short taps from pointer readings taken in each physics step, and moves its object to
 * the tap before playing the glow. Awake prepares the factors from screen pixels to reference
 * pixels to local units; FixedUpdate remembers the press until the release.
 */
#include "common/ui/effect_touch.h"

#include "common/ui/primary_pointer.h"

#include "engine/log.h"
#include "engine/platform/screen.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace garrison {

void TouchEffect::Awake() {
    int height = Screen::height() > 0 ? Screen::height() : 1;
    screenRatio = realHeight / static_cast<float>(height);
    realWidth = static_cast<int>(static_cast<float>(Screen::width()) * screenRatio);
    // The reference height spans 10 units, so one reference pixel is 10 / 720 of a unit.
    pixelRatio = 10 / realHeight;
    DontDestroyOnLoad(sceneObject());
    if (Transform* glow = transform().Find("Glow")) particel = glow->GetComponent<ParticleSystem>();
    if (!particel) Log::Warning("TouchEffect {}: no particle system on the child \"Glow\"", Path());
}

void TouchEffect::FixedUpdate() {
    PrimaryPointer pointer = ReadPrimaryPointer();
    if (pointer.pressed) {
        downPos = pointer.position;
        timer = Time::realtimeSinceStartup();
    } else if (pointer.released) {
        // Real time keeps the half-second limit independent of the time scale.
        bool quick = Time::realtimeSinceStartup() - timer <= 0.5;
        if (quick && math::Distance(downPos, upPos) <= static_cast<float>(validScope)) {
            float width = static_cast<float>(Screen::width() > 0 ? Screen::width() : 1);
            float height = static_cast<float>(Screen::height() > 0 ? Screen::height() : 1);
            // Moves the origin from the corner to the centre. On a 1280 x 720 screen, (960, 540)
            // gives (320, 180), then about (4.44, 2.5) units.
            Vector3 place(upPos.x / width * static_cast<float>(realWidth) - static_cast<float>(realWidth / 2),
                          upPos.y / height * realHeight - realHeight * 0.5f, 0);
            transform().SetLocalPosition(place * pixelRatio);
            if (particel) particel->Play();
        }
    }
    // Stored after the tests, so a release is judged and placed by the position of the step before
    // it.
    upPos = pointer.position;
}

GARRISON_REFLECT(TouchEffect) {
    r.Base<Behaviour>();
}

} // namespace garrison
