#pragma once
// The data of interface events and the handler interfaces that receive them.
//
// A component receives an event by deriving from the interface of that event. The event system looks for
// the handler on the object the pointer hit and, for most events, on its ancestors until one handles it.
// Behaviours receive events only while they are enabled and their object is active.

#include "engine/handle.h"
#include "engine/math.h"

#include <vector>

namespace garrison {

class SceneObject;
class Graphic;
class Canvas;

struct RaycastResult {
    Handle<SceneObject> gameObject;
    Handle<Graphic> graphic;
    int depth = 0;        // drawing position within its canvas
    int sortingOrder = 0; // its canvas's drawing order
    Vector2 screenPosition{0};
    bool isValid() const { return static_cast<bool>(gameObject); }
};

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    // A handler that used the event; the system itself does not look at it.
    bool used = false;
    void Use() { used = true; }
};

enum class PointerButton { Left, Right, Middle };

class PointerEventData : public BaseEventData {
public:
    // -1, -2, -3 for the left, right and middle mouse buttons.
    int pointerId = -1;
    PointerButton button = PointerButton::Left;
    Vector2 position{0};
    Vector2 delta{0}; // since the previous frame
    Vector2 pressPosition{0};
    Vector2 scrollDelta{0};
    int clickCount = 0;
    double clickTime = 0;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Handle<SceneObject> pointerEnter; // the object the pointer is over, as far as enter and exit go
    Handle<SceneObject> pointerPress; // the object that received the press (or would receive the click)
    Handle<SceneObject> rawPointerPress;
    Handle<SceneObject> pointerDrag; // the object that receives the drag
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    std::vector<Handle<SceneObject>> hovered;

    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

enum class MoveDirection { Left, Up, Right, Down, None };

class AxisEventData : public BaseEventData {
public:
    Vector2 moveVector{0};
    MoveDirection moveDir = MoveDirection::None;
};

class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};

#define GARRISON_EVENT_HANDLER(Interface, Method, Data)                                                                \
    class Interface : public virtual IEventSystemHandler {                                                             \
    public:                                                                                                            \
        virtual void Method(Data& eventData) = 0;                                                                      \
    };

GARRISON_EVENT_HANDLER(IPointerEnterHandler, OnPointerEnter, PointerEventData)
GARRISON_EVENT_HANDLER(IPointerExitHandler, OnPointerExit, PointerEventData)
GARRISON_EVENT_HANDLER(IPointerDownHandler, OnPointerDown, PointerEventData)
GARRISON_EVENT_HANDLER(IPointerUpHandler, OnPointerUp, PointerEventData)
GARRISON_EVENT_HANDLER(IPointerClickHandler, OnPointerClick, PointerEventData)
GARRISON_EVENT_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
GARRISON_EVENT_HANDLER(IBeginDragHandler, OnBeginDrag, PointerEventData)
GARRISON_EVENT_HANDLER(IDragHandler, OnDrag, PointerEventData)
GARRISON_EVENT_HANDLER(IEndDragHandler, OnEndDrag, PointerEventData)
GARRISON_EVENT_HANDLER(IDropHandler, OnDrop, PointerEventData)
GARRISON_EVENT_HANDLER(IScrollHandler, OnScroll, PointerEventData)
GARRISON_EVENT_HANDLER(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
GARRISON_EVENT_HANDLER(ISelectHandler, OnSelect, BaseEventData)
GARRISON_EVENT_HANDLER(IDeselectHandler, OnDeselect, BaseEventData)
GARRISON_EVENT_HANDLER(IMoveHandler, OnMove, AxisEventData)
GARRISON_EVENT_HANDLER(ISubmitHandler, OnSubmit, BaseEventData)
GARRISON_EVENT_HANDLER(ICancelHandler, OnCancel, BaseEventData)

#undef GARRISON_EVENT_HANDLER

} // namespace garrison
