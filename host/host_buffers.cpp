#include "host/host_buffers.h"

#include <new>
#include <utility>

namespace TavHost {

HostBuffers::~HostBuffers()
{
    FreeChunks();
}

HostBuffers::HostBuffers(HostBuffers&& other) noexcept : head_(std::exchange(other.head_, nullptr)) {}

HostBuffers& HostBuffers::operator=(HostBuffers&& other) noexcept
{
    if (this != &other) {
        FreeChunks();
        head_ = std::exchange(other.head_, nullptr);
    }
    return *this;
}

char* HostBuffers::Allocate(size_t size)
{
    if (size == 0) size = 1;
    if (head_ == nullptr || head_->capacity - head_->used < size) {
        // The first chunk is just what is asked for, so a text or blob value wastes nothing; later
        // chunks double up to a bound, so a copy of many parts takes few of them.
        size_t capacity = size;
        if (head_ != nullptr) {
            capacity = head_->capacity < kSharedChunkBytes / 2 ? kSharedChunkBytes : head_->capacity * 2;
            if (capacity > kLargestChunkBytes) capacity = kLargestChunkBytes;
            if (capacity < size) capacity = size;
        }
        auto* chunk = static_cast<Chunk*>(::operator new(sizeof(Chunk) + capacity));
        *chunk = Chunk{head_, capacity, 0};
        head_ = chunk;
    }
    char* bytes = reinterpret_cast<char*>(head_ + 1) + head_->used;
    head_->used += size;
    return bytes;
}

void HostBuffers::Adopt(HostBuffers&& other)
{
    Chunk* adopted = std::exchange(other.head_, nullptr);
    if (adopted == nullptr) return;
    if (head_ == nullptr) {
        head_ = adopted;
        return;
    }
    // Behind the chunk being filled, which stays first.
    Chunk* last = adopted;
    while (last->next != nullptr) last = last->next;
    last->next = head_->next;
    head_->next = adopted;
}

void HostBuffers::FreeChunks()
{
    while (head_ != nullptr) {
        Chunk* next = head_->next;
        ::operator delete(head_);
        head_ = next;
    }
}

}  // namespace TavHost
