// The steady clock of job due times: nanoseconds of a monotonic clock, replaceable in tests.
#pragma once

#include <cstdint>

namespace Vorn {

// Now, in nanoseconds of the process's steady clock.
int64_t SteadyClockNow();

// Replaces the clock (null puts the real one back); for tests only.
void SetSteadyClockForTesting(int64_t (*now)());

}  // namespace Vorn
