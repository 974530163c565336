/*
 * Steps a number towards a target and writes it into the text component through a small composite
 * formatter. SetValueScope fixes direction and step once per count; Update then adds that step on
 * counting frames and clamps at the target. A count is running exactly while the current and total
 * values differ, so no separate flag exists. UpdateText and Finish are the two places where
 * outside callbacks run, and both call through a local copy because a callback may change the
 * members.
 */
#include "common/ui/text_progr_incre_effect.h"

#include "engine/numbers.h"
#include "engine/reflect.h"
#include "engine/time.h"
#include "engine/ui/text.h"

#include <cctype>
#include <cmath>
#include <fmt/format.h>

namespace garrison {

namespace {

std::string DefaultText(double value) {
    return FormatNumber(value);
}

// Inserts ',' between groups of three digits before the decimal point (or the end).
std::string GroupThousands(std::string text) {
    // Commas go in from the right, so positions still to be visited do not move. Skipping a
    // leading '-' keeps -123 as it is, while -123456 becomes "-123,456".
    size_t point = text.find('.');
    size_t i = point == std::string::npos ? text.size() : point;
    size_t digitsFrom = !text.empty() && text[0] == '-' ? 1 : 0;
    while (i > digitsFrom + 3) {
        i -= 3;
        text.insert(i, 1, ',');
    }
    return text;
}

// The first letter picks the kind in either case and the rest must be digits; anything else falls
// back to the default text. N0 turns 1234.6 into "1,235". A bare F or N gets two decimals.
std::string FormatSpecifier(double value, std::string_view spec) {
    if (spec.empty()) return DefaultText(value);
    char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0])));
    int digits = 2;
    if (spec.size() > 1) {
        digits = 0;
        for (char c : spec.substr(1)) {
            if (c < '0' || c > '9') return DefaultText(value);
            // Capping at each digit keeps a long digit string from overflowing the int; F20 gives
            // 15 decimals.
            digits = std::min(digits * 10 + (c - '0'), 15);
        }
    }
    switch (kind) {
    case 'F':
        return fmt::format("{:.{}f}", value, digits);
    case 'N':
        return GroupThousands(fmt::format("{:.{}f}", value, digits));
    case 'D': {
        // The digit count pads the magnitude; the sign goes in front of the padding.
        long long whole = SaturatingCast<long long>(value);
        // Negating in unsigned arithmetic also works for the smallest long long, which has no
        // positive counterpart. D5 turns -42 into "-00042".
        auto magnitude = static_cast<unsigned long long>(whole);
        if (whole < 0) magnitude = 0 - magnitude;
        std::string digitsText = fmt::format("{:0{}d}", magnitude, spec.size() > 1 ? digits : 1);
        return whole < 0 ? "-" + digitsText : digitsText;
    }
    default:
        return DefaultText(value);
    }
}

} // namespace

// A doubled brace is tested before a placeholder and yields one brace, so "{{{0}}}" with 5 gives
// "{5}". Placeholders with an index other than 0 are copied unchanged, and an opening brace that
// is never closed copies the rest of the format.
std::string TextProgrIncreEffect::FormatValue(const std::string& format, double value) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            ++i;
        } else if (c == '{') {
            size_t close = format.find('}', i);
            if (close == std::string::npos) {
                out += format.substr(i);
                break;
            }
            std::string_view hole(format.data() + i + 1, close - i - 1);
            size_t colon = hole.find(':');
            std::string_view index = hole.substr(0, colon);
            if (index == "0")
                out += FormatSpecifier(value, colon == std::string_view::npos ? "" : hole.substr(colon + 1));
            else
                out += format.substr(i, close - i + 1);
            i = close;
        } else {
            out += c;
        }
    }
    return out;
}

