/*
 * Keeps one list of callbacks by event kind and calls the matching ones when a handler method
 * reports an event. AddTrigger fills the list and Run walks it; both work on the public `triggers`
 * vector, which listeners may change during a call. The reflection block wraps listeners so that
 * managed code can register them too.
 */
#include "engine/ui/event_trigger.h"

#include "engine/reflect.h"

namespace garrison {

Event<BaseEventData&>::ListenerId EventTrigger::AddTrigger(EventTriggerType type,
                                                           std::function<void(BaseEventData&)> listener) {
    // The first entry of the kind takes the listener, even when `triggers` holds several; the
    // returned id comes from that entry's own callback.
    for (Entry& e : triggers)
        if (e.eventID == type) return e.callback.AddListener(std::move(listener));
    triggers.push_back({type, {}});
    return triggers.back().callback.AddListener(std::move(listener));
}

void EventTrigger::Run(EventTriggerType type, BaseEventData& data) {
    // A listener may add entries: walk by index, over the entries there were at the start.
    size_t count = triggers.size();
    for (size_t i = 0; i < count && i < triggers.size(); ++i)
        if (triggers[i].eventID == type) {
            // Invoked from a copy: a listener that adds an entry can make `triggers` reallocate,
            // which would destroy the callback in mid-call.
            Event<BaseEventData&> callback = triggers[i].callback;
            callback.InvokeFrom(this, data);
        }
}

GARRISON_ENUM(EventTriggerType, PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick, Drag, Drop, Scroll,
              UpdateSelected, Select, Deselect, Move, InitializePotentialDrag, BeginDrag, EndDrag, Submit, Cancel)

GARRISON_REFLECT(EventTrigger) {
    r.Base<Behaviour>();
    r.Method("AddTrigger",
             [](EventTrigger& t, EventTriggerType type, std::function<void(std::shared_ptr<BaseEventData>)> f) {
                 // The pointer handed over is good until `f` returns; a managed listener that
                 // keeps it extends no lifetime.
                 return t.AddTrigger(type, [f](BaseEventData& data) {
                     // The managed side gets a reference that does not own the event data.
                     f(std::shared_ptr<BaseEventData>(std::shared_ptr<BaseEventData>(), &data));
                 });
             });
    r.Method("OnPointerEnter", &EventTrigger::OnPointerEnter);
    r.Method("OnPointerExit", &EventTrigger::OnPointerExit);
    r.Method("OnPointerDown", &EventTrigger::OnPointerDown);
    r.Method("OnPointerUp", &EventTrigger::OnPointerUp);
    r.Method("OnPointerClick", &EventTrigger::OnPointerClick);
    r.Method("OnBeginDrag", &EventTrigger::OnBeginDrag);
    r.Method("OnDrag", &EventTrigger::OnDrag);
    r.Method("OnEndDrag", &EventTrigger::OnEndDrag);
    r.Method("OnDrop", &EventTrigger::OnDrop);
}

} // namespace garrison
