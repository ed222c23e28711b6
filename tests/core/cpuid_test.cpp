/*
 * Checks which CPUID leaves are reported as supported and when the processor is really asked. Most
 * tests put a fake probe behind CpuidLeaves, with a chosen vendor and the highest basic and
 * extended leaf, and count its calls. The last one compares the free function with the real
 * instruction.
 */
#include "core/cpuid.h"

#include <gtest/gtest.h>

#include "core/cpuid_leaves.h"
#include "core/processor_probe_test_support.h"

namespace Vorn {
namespace {

using Testing::FakeProcessorProbe;

TEST(CpuidLeafSupport, LeafIsSupportedUpToItsRangesHighestLeaf)
{
    FakeProcessorProbe probe;
    probe.SetVendor("GenuineIntel", 4, 0x80000008);
    const CpuidLeaves leaves(probe);
    EXPECT_TRUE(leaves.IsSupported(kCpuidBasicRange, 0));
    EXPECT_TRUE(leaves.IsSupported(kCpuidBasicRange, 4));
    EXPECT_FALSE(leaves.IsSupported(kCpuidBasicRange, 5));
    EXPECT_TRUE(leaves.IsSupported(kCpuidExtendedRange, 0x80000008));
    EXPECT_FALSE(leaves.IsSupported(kCpuidExtendedRange, 0x80000009));
}

TEST(CpuidLeafSupport, LeafOutsideTheNamedRangeIsNotSupported)
{
    FakeProcessorProbe probe;
    probe.SetVendor("GenuineIntel", 0x20, 0x80000008);
    const CpuidLeaves leaves(probe);
    // A leaf is judged within the range the caller names. 0x80000001 exists on this processor, but
    // not as a basic leaf, and leaf 1 is likewise refused as an extended one.
    EXPECT_FALSE(leaves.IsSupported(kCpuidBasicRange, 0x80000001));
    EXPECT_FALSE(leaves.IsSupported(kCpuidExtendedRange, 1));
    EXPECT_FALSE(leaves.IsSupported(0x40000000, 0x40000000));
}

TEST(CpuidLeafSupport, ProcessorWithoutExtendedRangeSupportsNoneOfIt)
{
    FakeProcessorProbe probe;
    probe.SetVendor("GenuineIntel", 2, 0x00000002);  // an old processor echoes a basic leaf
    const CpuidLeaves leaves(probe);
    // The highest extended leaf reads as 2, which lies below the start of the range, so even its
    // first leaf is refused.
    EXPECT_FALSE(leaves.IsSupported(kCpuidExtendedRange, 0x80000000));
    EXPECT_FALSE(leaves.IsSupported(kCpuidExtendedRange, 0x80000001));
}

TEST(CpuidLeafSupport, SupportedLeafIsQueriedAndHighestLeavesAreReadOnce)
{
    FakeProcessorProbe probe;
    probe.SetVendor("AuthenticAMD", 1, 0x80000008);
    probe.leaves[0x80000008] = CpuidRegisters{1, 2, 3, 4};
    const CpuidLeaves leaves(probe);
    // Construction makes one query for each range. The vendor and later support checks use those
    // stored answers.
    EXPECT_EQ(probe.cpuidCalls, 2);
    EXPECT_EQ(leaves.Vendor(), "AuthenticAMD");

    CpuidRegisters registers{9, 9, 9, 9};
    ASSERT_TRUE(leaves.IsSupported(kCpuidExtendedRange, 0x80000008, &registers));
    EXPECT_EQ(registers.eax, 1u);
    EXPECT_EQ(registers.edx, 4u);
    // The third call fetches the registers of the supported leaf; the check itself needed none.
    EXPECT_EQ(probe.cpuidCalls, 3);

    // The nines mark registers that were not written, so a refused leaf that overwrote them would
    // be noticed.
    registers = CpuidRegisters{9, 9, 9, 9};
    EXPECT_FALSE(leaves.IsSupported(kCpuidBasicRange, 2, &registers));
    EXPECT_EQ(registers.eax, 9u);  // an unsupported leaf is not queried
    EXPECT_EQ(probe.cpuidCalls, 3);
}

#if defined(__i386__) || defined(__x86_64__)
// Needs a real x86 processor, so it is built for that architecture only.
TEST(CpuidOnThisMachine, BasicLeafZeroIsSupportedAndMatchesTheInstruction)
{
    CpuidRegisters registers{};
    ASSERT_TRUE(IsCpuidLeafSupported(kCpuidBasicRange, 0, &registers));
    const CpuidRegisters direct = Cpuid(0, 0);
    EXPECT_EQ(registers.eax, direct.eax);
    EXPECT_EQ(registers.ebx, direct.ebx);
    // Leaf 0 returns the highest basic leaf in eax, so the number after it is the first one that
    // must be refused.
    EXPECT_FALSE(IsCpuidLeafSupported(kCpuidBasicRange, direct.eax + 1));
}
#endif

}  // namespace
}  // namespace Vorn
