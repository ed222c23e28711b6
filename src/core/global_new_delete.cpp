// The program's global new and delete, every form, over MemAlloc and MemFree so that they are
// counted like every other allocation. The throwing forms never return null.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "core/memory.h"

namespace {

// Retries through the new-handler as the standard asks; null only when there is none.
void* AllocateOrNull(size_t size) noexcept
{
    if (size == 0) {
        size = 1;  // every new yields a distinct pointer
    }
    for (;;) {
        if (void* block = Vorn::MemAlloc(size)) {
            return block;
        }
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            return nullptr;
        }
        try {
            handler();
        } catch (...) {
            return nullptr;
        }
    }
}

void* AllocateOrThrow(size_t size)
{
    if (size == 0) {
        size = 1;
    }
    for (;;) {
        if (void* block = Vorn::MemAlloc(size)) {
            return block;
        }
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

// Aligned blocks: over-allocate, align inside, and keep the start of the underlying block in
// the word just below the aligned address, where the aligned delete finds it. False for an
// alignment that is not a power of two or a size that cannot be padded.
bool AlignedRequest(size_t size, std::align_val_t alignment, size_t* total, size_t* align) noexcept
{
    size_t value = static_cast<size_t>(alignment);
    if (value == 0 || (value & (value - 1)) != 0) {
        return false;
    }
    if (value < alignof(void*)) {
        value = alignof(void*);
    }
    if (size > SIZE_MAX - value - sizeof(void*)) {
        return false;
    }
    *total = size + value - 1 + sizeof(void*);
    *align = value;
    return true;
}

void* PlaceAligned(void* raw, size_t align) noexcept
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw) + sizeof(void*);
    const uintptr_t aligned = (start + align - 1) & ~(static_cast<uintptr_t>(align) - 1);
    std::memcpy(reinterpret_cast<void*>(aligned - sizeof(void*)), &raw, sizeof(raw));
    return reinterpret_cast<void*>(aligned);
}

void* AllocateAlignedOrThrow(size_t size, std::align_val_t alignment)
{
    size_t total = 0;
    size_t align = 0;
    if (!AlignedRequest(size, alignment, &total, &align)) {
        throw std::bad_alloc();
    }
    return PlaceAligned(AllocateOrThrow(total), align);
}

void* AllocateAlignedOrNull(size_t size, std::align_val_t alignment) noexcept
{
    size_t total = 0;
    size_t align = 0;
    if (!AlignedRequest(size, alignment, &total, &align)) {
        return nullptr;
    }
    void* raw = AllocateOrNull(total);
    return raw != nullptr ? PlaceAligned(raw, align) : nullptr;
}

void FreeAligned(void* pointer) noexcept
{
    if (pointer == nullptr) {
        return;
    }
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<char*>(pointer) - sizeof(void*), sizeof(raw));
    Vorn::MemFree(raw);
}

}  // namespace

void* operator new(size_t size)
{
    return AllocateOrThrow(size);
}
void* operator new[](size_t size)
{
    return AllocateOrThrow(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(size);
}

void* operator new(size_t size, std::align_val_t alignment)
{
    return AllocateAlignedOrThrow(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return AllocateAlignedOrThrow(size, alignment);
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAlignedOrNull(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAlignedOrNull(size, alignment);
}

void operator delete(void* pointer) noexcept
{
    Vorn::MemFree(pointer);
}
void operator delete[](void* pointer) noexcept
{
    Vorn::MemFree(pointer);
}
void operator delete(void* pointer, size_t) noexcept
{
    Vorn::MemFree(pointer);
}
void operator delete[](void* pointer, size_t) noexcept
{
    Vorn::MemFree(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
    Vorn::MemFree(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
    Vorn::MemFree(pointer);
}

void operator delete(void* pointer, std::align_val_t) noexcept
{
    FreeAligned(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept
{
    FreeAligned(pointer);
}
void operator delete(void* pointer, size_t, std::align_val_t) noexcept
{
    FreeAligned(pointer);
}
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept
{
    FreeAligned(pointer);
}
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    FreeAligned(pointer);
}
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    FreeAligned(pointer);
}
