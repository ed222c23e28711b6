// The library clock read by logging: seconds since first use on the performance counter, and the
// local wall-clock time as seven words.
#pragma once

#include <cstdint>

namespace Vorn {

// Counter ticks per second, read once and cached.
uint64_t GetPerformanceFrequency();

// Seconds since the first call of this function.
double GetClockSeconds();

// Year, month, day, hour, minute, second, millisecond of the local time.
void GetLocalTimeWords(int32_t out[7]);

}  // namespace Vorn
