/*
 * Turns each frame's mouse and key state into calls on the handler interfaces of scene objects. An
 * input hook runs Process on the current event system, which updates the layout, sends keys to the
 * selected object, finds the topmost graphic under the pointer and then runs press, hover and drag
 * steps for each mouse button. What a button is doing is kept between frames in its own
 * PointerEventData, so a press, the drag after it and the release see the same record. Selection
 * is separate state, changed only through SetSelectedGameObject.
 */
#include "engine/ui/event_system.h"

#include "engine/engine.h"
#include "engine/platform/input.h"
#include "engine/reflect.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/world.h"

#include <algorithm>

namespace garrison {

namespace {

constexpr double kDoubleClickSeconds = 0.3;
constexpr int kMouseButtons = 3;

// Enabled systems in the order they were enabled. OnDisable must take a system out again, since
// the list holds plain pointers.
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> systems;
    return systems;
}

// The platform's hook applies the frame's input events; interface events must see them, so this hook is
// registered after it (Input::Install registers it on the first call and does nothing later).
void InstallInputHook() {
    // One hook serves all event systems and stays installed. It looks up the current system each
    // frame, so several enabled systems do not process the same input twice, and with none enabled
    // it does nothing.
    static bool installed = false;
    if (installed) return;
    installed = true;
    Input::Install();
    Engine::AddHook(FramePhase::Input, [] {
        if (Handle<EventSystem> system = EventSystem::current()) system->Process();
    });
}

Handle<SceneObject> ParentOf(const Handle<SceneObject>& o) {
    Transform* parent = o->transform().parent();
    return parent ? parent->sceneObjectHandle() : Handle<SceneObject>();
}

// Climbs from `o` to its root, starting with `o` itself. A null `o` gives false.
bool IsAncestorOrSelf(const Handle<SceneObject>& ancestor, const Handle<SceneObject>& o) {
    for (Handle<SceneObject> at = o; at; at = ParentOf(at))
        if (at == ancestor) return true;
    return false;
}

} // namespace

// Empty for a null or inactive object. Components that are not Behaviours have no enabled state to
// check and are included whenever the object is active.
std::vector<Component*> ExecuteEvents::ActiveComponents(const Handle<SceneObject>& target) {
    std::vector<Component*> out;
    if (!target || !target->activeInHierarchy()) return out;
    for (Component* c : target->Components()) {
        auto* b = dynamic_cast<Behaviour*>(c);
        if (b == nullptr || b->isActiveAndEnabled()) out.push_back(c);
    }
    return out;
}

// Uses the same World guard as event listeners, with the handler as the object that errors are
// reported against.
void ExecuteEvents::Guarded(Component* handler, const char* step, const std::function<void()>& call) {
    World::Get().Guard(handler, step, call);
}

EventSystem::EventSystem() = default;
EventSystem::~EventSystem() = default;

// The system enabled last wins. If A and then B are enabled, B is current; once B is disabled, A
// takes over again.
Handle<EventSystem> EventSystem::current() {
    std::vector<EventSystem*>& all = Systems();
    return all.empty() ? Handle<EventSystem>() : Handle<EventSystem>(all.back());
}

void EventSystem::OnEnable() {
    InstallInputHook();
    Systems().push_back(this);
}

void EventSystem::OnDisable() {
    std::erase(Systems(), this);
}

// The old object hears OnDeselect while selected_ still names it, and the new one hears OnSelect
// after the change. A null handle just clears the selection. Requests made by those handlers are
// dropped, not queued, so selection changes never nest.
void EventSystem::SetSelectedGameObject(Handle<SceneObject> selected) {
    if (selecting_) return; // a select or deselect handler asked for another selection meanwhile
    if (selected == selected_) return;
    selecting_ = true;
    BaseEventData data;
    Handle<SceneObject> old = selected_;
    ExecuteEvents::Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(data); });
    selected_ = selected;
    ExecuteEvents::Execute<ISelectHandler>(selected_, [&](ISelectHandler& h) { h.OnSelect(data); });
    selecting_ = false;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    // The platform reports the first finger as the left mouse button, so finger ids ask the left button.
    if (pointerId >= 0) pointerId = -1;
    // Looks the pointer up without creating it, so the answer is false until Process has run once.
    // Afterwards it reflects the last processed frame.
    auto it = pointers_.find(pointerId);
    if (it != pointers_.end()) return it->second->pointerCurrentRaycast.isValid();
    return false;
}

