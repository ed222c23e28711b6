// The plugin's allocation functions. Every allocation of the plugin, global new and delete
// included, goes through the process-wide replaceable hooks; the default hooks count it.
#pragma once

#include <cstddef>

namespace Vorn {

// All but MemFree run the first-use set-up (the counting allocator) when it has not run yet.
// MemAlloc returns null when the allocation fails; so does MemStrdup, also for a null text.
void* MemAlloc(size_t size);
void MemFree(void* pointer);
void* MemRealloc(void* pointer, size_t size);
char* MemStrdup(const char* text);
size_t MemSize(const void* pointer);

// The first-use set-up: marks itself done, takes the memory snapshot, then installs the counting
// allocator. Runs once; later calls do nothing.
void InitAllocator();
bool IsAllocatorInitialized();

}  // namespace Vorn
