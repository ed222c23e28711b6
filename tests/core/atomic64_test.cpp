/*
 * Checks the 64-bit atomic helpers, first for their return values on one thread and then for lost
 * updates under contention.
 */
#include "core/atomic64.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace Vorn {
namespace {

TEST(Atomic64Test, OperationsReturnTheNewValue)
{
    uint64_t word = 0;
    EXPECT_EQ(AtomicIncrement64(&word), 1u);
    EXPECT_EQ(AtomicAdd64(&word, 0x1'0000'0000u), 0x1'0000'0001u);
    // Exchange also returns the value just stored, 42, and not the one it replaced.
    EXPECT_EQ(AtomicExchange64(&word, 42), 42u);
    EXPECT_EQ(AtomicLoad64(&word), 42u);
    EXPECT_EQ(AtomicAdd64(&word, ~uint64_t{0}), 41u);  // adding 2^64 - 1 wraps to one less
}

TEST(Atomic64Test, ConcurrentUpdatesAreNotLost)
{
    uint64_t word = 0;
    constexpr int kThreads = 4;
    constexpr int kRounds = 50000;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&word] {
            for (int round = 0; round < kRounds; ++round) {
                AtomicIncrement64(&word);
                AtomicAdd64(&word, 2);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Each round adds 1 and then 2, so 4 threads with 50000 rounds must end at 600000. A smaller
    // total means an update was overwritten.
    EXPECT_EQ(AtomicLoad64(&word), uint64_t{kThreads} * kRounds * 3);
}

}  // namespace
}  // namespace Vorn
