#include "platform/library.h"

#include <gtest/gtest.h>

#include "platform/etw.h"
#include "platform/logical_processor_information.h"

namespace Vorn::Platform {
namespace {

TEST(LibraryLookup, FindsLibrariesByWindowsNameWhateverTheCase)
{
    const Library* advapi = LoadLibrary("Advapi32.dll");
    ASSERT_NE(advapi, nullptr);
    EXPECT_EQ(LoadLibrary("ADVAPI32.DLL"), advapi);
    EXPECT_EQ(LoadLibrary("advapi32"), advapi);
    EXPECT_NE(LoadLibrary("kernel32"), nullptr);
    EXPECT_EQ(LoadLibrary("Advapi32.dll.dll"), nullptr);
    EXPECT_EQ(LoadLibrary("user32.dll"), nullptr);
    EXPECT_EQ(LoadLibrary(".dll"), nullptr);
    EXPECT_EQ(LoadLibrary(nullptr), nullptr);
}

TEST(LibraryLookup, OffersTheTracingFunctionsByExactName)
{
    const Library* advapi = LoadLibrary("Advapi32.dll");
    EXPECT_EQ(GetProcAddress(advapi, "EventRegister"), reinterpret_cast<ProcAddress>(&EventRegister));
    EXPECT_EQ(GetProcAddress(advapi, "EventWrite"), reinterpret_cast<ProcAddress>(&EventWrite));
    EXPECT_EQ(GetProcAddress(advapi, "EventUnregister"), reinterpret_cast<ProcAddress>(&EventUnregister));
    EXPECT_EQ(GetProcAddress(advapi, "eventregister"), nullptr);
    EXPECT_EQ(GetProcAddress(advapi, "GetLogicalProcessorInformation"), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "EventRegister"), nullptr);
    EXPECT_EQ(GetProcAddress(advapi, nullptr), nullptr);
}

TEST(LibraryLookup, OffersTheProcessorListingWhereSysfsDescribesTheTopology)
{
    const ProcAddress listing = GetProcAddress(LoadLibrary("kernel32"), "GetLogicalProcessorInformation");
    if (HasLogicalProcessorInformation(kSystemCpuDirectory)) {
        EXPECT_EQ(listing, reinterpret_cast<ProcAddress>(&GetLogicalProcessorInformation));
    } else {
        EXPECT_EQ(listing, nullptr);
    }
}

}  // namespace
}  // namespace Vorn::Platform
