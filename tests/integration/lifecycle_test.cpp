/*
 * Takes the plugin through its life in the simulated host: loading against a core version,
 * starting, reading its memory counters and shutting down. Most tests begin with LoadAndStart;
 * those about the version check call Load alone. A refused core ends the process inside Load, so
 * those cases run as death tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin_fixture.h"

namespace {

using LifecycleTest = PluginFixture;

// Runs the load test once for each core version given in the Cores suite below.
class CompatibleCoreTest : public PluginFixture, public testing::WithParamInterface<TavHost::CoreVersion> {};

TEST_P(CompatibleCoreTest, LoadAnswersWithThePluginVersionAndItsNames)
{
    std::string error;
    ASSERT_TRUE(session_->Load(GetParam(), &error)) << error;

    // The plugin writes its own version whatever the core's is: loaded by 18.4.0, it still answers
    // 18.0.0.
    const TavHost::CoreVersion written = session_->WrittenVersion();
    EXPECT_EQ(written.major, 18u);
    EXPECT_EQ(written.minor, 0u);
    EXPECT_EQ(written.patch, 0u);
    EXPECT_EQ(session_->ShortName(), "yev-leagues");
    EXPECT_NE(session_->Record().callbacks, nullptr);
    EXPECT_NE(session_->Record().plugin, nullptr);
    ASSERT_NE(session_->Registration(), nullptr);
    EXPECT_TRUE(host_.Errors().empty()) << testing::PrintToString(host_.Errors());
}

INSTANTIATE_TEST_SUITE_P(Cores, CompatibleCoreTest,
                         testing::Values(TavHost::CoreVersion{18, 0, 0}, TavHost::CoreVersion{18, 0, 7},
                                         TavHost::CoreVersion{18, 4, 0}),
                         [](const testing::TestParamInfo<TavHost::CoreVersion>& info) {
                             const TavHost::CoreVersion& v = info.param;
                             // GoogleTest allows only letters, digits and underscores here, so
                             // 18.0.7 becomes Core18_0_7 and not a dotted name.
                             return "Core" + std::to_string(v.major) + "_" + std::to_string(v.minor) + "_" +
                                    std::to_string(v.patch);
                         });

using LifecycleDeathTest = PluginFixture;

TEST_F(LifecycleDeathTest, IncompatibleCoreEndsTheProcessWithItsCode)
{
    // One major version below 18 and one above; both are refused.
    const TavHost::CoreVersion refused[] = {{17, 9, 9}, {19, 0, 0}};
    for (const TavHost::CoreVersion& core : refused) {
        // The statement runs in a child process, so the exit does not end the test and the
        // parent's session is still unloaded for the next core.
        EXPECT_EXIT(
            {
                std::string error;
                session_->Load(core, &error);
            },
            testing::ExitedWithCode(3), "ALE-EECF0606");
    }
}

TEST_F(LifecycleDeathTest, ReportBeforeStartGoesToStderrInTheConsoleLineFormat)
{
    // "#E(#T): #L| #M": executable name (".exe" included on Windows), thread id in eight hex
    // digits, the level word. Written for both of GoogleTest's regex dialects (POSIX, and the
    // simple one on Windows).
    EXPECT_EXIT(
        {
            std::string error;
            session_->Load({19, 0, 0}, &error);
        },
        testing::ExitedWithCode(3), "integration_tests\\S*\\(\\w\\w\\w\\w\\w\\w\\w\\w\\):  ERROR\\| Assertion failed!");
}

TEST_F(LifecycleTest, StartAnswersTrueAndLogsThroughTheHostFromThenOn)
{
    LoadAndStart({18, 2, 7});
    EXPECT_EQ(session_->GetStage(), TavHost::PluginSession::Stage::Started);
    EXPECT_TRUE(host_.Errors().empty()) << testing::PrintToString(host_.Errors());
}

TEST_F(LifecycleTest, ShutdownLeavesNoSubscriptionAndRefusesLaterCalls)
{
    LoadAndStart();
    ASSERT_TRUE(session_->Shutdown());

    EXPECT_EQ(session_->GetStage(), TavHost::PluginSession::Stage::ShutDown);
    EXPECT_TRUE(session_->LeftoverSubscriptions().empty());
    EXPECT_TRUE(host_.Errors().empty()) << testing::PrintToString(host_.Errors());

    // Start's return value says whether the session made the call at all; the plugin's own answer
    // would go into this variable.
    bool answer = false;
    EXPECT_FALSE(session_->Start(&answer));
    Vorn::MemoryStatisticsRecord record{};
    EXPECT_FALSE(session_->ReadMemoryCounters(&record));
}

TEST_F(LifecycleTest, MemoryCountersShowThePluginsOwnAllocations)
{
    LoadAndStart();
    Vorn::MemoryStatisticsRecord first{};
    ASSERT_TRUE(session_->ReadMemoryCounters(&first));

    // Loading built the plugin object, its names and its tables: all counted by the plugin.
    EXPECT_GT(first.allocations, 0u);
    EXPECT_GE(first.bytesAllocated, first.bytesFreed);
    // The right side is the amount in use now, which the peak can never be below. The subtraction
    // is unsigned and relies on the comparison above it.
    EXPECT_GE(first.peakBytesInUse, first.bytesAllocated - first.bytesFreed);
    EXPECT_GE(first.allocations, first.frees);
    EXPECT_EQ(first.reserved1, 0u);
    EXPECT_EQ(first.reserved2, 0u);

    // The host's own allocations do not pass through the plugin's hooks.
    Vorn::MemoryStatisticsRecord second{};
    // Too long for a string's internal buffer, so it goes to the heap between the two readings.
    // Were it counted, the difference would be at least 100000.
    std::string hostText(100000, 'x');
    ASSERT_TRUE(session_->ReadMemoryCounters(&second));
    EXPECT_LT(second.bytesAllocated - first.bytesAllocated, 100000u);
}

TEST_F(LifecycleTest, MemoryCountersNeedNoPluginObjectAndIgnoreANullRecord)
{
    LoadAndStart();
    const Vorn::PluginCallbacks* callbacks = session_->Record().callbacks;
    ASSERT_NE(callbacks, nullptr);

    Vorn::MemoryStatisticsRecord record;
    // Filled with a non-zero pattern so that the zeros expected below can only come from the
    // callback.
    std::memset(&record, 0xAB, sizeof(record));
    callbacks->GetMemoryCounters(nullptr, &record);
    EXPECT_GT(record.allocations, 0u);
    EXPECT_EQ(record.reserved1, 0u);
    EXPECT_EQ(record.reserved2, 0u);

    // Has no expectation of its own: the test passes if the call returns without crashing.
    callbacks->GetMemoryCounters(session_->Record().plugin, nullptr);
}

}  // namespace
