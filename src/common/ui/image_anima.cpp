/*
 * Starts a named repeating call on enable and stops it on disable, with the rest being the
 * reflection table.
 */
#include "common/ui/image_anima.h"

#include "engine/reflect.h"

namespace garrison {

void ImageAnima::OnEnable() {
    // The interval doubles as the first delay: at the default 1, the first call comes one second
    // after enabling.
    InvokeRepeating("PlayAnimation", framesPerSecond, framesPerSecond);
}

void ImageAnima::OnDisable() {
    CancelInvoke("PlayAnimation");
}

void ImageAnima::OnDestroy() {
    CancelInvoke();
}

GARRISON_REFLECT(ImageAnima) {
    r.Base<Behaviour>();
    r.Field("framesPerSecond", &ImageAnima::framesPerSecond);
    r.Field("namePrefix", &ImageAnima::namePrefix);
    r.Field("loop", &ImageAnima::loop);
    r.Field("mSnap", &ImageAnima::mSnap);
    r.Field("mSpriteNames", &ImageAnima::mSpriteNames);
    r.Field("mSprite", &ImageAnima::mSprite);
    r.Field("mIndex", &ImageAnima::mIndex);
    r.Method("RebuildSpriteList", &ImageAnima::RebuildSpriteList);
    r.Method("PlayAnimation", &ImageAnima::PlayAnimation);
}

} // namespace garrison
