// The buffers of one host value: texts, blobs and arrays taken from a few chunks that never move,
// so a copied value costs a handful of allocations instead of one per part, and a value and every
// part of it go together.
#pragma once

#include <cstddef>

namespace TavHost {

class HostBuffers {
public:
    HostBuffers() = default;
    ~HostBuffers();
    HostBuffers(HostBuffers&& other) noexcept;
    HostBuffers& operator=(HostBuffers&& other) noexcept;
    HostBuffers(const HostBuffers&) = delete;
    HostBuffers& operator=(const HostBuffers&) = delete;

    // `size` bytes (at least one, so the pointer is never null) of alignment 1, which is all the
    // packed records need; valid while this object or the one that adopts it lives.
    char* Allocate(size_t size);
    // Takes over the other's chunks (the other ends empty); nothing moves.
    void Adopt(HostBuffers&& other);

private:
    struct Chunk {
        Chunk* next;
        size_t capacity;
        size_t used;
    };
    static constexpr size_t kSharedChunkBytes = 512;  // the least a second chunk takes
    static constexpr size_t kLargestChunkBytes = 64 * 1024;

    void FreeChunks();

    Chunk* head_ = nullptr;  // the chunk being filled; the others follow
};

}  // namespace TavHost
