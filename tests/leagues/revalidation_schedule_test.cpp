// When the revalidation of the signed league tokens comes due.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>

#include "leagues/revalidation_schedule.h"

namespace Vorn::Client::Leagues {
namespace {

constexpr int64_t kSecondNs = 1'000'000'000;
// System time is counted in ticks of 100 ns, while the steady clock and the due time are in
// nanoseconds, so one tick is worth 100 ns when the two are combined.
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kNowSeconds = 1'700'000'000;
constexpr int64_t kSystemNow = kNowSeconds * kTicksPerSecond;
// The steady clock starts at an unrelated 5 s, so a result that mixed up the two clocks would be
// far off.
constexpr int64_t kSteadyNow = 5 * kSecondNs;
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

TEST(RevalidationScheduleTest, DueAMinuteBeforeTheExpiryOnTheSteadyClock)
{
    EXPECT_EQ(RevalidationDueTime(kNowSeconds + 3600, kSystemNow, kSteadyNow), kSteadyNow + 3540 * kSecondNs);
    // 1,800,000,000 - 1,700,000,000 leaves 100,000,000 s, and the minute comes off that.
    EXPECT_EQ(RevalidationDueTime(1'800'000'000, kSystemNow, kSteadyNow),
              kSteadyNow + (100'000'000 - 60) * kSecondNs);
    // The part of the current second already gone counts.
    EXPECT_EQ(RevalidationDueTime(kNowSeconds + 3600, kSystemNow + kTicksPerSecond / 4, kSteadyNow),
              kSteadyNow + 3540 * kSecondNs - kSecondNs / 4);
}

TEST(RevalidationScheduleTest, ANearOrPastExpiryIsDueNow)
{
    // At exactly 60 s the margin uses up all the time left, which gives now. The smaller values
    // would give a time in the past and are raised to now, down to the lowest int64_t.
    for (const int64_t expiry : {kNowSeconds + 60, kNowSeconds + 30, kNowSeconds, kNowSeconds - 3600, int64_t{0},
                                 int64_t{-5}, kMin}) {
        EXPECT_EQ(RevalidationDueTime(expiry, kSystemNow, kSteadyNow), kSteadyNow) << expiry;
    }
}

TEST(RevalidationScheduleTest, AMinimumDelayHoldsOnlyWhenTheDueTimeIsSooner)
{
    const int64_t minute = 60 * kSecondNs;
    EXPECT_EQ(RevalidationDueTime(kNowSeconds + 30, kSystemNow, kSteadyNow, minute), kSteadyNow + minute);
    EXPECT_EQ(RevalidationDueTime(kNowSeconds - 3600, kSystemNow, kSteadyNow, minute), kSteadyNow + minute);
    // 3540 s is already more than the minimum of 60 s. The minimum is a floor and is not added on
    // top.
    EXPECT_EQ(RevalidationDueTime(kNowSeconds + 3600, kSystemNow, kSteadyNow, minute), kSteadyNow + 3540 * kSecondNs);
}

TEST(RevalidationScheduleTest, ArithmeticPastTheRangeStopsAtItsEnds)
{
    // Ticks, then nanoseconds, then the steady sum would all pass the range.
    EXPECT_EQ(RevalidationDueTime(kMax, kSystemNow, kSteadyNow), kMax - 60 * kSecondNs);
    // This expiry still fits when turned into ticks, but overflows once the difference is
    // multiplied by 100 to get nanoseconds. The minute is taken off after the sum has stopped at
    // the maximum, hence kMax - 60 s.
    EXPECT_EQ(RevalidationDueTime(kMax / kTicksPerSecond, kSystemNow, kSteadyNow), kMax - 60 * kSecondNs);
    // Never sooner than now, even when the sum stopped at the end.
    EXPECT_EQ(RevalidationDueTime(kNowSeconds + 3600, kSystemNow, kMax - kSecondNs), kMax - kSecondNs);
    EXPECT_EQ(RevalidationDueTime(kNowSeconds + 3600, kMin, kSteadyNow), kMax - 60 * kSecondNs);
    EXPECT_EQ(RevalidationDueTime(kMin, kMax, kSteadyNow), kSteadyNow);
    // Here the minimum delay itself overflows when added to the steady time, and that sum stops at
    // the maximum too.
    EXPECT_EQ(RevalidationDueTime(kNowSeconds, kSystemNow, kMax, kMax), kMax);
}

int64_t FixedSystemClock()
{
    return kSystemNow;
}

TEST(RevalidationScheduleTest, TheSystemClockCountsTicksSince1970AndCanBeReplaced)
{
    // Read before the ticks, so that whole seconds cannot come out lower than this unless the
    // clock is set back. The 60 s above it leave room for a slow machine.
    const int64_t before = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    const int64_t ticks = SystemTimeTicksNow();
    EXPECT_GE(ticks / kTicksPerSecond, before);
    EXPECT_LE(ticks / kTicksPerSecond, before + 60);

    SetSystemClockForTesting(&FixedSystemClock);
    EXPECT_EQ(SystemTimeTicksNow(), kSystemNow);
    // Null brings the real clock back. Without it the fixed time would stay in place for later
    // tests in this process.
    SetSystemClockForTesting(nullptr);
    EXPECT_GE(SystemTimeTicksNow() / kTicksPerSecond, before);
}

}  // namespace
}  // namespace Vorn::Client::Leagues
