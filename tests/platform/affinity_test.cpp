#include "platform/affinity.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/native_system.h"

namespace Vorn::Platform {
namespace {

struct CpuListCase {
    const char* text;
    bool valid;
    AffinityMask mask;
};

TEST(CpuList, ParsesKernelListsAndRejectsOtherText)
{
    // "0-3,8,10-11" gives 0xF, 0x100 and 0xC00, so 0xD0F. Processors from 64 up are valid text but
    // have no bit: "62-70" keeps bits 62 and 63.
    const CpuListCase cases[] = {
        {"0", true, 0x1},
        {"0-3\n", true, 0xF},
        {"0-3,8,10-11\n", true, 0xD0F},
        {"5,1", true, 0x22},
        {"", true, 0},
        {"\n", true, 0},
        {"62-70", true, (AffinityMask{1} << 62) | (AffinityMask{1} << 63)},
        {"64-127", true, 0},
        {"99999999999999999999", true, 0},
        {"0-99999999999999999999", true, ~AffinityMask{0}},
        {"3-1", false, 0},
        {"1,", false, 0},
        {",1", false, 0},
        {"1-", false, 0},
        {"a", false, 0},
        {"1 2", false, 0},
    };
    for (const CpuListCase& test : cases) {
        // Starts non-zero so that a refused text is seen to reset the mask to 0.
        AffinityMask mask = 0xDEAD;
        EXPECT_EQ(ParseCpuList(test.text, mask), test.valid) << '"' << test.text << '"';
        EXPECT_EQ(mask, test.mask) << '"' << test.text << '"';
    }
}

TEST(ProcessAffinity, MatchesTheSystemsAndLiesWithinTheOnlineProcessors)
{
    AffinityMask process = 0;
    AffinityMask system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(process, system));
    EXPECT_NE(process, 0u);
    EXPECT_EQ(process & ~system, 0u);

    const Testing::NativeAffinity native = Testing::ProcessAffinity();
    ASSERT_FALSE(native.empty());
    // The first 64 processors are the first word of the system's set.
    EXPECT_EQ(process, native[0]);
}

}  // namespace
}  // namespace Vorn::Platform
