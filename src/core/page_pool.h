// The process-wide source of 4096-byte pages for the small-object pools, carved from 64 KB
// regions of virtual memory. A region whose pages are all free goes back to the system, unless
// the pool keeps it for reuse: the process-wide pool keeps a few, so that building and dropping
// value trees does not map and unmap (and fault in) the same memory over and over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Vorn {

class PagePool {
public:
    static constexpr size_t kPageSize = 4096;
    static constexpr size_t kRegionSize = 64 * 1024;
    static constexpr size_t kPagesPerRegion = kRegionSize / kPageSize;
    // Wholly free regions the process-wide pool keeps (1 MB).
    static constexpr size_t kInstanceKeptRegions = 16;

    // The pool every small-object pool uses by default: created on first use, never destroyed.
    static PagePool& Instance();

    // Keeps up to `keptRegions` wholly free regions instead of releasing them.
    explicit PagePool(size_t keptRegions = 0);
    // Releases every region still held; pages handed out from them must no longer be in use.
    ~PagePool();
    PagePool(const PagePool&) = delete;
    PagePool& operator=(const PagePool&) = delete;

    // A page aligned to its size; null when the system refuses a new region.
    void* AcquirePage();

    // Takes back a page AcquirePage handed out; anything else is ignored.
    void ReleasePage(void* page);

    // Gives the kept regions back to the system, as the plugin does when it shuts down, so an
    // unloaded plugin leaves no mapping behind.
    void ReleaseKeptRegions();

    // Regions held (kept ones too), and pages held in them that are not handed out.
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
    // Regions with some pages handed out and some free; wholly free kept regions are apart, so
    // pages come from partly used regions first.
    std::unordered_set<Region*> regionsWithFreePages_;
    std::vector<Region*> keptRegions_;  // capacity reserved up front: pushing never allocates
    size_t keptLimit_;
};

}  // namespace Vorn
