/*
 * Checks the region allocator through its results and its counters. Regions must be zeroed,
 * writable to the last byte and aligned to the granularity, and freeing takes the same size as
 * allocating. A switch makes requests fail on purpose, so that callers' handling of failure can be
 * tested.
 */
#include "platform/virtual_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace Vorn::Platform {
namespace {

class VirtualMemoryTest : public ::testing::Test {
protected:
    // The switch outlives a single test, so it is cleared here even when an assertion ended the
    // test while it was on.
    ~VirtualMemoryTest() override { SetVirtualAllocRefused(false); }
    // The counters run on across tests; each test therefore compares with this snapshot, taken
    // before its body starts.
    VirtualMemoryStats start_ = GetVirtualMemoryStats();
};

TEST_F(VirtualMemoryTest, RegionsAreZeroedWritableAndOnTheGranularity)
{
    // Below a page, exactly a page, exactly the granularity, and a size that is a multiple of none
    // of them.
    for (size_t size : {size_t{1}, size_t{4096}, kAllocationGranularity, 3 * kAllocationGranularity + 100}) {
        SCOPED_TRACE(size);
        auto* region = static_cast<unsigned char*>(VirtualAlloc(size));
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(region) % kAllocationGranularity, 0u);
        EXPECT_EQ(region[0], 0);
        EXPECT_EQ(region[size - 1], 0);
        std::memset(region, 0x77, size);
        EXPECT_TRUE(VirtualFree(region, size));
    }
    const VirtualMemoryStats now = GetVirtualMemoryStats();
    EXPECT_EQ(now.regionsReserved - start_.regionsReserved, 4u);
    EXPECT_EQ(now.regionsReleased - start_.regionsReleased, 4u);
}

TEST_F(VirtualMemoryTest, RefusalSwitchDeniesRequestsUntilCleared)
{
    SetVirtualAllocRefused(true);
    EXPECT_EQ(VirtualAlloc(kAllocationGranularity), nullptr);
    SetVirtualAllocRefused(false);
    void* region = VirtualAlloc(kAllocationGranularity);
    EXPECT_NE(region, nullptr);
    EXPECT_TRUE(VirtualFree(region, kAllocationGranularity));
    const VirtualMemoryStats now = GetVirtualMemoryStats();
    // The refused request counts as refused and not as reserved.
    EXPECT_EQ(now.requestsRefused - start_.requestsRefused, 1u);
    EXPECT_EQ(now.regionsReserved - start_.regionsReserved, 1u);
}

TEST_F(VirtualMemoryTest, ImpossibleRequestsFailCleanly)
{
    EXPECT_EQ(VirtualAlloc(0), nullptr);
    // A size this large cannot be rounded up without overflowing.
    EXPECT_EQ(VirtualAlloc(SIZE_MAX), nullptr);
    EXPECT_FALSE(VirtualFree(nullptr, kAllocationGranularity));
    EXPECT_EQ(GetVirtualMemoryStats().regionsReserved, start_.regionsReserved);
}

}  // namespace
}  // namespace Vorn::Platform
