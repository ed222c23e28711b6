// RapidJSON allocator over the plugin's allocation functions, so the reader's stack, the writer's
// buffer and documents are counted like every other allocation.
#pragma once

#include <cstddef>
#include <new>

#include "core/memory.h"

namespace Vorn {

class RapidJsonAllocator {
public:
    static constexpr bool kNeedFree = true;

    // RapidJSON never checks for null, so running out of memory throws; the host boundary turns
    // that into an error answer.
    void* Malloc(size_t size)
    {
        if (size == 0) {
            return nullptr;
        }
        return Checked(MemAlloc(size));
    }

    void* Realloc(void* original, size_t /*originalSize*/, size_t newSize)
    {
        if (newSize == 0) {
            MemFree(original);
            return nullptr;
        }
        return Checked(MemRealloc(original, newSize));
    }

    static void Free(void* pointer) { MemFree(pointer); }

    bool operator==(const RapidJsonAllocator&) const { return true; }
    bool operator!=(const RapidJsonAllocator&) const { return false; }

private:
    static void* Checked(void* block)
    {
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return block;
    }
};

}  // namespace Vorn
