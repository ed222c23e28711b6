/*
 * The tests take a module through the life a host gives it: Initialize with an init record, Start
 * with the host's function table, and shutdown through the plain callback function.
 * RecordingModule replaces two hooks so that a test can see whether they ran, while FakeHost
 * records what reaches the host. A module that is started is initialized first. Log targets and
 * the page pool outlive a single module, so the shutdown tests compare state from before and after
 * the call.
 */
#include "plugin/app_module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "api/api_dispatcher.h"
#include "core/log.h"
#include "core/log_interface.h"
#include "core/page_pool.h"
#include "platform/virtual_memory.h"
#include "plugin/fake_host_table.h"
#include "plugin/plugin_log_target.h"

namespace Vorn {
namespace {

// A module whose hooks record that they ran; the base does everything else.
class RecordingModule : public AppModule {
public:
    void RegisterApi() override { registered = true; }
    bool OnStart() override
    {
        // Recorded before the answer, so a test can tell a hook that refused from one that never
        // ran.
        started = true;
        return startAnswer;
    }

    bool registered = false;
    bool started = false;
    bool startAnswer = true;
};

PluginInitRecord RecordWithVersion(uint32_t major, uint32_t minor, uint32_t patch)
{
    // The braces zero the record, so pointers a test finds in it later were put there by
    // Initialize.
    PluginInitRecord record{};
    record.major = major;
    record.minor = minor;
    record.patch = patch;
    return record;
}

TEST(AppModuleTest, InitializeAcceptsCompatibleCoresAndAnswersWithItsOwnVersion)
{
    // The minor and patch numbers vary while the major stays 18, because only the major decides
    // whether these cores are accepted.
    const uint32_t versions[][3] = {{18, 0, 0}, {18, 0, 7}, {18, 4, 0}};
    for (const auto& v : versions) {
        RecordingModule module;
        PluginInitRecord record = RecordWithVersion(v[0], v[1], v[2]);
        module.Initialize(&record, "yev-leagues");

        EXPECT_EQ(record.major, 18u);
        EXPECT_EQ(record.minor, 0u);
        EXPECT_EQ(record.patch, 0u);
        // The record receives addresses inside the module, not copies, so it is usable only as
        // long as the module lives.
        EXPECT_EQ(record.callbacks, &module.GetPluginCallbacks());
        EXPECT_EQ(record.plugin, static_cast<void*>(&module));
        EXPECT_STREQ(record.shortName, "yev-leagues");
        // Compares addresses, not text: the record borrows the string held by the module's name.
        // The text check above would also pass for a copy.
        EXPECT_EQ(record.shortName, module.GetPluginName().GetShortName().c_str());
        EXPECT_EQ(record.registration, &module.GetHostRegistrationRecord());
        // Initialize has to keep the core's numbers before it overwrites the record with its own.
        // For {18, 4, 0} the record ends with minor 0 while the module still reports 4.
        EXPECT_EQ(module.GetCoreVersion().minor, v[1]);
        EXPECT_EQ(module.GetCoreVersion().patch, v[2]);
        EXPECT_TRUE(module.registered);
    }
}

TEST(AppModuleTest, InitializeNamesThePlugin)
{
    RecordingModule module;
    PluginInitRecord record = RecordWithVersion(18, 0, 0);
    module.Initialize(&record, "yev-leagues");

    // One short name gives three derived forms: the full name gains a prefix, the second tag gains
    // "Plugin ", and the name prefix drops the dash and capitalises both parts.
    EXPECT_EQ(module.GetPluginName().fullName, "tav-be-yev-leagues");
    EXPECT_THAT(module.GetTags(), testing::ElementsAre("Plugins", "Plugin yev-leagues"));
    EXPECT_EQ(module.GetNamePrefix(), "YevLeagues");
}

TEST(AppModuleTest, InitializeRegistersTheHostTypesInTheDispatcher)
{
    RecordingModule module;
    PluginInitRecord record = RecordWithVersion(18, 0, 0);
    module.Initialize(&record, "yev-leagues");

    const ApiDispatcher& dispatcher = *module.GetApiDispatcher();
    EXPECT_NE(dispatcher.FindTypeByName("PluginServiceProxyResponse"), nullptr);
    EXPECT_NE(dispatcher.FindEvent("OnServiceProxyUuidEvent"), nullptr);
    // The built-in types come with the dispatcher itself.
    EXPECT_TRUE(dispatcher.IsBuilt());
    EXPECT_NE(dispatcher.FindTypeByName("BindingHelpFormat"), nullptr);
}

TEST(AppModuleTest, CallbacksAreTheThreePluginEntries)
{
    RecordingModule module;
    EXPECT_EQ(module.GetPluginCallbacks().Start, &PluginStartCallback);
    EXPECT_EQ(module.GetPluginCallbacks().Shutdown, &PluginShutdownCallback);
    EXPECT_EQ(module.GetPluginCallbacks().GetMemoryCounters, &GetMemoryCounters);
}

using AppModuleDeathTest = testing::Test;

// EXPECT_EXIT runs its block in a child process, so the exit does not end the test run. The block
// must exit with code 3 and print the expected code to stderr.
TEST(AppModuleDeathTest, IncompatibleCoreEndsTheProcessWithItsCode)
{
    // One major below 18 and one above. 17.9.9 shows that high minor and patch numbers do not make
    // up for a wrong major.
    const uint32_t versions[][3] = {{17, 9, 9}, {19, 0, 0}};
    for (const auto& v : versions) {
        EXPECT_EXIT(
            {
                RecordingModule module;
                PluginInitRecord record = RecordWithVersion(v[0], v[1], v[2]);
                module.Initialize(&record, "yev-leagues");
            },
            testing::ExitedWithCode(3), "ALE-EECF0606");
    }
}

TEST(AppModuleTest, StartBuildsTheUserAgentAndKeepsTheHandle)
{
    FakeHost host;
    RecordingModule module;
    PluginInitRecord record = RecordWithVersion(18, 2, 7);
    module.Initialize(&record, "yev-leagues");

    EXPECT_TRUE(module.Start(&host.api));
    EXPECT_TRUE(module.started);
    // Built from the core's version, 18.2.7, and not from the 18.0.0 that the module wrote back
    // into the record.
    EXPECT_EQ(module.GetUserAgent(), "VornClient/18.2.7 (yev-leagues)");
    // 77 is the handle that FakeHost's constructor puts into its api record.
    EXPECT_EQ(module.GetPluginHandle(), 77u);
}

TEST(AppModuleTest, StartAnswersWithTheStartHook)
{
    FakeHost host;
    RecordingModule module;
    module.startAnswer = false;
    PluginInitRecord record = RecordWithVersion(18, 0, 0);
    module.Initialize(&record, "yev-leagues");

    // Goes through the callback to show that the hook's false travels all the way back to the
    // host.
    EXPECT_FALSE(PluginStartCallback(&module, &host.api));
    EXPECT_TRUE(module.started);
}

TEST(AppModuleTest, AfterStartLogLinesGoToTheHostAsBareMessages)
{
    FakeHost host;
    RecordingModule module;
    PluginInitRecord record = RecordWithVersion(18, 0, 0);
    module.Initialize(&record, "yev-leagues");
    module.Start(&host.api);

    // Of these two lines only the DBG one arrives, formatted and with nothing added around it; the
    // XTR line is dropped before it reaches the host.
    Log(OKAY, DBG, "progress %d", 5);
    Log(OKAY, XTR, "%s", "excluded group");

    ASSERT_EQ(host.logLines.size(), 1u);
    EXPECT_EQ(host.logLines[0].first, OKAY);
    EXPECT_EQ(host.logLines[0].second, "progress 5");
    EXPECT_NE(LogFindTarget("PluginLogTarget"), nullptr);
}

TEST(AppModuleTest, HostCallsPassTheTableAndArgumentsThrough)
{
    FakeHost host;
    RecordingModule module;
    PluginInitRecord record = RecordWithVersion(18, 0, 0);
    module.Initialize(&record, "yev-leagues");
    module.Start(&host.api);
    // Drops whatever Start asked of the host, so the comparison below sees just the four calls
    // made here.
    host.calls.clear();

    module.HostBeginWait("Wait: future<x>", 0);
    module.HostYield();
    module.HostEndWait();
    module.HostUnsubscribe("OnJsonApiEvent", 77);

    EXPECT_THAT(host.calls,
                testing::ElementsAre("BeginWait Wait: future<x> 0", "Yield", "EndWait", "Unsubscribe OnJsonApiEvent 77"));
}

TEST(AppModuleTest, ShutdownDestroysTheModuleAndStopsLogging)
{
    FakeHost host;
    // On the heap because the shutdown callback destroys the module; a local object would be
    // destroyed a second time at the end of the test.
    auto* module = new RecordingModule;
    PluginInitRecord record = RecordWithVersion(18, 0, 0);
    module->Initialize(&record, "yev-leagues");
    PluginStartCallback(module, &host.api);
    ASSERT_NE(LogFindTarget("PluginLogTarget"), nullptr);

    PluginShutdownCallback(module);

    EXPECT_EQ(LogFindTarget("PluginLogTarget"), nullptr);
    // The host outlives the module, so a line that still found its way there would be counted.
    const size_t linesBefore = host.logLines.size();
    Log(ALWAYS, DBG, "%s", "after shutdown");
    EXPECT_EQ(host.logLines.size(), linesBefore);
}

TEST(AppModuleTest, ShutdownGivesTheKeptPagesBack)
{
    FakeHost host;
    auto* module = new RecordingModule;
    PluginInitRecord record = RecordWithVersion(18, 0, 0);
    module->Initialize(&record, "yev-leagues");
    PluginStartCallback(module, &host.api);
    // More pages than the pool has free: at least one region is wholly taken, then wholly free.
    PagePool& pages = PagePool::Instance();
    std::vector<void*> taken(pages.FreePageCount() + PagePool::kPagesPerRegion);
    for (void*& page : taken) {
        page = pages.AcquirePage();
    }
    for (void* page : taken) {
        pages.ReleasePage(page);
    }
    // Read after the pages went back, so that a region released by ReleasePage itself is not
    // credited to the shutdown.
    const uint64_t releasedBefore = Platform::GetVirtualMemoryStats().regionsReleased;

    PluginShutdownCallback(module);

    EXPECT_GT(Platform::GetVirtualMemoryStats().regionsReleased, releasedBefore);
}

TEST(AppModuleTest, CallbacksIgnoreAMissingObject)
{
    FakeHost host;
    // A null object is answered with false at start, and the shutdown below simply returns;
    // reaching the end without a crash is the second half of the test.
    EXPECT_FALSE(PluginStartCallback(nullptr, &host.api));
    PluginShutdownCallback(nullptr);
}

}  // namespace
}  // namespace Vorn
