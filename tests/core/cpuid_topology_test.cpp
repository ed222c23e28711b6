/*
 * Checks how an 8-bit APIC id is cut into thread, core and package fields, and how processors are
 * gathered into cores by those fields. Layout tests start from bare counts or from faked CPUID
 * leaves and compare widths, masks and counts. Topology tests then give CpuidTopology a layout, a
 * process mask, a system mask and a list of ids. The system mask says which processors the ids
 * belong to, while the process mask narrows what is usable.
 */
#include "core/cpuid_topology.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/processor_probe_test_support.h"

namespace Vorn {
namespace {

using Testing::FakeProcessorProbe;

struct LayoutCase {
    const char* name;
    uint32_t logicalPerPackage;
    uint32_t coresPerPackage;
    uint8_t threadWidth;
    uint8_t coreWidth;
    uint8_t threadMask;
    uint8_t coreMask;
    uint8_t packageMask;
};

TEST(ApicIdLayout, SplitsTheIdByThreadsPerCoreAndCoresPerPackage)
{
    // Threads per core is logical divided by cores, and each field gets enough bits for its count.
    // For 8 and 4 that is 2 threads in 1 bit and 4 cores in 2 bits, leaving 5 bits, mask 0xF8, for
    // the package. For 255 and 64 the quotient 3 needs 2 bits and 64 cores need 6, so the package
    // field is empty.
    const LayoutCase cases[] = {
        {"single", 1, 1, 0, 0, 0x00, 0x00, 0xFF},
        {"two threads, four cores", 8, 4, 1, 2, 0x01, 0x06, 0xF8},
        {"three cores round up", 6, 3, 1, 2, 0x01, 0x06, 0xF8},
        {"cores without threads", 4, 4, 0, 2, 0x00, 0x03, 0xFC},
        {"more cores than logical", 4, 8, 0, 3, 0x00, 0x07, 0xF8},
        {"zero counts read as one", 0, 0, 0, 0, 0x00, 0x00, 0xFF},
        {"fields fill all eight bits", 255, 64, 2, 6, 0x03, 0xFC, 0x00},
        {"huge core count is clamped", 2, 1u << 15, 0, 8, 0x00, 0xFF, 0x00},
    };
    for (const LayoutCase& test : cases) {
        const ApicIdLayout layout = MakeApicIdLayout(test.logicalPerPackage, test.coresPerPackage);
        EXPECT_EQ(layout.threadWidth, test.threadWidth) << test.name;
        EXPECT_EQ(layout.coreWidth, test.coreWidth) << test.name;
        EXPECT_EQ(layout.packageWidth, 8 - test.threadWidth - test.coreWidth) << test.name;
        EXPECT_EQ(layout.threadMask, test.threadMask) << test.name;
        EXPECT_EQ(layout.coreMask, test.coreMask) << test.name;
        EXPECT_EQ(layout.packageMask, test.packageMask) << test.name;
    }
}

struct CpuidCase {
    const char* name;
    const char* vendor;
    bool hyperThreading;
    uint32_t logicalPerPackage;
    uint32_t highestBasic;
    uint32_t leaf4Eax;
    uint32_t highestExtended;
    uint32_t extended8Ecx;
    uint32_t coresPerPackage;
};

TEST(ApicIdLayout, ReadsCoresPerPackageFromCpuid)
{
    // Leaf 4 EAX holds the core count less one from bit 26, so 3u << 26 means 4. In leaf
    // 0x80000008, ECX bits 12 to 15 give the id size, so 0x3000 means 2^3 = 8 cores; when they are
    // zero the low byte holds the count less one, so 0x0005 means 6.
    const CpuidCase cases[] = {
        {"no hyper-threading ignores leaf 4", "GenuineIntel", false, 16, 4, 7u << 26, 0x80000000, 0, 1},
        {"intel leaf 4", "GenuineIntel", true, 8, 4, 3u << 26, 0x80000008, 0x7000, 4},
        {"intel without leaf 4 uses 0x80000008", "GenuineIntel", true, 16, 3, 0, 0x80000008, 0x3000, 8},
        {"amd never uses leaf 4", "AuthenticAMD", true, 8, 4, 7u << 26, 0x80000008, 0x2000, 4},
        {"amd core count when no id size", "AuthenticAMD", true, 6, 1, 0, 0x80000008, 0x0005, 6},
        {"neither leaf", "AuthenticAMD", true, 2, 1, 0, 0x80000007, 0x3000, 1},
    };
    for (const CpuidCase& test : cases) {
        FakeProcessorProbe probe;
        probe.SetVendor(test.vendor, test.highestBasic, test.highestExtended);
        probe.SetFeatures(test.hyperThreading, test.logicalPerPackage);
        // Both leaves are filled even where the case declares them out of range, so the last case
        // would report 8 cores if the highest extended leaf were not checked.
        probe.leaves[4] = CpuidRegisters{test.leaf4Eax, 0, 0, 0};
        probe.leaves[0x80000008] = CpuidRegisters{0, 0, test.extended8Ecx, 0};
        const ApicIdLayout layout = ReadApicIdLayout(CpuidLeaves(probe));
        EXPECT_EQ(layout.coresPerPackage, test.coresPerPackage) << test.name;
        EXPECT_EQ(layout.logicalPerPackage, test.hyperThreading ? test.logicalPerPackage : 1u) << test.name;
    }
}

// Linux numbers the second threads of the cores after all the first ones: processors 0-3 are
// APIC ids 0, 2, 4, 6 and processors 4-7 are their siblings 1, 3, 5, 7.
CpuidTopology SplitSiblings(AffinityMask processMask)
{
    const uint8_t ids[] = {0, 2, 4, 6, 1, 3, 5, 7};
    return CpuidTopology(MakeApicIdLayout(8, 4), processMask, 0xFF, ids, 8);
}

TEST(CpuidTopologyCores, GroupsSiblingThreadsIntoOneCore)
{
    const CpuidTopology topology = SplitSiblings(0xFF);
    EXPECT_FALSE(topology.IsFallback());
    EXPECT_EQ(topology.CoreCount(), 4u);
    EXPECT_EQ(topology.UsableCoreCount(), 4u);
    // Bit 0 of an id is the thread and bits 1 to 2 the core, so processors 0 and 4 (ids 0 and 1)
    // make core 0, mask 0x11.
    EXPECT_EQ(topology.GetCoreMask(0), 0x11u);
    EXPECT_EQ(topology.GetCoreMask(3), 0x88u);
    EXPECT_EQ(topology.GetCoreMask(4), 0u);
}

TEST(CpuidTopologyCores, CountsAndMasksFollowTheProcessMask)
{
    const CpuidTopology firstThreads = SplitSiblings(0x0F);
    EXPECT_EQ(firstThreads.UsableCoreCount(), 4u);
    EXPECT_EQ(firstThreads.GetCoreMask(1), 0x02u);

    const CpuidTopology twoCores = SplitSiblings(0x21);  // processor 0 (core 0) and 5 (core 1)
    // The system mask still covers four cores; the process mask leaves one thread in two of them,
    // so core 2 exists but has an empty mask.
    EXPECT_EQ(twoCores.CoreCount(), 4u);
    EXPECT_EQ(twoCores.UsableCoreCount(), 2u);
    EXPECT_EQ(twoCores.GetCoreMask(0), 0x01u);
    EXPECT_EQ(twoCores.GetCoreMask(1), 0x20u);
    EXPECT_EQ(twoCores.GetCoreMask(2), 0u);
}

TEST(CpuidTopologyCores, IdsFollowTheProcessorsOfASparseSystemMask)
{
    const uint8_t ids[] = {4, 5, 8};
    // Ids go to the set bits of 0x2A in rising order. With one thread bit and no core bits, ids 4
    // and 5 share package value 2 and id 8 has 4, giving masks 0x02 | 0x08 and 0x20.
    const CpuidTopology topology(MakeApicIdLayout(2, 1), 0x2A, 0x2A, ids, 3);  // processors 1, 3, 5
    EXPECT_EQ(topology.CoreCount(), 2u);
    EXPECT_EQ(topology.GetCoreMask(0), 0x0Au);
    EXPECT_EQ(topology.GetCoreMask(1), 0x20u);
}

TEST(CpuidTopologyCores, PackagesKeepEqualCoreNumbersApart)
{
    // Two packages, each core 0 with two threads: ids 0, 1 and 8, 9 share the core field only.
    const uint8_t ids[] = {0, 1, 8, 9};
    const CpuidTopology topology(MakeApicIdLayout(8, 4), 0x0F, 0x0F, ids, 4);
    EXPECT_EQ(topology.CoreCount(), 2u);
    EXPECT_EQ(topology.GetCoreMask(0), 0x03u);
    EXPECT_EQ(topology.GetCoreMask(1), 0x0Cu);
}

TEST(CpuidTopologyCores, CountLargerThanTheIdsGivenIsCutToTheSystemMask)
{
    const uint8_t ids[] = {0, 1};
    // Just two processors are set in the system mask, so the claimed count of 40 must not make the
    // constructor read past the two ids; a lookup beyond them gives 0.
    const CpuidTopology topology(MakeApicIdLayout(1, 1), 0x3, 0x3, ids, 40);
    EXPECT_EQ(topology.ProcessorCount(), 2u);
    EXPECT_EQ(topology.ApicId(2), 0u);
}

}  // namespace
}  // namespace Vorn
