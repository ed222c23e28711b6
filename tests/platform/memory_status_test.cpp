#include "platform/memory_status.h"

#include <gtest/gtest.h>

namespace Vorn::Platform {
namespace {

TEST(MemoryStatusTest, SystemFiguresAreConsistent)
{
    GlobalMemoryStatus status{};
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_GT(status.totalPhysical, 0u);
    EXPECT_LE(status.availablePhysical, status.totalPhysical);
    EXPECT_LE(status.memoryLoad, 100u);
    // The page file total counts physical memory as well as swap, so it cannot be the smaller one,
    // even without swap.
    EXPECT_GE(status.totalPageFile, status.totalPhysical);
    EXPECT_LE(status.availablePageFile, status.totalPageFile);
    EXPECT_GT(status.totalVirtual, 0u);
    // Strictly less, because the running process already occupies some of its address space.
    EXPECT_LT(status.availableVirtual, status.totalVirtual);
    EXPECT_EQ(status.availableExtendedVirtual, 0u);
}

TEST(MemoryStatusTest, ProcessFiguresAreConsistent)
{
    ProcessMemoryCounters counters{};
    ASSERT_TRUE(GetProcessMemoryInfo(&counters));
    EXPECT_GT(counters.workingSetSize, 0u);
    EXPECT_GE(counters.peakWorkingSetSize, counters.workingSetSize);
    EXPECT_GE(counters.peakPagefileUsage, counters.pagefileUsage);
    EXPECT_GE(counters.quotaPeakPagedPoolUsage, counters.quotaPagedPoolUsage);
    EXPECT_GE(counters.quotaPeakNonPagedPoolUsage, counters.quotaNonPagedPoolUsage);
}

TEST(MemoryStatusTest, NullRecordsAreRefused)
{
    EXPECT_FALSE(GlobalMemoryStatusEx(nullptr));
    EXPECT_FALSE(GetProcessMemoryInfo(nullptr));
}

}  // namespace
}  // namespace Vorn::Platform
