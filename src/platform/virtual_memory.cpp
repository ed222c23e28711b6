/*
 * Serves memory regions straight from mmap, aligned by mapping too much and unmapping the surplus,
 * and returns them with munmap. Process-wide atomics hold the counters and the refusal switch.
 * They use relaxed order because none of them guards other data, so a snapshot taken while other
 * threads allocate may mix slightly different moments.
 */
#include "platform/virtual_memory.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>

namespace Vorn::Platform {

namespace {

constinit std::atomic<uint64_t> regionsReserved{0};
constinit std::atomic<uint64_t> regionsReleased{0};
constinit std::atomic<uint64_t> requestsRefused{0};
constinit std::atomic<bool> refuseRequests{false};

constexpr size_t kSystemPageSize = 4096;

// The sum must not overflow; VirtualAlloc's upper limit on size sees to that for its lengths.
size_t RoundUp(size_t value, size_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

}  // namespace

void* VirtualAlloc(size_t size)
{
    // Requests refused here never reach mmap but are counted like its failures. The limit of half
    // the range leaves room for the rounding and the extra granule.
    if (size == 0 || size > SIZE_MAX / 2 || refuseRequests.load(std::memory_order_relaxed)) {
        requestsRefused.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    const size_t length = RoundUp(size, kSystemPageSize);
    // mmap only promises page alignment: map one granule more and trim both ends.
    const size_t mapped = length + kAllocationGranularity;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        requestsRefused.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    // For a size of 5000, length is 0x2000 and mapped 0x12000. If start ends in 0x13000, aligned
    // ends in 0x20000: 0xD000 bytes go from the front and 0x3000 from the back.
    const uintptr_t aligned = RoundUp(start, kAllocationGranularity);
    if (aligned > start) {
        munmap(raw, aligned - start);
    }
    const uintptr_t end = start + mapped;
    if (end > aligned + length) {
        munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    }
    regionsReserved.fetch_add(1, std::memory_order_relaxed);
    return reinterpret_cast<void*>(aligned);
}

bool VirtualFree(void* base, size_t size)
{
    if (base == nullptr || size == 0) {
        return false;
    }
    // Rounds as VirtualAlloc did, so the requested size covers the whole region: 5000 releases
    // 8192 bytes.
    if (munmap(base, RoundUp(size, kSystemPageSize)) != 0) {
        return false;
    }
    regionsReleased.fetch_add(1, std::memory_order_relaxed);
    return true;
}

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
