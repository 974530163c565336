/*
 * Turns a float or double into the shortest text that reads back as the same value. Format settles
 * NaN, infinities and zero first, then writes magnitudes from 1e-5 up to but excluding 1e15
 * without an exponent, through Expand, and the rest in scientific form.
 */
#include "engine/numbers.h"

#include <cfenv>
#include <charconv>

namespace garrison {

namespace {

// Rewrites a shortest "d.dddde±x" text without an exponent.
std::string Expand(const char* text, size_t length) {
    std::string s(text, length);
    size_t e = s.find('e');
    if (e == std::string::npos) return s;
    int exponent = std::stoi(s.substr(e + 1));
    std::string mantissa = s.substr(0, e);
    bool negative = mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    size_t dot = mantissa.find('.');
    int integerDigits = dot == std::string::npos ? static_cast<int>(mantissa.size()) : static_cast<int>(dot);
    for (char c : mantissa)
        if (c != '.') digits += c;
    // Where the decimal point falls, counted from the start of `digits`: "1.5e-05" gives digits
    // "15" and point 1 - 5 = -4, hence "0.000015"; "1e+06" gives point 7, hence "1" and six zeros.
    int point = integerDigits + exponent;
    std::string out;
    if (point <= 0) {
        out = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    } else if (point >= static_cast<int>(digits.size())) {
        out = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        out = digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
    }
    return negative ? "-" + out : out;
}

template <class F>
std::string Format(F v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Must precede the range test, which zero fails, so it would come out in scientific form.
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    char buffer[64];
    F magnitude = std::fabs(v);
    if (magnitude >= F(1e-5) && magnitude < F(1e15)) {
        // The general format may still choose an exponent, which Expand removes.
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general);
        return Expand(buffer, static_cast<size_t>(end - buffer));
    }
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
    std::string s(buffer, static_cast<size_t>(end - buffer));
    size_t e = s.find('e');
    // Scientific output of a finite value always has an 'e', so the find cannot miss.
    s[e] = 'E';
    return s;
}

} // namespace

std::string FormatNumber(float v) { return Format(v); }
std::string FormatNumber(double v) { return Format(v); }

} // namespace garrison
