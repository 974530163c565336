#pragma once
// DateTime and TimeSpan: calendar times and durations in 100-nanosecond ticks, the units the game assembly
// counts in. A DateTime counts ticks since 0001-01-01 00:00 on a wall clock: local time unless it came from
// a UTC source (`utc`). Value types.

#include "engine/value_type.h"

#include <cstdint>
#include <string>

namespace garrison {

struct TimeSpan {
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerDay = 86'400 * TicksPerSecond;

    int64_t Ticks = 0;

    double TotalSeconds() const { return static_cast<double>(Ticks) / TicksPerSecond; }
    double TotalDays() const { return static_cast<double>(Ticks) / TicksPerDay; }
    // Whole days, truncated toward zero.
    int Days() const { return static_cast<int>(Ticks / TicksPerDay); }
    friend bool operator==(const TimeSpan&, const TimeSpan&) = default;
};

struct DateTime {
    // Ticks of 1970-01-01 00:00.
    static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

    int64_t Ticks = 0;
    bool utc = false;

    // Local time from calendar fields; fields that are no date of the years 1 to 9999 throw std::out_of_range.
    static DateTime Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    static DateTime Now();
    static DateTime UtcNow();
    // Parses "yyyy-mm-dd" or "yyyy/mm/dd", optionally followed by " hh:mm" or " hh:mm:ss" (or 'T' in place of
    // the space), as a local time; false when the text is not such a date.
    static bool TryParse(const std::string& text, DateTime& out);

    // The same instant on the UTC clock and on the local clock, by the zone offset of that instant.
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;

    // Throws std::out_of_range for a result outside the years 1 to 9999.
    DateTime AddSeconds(double seconds) const;
    friend TimeSpan operator-(const DateTime& a, const DateTime& b) { return {a.Ticks - b.Ticks}; }
    friend bool operator==(const DateTime& a, const DateTime& b) { return a.Ticks == b.Ticks; }
    friend auto operator<=>(const DateTime& a, const DateTime& b) { return a.Ticks <=> b.Ticks; }
};

template <>
inline constexpr bool kValueType<TimeSpan> = true;
template <>
inline constexpr bool kValueType<DateTime> = true;

} // namespace garrison
