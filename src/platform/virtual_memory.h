// VirtualAlloc (reserve and commit, read-write) and VirtualFree (release), mmap on Linux, with
// counters and a refusal switch that tests use to watch or deny region requests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vorn::Platform {

// Regions start on this boundary, as on Windows.
inline constexpr size_t kAllocationGranularity = 64 * 1024;

// Reserves and commits size bytes of zeroed read-write memory starting on a granularity
// boundary; null when the system (or the refusal switch) refuses.
void* VirtualAlloc(size_t size);

// Releases a whole region returned by VirtualAlloc; size is the size that was requested.
bool VirtualFree(void* base, size_t size);

// What has been asked of VirtualAlloc/VirtualFree so far in this process.
struct VirtualMemoryStats {
    uint64_t regionsReserved;
    uint64_t regionsReleased;
    uint64_t requestsRefused;
};

VirtualMemoryStats GetVirtualMemoryStats();

// While set, every VirtualAlloc fails as though the system had no memory left.
void SetVirtualAllocRefused(bool refused);

}  // namespace Vorn::Platform
