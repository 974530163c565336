#pragma once
// EventSystem: turns the pointer and keys of each frame into interface events.
//
// Each frame, in FramePhase::Input right after the platform has applied the frame's input events, the current
// event system hit-tests the pointer against every canvas with a GraphicRaycaster, top-most first (canvases by
// drawing order, graphics by depth): the first graphic with raycastTarget that contains the point is the hit,
// and it blocks everything below it. Then, for the left, right and middle mouse buttons:
//
// - press: pointer down to the first handler at or above the hit; that object is the pressed one;
// - release: pointer up to the pressed object, then a click when the pointer is over the same object (or one
//   whose click handler is it), or a drop on the object under the pointer when a drag was going on; then end
//   drag;
// - moving while pressed beyond pixelDragThreshold: begin drag once, then drag every frame the pointer moves;
// - enter and exit as the hovered object changes (from the left button's data).
//
// The selected object (an input field being edited) receives update-selected every frame, submit on Return,
// cancel on Escape and move on the arrow keys. Touches are not read separately: the platform reports the first
// finger as the left mouse button. No scroll events are sent, as the platform's input has no wheel.

#include "engine/scene_object.h"
#include "engine/ui/event_data.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace garrison {

class EventSystem : public Behaviour {
public:
    EventSystem();
    ~EventSystem() override;

    // The event system that processes input: the last one enabled that is still enabled.
    static Handle<EventSystem> current();

    int pixelDragThreshold = 10;
    bool sendNavigationEvents = true;

    Handle<SceneObject> currentSelectedGameObject() const { return selected_; }
    // Sends deselect to the old selection and select to the new one.
    void SetSelectedGameObject(Handle<SceneObject> selected);
    bool alreadySelecting() const { return selecting_; }

    // True when the pointer was over an interface graphic at the last processing: -1, -2 and -3 are the mouse
    // buttons; a finger id (0 and up) asks about the first finger, which the platform reports as the left button.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // Every graphic at the screen point, top-most first.
    std::vector<RaycastResult> RaycastAll(Vector2 screenPosition) const;

    // Processes one frame of input; the Input hook calls it for the current event system.
    void Process();

    void OnEnable() override;
    void OnDisable() override;

private:
    PointerEventData& Pointer(int id);
    void ProcessPress(PointerEventData& data, bool pressed, bool released);
    void ProcessDrag(PointerEventData& data);
    void HandleEnterAndExit(PointerEventData& data, Handle<SceneObject> target);
    void ProcessKeys();
    void DeselectIfSelectionChanged(const Handle<SceneObject>& pressed);

    std::map<int, std::shared_ptr<PointerEventData>> pointers_;
    Handle<SceneObject> selected_;
    bool selecting_ = false;
    bool havePosition_ = false;
};

// Finding and calling handlers.
class ExecuteEvents {
public:
    // Calls `call` on every active handler of `I` on `target`; false when there was none.
    template <class I>
    static bool Execute(const Handle<SceneObject>& target, const std::function<void(I&)>& call);
    // The first object at or above `target` that has an active handler of `I`; null when none has.
    template <class I>
    static Handle<SceneObject> GetEventHandler(const Handle<SceneObject>& target);
    // Executes on the first object at or above `target` that handles `I`, and returns it.
    template <class I>
    static Handle<SceneObject> ExecuteHierarchy(const Handle<SceneObject>& target, const std::function<void(I&)>& call);

private:
    static std::vector<Component*> ActiveComponents(const Handle<SceneObject>& target);
    static void Guarded(Component* handler, const char* step, const std::function<void()>& call);
};

template <class I>
bool ExecuteEvents::Execute(const Handle<SceneObject>& target, const std::function<void(I&)>& call) {
    bool any = false;
    for (Component* c : ActiveComponents(target))
        if (I* handler = dynamic_cast<I*>(c)) {
            any = true;
            Handle<Component> keep(c);
            Guarded(c, "interface event", [&] { call(*handler); });
        }
    return any;
}

template <class I>
Handle<SceneObject> ExecuteEvents::GetEventHandler(const Handle<SceneObject>& target) {
    for (Handle<SceneObject> o = target; o;) {
        for (Component* c : ActiveComponents(o))
            if (dynamic_cast<I*>(c) != nullptr) return o;
        Transform* parent = o->transform().parent();
        o = parent ? parent->sceneObjectHandle() : Handle<SceneObject>();
    }
    return {};
}

template <class I>
Handle<SceneObject> ExecuteEvents::ExecuteHierarchy(const Handle<SceneObject>& target,
                                                    const std::function<void(I&)>& call) {
    Handle<SceneObject> handler = GetEventHandler<I>(target);
    if (handler) Execute<I>(handler, call);
    return handler;
}

} // namespace garrison
