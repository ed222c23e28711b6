/*
 * Feeds small cpuinfo texts from a scratch directory to the reader of initial APIC ids. The reader
 * fills an array indexed by processor number and returns a mask of the processors it found an id
 * for, so each test checks the mask first and then the slots it names. A last test runs the same
 * reader on the real machine.
 */
#include "platform/apic_ids.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/scratch_directory.h"

namespace Vorn::Platform {
namespace {

// Puts the given id lines between other fields, so the reader has to pick them out of a realistic
// block; the blank line at the end closes the block.
std::string Block(uint32_t processor, const std::string& fields)
{
    return "processor\t: " + std::to_string(processor) + "\nvendor_id\t: GenuineIntel\n" + fields +
           "flags\t\t: fpu vme de pse tsc msr pae mce cx8 apic sep mtrr\n\n";
}

TEST(InitialApicIds, ReadsEachProcessorsInitialId)
{
    const Testing::ScratchDirectory scratch;
    const std::string path = scratch.Write(
        "cpuinfo", Block(0, "apicid\t\t: 0\ninitial apicid\t: 0\n") + Block(1, "apicid\t\t: 2\ninitial apicid\t: 2\n") +
                       Block(2, "initial apicid\t: 1\napicid\t\t: 7\n") + Block(3, "apicid\t\t: 3\n"));
    uint8_t ids[kAffinityMaskBits] = {};
    EXPECT_EQ(ReadInitialApicIds(path.c_str(), ids), 0xFu);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], 1);  // the initial id wins over the current one, whatever their order
    EXPECT_EQ(ids[3], 3);  // without an initial id, the current one
}

TEST(InitialApicIds, SkipsProcessorsPastTheMaskAndCutsIdsToEightBits)
{
    const Testing::ScratchDirectory scratch;
    // Processor 64 has no bit in the mask and the id "x" is no number, so of the four blocks only
    // 1 and 6 count.
    const std::string path =
        scratch.Write("cpuinfo", Block(1, "initial apicid\t: 300\n") + Block(64, "initial apicid\t: 5\n") +
                                     Block(5, "initial apicid\t: x\n") + Block(6, "initial apicid\t: 6\n"));
    uint8_t ids[kAffinityMaskBits] = {};
    EXPECT_EQ(ReadInitialApicIds(path.c_str(), ids), ProcessorBit(1) | ProcessorBit(6));
    // 300 is 0x12C, and its low eight bits are 0x2C, or 44.
    EXPECT_EQ(ids[1], 300 & 0xFF);
    EXPECT_EQ(ids[6], 6);
}

TEST(InitialApicIds, FieldsBeforeAnyProcessorAndMissingFilesGiveNothing)
{
    const Testing::ScratchDirectory scratch;
    // An id line with no processor line above it belongs to nobody.
    const std::string path = scratch.Write("cpuinfo", "initial apicid\t: 4\n");
    uint8_t ids[kAffinityMaskBits] = {};
    EXPECT_EQ(ReadInitialApicIds(path.c_str(), ids), 0u);
    EXPECT_EQ(ReadInitialApicIds("/nonexistent/cpuinfo", ids), 0u);
}

TEST(InitialApicIds, ThisMachineListsItsOnlineProcessors)
{
    AffinityMask online = 0;
    if (!ReadCpuListFile("/sys/devices/system/cpu/online", online)) {
        GTEST_SKIP() << "no sysfs here";
    }
#if defined(__i386__) || defined(__x86_64__)
    uint8_t ids[kAffinityMaskBits] = {};
    // Masked with the online list, so a processor listed beyond it would not fail the test.
    EXPECT_EQ(ReadInitialApicIds(kSystemCpuInfoPath, ids) & online, online);
#else
    GTEST_SKIP() << "APIC ids exist on x86 only";
#endif
}

}  // namespace
}  // namespace Vorn::Platform
