/*
 * Drives buttons, toggles, sliders and input fields with injected pointer, text and key input,
 * then checks their state, their visuals and the callbacks they raise. Controls builds a control
 * at a known rectangle and wraps the input steps, while Sliders and InputFields extend it with a
 * fully wired control made afresh for each test. Pointer positions share the coordinates used for
 * placement, so a click at (150, 120) lands inside a 100 by 40 control placed at (100, 100). The
 * event test needs no scene and covers the listener rules by itself.
 */
#include "ui_fixture.h"

#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

#include <string>
#include <vector>

namespace garrison::testing {
namespace {

class Controls : public UiTest {
protected:
    // The Image is added before the control. The tint test depends on the result, since it expects
    // targetGraphic to be set without assigning it.
    template <class T>
    Handle<T> Control(const char* name, Vector2 position, Vector2 size, RectTransform* parent = nullptr) {
        RectTransform& rt = Element(name, parent ? *parent : CanvasRect(), position, size);
        rt.sceneObject().AddComponent<Image>();
        return rt.sceneObject().AddComponent<T>();
    }
    static void Click(Vector2 p) {
        Press(p);
        Release(p);
    }
    // Runs one frame after injecting so the text has been handled before the caller checks
    // anything. The text carries no target: it reaches a field only if that field has focus.
    static void Type(const std::string& text) {
        Input::InjectText(text);
        Frames(1);
    }
    // Down and up get a frame each, so the press is processed before the release arrives.
    static void Key(KeyCode key) {
        Input::InjectKey(key, true);
        Frames(1);
        Input::InjectKey(key, false);
        Frames(1);
    }
};

TEST(EventListeners, RunInOrderAndRemovalDuringAnInvokeTakesEffectAtOnce) {
    Event<int> e;
    std::vector<std::string> got;
    // Captured by reference and filled in after the first listener is registered, so that listener
    // sees the real id by the time Invoke runs it.
    Event<int>::ListenerId second = 0;
    e.AddListener([&](int v) {
        got.push_back("first " + std::to_string(v));
        e.RemoveListener(second);
        e.AddListener([&](int) { got.push_back("added"); });
    });
    second = e.AddListener([&](int) { got.push_back("second"); });
    e.Invoke(1);
    // The removed listener is skipped although its turn had not yet come, and the one added during
    // the call does not run in that same call.
    EXPECT_EQ(got, (std::vector<std::string>{"first 1"}));
    got.clear();
    e.RemoveAllListeners();
    e.Invoke(2);
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(e.RemoveListener(12345));
}

TEST_F(Controls, AButtonClicksOnlyWhileInteractable) {
    Handle<Button> button = Control<Button>("Button", {100, 100}, {100, 40});
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Click({150, 120});
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(false);
    Click({150, 120});
    EXPECT_EQ(clicks, 1);
    // Interactable is restored first, so the next click can only be blocked by the disabled
    // component.
    button->SetInteractable(true);
    button->SetEnabled(false);
    Click({150, 120});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Controls, AButtonTintsItsGraphicByState) {
    Handle<Button> button = Control<Button>("Button", {100, 100}, {100, 40});
    // With no fade the tint reaches its target at once, so each state's colour can be compared
    // exactly.
    button->colors.fadeDuration = 0;
    Handle<Graphic> graphic = button->targetGraphic;
    ASSERT_TRUE(graphic);
    MoveTo({150, 120});
    EXPECT_EQ(graphic->currentTint(), button->colors.highlightedColor);
    Press({150, 120});
    EXPECT_EQ(graphic->currentTint(), button->colors.pressedColor);
    // The pointer is still down here, so this also shows that the disabled colour wins over the
    // pressed one.
    button->SetInteractable(false);
    EXPECT_EQ(graphic->currentTint(), button->colors.disabledColor);
}

TEST_F(Controls, TogglesInAGroupKeepExactlyOneOn) {
    Handle<ToggleGroup> group = SceneObject::Create("Group")->AddComponent<ToggleGroup>();
    Handle<Toggle> a = Control<Toggle>("A", {100, 100}, {40, 40});
    Handle<Toggle> b = Control<Toggle>("B", {200, 100}, {40, 40});
    a->SetIsOn(true);
    a->SetGroup(group);
    b->SetGroup(group);
    // Recording starts after the group is set up, so the list holds only what the clicks cause.
    std::vector<std::string> changes;
    a->onValueChanged.AddListener([&](bool on) { changes.push_back(on ? "a on" : "a off"); });
    b->onValueChanged.AddListener([&](bool on) { changes.push_back(on ? "b on" : "b off"); });
    Click({220, 120});
    EXPECT_TRUE(b->isOn());
    EXPECT_FALSE(a->isOn());
    // The toggle that loses its place reports before the one that was clicked.
    EXPECT_EQ(changes, (std::vector<std::string>{"a off", "b on"}));
    // The one that is on cannot be clicked off unless the group allows it.
    Click({220, 120});
    EXPECT_TRUE(b->isOn());
    group->allowSwitchOff = true;
    Click({220, 120});
    EXPECT_FALSE(b->isOn());
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(Controls, AToggleWithoutGroupFlipsOnEachClickAndShowsItsCheckMark) {
    Handle<Toggle> t = Control<Toggle>("Toggle", {100, 100}, {40, 40});
    RectTransform& mark = Element("Checkmark", static_cast<RectTransform&>(t->transform()), {0, 0}, {40, 40});
    Handle<Image> check = mark.sceneObject().AddComponent<Image>();
    // Keeps the mark, which covers the whole toggle, out of hit testing, so the click lands on the
    // toggle's own Image.
    check->raycastTarget = false;
    t->graphic = check;
    Click({120, 120});
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(check->currentTint().a, 1);
    Click({120, 120});
    EXPECT_FALSE(t->isOn());
    EXPECT_EQ(check->currentTint().a, 0);
    t->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(t->isOn());
}

class Sliders : public Controls {
protected:
    // A 200-wide horizontal slider at (100, 100) with a fill area and a handle area of its width.
    void SetUp() override {
        Controls::SetUp();
        slider = Control<Slider>("Slider", {100, 100}, {200, 20});
        auto& root = static_cast<RectTransform&>(slider->transform());
        RectTransform& fillArea = Stretched("Fill Area", root);
        RectTransform& fill = Stretched("Fill", fillArea);
        fill.sceneObject().AddComponent<Image>()->raycastTarget = false;
        RectTransform& handleArea = Stretched("Handle Slide Area", root);
        RectTransform& handle = Stretched("Handle", handleArea);
        // The size is relative to the anchor span, so the handle stays 10 wide once the slider
        // brings its horizontal anchors together at the value.
        handle.SetSizeDelta({10, 0});
        handle.sceneObject().AddComponent<Image>();
        slider->fillRect = Handle<RectTransform>(&fill);
        slider->handleRect = Handle<RectTransform>(&handle);
        slider->SetValue(0);
    }
    // Anchors on opposite corners with no size delta or offset make the child match its parent's
    // rectangle. The track therefore runs from x = 100 to x = 300.
    static RectTransform& Stretched(const char* name, RectTransform& parent) {
        Handle<SceneObject> o = SceneObject::Create(name, &parent, true);
        auto& rt = static_cast<RectTransform&>(o->transform());
        rt.SetAnchorMin({0, 0});
        rt.SetAnchorMax({1, 1});
        rt.SetSizeDelta({0, 0});
        rt.SetAnchoredPosition({0, 0});
        return rt;
    }
    Handle<Slider> slider;
};

// Traced: 12 is clamped to 10 and reported, a second 10 is silent, 3.6 rounds to 4 and is
// reported, and the last call changes the value without a report. The normalized value is 4 / 10.
TEST_F(Sliders, ValueIsClampedRoundedAndReportedOnlyWhenItChanges) {
    std::vector<float> got;
    slider->onValueChanged.AddListener([&](float v) { got.push_back(v); });
    slider->SetMaxValue(10);
    slider->SetValue(12);
    EXPECT_EQ(slider->value(), 10);
    slider->SetValue(10);
    slider->SetWholeNumbers(true);
    slider->SetValue(3.6f);
    EXPECT_EQ(slider->value(), 4);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.4f);
    slider->SetValueWithoutNotify(1);
    EXPECT_EQ(got, (std::vector<float>{10, 4}));
}

TEST_F(Sliders, TheFillAndHandleFollowTheValue) {
    slider->SetValue(0.25f);
    EXPECT_EQ(slider->fillRect->anchorMax(), Vector2(0.25f, 1));
    auto handleCorners = slider->handleRect->GetWorldCorners();
    // Corners 0 and 2 are diagonal, so their average is the handle's centre: 100 + 0.25 * 200 =
    // 150.
    EXPECT_NEAR((handleCorners[0].x + handleCorners[2].x) / 2, 150, 1e-3f);
    // A filled image as the fill shows the value as its fill amount instead.
    Handle<Image> fill = slider->fillRect->GetComponent<Image>();
    fill->type = ImageType::Filled;
    slider->SetValue(0.75f);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.75f);
}

TEST_F(Sliders, APressAndDragSetTheValueFromThePointer) {
    slider->SetMinValue(0);
    slider->SetMaxValue(100);
    std::vector<float> got;
    slider->onValueChanged.AddListener([&](float v) { got.push_back(v); });
    Press({150, 110}); // a quarter along the track: jumps there
    EXPECT_NEAR(slider->value(), 25, 1e-3f);
    // (250 - 100) / 200 is 0.75, which is 75 on the 0 to 100 range.
    MoveTo({250, 110});
    EXPECT_NEAR(slider->value(), 75, 1e-3f);
    MoveTo({500, 110}); // past the end
    EXPECT_EQ(slider->value(), 100);
    Release({500, 110});
    // One report each for the press and the two moves; the release leaves the value at 100 and
    // adds none.
    ASSERT_EQ(got.size(), 3u);
    slider->direction = SliderDirection::RightToLeft;
    Press({150, 110});
    // The same point is now measured from the right edge: (300 - 150) / 200 gives 75.
    EXPECT_NEAR(slider->value(), 75, 1e-3f);
}

class InputFields : public Controls {
protected:
    void SetUp() override {
        Controls::SetUp();
        field = Control<InputField>("Input", {100, 100}, {200, 40});
        auto& root = static_cast<RectTransform&>(field->transform());
        label = Element("Text", root, {0, 0}, {200, 40}).sceneObject().AddComponent<Text>();
        // Both texts cover the field, so they are kept out of hit testing and clicks reach the
        // field's own Image.
        label->raycastTarget = false;
        placeholder = Element("Placeholder", root, {0, 0}, {200, 40}).sceneObject().AddComponent<Text>();
        placeholder->raycastTarget = false;
        field->textComponent = label;
        field->placeholder = placeholder;
        // The listeners log into fixture members, so each test starts with empty lists.
        field->onValueChanged.AddListener([this](std::string t) { changes.push_back(t); });
        field->onEndEdit.AddListener([this](std::string t) { ends.push_back(t); });
    }
    Handle<InputField> field;
    Handle<Text> label;
    Handle<Text> placeholder;
    std::vector<std::string> changes, ends;
};

TEST_F(InputFields, AClickFocusesTypingAppendsBackspaceRemovesAndReturnEnds) {
    Type("ignored");
    EXPECT_EQ(field->text(), "");
    Click({150, 120});
    EXPECT_TRUE(field->isFocused());
    Type("ab");
    Type("中文");
    EXPECT_EQ(field->text(), "ab中文");
    EXPECT_EQ(label->text, "ab中文");
    EXPECT_FALSE(placeholder->enabled());
    Key(KeyCode::Backspace);
    // Backspace removes a whole character, not one byte of its UTF-8 encoding.
    EXPECT_EQ(field->text(), "ab中");
    Key(KeyCode::Return);
    EXPECT_FALSE(field->isFocused());
    // Each injected string gives one report however many characters it holds.
    EXPECT_EQ(changes, (std::vector<std::string>{"ab", "ab中文", "ab中"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"ab中"}));
    Type("x");
    EXPECT_EQ(field->text(), "ab中");
}

TEST_F(InputFields, ClickingElsewhereEndsTheEditAndEscapeRestoresTheText) {
    field->SetText("old");
    Click({150, 120});
    Type("er");
    // Outside the field, which spans (100, 100) to (300, 140), so focus is lost and the edit ends.
    Click({600, 500});
    EXPECT_EQ(ends, (std::vector<std::string>{"older"}));
    Click({150, 120});
    Type("!!");
    Key(KeyCode::Escape);
    // Escape goes back to the text held when this edit began, "older", not to the "old" set at the
    // start.
    EXPECT_EQ(field->text(), "older");
    EXPECT_EQ(ends.back(), "older");
}

TEST_F(InputFields, TheLimitCountsCharactersAndPasswordsShowAsterisks) {
    field->SetCharacterLimit(3);
    field->contentType = ContentType::Password;
    Click({150, 120});
    Type("密码ab");
    // Three characters but seven UTF-8 bytes, so the limit cannot be counting bytes. The label
    // shows one asterisk per character.
    EXPECT_EQ(field->text(), "密码a");
    EXPECT_EQ(label->text, "***");
    // The limit also cuts text set from code, not just typed text.
    field->SetText("abcdef");
    EXPECT_EQ(field->text(), "abc");
}

TEST_F(InputFields, ContentTypesAndTheValidationCallbackFilterTypedCharacters) {
    field->contentType = ContentType::IntegerNumber;
    Click({150, 120});
    Type("-1a2-3");
    // The leading minus is kept; the letter and the second minus, which is not at the start, are
    // dropped.
    EXPECT_EQ(field->text(), "-123");
    field->SetText("");
    field->contentType = ContentType::Standard;
    // The returned code point replaces the typed one and 0 drops it, so "axb" becomes "Ab". The
    // field still has focus, so no new click is needed.
    field->onValidateInput = [](std::string, int, uint32_t c) -> uint32_t {
        return c == 'x' ? 0 : (c == 'a' ? 'A' : c);
    };
    Type("axb");
    EXPECT_EQ(field->text(), "Ab");
}

} // namespace
} // namespace garrison::testing
