// One plugin's life in the host: the init record both ways, Start with its HostApi, the memory
// counters, Shutdown, and the strict refusals around it.
#include "host/plugin_session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/host_value.h"
#include "host/plugin_host.h"

namespace TavHost {
namespace {

// A plugin made of plain functions and one global state: what the load function saw and what
// Start and Shutdown do with the host.
struct FakeState {
    // FakeLoad gives the host the addresses of callbacks and registration, so this state has to
    // stay in place for as long as the session may read them.
    Vorn::PluginCallbacks callbacks{};
    Vorn::HostRegistrationRecord registration{};
    // Its value is never used. Its address is the plugin pointer that the load function returns
    // and that Start and Shutdown expect to get back.
    int object = 0;
    uint32_t seenMajor = 0, seenMinor = 0, seenPatch = 0;
    Vorn::HostApi* api = nullptr;
    bool startAnswer = true;
    int shutdowns = 0;
    int events = 0;
    bool unsubscribeAtShutdown = true;
    std::function<void()> duringStart;
    std::function<void()> duringShutdown;
};
// FakeLoad and FakeEvent get no pointer to the fake's state, so the callbacks reach it through
// this global. It is set for the lifetime of one fixture, which means two fixtures must not be
// alive at once.
FakeState* g_fake = nullptr;

void FakeEvent(const Vorn::HostEvent*)
{
    ++g_fake->events;
}
void FakeJob(void*) {}

// Makes two subscriptions, with flags 1 and 0, and writes one log line before duringStart runs.
// Tests count on exactly these numbers, so a further call here changes their expectations.
bool FakeStart(void* plugin, Vorn::HostApi* api)
{
    EXPECT_EQ(plugin, &g_fake->object);
    // Kept so that FakeShutdown, and tests that call the host from outside a callback, can get at
    // the function table later.
    g_fake->api = api;
    const Vorn::HostFunctionTable* table = api->functions;
    table->Subscribe(table, "OnServiceProxyUuidEvent", api->pluginHandle, &FakeEvent, plugin, 1);
    table->Subscribe(table, "OnJsonApiEvent_yev-login_v1_session", api->pluginHandle, &FakeEvent, plugin, 0);
    table->Log(table, 3, "started");
    if (g_fake->duringStart) g_fake->duringStart();
    return g_fake->startAnswer;
}

void FakeShutdown(void* plugin)
{
    EXPECT_EQ(plugin, &g_fake->object);
    ++g_fake->shutdowns;
    // The api is still null if Start never ran, and then there is nothing to unsubscribe.
    const Vorn::HostFunctionTable* table = g_fake->api != nullptr ? g_fake->api->functions : nullptr;
    if (table != nullptr && g_fake->unsubscribeAtShutdown) {
        table->Unsubscribe(table, "OnServiceProxyUuidEvent", g_fake->api->pluginHandle);
        table->Unsubscribe(table, "OnJsonApiEvent_yev-login_v1_session", g_fake->api->pluginHandle);
    }
    if (g_fake->duringShutdown) g_fake->duringShutdown();
}

// Fills three fields and leaves the others alone, so whatever a test finds in the rest was put
// there by the session.
void FakeCounters(void*, Vorn::MemoryStatisticsRecord* record)
{
    record->allocations = 5;
    record->bytesAllocated = 500;
    record->frees = 2;
}

// The version fields carry data both ways: the core version is read first and then overwritten
// with the plugin's own. With 18.2.7 passed in, the seen fields hold 18, 2 and 7 while the record
// ends up as 18.0.0. Swapping the two steps would lose the core version.
void* FakeLoad(Vorn::PluginInitRecord* record)
{
    g_fake->seenMajor = record->major;
    g_fake->seenMinor = record->minor;
    g_fake->seenPatch = record->patch;
    record->major = 18;
    record->minor = 0;
    record->patch = 0;
    record->callbacks = &g_fake->callbacks;
    record->plugin = &g_fake->object;
    record->shortName = "yev-leagues";
    record->registration = &g_fake->registration;
    return &g_fake->object;
}

void* LoadReturningNothing(Vorn::PluginInitRecord*)
{
    return nullptr;
}

// The record is filled in correctly and only the returned address differs from record->plugin, so
// a refusal can come from nothing but that mismatch.
void* LoadReturningAnotherObject(Vorn::PluginInitRecord* record)
{
    FakeLoad(record);
    return &g_fake->shutdowns;
}

// Members are built in the order fake, host, session, because session takes a reference to host
// and its load function works on fake.
class PluginSessionTest : public ::testing::Test {
protected:
    PluginSessionTest()
    {
        fake.callbacks.Start = &FakeStart;
        fake.callbacks.Shutdown = &FakeShutdown;
        fake.callbacks.GetMemoryCounters = &FakeCounters;
        fake.registration.functionCount.Set(8);
        fake.registration.typeCount.Set(40);
        fake.registration.eventCount.Set(5);
        g_fake = &fake;
    }
    // This body runs before session, host and fake are destroyed, so a callback that uses g_fake
    // must not be called from their destructors.
    ~PluginSessionTest() override { g_fake = nullptr; }

