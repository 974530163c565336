#pragma once
// HpFontEffect: one floating damage or heal number. Play makes it rise in two moves, pop in scale and fade out;
// the end of the rise calls onComplete (the unit returns the number to the pool there).

#include "battle/core/simple_tween.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/routine.h"

#include <functional>

namespace garrison {

class Text;

class HpFontEffect : public Behaviour, public ISimpleTween {
public:
    Handle<Text> m_text; // found on the same object on first use
    float delayColor = 0.2f;
    float colorDuration = 1.0f;
    std::function<void()> onComplete;
    std::function<void(int)> destroyAction; // given the object's instance id when the component is destroyed

    Handle<Text> text();

    void Play() override;
    void Stop() override;
    void DelayPlay(float delay) override {}
    void Replay() override {}

    Routine ColorChange();
    Routine MoveLocalY(float y, float duration, float delay, std::function<void()> onComplete);
    Routine MoveLocalScale(Vector3 s, float duration, float delay, std::function<void()> onComplete);

    void OnDestroy() override;
};

} // namespace garrison
