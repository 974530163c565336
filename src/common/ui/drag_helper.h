#pragma once
// DragHelper: a horizontal swipe of a widget between two local x limits. An accepted swipe reports its direction
// and puts the widget at the far limit; the widget then springs back to its rest position.

#include "engine/component.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_data.h"

#include <functional>

namespace garrison {

class DragHelper : public Behaviour, public IBeginDragHandler, public IEndDragHandler, public IDragHandler {
public:
    float minX = 0, maxX = 0;
    std::function<void(bool)> endDragAction; // true: the widget was moved to the right
    float moveMinDis = 0;

    // Local x becomes maxX (isNext) or minX; with showMove the world x is then tweened to the rest position.
    void SetNextOrPreEffect(bool isNext, bool showMove);

    void Awake() override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

private:
    bool PointerWorldX(float& x) const;
    void SpringBack();

    float preX = 0;
    float preLocalX = 0;
    float intervalDis = 0;
    Handle<Camera> camera;
    Tween::Ptr backTween;
};

} // namespace garrison
