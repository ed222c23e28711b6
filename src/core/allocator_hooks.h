// The process-wide, replaceable allocation functions behind MemAlloc and friends: five function
// pointers and a user word passed to each. A null hook stands for the C runtime's own function.
#pragma once

#include <cstddef>

namespace Vorn {

using AllocHook = void* (*)(size_t size, void* user);
using FreeHook = void (*)(void* pointer, void* user);
using ReallocHook = void* (*)(void* pointer, size_t size, void* user);
using StrdupHook = char* (*)(const char* text, void* user);
using MsizeHook = size_t (*)(const void* pointer, void* user);

struct AllocatorHooks {
    AllocHook alloc;
    FreeHook free;
    ReallocHook realloc;
    StrdupHook strdup;
    MsizeHook msize;
    void* user;
};

// Stores all six at once and returns true. It also counts as the first-use set-up, so hooks set
// before the first allocation are not replaced by the counting allocator afterwards.
bool SetAllocatorHooks(AllocHook alloc, FreeHook free, ReallocHook realloc, StrdupHook strdup, MsizeHook msize,
                       void* user);

AllocatorHooks GetAllocatorHooks();

}  // namespace Vorn
