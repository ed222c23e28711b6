// The storage of one value tree, owned by its root: a small-object pool for every block, node
// and interned entry of the tree, chunks for the larger node storage of built structures, and
// the intern set that keeps each distinct text once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "binding/binding_key.h"
#include "binding/shared_empties.h"
#include "core/small_object_pool.h"

namespace Vorn {

class PropertyArena {
public:
    static constexpr uint32_t kInitialBucketBits = 3;
    static constexpr uint32_t kInitialBuckets = 1u << kInitialBucketBits;
    // Sets of fewer buckets grow fourfold, larger ones double.
    static constexpr uint32_t kFourfoldGrowthBelow = 128;

    PropertyArena() noexcept;
    // Frees every interned entry still held and, with the pool, every block.
    ~PropertyArena();
    PropertyArena(const PropertyArena&) = delete;
    PropertyArena& operator=(const PropertyArena&) = delete;

    // A pool block of 1 to 72 bytes; throws std::bad_alloc when none can be had.
    void* Allocate(size_t size)
    {
        void* block = pool_.Allocate(size);
        if (block == nullptr) [[unlikely]] {
            throw std::bad_alloc();
        }
        return block;
    }
    void Free(void* block, size_t size) noexcept { pool_.Free(block, size); }

    // The arrays of a tree (elements, member pointers, member nodes): those that fit a pool block
    // come from the pool, larger ones from the general allocator. Every caller passes the byte
    // size the array was allocated with, so all agree on where it came from.
    static constexpr bool IsPoolArray(size_t bytes) noexcept { return bytes <= SmallObjectPool::kMaxBlockSize; }
    // Throws std::bad_alloc; `bytes` is not 0.
    void* AllocateArray(size_t bytes);
    void FreeArray(void* array, size_t bytes) noexcept;
    // Keeps the first `usedBytes` of an array in one of `newBytes`; throws std::bad_alloc, the
    // old array then staying as it was.
    void* ResizeArray(void* array, size_t oldBytes, size_t usedBytes, size_t newBytes);

    // The member nodes of a structure made at its final size. Those too large for a pool block
    // are carved from chunks that go only with the arena, as a parsed tree's structures mostly
    // do: no heap call per structure. Throws std::bad_alloc; `bytes` is not 0.
    void* AllocateNodes(size_t bytes);
    // Pool nodes go back to the pool; chunk nodes stay until the arena goes.
    void FreeNodes(void* nodes, size_t bytes) noexcept;

    template <typename T, typename... Args>
    T* Create(Args&&... args)
    {
        static_assert(sizeof(T) <= SmallObjectPool::kMaxBlockSize, "arena blocks must fit the pool");
        void* block = Allocate(sizeof(T));
        try {
            return ::new (block) T(std::forward<Args>(args)...);
        } catch (...) {
            Free(block, sizeof(T));
            throw;
        }
    }
    template <typename T>
    void Destroy(T* object) noexcept
    {
        object->~T();
        Free(object, sizeof(T));
    }

    // The bytes of a blob value: a vector whose buffer comes from the general allocator.
    template <typename... Args>
    std::vector<uint8_t>* CreateBlob(Args&&... args)
    {
        std::vector<uint8_t>* const blob = Create<std::vector<uint8_t>>(std::forward<Args>(args)...);
        ++blobCount_;
        return blob;
    }
    void DestroyBlob(std::vector<uint8_t>* blob) noexcept
    {
        Destroy(blob);
        --blobCount_;
    }
    // Whether the tree holds blobs, whose bytes only their vectors free. A tree without them goes
    // with the arena as a whole, without a walk: its blocks and nodes are the pool's and the
    // chunks', its texts the intern set's, and its large arrays on the arena's list.
    bool HoldsBlobs() const noexcept { return blobCount_ != 0; }

    // Interning: the entry of the key's text with one more reference, inserted when new. An
    // empty text gives the shared empty entry, which is never counted. Throw std::bad_alloc.
    InternedKey* Intern(const BindingKey& key);
    // Takes the caller's text into a new entry when the text is not interned yet; `text` must
    // hold no NUL and `hash` must be its HashText.
    InternedKey* InternHashed(std::string&& text, uint32_t hash);
    // Another reference to an entry of this arena.
    static InternedKey* AddReference(InternedKey* entry) noexcept
    {
        if (entry != &SharedEmptyKey) {
            ++entry->count_;
        }
        return entry;
    }
    // Drops one reference; the last one removes the entry. The shared empty entry is left alone.
    void Release(InternedKey* entry) noexcept;

    // The entry of a text, or null; changes nothing.
    InternedKey* Find(const BindingKey& key) const noexcept;

    // For tests and diagnostics: entries held, buckets, and the count of one text (0 if absent).
    size_t InternedCount() const noexcept { return entryCount_; }
    size_t BucketCount() const noexcept { return bucketCount_; }
    uint32_t ReferenceCount(std::string_view text) const noexcept;

private:
    // One bucket of the open-addressed set: a probe compares the hash kept here and reads the
    // entry only when it matches, so a miss touches no entry.
    struct Bucket {
        InternedKey* entry;
        uint32_t hash;
    };

    // Where the probe for `hash` starts: its top bits, which HashText mixes as well as the rest.
    uint32_t Home(uint32_t hash) const noexcept { return hash >> (32 - bucketBits_); }
    uint32_t Next(uint32_t index) const noexcept { return (index + 1) & (bucketCount_ - 1); }
    InternedKey* Insert(std::string&& text, uint32_t hash);
    void Place(InternedKey* entry, uint32_t hash) noexcept;
    bool Grow() noexcept;

    // The header of an array from the general allocator, the array after it: the arena frees
    // every one still held when it goes.
    struct HeapArray {
        HeapArray* previous;
        HeapArray* next;
    };
    static_assert(sizeof(HeapArray) % alignof(double) == 0, "the array after it keeps the alignment of doubles");
    // The size to allocate for an array of `bytes`; throws std::bad_alloc past the address space.
    static size_t WithHeader(size_t bytes);
    void Link(HeapArray* header) noexcept;
    void Unlink(HeapArray* header) noexcept;
    static HeapArray* HeaderOf(void* array) noexcept { return static_cast<HeapArray*>(array) - 1; }

    // A block of node storage; the nodes follow the header.
    struct NodeChunk {
        NodeChunk* next;
        size_t size;
    };
    static constexpr size_t kNodeAlignment = alignof(double) > alignof(void*) ? alignof(double) : alignof(void*);
    static constexpr size_t kFirstChunkBytes = 1024;
    static constexpr size_t kLargestChunkBytes = 32 * 1024;
    void* AllocateChunkNodes(size_t bytes);

    SmallObjectPool pool_;
    NodeChunk* chunks_ = nullptr;
    char* chunkFree_ = nullptr;  // the unused part of the newest chunk
    char* chunkEnd_ = nullptr;
    size_t chunkBytes_ = 0;  // of all chunks
    HeapArray* heapArrays_ = nullptr;
    size_t blobCount_ = 0;
    Bucket* buckets_;
    uint32_t bucketCount_ = kInitialBuckets;
    uint32_t bucketBits_ = kInitialBucketBits;
    uint32_t entryCount_ = 0;
    Bucket initialBuckets_[kInitialBuckets] = {};
};

}  // namespace Vorn
