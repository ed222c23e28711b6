#include "core/page_pool.h"

#include <new>

#include "core/address_poisoning.h"
#include "platform/virtual_memory.h"

namespace Vorn {

namespace {

constexpr size_t kInitialBuckets = 8;

// Pages not handed out are poisoned for the address sanitizer; a region's memory is unpoisoned
// as it goes back to the system, which may map those addresses again for anyone.
inline void ReturnRegionMemory(void* base)
{
    VORN_UNPOISON_MEMORY(base, PagePool::kRegionSize);
    Platform::VirtualFree(base, PagePool::kRegionSize);
}

}  // namespace

PagePool& PagePool::Instance()
{
    // Leaked on purpose: pages may be returned from static destructors of other files.
    alignas(PagePool) static unsigned char storage[sizeof(PagePool)];
    static PagePool* const instance = new (storage) PagePool(kInstanceKeptRegions);
    return *instance;
}

PagePool::PagePool(size_t keptRegions)
    : pageRegions_(kInitialBuckets), regionsWithFreePages_(kInitialBuckets), keptLimit_(keptRegions)
{
    keptRegions_.reserve(keptRegions);
    pageRegions_.max_load_factor(1.0f);
    regionsWithFreePages_.max_load_factor(1.0f);
}

PagePool::~PagePool()
{
    // Regions start on their own size, so exactly one page of each is on that boundary; the
    // other entries of a region must not be read once it is gone.
    for (const auto& [page, region] : pageRegions_) {
        if (reinterpret_cast<uintptr_t>(page) % kRegionSize == 0) {
            ReturnRegionMemory(region->base);
            delete region;
        }
    }
}

PagePool::Region* PagePool::AddRegion()
{
    void* base = Platform::VirtualAlloc(kRegionSize);
    if (base == nullptr) {
        return nullptr;
    }
    Region* region = new (std::nothrow) Region{base, 0, {}};
    if (region == nullptr) {
        Platform::VirtualFree(base, kRegionSize);
        return nullptr;
    }
    unsigned char* const start = static_cast<unsigned char*>(base);
    try {
        for (size_t index = 0; index < kPagesPerRegion; ++index) {
            pageRegions_.emplace(start + index * kPageSize, region);
        }
        regionsWithFreePages_.insert(region);
    } catch (const std::bad_alloc&) {
        for (size_t index = 0; index < kPagesPerRegion; ++index) {
            pageRegions_.erase(start + index * kPageSize);
        }
        Platform::VirtualFree(base, kRegionSize);
        delete region;
        return nullptr;
    }
    VORN_POISON_MEMORY(base, kRegionSize);
    // Highest address pushed first, so a fresh region hands out its pages in ascending order.
    for (size_t index = kPagesPerRegion; index > 0; --index) {
        region->freePages[region->freeCount++] = start + (index - 1) * kPageSize;
    }
    return region;
}

void* PagePool::AcquirePage()
{
    std::lock_guard<std::mutex> lock(mutex_);
    Region* region = nullptr;
    if (!regionsWithFreePages_.empty()) {
        region = *regionsWithFreePages_.begin();
    } else if (!keptRegions_.empty()) {
        region = keptRegions_.back();
        try {
            regionsWithFreePages_.insert(region);  // it keeps free pages after this one
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        keptRegions_.pop_back();
    } else {
        region = AddRegion();
        if (region == nullptr) {
            return nullptr;
        }
    }
    void* page = region->freePages[--region->freeCount];
    if (region->freeCount == 0) {
        regionsWithFreePages_.erase(region);
    }
    VORN_UNPOISON_MEMORY(page, kPageSize);
    return page;
}

void PagePool::ReleasePage(void* page)
{
    if (page == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = pageRegions_.find(page);
    if (found == pageRegions_.end()) {
        return;
    }
    Region* region = found->second;
    for (uint32_t index = 0; index < region->freeCount; ++index) {
        if (region->freePages[index] == page) {
            return;  // already free: handing it out twice would corrupt both users
        }
    }
    VORN_POISON_MEMORY(page, kPageSize);
    region->freePages[region->freeCount++] = page;
    if (region->freeCount == kPagesPerRegion) {
        if (keptRegions_.size() < keptLimit_) {
            regionsWithFreePages_.erase(region);
            keptRegions_.push_back(region);
        } else {
            ReleaseRegion(region);
        }
        return;
    }
    try {
        regionsWithFreePages_.insert(region);
    } catch (const std::bad_alloc&) {
        // The page stays on the region's stack and is found again by the next release.
    }
}

void PagePool::ReleaseRegion(Region* region)
{
    regionsWithFreePages_.erase(region);
    unsigned char* const start = static_cast<unsigned char*>(region->base);
    for (size_t index = 0; index < kPagesPerRegion; ++index) {
        pageRegions_.erase(start + index * kPageSize);
    }
    ReturnRegionMemory(region->base);
    delete region;
}

void PagePool::ReleaseKeptRegions()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (Region* region : keptRegions_) {
        ReleaseRegion(region);
    }
    keptRegions_.clear();
}

size_t PagePool::RegionCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pageRegions_.size() / kPagesPerRegion;
}

size_t PagePool::FreePageCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    size_t count = keptRegions_.size() * kPagesPerRegion;
    for (const Region* region : regionsWithFreePages_) {
        count += region->freeCount;
    }
    return count;
}

}  // namespace Vorn