// Hits come topmost first: canvases are walked from the last drawn to the first, and so are the
// graphics within each. Process relies on this when it takes the front entry as the object under
// the pointer.
std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPosition) const {
    std::vector<RaycastResult> hits;
    std::vector<Canvas*> canvases = Canvas::InDrawingOrder();
    for (auto canvas = canvases.rbegin(); canvas != canvases.rend(); ++canvas) {
        std::vector<Graphic*> graphics = (*canvas)->GraphicsInOrder();
        for (int i = static_cast<int>(graphics.size()) - 1; i >= 0; --i) {
            Graphic* g = graphics[static_cast<size_t>(i)];
            if (!g->raycastTarget) continue;
            Canvas* own = g->canvas();
            Handle<GraphicRaycaster> raycaster =
                own ? own->GetComponent<GraphicRaycaster>() : Handle<GraphicRaycaster>();
            if (!raycaster || !raycaster->isActiveAndEnabled()) continue;
            // The mask has one bit per layer: layer 5 tests the bit 1u << 5. The & 31 keeps the
            // shift within the 32 bits of the mask, since a larger shift is undefined.
            if ((raycaster->blockingMask & (1u << (g->sceneObject().layer & 31))) == 0) continue;
            if (!g->Raycast(screenPosition)) continue;
            hits.push_back({g->sceneObjectHandle(), Handle<Graphic>(g), i, (*canvas)->renderOrder(), screenPosition});
        }
    }
    return hits;
}

PointerEventData& EventSystem::Pointer(int id) {
    std::shared_ptr<PointerEventData>& p = pointers_[id];
    if (!p) {
        p = std::make_shared<PointerEventData>();
        p->pointerId = id;
        // Reverses the id that Process builds from the button number: -1 gives 0 (Left), -2 gives
        // 1 (Right) and -3 gives 2 (Middle).
        p->button = static_cast<PointerButton>(-1 - id);
    }
    return *p;
}

// The layout steps come first so that raycasts test this frame's rectangles. Keys are handled
// before the raycast, so what their handlers change is already in place when the pointer is
// tested.
void EventSystem::Process() {
    Canvas::UpdateRootCanvases();
    RunLayoutPass();
    ProcessKeys();

    Vector2 position = Vector2(Input::mousePosition());
    // One raycast serves all buttons. Changes made by the left button's handlers do not alter the
    // hit the other buttons see in this frame.
    std::vector<RaycastResult> hits = RaycastAll(position);
    RaycastResult top = hits.empty() ? RaycastResult{} : hits.front();
    for (int button = 0; button < kMouseButtons; ++button) {
        PointerEventData& data = Pointer(-1 - button);
        // The first frame has no earlier position and reports no movement. Later, going from (100,
        // 50) to (103, 50) gives (3, 0).
        data.delta = havePosition_ ? position - data.position : Vector2(0);
        data.position = position;
        data.pointerCurrentRaycast = top;
        data.used = false;
        // Presses are handled before drags: a press zeroes delta and a release clears pointerDrag,
        // so ProcessDrag does nothing in either frame.
        ProcessPress(data, Input::GetMouseButtonDown(button), Input::GetMouseButtonUp(button));
        // Hover follows the left button's record alone, otherwise each object would be entered and
        // left once per button.
        if (button == 0) HandleEnterAndExit(data, top.gameObject);
        ProcessDrag(data);
    }
    havePosition_ = true;
}

// Clears the selection unless the press lands on the selected object or below it with no nearer
// select handler. A press on empty space therefore deselects. It runs before OnPointerDown, so a
// selection made by that handler is kept.
void EventSystem::DeselectIfSelectionChanged(const Handle<SceneObject>& pressed) {
    Handle<SceneObject> selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(pressed);
    if (selectable != selected_) SetSelectedGameObject({});
}

