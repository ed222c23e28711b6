// When the signed league tokens are loaded again: a minute before the earliest of them expires,
// as a due time of the steady clock of jobs. Expiries are read against the system clock.
#pragma once

#include <cstdint>

namespace Vorn::Client::Leagues {

// How long before a token's expiry it is revalidated, in nanoseconds.
inline constexpr int64_t kRevalidationLeadNs = 60'000'000'000;

// Now on the system clock, in 100-nanosecond ticks since 1970-01-01 UTC.
int64_t SystemTimeTicksNow();

// Replaces the system clock (null puts the real one back); for tests only.
void SetSystemClockForTesting(int64_t (*now)());

// The steady-clock due time of the revalidation of a token expiring at `expirySeconds`: the
// steady clock's `steadyNow` plus the time left until the expiry, less the lead. It is never
// sooner than `steadyNow + minimumDelayNs` (a due time in the past runs at once either way), and
// arithmetic past the int64 range stops at its end.
int64_t RevalidationDueTime(int64_t expirySeconds, int64_t systemTicksNow, int64_t steadyNow,
                            int64_t minimumDelayNs = 0);

}  // namespace Vorn::Client::Leagues
