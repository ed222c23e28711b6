// RapidJSON's parse stack on the host's own new and delete.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>

namespace TavHost {

// Gives RapidJSON the allocator calls it expects on top of global new and delete, so running out
// of memory throws std::bad_alloc instead of returning null.
class HostJsonAllocator {
public:
    static const bool kNeedFree = true;

    void* Malloc(size_t size) { return size != 0 ? ::operator new(size) : nullptr; }
    void* Realloc(void* original, size_t originalSize, size_t newSize)
    {
        if (newSize == 0) {
            Free(original);
            return nullptr;
        }
        void* grown = ::operator new(newSize);
        if (original != nullptr) {
            // The smaller size bounds the copy: growing 16 to 32 bytes and shrinking 32 to 16 both
            // copy 16.
            std::memcpy(grown, original, originalSize < newSize ? originalSize : newSize);
            Free(original);
        }
        return grown;
    }
    static void Free(void* pointer) { ::operator delete(pointer); }
};

}  // namespace TavHost
