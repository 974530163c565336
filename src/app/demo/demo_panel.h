#pragma once
// DemoPanel: makes the demo's controls do something visible.
//
// The button counts its clicks into its label, the slider sets the tank's speed and the length of the bar below
// it, and the input field's text is greeted in a label as it is typed. Every reference is optional: the panel
// wires the controls that are there.

#include "engine/component.h"

#include <string>

namespace garrison {

class Button;
class Slider;
class InputField;
class Text;
class RectTransform;
class DemoMarch;

class DemoPanel : public Behaviour {
public:
    std::string greeting = "你好";
    Handle<Button> button;
    Handle<Text> buttonLabel;
    Handle<Slider> slider;
    Handle<RectTransform> speedBar; // stretched across its parent by the share of the top speed
    Handle<DemoMarch> tank;
    float maxTankSpeed = 3;
    Handle<InputField> nameField;
    Handle<Text> greetingLabel;

    void Awake() override;
    void Start() override;

    // What the controls call.
    void CountClick();
    void SetTankSpeed(float share);
    void Greet(const std::string& name);

private:
    int clicks_ = 0;
};

} // namespace garrison
