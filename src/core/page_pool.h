// The process-wide source of 4096-byte pages for the small-object pools, carved from 64 KB
// regions of virtual memory; a region goes back to the system as soon as all its pages are free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace Vorn {

class PagePool {
public:
    static constexpr size_t kPageSize = 4096;
    static constexpr size_t kRegionSize = 64 * 1024;
    static constexpr size_t kPagesPerRegion = kRegionSize / kPageSize;

    // The pool every small-object pool uses by default: created on first use, never destroyed.
    static PagePool& Instance();

    PagePool();
    // Releases every region still held; pages handed out from them must no longer be in use.
    ~PagePool();
    PagePool(const PagePool&) = delete;
    PagePool& operator=(const PagePool&) = delete;

    // A page aligned to its size; null when the system refuses a new region.
    void* AcquirePage();

    // Takes back a page AcquirePage handed out; anything else is ignored.
    void ReleasePage(void* page);

    // Regions held, and pages held in them that are not handed out.
    size_t RegionCount() const;
    size_t FreePageCount() const;

private:
    struct Region {
        void* base;
        uint32_t freeCount;
        void* freePages[kPagesPerRegion];
    };

    Region* AddRegion();
    void ReleaseRegion(Region* region);

    // Never held while calling anything that can reach a page pool again. The containers
    // allocate through global new, which does not use the pool.
    mutable std::mutex mutex_;
    std::unordered_map<void*, Region*> pageRegions_;
    std::unordered_set<Region*> regionsWithFreePages_;
};

}  // namespace Vorn
