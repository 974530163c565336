#pragma once
// InputField: a one-line text box edited with the keyboard.
//
// A click on the field selects it and starts editing. While editing, the text typed in each frame
// (Input::inputString) is appended at the end, Backspace removes the last character, Return ends the edit and
// Escape ends it with the text as it was when editing began. onValueChanged runs after each change of the
// text, onEndEdit when editing ends (also when another object is selected). The text is shown by
// textComponent (as asterisks for passwords and pins); the placeholder is shown while the text is empty.
// characterLimit (0 for none) counts characters, not bytes.

#include "engine/ui/event.h"
#include "engine/ui/selectable.h"

#include <functional>
#include <string>

namespace garrison {

class Text;

enum class ContentType {
    Standard,
    Autocorrected,
    IntegerNumber,
    DecimalNumber,
    Alphanumeric,
    Name,
    EmailAddress,
    Password,
    Pin,
    Custom,
};

class InputField : public Selectable, public IUpdateSelectedHandler, public IPointerClickHandler {
public:
    Handle<Text> textComponent;
    Handle<Graphic> placeholder;
    ContentType contentType = ContentType::Standard;
    uint32_t asteriskChar = '*';
    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;
    // Called for each character about to be added with the text so far and the position it would take;
    // returns the character to add, or 0 to drop it.
    std::function<uint32_t(std::string text, int charIndex, uint32_t addedChar)> onValidateInput;

    const std::string& text() const { return text_; }
    // Cut to characterLimit; onValueChanged runs when it changed.
    void SetText(std::string value);
    void SetTextWithoutNotify(std::string value);
    int characterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit);
    bool isFocused() const { return focused_; }

    void ActivateInputField();
    // Ends editing; `restore` puts back the text from when editing began.
    void DeactivateInputField(bool restore = false);

    void Start() override;
    void OnDisable() override;
    void OnSelect(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;
    void OnUpdateSelected(BaseEventData& data) override;

private:
    void Replace(std::string value, bool notify);
    // The character as the content type and the validation callback let it in after `before`; 0 drops it.
    uint32_t Validate(const std::string& before, size_t at, uint32_t c) const;
    void UpdateLabel();

    std::string text_;
    std::string original_;
    int characterLimit_ = 0;
    bool focused_ = false;
};

} // namespace garrison
