/*
 * Helpers without state of their own: digests through OpenSSL, date and clock arithmetic on ticks,
 * a screen ratio and a frame-by-frame wait. Both digest functions run inside one wrapper that
 * gives their errors a common prefix, and both stamp-to-date functions share one conversion that
 * checks for overflow.
 */
#include "common/tool.h"

#include "engine/platform/screen.h"
#include "engine/reflect.h"
#include "engine/time.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace garrison {

namespace {

constexpr float kDesignWidth = 1280.0f;
constexpr float kDesignHeight = 720.0f;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerDay = 86400;

// Holds one running digest: Add may be called any number of times, then Hex once. Hex finalises
// the context, so another digest needs a new object.
class Md5 {
public:
    Md5() : context_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
        // The context is null when its allocation fails, and the initialisation can fail where the
        // library's set-up does not offer MD5.
        if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr) != 1)
            throw std::runtime_error("MD5 is not available");
    }
    void Add(const void* data, size_t size) {
        if (EVP_DigestUpdate(context_.get(), data, size) != 1) throw std::runtime_error("MD5 update failed");
    }
    std::string Hex() {
        // The buffer fits the longest digest of the library; size then receives the actual length,
        // 16 bytes for MD5.
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int size = 0;
        if (EVP_DigestFinal_ex(context_.get(), digest.data(), &size) != 1) throw std::runtime_error("MD5 final failed");
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string hex;
        for (unsigned int i = 0; i < size; ++i) {
            // High half first: the byte 63 gives 63 >> 4 = 3 and 63 & 15 = 15, hence "3f".
            hex += kDigits[digest[i] >> 4];
            hex += kDigits[digest[i] & 15];
        }
        return hex;
    }

private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context_;
};

template <class F>
std::string Md5Reporting(F&& digest) {
    try {
        return digest();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("md5file() fail, error:") + e.what());
    }
}

// Integer division drops the part day: 36 hours give 1.
int64_t WholeDays(TimeSpan span) {
    return span.Ticks / TimeSpan::TicksPerDay;
}

DateTime ParseDate(const std::string& text) {
    DateTime date;
    if (!DateTime::TryParse(text, date)) throw std::invalid_argument("字串參數不正確!");
    return date;
}

} // namespace

std::string Tool::Md5String(const std::string& str) {
    return Md5Reporting([&] {
        Md5 md5;
        md5.Add(str.data(), str.size());
        return md5.Hex();
    });
}

std::string Tool::Md5File(const std::string& file) {
    return Md5Reporting([&] {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error("could not open " + file);
        Md5 md5;
        std::array<char, 64 * 1024> chunk{};
        // The last read usually fails for want of a full chunk but still delivers bytes, so gcount
        // is tested as well: 100,000 bytes arrive as 65,536 and then 34,464. An empty file adds
        // nothing and gets the digest of empty input.
        while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0)
            md5.Add(chunk.data(), static_cast<size_t>(in.gcount()));
        // Reaching the end sets only the eof and fail bits; the bad bit means that reading itself
        // broke off.
        if (in.bad()) throw std::runtime_error("could not read " + file);
        return md5.Hex();
    });
}

bool Tool::IsCanFree(DateTime upTime, DateTime nowTime, DateTime fixTime) {
    // With fixTime at 05:00 on day 1, 04:00 on day 2 is 23 hours on (day 0) and 06:00 is 25 hours
    // on (day 1), so the result is true.
    return WholeDays(upTime - fixTime) != WholeDays(nowTime - fixTime);
}

int Tool::GetSurpTime(DateTime NowDateTime, int fixHour) {
    int hour = NowDateTime.Hour();
    // At 21:30:15 with fixHour 5 this is -57600 - 1800 - 15 = -59415; adding a day gives 26985
    // seconds, or 7:29:45.
    int seconds = (fixHour - hour) * kSecondsPerHour - NowDateTime.Minute() * 60 - NowDateTime.Second();
    return hour >= fixHour ? seconds + kSecondsPerDay : seconds;
}

