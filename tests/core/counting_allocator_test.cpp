/*
 * Checks how the counting allocator books each heap call: bytes are counted at the block's usable
 * size, and the peak keeps the largest amount in use together with the number of blocks held then.
 * The fixture passes its own counter set to the allocator's functions and reads it back as a
 * snapshot of values. The last test instead installs the allocator for the whole process and goes
 * through the general memory functions.
 */
#include "core/counting_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "core/allocator_hooks.h"
#include "core/memory.h"
#include "core/memory_counters.h"
#include "platform/usable_size.h"

namespace Vorn {
namespace {

// Each test counts into its own set, so the figures are exact whatever else the process does.
class CountingAllocatorTest : public ::testing::Test {
protected:
    // The counter set travels as the last argument, the place where installed hooks receive their
    // user pointer.
    void* Alloc(size_t size) { return CountingAllocator::Alloc(size, &counters); }
    void Free(void* pointer) { CountingAllocator::Free(pointer, &counters); }
    void* Realloc(void* pointer, size_t size) { return CountingAllocator::Realloc(pointer, size, &counters); }
    MemoryCounterValues Read() const { return ReadMemoryCounters(counters); }

    // GoogleTest builds a new fixture object for each test, so every test begins with zeroed
    // counters.
    MemoryCounters counters{};
};

// The heap may hand out more than was asked for, so expected byte counts are taken from the block
// itself and not from the requested size. The block must still be allocated when this is called.
uint64_t Usable(void* pointer)
{
    return Platform::HeapBlockSize(pointer);
}

TEST_F(CountingAllocatorTest, CountsAnAllocationAtItsUsableSize)
{
    void* block = Alloc(100);
    ASSERT_NE(block, nullptr);
    const MemoryCounterValues values = Read();
    EXPECT_EQ(values.allocations, 1u);
    EXPECT_EQ(values.bytesAllocated, Usable(block));
    EXPECT_GE(values.bytesAllocated, 100u);
    EXPECT_EQ(values.peakBytesInUse, values.bytesAllocated);
    EXPECT_EQ(values.blocksInUseAtPeak, 1u);
    EXPECT_EQ(values.frees, 0u);
    Free(block);
}

TEST_F(CountingAllocatorTest, FreeBalancesTheAllocationAndKeepsThePeak)
{
    void* block = Alloc(100);
    // The size has to be read before the free; afterwards the pointer no longer names a block.
    const uint64_t size = Usable(block);
    Free(block);
    const MemoryCounterValues values = Read();
    EXPECT_EQ(values.frees, 1u);
    EXPECT_EQ(values.bytesFreed, values.bytesAllocated);
    EXPECT_EQ(values.bytesFreed, size);
    EXPECT_EQ(values.peakBytesInUse, size);
    EXPECT_EQ(values.blocksInUseAtPeak, 1u);
}

TEST_F(CountingAllocatorTest, PeakIsTheLargestAmountEverInUse)
{
    void* first = Alloc(100);
    void* second = Alloc(300);
    // The peak is reached with the 100 and 300 byte blocks held. After the second is freed, the 40
    // byte block brings the total only to about 140, so neither peak figure may move.
    const uint64_t peak = Usable(first) + Usable(second);
    Free(second);
    void* third = Alloc(40);
    const MemoryCounterValues values = Read();
    EXPECT_EQ(values.peakBytesInUse, peak);
    EXPECT_EQ(values.blocksInUseAtPeak, 2u);
    EXPECT_EQ(values.allocations, 3u);
    EXPECT_EQ(values.frees, 1u);
    Free(first);
    Free(third);
}

// Blocks at the peak are the blocks in use when it was stored: allocations less frees, also
// when frees came before the peak.
TEST_F(CountingAllocatorTest, BlocksAtThePeakAreThoseInUseWhenItIsReached)
{
    // In the second row 32, 48 and 80 bytes come and go singly, then 3000 and 5000 stay. That
    // makes five allocations less three frees, so two blocks at the peak. The kept blocks are much
    // larger than the earlier ones, so the peak falls where they are held.
    const struct {
        const char* what;
        size_t earlier[3];  // allocated, then freed before the peak
        size_t kept[3];     // allocated and still held at the peak (0 ends the list)
        uint64_t blocksAtPeak;
    } cases[] = {
        {"one small block freed, then one large", {64, 0, 0}, {4000, 0, 0}, 1},
        {"three freed, then two held", {32, 48, 80}, {3000, 5000, 0}, 2},
        {"two freed, then three held", {16, 16, 0}, {2000, 2000, 2000}, 3},
    };
    for (const auto& c : cases) {
        // Starts each row from zero; a peak left by the row before would otherwise hide a smaller
        // one.
        counters = MemoryCounters{};
        uint64_t frees = 0;
        for (size_t size : c.earlier) {
            if (size != 0) {
                // Freed before the next is allocated, so these blocks are never in use together.
                Free(Alloc(size));
                ++frees;
            }
        }
        void* held[3] = {};
        uint64_t inUse = 0;
        for (size_t index = 0; index < 3 && c.kept[index] != 0; ++index) {
            held[index] = Alloc(c.kept[index]);
            inUse += Usable(held[index]);
        }
        const MemoryCounterValues values = Read();
        EXPECT_EQ(values.peakBytesInUse, inUse) << c.what;
        EXPECT_EQ(values.blocksInUseAtPeak, c.blocksAtPeak) << c.what;
        EXPECT_EQ(values.allocations, frees + c.blocksAtPeak) << c.what;
        EXPECT_EQ(values.frees, frees) << c.what;
        // Slots the row did not use are still null, and freeing null leaves the counters alone.
        for (void* block : held) {
            Free(block);
        }
    }
}

TEST_F(CountingAllocatorTest, FreeOfNullCountsNothing)
{
    Free(nullptr);
    const MemoryCounterValues values = Read();
    EXPECT_EQ(values.frees, 0u);
    EXPECT_EQ(values.bytesFreed, 0u);
}

TEST_F(CountingAllocatorTest, ReallocOfNullCountsOnlyAnAllocation)
{
    // With no old block there is nothing to book as freed, so this must look just like a plain
    // allocation.
    void* block = Realloc(nullptr, 64);
    ASSERT_NE(block, nullptr);
    const MemoryCounterValues values = Read();
    EXPECT_EQ(values.allocations, 1u);
    EXPECT_EQ(values.bytesAllocated, Usable(block));
    EXPECT_EQ(values.frees, 0u);
    EXPECT_EQ(values.bytesFreed, 0u);
    Free(block);
}

TEST_F(CountingAllocatorTest, ReallocCountsTheOldBlockFreedAndTheNewOneAllocated)
{
    char* block = static_cast<char*>(Alloc(16));
    // Fifteen characters and the terminating NUL fill the 16 requested bytes exactly, so the
    // string comparison after growing covers all of them.
    std::memcpy(block, "fifteen chars..", 16);
    // Taken now because a successful realloc gives up the old block.
    const uint64_t oldSize = Usable(block);
    char* grown = static_cast<char*>(Realloc(block, 4000));
    ASSERT_NE(grown, nullptr);
    EXPECT_STREQ(grown, "fifteen chars..");
    const MemoryCounterValues values = Read();
    EXPECT_EQ(values.allocations, 2u);
    EXPECT_EQ(values.frees, 1u);
    EXPECT_EQ(values.bytesFreed, oldSize);
    EXPECT_EQ(values.bytesAllocated, oldSize + Usable(grown));
    // The peak is the new block alone, not old plus new: the old size leaves the in-use amount
    // before the new size is added.
    EXPECT_EQ(values.peakBytesInUse, Usable(grown));
    Free(grown);
}

TEST_F(CountingAllocatorTest, ReallocToZeroFreesTheBlock)
{
    void* block = Alloc(48);
    const uint64_t size = Usable(block);
    // Null here means the block was released, not that the call failed, so no free follows. The
    // allocation count also stays at one.
    EXPECT_EQ(Realloc(block, 0), nullptr);
    const MemoryCounterValues values = Read();
    EXPECT_EQ(values.allocations, 1u);
    EXPECT_EQ(values.frees, 1u);
    EXPECT_EQ(values.bytesFreed, size);
}

TEST_F(CountingAllocatorTest, FailedAllocationsCountAsZeroBytesAndFailedReallocNothing)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer aborts on impossible sizes instead of failing them";
#else
    // Half the address range is more than the heap can serve. Volatile keeps the compiler from
    // treating the size as a known constant and warning about or removing the call.
    volatile size_t impossible = SIZE_MAX / 2;
    EXPECT_EQ(Alloc(impossible), nullptr);
    MemoryCounterValues values = Read();
    // The failed call is counted as an allocation although it adds no bytes.
    EXPECT_EQ(values.allocations, 1u);
    EXPECT_EQ(values.bytesAllocated, 0u);

