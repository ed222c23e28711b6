#include "core/small_object_pool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "core/address_poisoning.h"
#include "core/page_pool.h"
#include "platform/virtual_memory.h"

namespace Vorn {
namespace {

using Pool = SmallObjectPool;

// Block counts follow from the real header size: its blocks come off the front of every page.
constexpr size_t ExpectedBlocks(size_t pageSize, size_t blockSize)
{
    // Rounds up, because a block partly covered by the header cannot be handed out. Were the
    // header 24 bytes, it would cost 6 blocks of 4 bytes but a single block of 72; a page of 4096
    // bytes would then hold 56 - 1 = 55 blocks of 72.
    const size_t headerBlocks = (Pool::kPageHeaderSize + blockSize - 1) / blockSize;
    return pageSize / blockSize - headerBlocks;
}

// A lower bound, not an exact size, as alignment may add padding.
static_assert(Pool::kPageHeaderSize >= 2 * sizeof(void*) + 3 * sizeof(uint16_t));
// 18 classes in steps of 4 bytes end at a block size of 72.
static_assert(Pool::kClassCount == 18);

uintptr_t Address(const void* block)
{
    return reinterpret_cast<uintptr_t>(block);
}
// Clears the offset within the page, which relies on pages that start at multiples of kPageSize.
// With 4096-byte pages, 0x5A30 would become 0x5000.
uintptr_t PageOf(const void* block)
{
    return Address(block) & ~(uintptr_t{Pool::kPageSize} - 1);
}

// Each test has its own page pool, so the pages and regions it sees are its own.
class SmallObjectPoolTest : public ::testing::Test {
protected:
    // Ends a refusal that a failed test may have left switched on for the whole process.
    ~SmallObjectPoolTest() override { Platform::SetVirtualAllocRefused(false); }

    // Takes every inline block of the class of size.
    std::vector<void*> FillInlinePage(Pool& target, size_t size)
    {
        // Expects a class with no blocks in use; otherwise some of these blocks would come from a
        // pool page.
        std::vector<void*> blocks;
        // The count depends on the rounded block size, not on the requested size.
        const size_t count = ExpectedBlocks(Pool::kInlinePageSize, Pool::BlockSizeFor(size));
        for (size_t index = 0; index < count; ++index) {
            blocks.push_back(target.Allocate(size));
        }
        return blocks;
    }

    uint64_t RegionsReleased() const
    {
        return Platform::GetVirtualMemoryStats().regionsReleased - start_.regionsReleased;
    }

