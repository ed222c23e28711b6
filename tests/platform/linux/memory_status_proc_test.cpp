// The process figures as the Linux layer reads them from /proc and getrusage.
#include <gtest/gtest.h>

#include "platform/memory_status.h"

namespace Vorn::Platform {
namespace {

TEST(MemoryStatusFromProc, ProcessFiguresHaveFaultsAndPrivateMemoryButNoPools)
{
    ProcessMemoryCounters counters{};
    ASSERT_TRUE(GetProcessMemoryInfo(&counters));
    EXPECT_GT(counters.pageFaultCount, 0u);
    EXPECT_GT(counters.privateUsage, 0u);
    EXPECT_EQ(counters.quotaPagedPoolUsage, 0u);
}

}  // namespace
}  // namespace Vorn::Platform