void EventSystem::ProcessPress(PointerEventData& data, bool pressed, bool released) {
    Handle<SceneObject> over = data.pointerCurrentRaycast.gameObject;
    if (pressed) {
        data.eligibleForClick = true;
        data.delta = {0, 0};
        data.dragging = false;
        // Reset on each press before any handler runs, so a handler of the press or of the
        // potential drag can turn the threshold off for this drag alone.
        data.useDragThreshold = true;
        data.pressPosition = data.position;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        DeselectIfSelectionChanged(over);

        Handle<SceneObject> press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
            over, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
        // An object that handles clicks but not presses must still be remembered here, or the
        // release would have nothing to compare with its click handler.
        if (!press) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        double now = Time::unscaledTime();
        if (press && press == data.pointerPress && now - data.clickTime < kDoubleClickSeconds)
            ++data.clickCount;
        else
            data.clickCount = 1;
        data.clickTime = now;
        data.pointerPress = press;
        data.rawPointerPress = over;
        data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
        if (data.pointerDrag)
            ExecuteEvents::Execute<IInitializePotentialDragHandler>(
                data.pointerDrag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
    }
    // Not an else branch: a press and release reported in the same frame run both parts and can
    // still make a click.
    if (released) {
        ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress,
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        Handle<SceneObject> clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        // A click needs the release to find the same handler that took the press. Releasing over
        // another object gives no click, and if a drag is under way the object below the pointer
        // is offered the drop instead.
        if (data.pointerPress && data.pointerPress == clickHandler && data.eligibleForClick)
            ExecuteEvents::Execute<IPointerClickHandler>(data.pointerPress,
                                                         [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
        else if (data.pointerDrag && data.dragging)
            ExecuteEvents::ExecuteHierarchy<IDropHandler>(over, [&](IDropHandler& h) { h.OnDrop(data); });
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
        // The end of the drag follows the drop, and pointerDrag is cleared last, so both handlers
        // can still read which object was dragged.
        if (data.pointerDrag && data.dragging)
            ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
        data.dragging = false;
        data.pointerDrag = nullptr;
    }
}

// Distance is measured from the press position, so slow movement adds up over frames. Both sides
// are squared to avoid a root: with a threshold of 10, a move of (6, 7) gives 85 against 100 and
// waits, while (6, 8) gives 100 and starts the drag. OnBeginDrag and the first OnDrag come in the
// same frame.
void EventSystem::ProcessDrag(PointerEventData& data) {
    if (!data.pointerDrag || !data.IsPointerMoving()) return;
    if (!data.dragging) {
        float threshold = static_cast<float>(pixelDragThreshold);
        Vector2 moved = data.position - data.pressPosition;
        if (data.useDragThreshold && glm::dot(moved, moved) < threshold * threshold) return;
        ExecuteEvents::Execute<IBeginDragHandler>(data.pointerDrag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        data.dragging = true;
    }
    // A drag that belongs to another object than the press takes the press away: no click follows.
    if (data.pointerPress != data.pointerDrag) {
        ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress,
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.eligibleForClick = false;
        // With pointerPress null, the later release fails the click test in ProcessPress.
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute<IDragHandler>(data.pointerDrag, [&](IDragHandler& h) { h.OnDrag(data); });
}

// Sends exits from the old target upwards, then enters from the new target upwards, both stopping
// at their nearest common ancestor. Moving from button A to button B in one panel exits A and
// enters B, while the panel hears nothing. With no target, everything hovered is exited.
void EventSystem::HandleEnterAndExit(PointerEventData& data, Handle<SceneObject> target) {
    if (!target || !data.pointerEnter) {
        // Iterates over a copy, so the loop does not depend on what handlers do to data.hovered.
        for (const Handle<SceneObject>& o : std::vector<Handle<SceneObject>>(data.hovered))
            ExecuteEvents::Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
        data.hovered.clear();
        data.pointerEnter = nullptr;
        if (!target) return;
    }
    if (data.pointerEnter == target) return;
    // Objects above both the old and the new target stay entered.
    Handle<SceneObject> common;
    for (Handle<SceneObject> at = data.pointerEnter; at && !common; at = ParentOf(at))
        if (IsAncestorOrSelf(at, target)) common = at;
    for (Handle<SceneObject> at = data.pointerEnter; at && at != common; at = ParentOf(at)) {
        ExecuteEvents::Execute<IPointerExitHandler>(at, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
        std::erase(data.hovered, at);
    }
    data.pointerEnter = target;
    for (Handle<SceneObject> at = target; at && at != common; at = ParentOf(at)) {
        ExecuteEvents::Execute<IPointerEnterHandler>(at, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
        data.hovered.push_back(at);
    }
}

// The selected object gets OnUpdateSelected first. If its handler calls Use on the data, submit,
// cancel and move are withheld for this frame, which lets a control keep the keys for itself.
void EventSystem::ProcessKeys() {
    if (!selected_) return;
    BaseEventData data;
    Handle<SceneObject> selected = selected_;
    ExecuteEvents::Execute<IUpdateSelectedHandler>(selected,
                                                   [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(data); });
    // selected_ is tested again because the handler above may have cleared the selection.
    if (!sendNavigationEvents || data.used || !selected_) return;
    if (Input::GetKeyDown(KeyCode::Return))
        ExecuteEvents::Execute<ISubmitHandler>(selected_, [&](ISubmitHandler& h) { h.OnSubmit(data); });
    if (Input::GetKeyDown(KeyCode::Escape))
        ExecuteEvents::Execute<ICancelHandler>(selected_, [&](ICancelHandler& h) { h.OnCancel(data); });
    static constexpr struct {
        KeyCode key;
        MoveDirection direction;
        Vector2 vector;
    } kMoves[] = {{KeyCode::LeftArrow, MoveDirection::Left, {-1, 0}},
                  {KeyCode::RightArrow, MoveDirection::Right, {1, 0}},
                  {KeyCode::UpArrow, MoveDirection::Up, {0, 1}},
                  {KeyCode::DownArrow, MoveDirection::Down, {0, -1}}};
    // Each arrow key pressed this frame sends its own move with fresh data, so Left and Up
    // together give two calls, Left first.
    for (const auto& move : kMoves)
        if (Input::GetKeyDown(move.key)) {
            AxisEventData axis;
            axis.moveDir = move.direction;
            axis.moveVector = move.vector;
            ExecuteEvents::Execute<IMoveHandler>(selected_, [&](IMoveHandler& h) { h.OnMove(axis); });
        }
}

GARRISON_ENUM_NAMED(PointerButton, "PointerEventData.InputButton", Left, Right, Middle)
GARRISON_ENUM(MoveDirection, Left, Up, Right, Down, None)

GARRISON_REFLECT(BaseEventData) {
    r.Field("used", &BaseEventData::used);
    r.Method("Use", &BaseEventData::Use);
}

GARRISON_REFLECT(RaycastResult) {
    r.Field("gameObject", &RaycastResult::gameObject);
    r.Field("depth", &RaycastResult::depth);
    r.Field("sortingOrder", &RaycastResult::sortingOrder);
    r.Field("screenPosition", &RaycastResult::screenPosition);
    r.Property("isValid", &RaycastResult::isValid);
}

GARRISON_REFLECT(PointerEventData) {
    r.Base<BaseEventData>();
    r.Property("pointerId", &PointerEventData::pointerId);
    r.Property("button", &PointerEventData::button);
    r.Property("position", &PointerEventData::position);
    r.Property("delta", &PointerEventData::delta);
    r.Property("pressPosition", &PointerEventData::pressPosition);
    r.Property("scrollDelta", &PointerEventData::scrollDelta);
    r.Property("clickCount", &PointerEventData::clickCount);
    r.Property("clickTime", &PointerEventData::clickTime);
    r.Property("pointerCurrentRaycast", &PointerEventData::pointerCurrentRaycast);
    r.Property("pointerPressRaycast", &PointerEventData::pointerPressRaycast);
    r.Property("pointerEnter", &PointerEventData::pointerEnter);
    r.Property("pointerPress", &PointerEventData::pointerPress);
    r.Property("rawPointerPress", &PointerEventData::rawPointerPress);
    r.Property("pointerDrag", &PointerEventData::pointerDrag);
    r.Property("dragging", &PointerEventData::dragging);
    r.Property("eligibleForClick", &PointerEventData::eligibleForClick);
    r.Property("useDragThreshold", &PointerEventData::useDragThreshold);
    r.Method("IsPointerMoving", &PointerEventData::IsPointerMoving);
}

GARRISON_REFLECT(AxisEventData) {
    r.Base<BaseEventData>();
    r.Property("moveVector", &AxisEventData::moveVector);
    r.Property("moveDir", &AxisEventData::moveDir);
}

GARRISON_REFLECT(EventSystem) {
    r.Base<Behaviour>();
    r.StaticProperty("current", &EventSystem::current);
    r.Property("pixelDragThreshold", &EventSystem::pixelDragThreshold);
    r.Property("sendNavigationEvents", &EventSystem::sendNavigationEvents);
    r.Property("currentSelectedGameObject", &EventSystem::currentSelectedGameObject);
    r.Property("alreadySelecting", &EventSystem::alreadySelecting);
    r.Method("SetSelectedGameObject", &EventSystem::SetSelectedGameObject);
    // Without an argument the question is about the left mouse button, pointer id -1.
    r.Method("IsPointerOverGameObject", [](EventSystem& e) { return e.IsPointerOverGameObject(-1); });
    r.Method("IsPointerOverGameObject", &EventSystem::IsPointerOverGameObject);
    r.Method("RaycastAll", &EventSystem::RaycastAll);
}

} // namespace garrison
