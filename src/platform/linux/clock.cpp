/*
 * Counts performance ticks in nanoseconds of the monotonic clock and splits the real-time clock
 * into local date and time words.
 */
#include "platform/clock.h"

#include <ctime>

namespace Vorn::Platform {

namespace {
constexpr uint64_t kNanosecondsPerSecond = 1'000'000'000;
}

uint64_t QueryPerformanceCounter()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 5 ns give 2000000005; 64 bits last for over 500 years.
    return static_cast<uint64_t>(now.tv_sec) * kNanosecondsPerSecond + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t QueryPerformanceFrequency()
{
    return kNanosecondsPerSecond;
}

SystemTime LocalTimeAt(int64_t unixSeconds, int64_t nanoseconds)
{
    const time_t seconds = static_cast<time_t>(unixSeconds);
    tm parts{};
    localtime_r(&seconds, &parts);
    // tm counts years from 1900 and months from 0. Nanoseconds are cut, not rounded: 1999999 gives
    // 1 ms.
    return SystemTime{
        parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_wday, parts.tm_mday,
        parts.tm_hour,        parts.tm_min,     parts.tm_sec,  static_cast<int32_t>(nanoseconds / 1'000'000),
    };
}

SystemTime GetLocalTime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return LocalTimeAt(now.tv_sec, now.tv_nsec);
}

}  // namespace Vorn::Platform
