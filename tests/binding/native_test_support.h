// Test helpers for host values: builders of NativeValues the way a host hands them over
// (borrowed texts, arrays the test owns), a count of live blocks, and an allocator that fails on
// a chosen allocation.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/allocator_hooks.h"
#include "core/memory_counters.h"
#include "records/host_records.h"

namespace Vorn::Testing {

// Blocks allocated and not freed since the process began; deltas show what a step leaks.
inline int64_t LiveBlocks()
{
    const MemoryCounterValues counters = ReadMemoryCounters();
    return static_cast<int64_t>(counters.allocations) - static_cast<int64_t>(counters.frees);
}

inline uint64_t AllocationCount()
{
    return ReadMemoryCounters().allocations;
}

// Host-side values: every array and text lives in the builder, which outlives the values.
class HostValues {
public:
    static NativeValue Scalar(uint32_t kind, uint64_t bits)
    {
        NativeValue value{};
        value.kind.Set(kind);
        value.unsignedValue.Set(bits);
        return value;
    }
    static NativeValue Bool(uint8_t flag)
    {
        NativeValue value{};
        value.kind.Set(NativeKindBool);
        value.boolean = flag;
        return value;
    }
    static NativeValue Double(double number)
    {
        NativeValue value{};
        value.kind.Set(NativeKindFloat);
        value.floatValue.Set(number);
        return value;
    }
    // A text with the length word given (it need not agree with the NUL).
    NativeValue Text(const std::string& text, uint32_t kind = NativeKindBorrowedString)
    {
        return Text(text, kind, static_cast<uint32_t>(text.size()));
    }
    NativeValue Text(const std::string& text, uint32_t kind, uint32_t lengthWord)
    {
        std::string& stored = texts_.emplace_back(text);
        NativeValue value{};
        value.kind.Set(kind);
        value.text.data.Set(stored.data());
        value.text.size.Set(lengthWord);
        return value;
    }
    NativeValue Blob(const std::vector<uint8_t>& bytes, uint32_t kind = NativeKindBorrowedBlob)
    {
        std::vector<uint8_t>& stored = blobs_.emplace_back(bytes);
        NativeValue value{};
        value.kind.Set(kind);
        value.blob.data.Set(stored.data());
        value.blob.size.Set(static_cast<uint32_t>(stored.size()));
        return value;
    }
    NativeValue Collection(const std::vector<NativeValue>& elements)
    {
        std::vector<NativeValue>& stored = collections_.emplace_back(elements);
        NativeValue value{};
        value.kind.Set(NativeKindCollection);
        value.collection.data.Set(stored.empty() ? nullptr : stored.data());
        value.collection.size.Set(static_cast<uint32_t>(stored.size()));
        return value;
    }
    struct Member {
        const char* name;
        NativeValue value;
    };
    NativeValue Structure(const std::vector<Member>& members)
    {
        std::vector<NativeField>& stored = structures_.emplace_back();
        for (const Member& member : members) {
            NativeField field{};
            if (member.name != nullptr) {
                field.name.Set(texts_.emplace_back(member.name).data());
            }
            field.value = member.value;
            stored.push_back(field);
        }
        NativeValue value{};
        value.kind.Set(NativeKindStructure);
        value.structure.data.Set(stored.empty() ? nullptr : stored.data());
        value.structure.size.Set(static_cast<uint32_t>(stored.size()));
        return value;
    }

private:
    // Deques: earlier entries never move when more are added.
    std::deque<std::string> texts_;
    std::deque<std::vector<uint8_t>> blobs_;
    std::deque<std::vector<NativeValue>> collections_;
    std::deque<std::vector<NativeField>> structures_;
};

// While alive, allocation number `failAt` (counted from 0, MemAlloc and MemStrdup alike) fails;
// every other one goes to the hooks that were installed before. Nothing else may allocate
// inside its lifetime.
class FailingAllocation {
public:
    explicit FailingAllocation(int failAt) : saved_(GetAllocatorHooks()), remaining_(failAt)
    {
        SetAllocatorHooks(&Alloc, &Free, &Realloc, &Strdup, &Msize, this);
    }
    ~FailingAllocation()
    {
        SetAllocatorHooks(saved_.alloc, saved_.free, saved_.realloc, saved_.strdup, saved_.msize, saved_.user);
    }
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    bool Failed() const { return failed_; }

private:
    bool ShouldFail()
    {
        if (remaining_-- == 0) {
            failed_ = true;
            return true;
        }
        return false;
    }
    static void* Alloc(size_t size, void* user)
    {
        auto* self = static_cast<FailingAllocation*>(user);
        if (self->ShouldFail()) {
            return nullptr;
        }
        return self->saved_.alloc != nullptr ? self->saved_.alloc(size, self->saved_.user) : std::malloc(size);
    }
    static char* Strdup(const char* text, void* user)
    {
        auto* self = static_cast<FailingAllocation*>(user);
        if (self->ShouldFail()) {
            return nullptr;
        }
        return self->saved_.strdup != nullptr ? self->saved_.strdup(text, self->saved_.user) : strdup(text);
    }

