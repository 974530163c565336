#pragma once
// Tool: MD5 digests, Unix time stamps, day and hour arithmetic and a real-time wait. Stateless; main thread.

#include "common/date_time.h"
#include "engine/routine.h"

#include <cstdint>
#include <string>

namespace garrison {

class Tool {
public:
    // 32 lower-case hex digits of the MD5 of the text's bytes; any failure throws "md5file() fail, error:...".
    static std::string Md5String(const std::string& str);
    static std::string Md5File(const std::string& file);

    // Whether the two times fall on different days counted (truncated toward zero) from `fixTime`.
    static bool IsCanFree(DateTime upTime, DateTime nowTime, DateTime fixTime);
    // Seconds until the clock next reads fixHour:00:00; at exactly fixHour that is the next day's.
    static int GetSurpTime(DateTime NowDateTime, int fixHour);
    static bool IsOpeningTime(int startTime, int lastTime, int nowTime);
    // How much wider than the design ratio of 1280 × 720 the screen is.
    static float AdaptScale();

    static int64_t GetCurrentTimeStamp();
    static int64_t DateTimeToTimestamp(DateTime time);
    // The local time of a Unix time stamp, by the zone offset at that instant.
    static DateTime GetTime(int64_t timeStamp);
    // 1970-01-01 00:00 plus the milliseconds, with no zone conversion.
    static DateTime CovertDataTime(int64_t time_Long);

    // The absolute difference of two dates; texts that are not dates throw "字串參數不正確!".
    static TimeSpan toCompareDate(const std::string& d1, const std::string& d2);
    static TimeSpan toCompareDate(DateTime d1, DateTime d2);

    // Waits, one frame per step, until `time` real seconds have passed since its first step.
    static Routine WaitForRealSeconds(float time);
    // Always false: callers treat every text as free of Chinese characters.
    static bool ContainChinese(const std::string& input);
};

} // namespace garrison
