/*
 * Checks that taking a memory snapshot leaves the allocation counters unchanged, and that the
 * snapshot kept from allocator set-up holds plausible figures.
 */
#include "core/memory_snapshot.h"

#include <gtest/gtest.h>

#include "core/memory.h"
#include "core/memory_counters.h"

namespace Vorn {
namespace {

TEST(MemorySnapshotTest, TakingASnapshotAllocatesNothing)
{
    // The two readings enclose nothing but the snapshot, so a difference could not come from the
    // expectations.
    const MemoryCounterValues before = ReadMemoryCounters();
    const MemorySnapshot snapshot = TakeMemorySnapshot();
    const MemoryCounterValues after = ReadMemoryCounters();
    EXPECT_EQ(after.allocations, before.allocations);
    EXPECT_EQ(after.frees, before.frees);
    EXPECT_GT(snapshot.system.totalPhysical, 0u);
    EXPECT_GT(snapshot.process.workingSetSize, 0u);
}

TEST(MemorySnapshotTest, SetUpKeptTheSnapshotOfItsTime)
{
    ASSERT_TRUE(IsAllocatorInitialized());
    const MemorySnapshot& initial = InitialMemorySnapshot();
    EXPECT_GT(initial.system.totalPhysical, 0u);
    EXPECT_GT(initial.process.workingSetSize, 0u);
    // The peak is a running maximum, so the current size cannot exceed it.
    EXPECT_LE(initial.process.workingSetSize, initial.process.peakWorkingSetSize);
}

}  // namespace
}  // namespace Vorn