    // The user word is this object's, so the other hooks pass the saved one on.
    static void Free(void* pointer, void* user)
    {
        const AllocatorHooks& saved = static_cast<FailingAllocation*>(user)->saved_;
        saved.free != nullptr ? saved.free(pointer, saved.user) : std::free(pointer);
    }
    static void* Realloc(void* pointer, size_t size, void* user)
    {
        const AllocatorHooks& saved = static_cast<FailingAllocation*>(user)->saved_;
        return saved.realloc != nullptr ? saved.realloc(pointer, size, saved.user) : std::realloc(pointer, size);
    }
    static size_t Msize(const void* pointer, void* user)
    {
        const AllocatorHooks& saved = static_cast<FailingAllocation*>(user)->saved_;
        return saved.msize != nullptr ? saved.msize(pointer, saved.user) : 0;
    }

    AllocatorHooks saved_;
    int remaining_;
    bool failed_ = false;
};

// A plugin-built tree as text: every kind, number, text with its length word, field name with its
// ownership byte, and where each buffer lies from `base` (the root's buffer for a block tree), so
// two trees read alike only when they hold the same and are laid out alike.
inline std::string DescribeNativeTree(const NativeValue& value, const void* base)
{
    const auto at = [base](const void* pointer) {
        return pointer == nullptr ? std::string("null")
                                  : "@" + std::to_string(static_cast<const char*>(pointer) -
                                                         static_cast<const char*>(base));
    };
    const uint32_t kind = value.kind.Get();
    std::string text = std::to_string(kind);
    switch (kind) {
        case NativeKindBool:
            return text + ":" + std::to_string(value.boolean);
        case NativeKindSigned:
            return text + ":" + std::to_string(value.signedValue.Get());
        case NativeKindUnsigned:
            return text + ":" + std::to_string(value.unsignedValue.Get());
        case NativeKindFloat:
            return text + ":" + std::to_string(value.floatValue.Get());
        case NativeKindBorrowedString:
        case NativeKindOwnedString: {
            const char* data = value.text.data.Get();
            const uint32_t size = value.text.size.Get();
            return text + at(data) + ":\"" + std::string(data, size) + "\"/" + std::to_string(size);
        }
        case NativeKindBorrowedBlob:
        case NativeKindOwnedBlob: {
            const uint8_t* data = value.blob.data.Get();
            const uint32_t size = value.blob.size.Get();
            std::string bytes;
            for (uint32_t i = 0; i < size; ++i) {
                bytes += std::to_string(data[i]) + " ";
            }
            return text + at(data) + ":<" + bytes + ">/" + std::to_string(size);
        }
        case NativeKindCollection: {
            const NativeValue* elements = value.collection.data.Get();
            text += at(elements) + "[";
            for (uint32_t i = 0; i < value.collection.size.Get(); ++i) {
                text += DescribeNativeTree(elements[i], base) + ",";
            }
            return text + "]";
        }
        case NativeKindStructure: {
            const NativeField* fields = value.structure.data.Get();
            text += at(fields) + "{";
            for (uint32_t i = 0; i < value.structure.size.Get(); ++i) {
                const char* name = fields[i].name.Get();
                text += at(name) + std::string(name != nullptr ? name : "") + "/" + std::to_string(fields[i].nameOwned) +
                        "=" + DescribeNativeTree(fields[i].value, base) + ",";
            }
            return text + "}";
        }
        default:
            return text;
    }
}

// A block tree described from its root's buffer, where the block begins.
inline std::string DescribeNativeBlock(const NativeValue& root)
{
    const void* base = nullptr;
    switch (root.kind.Get()) {
        case NativeKindOwnedString:
            base = root.text.data.Get();
            break;
        case NativeKindOwnedBlob:
            base = root.blob.data.Get();
            break;
        case NativeKindCollection:
            base = root.collection.data.Get();
            break;
        case NativeKindStructure:
            base = root.structure.data.Get();
            break;
        default:
            break;
    }
    return DescribeNativeTree(root, base);
}

}  // namespace Vorn::Testing

