#include "core/counting_allocator.h"

#include <cstdlib>
#include <cstring>

#include "core/allocator_hooks.h"
#include "core/atomic64.h"
#include "core/memory_counters.h"
#include "platform/usable_size.h"

namespace Vorn {

namespace {

inline size_t UsableSize(void* pointer)
{
    return Platform::HeapBlockSize(pointer);
}

// Blocks from before the counters were zeroed may be freed later, so "in use" saturates at 0
// instead of wrapping to a peak near 2^64.
inline uint64_t SaturatingDifference(uint64_t larger, uint64_t smaller)
{
    return larger > smaller ? larger - smaller : 0;
}

// Separate atomic steps, not one transaction: concurrent updates may store a slightly stale peak.
// `allocated` is bytesAllocated as the caller's own addition left it.
void UpdatePeak(MemoryCounters& counters, uint64_t allocated)
{
    const uint64_t freed = AtomicLoad64(&counters.bytesFreed);
    const uint64_t inUse = SaturatingDifference(allocated, freed);
    if (inUse > AtomicLoad64(&counters.peakBytesInUse)) {
        const uint64_t blocks =
            SaturatingDifference(AtomicLoad64(&counters.allocations), AtomicLoad64(&counters.frees));
        AtomicExchange64(&counters.peakBytesInUse, inUse);
        AtomicExchange64(&counters.blocksInUseAtPeak, blocks);
    }
}

// Returns bytesAllocated after the addition.
inline uint64_t CountAllocation(MemoryCounters& counters, size_t size)
{
    AtomicIncrement64(&counters.allocations);
    return AtomicAdd64(&counters.bytesAllocated, size);
}

inline void CountFree(MemoryCounters& counters, size_t size)
{
    AtomicAdd64(&counters.bytesFreed, size);
    AtomicIncrement64(&counters.frees);
}

}  // namespace

void* CountingAllocator::Alloc(size_t size, void* user)
{
    MemoryCounters& counters = *static_cast<MemoryCounters*>(user);
    void* block = std::malloc(size);
    // A failed allocation still counts, as one of 0 bytes.
    UpdatePeak(counters, CountAllocation(counters, UsableSize(block)));
    return block;
}

void CountingAllocator::Free(void* pointer, void* user)
{
    if (pointer == nullptr) {
        return;
    }
    MemoryCounters& counters = *static_cast<MemoryCounters*>(user);
    // Has to be read before the free, after which the pointer may not be inspected.
    const size_t size = UsableSize(pointer);
    std::free(pointer);
    CountFree(counters, size);
}

void* CountingAllocator::Realloc(void* pointer, size_t size, void* user)
{
    if (pointer == nullptr) {
        return Alloc(size, user);
    }
    if (size == 0) {
        Free(pointer, user);
        return nullptr;
    }
    MemoryCounters& counters = *static_cast<MemoryCounters*>(user);
    const size_t oldSize = UsableSize(pointer);
    void* block = std::realloc(pointer, size);
    if (block == nullptr) {
        return nullptr;
    }
    CountFree(counters, oldSize);
    UpdatePeak(counters, CountAllocation(counters, UsableSize(block)));
    return block;
}

char* CountingAllocator::Strdup(const char* text, void* user)
{
    if (text == nullptr) {
        return nullptr;
    }
    MemoryCounters& counters = *static_cast<MemoryCounters*>(user);
    char* copy = strdup(text);
    UpdatePeak(counters, CountAllocation(counters, UsableSize(copy)));
    return copy;
}

size_t CountingAllocator::Msize(const void* pointer, void* /*counters*/)
{
    return UsableSize(const_cast<void*>(pointer));
}

void InstallCountingAllocator()
{
    MemoryCounters& counters = ProcessMemoryCounters();
    // Zeroing comes first so that nothing counted through the new hooks is wiped.
    ResetMemoryCounters(counters);
    SetAllocatorHooks(&CountingAllocator::Alloc, &CountingAllocator::Free, &CountingAllocator::Realloc,
                      &CountingAllocator::Strdup, &CountingAllocator::Msize, &counters);
    SetInstalledMemoryCounters(&counters);
}

}  // namespace Vorn