    void* block = Alloc(32);
    // The failed allocation above is already in the counters, so the realloc is judged against
    // this snapshot and not against zero.
    const MemoryCounterValues before = Read();
    EXPECT_EQ(Realloc(block, impossible), nullptr);
    values = Read();
    EXPECT_EQ(values.allocations, before.allocations);
    EXPECT_EQ(values.frees, before.frees);
    EXPECT_EQ(values.bytesFreed, before.bytesFreed);
    EXPECT_EQ(values.bytesAllocated, before.bytesAllocated);
    Free(block);  // the old block survived the failed realloc
    EXPECT_EQ(Read().frees, 1u);
#endif
}

TEST_F(CountingAllocatorTest, StrdupCountsTheCopy)
{
    char* copy = CountingAllocator::Strdup("counted text", &counters);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "counted text");
    const MemoryCounterValues values = Read();
    EXPECT_EQ(values.allocations, 1u);
    // The copy needs 13 bytes with its NUL, but it too is booked at its usable size.
    EXPECT_EQ(values.bytesAllocated, Usable(copy));
    // Copying null gives null and, unlike a failed allocation, does not raise the count.
    EXPECT_EQ(CountingAllocator::Strdup(nullptr, &counters), nullptr);
    EXPECT_EQ(Read().allocations, 1u);
    Free(copy);
}

