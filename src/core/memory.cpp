#include "core/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "core/allocator_hooks.h"
#include "core/counting_allocator.h"
#include "core/memory_snapshot.h"
#include "platform/usable_size.h"

namespace Vorn {

namespace {

// Constant-initialised: the first allocation may come from any file's static initialiser.
constinit AllocatorHooks hooks{};
constinit std::atomic<bool> allocatorInitialized{false};

inline void EnsureInitialized()
{
    if (!allocatorInitialized.load(std::memory_order_acquire)) [[unlikely]] {
        InitAllocator();
    }
}

}  // namespace

bool SetAllocatorHooks(AllocHook alloc, FreeHook free, ReallocHook realloc, StrdupHook strdup, MsizeHook msize,
                       void* user)
{
    // Marking the set-up as done keeps a later first use from installing the counting allocator
    // over these hooks.
    allocatorInitialized.store(true, std::memory_order_release);
    hooks = AllocatorHooks{alloc, free, realloc, strdup, msize, user};
    return true;
}

AllocatorHooks GetAllocatorHooks()
{
    return hooks;
}

void InitAllocator()
{
    // The flag goes first, so anything the set-up itself allocates takes the runtime's functions.
    if (allocatorInitialized.exchange(true, std::memory_order_acq_rel)) {
        return;
    }
    RecordInitialMemorySnapshot();
    InstallCountingAllocator();
}

bool IsAllocatorInitialized()
{
    return allocatorInitialized.load(std::memory_order_acquire);
}

void* MemAlloc(size_t size)
{
    EnsureInitialized();
    return hooks.alloc != nullptr ? hooks.alloc(size, hooks.user) : std::malloc(size);
}

void MemFree(void* pointer)
{
    if (hooks.free != nullptr) {
        hooks.free(pointer, hooks.user);
    } else {
        std::free(pointer);
    }
}

void* MemRealloc(void* pointer, size_t size)
{
    EnsureInitialized();
    return hooks.realloc != nullptr ? hooks.realloc(pointer, size, hooks.user) : std::realloc(pointer, size);
}

char* MemStrdup(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    EnsureInitialized();
    return hooks.strdup != nullptr ? hooks.strdup(text, hooks.user) : strdup(text);
}

size_t MemSize(const void* pointer)
{
    EnsureInitialized();
    if (pointer == nullptr) {
        return 0;
    }
    return hooks.msize != nullptr ? hooks.msize(pointer, hooks.user)
                                  : Platform::HeapBlockSize(const_cast<void*>(pointer));
}

}  // namespace Vorn
