/*
 * Checks how sysfs sibling lists become core and package records in the Windows layout. Most tests
 * build a fake CPU directory, read it through a helper that first asks for the length and then for
 * the data, and compare the whole list including its order. Processors are visited in ascending
 * order, and each one adds a core record, then a package record, unless an earlier record of that
 * kind already covers it. The last test applies the same rules to the real machine.
 */
#include "platform/logical_processor_information.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scratch_directory.h"

namespace Vorn::Platform {
namespace {

using Relationship = LogicalProcessorRelationship;

// The parts of a system record that the tests compare, with equality and printing so that whole
// lists can be matched and shown on failure.
struct Record {
    Relationship relationship;
    AffinityMask mask;
    uint8_t flags;
    bool operator==(const Record&) const = default;
};

// The cast prints the flags as a number, since a uint8_t would come out as a character. Hex stays
// on for the flags too.
std::ostream& operator<<(std::ostream& out, const Record& record)
{
    return out << (record.relationship == Relationship::ProcessorCore ? "core " : "package ") << std::hex << record.mask
               << " flags " << int(record.flags);
}

// A CPU directory laid out as sysfs lays it out.
class FakeCpuDirectory {
public:
    // Adds the newline that the kernel puts after a list.
    void Online(const std::string& list) const { scratch_.Write("online", list + "\n"); }
    void Topology(uint32_t processor, const std::string& file, const std::string& list) const
    {
        scratch_.Write("cpu" + std::to_string(processor) + "/topology/" + file, list + "\n");
    }
    // Uses the current file names; the test of the older names calls Topology directly.
    void Processor(uint32_t processor, const std::string& core, const std::string& package) const
    {
        Topology(processor, "core_cpus_list", core);
        Topology(processor, "package_cpus_list", package);
    }
    std::string Path() const { return scratch_.Path().string(); }

private:
    Testing::ScratchDirectory scratch_;
};

// Returns false when the listing fails, which shows as a length of 0 after the first call. That
// first call has no buffer, so it must return false even when it succeeds in measuring.
bool Read(const std::string& directory, std::vector<Record>& records)
{
    records.clear();
    uint32_t length = 0;
    EXPECT_FALSE(ReadLogicalProcessorInformation(directory.c_str(), nullptr, &length));
    if (length == 0) {
        return false;
    }
    EXPECT_EQ(length % sizeof(SystemLogicalProcessorInformation), 0u);
    // An odd offset: records are copied, never read in place.
    std::vector<unsigned char> buffer(length + 1);
    uint32_t filled = length;
    EXPECT_TRUE(ReadLogicalProcessorInformation(directory.c_str(), buffer.data() + 1, &filled));
    // The second call must fill exactly what the first one asked for.
    EXPECT_EQ(filled, length);
    for (uint32_t index = 0; index < filled / sizeof(SystemLogicalProcessorInformation); ++index) {
        const SystemLogicalProcessorInformation record = ReadLogicalProcessorRecord(buffer.data() + 1, index);
        records.push_back(Record{record.relationship, record.processorMask, record.processorCoreFlags});
    }
    return true;
}

TEST(LogicalProcessorInformation, ListsEachCoreAndPackageOnceAtItsFirstProcessor)
{
    const FakeCpuDirectory cpus;
    cpus.Online("0-7");
    for (uint32_t processor = 0; processor < 8; ++processor) {
        // Processors n and n + 4 share a core: 0 and 4 give the mask 0x11, 1 and 5 give 0x22.
        // Processors 4 to 7 add nothing, as their cores are already listed.
        const uint32_t first = processor % 4;
        cpus.Processor(processor, std::to_string(first) + "," + std::to_string(first + 4), "0-7");
    }
    std::vector<Record> records;
    ASSERT_TRUE(Read(cpus.Path(), records));
    // The package comes second because processor 0 is the first to name it. A core's flags are 1
    // when it holds more than one processor; a package's are 0.
    EXPECT_EQ(records, (std::vector<Record>{
                           {Relationship::ProcessorCore, 0x11, 1},
                           {Relationship::ProcessorPackage, 0xFF, 0},
                           {Relationship::ProcessorCore, 0x22, 1},
                           {Relationship::ProcessorCore, 0x44, 1},
                           {Relationship::ProcessorCore, 0x88, 1},
                       }));
}

TEST(LogicalProcessorInformation, ReadsTheOlderSiblingFileNames)
{
    const FakeCpuDirectory cpus;
    cpus.Online("0-1");
    for (uint32_t processor = 0; processor < 2; ++processor) {
        // Each processor is alone in its core here, so the core flags are 0.
        cpus.Topology(processor, "thread_siblings_list", std::to_string(processor));
        cpus.Topology(processor, "core_siblings_list", "0-1");
    }
    std::vector<Record> records;
    ASSERT_TRUE(Read(cpus.Path(), records));
    EXPECT_EQ(records, (std::vector<Record>{
                           {Relationship::ProcessorCore, 0x1, 0},
                           {Relationship::ProcessorPackage, 0x3, 0},
                           {Relationship::ProcessorCore, 0x2, 0},
                       }));
}

TEST(LogicalProcessorInformation, LeavesOutOfflineProcessors)
{
    const FakeCpuDirectory cpus;
    // Processor 3 has topology files but is not online. It drops out of the package, 0xF becoming
    // 0x7, and out of the second core, which is left with one processor: mask 0x4 and flags 0.
    cpus.Online("0-2");
    cpus.Processor(0, "0-1", "0-3");
    cpus.Processor(1, "0-1", "0-3");
    cpus.Processor(2, "2-3", "0-3");
    cpus.Processor(3, "2-3", "0-3");
    std::vector<Record> records;
    ASSERT_TRUE(Read(cpus.Path(), records));
    EXPECT_EQ(records, (std::vector<Record>{
                           {Relationship::ProcessorCore, 0x3, 1},
                           {Relationship::ProcessorPackage, 0x7, 0},
                           {Relationship::ProcessorCore, 0x4, 0},
                       }));
}

// A processor goes to the first record that claims it. Processor 0 takes 0 and 1 as its core, so
// when processor 2 names 1 and 2, only 2 is left: mask 0x4 with flags 0. Among packages, processor
// 0 takes only itself and processor 1 takes 1 and 2, so the "0-2" of processor 2 adds no third
// package.
TEST(LogicalProcessorInformation, ContradictorySiblingListsNeverOverlap)
{
    const FakeCpuDirectory cpus;
    cpus.Online("0-2");
    cpus.Processor(0, "0-1", "0");
    cpus.Processor(1, "1-2", "1-2");
    cpus.Processor(2, "1-2", "0-2");
    std::vector<Record> records;
    ASSERT_TRUE(Read(cpus.Path(), records));
    EXPECT_EQ(records, (std::vector<Record>{
                           {Relationship::ProcessorCore, 0x3, 1},
                           {Relationship::ProcessorPackage, 0x1, 0},
                           {Relationship::ProcessorPackage, 0x6, 0},
                           {Relationship::ProcessorCore, 0x4, 0},
                       }));
}

TEST(LogicalProcessorInformation, MachineWiderThanAMaskListsOnlyTheFirst64Processors)
{
    const FakeCpuDirectory cpus;
    cpus.Online("0-69");
    for (uint32_t processor = 0; processor < 70; ++processor) {
        cpus.Processor(processor, std::to_string(processor), "0-69");
    }
    std::vector<Record> records;
    ASSERT_TRUE(Read(cpus.Path(), records));
    // 64 cores and one package; processors 64 to 69 have no bit and add no record.
    ASSERT_EQ(records.size(), 65u);
    EXPECT_EQ(records[1], (Record{Relationship::ProcessorPackage, ~AffinityMask{0}, 0}));
    EXPECT_EQ(records.back(), (Record{Relationship::ProcessorCore, AffinityMask{1} << 63, 0}));
}

TEST(LogicalProcessorInformation, MissingTopologyIsAFailureWithNoLength)
{
    const FakeCpuDirectory cpus;
    cpus.Online("0-1");
    // Processor 1 is online without topology files, and that fails the whole listing instead of
    // leaving the processor out.
    cpus.Processor(0, "0", "0-1");
    // Starts non-zero to show that a failure writes 0, the value that tells it apart from a buffer
    // that is too small.
    uint32_t length = 123;
    EXPECT_FALSE(ReadLogicalProcessorInformation(cpus.Path().c_str(), nullptr, &length));
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(HasLogicalProcessorInformation(cpus.Path().c_str()));

    const FakeCpuDirectory empty;
    EXPECT_FALSE(HasLogicalProcessorInformation(empty.Path().c_str()));
}

TEST(LogicalProcessorInformation, TooSmallBufferReportsTheSizeNeeded)
{
    const FakeCpuDirectory cpus;
    cpus.Online("0-1");
    cpus.Processor(0, "0", "0-1");
    cpus.Processor(1, "1", "0-1");
    // Two cores and one package.
    const uint32_t needed = 3 * sizeof(SystemLogicalProcessorInformation);
    std::vector<unsigned char> buffer(needed);
    // One byte short is enough to be refused, and the length then holds the full size needed.
    uint32_t length = needed - 1;
    EXPECT_FALSE(ReadLogicalProcessorInformation(cpus.Path().c_str(), buffer.data(), &length));
    EXPECT_EQ(length, needed);
    EXPECT_TRUE(HasLogicalProcessorInformation(cpus.Path().c_str()));
}

TEST(LogicalProcessorInformation, ThisMachinesCoresSplitItsOnlineProcessors)
{
    if (!HasLogicalProcessorInformation(kSystemCpuDirectory)) {
        GTEST_SKIP() << "no sysfs CPU topology here";
    }
    uint32_t length = 0;
    EXPECT_FALSE(GetLogicalProcessorInformation(nullptr, &length));
    std::vector<unsigned char> buffer(length);
    ASSERT_TRUE(GetLogicalProcessorInformation(buffer.data(), &length));
    AffinityMask cores = 0;
    for (uint32_t index = 0; index < length / sizeof(SystemLogicalProcessorInformation); ++index) {
        const SystemLogicalProcessorInformation record = ReadLogicalProcessorRecord(buffer.data(), index);
        if (record.relationship == Relationship::ProcessorCore) {
            // No processor may sit in two cores.
            EXPECT_EQ(cores & record.processorMask, 0u);
            cores |= record.processorMask;
        }
    }
    AffinityMask online = 0;
    ASSERT_TRUE(ReadCpuListFile("/sys/devices/system/cpu/online", online));
    // Without overlaps, this equality means that each online processor is in exactly one core.
    EXPECT_EQ(cores, online);
}

}  // namespace
}  // namespace Vorn::Platform
