// Libraries found by their Windows names, and the layer's own functions handed out for the system
// functions it knows, on either target.
#include "platform/library.h"

#include <gtest/gtest.h>

#include "platform/etw.h"

namespace Vorn::Platform {
namespace {

TEST(LibraryLookup, FindsLibrariesByWindowsNameWhateverTheCase)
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
    EXPECT_EQ(GetProcAddress(advapi, "GetLogicalProcessorInformation"), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "EventRegister"), nullptr);
    EXPECT_EQ(GetProcAddress(advapi, nullptr), nullptr);
}

}  // namespace
}  // namespace Vorn::Platform
