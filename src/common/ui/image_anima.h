#pragma once
// ImageAnima: an image animation whose frame step is empty; while enabled it keeps a repeating call of
// PlayAnimation alive every `framesPerSecond` seconds.

#include "engine/component.h"
#include "engine/ui/image.h"

#include <string>
#include <vector>

namespace garrison {

class ImageAnima : public Behaviour {
public:
    float framesPerSecond = 1; // the repeat interval in seconds
    std::string namePrefix;
    bool loop = true;
    bool mSnap = true;
    std::vector<std::string> mSpriteNames;
    Handle<Image> mSprite;
    int mIndex = 0;

    void RebuildSpriteList() {}
    void PlayAnimation() {}

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

} // namespace garrison
