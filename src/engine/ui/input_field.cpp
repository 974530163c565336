/*
 * Keeps the field's text as UTF-8 and edits it as code points, so the limit, the masking and
 * Backspace count characters. Each change of the text goes through Replace, which cuts it to the
 * limit, refreshes the label and then notifies. Selecting or clicking starts an edit and keeps a
 * copy of the text; the per-frame update applies the keys while the edit lasts; Return, Escape,
 * deselecting or disabling end it. Only typed characters pass through Validate: text set from code
 * is cut but not checked against the content type.
 */
#include "engine/ui/input_field.h"

#include "engine/platform/input.h"
#include "engine/reflect.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

#include <vector>

namespace garrison {

namespace {

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // The top bits of the first byte give the number of continuation bytes. For C3 A9, C3 >> 5
        // is 6, so extra is 1; the mask 1F leaves 3, and (3 << 6) | 29 gives E9.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= s.size())) {
            ++i; // a stray or cut-off byte is dropped
            continue;
        }
        uint32_t c = extra == 0 ? b : b & (0x3Fu >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto n = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((n & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (n & 0x3Fu);
        }
        i += static_cast<size_t>(extra) + 1;
        if (ok) out.push_back(c);
    }
    return out;
}

void AppendUtf8(std::string& s, uint32_t c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string EncodeUtf8(const std::vector<uint32_t>& chars) {
    std::string s;
    for (uint32_t c : chars)
        AppendUtf8(s, c);
    return s;
}

bool IsDigit(uint32_t c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(uint32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

void InputField::Start() {
    UpdateLabel();
}

void InputField::SetCharacterLimit(int limit) {
    // A negative limit becomes 0, no limit. Sending the current text through Replace shortens it
    // at once: "hello" becomes "hel" for a limit of 3.
    characterLimit_ = limit < 0 ? 0 : limit;
    Replace(text_, true);
}

void InputField::SetText(std::string value) {
    Replace(std::move(value), true);
}
void InputField::SetTextWithoutNotify(std::string value) {
    Replace(std::move(value), false);
}

void InputField::Replace(std::string value, bool notify) {
    std::vector<uint32_t> chars = DecodeUtf8(value);
    if (characterLimit_ > 0 && static_cast<int>(chars.size()) > characterLimit_) {
        chars.resize(static_cast<size_t>(characterLimit_));
        value = EncodeUtf8(chars);
    }
    // Compared after the cut: with a limit of 3 and "abc" held, setting "abcd" changes nothing and
    // runs no listener.
    if (value == text_) return;
    text_ = std::move(value);
    UpdateLabel();
    if (notify) onValueChanged.InvokeFrom(this, text_);
}

uint32_t InputField::Validate(const std::string& before, size_t at, uint32_t c) const {
    if (c < 0x20 || c == 0x7F) return 0; // no control characters in one line
    switch (contentType) {
    case ContentType::IntegerNumber:
        if (!(IsDigit(c) || (c == '-' && at == 0))) return 0;
        break;
    case ContentType::DecimalNumber:
        if (!(IsDigit(c) || (c == '-' && at == 0) || (c == '.' && before.find('.') == std::string::npos))) return 0;
        break;
    case ContentType::Pin:
        if (!IsDigit(c)) return 0;
        break;
    case ContentType::Alphanumeric:
        if (!IsDigit(c) && !IsLetter(c)) return 0;
        break;
    case ContentType::Name:
        // Only ASCII is restricted here; characters from 0x80 up pass, so accented and non-Latin
        // names can be typed.
        if (!IsLetter(c) && c != ' ' && c < 0x80) return 0;
        break;
    case ContentType::EmailAddress:
        // The cast to char keeps only the low byte, so U+0140 would be found as '@'; the c >= 0x80
        // test is what keeps such characters out.
        if (!(IsDigit(c) || IsLetter(c) ||
              std::string_view("@.-_+!#$%&'*/=?^`{|}~").find(static_cast<char>(c)) != std::string_view::npos) ||
            c >= 0x80)
            return 0;
        break;
    default:
        break;
    }
    // Runs last, so the callback sees only characters the content type let in, and its result is
    // taken without another check.
    if (onValidateInput) return onValidateInput(before, static_cast<int>(at), c);
    return c;
}

void InputField::UpdateLabel() {
    if (placeholder) placeholder->SetEnabled(text_.empty());
    if (!textComponent) return;
    if (contentType == ContentType::Password || contentType == ContentType::Pin) {
        std::string masked;
        // One mask character for each decoded character, not each byte: a two-byte letter shows as
        // one.
        for (size_t i = 0, n = DecodeUtf8(text_).size(); i < n; ++i)
            AppendUtf8(masked, asteriskChar);
        textComponent->text = masked;
    } else {
        textComponent->text = text_;
    }
}

void InputField::ActivateInputField() {
    if (focused_ || !IsActiveAndInteractable()) return;
    focused_ = true;
    original_ = text_;
}

void InputField::DeactivateInputField(bool restore) {
    if (!focused_) return;
    // Cleared before any listener runs, so a listener that ends the edit again returns at the
    // check above and onEndEdit runs once per edit. With restore, onValueChanged comes before
    // onEndEdit if the text differs.
    focused_ = false;
    if (restore) Replace(original_, true);
    onEndEdit.InvokeFrom(this, text_);
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::OnSelect(BaseEventData& data) {
    Selectable::OnSelect(data);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& data) {
    DeactivateInputField();
    Selectable::OnDeselect(data);
}

void InputField::OnPointerClick(PointerEventData& data) {
    // Ending an edit with Return does not deselect the field here, so a click must be able to
    // start the next one without a new OnSelect.
    if (data.button == PointerButton::Left) ActivateInputField();
}

void InputField::OnUpdateSelected(BaseEventData& data) {
    if (!focused_) return;
    data.Use(); // the keys belong to the edit, not to submit and cancel
    // Checked first, so anything typed in the same frame as Escape is discarded.
    if (Input::GetKeyDown(KeyCode::Escape)) {
        DeactivateInputField(true);
        return;
    }
    std::vector<uint32_t> chars = DecodeUtf8(text_);
    bool changed = false;
    if (Input::GetKeyDown(KeyCode::Backspace) && !chars.empty()) {
        chars.pop_back();
        changed = true;
    }
    for (uint32_t c : DecodeUtf8(Input::inputString())) {
        if (characterLimit_ > 0 && static_cast<int>(chars.size()) >= characterLimit_) break;
        // Validates against the text including what this frame already added: "1.2.3" arriving at
        // once in an empty DecimalNumber field becomes "1.23", as the second point finds the
        // first.
        uint32_t accepted = Validate(EncodeUtf8(chars), chars.size(), c);
        if (accepted == 0) continue;
        chars.push_back(accepted);
        changed = true;
    }
    if (changed) Replace(EncodeUtf8(chars), true);
    // Handled after Replace, so onEndEdit receives the characters typed in the same frame.
    if (Input::GetKeyDown(KeyCode::Return)) DeactivateInputField();
}

GARRISON_ENUM_NAMED(ContentType, "InputField.ContentType", Standard, Autocorrected, IntegerNumber, DecimalNumber,
                    Alphanumeric, Name, EmailAddress, Password, Pin, Custom)

GARRISON_REFLECT(InputField) {
    r.Base<Selectable>();
    r.Property("textComponent", &InputField::textComponent);
    r.Property("placeholder", &InputField::placeholder);
    r.Property("contentType", &InputField::contentType);
    r.Property("asteriskChar", &InputField::asteriskChar);
    r.Property("onValueChanged", &InputField::onValueChanged).stored = false;
    r.Property("onEndEdit", &InputField::onEndEdit).stored = false;
    r.Property("onValidateInput", &InputField::onValidateInput).stored = false;
    r.Property("text", &InputField::text, &InputField::SetText).stored = true;
    r.Property("characterLimit", &InputField::characterLimit, &InputField::SetCharacterLimit).stored = true;
    r.Property("isFocused", &InputField::isFocused);
    r.Method("ActivateInputField", &InputField::ActivateInputField);
    // Wrapped because a member pointer does not carry the default argument; called this way the
    // edit keeps its text.
    r.Method("DeactivateInputField", [](InputField& f) { f.DeactivateInputField(); });
}

} // namespace garrison
