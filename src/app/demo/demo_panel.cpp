/*
 * Connects the scene's controls to the three methods that update the labels, the bar and the tank.
 * Start registers listeners that call those methods, then pushes the present values of the slider
 * and the input field through them once, so the display agrees with the controls before anyone
 * touches them. Reflection registers the same methods by name.
 */
#include "app/demo/demo_panel.h"

#include "app/demo/demo_march.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

#include <fmt/format.h>

namespace garrison {

void DemoPanel::Awake() {
    Log::Info("demo panel: greeting '{}'", greeting);
}

void DemoPanel::Start() {
    // A control may outlive the panel, so its listeners hold the panel by handle.
    Handle<DemoPanel> self(this);
    if (button)
        button->onClick.AddListener([self] {
            if (self) self->CountClick();
        });
    if (slider) {
        Handle<Slider> control = slider;
        slider->onValueChanged.AddListener([self, control](float) {
            // The event's own argument is ignored: SetTankSpeed wants a share from 0 to 1,
            // whatever range the slider has.
            if (self && control) self->SetTankSpeed(control->normalizedValue());
        });
        SetTankSpeed(slider->normalizedValue());
    }
    if (nameField) {
        nameField->onValueChanged.AddListener([self](const std::string& text) {
            if (self) self->Greet(text);
        });
        Greet(nameField->text());
    }
}

void DemoPanel::CountClick() {
    ++clicks_;
    if (buttonLabel) buttonLabel->text = fmt::format("已点击 {} 次", clicks_);
}

// With maxTankSpeed 3, a share of 0.5 gives speed 1.5 and a right anchor at 0.5; a share of 1.4 is
// clamped to 1.
void DemoPanel::SetTankSpeed(float share) {
    share = math::Clamp01(share);
    if (tank) tank->speed = share * maxTankSpeed;
    if (speedBar) speedBar->SetAnchorMax({share, 1});
}

// An empty name drops the comma as well: "你好！", against "你好，Li！" for Li.
void DemoPanel::Greet(const std::string& name) {
    if (greetingLabel) greetingLabel->text = name.empty() ? greeting + "！" : greeting + "，" + name + "！";
}

GARRISON_REFLECT(DemoPanel) {
    r.Base<Behaviour>();
    r.Field("greeting", &DemoPanel::greeting);
    r.Field("button", &DemoPanel::button);
    r.Field("buttonLabel", &DemoPanel::buttonLabel);
    r.Field("slider", &DemoPanel::slider);
    r.Field("speedBar", &DemoPanel::speedBar);
    r.Field("tank", &DemoPanel::tank);
    r.Field("maxTankSpeed", &DemoPanel::maxTankSpeed);
    r.Field("nameField", &DemoPanel::nameField);
    r.Field("greetingLabel", &DemoPanel::greetingLabel);
    r.Method("CountClick", &DemoPanel::CountClick);
    r.Method("SetTankSpeed", &DemoPanel::SetTankSpeed);
    r.Method("Greet", &DemoPanel::Greet);
}

} // namespace garrison
