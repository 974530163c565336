/*
 * Formats times as text, parses separated lists into numbers, draws weighted indices and hands out
 * two shared assets. StrConvertInts and StrConvertFloats cut their text with TrimEnd, GetList cuts
 * its own, and the pieces then go to strict parsers that throw on malformed input. The time texts
 * come from division and remainder on a number of seconds. The class's fields are just the two
 * cached assets, filled on first use.
 */
#include "common/global.h"

#include "common/hot_asset_source.h"
#include "engine/content/template.h"
#include "engine/log.h"
#include "engine/numbers.h"
#include "engine/platform/resources.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/render/material.h"
#include "engine/ui/graphic.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace garrison {

namespace {

constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerDay = 86400;
// The minute clock shows 60:00 to 60:59 before it caps.
constexpr int kMinuteClockCap = 3660;
constexpr const char* kGrayMaterial = "Fix/Mat/Gray";
constexpr const char* kCommonItem = "UiPrefabs/Common/Item";
constexpr const char* kNotANumber = "Input string was not in a correct format.";

// The casts are needed because std::isspace is undefined for a negative char, which a byte of
// UTF-8 text can be. The result is a view into the caller's text and lives no longer than it.
std::string_view TrimSpace(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Drops one leading '+' (from_chars reads only '-'); a sign after it is not a number.
bool DropPlus(std::string_view& text) {
    if (!text.starts_with('+')) return true;
    text.remove_prefix(1);
    return !text.starts_with('-') && !text.starts_with('+');
}

// Reads the whole piece or throws: " 12 " gives 12 and "+7" gives 7, "12x" and a blank piece throw
// invalid_argument, and "3000000000" throws out_of_range.
int32_t ParseInt32(std::string_view piece) {
    std::string_view text = TrimSpace(piece);
    int32_t value = 0;
    if (!DropPlus(text)) throw std::invalid_argument(kNotANumber);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        throw std::out_of_range("Value was either too large or too small for an Int32.");
    // from_chars stops quietly at the first character it cannot use, so without the test of `end`
    // the text "12x" would read as 12.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        throw std::invalid_argument(kNotANumber);
    return value;
}

// A decimal number: digits with an optional point and fraction (at least one digit), then an optional
// exponent. No hexadecimal, infinity or NaN texts.
bool IsDecimalNumber(std::string_view text) {
    size_t at = 0;
    if (at < text.size() && text[at] == '-') ++at;
    auto digits = [&] {
        size_t from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at - from;
    };
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "-" fail.
    size_t mantissa = digits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (digits() == 0) return false;
    }
    return at == text.size();
}

// Whether a decimal number's exponent is negative (a number beyond even a double's range is told by it).
bool HasNegativeExponent(std::string_view number) {
    // Call this only on a text IsDecimalNumber has accepted: there the exponent letter is followed
    // by a sign or a digit, which keeps the read at e + 1 inside the view.
    size_t e = number.find_first_of("eE");
    return e != std::string_view::npos && number[e + 1] == '-';
}

float ParseFloat(std::string_view piece) {
    std::string_view text = TrimSpace(piece);
    // The form is checked beforehand because from_chars by itself would accept "inf" and "nan" and
    // ignore trailing characters.
    if (!DropPlus(text) || !IsDecimalNumber(text)) throw std::invalid_argument(kNotANumber);
    const char* end = text.data() + text.size();
    float value = 0;
    if (std::from_chars(text.data(), end, value).ec == std::errc()) return value;
    // Out of a float's range: too small a number reads as zero, too large a one is an error.
    double wide = 0;
    // The double tells the two cases apart: "1e39" fits a double but exceeds the largest float, so
    // it throws, while "1e-50" is tiny and reads as zero. "1e400" and "1e-400" miss even a
    // double's range, so the sign of the exponent decides.
    const bool tooLarge = std::from_chars(text.data(), end, wide).ec == std::errc()
                              ? std::fabs(wide) > std::numeric_limits<float>::max()
                              : !HasNegativeExponent(text);
    if (tooLarge) throw std::out_of_range("Value was either too large or too small for a Single.");
    // The sign survives the rounding to zero: "-1e-50" gives -0.0f.
    return text.starts_with('-') ? -0.0f : 0.0f;
}

// Pads to at least two digits and never cuts: 5 gives "05", 100 gives "100". The callers pass
// values of zero or more.
std::string TwoDigits(int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

} // namespace

std::vector<std::string> Global::TrimEnd(const std::string& str, char spli) {
    if (str.empty()) return {};
    std::string_view text(str);
    // Only one trailing separator goes. With ',' the text "1,2," gives "1" and "2", but "1,2,,"
    // gives "1", "2" and an empty piece.
    if (text.back() == spli) text.remove_suffix(1);
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(spli, start);
        pieces.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    // A lone separator has become an empty text by now and would otherwise come back as one empty
    // piece.
    if (pieces.size() == 1 && pieces[0].empty()) return {};
    return pieces;
}

std::string Global::GetMinuteTime(float time) {
    if (time <= 0) return "0:00";
    int t = SaturatingCast<int>(time);
    if (t >= kMinuteClockCap) return "59:59";
    int minutes = t / kSecondsPerMinute;
    int seconds = t % kSecondsPerMinute;
    // Below 600 seconds the minutes have a single digit, hence the leading zero.
    return (t < 600 ? "0" : "") + std::to_string(minutes) + ":" + TwoDigits(seconds);
}

std::string Global::GetDateTime(int time) {
    return time < 0 ? "0 S" : GetDateTime(time, "D", "H", "M", "S");
}

// `hours` counts all whole hours, so the days are taken out of it again: 90000 s is 25 hours, 1
// day and 25 - 24 = 1 hour, "1D1H" with the short unit names. In the same way 3725 s is 62 - 60 =
// 2 minutes past 1 hour, "1H2M".
std::string Global::GetDateTime(int time, const std::string& dayStr, const std::string& hourStr,
                                const std::string& minuteStr, const std::string& secondStr) {
    if (time < 0) return "0" + secondStr;
    int hours = time / kSecondsPerHour;
    if (time >= kSecondsPerDay) {
        int days = time / kSecondsPerDay;
        return std::to_string(days) + dayStr + std::to_string(hours - 24 * days) + hourStr;
    }
    if (time >= kSecondsPerHour)
        return std::to_string(hours) + hourStr + std::to_string(time / kSecondsPerMinute - 60 * hours) + minuteStr;
    int minutes = time / kSecondsPerMinute;
    int seconds = time % kSecondsPerMinute;
    // Only the seconds are left out when zero, so 120 gives "2M" and 0 gives "0M", while 45 gives
    // "0M45S".
    if (seconds == 0) return std::to_string(minutes) + minuteStr;
    return std::to_string(minutes) + minuteStr + std::to_string(seconds) + secondStr;
}

std::vector<int32_t> Global::GetList(const std::string& str) {
    std::vector<int32_t> values;
    std::string_view text(str);
    size_t start = 0;
    while (start <= text.size()) {
        size_t bar = text.find('|', start);
        std::string_view piece =
            text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        // Empty pieces are skipped here, unlike in StrConvertInts: "1||2|" gives 1 and 2. A piece
        // of blanks is not empty and throws.
        if (!piece.empty()) values.push_back(ParseInt32(piece));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return values;
}

// With `isMore`, 90.5 gives "1M30.5S" and 3900 gives "1H5M"; without it they give "1M" and "1H".
// The second unit is written even when zero, so 120 gives "2M0S".
std::string Global::TimeFormat(float upgradeTime, bool isMore) {
    float t = upgradeTime;
    int whole = SaturatingCast<int>(t);
    // The bound is inclusive, so exactly 60 reads "60S" and not "1M". Seconds are formatted from
    // the float and keep their fraction; the larger units use whole numbers.
    if (t <= kSecondsPerMinute) return FormatNumber(t) + "S";
    if (t < kSecondsPerHour) {
        std::string text = std::to_string(whole / kSecondsPerMinute) + "M";
        return isMore ? text + FormatNumber(std::fmod(t, static_cast<float>(kSecondsPerMinute))) + "S" : text;
    }
    if (t < kSecondsPerDay) {
        std::string text = std::to_string(whole / kSecondsPerHour) + "H";
        int rest = SaturatingCast<int>(std::fmod(t, static_cast<float>(kSecondsPerHour)));
        return isMore ? text + std::to_string(rest / kSecondsPerMinute) + "M" : text;
    }
    std::string text = std::to_string(whole / kSecondsPerDay) + "D";
    int rest = SaturatingCast<int>(std::fmod(t, static_cast<float>(kSecondsPerDay)));
    return isMore ? text + std::to_string(rest / kSecondsPerHour) + "H" : text;
}

std::string Global::GetCommonTime(int time) {
    if (time <= 0) return "00:00:00";
    int hours = time / kSecondsPerHour;
    // Minutes past the hour: 3725 s is 62 whole minutes less 60 * 1, giving "01:02:05". Hours are
    // not wrapped into days.
    int minutes = time / kSecondsPerMinute - 60 * hours;
    return TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(time % kSecondsPerMinute);
}

// Compares one draw with running sums: weights 1, 0, 3 give sums 1, 1, 4, so a draw of 0 picks
// index 0 and 1 to 3 pick index 2. The zero weight adds nothing to the sum before it and cannot be
// picked. The sums are 64-bit so that adding large 32-bit weights does not overflow.
int Global::WeightRandomPos(const std::vector<int32_t>& weights) {
    std::vector<int64_t> sums;
    int64_t total = 0;
    for (int32_t w : weights)
        sums.push_back(total += w);
    // With no weights or a zero sum of zero weights nothing is drawn; r stays 0, which is below
    // none of the sums, and the result is -1.
    int64_t r = total > 0 ? Random::Range(0, SaturatingCast<int>(static_cast<double>(total))) : 0;
    for (size_t i = 0; i < sums.size(); ++i)
        if (r < sums[i]) return static_cast<int>(i);
    return -1;
}

std::vector<int32_t> Global::StrConvertInts(const std::string& str, char split) {
    std::vector<int32_t> values;
    // TrimEnd keeps inner empty pieces and ParseInt32 rejects them, so "1,,2" throws with ',' as
    // separator, while an empty text gives an empty list. StrConvertFloats behaves alike.
    for (const std::string& piece : TrimEnd(str, split))
        values.push_back(ParseInt32(piece));
    return values;
}

std::vector<float> Global::StrConvertFloats(const std::string& str, char split) {
    std::vector<float> values;
    for (const std::string& piece : TrimEnd(str, split))
        values.push_back(ParseFloat(piece));
    return values;
}

std::shared_ptr<Material> Global::Gray_Mat() {
    if (!m_materialGray) {
        m_materialGray = Resources::Load<Material>(kGrayMaterial);
        // Nothing is cached on a failed load, so the load and this warning repeat on each call
        // until the material is found.
        if (!m_materialGray) Log::Warning("Global: the grey material {} is missing", kGrayMaterial);
    }
    return m_materialGray;
}

std::shared_ptr<Template> Global::CommonItem() {
    if (!m_Item) {
        Value asset = HotAssetSource::Load(kCommonItem);
        // The loader may return an asset of any type, so the type is checked before the
        // conversion. Anything else leaves m_Item empty and the next call tries again.
        if (!asset.IsVoid() && !asset.IsNull() && asset.Type()->IsA(ClassType<Template>()))
            m_Item = FromValue<std::shared_ptr<Template>>(asset);
    }
    return m_Item;
}

void Global::Gray(Handle<Graphic> graphic, bool state) {
    if (!graphic) return;
    // If the grey material could not be loaded, Gray_Mat is null and the graphic gets the same
    // null material as with `state` false.
    graphic->material = state ? Gray_Mat() : nullptr;
}

GARRISON_REFLECT(Global) {
    r.Constructor();
    r.StaticField("m_materialGray", &Global::m_materialGray);
    r.StaticField("m_Item", &Global::m_Item);
    r.Static("TrimEnd", &Global::TrimEnd);
    r.Static("GetMinuteTime", &Global::GetMinuteTime);
    // GetDateTime is overloaded, so the casts are needed to say which overload each registration
    // means.
    r.Static("GetDateTime", static_cast<std::string (*)(int)>(&Global::GetDateTime));
    r.Static("GetDateTime", static_cast<std::string (*)(int, const std::string&, const std::string&, const std::string&,
                                                        const std::string&)>(&Global::GetDateTime));
    r.Static("GetList", &Global::GetList);
    r.Static("TimeFormat", &Global::TimeFormat);
    r.Static("GetCommonTime", &Global::GetCommonTime);
    r.Static("WeightRandomPos", &Global::WeightRandomPos);
    r.Static("StrConvertInts", &Global::StrConvertInts);
    r.Static("StrConvertFloats", &Global::StrConvertFloats);
    r.StaticProperty("Gray_Mat", &Global::Gray_Mat);
    r.StaticProperty("CommonItem", &Global::CommonItem);
    r.Static("Gray", &Global::Gray);
}

} // namespace garrison
