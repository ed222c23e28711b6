/*
 * Reads the platform's performance counter as seconds since the first reading, and the local time
 * as seven integers. The start count and tick length are taken once and kept in clockStart.
 */
#include "core/clock.h"

#include "platform/clock.h"

namespace Vorn {

namespace {

// First-use values; the host runs no two callbacks at once, so no lock guards them.
struct ClockStart {
    bool started = false;
    double secondsPerTick = 0.0;
    uint64_t startCounter = 0;
};

constinit ClockStart clockStart;

}  // namespace

uint64_t GetPerformanceFrequency()
{
    static const uint64_t frequency = Platform::QueryPerformanceFrequency();
    return frequency;
}

double GetClockSeconds()
{
    if (!clockStart.started) {
        clockStart.secondsPerTick = 1.0 / static_cast<double>(GetPerformanceFrequency());
        clockStart.startCounter = Platform::QueryPerformanceCounter();
        clockStart.started = true;
    }
    const uint64_t now = Platform::QueryPerformanceCounter();
    // Subtracting as integers before the conversion keeps small tick differences exact even when
    // the raw counter is too large for a double to hold exactly.
    return static_cast<double>(now - clockStart.startCounter) * clockStart.secondsPerTick;
}

void GetLocalTimeWords(int32_t out[7])
{
    const Platform::SystemTime time = Platform::GetLocalTime();
    out[0] = time.year;
    out[1] = time.month;
    out[2] = time.day;
    out[3] = time.hour;
    out[4] = time.minute;
    out[5] = time.second;
    out[6] = time.milliseconds;
}

}  // namespace Vorn
