/*
 * Maps more than is asked for and unmaps the surplus, so what stays mapped is exactly the
 * page-rounded size, which ReleaseRegion recomputes.
 */
#include "platform/system_regions.h"

#include <sys/mman.h>

#include <cstdint>

#include "platform/virtual_memory.h"

namespace Vorn::Platform {

namespace {

constexpr size_t kSystemPageSize = 4096;

size_t RoundUp(size_t value, size_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

}  // namespace

void* ReserveRegion(size_t size)
{
    const size_t length = RoundUp(size, kSystemPageSize);
    // mmap only promises page alignment: map one granule more and trim both ends.
    const size_t mapped = length + kAllocationGranularity;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        return nullptr;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    // For size 5000, length is 0x2000 and mapped 0x12000; a raw start ending in 0x3000 aligns to
    // 0x10000, so 0xD000 bytes go from the front and 0x3000 from the back.
    const uintptr_t aligned = RoundUp(start, kAllocationGranularity);
    if (aligned > start) {
        munmap(raw, aligned - start);
    }
    const uintptr_t end = start + mapped;
    if (end > aligned + length) {
        munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    }
    return reinterpret_cast<void*>(aligned);
}

bool ReleaseRegion(void* base, size_t size)
{
    // Rounds as ReserveRegion did, so the last partial page is unmapped too.
    return munmap(base, RoundUp(size, kSystemPageSize)) == 0;
}

}  // namespace Vorn::Platform
