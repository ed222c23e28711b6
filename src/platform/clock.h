// The performance counter and the local time (the Windows calls; clock_gettime and localtime_r
// on Linux).
#pragma once

#include <cstdint>

namespace Vorn::Platform {

// Ticks of a monotonic counter; the frequency says how many ticks make a second.
uint64_t QueryPerformanceCounter();
uint64_t QueryPerformanceFrequency();

// The local wall-clock time split as the Windows SYSTEMTIME record splits it (month 1-12,
// day of week 0 = Sunday).
struct SystemTime {
    int32_t year;
    int32_t month;
    int32_t dayOfWeek;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t milliseconds;
};

SystemTime GetLocalTime();

// Splits a point in time (seconds and nanoseconds since the Unix epoch) into local time words.
SystemTime LocalTimeAt(int64_t unixSeconds, int64_t nanoseconds);

}  // namespace Vorn::Platform
