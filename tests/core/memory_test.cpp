#include "core/memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/allocator_hooks.h"
#include "core/memory_counters.h"
#include "platform/usable_size.h"

namespace Vorn {
namespace {

// Made during static initialisation, like the plugin's own first allocation at load.
struct StaticInitialisationProbe {
    // No test is running yet at this point, so the findings go into fields for a later test to
    // check.
    StaticInitialisationProbe()
    {
        void* block = MemAlloc(32);
        initialisedAfterFirstAllocation = IsAllocatorInitialized();
        countedAllocations = ReadMemoryCounters().allocations;
        MemFree(block);
    }
    bool initialisedAfterFirstAllocation = false;
    uint64_t countedAllocations = 0;
};
StaticInitialisationProbe staticProbe;

TEST(MemoryTest, AllocationsFromStaticInitialisersAreCounted)
{
    EXPECT_TRUE(staticProbe.initialisedAfterFirstAllocation);
    // At least one, not exactly one: other static initialisers may have allocated earlier.
    EXPECT_GE(staticProbe.countedAllocations, 1u);
    EXPECT_TRUE(IsAllocatorInitialized());
    EXPECT_EQ(InstalledMemoryCounters(), &ProcessMemoryCounters());
}

TEST(MemoryTest, InitAllocatorRunsOnlyOnce)
{
    // A live block keeps the counters above zero, so an InitAllocator that reset them would show
    // up as a difference.
    void* block = MemAlloc(64);
    const MemoryCounterValues before = ReadMemoryCounters();
    InitAllocator();
    const MemoryCounterValues after = ReadMemoryCounters();
    MemFree(block);
    EXPECT_EQ(after.allocations, before.allocations);
    EXPECT_EQ(after.bytesAllocated, before.bytesAllocated);
}

// The statistics the host reads, seen as deltas of the process-wide counters.
TEST(MemoryTest, ProcessCountersFollowAnAllocationAndItsFree)
{
    const MemoryCounterValues start = ReadMemoryCounters();
    void* block = MemAlloc(100);
    const MemoryCounterValues allocated = ReadMemoryCounters();
    // Has to be asked while the block is live. The byte counters move by this size, not by the
    // request: if 100 bytes yield a block of 104, both bytesAllocated and bytesFreed grow by 104.
    const size_t size = MemSize(block);
    MemFree(block);
    const MemoryCounterValues freed = ReadMemoryCounters();

    ASSERT_NE(block, nullptr);
    EXPECT_GE(size, 100u);
    EXPECT_EQ(allocated.allocations - start.allocations, 1u);
    EXPECT_EQ(allocated.bytesAllocated - start.bytesAllocated, size);
    EXPECT_EQ(freed.frees - allocated.frees, 1u);
    EXPECT_EQ(freed.bytesFreed - allocated.bytesFreed, size);
    // A free does not lower the peak.
    EXPECT_GE(freed.peakBytesInUse, allocated.peakBytesInUse);
}

TEST(MemoryTest, FreeOfNullCountsNothing)
{
    const MemoryCounterValues before = ReadMemoryCounters();
    MemFree(nullptr);
    const MemoryCounterValues after = ReadMemoryCounters();
    EXPECT_EQ(after.frees, before.frees);
    EXPECT_EQ(after.bytesFreed, before.bytesFreed);
}

TEST(MemoryTest, StrdupCopiesAndRefusesNull)
{
    char* copy = MemStrdup("a copied text");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "a copied text");
    // sizeof counts the terminator, so the block must hold at least 14 bytes for the 13
    // characters.
    EXPECT_GE(MemSize(copy), sizeof("a copied text"));
    MemFree(copy);
    EXPECT_EQ(MemStrdup(nullptr), nullptr);
    EXPECT_EQ(MemSize(nullptr), 0u);
}

TEST(MemoryTest, ReallocKeepsTheContents)
{
    // Reallocating null acts as an allocation. The seven characters and their terminator fill the
    // 8 bytes exactly.
    char* block = static_cast<char*>(MemRealloc(nullptr, 8));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "seven..", 8);
    // Growing may move the block, so the old pointer is not used after this call.
    char* grown = static_cast<char*>(MemRealloc(block, 5000));
    ASSERT_NE(grown, nullptr);
    EXPECT_STREQ(grown, "seven..");
    // Size 0 takes the place of a free here, which is why no MemFree follows.
    EXPECT_EQ(MemRealloc(grown, 0), nullptr);
}

