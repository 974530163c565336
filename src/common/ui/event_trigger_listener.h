#pragma once
// EventTriggerListener: one delegate per pointer and selection event of an interface element. The event
// trigger's own per-event entries keep working: each event runs them first, then the delegate.

#include "engine/scene_object.h"
#include "engine/ui/event_trigger.h"

#include <functional>
#include <memory>

namespace garrison {

class EventTriggerListener : public EventTrigger {
public:
    using ObjectAction = std::function<void(Handle<SceneObject>)>;
    // The event system's data lives only for its dispatch, so these receive a copy they may keep; a `Use()` on
    // it is carried back to the event.
    using DataAction = std::function<void(Handle<SceneObject>, std::shared_ptr<BaseEventData>)>;
    using AxisAction = std::function<void(Handle<SceneObject>, std::shared_ptr<AxisEventData>)>;

    ObjectAction m_OnClick, m_OnBeginDrag, m_OnDrag, m_OnDragEnd, m_OnDrop, m_OnPointerEnter, m_OnPointerDown,
        m_OnPointerUp, m_OnPointerExit, m_OnInitializePotentialDrag, m_OnScroll;
    DataAction m_OnCancel, m_OnDeselect;
    AxisAction m_OnMove;

    // The listener on `go`, added when missing. Null (with an error) when `go` has no maskable graphic to take
    // pointer hits; the added listener stays. Otherwise the graphic's ray-cast target is switched on.
    static Handle<EventTriggerListener> Get(Handle<SceneObject> go);

    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnDrop(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;
    void OnUpdateSelected(BaseEventData& data) override;
    void OnSelect(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;
    void OnMove(AxisEventData& data) override;
    void OnSubmit(BaseEventData& data) override;
    void OnCancel(BaseEventData& data) override;

private:
    // Each delegate is called through a copy, so that one which replaces itself keeps its captures to the end.
    void Call(ObjectAction action) const {
        if (action) action(sceneObjectHandle());
    }
    template <class Action, class D>
    void CallWithData(Action action, D& data) const;
};

} // namespace garrison
