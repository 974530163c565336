/*
 * Forwards interface events to callbacks stored on a listener component, which Get attaches to an
 * object on demand. Each handler first runs the base trigger's handler and then, where the event
 * has a callback here, invokes it. Pointer and drag callbacks go through Call, which is given no
 * event data. Deselect, move and cancel go through CallWithData, which passes a copy and carries
 * its used mark back to the original.
 */
#include "common/ui/event_trigger_listener.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/ui/graphic.h"

namespace garrison {

namespace {

// An owned copy of the event data, of its most derived kind.
std::shared_ptr<BaseEventData> CopyOf(BaseEventData& data) {
    // The derived kinds are tested first because copying them as BaseEventData would cut off their
    // own fields. A derived kind not listed here is copied as its base part only.
    if (auto* pointer = dynamic_cast<PointerEventData*>(&data)) return std::make_shared<PointerEventData>(*pointer);
    if (auto* axis = dynamic_cast<AxisEventData*>(&data)) return std::make_shared<AxisEventData>(*axis);
    return std::make_shared<BaseEventData>(data);
}

// Chosen when the parameter's static type is already AxisEventData, as in OnMove; the callback
// then receives that type without a cast.
std::shared_ptr<AxisEventData> CopyOf(AxisEventData& data) {
    return std::make_shared<AxisEventData>(data);
}

} // namespace

// D is the type of the handler's parameter and selects the CopyOf overload at compile time. An
// unset action returns before any copy is made.
template <class Action, class D>
void EventTriggerListener::CallWithData(Action action, D& data) const {
    if (!action) return;
    // Shared ownership lets the callback keep the data after the event is over, which a reference
    // to `data` would not allow.
    auto copy = CopyOf(data);
    action(sceneObjectHandle(), copy);
    // Only the used mark travels back, and only if it is set by the time the action returns; other
    // changes stay in the copy.
    if (copy->used) data.Use();
}

// Repeated calls for one object return the same listener, so its users share one set of callbacks,
// and assigning a callback replaces the earlier one. The result is null for a null object or one
// without a maskable graphic, so callers have to check it. The listener is added before the
// graphic is looked up.
Handle<EventTriggerListener> EventTriggerListener::Get(Handle<SceneObject> go) {
    if (!go) {
        Log::Error("GameObject is null");
        return nullptr;
    }
    Handle<EventTriggerListener> listener = go->GetComponent<EventTriggerListener>();
    if (!listener) listener = go->AddComponent<EventTriggerListener>();
    Handle<MaskableGraphic> graphic = go->GetComponent<MaskableGraphic>();
    if (!graphic) {
        Log::Error("GameObject is null");
        return nullptr;
    }
    // Pointer events find an object through raycasts, which skip a graphic with this switched off.
    graphic->raycastTarget = true;
    return listener;
}

void EventTriggerListener::OnPointerEnter(PointerEventData& data) {
    // The base handler comes first, so whatever the trigger does for an event precedes the
    // callback. The handlers below keep this order.
    EventTrigger::OnPointerEnter(data);
    Call(m_OnPointerEnter);
}
void EventTriggerListener::OnPointerExit(PointerEventData& data) {
    EventTrigger::OnPointerExit(data);
    Call(m_OnPointerExit);
}
void EventTriggerListener::OnPointerDown(PointerEventData& data) {
    EventTrigger::OnPointerDown(data);
    Call(m_OnPointerDown);
}
void EventTriggerListener::OnPointerUp(PointerEventData& data) {
    EventTrigger::OnPointerUp(data);
    Call(m_OnPointerUp);
}
void EventTriggerListener::OnPointerClick(PointerEventData& data) {
    EventTrigger::OnPointerClick(data);
    Call(m_OnClick);
}
void EventTriggerListener::OnInitializePotentialDrag(PointerEventData& data) {
    EventTrigger::OnInitializePotentialDrag(data);
    Call(m_OnInitializePotentialDrag);
}
void EventTriggerListener::OnBeginDrag(PointerEventData& data) {
    EventTrigger::OnBeginDrag(data);
    Call(m_OnBeginDrag);
}
void EventTriggerListener::OnDrag(PointerEventData& data) {
    EventTrigger::OnDrag(data);
    Call(m_OnDrag);
}
void EventTriggerListener::OnEndDrag(PointerEventData& data) {
    EventTrigger::OnEndDrag(data);
    Call(m_OnDragEnd);
}
void EventTriggerListener::OnDrop(PointerEventData& data) {
    EventTrigger::OnDrop(data);
    Call(m_OnDrop);
}
void EventTriggerListener::OnScroll(PointerEventData& data) {
    EventTrigger::OnScroll(data);
    Call(m_OnScroll);
}
// Update-selected, select and submit have no callback of their own and are only passed on to the
// base.
void EventTriggerListener::OnUpdateSelected(BaseEventData& data) {
    EventTrigger::OnUpdateSelected(data);
}
void EventTriggerListener::OnSelect(BaseEventData& data) {
    EventTrigger::OnSelect(data);
}
void EventTriggerListener::OnDeselect(BaseEventData& data) {
    EventTrigger::OnDeselect(data);
    // The data may be of a derived kind although the parameter is the base type; CopyOf finds that
    // out at run time.
    CallWithData(m_OnDeselect, data);
}
void EventTriggerListener::OnMove(AxisEventData& data) {
    EventTrigger::OnMove(data);
    CallWithData(m_OnMove, data);
}
void EventTriggerListener::OnSubmit(BaseEventData& data) {
    EventTrigger::OnSubmit(data);
}
void EventTriggerListener::OnCancel(BaseEventData& data) {
    EventTrigger::OnCancel(data);
    CallWithData(m_OnCancel, data);
}

GARRISON_REFLECT(EventTriggerListener) {
    r.Base<EventTrigger>();
    r.Static("Get", &EventTriggerListener::Get);
    // The event trigger declares the pointer handlers; these are the rest.
    r.Method("OnInitializePotentialDrag", &EventTriggerListener::OnInitializePotentialDrag);
    r.Method("OnScroll", &EventTriggerListener::OnScroll);
    r.Method("OnUpdateSelected", &EventTriggerListener::OnUpdateSelected);
    r.Method("OnSelect", &EventTriggerListener::OnSelect);
    r.Method("OnDeselect", &EventTriggerListener::OnDeselect);
    r.Method("OnMove", &EventTriggerListener::OnMove);
    r.Method("OnSubmit", &EventTriggerListener::OnSubmit);
    r.Method("OnCancel", &EventTriggerListener::OnCancel);
    // The callbacks are registered under their member names, so renaming a member here also
    // changes the name that reflection knows.
    r.Field("m_OnClick", &EventTriggerListener::m_OnClick);
    r.Field("m_OnBeginDrag", &EventTriggerListener::m_OnBeginDrag);
    r.Field("m_OnDrag", &EventTriggerListener::m_OnDrag);
    r.Field("m_OnDragEnd", &EventTriggerListener::m_OnDragEnd);
    r.Field("m_OnDrop", &EventTriggerListener::m_OnDrop);
    r.Field("m_OnPointerEnter", &EventTriggerListener::m_OnPointerEnter);
    r.Field("m_OnPointerDown", &EventTriggerListener::m_OnPointerDown);
    r.Field("m_OnPointerUp", &EventTriggerListener::m_OnPointerUp);
    r.Field("m_OnPointerExit", &EventTriggerListener::m_OnPointerExit);
    r.Field("m_OnInitializePotentialDrag", &EventTriggerListener::m_OnInitializePotentialDrag);
    r.Field("m_OnScroll", &EventTriggerListener::m_OnScroll);
    r.Field("m_OnCancel", &EventTriggerListener::m_OnCancel);
    r.Field("m_OnDeselect", &EventTriggerListener::m_OnDeselect);
    r.Field("m_OnMove", &EventTriggerListener::m_OnMove);
}

} // namespace garrison
