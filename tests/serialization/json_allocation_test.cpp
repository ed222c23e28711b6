// Reading and writing cost allocations per text, not per value: the reader writes straight into
// the value and the writer appends to one growing buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "binding/binding_property.h"
#include "core/memory_counters.h"
#include "serialization/json_reader.h"
#include "serialization/json_writer.h"

namespace Vorn {
namespace {

// Allocations (reallocations included) made while `work` runs.
template <typename Work>
uint64_t AllocationsDuring(Work&& work)
{
    // The result is the difference of two readings, so allocations made before the call cancel
    // out. Whatever `work` creates and drops inside the call still counts, since frees are not
    // subtracted.
    const MemoryCounterValues before = ReadMemoryCounters();
    work();
    const MemoryCounterValues after = ReadMemoryCounters();
    return after.allocations - before.allocations;
}

std::string NumberArray(int count)
{
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        if (i != 0) text += ',';
        text += std::to_string(i);
    }
    return text + "]";
}

TEST(JsonAllocation, ReadingAScalarAllocatesNothing)
{
    // The texts are built before measuring starts, so only the reader's own allocations are
    // counted.
    const std::string texts[] = {"123", "-5", "2.5", "true", "null", "  \n"};
    for (const std::string& text : texts) {
        EXPECT_EQ(AllocationsDuring([&] {
                      const BindingResult result = ParseJson(text);
                      // A failed ASSERT returns from the lambda only; the count is still taken and
                      // compared.
                      ASSERT_TRUE(result.IsOk());
                  }),
                  0u)
            << text;
    }
}

TEST(JsonAllocation, ReadingALongArrayDoesNotAllocatePerElement)
{
    const std::string text = NumberArray(20000);
    const uint64_t allocations = AllocationsDuring([&] {
        const BindingResult result = ParseJson(text);
        ASSERT_TRUE(result.IsOk());
        ASSERT_EQ(result.GetValue().Size(), 20000u);
    });
    // A buffer that doubles from one element passes 20000 after 15 growths, well under 64, while
    // one allocation per element would give at least 20000.
    EXPECT_LT(allocations, 64u);
}

TEST(JsonAllocation, WritingALongArrayDoesNotAllocatePerElement)
{
    const BindingResult value = ParseJson(NumberArray(20000));
    ASSERT_TRUE(value.IsOk());
    std::string text;
    const uint64_t allocations = AllocationsDuring([&] { text = ToJsonText(value.GetValue(), nullptr, nullptr); });
    // The source array has no white space and its numbers print as they were read, so equal
    // lengths show that nothing was added or dropped.
    EXPECT_EQ(text.size(), NumberArray(20000).size());
    EXPECT_LT(allocations, 64u);
}

void ReadWriteAndFail()
{
    const BindingResult result =
        ParseJson(R"({"a":["x","y",{"b":"long text past any inline buffer of a string"}],"c":1.5})");
    ASSERT_TRUE(result.IsOk());
    const std::string written = ToJsonText(result.GetValue(), nullptr, "\r\n");
    EXPECT_FALSE(written.empty());
    // This read fails with an array open and a string unfinished, so the balance below also covers
    // what the error path gives back.
    const BindingResult failed = ParseJson("[\"open string");
    EXPECT_FALSE(failed.IsOk());
}

TEST(JsonAllocation, ReadAndWrittenValuesGiveBackAllTheirMemory)
{
    ReadWriteAndFail();  // process-wide pools keep what their first use sets up
    const MemoryCounterValues before = ReadMemoryCounters();
    ReadWriteAndFail();
    const MemoryCounterValues after = ReadMemoryCounters();
    // Without this check, counters that stood still would satisfy both equalities below.
    EXPECT_GT(after.allocations, before.allocations);
    EXPECT_EQ(after.allocations - before.allocations, after.frees - before.frees);
    EXPECT_EQ(after.bytesAllocated - before.bytesAllocated, after.bytesFreed - before.bytesFreed);
}

}  // namespace
}  // namespace Vorn
