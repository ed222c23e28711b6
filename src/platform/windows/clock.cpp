/*
 * Converts Windows clock readings to the layer's own types. Counter values are raw ticks and
 * become seconds only when divided by the frequency.
 */
#include "platform/clock.h"

#include "platform/windows/windows_api.h"

namespace Vorn::Platform {

namespace {

// FILETIME counts 100 ns ticks from 1601-01-01 UTC.
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;

SystemTime FromSystemTime(const SYSTEMTIME& time)
{
    // Positional, so the order matters: the day of the week comes before the day of the month.
    return SystemTime{time.wYear, time.wMonth,  time.wDayOfWeek, time.wDay,
                      time.wHour, time.wMinute, time.wSecond,    time.wMilliseconds};
}

}  // namespace

uint64_t QueryPerformanceCounter()
{
    LARGE_INTEGER ticks{};
    ::QueryPerformanceCounter(&ticks);
    return static_cast<uint64_t>(ticks.QuadPart);
}

uint64_t QueryPerformanceFrequency()
{
    LARGE_INTEGER frequency{};
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<uint64_t>(frequency.QuadPart);
}

SystemTime LocalTimeAt(int64_t unixSeconds, int64_t nanoseconds)
{
    // Unix second 0 with 1500 ns gives 116444736000000015 ticks; anything below 100 ns is cut off.
    const uint64_t ticks =
        static_cast<uint64_t>((unixSeconds + kSecondsFrom1601To1970) * kTicksPerSecond + nanoseconds / 100);
    const FILETIME utcFile{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    // The null time zone selects the system's current one. A failed conversion yields an all-zero
    // time.
    if (!::FileTimeToSystemTime(&utcFile, &utc) || !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
        return SystemTime{};
    }
    return FromSystemTime(local);
}

SystemTime GetLocalTime()
{
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return FromSystemTime(now);
}

}  // namespace Vorn::Platform
