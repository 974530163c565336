#include "launch/launch_support.h"

#include "common/language_mgr.h"
#include "common/tool.h"
#include "engine/platform/application.h"
#include "engine/scene_object.h"
#include "launch/hot_show_box.h"

#include <fmt/format.h>

#include <charconv>
#include <stdexcept>

namespace garrison::launch {

Handle<SceneObject> ShowQuittingBox(const std::string& textKey, const std::optional<std::string>& argument) {
    std::string text = LanguageMgr::Get(textKey);
    if (argument) {
        try {
            text = fmt::format(fmt::runtime(text), *argument);
        } catch (const fmt::format_error&) {
            // A table text that is no format is shown as it stands.
        }
    }
    return HotShowBox::Show(LanguageMgr::Get("warnTitle"), text,
                            [] { Application::Quit(Application::kStartUpFailed); });
}

std::string PercentEscaped(std::string_view text, std::string_view kept) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~';
        if (unreserved || kept.find(static_cast<char>(c)) != std::string_view::npos)
            out += static_cast<char>(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

namespace {

void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// `count` hex digits at `at`; advances past them.
uint32_t HexAt(std::string_view text, size_t& at, int count) {
    if (at + count > text.size()) throw std::invalid_argument("a cut escape at the end of the text");
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        int digit = HexDigit(text[at + i]);
        if (digit < 0) throw std::invalid_argument(fmt::format("an escape with the bad hex digit '{}'", text[at + i]));
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    at += count;
    return value;
}

bool IsWordCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

std::string RegexUnescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char c = text[i++];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i == text.size()) throw std::invalid_argument("a backslash at the end of the text");
        char e = text[i++];
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'f':
            out += '\f';
            break;
        case 'v':
            out += '\v';
            break;
        case 'a':
            out += '\a';
            break;
        case 'e':
            out += '\x1B';
            break;
        case 'b':
            out += '\b';
            break;
        case 'x':
            AppendUtf8(out, HexAt(text, i, 2));
            break;
        case 'u': {
            uint32_t code = HexAt(text, i, 4);
            // A high surrogate followed by an escaped low one is one character.
            if (code >= 0xD800 && code < 0xDC00 && i + 6 <= text.size() && text[i] == '\\' && text[i + 1] == 'u') {
                size_t next = i + 2;
                uint32_t low = HexAt(text, next, 4);
                if (low >= 0xDC00 && low < 0xE000) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    i = next;
                }
            }
            if (code >= 0xD800 && code < 0xE000) code = 0xFFFD; // a lone surrogate has no UTF-8 form
            AppendUtf8(out, code);
            break;
        }
        case 'c': {
            if (i == text.size()) throw std::invalid_argument("a cut control escape at the end of the text");
            char letter = text[i++];
            if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
            if (letter < '@' || letter > '_') throw std::invalid_argument("an unknown control escape");
            out += static_cast<char>(letter - '@');
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                // Up to three octal digits, the first one included.
                uint32_t value = static_cast<uint32_t>(e - '0');
                for (int n = 1; n < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++n)
                    value = value * 8 + static_cast<uint32_t>(text[i++] - '0');
                AppendUtf8(out, value & 0xFF);
            } else if (IsWordCharacter(e)) {
                throw std::invalid_argument(fmt::format("the unknown escape \\{}", e));
            } else {
                out += e;
            }
        }
    }
    return out;
}

std::string ControlsEscapedInStrings(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    bool inString = false;
    bool escaped = false;
    for (char c : json) {
        auto byte = static_cast<unsigned char>(c);
        if (inString && byte < 0x20) {
            out += fmt::format("\\u{:04x}", byte);
            continue;
        }
        out += c;
        if (escaped) {
            escaped = false;
        } else if (inString && c == '\\') {
            escaped = true;
        } else if (c == '"') {
            inString = !inString;
        }
    }
    return out;
}

std::string Md5Of(std::span<const uint8_t> bytes) {
    return Tool::Md5String(std::string(bytes.begin(), bytes.end()));
}

std::string Trimmed(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::optional<int32_t> ParseInt32(std::string_view text) {
    std::string trimmed = Trimmed(text);
    std::string_view digits = trimmed;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') return std::nullopt;
    }
    if (digits.empty()) return std::nullopt;
    int32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

} // namespace garrison::launch
