#include "binding/property_arena.h"

#include <cstdint>
#include <cstring>

#include "binding/shared_empties.h"
#include "core/memory.h"

namespace Vorn {

PropertyArena::PropertyArena() noexcept : buckets_(initialBuckets_) {}

PropertyArena::~PropertyArena()
{
    // The pool goes as a whole after this body; only the texts' own storage needs freeing here.
    for (uint32_t index = 0; index < bucketCount_; ++index) {
        if (InternedKey* const entry = buckets_[index].entry) {
            entry->~InternedKey();
        }
    }
    if (buckets_ != initialBuckets_) {
        MemFree(buckets_);
    }
    while (heapArrays_ != nullptr) {
        HeapArray* const next = heapArrays_->next;
        MemFree(heapArrays_);
        heapArrays_ = next;
    }
    while (chunks_ != nullptr) {
        NodeChunk* const next = chunks_->next;
        MemFree(chunks_);
        chunks_ = next;
    }
}

void* PropertyArena::AllocateArray(size_t bytes)
{
    if (IsPoolArray(bytes)) {
        return Allocate(bytes);
    }
    auto* const header = static_cast<HeapArray*>(MemAlloc(WithHeader(bytes)));
    if (header == nullptr) {
        throw std::bad_alloc();
    }
    Link(header);
    return header + 1;
}

size_t PropertyArena::WithHeader(size_t bytes)
{
    if (bytes > SIZE_MAX - sizeof(HeapArray)) {
        throw std::bad_alloc();
    }
    return sizeof(HeapArray) + bytes;
}

void PropertyArena::Link(HeapArray* header) noexcept
{
    header->previous = nullptr;
    header->next = heapArrays_;
    if (heapArrays_ != nullptr) {
        heapArrays_->previous = header;
    }
    heapArrays_ = header;
}

void PropertyArena::Unlink(HeapArray* header) noexcept
{
    if (header->previous != nullptr) {
        header->previous->next = header->next;
    } else {
        heapArrays_ = header->next;
    }
    if (header->next != nullptr) {
        header->next->previous = header->previous;
    }
}

void PropertyArena::FreeArray(void* array, size_t bytes) noexcept
{
    if (IsPoolArray(bytes)) {
        Free(array, bytes);
    } else {
        HeapArray* const header = HeaderOf(array);
        Unlink(header);
        MemFree(header);
    }
}

void* PropertyArena::ResizeArray(void* array, size_t oldBytes, size_t usedBytes, size_t newBytes)
{
    if (!IsPoolArray(oldBytes) && !IsPoolArray(newBytes)) {
        // The list takes the array back where it now is; a failed resize leaves it as it was.
        HeapArray* const header = HeaderOf(array);
        Unlink(header);
        auto* const resized = static_cast<HeapArray*>(MemRealloc(header, WithHeader(newBytes)));
        Link(resized != nullptr ? resized : header);
        if (resized == nullptr) {
            throw std::bad_alloc();
        }
        return resized + 1;
    }
    void* const resized = AllocateArray(newBytes);
    if (usedBytes != 0) {
        std::memcpy(resized, array, usedBytes);
    }
    FreeArray(array, oldBytes);
    return resized;
}

void* PropertyArena::AllocateNodes(size_t bytes)
{
    if (IsPoolArray(bytes)) {
        return Allocate(bytes);
    }
    // Nodes hold pointers, 64-bit integers and doubles; rounding every size to their alignment
    // keeps the next nodes aligned (32-bit nodes are not a multiple of it).
    static_assert(sizeof(NodeChunk) % kNodeAlignment == 0);
    const size_t rounded = (bytes + kNodeAlignment - 1) & ~(kNodeAlignment - 1);
    if (static_cast<size_t>(chunkEnd_ - chunkFree_) >= rounded) {
        void* const nodes = chunkFree_;
        chunkFree_ += rounded;
        return nodes;
    }
    return AllocateChunkNodes(rounded);
}

// Each chunk is as large as all before it, up to a bound, so a small tree takes little and a
// large one few chunks; storage larger than a chunk gets one of its own.
void* PropertyArena::AllocateChunkNodes(size_t bytes)
{
    size_t size = chunkBytes_ < kFirstChunkBytes ? kFirstChunkBytes : chunkBytes_;
    if (size > kLargestChunkBytes) {
        size = kLargestChunkBytes;
    }
    if (size < sizeof(NodeChunk) + bytes) {
        size = sizeof(NodeChunk) + bytes;
    }
    auto* const chunk = static_cast<NodeChunk*>(MemAlloc(size));
    if (chunk == nullptr) {
        throw std::bad_alloc();
    }
    chunk->next = chunks_;
    chunk->size = size;
    chunks_ = chunk;
    chunkBytes_ += size;
    char* const nodes = reinterpret_cast<char*>(chunk + 1);
    chunkFree_ = nodes + bytes;
    chunkEnd_ = reinterpret_cast<char*>(chunk) + size;
    return nodes;
}

void PropertyArena::FreeNodes(void* nodes, size_t bytes) noexcept
{
    if (IsPoolArray(bytes)) {
        Free(nodes, bytes);
    }
}

InternedKey* PropertyArena::Find(const BindingKey& key) const noexcept
{
    const std::string_view text = key.GetText();
    const uint32_t hash = key.GetHash();
    for (uint32_t index = Home(hash);; index = Next(index)) {
        const Bucket& bucket = buckets_[index];
        if (bucket.entry == nullptr) {
            return nullptr;
        }
        if (bucket.hash == hash) {
            const std::string_view entry = bucket.entry->GetView();
            if (SameText(entry, text)) {
                return bucket.entry;
            }
        }
    }
}

InternedKey* PropertyArena::Intern(const BindingKey& key)
{
    if (key.IsEmpty()) {
        return &SharedEmptyKey;
    }
    if (InternedKey* entry = Find(key)) {
        ++entry->count_;
        return entry;
    }
    return Insert(std::string(key.GetText()), key.GetHash());
}

InternedKey* PropertyArena::InternHashed(std::string&& text, uint32_t hash)
{
    if (text.empty()) {
        return &SharedEmptyKey;
    }
    if (InternedKey* entry = Find(BindingKey::PreHashed(text, hash))) {
        ++entry->count_;
        return entry;
    }
    return Insert(std::move(text), hash);
}

// At most half the buckets are used, so probes stay short; when the set cannot grow it fills
// further, short of the last free bucket that ends every probe.
InternedKey* PropertyArena::Insert(std::string&& text, uint32_t hash)
{
    if (2 * (entryCount_ + 1) > bucketCount_ && !Grow() && entryCount_ + 2 > bucketCount_) {
        throw std::bad_alloc();
    }
    InternedKey* const entry = Create<InternedKey>();
    entry->text_ = std::move(text);
    entry->hash_ = hash;
    entry->count_ = 1;  // the caller's reference
    Place(entry, hash);
    ++entryCount_;
    return entry;
}

void PropertyArena::Place(InternedKey* entry, uint32_t hash) noexcept
{
    uint32_t index = Home(hash);
    while (buckets_[index].entry != nullptr) {
        index = Next(index);
    }
    buckets_[index] = Bucket{entry, hash};
}

// Small sets grow fourfold, so a tree of a few dozen texts (a request's answer) grows its set
// twice rather than four times; larger sets double, keeping their memory near their need.
bool PropertyArena::Grow() noexcept
{
    Bucket* const old = buckets_;
    const uint32_t oldCount = bucketCount_;
    const uint32_t growthBits = oldCount < kFourfoldGrowthBelow ? 2 : 1;
    const uint32_t count = oldCount << growthBits;
    auto* const buckets = static_cast<Bucket*>(MemAlloc(sizeof(Bucket) * count));
    if (buckets == nullptr) {
        return false;
    }
    std::memset(static_cast<void*>(buckets), 0, sizeof(Bucket) * count);
    buckets_ = buckets;
    bucketCount_ = count;
    bucketBits_ += growthBits;
    for (uint32_t index = 0; index < oldCount; ++index) {
        if (old[index].entry != nullptr) {
            Place(old[index].entry, old[index].hash);
        }
    }
    if (old != initialBuckets_) {
        MemFree(old);
    }
    return true;
}

// Linear probing without tombstones: the entries after the freed bucket that could sit in it
// move back, so no probe ever stops early at a hole.
void PropertyArena::Release(InternedKey* entry) noexcept
{
    if (entry == &SharedEmptyKey || --entry->count_ != 0) {
        return;
    }
    uint32_t hole = Home(entry->hash_);
    while (buckets_[hole].entry != entry) {
        hole = Next(hole);
    }
    for (uint32_t index = Next(hole); buckets_[index].entry != nullptr; index = Next(index)) {
        // The entry stays when its home lies cyclically after the hole, up to its own bucket.
        const uint32_t home = Home(buckets_[index].hash);
        const bool reachable = hole <= index ? (hole < home && home <= index) : (hole < home || home <= index);
        if (!reachable) {
            buckets_[hole] = buckets_[index];
            hole = index;
        }
    }
    buckets_[hole].entry = nullptr;
    --entryCount_;
    Destroy(entry);
}

uint32_t PropertyArena::ReferenceCount(std::string_view text) const noexcept
{
    const BindingKey key(text);
    if (key.IsEmpty()) {
        return 0;
    }
    const InternedKey* entry = Find(key);
    return entry != nullptr ? entry->count_ : 0;
}

}  // namespace Vorn