    // The ASSERT macros need a function that returns void, so success is checked here instead of
    // being returned. A failed assertion ends this helper but not the test that called it.
    void LoadAndStart()
    {
        std::string error;
        ASSERT_TRUE(session.Load(CoreVersion{18, 2, 7}, &error)) << error;
        // Starts as false so that true can only have been written by Start.
        bool answer = false;
        ASSERT_TRUE(session.Start(&answer));
        ASSERT_TRUE(answer);
    }

    FakeState fake;
    PluginHost host;
    // The last argument is the name by which the host's error messages refer to the plugin.
    PluginSession session{host, &FakeLoad, "tav-be-yev-leagues.so"};
};

TEST_F(PluginSessionTest, LoadPassesTheCoreVersionAndReadsTheRecordBack)
{
    std::string error;
    ASSERT_TRUE(session.Load(CoreVersion{18, 2, 7}, &error)) << error;
    EXPECT_EQ(fake.seenMajor, 18u);
    EXPECT_EQ(fake.seenMinor, 2u);
    EXPECT_EQ(fake.seenPatch, 7u);
    // This is the version FakeLoad wrote into the record, not the 18.2.7 that was passed in.
    EXPECT_EQ(FormatCoreVersion(session.WrittenVersion()), "18.0.0");
    EXPECT_EQ(session.ShortName(), "yev-leagues");
    EXPECT_EQ(session.Record().plugin, &fake.object);
    const RegistrationCounts counts = session.Counts();
    EXPECT_EQ(counts.functions, 8u);
    EXPECT_EQ(counts.types, 40u);
    EXPECT_EQ(counts.events, 5u);
}

// A refused Load leaves the session unloaded: besides the error text, each case checks that Start
// is then refused as well.
TEST_F(PluginSessionTest, LoadRejectsAPluginThatAnswersBadly)
{
    struct Case {
        Vorn::PluginLoadFunction load;
        const char* message;
    };
    const Case cases[] = {
        {&LoadReturningNothing, "returned no plugin object"},
        {&LoadReturningAnotherObject, "another object"},
    };
    for (const Case& c : cases) {
        PluginSession bad(host, c.load, "bad");
        std::string error;
        EXPECT_FALSE(bad.Load(CoreVersion{}, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        bool answer = true;
        EXPECT_FALSE(bad.Start(&answer));
    }
}

TEST_F(PluginSessionTest, StartHandsOverAHostApiWithThePluginsHandle)
{
    LoadAndStart();
    ASSERT_NE(fake.api, nullptr);
    EXPECT_EQ(fake.api->pluginHandle, session.Handle());
    EXPECT_EQ(fake.api, host.Api(session.Handle()));
    ASSERT_EQ(host.Subscribes().size(), 2u);
    EXPECT_EQ(host.Subscribes()[0].flag, 1u);
    EXPECT_EQ(host.Subscribes()[1].flag, 0u);
    ASSERT_EQ(host.LogLines().size(), 1u);
    EXPECT_EQ(host.LogLines()[0].text, "started");
    EXPECT_TRUE(host.Errors().empty());
}

// Two results are kept apart. Start's return value says that the call into the plugin was made,
// and the out parameter carries what the plugin answered, so a plugin that answers false still
// gives a true return.
TEST_F(PluginSessionTest, StartReportsThePluginsAnswer)
{
    fake.startAnswer = false;
    std::string error;
    ASSERT_TRUE(session.Load(CoreVersion{}, &error));
    // Preset to the opposite of the expected answer, so an untouched variable fails the test.
    bool answer = true;
    EXPECT_TRUE(session.Start(&answer));
    EXPECT_FALSE(answer);
}

TEST_F(PluginSessionTest, ReadsTheMemoryCountersIntoTheStatisticsRecord)
{
    LoadAndStart();
    Vorn::MemoryStatisticsRecord record;
    // Filling the record with 0xff shows that the session zeroes it: FakeCounters never writes
    // peakBytesInUse or reserved1, yet both must read 0 afterwards.
    std::memset(&record, 0xff, sizeof record);
    ASSERT_TRUE(session.ReadMemoryCounters(&record));
    EXPECT_EQ(record.allocations, 5u);
    EXPECT_EQ(record.bytesAllocated, 500u);
    EXPECT_EQ(record.frees, 2u);
    EXPECT_EQ(record.peakBytesInUse, 0u);
    EXPECT_EQ(record.reserved1, 0u);
}

TEST_F(PluginSessionTest, ShutdownDropsWhatThePluginLeftAndForgetsItsRecord)
{
    // The plugin cleans up nothing, so both of its subscriptions and the job below are left for
    // the host to drop.
    fake.unsubscribeAtShutdown = false;
    LoadAndStart();
    const Vorn::HostFunctionTable* table = fake.api->functions;
    table->ScheduleJob(table, "never", &FakeJob, nullptr, 60, 0);
    EXPECT_TRUE(session.Shutdown());
    EXPECT_EQ(fake.shutdowns, 1);
    // The session still reports the two subscriptions after the host has let go of them, so the
    // list doesn't depend on the host's live table.
    EXPECT_EQ(session.LeftoverSubscriptions().size(), 2u);
    EXPECT_EQ(host.SubscriptionCount(), 0u);
    EXPECT_EQ(host.PendingJobCount(), 0u);
    EXPECT_EQ(session.Registration(), nullptr);
    EXPECT_EQ(session.ShortName(), "");
    // The job would have run here had it been kept.
    EXPECT_TRUE(host.Advance(120));
    EXPECT_TRUE(host.JobRuns().empty());
}

TEST_F(PluginSessionTest, EventsQueuedBeforeShutdownAreNotDeliveredAfterIt)
{
    LoadAndStart();
    host.PostEvent("OnServiceProxyUuidEvent", HostValue());
    host.RunUntilIdle();
    // The first event proves that delivery works, which gives meaning to the unchanged count after
    // Shutdown.
    EXPECT_EQ(fake.events, 1);

    // Queued while the subscription still exists but not yet delivered. With unsubscribing
    // switched off, it is the session's Shutdown that must keep this event from reaching the
    // plugin.
    host.PostEvent("OnServiceProxyUuidEvent", HostValue());
    fake.unsubscribeAtShutdown = false;
    EXPECT_TRUE(session.Shutdown());
    host.RunUntilIdle();
    EXPECT_EQ(fake.events, 1);
    EXPECT_TRUE(host.Errors().empty());
}

TEST_F(PluginSessionTest, CallsIntoThePluginAfterShutdownAreRefused)
{
    LoadAndStart();
    ASSERT_TRUE(session.Shutdown());
    Vorn::MemoryStatisticsRecord record{};
    bool answer = false;
    EXPECT_FALSE(session.ReadMemoryCounters(&record));
    EXPECT_FALSE(session.Start(&answer));
    EXPECT_FALSE(session.Shutdown());
    // The second Shutdown was refused before it reached the plugin. Each of the three refused
    // calls leaves one entry in the host's errors.
    EXPECT_EQ(fake.shutdowns, 1);
    ASSERT_EQ(host.Errors().size(), 3u);
    EXPECT_NE(host.Errors()[0].find("after its Shutdown"), std::string::npos);
}

TEST_F(PluginSessionTest, HostFunctionsCalledAfterShutdownAreRefused)
{
    LoadAndStart();
    // Table and handle are taken before Shutdown, as a plugin that held on to them would do. The
    // table must still be callable afterwards, because the refusal happens inside its functions.
    const Vorn::HostFunctionTable* table = fake.api->functions;
    const uint32_t handle = fake.api->pluginHandle;
    ASSERT_TRUE(session.Shutdown());

    table->Subscribe(table, "OnLate", handle, &FakeEvent, nullptr, 0);
    table->Log(table, 3, "late");
    table->Yield(table);
    EXPECT_EQ(host.SubscriptionCount(), 0u);
    // The one line is "started" from FakeStart, so "late" was not recorded.
    EXPECT_EQ(host.LogLines().size(), 1u);
    ASSERT_EQ(host.Errors().size(), 3u);
    EXPECT_EQ(host.Errors()[0], "Subscribe called by plugin 'tav-be-yev-leagues.so' after its Shutdown");
}

TEST_F(PluginSessionTest, ShutdownIsRefusedWhileAPluginCallbackRuns)
{
    bool refused = false;
    // The hook runs inside FakeStart, so Shutdown is attempted while a plugin callback is on the
    // stack. The refusal must not disturb Start, since LoadAndStart still expects it to succeed.
    fake.duringStart = [&] { refused = !session.Shutdown(); };
    LoadAndStart();
    EXPECT_TRUE(refused);
    EXPECT_EQ(fake.shutdowns, 0);
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_EQ(host.Errors()[0], "Shutdown refused: a plugin callback is still running");
    // Once Start has returned, the same call goes through, so the earlier refusal left the session
    // usable.
    EXPECT_TRUE(session.Shutdown());
}

// FakeShutdown removes both subscriptions through the host table while Shutdown is still in
// progress. The plugin therefore counts as shut down only after its callback returns; refusing
// sooner would leave two subscriptions behind and add errors.
TEST_F(PluginSessionTest, HostFunctionsDuringShutdownAreStillServed)
{
    LoadAndStart();
    EXPECT_TRUE(session.Shutdown());
    EXPECT_EQ(host.Unsubscribes().size(), 2u);
    EXPECT_TRUE(host.Unsubscribes()[0].found);
    EXPECT_TRUE(session.LeftoverSubscriptions().empty());
    EXPECT_TRUE(host.Errors().empty());
}

TEST_F(PluginSessionTest, SecondLoadIsRefused)
{
    std::string error;
    ASSERT_TRUE(session.Load(CoreVersion{}, &error));
    EXPECT_FALSE(session.Load(CoreVersion{}, &error));
    EXPECT_EQ(host.Errors().size(), 1u);
}

// Uses TEST without the fixture because abortOnViolation has to be given when the host is
// constructed. EXPECT_DEATH runs the call in a child process and matches its error output, so the
// test process survives. Load is never called, which is itself the violation.
TEST(PluginSessionDeathTest, ViolationsEndTheProcessWhenAskedTo)
{
    HostOptions options;
    options.abortOnViolation = true;
    PluginHost host(options);
    PluginSession session(host, &LoadReturningNothing, "strict");
    EXPECT_DEATH(session.Shutdown(), "Shutdown before the plugin was loaded");
}

// Each part must fit in 32 bits: 4294967295 is the largest accepted value and 4294967296 is
// refused instead of wrapping to 0. Missing, empty, signed and extra parts are refused too.
TEST(CoreVersionTest, ParsesThreeNumbersOnly)
{
    struct Case {
        const char* text;
        bool ok;
        const char* formatted;
    };
    const Case cases[] = {
        {"18.0.0", true, "18.0.0"},
        {"18.4.12", true, "18.4.12"},
        {"4294967295.0.1", true, "4294967295.0.1"},
        {"4294967296.0.0", false, ""},
        {"18.0", false, ""},
        {"18.0.0.1", false, ""},
        {"18..0", false, ""},
        {"a.b.c", false, ""},
        {"18.0.-1", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        CoreVersion version;
        EXPECT_EQ(ParseCoreVersion(c.text, &version), c.ok) << c.text;
        // The version is compared only after a successful parse; nothing is expected of it after a
        // refusal.
        if (c.ok) {
            EXPECT_EQ(FormatCoreVersion(version), c.formatted);
        }
    }
}

}  // namespace
}  // namespace TavHost
