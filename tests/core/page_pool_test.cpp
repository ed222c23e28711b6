#include "core/page_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "core/address_poisoning.h"
#include "platform/virtual_memory.h"

namespace Vorn {
namespace {

// Region requests and releases since the fixture started; each test has its own page pool, so
// the figures are its own.
class PagePoolTest : public ::testing::Test {
protected:
    // The refusal switch is global to the platform layer, so it is cleared even when a test stops
    // early.
    ~PagePoolTest() override { Platform::SetVirtualAllocRefused(false); }

    uint64_t RegionsReserved() const
    {
        return Platform::GetVirtualMemoryStats().regionsReserved - start_.regionsReserved;
    }
    uint64_t RegionsReleased() const
    {
        return Platform::GetVirtualMemoryStats().regionsReleased - start_.regionsReleased;
    }

    // On a fresh pool this uses up exactly one region. The caller has to release the pages.
    std::vector<void*> AcquireRegionFull()
    {
        std::vector<void*> pages;
        for (size_t index = 0; index < PagePool::kPagesPerRegion; ++index) {
            pages.push_back(pool.AcquirePage());
        }
        return pages;
    }

    // Members are initialised in order of declaration, so this reading is taken before the pool
    // exists.
    Platform::VirtualMemoryStats start_ = Platform::GetVirtualMemoryStats();
    PagePool pool;
};

TEST_F(PagePoolTest, FreshRegionHandsOutItsPagesInAscendingOrder)
{
    const std::vector<void*> pages = AcquireRegionFull();
    ASSERT_NE(pages.front(), nullptr);
    EXPECT_EQ(RegionsReserved(), 1u);
    // A region starts at a multiple of its own size, so the region of a page can be found by
    // masking the page's address.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pages.front()) % PagePool::kRegionSize, 0u);
    for (size_t index = 1; index < pages.size(); ++index) {
        EXPECT_EQ(static_cast<char*>(pages[index]) - static_cast<char*>(pages[index - 1]),
                  static_cast<ptrdiff_t>(PagePool::kPageSize));
    }
    for (void* page : pages) {
        // Writing each page in full shows that the memory is usable to its last byte; the counts
        // below are checked after the writes.
        std::memset(page, 0xC3, PagePool::kPageSize);
    }
    EXPECT_EQ(pool.FreePageCount(), 0u);
    EXPECT_EQ(pool.RegionCount(), 1u);
    for (void* page : pages) {
        pool.ReleasePage(page);
    }
}

TEST_F(PagePoolTest, SeventeenthPageTakesASecondRegion)
{
    std::vector<void*> pages = AcquireRegionFull();
    void* extra = pool.AcquirePage();
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(RegionsReserved(), 2u);
    EXPECT_EQ(pool.RegionCount(), 2u);
    EXPECT_EQ(pool.FreePageCount(), PagePool::kPagesPerRegion - 1);
    // The extra page is the sole one in use in the second region, and this pool keeps no free
    // regions, so the region count falls back to 1 at once.
    pool.ReleasePage(extra);
    EXPECT_EQ(pool.RegionCount(), 1u);
    for (void* page : pages) {
        pool.ReleasePage(page);
    }
}

TEST_F(PagePoolTest, ReleasingTheLastPageOfARegionReleasesTheRegion)
{
    const std::vector<void*> pages = AcquireRegionFull();
    // The bound index + 1 leaves out the last page, which alone must hold the region.
    for (size_t index = 0; index + 1 < pages.size(); ++index) {
        pool.ReleasePage(pages[index]);
    }
    EXPECT_EQ(RegionsReleased(), 0u);
    EXPECT_EQ(pool.RegionCount(), 1u);
    EXPECT_EQ(pool.FreePageCount(), PagePool::kPagesPerRegion - 1);

    pool.ReleasePage(pages.back());
    EXPECT_EQ(RegionsReleased(), 1u);
    EXPECT_EQ(pool.RegionCount(), 0u);
    EXPECT_EQ(pool.FreePageCount(), 0u);
}

TEST_F(PagePoolTest, ReturnedPageIsHandedOutAgain)
{
    void* first = pool.AcquirePage();
    void* second = pool.AcquirePage();
    // The second page is still in use and holds the region; without it, this release would give
    // the region back.
    pool.ReleasePage(first);
    EXPECT_EQ(pool.AcquirePage(), first);
    EXPECT_EQ(RegionsReserved(), 1u);
    pool.ReleasePage(first);
    pool.ReleasePage(second);
}

TEST_F(PagePoolTest, RefusedRegionGivesNoPage)
{
    Platform::SetVirtualAllocRefused(true);
    EXPECT_EQ(pool.AcquirePage(), nullptr);
    // The failed request leaves no region behind, and the pool works again once the refusal ends.
    EXPECT_EQ(pool.RegionCount(), 0u);
    Platform::SetVirtualAllocRefused(false);
    void* page = pool.AcquirePage();
    EXPECT_NE(page, nullptr);
    pool.ReleasePage(page);
}

TEST_F(PagePoolTest, IgnoresPagesItDidNotHandOutAndRepeatedReleases)
{
    void* first = pool.AcquirePage();
    void* second = pool.AcquirePage();
    // Static memory that belongs to none of the pool's regions. Releasing it must leave the free
    // count as it was with two pages out.
    alignas(4096) static unsigned char foreign[4096];
    pool.ReleasePage(foreign);
    pool.ReleasePage(nullptr);
    EXPECT_EQ(pool.FreePageCount(), PagePool::kPagesPerRegion - 2);

    pool.ReleasePage(first);
    // Counting this repeat would bring the free count to a full region while the second page is
    // still in use, or would put the first page on offer twice. The two acquisitions below rule
    // out the latter.
    pool.ReleasePage(first);
    EXPECT_EQ(pool.FreePageCount(), PagePool::kPagesPerRegion - 1);
    void* again = pool.AcquirePage();
    void* next = pool.AcquirePage();
    EXPECT_EQ(again, first);
    EXPECT_NE(next, first);
    EXPECT_NE(next, second);
    pool.ReleasePage(again);
    pool.ReleasePage(next);
    pool.ReleasePage(second);
    EXPECT_EQ(pool.RegionCount(), 0u);
}

TEST_F(PagePoolTest, DestroyingAPoolReleasesItsRegions)
{
    {
        PagePool local;
        EXPECT_NE(local.AcquirePage(), nullptr);
        // One page is already out, so a whole region's worth more needs a second region.
        for (size_t index = 0; index < PagePool::kPagesPerRegion; ++index) {
            EXPECT_NE(local.AcquirePage(), nullptr);
        }
    }
    EXPECT_EQ(RegionsReserved(), 2u);
    EXPECT_EQ(RegionsReleased(), 2u);
}

TEST_F(PagePoolTest, KeptRegionsAreReusedAndOnlyThoseBeyondTheLimitReleased)
{
    PagePool keeping(1);
    std::vector<void*> first;
    std::vector<void*> second;
    // The vectors are filled in turn, so each holds pages of both regions. When they are released
    // in the same order, the first region is wholly free halfway through and the second at the
    // end.
    for (size_t index = 0; index < PagePool::kPagesPerRegion; ++index) {
        first.push_back(keeping.AcquirePage());
        second.push_back(keeping.AcquirePage());
    }
    EXPECT_EQ(RegionsReserved(), 2u);
    for (size_t index = 0; index < PagePool::kPagesPerRegion; ++index) {
        keeping.ReleasePage(first[index]);
        keeping.ReleasePage(second[index]);
    }
    // One wholly free region is kept, the other goes back to the system.
    EXPECT_EQ(RegionsReleased(), 1u);
    EXPECT_EQ(keeping.RegionCount(), 1u);
    EXPECT_EQ(keeping.FreePageCount(), PagePool::kPagesPerRegion);

    // The kept region serves the next pages; a repeated release of its pages is still ignored.
    void* again = keeping.AcquirePage();
    // This is a repeat because the page is free at this point. Had it been the page just handed
    // out, the release would count and the free count would be a full region.
    keeping.ReleasePage(first.front());
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(RegionsReserved(), 2u);
    EXPECT_EQ(keeping.FreePageCount(), PagePool::kPagesPerRegion - 1);
    keeping.ReleasePage(again);
    EXPECT_EQ(keeping.FreePageCount(), PagePool::kPagesPerRegion);
    EXPECT_EQ(RegionsReleased(), 1u);
}

TEST_F(PagePoolTest, PartlyUsedRegionsServeBeforeAKeptOne)
{
    PagePool keeping(1);
    // Takes the whole first region, so the next page has to open a second one.
    const std::vector<void*> kept = [&] {
        std::vector<void*> pages;
        for (size_t index = 0; index < PagePool::kPagesPerRegion; ++index) {
            pages.push_back(keeping.AcquirePage());
        }
        return pages;
    }();
    void* partly = keeping.AcquirePage();  // a second region
    for (void* page : kept) {
        keeping.ReleasePage(page);
    }
    // Clears the offset within the region. With regions of 0x10000 bytes, 0x123000 would become
    // 0x120000.
    const uintptr_t partlyRegion = reinterpret_cast<uintptr_t>(partly) & ~(uintptr_t{PagePool::kRegionSize} - 1);
    // Both regions have free pages now. Taking one from the partly used region leaves the kept one
    // wholly free, so it can still be given back.
    void* next = keeping.AcquirePage();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(next) & ~(uintptr_t{PagePool::kRegionSize} - 1), partlyRegion);
    keeping.ReleasePage(next);
    keeping.ReleasePage(partly);
}

TEST_F(PagePoolTest, DestroyingAPoolReleasesItsKeptRegions)
{
    {
        PagePool keeping(4);
        // The inner call reserves a region and its page returns at once. The limit of 4 keeps the
        // region, so nothing is released before the scope ends.
        keeping.ReleasePage(keeping.AcquirePage());
        EXPECT_EQ(RegionsReleased(), 0u);
    }
    EXPECT_EQ(RegionsReleased(), 1u);
}

TEST_F(PagePoolTest, ReleasingTheKeptRegionsGivesThemBack)
{
    PagePool keeping(4);
    void* held = keeping.AcquirePage();
    keeping.ReleasePage(keeping.AcquirePage());
    std::vector<void*> second;
    // The region with the held page has one free page too few for this loop, so the last page
    // taken opens a second region.
    for (size_t index = 0; index < PagePool::kPagesPerRegion; ++index) {
        second.push_back(keeping.AcquirePage());
    }
    for (void* page : second) {
        keeping.ReleasePage(page);
    }
    EXPECT_EQ(keeping.RegionCount(), 2u);

    // Only the wholly free region goes; the one with a page in use stays.
    keeping.ReleaseKeptRegions();
    EXPECT_EQ(RegionsReleased(), 1u);
    EXPECT_EQ(keeping.RegionCount(), 1u);
    // This empties the remaining region, which falls under the limit again and is kept until the
    // pool is destroyed.
    keeping.ReleasePage(held);
    EXPECT_EQ(keeping.RegionCount(), 1u);  // kept again
}

TEST(PagePoolInstanceTest, IsOneObjectForTheProcess)
{
    EXPECT_EQ(&PagePool::Instance(), &PagePool::Instance());
}

#if VORN_ADDRESS_SANITIZER
// Under the address sanitizer pages the pool holds are poisoned until they are handed out.
void WriteByte(void* at)
{
    *static_cast<volatile unsigned char*>(at) = 0x5A;
}

TEST_F(PagePoolTest, WritingToAPageNotHandedOutIsReported)
{
    // Each case names the start of a page that its pool holds free.
    const std::pair<const char*, std::function<void*(PagePool&)>> cases[] = {
        {"a page never handed out",
         [](PagePool& local) { return static_cast<unsigned char*>(local.AcquirePage()) + PagePool::kPageSize; }},
        {"a released page",
         [](PagePool& local) {
             void* page = local.AcquirePage();
             local.AcquirePage();
             local.ReleasePage(page);
             return page;
         }},
        {"a page of a kept region",
         [](PagePool& local) {
             void* page = local.AcquirePage();
             local.ReleasePage(page);
             return page;
         }},
    };
    for (const auto& [what, find] : cases) {
        SCOPED_TRACE(what);
        PagePool local(1);
        void* const page = find(local);
        EXPECT_DEATH(WriteByte(page), "use-after-poison");
        EXPECT_DEATH(WriteByte(static_cast<unsigned char*>(page) + PagePool::kPageSize - 1), "use-after-poison");
    }
}

TEST_F(PagePoolTest, PageHandedOutAgainIsWhollyUsable)
{
    PagePool keeping(1);
    void* page = keeping.AcquirePage();
    keeping.ReleasePage(page);
    ASSERT_EQ(keeping.AcquirePage(), page);
    std::memset(page, 0xA5, PagePool::kPageSize);
    keeping.ReleasePage(page);
}

TEST_F(PagePoolTest, RegionGivenBackToTheSystemIsLeftUnpoisoned)
{
    // Whoever maps those addresses next must find them usable. Each case gives back the region
    // of the first page of a fresh pool, which is the region's start.
    const std::pair<const char*, std::function<void*()>> cases[] = {
        {"its last page released",
         [] {
             PagePool local;
             void* page = local.AcquirePage();
             local.ReleasePage(page);
             return page;
         }},
        {"kept, then the kept regions released",
         [] {
             PagePool local(1);
             void* page = local.AcquirePage();
             local.ReleasePage(page);
             EXPECT_NE(__asan_region_is_poisoned(page, PagePool::kRegionSize), nullptr);
             local.ReleaseKeptRegions();
             return page;
         }},
        {"its pool destroyed with pages still free",
         [] {
             PagePool local;
             return local.AcquirePage();
         }},
    };
    for (const auto& [what, giveBack] : cases) {
        SCOPED_TRACE(what);
        const uint64_t releasedBefore = RegionsReleased();
        void* const region = giveBack();
        ASSERT_EQ(reinterpret_cast<uintptr_t>(region) % PagePool::kRegionSize, 0u);
        EXPECT_EQ(RegionsReleased(), releasedBefore + 1);
        EXPECT_EQ(__asan_region_is_poisoned(region, PagePool::kRegionSize), nullptr);
    }
}
#endif


// The process-wide pool keeps sixteen wholly free regions for reuse and gives every further one
// back at once; the kept ones go back when asked.
TEST_F(PagePoolTest, TheProcessPoolKeepsSixteenFreeRegionsAndGivesBackTheRest)
{
    PagePool& instance = PagePool::Instance();
    instance.ReleaseKeptRegions();
    const size_t regionsBefore = instance.RegionCount();
    const uint64_t releasedBefore = RegionsReleased();

    // The free pages of partly used regions are handed out first; every page after them comes
    // from a fresh region, so seventeen regions are taken whole.
    constexpr size_t kRegions = 17;
    std::vector<void*> partly(instance.FreePageCount());
    for (void*& page : partly) {
        page = instance.AcquirePage();
    }
    std::vector<void*> whole(kRegions * PagePool::kPagesPerRegion);
    for (void*& page : whole) {
        page = instance.AcquirePage();
        ASSERT_NE(page, nullptr);
    }
    ASSERT_EQ(instance.RegionCount(), regionsBefore + kRegions);

    for (void* page : whole) {
        instance.ReleasePage(page);
    }
    EXPECT_EQ(RegionsReleased() - releasedBefore, kRegions - 16);
    EXPECT_EQ(instance.RegionCount(), regionsBefore + 16);
    EXPECT_EQ(instance.FreePageCount(), 16 * PagePool::kPagesPerRegion);

    // A kept region serves again without asking the system for memory.
    const uint64_t reservedBefore = RegionsReserved();
    void* again = instance.AcquirePage();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(RegionsReserved(), reservedBefore);
    instance.ReleasePage(again);

    instance.ReleaseKeptRegions();
    EXPECT_EQ(RegionsReleased() - releasedBefore, kRegions);
    EXPECT_EQ(instance.RegionCount(), regionsBefore);
    for (void* page : partly) {
        instance.ReleasePage(page);
    }
}

}  // namespace
}  // namespace Vorn
