// The Windows layer hands out the processor listing of the system's kernel32, and what it lists.
#include "platform/library.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/logical_processor_information.h"

namespace Vorn::Platform {
namespace {

TEST(LibraryLookup, OffersTheProcessorListingOfKernel32)
{
    EXPECT_EQ(GetProcAddress(LoadLibrary("kernel32"), "GetLogicalProcessorInformation"),
              reinterpret_cast<ProcAddress>(&GetLogicalProcessorInformation));
}

TEST(LibraryLookup, ProcessorListingHoldsACoreAndAPackageOfTheProcess)
{
    uint32_t length = 0;
    ASSERT_FALSE(GetLogicalProcessorInformation(nullptr, &length));
    ASSERT_GT(length, 0u);
    std::vector<unsigned char> buffer(length);
    ASSERT_TRUE(GetLogicalProcessorInformation(buffer.data(), &length));
    AffinityMask cores = 0;
    bool package = false;
    for (uint32_t index = 0; index < length / sizeof(SystemLogicalProcessorInformation); ++index) {
        const SystemLogicalProcessorInformation record = ReadLogicalProcessorRecord(buffer.data(), index);
        if (record.relationship == LogicalProcessorRelationship::ProcessorCore) {
            EXPECT_EQ(cores & record.processorMask, 0u) << "cores overlap";
            cores |= record.processorMask;
        }
        package = package || record.relationship == LogicalProcessorRelationship::ProcessorPackage;
    }
    AffinityMask process = 0;
    AffinityMask system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(process, system));
    EXPECT_EQ(process & ~cores, 0u) << "every processor of the process lies in a core";
    EXPECT_TRUE(package);
}

}  // namespace
}  // namespace Vorn::Platform
