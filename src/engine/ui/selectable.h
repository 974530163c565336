#pragma once
// Selectable and the controls built on it: Button, Toggle with ToggleGroup, and Slider.
//
// A selectable tints its target graphic by its state (normal, highlighted while the pointer is over it,
// pressed, selected, disabled) with the colours of its ColorBlock, fading over fadeDuration seconds of real
// time. A control that is not interactable ignores the pointer.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ui/event.h"
#include "engine/ui/event_data.h"
#include "engine/ui/rect_transform.h"

#include <vector>

namespace garrison {

class Graphic;

struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};
template <>
inline constexpr bool kValueType<ColorBlock> = true;

enum class SelectableTransition { None, ColorTint };
enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    SelectableTransition transition = SelectableTransition::ColorTint;
    ColorBlock colors;
    // The graphic that is tinted; the graphic on the same object when none is set.
    Handle<Graphic> targetGraphic;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    bool IsInteractable() const { return interactable_; }
    SelectionState currentSelectionState() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnSelect(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;

protected:
    // Tints the target graphic for the current state; `instant` skips the fade.
    void DoStateTransition(bool instant);
    bool IsActiveAndInteractable() const { return isActiveAndEnabled() && interactable_; }

private:
    bool interactable_ = true;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool hasSelection_ = false;
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    Event<> onClick;

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit(BaseEventData& data) override;
};

class Toggle;

// Keeps at most one of its toggles on (exactly one unless allowSwitchOff).
class ToggleGroup : public Behaviour {
public:
    bool allowSwitchOff = false;

    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    // Turns every other toggle of the group off.
    void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Handle<Toggle>> ActiveToggles() const;
    void SetAllTogglesOff(bool sendCallback = true);

private:
    std::vector<Handle<Toggle>> toggles_;
};

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    ~Toggle() override;

    Event<bool> onValueChanged;
    // The check mark, shown while the toggle is on.
    Handle<Graphic> graphic;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    Handle<ToggleGroup> group() const { return group_; }
    void SetGroup(Handle<ToggleGroup> group);

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit(BaseEventData& data) override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    void ShowGraphic();
    void InternalToggle();
    bool isOn_ = false;
    Handle<ToggleGroup> group_;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable,
               public IInitializePotentialDragHandler,
               public IDragHandler,
               public IRectChangeListener {
public:
    Event<float> onValueChanged;
    // The fill stretches from the start to the value (a filled image's fill amount follows it instead).
    Handle<RectTransform> fillRect;
    // The handle sits at the value; its parent's rectangle is the track a drag is measured on.
    Handle<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;

    float minValue() const { return minValue_; }
    void SetMinValue(float v);
    float maxValue() const { return maxValue_; }
    void SetMaxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool v);

    float value() const;
    // Clamped into [minValue, maxValue] and rounded with wholeNumbers; onValueChanged runs when it changed.
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float v) { SetValue(math::LerpUnclamped(minValue_, maxValue_, math::Clamp01(v))); }

    void OnEnable() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnRectTransformDimensionsChange() override { UpdateVisuals(); }

    // Moves the fill and the handle to the value.
    void UpdateVisuals();

private:
    void Set(float v, bool notify);
    float ClampValue(float v) const;
    // Sets the value from where the pointer stands on the track.
    void UpdateDrag(const PointerEventData& data);
    RectTransform* Track() const;
    int Axis() const {
        return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
    }
    bool Reversed() const {
        return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    }

    float minValue_ = 0, maxValue_ = 1, value_ = 0;
    bool wholeNumbers_ = false;
    Vector2 offset_{0}; // where on the handle the press took it
};

} // namespace garrison
