/*
 * Puts argument checks, a refusal switch and counters in front of ReserveRegion and ReleaseRegion.
 * The atomics are constant-initialized, so they work before dynamic initialization, and relaxed,
 * since they order no other memory.
 */
#include "platform/virtual_memory.h"

#include <atomic>
#include <cstdint>

#include "platform/system_regions.h"

namespace Vorn::Platform {

namespace {

constinit std::atomic<uint64_t> regionsReserved{0};
constinit std::atomic<uint64_t> regionsReleased{0};
constinit std::atomic<uint64_t> requestsRefused{0};
constinit std::atomic<bool> refuseRequests{false};

}  // namespace

void* VirtualAlloc(size_t size)
{
    void* region = nullptr;
    // The upper limit keeps the rounding and the extra granule in ReserveRegion from overflowing.
    // A zero or oversized request counts as refused.
    if (size != 0 && size <= SIZE_MAX / 2 && !refuseRequests.load(std::memory_order_relaxed)) {
        region = ReserveRegion(size);
    }
    (region != nullptr ? regionsReserved : requestsRefused).fetch_add(1, std::memory_order_relaxed);
    return region;
}

bool VirtualFree(void* base, size_t size)
{
    // Failed releases are not counted.
    if (base == nullptr || size == 0 || !ReleaseRegion(base, size)) {
        return false;
    }
    regionsReleased.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// The three loads are separate, so under concurrent calls the figures may not belong to one
// moment.
VirtualMemoryStats GetVirtualMemoryStats()
{
    return VirtualMemoryStats{regionsReserved.load(std::memory_order_relaxed),
                              regionsReleased.load(std::memory_order_relaxed),
                              requestsRefused.load(std::memory_order_relaxed)};
}

void SetVirtualAllocRefused(bool refused)
{
    refuseRequests.store(refused, std::memory_order_relaxed);
}

}  // namespace Vorn::Platform
