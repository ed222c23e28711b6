// The default allocator hooks: the C runtime's functions, counted in a MemoryCounters set that
// arrives as the hooks' user word.
#pragma once

#include <cstddef>

namespace Vorn {

struct CountingAllocator {
    static void* Alloc(size_t size, void* counters);
    static void Free(void* pointer, void* counters);
    // realloc(null, n) counts as an allocation only, realloc(p, 0) frees p and returns null,
    // and a failed realloc counts nothing: the old block is still in use.
    static void* Realloc(void* pointer, size_t size, void* counters);
    static char* Strdup(const char* text, void* counters);
    static size_t Msize(const void* pointer, void* counters);
};

// Zeroes the process-wide counters, installs the CountingAllocator hooks with them as the user
// word and makes them the counters ReadMemoryCounters reports.
void InstallCountingAllocator();

}  // namespace Vorn
