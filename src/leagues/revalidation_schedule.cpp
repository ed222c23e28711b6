/*
 * Turns a token's expiry in Unix seconds into a due time on the steady clock. The system clock
 * only measures the time left, and that difference is then added to the steady time, so the two
 * clocks' readings are never mixed. The arithmetic saturates at every step, so an extreme expiry
 * ends at a limit of int64 instead of wrapping.
 */
#include "leagues/revalidation_schedule.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>

namespace Vorn::Client::Leagues {

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kNanosecondsPerTick = 100;

int64_t RealSystemClock()
{
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

constinit std::atomic<int64_t (*)()> systemClock{&RealSystemClock};

int64_t Saturate(bool overflowed, int64_t value, bool towardMax)
{
    if (!overflowed) {
        return value;
    }
    return towardMax ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t SaturatingAdd(int64_t left, int64_t right)
{
    int64_t sum = 0;
    const bool overflowed = __builtin_add_overflow(left, right, &sum);
    // A sum overflows only when both operands have the same sign, so the sign of one gives the
    // direction.
    return Saturate(overflowed, sum, right > 0);
}

int64_t SaturatingSubtract(int64_t left, int64_t right)
{
    int64_t difference = 0;
    const bool overflowed = __builtin_sub_overflow(left, right, &difference);
    return Saturate(overflowed, difference, right < 0);
}

int64_t SaturatingMultiply(int64_t left, int64_t right)
{
    int64_t product = 0;
    const bool overflowed = __builtin_mul_overflow(left, right, &product);
    return Saturate(overflowed, product, (left < 0) == (right < 0));
}

}  // namespace

int64_t SystemTimeTicksNow()
{
    return systemClock.load(std::memory_order_relaxed)();
}

void SetSystemClockForTesting(int64_t (*now)())
{
    systemClock.store(now != nullptr ? now : &RealSystemClock, std::memory_order_relaxed);
}

int64_t RevalidationDueTime(int64_t expirySeconds, int64_t systemTicksNow, int64_t steadyNow, int64_t minimumDelayNs)
{
    // With an expiry of 1000 s and a system time of 900 s, 1,000,000,000 ticks remain, which is
    // 100 s in nanoseconds; less the lead, the job is due 40 s after steadyNow.
    const int64_t remainingTicks = SaturatingSubtract(SaturatingMultiply(expirySeconds, kTicksPerSecond), systemTicksNow);
    const int64_t remainingNs = SaturatingMultiply(remainingTicks, kNanosecondsPerTick);
    const int64_t due = SaturatingSubtract(SaturatingAdd(steadyNow, remainingNs), kRevalidationLeadNs);
    // Never before the earliest allowed point: a past due time and "now" both run at once, and
    // the job's delay, taken from the due time later, stays within range.
    return std::max(due, SaturatingAdd(steadyNow, std::max<int64_t>(minimumDelayNs, 0)));
}

}  // namespace Vorn::Client::Leagues