// Hooks that record what reaches them, over the C runtime.
struct HookLog {
    int allocs = 0;
    int frees = 0;
    int reallocs = 0;
    int strdups = 0;
    int msizes = 0;
};

HookLog& LogOf(void* user)
{
    return *static_cast<HookLog*>(user);
}
void* RecordingAlloc(size_t size, void* user)
{
    ++LogOf(user).allocs;
    return std::malloc(size);
}
void RecordingFree(void* pointer, void* user)
{
    ++LogOf(user).frees;
    std::free(pointer);
}
void* RecordingRealloc(void* pointer, size_t size, void* user)
{
    ++LogOf(user).reallocs;
    return std::realloc(pointer, size);
}
char* RecordingStrdup(const char* text, void* user)
{
    ++LogOf(user).strdups;
    return strdup(text);
}
size_t RecordingMsize(const void* pointer, void* user)
{
    ++LogOf(user).msizes;
    return Platform::HeapBlockSize(const_cast<void*>(pointer));
}

TEST(AllocatorHooksTest, EveryFunctionGoesThroughItsHookWithTheUserWord)
{
    HookLog log;
    const AllocatorHooks saved = GetAllocatorHooks();
    const bool stored =
        SetAllocatorHooks(&RecordingAlloc, &RecordingFree, &RecordingRealloc, &RecordingStrdup, &RecordingMsize, &log);
    // Read while the replacement is in place, since the expectations run after the old hooks are
    // back.
    const AllocatorHooks installed = GetAllocatorHooks();
    void* block = MemAlloc(10);
    block = MemRealloc(block, 20);
    const size_t size = MemSize(block);
    char* copy = MemStrdup("hooked");
    MemFree(copy);
    MemFree(block);
    // Restored before the expectations because the table points at a local HookLog that ends with
    // this test.
    SetAllocatorHooks(saved.alloc, saved.free, saved.realloc, saved.strdup, saved.msize, saved.user);

    EXPECT_TRUE(stored);
    EXPECT_EQ(installed.alloc, &RecordingAlloc);
    EXPECT_EQ(installed.user, &log);
    EXPECT_GE(size, 20u);
    EXPECT_EQ(log.allocs, 1);
    EXPECT_EQ(log.reallocs, 1);
    EXPECT_EQ(log.msizes, 1);
    EXPECT_EQ(log.strdups, 1);
    // The copy and the block make two frees; a reallocation is reported to its own hook and adds
    // none.
    EXPECT_EQ(log.frees, 2);
    EXPECT_EQ(GetAllocatorHooks().user, saved.user);
}

TEST(AllocatorHooksTest, NullHooksUseTheRuntimeAndCountNothing)
{
    const AllocatorHooks saved = GetAllocatorHooks();
    const MemoryCounterValues before = ReadMemoryCounters();
    SetAllocatorHooks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    char* block = static_cast<char*>(MemAlloc(24));
    block = static_cast<char*>(MemRealloc(block, 48));
    const size_t size = MemSize(block);
    char* copy = MemStrdup("plain");
    // Compared before the copy is freed, and the result kept for the expectations below.
    const bool copied = copy != nullptr && std::strcmp(copy, "plain") == 0;
    MemFree(copy);
    MemFree(block);
    SetAllocatorHooks(saved.alloc, saved.free, saved.realloc, saved.strdup, saved.msize, saved.user);
    const MemoryCounterValues after = ReadMemoryCounters();

    EXPECT_NE(block, nullptr);
    EXPECT_GE(size, 48u);
    EXPECT_TRUE(copied);
    // MemAlloc and MemStrdup both ran, yet the counter stands still: calls that fall back to the
    // runtime are not counted.
    EXPECT_EQ(after.allocations, before.allocations);
    EXPECT_EQ(after.frees, before.frees);
}

}  // namespace
}  // namespace Vorn
