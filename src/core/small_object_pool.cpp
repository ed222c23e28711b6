#include "core/small_object_pool.h"

#include <cstring>
#include <new>

namespace Vorn {

namespace {

using PageHeader = SmallObjectPool::PageHeader;

inline unsigned char* Bytes(PageHeader* page)
{
    return reinterpret_cast<unsigned char*>(page);
}

// The header that LayOutPage created at the start of a page's memory.
inline PageHeader* HeaderAt(void* memory)
{
    return std::launder(static_cast<PageHeader*>(memory));
}

inline uint16_t LoadIndex(const unsigned char* block)
{
    uint16_t index = 0;
    std::memcpy(&index, block, sizeof(index));
    return index;
}

inline void StoreIndex(unsigned char* block, uint16_t index)
{
    std::memcpy(block, &index, sizeof(index));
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

// Chains every block after the header to the next one and makes the first the free head.
PageHeader* LayOutPage(void* memory, size_t pageSize, size_t blockSize)
{
    PageHeader* page = new (memory) PageHeader{};
    page->pageSize = static_cast<uint16_t>(pageSize);
    const size_t first = SmallObjectPool::HeaderBlocks(blockSize);
    const size_t count = pageSize / blockSize;
    unsigned char* const bytes = Bytes(page);
    for (size_t index = first; index < count; ++index) {
        StoreIndex(bytes + index * blockSize, static_cast<uint16_t>(index + 1 < count ? index + 1 : 0));
    }
    page->freeHead = static_cast<uint16_t>(first < count ? first : 0);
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
                PageHeader* const next = list->next;
                if (list != inlinePage) {
                    Pages().ReleasePage(list);
                }
                list = next;
            }
        }
    }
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

void* SmallObjectPool::Allocate(size_t size)
{
    if (size == 0 || size > kMaxBlockSize) {
        return nullptr;
    }
    if (classes_ == nullptr && !CreateClasses()) {
        return nullptr;
    }
    const size_t blockSize = BlockSizeFor(size);
    SizeClass& sizeClass = classes_[blockSize / kGranularity - 1];
    PageHeader* page = sizeClass.available;
    if (page == nullptr) {
        page = AddPoolPage(sizeClass, blockSize);
        if (page == nullptr) {
            return nullptr;
        }
    }
    unsigned char* const block = Bytes(page) + size_t{page->freeHead} * blockSize;
    page->freeHead = LoadIndex(block);
    ++page->usedBlocks;
    if (page->freeHead == 0) {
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
    if (IsInlineBlock(block, size)) {
        page = HeaderAt(sizeClass.inlinePage);
    } else {
        page = HeaderAt(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{kPageSize} - 1)));
    }
    FreeBlock(sizeClass, blockSize, page, block);
}

void SmallObjectPool::FreeBlock(SizeClass& sizeClass, size_t blockSize, PageHeader* page, void* block)
{
    if (page->freeHead == 0) {
        Unlink(sizeClass.full, page);
        PushFront(sizeClass.available, page);
    }
    unsigned char* const bytes = static_cast<unsigned char*>(block);
    StoreIndex(bytes, page->freeHead);
    page->freeHead = static_cast<uint16_t>(static_cast<size_t>(bytes - Bytes(page)) / blockSize);
    --page->usedBlocks;
    if (page->usedBlocks == 0 && page != HeaderAt(sizeClass.inlinePage)) {
        Unlink(sizeClass.available, page);
        Pages().ReleasePage(page);
    }
}

}  // namespace Vorn
