// The statistics record the host reads through the third plugin callback: every field from its own
// counter, at the byte offset the host reads it from.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "core/memory.h"
#include "core/memory_counters.h"
#include "plugin/app_module.h"

namespace Vorn {
namespace {

// Puts counters of the test's own in place of the process-wide ones while it reads them.
class InstalledCountersSwap {
public:
    explicit InstalledCountersSwap(MemoryCounters* counters) : saved_(InstalledMemoryCounters())
    {
        SetInstalledMemoryCounters(counters);
    }
    ~InstalledCountersSwap() { SetInstalledMemoryCounters(saved_); }

private:
    MemoryCounters* saved_;
};

// A little-endian word of `size` bytes.
uint64_t WordAt(const unsigned char* bytes, size_t offset, size_t size)
{
    uint64_t value = 0;
    for (size_t index = 0; index < size; ++index) {
        value |= uint64_t{bytes[offset + index]} << (8 * index);
    }
    return value;
}

TEST(MemoryStatisticsTest, EachFieldComesFromItsOwnCounterAtItsOffset)
{
    // Values that differ in every byte, so no two fields can stand in for each other.
    MemoryCounters counters{};
    counters.peakBytesInUse = 0x1111111111111101;
    counters.blocksInUseAtPeak = 0x2222222222222202;
    counters.bytesAllocated = 0x3333333333333303;
    counters.allocations = 0x4444444444444404;
    counters.bytesFreed = 0x5555555555555505;
    counters.frees = 0x6666666666666606;

    alignas(8) unsigned char record[56];
    std::memset(record, 0xEE, sizeof record);
    {
        InstalledCountersSwap swap(&counters);
        GetMemoryCounters(nullptr, reinterpret_cast<MemoryStatisticsRecord*>(record));
    }

    const struct {
        const char* field;
        size_t offset;
        uint64_t expected;
    } cases[] = {
        {"peak bytes in use", 0, counters.peakBytesInUse},
        {"blocks in use at the peak", 8, counters.blocksInUseAtPeak},
        {"bytes allocated", 16, counters.bytesAllocated},
        {"allocations", 24, counters.allocations},
        {"bytes freed", 32, counters.bytesFreed},
        {"frees", 40, counters.frees},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WordAt(record, c.offset, 8), c.expected) << c.field << " at offset " << c.offset;
    }
    EXPECT_EQ(WordAt(record, 48, 4), 0u);
    EXPECT_EQ(WordAt(record, 52, 4), 0u);
}

TEST(MemoryStatisticsTest, TheProcessCountersReachTheRecordAfterAnAllocationAndItsFree)
{
    MemoryStatisticsRecord before{};
    GetMemoryCounters(nullptr, &before);
    void* block = MemAlloc(100);
    MemFree(block);
    MemoryStatisticsRecord after{};
    GetMemoryCounters(nullptr, &after);

    EXPECT_GE(after.allocations, before.allocations + 1);
    EXPECT_GE(after.bytesAllocated, before.bytesAllocated + 100);
    EXPECT_GE(after.frees, before.frees + 1);
    EXPECT_GE(after.bytesFreed, before.bytesFreed + 100);
    // The peak is an amount in use, never more than was ever allocated, and its blocks never
    // more than were ever allocated either.
    EXPECT_LE(after.peakBytesInUse, after.bytesAllocated);
    EXPECT_GE(after.peakBytesInUse, after.bytesAllocated - after.bytesFreed);
    EXPECT_LE(after.blocksInUseAtPeak, after.allocations);
}

}  // namespace
}  // namespace Vorn