TEST_F(CountingAllocatorTest, MsizeIsTheUsableSize)
{
    void* block = Alloc(77);
    EXPECT_EQ(CountingAllocator::Msize(block, &counters), Usable(block));
    EXPECT_EQ(CountingAllocator::Msize(nullptr, &counters), 0u);
    Free(block);
}

TEST_F(CountingAllocatorTest, InUseSaturatesWhenFreesOutweighAllocations)
{
    // A block these counters never saw allocated, e.g. one from before they were zeroed.
    MemoryCounters elsewhere{};
    void* foreign = CountingAllocator::Alloc(1000, &elsewhere);
    // Booked as a free in a set that holds no matching allocation, which puts bytes freed about
    // 1000 ahead of bytes allocated.
    Free(foreign);
    void* small = Alloc(16);
    const MemoryCounterValues values = Read();
    // After the 16 byte allocation the difference is still negative. As an unsigned number it
    // would wrap to a huge peak, so it is held at zero. One allocation less one free also leaves
    // zero blocks.
    EXPECT_EQ(values.peakBytesInUse, 0u);
    EXPECT_EQ(values.blocksInUseAtPeak, 0u);
    Free(small);
}

TEST(InstallCountingAllocatorTest, StartsFromZeroWithTheCountingHooks)
{
    InstallCountingAllocator();
    // All readings are taken before the first check, so nothing the checks do can change the
    // figures.
    const MemoryCounterValues zero = ReadMemoryCounters();
    const AllocatorHooks hooks = GetAllocatorHooks();
    void* block = MemAlloc(100);
    const MemoryCounterValues after = ReadMemoryCounters();
    MemFree(block);

    EXPECT_EQ(zero.peakBytesInUse, 0u);
    EXPECT_EQ(zero.blocksInUseAtPeak, 0u);
    EXPECT_EQ(zero.bytesAllocated, 0u);
    EXPECT_EQ(zero.allocations, 0u);
    EXPECT_EQ(zero.bytesFreed, 0u);
    EXPECT_EQ(zero.frees, 0u);
    EXPECT_EQ(hooks.alloc, &CountingAllocator::Alloc);
    EXPECT_EQ(hooks.free, &CountingAllocator::Free);
    EXPECT_EQ(hooks.realloc, &CountingAllocator::Realloc);
    EXPECT_EQ(hooks.strdup, &CountingAllocator::Strdup);
    EXPECT_EQ(hooks.msize, &CountingAllocator::Msize);
    // The installed user pointer is the process-wide set, the counterpart of the fixture's own
    // counters in the tests above.
    EXPECT_EQ(hooks.user, &ProcessMemoryCounters());
    EXPECT_EQ(InstalledMemoryCounters(), &ProcessMemoryCounters());
    EXPECT_EQ(after.allocations, 1u);
    EXPECT_GE(after.bytesAllocated, 100u);
}

}  // namespace
}  // namespace Vorn
