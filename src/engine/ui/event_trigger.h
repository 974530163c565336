/*
 * Declares a component that implements the handler interface of every kind in EventTriggerType and
 * passes each call on to one private dispatcher. The event system finds it by casting components
 * to those interfaces, so its mere presence makes the object a handler of them all. Code registers
 * listeners by AddTrigger or edits the entries directly, and the handler methods then run whatever
 * matches their kind.
 */
#pragma once
// EventTrigger: receives every interface event on its object and calls the entries registered for its kind.
//
// Subclasses override the per-event methods; calling the base method keeps the entries working.

#include "engine/component.h"
#include "engine/ui/event.h"
#include "engine/ui/event_data.h"

#include <vector>

namespace garrison {

enum class EventTriggerType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    Drag,
    Drop,
    Scroll,
    UpdateSelected,
    Select,
    Deselect,
    Move,
    InitializePotentialDrag,
    BeginDrag,
    EndDrag,
    Submit,
    Cancel,
};

// ExecuteEvents::GetEventHandler stops at the first object with an active handler, whether or not
// it has an entry for the event. With a trigger on a child that holds just a PointerClick entry, a
// search upwards for a drag handler still ends at the child, and a scrolling parent does not get
// the drag.
class EventTrigger : public Behaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
public:
    // A new entry listens for clicks until `eventID` is set.
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        Event<BaseEventData&> callback;
    };
    // Kinds may repeat: matching entries run in list order.
    std::vector<Entry> triggers;

    // Adds a listener to the entry of `type`, making the entry when there is none.
    Event<BaseEventData&>::ListenerId AddTrigger(EventTriggerType type, std::function<void(BaseEventData&)> listener);

    // The data goes on as a BaseEventData reference to the same object, so a listener that needs
    // the pointer's fields has to cast it down, and its changes are seen by the caller.
    void OnPointerEnter(PointerEventData& data) override { Run(EventTriggerType::PointerEnter, data); }
    void OnPointerExit(PointerEventData& data) override { Run(EventTriggerType::PointerExit, data); }
    void OnPointerDown(PointerEventData& data) override { Run(EventTriggerType::PointerDown, data); }
    void OnPointerUp(PointerEventData& data) override { Run(EventTriggerType::PointerUp, data); }
    void OnPointerClick(PointerEventData& data) override { Run(EventTriggerType::PointerClick, data); }
    void OnInitializePotentialDrag(PointerEventData& data) override {
        Run(EventTriggerType::InitializePotentialDrag, data);
    }
    void OnBeginDrag(PointerEventData& data) override { Run(EventTriggerType::BeginDrag, data); }
    void OnDrag(PointerEventData& data) override { Run(EventTriggerType::Drag, data); }
    void OnEndDrag(PointerEventData& data) override { Run(EventTriggerType::EndDrag, data); }
    void OnDrop(PointerEventData& data) override { Run(EventTriggerType::Drop, data); }
    void OnScroll(PointerEventData& data) override { Run(EventTriggerType::Scroll, data); }
    void OnUpdateSelected(BaseEventData& data) override { Run(EventTriggerType::UpdateSelected, data); }
    void OnSelect(BaseEventData& data) override { Run(EventTriggerType::Select, data); }
    void OnDeselect(BaseEventData& data) override { Run(EventTriggerType::Deselect, data); }
    // Listeners of Move get an AxisEventData behind the base reference, not pointer data.
    void OnMove(AxisEventData& data) override { Run(EventTriggerType::Move, data); }
    void OnSubmit(BaseEventData& data) override { Run(EventTriggerType::Submit, data); }
    void OnCancel(BaseEventData& data) override { Run(EventTriggerType::Cancel, data); }

private:
    // Private, so an override in a subclass reaches the entries through the base method of the
    // same event.
    void Run(EventTriggerType type, BaseEventData& data);
};

} // namespace garrison
