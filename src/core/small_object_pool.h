// Size-class allocator for the small blocks of one owner (a value arena): 18 classes of 4 to 72
// bytes, each with an inline first page, further pages taken from a PagePool. Not locked: one
// owner uses it at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/address_poisoning.h"
#include "core/page_pool.h"

namespace Vorn {

class SmallObjectPool {
public:
    static constexpr size_t kGranularity = 4;
    static constexpr size_t kMaxBlockSize = 72;
    static constexpr size_t kClassCount = kMaxBlockSize / kGranularity;
    static constexpr size_t kInlinePageSize = 144;
    static constexpr size_t kPageSize = PagePool::kPageSize;

    // The start of every page; it takes the page's first blocks. Blocks are handed out from the
    // free list first, then from the part never used yet, so a new page is not written through.
    // Positions are byte offsets from the page's start: a freed block holds the offset of the
    // next free one, offset 0 (always header) ending the list.
    struct PageHeader {
        PageHeader* next;
        PageHeader* previous;
        uint16_t usedBlocks;
        uint16_t freeHead;   // the first freed block, or 0
        uint16_t untouched;  // the first block never handed out
        uint16_t end;        // past the last whole block
    };
    static constexpr size_t kPageHeaderSize = sizeof(PageHeader);

    static constexpr size_t BlockSizeFor(size_t size)
    {
        return (size + kGranularity - 1) / kGranularity * kGranularity;
    }
    static constexpr size_t HeaderBlocks(size_t blockSize) { return (kPageHeaderSize + blockSize - 1) / blockSize; }
    static constexpr size_t UsableBlocks(size_t pageSize, size_t blockSize)
    {
        return pageSize / blockSize - HeaderBlocks(blockSize);
    }

    // Pages come from the process-wide PagePool, or from the one given.
    SmallObjectPool() = default;
    explicit SmallObjectPool(PagePool& pages) : pages_(&pages) {}
    // Hands every pool page back, including pages whose blocks were never freed.
    ~SmallObjectPool();
    SmallObjectPool(const SmallObjectPool&) = delete;
    SmallObjectPool& operator=(const SmallObjectPool&) = delete;

    // A block of at least size bytes (1 to 72), aligned like any object of that size; null for
    // other sizes or when no page can be had. Inline for the common case, a page of the class
    // that stays available after handing out its block.
    void* Allocate(size_t size)
    {
        if (classes_ != nullptr && size - 1 < kMaxBlockSize) [[likely]] {
            const size_t blockSize = BlockSizeFor(size);
            PageHeader* const page = classes_[blockSize / kGranularity - 1].available;
            if (page != nullptr && !TakesLastBlock(page, blockSize)) [[likely]] {
                return TakeBlock(page, size, blockSize);
            }
        }
        return AllocateAny(size);
    }

    // Returns a block from Allocate; size must be the size it was allocated with.
    void Free(void* block, size_t size);

    // Whether a block of that size lies in its class's inline page.
    bool IsInlineBlock(const void* block, size_t size) const;

private:
    struct SizeClass {
        PageHeader* available;  // pages with a free block, the head serving the next request
        PageHeader* full;       // pages without one, kept so the destructor can return them
        alignas(16) unsigned char inlinePage[kInlinePageSize];
    };

    // Allocate's every other case: a page's last block, a new page or class.
    void* AllocateAny(size_t size);
    // Whether the page has one block left, the next to be handed out.
    static bool TakesLastBlock(const PageHeader* page, size_t blockSize) noexcept
    {
        return page->freeHead != 0 ? page->untouched == page->end && LoadOffset(Bytes(page) + page->freeHead) == 0
                                   : static_cast<size_t>(page->end - page->untouched) <= blockSize;
    }
    // Hands out the page's next block: a freed one first, then one never used, so a new page is
    // not written through.
    static void* TakeBlock(PageHeader* page, [[maybe_unused]] size_t size, size_t blockSize) noexcept
    {
        unsigned char* block = nullptr;
        if (page->freeHead != 0) {
            block = Bytes(page) + page->freeHead;
            page->freeHead = LoadOffset(block);
        } else {
            block = Bytes(page) + page->untouched;
            page->untouched = static_cast<uint16_t>(page->untouched + blockSize);
        }
        VORN_UNPOISON_MEMORY(block, size);
        ++page->usedBlocks;
        return block;
    }
    static unsigned char* Bytes(PageHeader* page) noexcept { return reinterpret_cast<unsigned char*>(page); }
    static const unsigned char* Bytes(const PageHeader* page) noexcept
    {
        return reinterpret_cast<const unsigned char*>(page);
    }
    // Blocks not handed out are poisoned for the address sanitizer, the link of a free block too
    // except while it is read or written.
    static uint16_t LoadOffset(const unsigned char* block) noexcept
    {
        uint16_t offset = 0;
        VORN_UNPOISON_MEMORY(block, sizeof(offset));
        std::memcpy(&offset, block, sizeof(offset));
        VORN_POISON_MEMORY(block, sizeof(offset));
        return offset;
    }
    bool CreateClasses();
    PageHeader* AddPoolPage(SizeClass& sizeClass, size_t blockSize);
    void FreeBlock(SizeClass& sizeClass, PageHeader* page, void* block);
    PagePool& Pages() { return pages_ != nullptr ? *pages_ : PagePool::Instance(); }

    PagePool* pages_ = nullptr;
    SizeClass* classes_ = nullptr;  // created on first use
};

}  // namespace Vorn