    Platform::VirtualMemoryStats start_ = Platform::GetVirtualMemoryStats();
    // Declared before the pool, so it is destroyed after it and can still take back the pool's
    // pages.
    PagePool pages;
    Pool pool{pages};
};

TEST_F(SmallObjectPoolTest, FiveByteRequestIsServedFromTheEightByteClass)
{
    char* first = static_cast<char*>(pool.Allocate(5));
    char* second = static_cast<char*>(pool.Allocate(5));
    // Sizes 5 and 8 share a class, so this block follows directly after the two smaller requests.
    char* third = static_cast<char*>(pool.Allocate(8));
    EXPECT_EQ(second - first, 8);
    EXPECT_EQ(third - second, 8);
    pool.Free(first, 5);
    pool.Free(second, 5);
    pool.Free(third, 8);
}

TEST_F(SmallObjectPoolTest, EverySizeGetsDistinctAlignedBlocksOfItsClass)
{
    for (size_t size = 1; size <= Pool::kMaxBlockSize; ++size) {
        SCOPED_TRACE(size);
        const size_t blockSize = Pool::BlockSizeFor(size);
        EXPECT_EQ(blockSize % 4, 0u);
        EXPECT_GE(blockSize, size);
        EXPECT_LT(blockSize - size, 4u);
        Pool local{pages};
        char* first = static_cast<char*>(local.Allocate(size));
        char* second = static_cast<char*>(local.Allocate(size));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        if (ExpectedBlocks(Pool::kInlinePageSize, blockSize) >= 2) {
            EXPECT_EQ(second - first, static_cast<ptrdiff_t>(blockSize));
        } else {
            EXPECT_FALSE(local.IsInlineBlock(second, size));  // the inline page holds one block
        }
        // An object of this size has an alignment that divides it, up to the target's fundamental
        // alignment (16 on x86-64, 8 on 32-bit Windows).
        const size_t lowestBit = blockSize & (~blockSize + 1);
        const size_t alignment = lowestBit < alignof(std::max_align_t) ? lowestBit : alignof(std::max_align_t);
        EXPECT_EQ(Address(first) % alignment, 0u);
        EXPECT_EQ(Address(second) % alignment, 0u);
        std::memset(first, 0xEE, size);
        std::memset(second, 0xDD, size);
        local.Free(first, size);
        local.Free(second, size);
    }
    EXPECT_EQ(pages.RegionCount(), 0u);
}

TEST_F(SmallObjectPoolTest, InlinePageServesTheFirstBlocksWithoutThePagePool)
{
    for (size_t blockSize : {size_t{4}, size_t{8}, size_t{24}, size_t{72}}) {
        SCOPED_TRACE(blockSize);
        const std::vector<void*> inlineBlocks = FillInlinePage(pool, blockSize);
        for (void* block : inlineBlocks) {
            EXPECT_TRUE(pool.IsInlineBlock(block, blockSize));
        }
        EXPECT_EQ(pages.RegionCount(), 0u);

        // One block more than the inline page holds, so the pool takes its first page and with it
        // a region.
        void* pooled = pool.Allocate(blockSize);
        ASSERT_NE(pooled, nullptr);
        EXPECT_FALSE(pool.IsInlineBlock(pooled, blockSize));
        EXPECT_EQ(pages.RegionCount(), 1u);
        EXPECT_EQ(pages.FreePageCount(), PagePool::kPagesPerRegion - 1);

        pool.Free(pooled, blockSize);
        for (void* block : inlineBlocks) {
            pool.Free(block, blockSize);
        }
        EXPECT_EQ(pages.RegionCount(), 0u);
    }
}

TEST_F(SmallObjectPoolTest, PoolPageHoldsWhatItsHeaderLeaves)
{
    for (size_t blockSize : {size_t{4}, size_t{12}, size_t{72}}) {
        SCOPED_TRACE(blockSize);
        std::vector<void*> blocks = FillInlinePage(pool, blockSize);
        void* firstPooled = pool.Allocate(blockSize);
        blocks.push_back(firstPooled);
        size_t onFirstPage = 1;
        // Allocates until a block lands on another page. That block is stored for the clean-up but
        // not counted; the count starts at 1 for firstPooled.
        for (;;) {
            void* block = pool.Allocate(blockSize);
            blocks.push_back(block);
            if (PageOf(block) != PageOf(firstPooled)) {
                break;
            }
            ++onFirstPage;
        }
        EXPECT_EQ(onFirstPage, ExpectedBlocks(Pool::kPageSize, blockSize));
        // The first usable block follows the header blocks.
        EXPECT_EQ(Address(firstPooled) - PageOf(firstPooled),
                  (Pool::kPageHeaderSize + blockSize - 1) / blockSize * blockSize);
        for (void* block : blocks) {
            pool.Free(block, blockSize);
        }
        EXPECT_EQ(pages.RegionCount(), 0u);
    }
}

TEST_F(SmallObjectPoolTest, LastFreedBlockIsReusedFirst)
{
    void* keep = pool.Allocate(24);
    void* first = pool.Allocate(24);
    void* second = pool.Allocate(24);
    pool.Free(first, 24);
    pool.Free(second, 24);
    // The freed blocks come back in reverse order: second was freed last and is handed out first.
    EXPECT_EQ(pool.Allocate(24), second);
    EXPECT_EQ(pool.Allocate(24), first);
    pool.Free(first, 24);
    pool.Free(second, 24);
    pool.Free(keep, 24);
}

TEST_F(SmallObjectPoolTest, FreedBlocksServeBeforeTheRestOfThePage)
{
    // With the inline page full, the next two blocks are neighbours at the start of one pool page.
    const std::vector<void*> inlineBlocks = FillInlinePage(pool, 32);
    char* first = static_cast<char*>(pool.Allocate(32));
    char* second = static_cast<char*>(pool.Allocate(32));
    pool.Free(first, 32);
    EXPECT_EQ(pool.Allocate(32), first);
    // The free list is empty again: the page goes on where it left off.
    EXPECT_EQ(static_cast<char*>(pool.Allocate(32)), second + 32);
    // The address stands for the block allocated just above, whose pointer was compared but not
    // stored.
    pool.Free(second + 32, 32);
    pool.Free(second, 32);
    pool.Free(first, 32);
    for (void* block : inlineBlocks) {
        pool.Free(block, 32);
    }
    EXPECT_EQ(pages.RegionCount(), 0u);
}

TEST_F(SmallObjectPoolTest, FullPageReturnsToTheListWhenABlockIsFreed)
{
    const std::vector<void*> inlineBlocks = FillInlinePage(pool, 16);
    void* pooled = pool.Allocate(16);
    ASSERT_FALSE(pool.IsInlineBlock(pooled, 16));

    // A block from the middle cannot be reached by simply moving on through the page; the full
    // page has to be put back among those with room.
    void* middle = inlineBlocks[inlineBlocks.size() / 2];
    pool.Free(middle, 16);
    // The pool page has room too, yet the page that has just regained a block is used first.
    EXPECT_EQ(pool.Allocate(16), middle);
    // Full again: the next block comes from the pool page.
    void* next = pool.Allocate(16);
    EXPECT_EQ(PageOf(next), PageOf(pooled));

    pool.Free(next, 16);
    pool.Free(pooled, 16);
    for (void* block : inlineBlocks) {
        pool.Free(block, 16);
    }
}

TEST_F(SmallObjectPoolTest, FreeingTheLastBlockOfAPoolPageReturnsThePage)
{
    // A second pool on the same page pool, so that one region holds pages of two owners.
    Pool other{pages};
    const std::vector<void*> inlineBlocks = FillInlinePage(pool, 40);
    const std::vector<void*> otherInline = FillInlinePage(other, 40);
    void* mine = pool.Allocate(40);
    void* theirs = other.Allocate(40);
    // Each pool takes a page of its own, although a single page would have room for both blocks.
    EXPECT_EQ(pages.FreePageCount(), PagePool::kPagesPerRegion - 2);

    // The page goes back to the page pool, but the region stays because the other pool still uses
    // one of its pages.
    pool.Free(mine, 40);
    EXPECT_EQ(pages.FreePageCount(), PagePool::kPagesPerRegion - 1);
    EXPECT_EQ(pages.RegionCount(), 1u);
    EXPECT_EQ(RegionsReleased(), 0u);

    // The region's sixteenth free page releases the region.
    other.Free(theirs, 40);
    EXPECT_EQ(pages.RegionCount(), 0u);
    EXPECT_EQ(RegionsReleased(), 1u);

    for (void* block : inlineBlocks) {
        pool.Free(block, 40);
    }
    for (void* block : otherInline) {
        other.Free(block, 40);
    }
}

TEST_F(SmallObjectPoolTest, InlineBlocksNeverReachThePagePool)
{
    const std::vector<void*> inlineBlocks = FillInlinePage(pool, 8);
    for (void* block : inlineBlocks) {
        pool.Free(block, 8);
    }
    EXPECT_EQ(pages.RegionCount(), 0u);
    // Compares reservations, not just the current region count, so a region taken and given back
    // in between would show as well.
    EXPECT_EQ(Platform::GetVirtualMemoryStats().regionsReserved, start_.regionsReserved);
}

TEST_F(SmallObjectPoolTest, RefusedRegionMakesAllocateReturnNull)
{
    // Set before the first allocation: the inline page needs nothing from the platform and must
    // still serve all its blocks.
    Platform::SetVirtualAllocRefused(true);
    const std::vector<void*> inlineBlocks = FillInlinePage(pool, 32);
    for (void* block : inlineBlocks) {
        EXPECT_NE(block, nullptr);
    }
    EXPECT_EQ(pool.Allocate(32), nullptr);
    // Asks again to show that one failure does not leave the class in a state that breaks the next
    // request.
    EXPECT_EQ(pool.Allocate(32), nullptr);

    Platform::SetVirtualAllocRefused(false);
    void* pooled = pool.Allocate(32);
    EXPECT_NE(pooled, nullptr);
    pool.Free(pooled, 32);
    for (void* block : inlineBlocks) {
        pool.Free(block, 32);
    }
}

TEST_F(SmallObjectPoolTest, SizesOutsideTheClassesGiveNull)
{
    // 0 has no class and 73 lies just above the largest. SIZE_MAX would wrap if rounded up before
    // the range check: adding 3 gives 2, which looks like a small request.
    for (size_t size : {size_t{0}, size_t{73}, size_t{4096}, SIZE_MAX}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(pool.Allocate(size), nullptr);
        pool.Free(&size, size);  // not a pool block: ignored
    }
    EXPECT_EQ(pages.RegionCount(), 0u);
}

TEST_F(SmallObjectPoolTest, DestroyingThePoolReturnsEveryPage)
{
    {
        Pool doomed{pages};
        for (size_t blockSize : {size_t{8}, size_t{64}}) {
            // These blocks are left allocated on purpose; the pool's destructor has to cope with
            // them.
            FillInlinePage(doomed, blockSize);
            // One full pool page and one partly used one.
            for (size_t index = 0; index < ExpectedBlocks(Pool::kPageSize, blockSize) + 3; ++index) {
                ASSERT_NE(doomed.Allocate(blockSize), nullptr);
            }
        }
        // Two pages for each of the two classes make 4, all from the same region.
        EXPECT_EQ(pages.FreePageCount(), PagePool::kPagesPerRegion - 4);
    }
    // The pages came back although no block was freed, and with them the region.
    EXPECT_EQ(pages.RegionCount(), 0u);
    EXPECT_EQ(RegionsReleased(), 1u);
}

TEST(SmallObjectPoolDefaultTest, UsesTheProcessPagePool)
{
    Pool pool;
    std::vector<void*> blocks;
    for (size_t index = 0; index < ExpectedBlocks(Pool::kInlinePageSize, 72) + 1; ++index) {
        blocks.push_back(pool.Allocate(72));
        ASSERT_NE(blocks.back(), nullptr);
    }
    EXPECT_FALSE(pool.IsInlineBlock(blocks.back(), 72));
    EXPECT_GE(PagePool::Instance().RegionCount(), 1u);
    for (void* block : blocks) {
        pool.Free(block, 72);
    }
}

#if VORN_ADDRESS_SANITIZER
// Under the address sanitizer every byte of the pool that is not handed out is poisoned, so a
// write past a block of a value tree is reported like one past a heap block.
void WriteByte(unsigned char* at)
{
    *static_cast<volatile unsigned char*>(at) = 0x5A;
}

unsigned char* Bytes(void* block)
{
    return static_cast<unsigned char*>(block);
}

TEST_F(SmallObjectPoolTest, WritingWhereNoBlockIsHandedOutIsReported)
{
    // Each case takes blocks from a fresh pool and names a byte it has not handed out.
    const std::pair<const char*, std::function<unsigned char*(Pool&)>> cases[] = {
        {"past an 8-byte block of the inline page", [](Pool& local) { return Bytes(local.Allocate(8)) + 8; }},
        {"past a 5-byte block, in its last granule", [](Pool& local) { return Bytes(local.Allocate(5)) + 5; }},
        {"past a 1-byte block, where a free block keeps its link",
         [](Pool& local) {
             void* block = local.Allocate(1);
             local.Free(block, 1);
             return Bytes(local.Allocate(1)) + 1;
         }},
        {"past a 24-byte block of a pool page",
         [this](Pool& local) {
             FillInlinePage(local, 24);
             return Bytes(local.Allocate(24)) + 24;
         }},
        {"past a block handed out again from the free list",
         [this](Pool& local) {
             FillInlinePage(local, 32);
             void* block = local.Allocate(32);
             local.Free(block, 32);
             return Bytes(local.Allocate(32)) + 32;
         }},
        {"in the link of a freed block",
         [](Pool& local) {
             void* block = local.Allocate(16);
             local.Allocate(16);
             local.Free(block, 16);
             return Bytes(block);
         }},
        {"in the rest of a pool page past its last whole block",
         [this](Pool& local) {
             FillInlinePage(local, 72);
             const uintptr_t page = PageOf(local.Allocate(72));
             return reinterpret_cast<unsigned char*>(page + Pool::kPageSize / 72 * 72);
         }},
    };
    for (const auto& [what, find] : cases) {
        SCOPED_TRACE(what);
        Pool local{pages};
        unsigned char* const byte = find(local);
        EXPECT_DEATH(WriteByte(byte), "use-after-poison");
    }
    EXPECT_EQ(pages.RegionCount(), 0u);
}

TEST_F(SmallObjectPoolTest, EveryByteOfABlockHandedOutAgainIsUsable)
{
    for (size_t size : {size_t{1}, size_t{5}, size_t{12}, size_t{72}}) {
        SCOPED_TRACE(size);
        std::vector<void*> blocks = FillInlinePage(pool, size);
        blocks.push_back(pool.Allocate(size));
        blocks.push_back(pool.Allocate(size));
        for (void* block : blocks) {
            pool.Free(block, size);
        }
        for (void*& block : blocks) {
            block = pool.Allocate(size);
            std::memset(block, 0xA5, size);
        }
        for (void* block : blocks) {
            pool.Free(block, size);
        }
    }
    EXPECT_EQ(pages.RegionCount(), 0u);
}
#endif

}  // namespace
}  // namespace Vorn