bool Tool::IsOpeningTime(int startTime, int lastTime, int nowTime) {
    // Half-open: startTime itself is open, lastTime is already closed.
    return startTime <= nowTime && nowTime < lastTime;
}

float Tool::AdaptScale() {
    // A 2560 × 1080 screen gives 2 / 1.5, about 1.33; any 16:9 screen gives 1.
    return (static_cast<float>(Screen::width()) / kDesignWidth) /
           (static_cast<float>(Screen::height()) / kDesignHeight);
}

int64_t Tool::GetCurrentTimeStamp() {
    return DateTimeToTimestamp(DateTime::UtcNow());
}

int64_t Tool::DateTimeToTimestamp(DateTime time) {
    // Converted to universal time first, because the epoch is counted in it; the division drops
    // fractions of a second.
    return (time.ToUniversalTime().Ticks - DateTime::kUnixEpochTicks) / TimeSpan::TicksPerSecond;
}

namespace {
// Ticks since year 1 of `count` units after the Unix epoch; a stamp that no date can hold is a range error.
int64_t TicksAfterEpoch(int64_t count, int64_t ticksPerUnit) {
    int64_t offset = 0, ticks = 0;
    // Signed overflow is undefined in C++, so the builtins do the sums and report it. A negative
    // total would lie before year 1.
    if (__builtin_mul_overflow(count, ticksPerUnit, &offset) ||
        __builtin_add_overflow(DateTime::kUnixEpochTicks, offset, &ticks) || ticks < 0)
        throw std::out_of_range("time stamp " + std::to_string(count) + " is outside the dates");
    return ticks;
}
} // namespace

DateTime Tool::GetTime(int64_t timeStamp) {
    return DateTime{TicksAfterEpoch(timeStamp, TimeSpan::TicksPerSecond), true}.ToLocalTime();
}

DateTime Tool::CovertDataTime(int64_t time_Long) {
    // TicksPerSecond / 1000 is one millisecond, so 1500 lands 1.5 seconds after the epoch.
    return {TicksAfterEpoch(time_Long, TimeSpan::TicksPerSecond / 1000), false};
}

TimeSpan Tool::toCompareDate(const std::string& d1, const std::string& d2) {
    return toCompareDate(ParseDate(d1), ParseDate(d2));
}

TimeSpan Tool::toCompareDate(DateTime d1, DateTime d2) {
    return d1 > d2 ? d1 - d2 : d2 - d1;
}

Routine Tool::WaitForRealSeconds(float time) {
    double start = Time::realtimeSinceStartup();
    // A time of 0 or less ends the routine without waiting for a frame.
    while (Time::realtimeSinceStartup() - start < time)
        co_await NextFrame();
}

bool Tool::ContainChinese(const std::string&) {
    return false;
}

GARRISON_REFLECT(Tool) {
    r.Static("Md5String", &Tool::Md5String);
    r.Static("Md5File", &Tool::Md5File);
    r.Static("IsCanFree", &Tool::IsCanFree);
    r.Static("GetSurpTime", &Tool::GetSurpTime);
    r.Static("IsOpeningTime", &Tool::IsOpeningTime);
    r.Static("AdaptScale", &Tool::AdaptScale);
    r.Static("GetCurrentTimeStamp", &Tool::GetCurrentTimeStamp);
    r.Static("DateTimeToTimestamp", &Tool::DateTimeToTimestamp);
    r.Static("GetTime", &Tool::GetTime);
    r.Static("CovertDataTime", &Tool::CovertDataTime);
    // The casts choose between the two overloads.
    r.Static("toCompareDate", static_cast<TimeSpan (*)(const std::string&, const std::string&)>(&Tool::toCompareDate));
    r.Static("toCompareDate", static_cast<TimeSpan (*)(DateTime, DateTime)>(&Tool::toCompareDate));
    // An unstarted routine, which EnumCoroutine.StartCoroutine runs.
    r.Static("WaitForRealSeconds",
             [](float time) { return std::make_shared<Routine>(Tool::WaitForRealSeconds(time)); });
    r.Static("ContainChinese", &Tool::ContainChinese);
}

} // namespace garrison
