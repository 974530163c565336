/*
 * Converts between tick counts, calendar fields and text, and between the local and UTC clocks.
 * Dates go through day numbers counted from 1970, times of day through the remainder, and zone
 * changes through whole Unix seconds and the C library, with the fraction of a second added back
 * afterwards. Now is built from UtcNow and ToLocalTime, and TryParse hands its checked fields to
 * Local. The utc flag decides whether a conversion has anything to do.
 */
#include "common/date_time.h"

#include "engine/reflect.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace garrison {

namespace {

using namespace std::chrono;

constexpr int64_t kTicksPerSecond = TimeSpan::TicksPerSecond;

// Ticks of 10000-01-01, the first instant past the dates.
constexpr int64_t kMaxTicks = 3'155'378'976'000'000'000;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kEpochDays = DateTime::kUnixEpochTicks / TimeSpan::TicksPerDay;

// Rounds toward negative infinity, where C++ division truncates toward zero: FloorDiv(-1, 10) is
// -1, not 0. Instants before 1970 give negative Unix ticks and need this to fall in the right
// second.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Moves the day number from its origin in year 1 to the 1970 origin of sys_days: kUnixEpochTicks
// is day 719162, less kEpochDays is 0, so 1970-01-01.
year_month_day DateOf(int64_t ticks) {
    return year_month_day(sys_days(days(FloorDiv(ticks, TimeSpan::TicksPerDay) - kEpochDays)));
}

int64_t TicksOfDay(int64_t ticks) {
    return ticks - FloorDiv(ticks, TimeSpan::TicksPerDay) * TimeSpan::TicksPerDay;
}

int64_t UnixSecondsOf(int64_t ticks) {
    return FloorDiv(ticks - DateTime::kUnixEpochTicks, kTicksPerSecond);
}

int64_t TicksOfUnixSeconds(int64_t seconds) {
    return seconds * kTicksPerSecond + DateTime::kUnixEpochTicks;
}

// The wall-clock fields in the form mktime takes: years from 1900 and months from 0, so March 2024
// gives 124 and 2. The fraction of a second is dropped here.
std::tm FieldsOf(int64_t ticks) {
    year_month_day date = DateOf(ticks);
    int64_t second = TicksOfDay(ticks) / kTicksPerSecond;
    std::tm fields{};
    fields.tm_year = static_cast<int>(date.year()) - 1900;
    fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    fields.tm_hour = static_cast<int>(second / 3600);
    fields.tm_min = static_cast<int>(second / 60 % 60);
    fields.tm_sec = static_cast<int>(second % 60);
    // -1 leaves it to mktime to work out whether daylight saving time applies on that date.
    fields.tm_isdst = -1;
    return fields;
}

int64_t LocalTicksOfUnixSeconds(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff is the zone's offset east of UTC at that instant, in seconds: 3600 for a clock one
    // hour ahead.
    return TicksOfUnixSeconds(seconds + local.tm_gmtoff);
}

} // namespace

DateTime DateTime::Local(int year, int month, int day, int hour, int minute, int second) {
    const year_month_day fields{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                std::chrono::day(static_cast<unsigned>(day))};
    // ok() rejects days the month does not have, such as 30 February, and takes leap years into
    // account.
    if (year < 1 || year > 9999 || month < 1 || day < 1 || !fields.ok() || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        throw std::out_of_range("DateTime: the fields are not a date and time of the years 1 to 9999");
    auto date = sys_days(year_month_day(std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                        std::chrono::day(static_cast<unsigned>(day))));
    int64_t days = date.time_since_epoch().count() + kEpochDays;
    return {days * TimeSpan::TicksPerDay + (hour * 3600LL + minute * 60LL + second) * kTicksPerSecond, false};
}

DateTime DateTime::UtcNow() {
    auto sinceEpoch = duration_cast<std::chrono::microseconds>(system_clock::now().time_since_epoch()).count();
    return {kUnixEpochTicks + sinceEpoch * 10, true};
}

DateTime DateTime::Now() {
    return UtcNow().ToLocalTime();
}

bool DateTime::TryParse(const std::string& text, DateTime& out) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    char dateSep = 0, dateSep2 = 0;
    // %n stores the number of characters read and is not counted in the result, so 5 means a full
    // match. One-digit months and days pass too: for 2024-3-5, used is 8.
    if (std::sscanf(text.c_str(), "%4d%c%2d%c%2d%n", &year, &dateSep, &month, &dateSep2, &day, &used) != 5 ||
        dateSep != dateSep2 || (dateSep != '-' && dateSep != '/'))
        return false;
    std::string rest = text.substr(static_cast<size_t>(used));
    if (!rest.empty()) {
        int timeUsed = 0;
        if (rest[0] != ' ' && rest[0] != 'T') return false;
        if (std::sscanf(rest.c_str() + 1, "%2d:%2d%n", &hour, &minute, &timeUsed) != 2) return false;
        // For 2024-03-05 07:08:09, timeUsed is 5; the extra 1 skips the separator before the hour,
        // which leaves :09 for the seconds.
        rest = rest.substr(static_cast<size_t>(timeUsed) + 1);
        if (!rest.empty()) {
            int secondUsed = 0;
            // The seconds must use up the text, so anything after them fails the parse.
            if (std::sscanf(rest.c_str(), ":%2d%n", &second, &secondUsed) != 1 ||
                static_cast<size_t>(secondUsed) != rest.size())
                return false;
        }
    }
    year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                        std::chrono::day(static_cast<unsigned>(day))};
    // %2d also reads a sign, so negative fields can get this far. Checking here makes bad fields
    // return false instead of throwing from Local, and leaves out unchanged.
    if (year < 1 || !date.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    out = Local(year, month, day, hour, minute, second);
    return true;
}

