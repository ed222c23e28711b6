// RapidJSON allocator over the plugin's allocation functions, so the reader's stack, the writer's
// buffer and documents are counted like every other allocation.
#pragma once

#include <cstddef>

#include "core/memory.h"

namespace Vorn {

class RapidJsonAllocator {
public:
    static constexpr bool kNeedFree = true;

    void* Malloc(size_t size) { return size != 0 ? MemAlloc(size) : nullptr; }

    void* Realloc(void* original, size_t /*originalSize*/, size_t newSize)
    {
        if (newSize == 0) {
            MemFree(original);
            return nullptr;
        }
        return MemRealloc(original, newSize);
    }

    static void Free(void* pointer) { MemFree(pointer); }

    bool operator==(const RapidJsonAllocator&) const { return true; }
    bool operator!=(const RapidJsonAllocator&) const { return false; }
};

}  // namespace Vorn
