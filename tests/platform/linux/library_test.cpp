// The Linux stand-in knows only the system libraries whose functions it adapts.
#include "platform/library.h"

#include <gtest/gtest.h>

#include "platform/logical_processor_information.h"

namespace Vorn::Platform {
namespace {

TEST(LibraryLookup, KnowsOnlyTheLibrariesItStandsInFor)
{
    EXPECT_EQ(LoadLibrary("Advapi32.dll.dll"), nullptr);
    EXPECT_EQ(LoadLibrary("user32.dll"), nullptr);
    EXPECT_EQ(LoadLibrary(".dll"), nullptr);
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
