/*
 * Checks the process clock from three sides: elapsed seconds, the frequency of the performance
 * counter behind them, and local calendar time. Elapsed seconds are checked by reading the raw
 * counter around the same interval, calendar time against a fixed instant or the system's own
 * answer. The calendar tests need a settable time zone or a suitable moment, so they switch zone
 * or wait first.
 */
#include "core/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/clock.h"
#include "support/native_system.h"

namespace Vorn {
namespace {

TEST(ClockTest, SecondsStartNearZeroAndNeverDecrease)
{
    const double first = GetClockSeconds();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);
    double previous = first;
    for (int i = 0; i < 1000; ++i) {
        const double now = GetClockSeconds();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(ClockTest, SecondsFollowThePerformanceCounter)
{
    // The first result is dropped, so that any setup done on first use falls outside the measured
    // interval.
    GetClockSeconds();
    // The counter reads enclose the clock reads. This order makes the counter's span the longer
    // one, which the upper bound below relies on.
    const uint64_t counterBefore = Platform::QueryPerformanceCounter();
    const double before = GetClockSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double after = GetClockSeconds();
    const uint64_t counterAfter = Platform::QueryPerformanceCounter();

    // The sleep lasts at least its time; the clock can have seen no more than the counter did.
    EXPECT_GE(after - before, 0.05);
    // Ticks divided by ticks per second give seconds, the unit of the clock.
    EXPECT_LE(after - before,
              static_cast<double>(counterAfter - counterBefore) / static_cast<double>(GetPerformanceFrequency()));
}

TEST(ClockTest, FrequencyIsStable)
{
    EXPECT_GT(GetPerformanceFrequency(), 0u);
    EXPECT_EQ(GetPerformanceFrequency(), GetPerformanceFrequency());
}

TEST(ClockTest, LocalTimeSplitsTheLastMillisecondOfALeapDay)
{
    if (!Testing::UseTimeZone("UTC")) {
        GTEST_SKIP() << "this process cannot switch to UTC";
    }
    // 2024-02-29T23:59:59.999 UTC
    const Platform::SystemTime time = Platform::LocalTimeAt(1709251199, 999'999'999);
    // One second later is 1 March, so a wrong leap-year rule or a rounded second shows in the
    // date. The 999,999,999 nanoseconds must be cut to 999 milliseconds; rounding would give 1000.
    EXPECT_EQ(time.year, 2024);
    EXPECT_EQ(time.month, 2);
    EXPECT_EQ(time.day, 29);
    EXPECT_EQ(time.hour, 23);
    EXPECT_EQ(time.minute, 59);
    EXPECT_EQ(time.second, 59);
    EXPECT_EQ(time.milliseconds, 999);
}

TEST(ClockTest, LocalTimeWordsFollowTheLocalZone)
{
    if (!Testing::UseTimeZone("Asia/Tokyo")) {
        GTEST_SKIP() << "this process cannot switch to Asia/Tokyo";
    }
    const time_t before = time(nullptr);
    int32_t words[7] = {};
    GetLocalTimeWords(words);
    const tm expected = Testing::NativeLocalTime(before);
    // tm counts years from 1900 and months from 0: February 2024 is held as 124 and 1.
    EXPECT_EQ(words[0], expected.tm_year + 1900);
    EXPECT_EQ(words[1], expected.tm_mon + 1);
    EXPECT_EQ(words[2], expected.tm_mday);
    EXPECT_EQ(words[3], expected.tm_hour);
    EXPECT_GE(words[6], 0);
    EXPECT_LE(words[6], 999);
}

// Every word in its place, minute and second included: read within one second of the system
// clock, and at a moment whose minute and second differ.
TEST(ClockTest, LocalTimeWordsAreInTheirOrder)
{
    int32_t words[7] = {};
    std::tm expected{};
    for (int attempt = 0; attempt < 200; ++attempt) {
        const std::time_t before = std::time(nullptr);
        GetLocalTimeWords(words);
        const std::time_t after = std::time(nullptr);
        // Copied at once, because localtime returns a buffer that later calls overwrite.
        expected = *std::localtime(&before);
        // Equal times on both sides put the words in that same second. At 10:07:07 swapped minute
        // and second words would still match, so such a moment is passed over.
        if (before == after && expected.tm_min != expected.tm_sec) {
            break;
        }
        // 200 tries of 20 ms span about four seconds, enough to leave the one second in a minute
        // that equals it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(expected.tm_min, expected.tm_sec) << "no moment with a minute other than its second";
    const int32_t expectedWords[6] = {expected.tm_year + 1900, expected.tm_mon + 1, expected.tm_mday,
                                      expected.tm_hour,        expected.tm_min,     expected.tm_sec};
    const char* const names[6] = {"year", "month", "day", "hour", "minute", "second"};
    for (int index = 0; index < 6; ++index) {
        EXPECT_EQ(words[index], expectedWords[index]) << names[index];
    }
    EXPECT_GE(words[6], 0);
    EXPECT_LE(words[6], 999);
}

}  // namespace
}  // namespace Vorn
