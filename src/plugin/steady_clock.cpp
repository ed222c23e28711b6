/*
 * Time is read through one atomic function pointer, so a replacement takes effect at the next read
 * on whichever thread.
 */
#include "plugin/steady_clock.h"

#include <atomic>
#include <chrono>

namespace Vorn {

namespace {

int64_t RealSteadyClock()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// constinit gives the pointer its value before dynamic initialisation, so early readers find a
// clock.
constinit std::atomic<int64_t (*)()> steadyClock{&RealSteadyClock};

}  // namespace

int64_t SteadyClockNow()
{
    return steadyClock.load(std::memory_order_relaxed)();
}

void SetSteadyClockForTesting(int64_t (*now)())
{
    steadyClock.store(now != nullptr ? now : &RealSteadyClock, std::memory_order_relaxed);
}

}  // namespace Vorn
