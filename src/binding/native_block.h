// A reply's value in one block: every text, name and array of the tree cut in order from one
// MemAlloc block measured beforehand, so the whole value is one allocation, freed at once with
// FreeNativeBlock. The dynamic value and the registered records are both written this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "binding/native_value.h"
#include "core/memory.h"

namespace Vorn {

class BindingProperty;
class BindingTypeRegistry;

// Each piece starts on a multiple of kAlignment so the arrays stay aligned; a request past the
// end (a measuring fault) is refused.
class NativeBlock {
public:
    static constexpr size_t kAlignment = 8;
    static constexpr size_t Rounded(size_t bytes) noexcept { return (bytes + kAlignment - 1) & ~(kAlignment - 1); }
    // What a text takes: its bytes and a NUL.
    static constexpr size_t TextBytes(size_t size) noexcept { return Rounded(size + 1); }

    NativeBlock(unsigned char* block, size_t size) noexcept : next_(block), end_(block + size) {}

    void* Take(size_t bytes) noexcept
    {
        const size_t rounded = Rounded(bytes);
        if (rounded > static_cast<size_t>(end_ - next_)) {
            return nullptr;
        }
        void* piece = next_;
        next_ += rounded;
        return piece;
    }

private:
    unsigned char* next_;
    unsigned char* end_;
};

// A copy of the text with a NUL, taken from `buffers`; null when it cannot be had.
template <class Buffers>
char* CopyNativeText(std::string_view text, Buffers& buffers)
{
    auto* copy = static_cast<char*>(buffers.Take(text.size() + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
    }
    return copy;
}

// Kind 6 into `out`: a copy of the text, taken from `buffers`.
template <class Buffers>
bool WriteNativeText(NativeValue* out, std::string_view text, Buffers& buffers)
{
    if (text.size() > UINT32_MAX) {
        return false;
    }
    char* copy = CopyNativeText(text, buffers);
    if (copy == nullptr) {
        return false;
    }
    out->kind.Set(NativeKindOwnedString);
    out->text.data.Set(copy);
    out->text.size.Set(static_cast<uint32_t>(text.size()));
    return true;
}

// A zeroed array of `count` entries; null for none, or when it cannot be had.
template <class Entry, class Buffers>
Entry* TakeNativeArray(size_t count, Buffers& buffers)
{
    if (count == 0) {
        return nullptr;
    }
    auto* array = static_cast<Entry*>(buffers.Take(sizeof(Entry) * count));
    if (array != nullptr) {
        std::memset(static_cast<void*>(array), 0, sizeof(Entry) * count);
    }
    return array;
}

// The bytes a block takes for the dynamic value, and the value written into a zeroed `out` from
// such a block (false when it runs short). Enums travel by name as ValueToNative writes them.
size_t MeasureNativeBlock(const BindingProperty& value, const BindingTypeRegistry* registry);
bool WriteNativeBlock(NativeValue* out, const BindingProperty& value, const BindingTypeRegistry* registry,
                      NativeBlock& block);

// Allocates a block of `size` bytes (none for 0) and calls write(out, block) on the zeroed `out`.
// False when the block cannot be had or the write fails or throws; `out` is then kind 0 and
// nothing stays allocated.
template <class Write>
bool FillNativeBlock(NativeValue* out, size_t size, Write&& write) noexcept
{
    std::memset(static_cast<void*>(out), 0, sizeof(*out));
    void* memory = size != 0 ? MemAlloc(size) : nullptr;
    bool written = false;
    if (size == 0 || memory != nullptr) {
        NativeBlock block(static_cast<unsigned char*>(memory), size);
        try {
            written = write(out, block);
        } catch (...) {
            written = false;
        }
    }
    if (!written) {
        MemFree(memory);
        std::memset(static_cast<void*>(out), 0, sizeof(*out));
    }
    return written;
}

}  // namespace Vorn
