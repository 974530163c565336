// The argument texts of animation events: "int=3, string=\"abc\", bool=true", read one character at a time.

#include "scripthost/hot_behaviour_adapter.h"

#include "engine/reflect.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace garrison {
namespace {

enum class ItemRule { Int, Float, Double, Long, Short, Bool, String, Char, Unknown };

ItemRule RuleOf(std::string_view typeName) {
    static constexpr std::pair<std::string_view, ItemRule> kRules[] = {
        {"int", ItemRule::Int},     {"float", ItemRule::Float}, {"double", ItemRule::Double}, {"long", ItemRule::Long},
        {"short", ItemRule::Short}, {"bool", ItemRule::Bool},   {"string", ItemRule::String}, {"char", ItemRule::Char},
    };
    for (const auto& [name, rule] : kRules)
        if (name == typeName) return rule;
    return ItemRule::Unknown;
}

[[noreturn]] void BadItem(std::string_view text, std::string_view what) {
    throw std::invalid_argument(fmt::format("animation event argument \"{}\" is not {}", text, what));
}

template <class I>
Value ParseInteger(std::string_view text) {
    std::string_view t = text;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    int64_t v = 0;
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || end != t.data() + t.size()) BadItem(text, "an integer");
    if (error != std::errc() || v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max())
        throw std::out_of_range(fmt::format("animation event argument {} is out of range", text));
    return ToValue(static_cast<I>(v));
}

template <class F>
Value ParseReal(std::string_view text) {
    std::string_view t = text;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0;
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || error != std::errc() || end != t.data() + t.size()) BadItem(text, "a number");
    return ToValue(static_cast<F>(v));
}

Value ParseBool(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "true") return Value::Boolean(true);
    if (lower == "false") return Value::Boolean(false);
    BadItem(text, "a boolean");
}

Value Convert(ItemRule rule, std::string_view text) {
    switch (rule) {
    case ItemRule::Int:
        return ParseInteger<int32_t>(text);
    case ItemRule::Long:
        return ParseInteger<int64_t>(text);
    case ItemRule::Short:
        return ParseInteger<int16_t>(text);
    case ItemRule::Float:
        return ParseReal<float>(text);
    case ItemRule::Double:
        return ParseReal<double>(text);
    case ItemRule::Bool:
        return ParseBool(text);
    default:
        return Value();
    }
}

// One character of the text's encoding: a single code point, so "é" counts as one and "ab" does not.
Value OneCharacter(std::string_view quoted) {
    size_t lead = quoted.empty() ? 0 : static_cast<unsigned char>(quoted[0]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (quoted.empty() || quoted.size() != length) BadItem(quoted, "exactly one character");
    return Value::Text(std::string(quoted));
}

// Reads the items of `text` from `at`; each reader leaves `at` after the item's "," (or at the end).
class ItemReader {
public:
    explicit ItemReader(std::string_view text) : text_(text) {}

    std::vector<Value> ReadAll() {
        std::vector<Value> values;
        while (at_ < text_.size()) {
            std::string typeName = ReadTypeName();
            if (at_ >= text_.size()) break;
            ItemRule rule = RuleOf(typeName);
            if (rule == ItemRule::Unknown) break;
            std::optional<Value> v = rule == ItemRule::String || rule == ItemRule::Char
                                         ? ReadQuoted(rule == ItemRule::String ? '"' : '\'', rule)
                                         : ReadPlain(rule);
            if (v) values.push_back(std::move(*v));
        }
        return values;
    }

private:
    bool IsLast() const { return at_ + 1 == text_.size(); }

    std::string ReadTypeName() {
        std::string name;
        for (; at_ < text_.size(); ++at_) {
            char c = text_[at_];
            if (c == '=') {
                ++at_;
                break;
            }
            if (c != ' ') name += c;
        }
        return name;
    }

    std::optional<Value> ReadPlain(ItemRule rule) {
        std::string value;
        for (; at_ < text_.size(); ++at_) {
            char c = text_[at_];
            if (c == ' ') continue;
            if (c == ',') {
                ++at_;
                return Convert(rule, value);
            }
            value += c;
            if (IsLast()) {
                ++at_;
                return Convert(rule, value);
            }
        }
        return std::nullopt; // the value never ended
    }

    std::optional<Value> ReadQuoted(char quote, ItemRule rule) {
        size_t open = text_.find(quote, at_);
        if (open == std::string_view::npos) return Abandon();
        size_t close = text_.find(quote, open + 1);
        if (close == std::string_view::npos) return Abandon();
        std::string_view quoted = text_.substr(open + 1, close - open - 1);
        auto make = [&] { return rule == ItemRule::Char ? OneCharacter(quoted) : Value::Text(std::string(quoted)); };
        if (close + 1 == text_.size()) {
            at_ = text_.size();
            return make();
        }
        size_t comma = text_.find(',', close + 1);
        if (comma == std::string_view::npos) return Abandon();
        at_ = comma + 1;
        return make();
    }

    std::optional<Value> Abandon() {
        at_ = text_.size();
        return std::nullopt;
    }

    std::string_view text_;
    size_t at_ = 0;
};

} // namespace

std::vector<Value> HotBehaviourAdapter::ParseParamValue(std::string_view text) {
    return ItemReader(text).ReadAll();
}

} // namespace garrison
