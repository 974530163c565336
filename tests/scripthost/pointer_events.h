#pragma once
// Sends one pointer event of each of the seven kinds to an object through the event system's own dispatch, in
// the order up, down, click, begin drag, drag, end drag, drop.

#include "engine/scene_object.h"
#include "engine/ui/event_system.h"

namespace garrison::testing {

inline void SendEachPointerEvent(const Handle<SceneObject>& target, PointerEventData& data) {
    ExecuteEvents::Execute<IPointerUpHandler>(target, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    ExecuteEvents::Execute<IPointerDownHandler>(target, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    ExecuteEvents::Execute<IPointerClickHandler>(target, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    ExecuteEvents::Execute<IBeginDragHandler>(target, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
    ExecuteEvents::Execute<IDragHandler>(target, [&](IDragHandler& h) { h.OnDrag(data); });
    ExecuteEvents::Execute<IEndDragHandler>(target, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    ExecuteEvents::Execute<IDropHandler>(target, [&](IDropHandler& h) { h.OnDrop(data); });
}

} // namespace garrison::testing