DateTime DateTime::ToUniversalTime() const {
    if (utc) return *this;
    std::tm fields = FieldsOf(Ticks);
    std::time_t seconds = std::mktime(&fields);
    // mktime worked on whole seconds, so the ticks past the second are added back here.
    return {TicksOfUnixSeconds(seconds) + (Ticks - FloorDiv(Ticks, kTicksPerSecond) * kTicksPerSecond), true};
}

DateTime DateTime::ToLocalTime() const {
    if (!utc) return *this;
    int64_t whole = UnixSecondsOf(Ticks);
    // Half a second before 1970, whole is -1 and the part added back is 5,000,000 ticks.
    return {LocalTicksOfUnixSeconds(whole) + (Ticks - TicksOfUnixSeconds(whole)), false};
}

int DateTime::Year() const {
    return static_cast<int>(DateOf(Ticks).year());
}
int DateTime::Month() const {
    return static_cast<int>(static_cast<unsigned>(DateOf(Ticks).month()));
}
int DateTime::Day() const {
    return static_cast<int>(static_cast<unsigned>(DateOf(Ticks).day()));
}
int DateTime::Hour() const {
    return static_cast<int>(TicksOfDay(Ticks) / kTicksPerSecond / 3600);
}
int DateTime::Minute() const {
    return static_cast<int>(TicksOfDay(Ticks) / kTicksPerSecond / 60 % 60);
}
int DateTime::Second() const {
    return static_cast<int>(TicksOfDay(Ticks) / kTicksPerSecond % 60);
}

DateTime DateTime::AddSeconds(double seconds) const {
    // Both terms are checked against the span of the dates first, so the sum cannot overflow.
    const double delta = std::round(seconds * kTicksPerSecond);
    // -1 marks a delta that is too large or not a number, so the range test below throws for it as
    // well. A delta of 1.5 seconds is 15,000,000 ticks.
    const int64_t ticks = std::fabs(delta) < static_cast<double>(kMaxTicks) ? Ticks + static_cast<int64_t>(delta) : -1;
    if (ticks < 0 || ticks >= kMaxTicks)
        throw std::out_of_range("DateTime.AddSeconds: the result is outside the years 1 to 9999");
    return {ticks, utc};
}

GARRISON_REFLECT(TimeSpan) {
    r.StaticProperty("TicksPerSecond", [] { return TimeSpan::TicksPerSecond; });
    r.StaticProperty("TicksPerDay", [] { return TimeSpan::TicksPerDay; });
    r.Field("Ticks", &TimeSpan::Ticks);
    r.Property("TotalSeconds", &TimeSpan::TotalSeconds);
    r.Property("TotalDays", &TimeSpan::TotalDays);
    r.Property("Days", &TimeSpan::Days);
}

GARRISON_REFLECT(DateTime) {
    r.StaticProperty("kUnixEpochTicks", [] { return DateTime::kUnixEpochTicks; });
    r.Field("Ticks", &DateTime::Ticks);
    r.Field("utc", &DateTime::utc);
    r.Static("Local", &DateTime::Local);
    r.Static("TryParse", &DateTime::TryParse);
    r.StaticProperty("Now", &DateTime::Now);
    r.StaticProperty("UtcNow", &DateTime::UtcNow);
    r.Property("Year", &DateTime::Year);
    r.Property("Month", &DateTime::Month);
    r.Property("Day", &DateTime::Day);
    r.Property("Hour", &DateTime::Hour);
    r.Property("Minute", &DateTime::Minute);
    r.Property("Second", &DateTime::Second);
    r.Method("ToUniversalTime", &DateTime::ToUniversalTime);
    r.Method("ToLocalTime", &DateTime::ToLocalTime);
    r.Method("AddSeconds", &DateTime::AddSeconds);
}

} // namespace garrison
