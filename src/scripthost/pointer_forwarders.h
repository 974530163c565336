#pragma once
// The pointer forwarders: seven small components, each receiving one kind of pointer event of the interface
// event system on its scene object and handing the event data to its handler. A hot behaviour's adapter adds
// one for each pointer method its hot class has, and enables, disables and destroys them with itself.

#include "engine/component.h"
#include "engine/ui/event_data.h"

#include <functional>

namespace garrison {

using PointerHandler = std::function<void(PointerEventData&)>;

class IEventHandler {
public:
    virtual ~IEventHandler() = default;
    virtual void SetHandler(PointerHandler handler) = 0;
    virtual const PointerHandler& handler() const = 0;
};

// What every forwarder shares: the handler, called with the event data when set.
class PointerForwarder : public Behaviour, public IEventHandler {
public:
    void SetHandler(PointerHandler handler) override { handler_ = std::move(handler); }
    const PointerHandler& handler() const override { return handler_; }

protected:
    PointerForwarder() = default;
    void Forward(PointerEventData& data) {
        if (handler_) handler_(data);
    }

private:
    PointerHandler handler_;
};

class PointerUpEvent : public PointerForwarder, public IPointerUpHandler {
public:
    void OnPointerUp(PointerEventData& data) override { Forward(data); }
};

class PointerDownEvent : public PointerForwarder, public IPointerDownHandler {
public:
    void OnPointerDown(PointerEventData& data) override { Forward(data); }
};

class PointerClickEvent : public PointerForwarder, public IPointerClickHandler {
public:
    void OnPointerClick(PointerEventData& data) override { Forward(data); }
};

class BeginDragEvent : public PointerForwarder, public IBeginDragHandler {
public:
    void OnBeginDrag(PointerEventData& data) override { Forward(data); }
};

class DragEvent : public PointerForwarder, public IDragHandler {
public:
    void OnDrag(PointerEventData& data) override { Forward(data); }
};

class EndDragEvent : public PointerForwarder, public IEndDragHandler {
public:
    void OnEndDrag(PointerEventData& data) override { Forward(data); }
};

class DropEvent : public PointerForwarder, public IDropHandler {
public:
    void OnDrop(PointerEventData& data) override { Forward(data); }
};

} // namespace garrison