std::string TextProgrIncreEffect::GetDhFormat(double curValue) {
    std::string text = DefaultText(curValue);
    // Cuts the text instead of rounding it: "1.99" becomes "1.9".
    if (size_t point = text.find('.'); point != std::string::npos && point + 2 < text.size()) text.erase(point + 2);
    return GroupThousands(std::move(text));
}

// Making both values equal also ends a running count, because Update returns on equality. A
// pending `finish` stays stored.
void TextProgrIncreEffect::FixValue(double total, const std::string& format) {
    m_TotalScore = m_CurValue = total;
    m_Format = format;
    UpdateText();
}

void TextProgrIncreEffect::SetTotalValue(double total, const std::string& format) {
    SetValueScope(m_CurValue, total, format);
}

void TextProgrIncreEffect::SetValueScope(double cur, double total, const std::string& format) {
    m_Format = format;
    m_ControlDire = total >= cur ? 1 : -1;
    // The step is 2% of the distance, rounded up to a whole number: 0 to 140 gives 2.8, so 3, and
    // the 47th step is clamped from 141 to 140.
    addValue = std::fabs(total - cur) / 100 * 2;
    double s = m_ControlDire * addValue;
    // Without the extra -1, ceil would turn a small downward step such as -0.2 into zero and the
    // count would never move. A distance of 120 downwards gives -2.4, then -3.4, then -3.
    if (s < 0) s -= 1;
    m_AddValue = std::ceil(static_cast<float>(s));
    m_TotalScore = total;
    m_CurValue = cur;
    // Update skips equal values, so a count with no distance has to report its end here.
    if (cur == total) {
        UpdateText();
        Finish();
    }
}

bool TextProgrIncreEffect::IsCountingFrame() const {
    // A frame number is a multiple of -n exactly when it is one of n; an interval of 0 would divide by zero
    // and never count, so it counts every frame.
    return frameInterval == 0 || Time::frameCount() % frameInterval == 0;
}

void TextProgrIncreEffect::Update() {
    if (m_CurValue == m_TotalScore || !IsCountingFrame()) return;
    m_CurValue += m_AddValue;
    bool reached = m_ControlDire > 0 ? m_CurValue >= m_TotalScore : m_CurValue <= m_TotalScore;
    if (reached) {
        m_CurValue = m_TotalScore;
        // `finish` runs before the text shows the target, and SetValueAction after it. If `finish`
        // sets another value, the update below shows that one.
        Finish();
    }
    UpdateText();
}

void TextProgrIncreEffect::UpdateText() {
    if (Handle<Text> text = GetComponent<Text>()) text->text = FormatValue(m_Format, m_CurValue);
    // Through a copy: the action may replace itself.
    if (std::function<void()> action = SetValueAction) action();
}

void TextProgrIncreEffect::Finish() {
    // The member is emptied before the call, so the callback can store a new `finish` or start
    // another count without being called twice.
    if (!finish) return;
    std::function<void()> f = std::move(finish);
    finish = nullptr;
    f();
}

// A count cut short by destruction still calls its `finish`; after a completed one nothing is left
// to call.
void TextProgrIncreEffect::OnDestroy() {
    Finish();
}

GARRISON_REFLECT(TextProgrIncreEffect) {
    r.Base<Behaviour>();
    r.Field("SetValueAction", &TextProgrIncreEffect::SetValueAction);
    r.Field("finish", &TextProgrIncreEffect::finish);
    r.Field("frameInterval", &TextProgrIncreEffect::frameInterval);
    r.Method("FixValue", &TextProgrIncreEffect::FixValue);
    r.Method("SetTotalValue", &TextProgrIncreEffect::SetTotalValue);
    r.Static("GetDhFormat", &TextProgrIncreEffect::GetDhFormat);
    r.Static("FormatValue", &TextProgrIncreEffect::FormatValue);
    r.Property("shownValue", &TextProgrIncreEffect::shownValue);
    r.Property("stepValue", &TextProgrIncreEffect::stepValue);
}

} // namespace garrison
