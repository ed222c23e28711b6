/*
 * Serves small blocks from pages that each hold blocks of one size behind a header. A request is
 * rounded up to its size class and takes a block from the head of that class's available list; a
 * page moves to the full list with its last block and back when one is freed. Free works out the
 * page from the block's address and size, so the size must lead to the same class as at
 * allocation. Pages from the page pool return there once empty, while inline pages last as long as
 * the class array.
 */
#include "core/small_object_pool.h"

#include <cstring>
#include <new>

#include "core/address_poisoning.h"

namespace Vorn {

namespace {

using PageHeader = SmallObjectPool::PageHeader;

// The header that LayOutPage created at the start of a page's memory.
inline PageHeader* HeaderAt(void* memory)
{
    return std::launder(static_cast<PageHeader*>(memory));
}

// The link of a free block is poisoned for the address sanitizer except while it is written.
inline void StoreOffset(unsigned char* block, uint16_t offset)
{
    VORN_UNPOISON_MEMORY(block, sizeof(offset));
    std::memcpy(block, &offset, sizeof(offset));
    VORN_POISON_MEMORY(block, sizeof(offset));
}

inline bool IsFull(const PageHeader* page)
{
    // Both positions are multiples of the block size, so untouched meets end exactly and equality
    // is enough.
    return page->freeHead == 0 && page->untouched == page->end;
}

void PushFront(PageHeader*& head, PageHeader* page)
{
    page->previous = nullptr;
    page->next = head;
    if (head != nullptr) {
        head->previous = page;
    }
    head = page;
}

// The head passed must be that of the list holding the page: a page without a predecessor is taken
// to be first, and head is moved on.
void Unlink(PageHeader*& head, PageHeader* page)
{
    if (page->previous != nullptr) {
        page->previous->next = page->next;
    } else {
        head = page->next;
    }
    if (page->next != nullptr) {
        page->next->previous = page->previous;
    }
    page->next = nullptr;
    page->previous = nullptr;
}

// A page with no block handed out: every block after the header is untouched.
PageHeader* LayOutPage(void* memory, size_t pageSize, size_t blockSize)
{
    PageHeader* page = new (memory) PageHeader{};
    // With a 24-byte header and 20-byte blocks, the header takes two blocks, so untouched starts
    // at 40; a 144-byte page ends at 140 and its last 4 bytes stay unused.
    page->untouched = static_cast<uint16_t>(SmallObjectPool::HeaderBlocks(blockSize) * blockSize);
    page->end = static_cast<uint16_t>(pageSize / blockSize * blockSize);
    VORN_POISON_MEMORY(reinterpret_cast<unsigned char*>(page) + sizeof(PageHeader), pageSize - sizeof(PageHeader));
    return page;
}

}  // namespace

SmallObjectPool::~SmallObjectPool()
{
    if (classes_ == nullptr) {
        return;
    }
    for (size_t index = 0; index < kClassCount; ++index) {
        SizeClass& sizeClass = classes_[index];
        PageHeader* const inlinePage = HeaderAt(sizeClass.inlinePage);
        for (PageHeader* list : {sizeClass.available, sizeClass.full}) {
            while (list != nullptr) {
                // Read before the release, which poisons the page and may unmap its region.
                PageHeader* const next = list->next;
                if (list != inlinePage) {
                    Pages().ReleasePage(list);
                }
                list = next;
            }
        }
    }
    // The inline pages go back to the general allocator, which may be the host's and need not
    // unpoison what it hands out again.
    VORN_UNPOISON_MEMORY(classes_, sizeof(SizeClass) * kClassCount);
    delete[] classes_;
}

bool SmallObjectPool::CreateClasses()
{
    classes_ = new (std::nothrow) SizeClass[kClassCount];
    if (classes_ == nullptr) {
        return false;
    }
    for (size_t index = 0; index < kClassCount; ++index) {
        SizeClass& sizeClass = classes_[index];
        sizeClass.available = nullptr;
        sizeClass.full = nullptr;
        PushFront(sizeClass.available, LayOutPage(sizeClass.inlinePage, kInlinePageSize, (index + 1) * kGranularity));
    }
    return true;
}

SmallObjectPool::PageHeader* SmallObjectPool::AddPoolPage(SizeClass& sizeClass, size_t blockSize)
{
    void* memory = Pages().AcquirePage();
    if (memory == nullptr) {
        return nullptr;
    }
    PageHeader* page = LayOutPage(memory, kPageSize, blockSize);
    PushFront(sizeClass.available, page);
    return page;
}

void* SmallObjectPool::AllocateAny(size_t size)
{
    if (size == 0 || size > kMaxBlockSize) {
        return nullptr;
    }
    if (classes_ == nullptr && !CreateClasses()) {
        return nullptr;
    }
    const size_t blockSize = BlockSizeFor(size);
    // A size of 10 becomes a 12-byte block, served by class 12 / 4 - 1 = 2.
    SizeClass& sizeClass = classes_[blockSize / kGranularity - 1];
    PageHeader* page = sizeClass.available;
    if (page == nullptr) {
        page = AddPoolPage(sizeClass, blockSize);
        if (page == nullptr) {
            return nullptr;
        }
    }
    void* const block = TakeBlock(page, size, blockSize);
    // Keeps full pages off the available list, since Allocate and this method take a block from
    // its head without checking that one is left.
    if (IsFull(page)) {
        Unlink(sizeClass.available, page);
        PushFront(sizeClass.full, page);
    }
    return block;
}

bool SmallObjectPool::IsInlineBlock(const void* block, size_t size) const
{
    if (classes_ == nullptr || size == 0 || size > kMaxBlockSize) {
        return false;
    }
    const SizeClass& sizeClass = classes_[BlockSizeFor(size) / kGranularity - 1];
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    const uintptr_t start = reinterpret_cast<uintptr_t>(sizeClass.inlinePage);
    return address >= start && address < start + kInlinePageSize;
}

void SmallObjectPool::Free(void* block, size_t size)
{
    if (block == nullptr || size == 0 || size > kMaxBlockSize || classes_ == nullptr) {
        return;
    }
    const size_t blockSize = BlockSizeFor(size);
    SizeClass& sizeClass = classes_[blockSize / kGranularity - 1];
    PageHeader* page = nullptr;
    // Tested first because an inline page is not aligned to 4096 bytes, so masking the address
    // would not lead to its header.
    if (IsInlineBlock(block, size)) {
        page = HeaderAt(sizeClass.inlinePage);
    } else {
        page = HeaderAt(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{kPageSize} - 1)));
    }
    VORN_POISON_MEMORY(block, blockSize);
    FreeBlock(sizeClass, page, block);
}

void SmallObjectPool::FreeBlock(SizeClass& sizeClass, PageHeader* page, void* block)
{
    // Asked before the free list changes, because the answer tells which list the page is on now.
    if (IsFull(page)) {
        Unlink(sizeClass.full, page);
        PushFront(sizeClass.available, page);
    }
    unsigned char* const bytes = static_cast<unsigned char*>(block);
    // The block becomes the new head and stores the old one: with freeHead 48, freeing the block
    // at offset 72 writes 48 into it and sets freeHead to 72, so 72 is handed out next, then 48.
    StoreOffset(bytes, page->freeHead);
    page->freeHead = static_cast<uint16_t>(bytes - Bytes(page));
    --page->usedBlocks;
    // By now the page is on the available list, whichever list it started on. It must be unlinked
    // before the release, as its links lie in the page itself.
    if (page->usedBlocks == 0 && page != HeaderAt(sizeClass.inlinePage)) {
        Unlink(sizeClass.available, page);
        Pages().ReleasePage(page);
    }
}

}  // namespace Vorn
