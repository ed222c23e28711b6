// The Windows layer loads the system's libraries and hands out its own functions for the system
// functions it knows, once the system has them.
#include "platform/library.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/etw.h"
#include "platform/logical_processor_information.h"

namespace Vorn::Platform {
namespace {

TEST(LibraryLookup, LoadsSystemLibrariesByNameWhateverTheCase)
{
    const Library* advapi = LoadLibrary("Advapi32.dll");
    ASSERT_NE(advapi, nullptr);
    EXPECT_EQ(LoadLibrary("ADVAPI32.DLL"), advapi);
    EXPECT_EQ(LoadLibrary("advapi32"), advapi);
    EXPECT_NE(LoadLibrary("kernel32"), nullptr);
    EXPECT_EQ(LoadLibrary("no-such-library.dll"), nullptr);
    EXPECT_EQ(LoadLibrary(nullptr), nullptr);
}

TEST(LibraryLookup, OffersTheTracingFunctionsByExactName)
{
    const Library* advapi = LoadLibrary("Advapi32.dll");
    EXPECT_EQ(GetProcAddress(advapi, "EventRegister"), reinterpret_cast<ProcAddress>(&EventRegister));
    EXPECT_EQ(GetProcAddress(advapi, "EventWrite"), reinterpret_cast<ProcAddress>(&EventWrite));
    EXPECT_EQ(GetProcAddress(advapi, "EventUnregister"), reinterpret_cast<ProcAddress>(&EventUnregister));
    EXPECT_EQ(GetProcAddress(advapi, "eventregister"), nullptr);
    // A function the system has but this layer does not adapt is not handed out.
    EXPECT_EQ(GetProcAddress(advapi, "RegOpenKeyExA"), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "EventRegister"), nullptr);
    EXPECT_EQ(GetProcAddress(advapi, nullptr), nullptr);
}

TEST(LibraryLookup, OffersTheProcessorListingOfKernel32)
{
    EXPECT_EQ(GetProcAddress(LoadLibrary("kernel32"), "GetLogicalProcessorInformation"),
              reinterpret_cast<ProcAddress>(&GetLogicalProcessorInformation));
    EXPECT_EQ(GetProcAddress(LoadLibrary("Advapi32.dll"), "GetLogicalProcessorInformation"), nullptr);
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
