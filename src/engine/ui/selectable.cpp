/*
 * Tracks how the pointer and the selection touch a control and tints its graphic to match;
 * buttons, toggles and sliders build on that. Event handlers set a few flags, and
 * DoStateTransition turns them into one state and that state into a colour. Toggle and ToggleGroup
 * call each other to keep one toggle on, which relies on the order of steps in Toggle::Set. Slider
 * keeps a raw value, clamps it on reading and writing, and shows it through anchors or an image's
 * fill amount.
 */
#include "engine/ui/selectable.h"

#include "engine/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

#include <cmath>

namespace garrison {

// ---- Selectable ----

void Selectable::Awake() {
    // A graphic that was assigned beforehand wins; the object's own is the fallback.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    // Instant, so the control appears in its right colour instead of fading in from an old one.
    DoStateTransition(true);
}

void Selectable::OnDisable() {
    // A control that is enabled again must not start out pressed, highlighted or selected because
    // of what happened before.
    pointerInside_ = pointerDown_ = hasSelection_ = false;
    DoStateTransition(true);
}

void Selectable::SetInteractable(bool value) {
    if (interactable_ == value) return;
    interactable_ = value;
    // A control that cannot be used gives up its press and, if it holds it, the selection.
    // interactable_ is already false here, so a transition set off by the deselection shows
    // Disabled too. pointerInside_ stays, so the highlight can return if the pointer is still
    // there.
    if (!value) {
        pointerDown_ = false;
        if (Handle<EventSystem> system = EventSystem::current();
            system && system->currentSelectedGameObject() == sceneObjectHandle())
            system->SetSelectedGameObject({});
    }
    DoStateTransition(false);
}

// The order of the tests is the priority. A control that is pressed under the pointer shows
// Pressed; once released it shows Selected if it holds the selection, even with the pointer still
// over it.
SelectionState Selectable::currentSelectionState() const {
    if (!interactable_) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::DoStateTransition(bool instant) {
    // With another transition setting the graphic's colour is left alone.
    if (transition != SelectableTransition::ColorTint || !targetGraphic) return;
    Color c;
    switch (currentSelectionState()) {
    case SelectionState::Normal:
        c = colors.normalColor;
        break;
    case SelectionState::Highlighted:
        c = colors.highlightedColor;
        break;
    case SelectionState::Pressed:
        c = colors.pressedColor;
        break;
    case SelectionState::Selected:
        c = colors.selectedColor;
        break;
    case SelectionState::Disabled:
        c = colors.disabledColor;
        break;
    }
    // The multiplier applies to alpha as well: 0.5 in each channel with a multiplier of 2 gives 1.
    Color scaled{c.r * colors.colorMultiplier, c.g * colors.colorMultiplier, c.b * colors.colorMultiplier,
                 c.a * colors.colorMultiplier};
    targetGraphic->CrossFadeColor(scaled, instant ? 0 : colors.fadeDuration, true, true);
}

void Selectable::OnPointerDown(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsActiveAndInteractable()) return;
    // Selecting comes first and the transition last, so the fade that is started at the end is the
    // one to the pressed colour.
    if (Handle<EventSystem> system = EventSystem::current()) system->SetSelectedGameObject(sceneObjectHandle());
    pointerDown_ = true;
    DoStateTransition(false);
}

void Selectable::OnPointerUp(PointerEventData& data) {
    // Interactability is not tested, unlike on press: a control that was switched off while held
    // must still drop its pressed flag.
    if (data.button != PointerButton::Left) return;
    pointerDown_ = false;
    DoStateTransition(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    // Recorded even when the control is not interactable. Disabled hides the flag, and the
    // highlight is right as soon as the control is usable again.
    pointerInside_ = true;
    DoStateTransition(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    DoStateTransition(false);
}

void Selectable::OnSelect(BaseEventData&) {
    hasSelection_ = true;
    DoStateTransition(false);
}

void Selectable::OnDeselect(BaseEventData&) {
    hasSelection_ = false;
    DoStateTransition(false);
}

// ---- Button ----

void Button::OnPointerClick(PointerEventData& data) {
    // A click needs the left button; OnSubmit below reaches the same event without a pointer.
    if (data.button != PointerButton::Left || !IsActiveAndInteractable()) return;
    onClick.InvokeFrom(this);
}

void Button::OnSubmit(BaseEventData&) {
    if (IsActiveAndInteractable()) onClick.InvokeFrom(this);
}

// ---- Toggle and ToggleGroup ----

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    // Toggles register both when their group is set and when they are enabled, so a repeated call
    // must not add a second entry. A duplicate would also spoil the count that Toggle::Set takes
    // from ActiveToggles.
    Handle<Toggle> h(&toggle);
    for (const Handle<Toggle>& t : toggles_)
        if (t == h) return;
    toggles_.push_back(h);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    Handle<Toggle> h(&toggle);
    // Entries that can no longer be read are swept out along the way.
    std::erase_if(toggles_, [&](const Handle<Toggle>& t) { return t == h || !t.IsReadable(); });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
    // Set can run listeners that register or unregister toggles, so the loop walks a copy. It is
    // called when `toggle` is already on: the others then see more than one toggle on, and the
    // rule that keeps the last one on does not stop them from switching off.
    std::vector<Handle<Toggle>> toggles = toggles_;
    for (const Handle<Toggle>& t : toggles)
        if (t && t.Get() != &toggle) t->Set(false, sendCallback);
}

bool ToggleGroup::AnyTogglesOn() const {
    for (const Handle<Toggle>& t : toggles_)
        if (t && t->isOn()) return true;
    return false;
}

// Active here means switched on; whether the toggle is enabled is not looked at.
std::vector<Handle<Toggle>> ToggleGroup::ActiveToggles() const {
    std::vector<Handle<Toggle>> on;
    for (const Handle<Toggle>& t : toggles_)
        if (t && t->isOn()) on.push_back(t);
    return on;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool allow = allowSwitchOff;
    // Lifted for the loop, because otherwise the last toggle still on would refuse to switch off.
    // The earlier setting is put back at the end.
    allowSwitchOff = true;
    std::vector<Handle<Toggle>> toggles = toggles_;
    for (const Handle<Toggle>& t : toggles)
        if (t) t->Set(false, sendCallback);
    allowSwitchOff = allow;
}

Toggle::~Toggle() = default;

void Toggle::SetGroup(Handle<ToggleGroup> group) {
    if (group_ == group) return;
    // Leave the old group before group_ is replaced, while the handle still leads to it.
    if (group_.IsReadable()) group_->UnregisterToggle(*this);
    group_ = group;
    if (group_) {
        group_->RegisterToggle(*this);
        // A toggle that joins while on takes over: the others in the new group are switched off.
        if (isOn_) group_->NotifyToggleOn(*this);
    }
}

void Toggle::Set(bool value, bool notify) {
    // No change means no event and no call to the group.
    if (isOn_ == value) return;
    // In a group that does not allow it, the one toggle that is on stays on.
    if (!value && group_ && !group_->allowSwitchOff && group_->ActiveToggles().size() == 1 && isActiveAndEnabled())
        return;
    // Must be set before the group is told. NotifyToggleOn switches the others off through this
    // same method, and they agree only because this toggle already counts as on.
    isOn_ = value;
    if (value && group_) group_->NotifyToggleOn(*this, notify);
    ShowGraphic();
    // Comes after the group call, so the toggles that were switched off have reported first and a
    // listener finds the group settled.
    if (notify) onValueChanged.InvokeFrom(this, isOn_);
}

void Toggle::ShowGraphic() {
    // Only the alpha differs: 1 when on, 0 when off. The graphic itself stays enabled.
    if (graphic) graphic->CrossFadeColor({1, 1, 1, isOn_ ? 1.0f : 0.0f}, 0, true, true);
}

void Toggle::InternalToggle() {
    if (IsActiveAndInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnPointerClick(PointerEventData& data) {
    if (data.button == PointerButton::Left) InternalToggle();
}

void Toggle::OnSubmit(BaseEventData&) {
    InternalToggle();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // The group ignores this if the toggle is registered already.
    if (group_) group_->RegisterToggle(*this);
    ShowGraphic();
}

void Toggle::OnDestroy() {
    // Takes the toggle off the group's list before it is gone.
    if (group_.IsReadable()) group_->UnregisterToggle(*this);
}

// ---- Slider ----

float Slider::ClampValue(float v) const {
    // The limits may be given in either order, so they are sorted before clamping.
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    v = math::Clamp(v, lo, hi);
    // Under the default rounding mode halves go to the even number: 2.5 becomes 2 and 3.5 becomes
    // 4.
    if (wholeNumbers_) v = std::nearbyint(v);
    return v;
}

float Slider::value() const {
    // Clamped on reading as well, because value_ can lie outside the limits for a moment, as when
    // SetMaxValue has changed the limit but not yet called Set.
    return ClampValue(value_);
}

float Slider::normalizedValue() const {
    // Equal limits leave no range to divide by. Otherwise 15 between 10 and 20 gives 0.5.
    if (math::Approximately(minValue_, maxValue_)) return 0;
    return math::InverseLerp(minValue_, maxValue_, value());
}

void Slider::Set(float v, bool notify) {
    float before = value();
    value_ = ClampValue(v);
    // Done even when the value is unchanged, since new limits move the handle for the same value.
    UpdateVisuals();
    if (notify && value_ != before) onValueChanged.InvokeFrom(this, value_);
}

void Slider::SetMinValue(float v) {
    if (minValue_ == v) return;
    minValue_ = v;
    // Fits the stored value to the new limit and redraws: with a value of 3, raising the minimum
    // to 5 leaves 5.
    Set(value_, true);
}

void Slider::SetMaxValue(float v) {
    if (maxValue_ == v) return;
    maxValue_ = v;
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool v) {
    if (wholeNumbers_ == v) return;
    wholeNumbers_ = v;
    Set(value_, true);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    int axis = Axis();
    if (fillRect) {
        Handle<Image> image = fillRect->GetComponent<Image>();
        if (image && image->type == ImageType::Filled) {
            // A filled image shows the share itself, so its rectangle keeps its size.
            image->SetFillAmount(n);
        } else {
            Vector2 lo(0), hi(1);
            // The fill stretches from the starting end: at 0.3 it covers 0 to 0.3 of its parent,
            // or 0.7 to 1 when reversed. The cross axis stays at 0 to 1.
            if (Reversed())
                lo[axis] = 1 - n;
            else
                hi[axis] = n;
            fillRect->SetAnchorMin(lo);
            fillRect->SetAnchorMax(hi);
        }
    }
    if (handleRect) {
        Vector2 lo(0), hi(1);
        // Both anchors meet in one point along the axis, so the handle keeps the length given by
        // its sizeDelta and just changes place.
        lo[axis] = hi[axis] = Reversed() ? 1 - n : n;
        handleRect->SetAnchorMin(lo);
        handleRect->SetAnchorMax(hi);
    }
}

RectTransform* Slider::Track() const {
    // The handle's parent is preferred, as the handle's anchors are fractions of it; the fill's
    // parent serves sliders without a handle.
    if (handleRect && handleRect->parent()) return dynamic_cast<RectTransform*>(handleRect->parent());
    if (fillRect && fillRect->parent()) return dynamic_cast<RectTransform*>(fillRect->parent());
    return nullptr;
}

void Slider::OnPointerDown(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsActiveAndInteractable()) return;
    Selectable::OnPointerDown(data);
    // Cleared so that a press beside the handle does not use the grab point of an earlier one. On
    // the handle it becomes the pointer's place relative to the handle's pivot, which UpdateDrag
    // subtracts.
    offset_ = {0, 0};
    Vector2 local;
    // A press on the handle keeps the handle where it was taken; a press elsewhere jumps there.
    if (handleRect && ScreenPointToLocalPointInRectangle(*handleRect, data.position, local) &&
        handleRect->rect().Contains(local))
        offset_ = local;
    else
        UpdateDrag(data);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) {
    data.useDragThreshold = false;
}

void Slider::OnDrag(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsActiveAndInteractable()) return;
    UpdateDrag(data);
}

void Slider::UpdateDrag(const PointerEventData& data) {
    RectTransform* track = Track();
    if (track == nullptr) return;
    Rect r = track->rect();
    int axis = Axis();
    float length = axis == 0 ? r.width : r.height;
    Vector2 local;
    // A track without length would divide by zero below.
    if (length <= 0 || !ScreenPointToLocalPointInRectangle(*track, data.position, local)) return;
    local -= offset_;
    float start = axis == 0 ? r.x : r.y;
    // With a track from -100 and a length of 200, a pointer at 50 gives 0.75, or 0.25 when
    // reversed. Past the ends the result stays at 0 or 1.
    float n = math::Clamp01((local[axis] - start) / length);
    SetNormalizedValue(Reversed() ? 1 - n : n);
}

// ---- Reflection ----

GARRISON_ENUM_NAMED(SelectableTransition, "Selectable.Transition", None, ColorTint)
GARRISON_ENUM_NAMED(SelectionState, "Selectable.SelectionState", Normal, Highlighted, Pressed, Selected, Disabled)
GARRISON_ENUM_NAMED(SliderDirection, "Slider.Direction", LeftToRight, RightToLeft, BottomToTop, TopToBottom)

GARRISON_REFLECT(ColorBlock) {
    r.Field("normalColor", &ColorBlock::normalColor);
    r.Field("highlightedColor", &ColorBlock::highlightedColor);
    r.Field("pressedColor", &ColorBlock::pressedColor);
    r.Field("selectedColor", &ColorBlock::selectedColor);
    r.Field("disabledColor", &ColorBlock::disabledColor);
    r.Field("colorMultiplier", &ColorBlock::colorMultiplier);
    r.Field("fadeDuration", &ColorBlock::fadeDuration);
}

GARRISON_REFLECT(Selectable) {
    r.Base<Behaviour>();
    r.Property("transition", &Selectable::transition);
    r.Property("colors", &Selectable::colors);
    r.Property("targetGraphic", &Selectable::targetGraphic);
    r.Property("interactable", &Selectable::interactable, &Selectable::SetInteractable).stored = true;
    r.Method("IsInteractable", &Selectable::IsInteractable);
}

GARRISON_REFLECT(Button) {
    r.Base<Selectable>();
    // Listeners are marked as not stored, here and for the events below.
    r.Property("onClick", &Button::onClick).stored = false;
}

GARRISON_REFLECT(ToggleGroup) {
    r.Base<Behaviour>();
    r.Property("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    r.Method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn);
    r.Method("ActiveToggles", &ToggleGroup::ActiveToggles);
    // Wrapped in a lambda because a member pointer does not carry default arguments.
    r.Method("SetAllTogglesOff", [](ToggleGroup& g) { g.SetAllTogglesOff(); });
    r.Method("NotifyToggleOn", [](ToggleGroup& g, Toggle* t) {
        // The method takes a reference, so a null toggle is dropped here.
        if (t != nullptr) g.NotifyToggleOn(*t);
    });
}

GARRISON_REFLECT(Toggle) {
    r.Base<Selectable>();
    r.Property("onValueChanged", &Toggle::onValueChanged).stored = false;
    r.Property("graphic", &Toggle::graphic);
    r.Property("isOn", &Toggle::isOn, &Toggle::SetIsOn).stored = true;
    r.Property("group", &Toggle::group, &Toggle::SetGroup).stored = true;
    r.Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
}

GARRISON_REFLECT(Slider) {
    r.Base<Selectable>();
    r.Property("onValueChanged", &Slider::onValueChanged).stored = false;
    r.Property("fillRect", &Slider::fillRect);
    r.Property("handleRect", &Slider::handleRect);
    r.Property("direction", &Slider::direction);
    // Limits and rounding are listed ahead of the value that is clamped against them.
    r.Property("minValue", &Slider::minValue, &Slider::SetMinValue).stored = true;
    r.Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue).stored = true;
    r.Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers).stored = true;
    r.Property("value", &Slider::value, &Slider::SetValue).stored = true;
    // Derived from the value and the limits above, so it carries no stored mark.
    r.Property("normalizedValue", &Slider::normalizedValue, &Slider::SetNormalizedValue);
    r.Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
}

} // namespace garrison
