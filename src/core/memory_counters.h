// The six process-wide allocation counters that the counting allocator keeps and the host reads
// through the statistics callback.
#pragma once

#include <cstdint>

namespace Vorn {

// Changed only through the Atomic*64 helpers. Sizes are usable block sizes, not requested ones.
struct MemoryCounters {
    uint64_t peakBytesInUse;
    uint64_t blocksInUseAtPeak;
    uint64_t bytesAllocated;
    uint64_t allocations;
    uint64_t bytesFreed;
    uint64_t frees;
};

// A copy of the counters, each read atomically.
struct MemoryCounterValues {
    uint64_t peakBytesInUse;
    uint64_t blocksInUseAtPeak;
    uint64_t bytesAllocated;
    uint64_t allocations;
    uint64_t bytesFreed;
    uint64_t frees;
};

// The storage of the process-wide counters (constant-initialised, all zero).
MemoryCounters& ProcessMemoryCounters();

// The counters the counting allocator was installed with; null before that.
MemoryCounters* InstalledMemoryCounters();
void SetInstalledMemoryCounters(MemoryCounters* counters);

// Each counter read atomically, one after the other.
MemoryCounterValues ReadMemoryCounters(const MemoryCounters& counters);

// The installed counters; zeros before the allocator set-up.
MemoryCounterValues ReadMemoryCounters();

// Sets all six to 0.
void ResetMemoryCounters(MemoryCounters& counters);

}  // namespace Vorn
