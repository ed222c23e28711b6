/*
 * Checks the life of the event tracing providers against a platform layer that records
 * registrations, written events and unregistrations. Constructing a provider set registers its
 * providers and, if a session already listens for it, writes one event naming the constructing
 * thread; destroying the set unregisters them. Tests therefore enable sessions before or after
 * construction on purpose, and use inner scopes to see what destruction does. Others clear single
 * entries of the function table to see which steps are skipped. The recorder is shared by the
 * process, so it is reset around every test.
 */
#include "core/etw_providers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/native_system.h"

namespace Vorn {
namespace {

using Platform::EtwWrittenEvent;
using Platform::RegHandle;

// Every test starts and ends without sessions or recorded history; registrations that are still
// live (the providers set up at load) are kept by the recorder.
class EtwProvidersTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    // Sessions are switched off first, so that anything this might leave in the recording is
    // cleared as well.
    static void Reset()
    {
        Platform::DisableAllEtwSessions();
        Platform::ClearEtwRecording();
    }

    // Returns a table by value, so a test can null one function without touching the tables of
    // others.
    static EventTracingFunctions Advapi() { return LoadEventTracingFunctions("Advapi32.dll"); }

    // Provider 1 is the one that writes the main thread event, so it is the one the sessions here
    // listen to.
    static void EnableMainThreadSession(uint8_t level, uint64_t matchAny, uint64_t matchAll)
    {
        Platform::EnableEtwSession(EtwProviders::ProviderId(1), level, matchAny, matchAll);
    }

    // Selects by handle and not by provider id, because the set registered at load uses the same
    // ids as the sets the tests build.
    static std::vector<EtwWrittenEvent> EventsOf(RegHandle handle)
    {
        std::vector<EtwWrittenEvent> events;
        for (EtwWrittenEvent& event : Platform::EtwWrittenEvents()) {
            if (event.handle == handle) {
                events.push_back(std::move(event));
            }
        }
        return events;
    }

    // Counts every entry the recorder lists, the load-time ones included, so it is only useful as
    // a before and after comparison.
    static size_t RegistrationCount() { return Platform::EtwRegistrations().size(); }
};

uint32_t KernelThreadId()
{
    return Testing::NativeThreadId();
}

TEST_F(EtwProvidersTest, FourProvidersAreRegisteredAtLoadInOrder)
{
    const EtwProviders& loaded = LoadedEtwProviders();
    std::vector<Platform::EtwRegistration> ours;
    for (const Platform::EtwRegistration& registration : Platform::EtwRegistrations()) {
        for (size_t provider = 0; provider < EtwProviders::kProviderCount; ++provider) {
            // Entries that are no longer registered are passed over. Matches are kept in the
            // recorder's order, which lets the loop below check the order by index.
            if (registration.registered && registration.provider == EtwProviders::ProviderId(provider)) {
                ours.push_back(registration);
            }
        }
    }
    // Stops the test on a wrong count, since the loop below indexes the list up to that count.
    ASSERT_EQ(ours.size(), EtwProviders::kProviderCount);
    for (size_t provider = 0; provider < EtwProviders::kProviderCount; ++provider) {
        EXPECT_TRUE(ours[provider].provider == EtwProviders::ProviderId(provider)) << provider;
        EXPECT_TRUE(loaded.IsRegistered(provider));
        EXPECT_EQ(ours[provider].handle, loaded.Handle(provider));
        // Comparing with the earlier ids covers each pair once. Equal ids would make one
        // registration match twice above.
        for (size_t other = 0; other < provider; ++other) {
            EXPECT_FALSE(EtwProviders::ProviderId(other) == EtwProviders::ProviderId(provider));
        }
    }
    EXPECT_GT(loaded.PerformanceFrequency(), 0u);
}

TEST_F(EtwProvidersTest, WithoutSessionMainThreadEventIsNotWritten)
{
    const EtwProviders providers(Advapi());
    EXPECT_FALSE(providers.IsEnabled(1));
    // Looks at this set and at the load-time set, as either could have written the event.
    EXPECT_TRUE(EventsOf(providers.Handle(1)).empty());
    EXPECT_TRUE(EventsOf(LoadedEtwProviders().Handle(1)).empty());
}

TEST_F(EtwProvidersTest, SessionEnabledBeforeRegistrationGetsOneMainThreadEvent)
{
    // The session has to exist before the providers are constructed, because the event is written
    // during construction or not at all.
    EnableMainThreadSession(0, 1, 0);
    const EtwProviders providers(Advapi());
    ASSERT_TRUE(providers.IsEventEnabled(1, 0));
    const std::vector<EtwWrittenEvent> events = EventsOf(providers.Handle(1));
    ASSERT_EQ(events.size(), 1u);
    const EtwWrittenEvent& event = events[0];
    EXPECT_TRUE(event.provider == EtwProviders::ProviderId(1));
    EXPECT_EQ(event.descriptor.id, 103);
    EXPECT_EQ(event.descriptor.version, 0);
    EXPECT_EQ(event.descriptor.channel, 0);
    EXPECT_EQ(event.descriptor.level, 0);
    EXPECT_EQ(event.descriptor.opcode, 14);
    EXPECT_EQ(event.descriptor.task, 2);
    EXPECT_EQ(event.descriptor.keyword, 1u);
    ASSERT_EQ(event.fields.size(), 2u);
    ASSERT_EQ(event.fields[0].size(), sizeof(uint32_t));
    uint32_t threadId = 0;
    // The field is a plain run of bytes, so it is copied out instead of being read through a cast
    // pointer.
    std::memcpy(&threadId, event.fields[0].data(), sizeof threadId);
    EXPECT_EQ(threadId, KernelThreadId());
    // The text has 11 characters; the length of 12 includes the terminating NUL, which is part of
    // the field.
    EXPECT_EQ(std::string(event.fields[1].begin(), event.fields[1].end()), std::string("Main thread", 12));
    for (size_t provider : {0u, 2u, 3u}) {
        EXPECT_TRUE(EventsOf(providers.Handle(provider)).empty()) << provider;
    }
}

TEST_F(EtwProvidersTest, EventCarriesTheIdOfTheThreadThatSetsUp)
{
    EnableMainThreadSession(0, 1, 0);
    uint32_t setUpThread = 0;
    RegHandle handle = 0;
    std::vector<EtwWrittenEvent> events;
    // The lambda fills the outer variables by reference. The join makes them complete before they
    // are read and keeps the references valid.
    std::thread([&] {
        setUpThread = KernelThreadId();
        const EtwProviders providers(Advapi());
        handle = providers.Handle(1);
        events = EventsOf(handle);
    }).join();
    ASSERT_EQ(events.size(), 1u);
    uint32_t threadId = 0;
    std::memcpy(&threadId, events[0].fields[0].data(), sizeof threadId);
    EXPECT_EQ(threadId, setUpThread);
    // Differs from the test's own thread, so the id is taken at construction and is not one
    // remembered from load.
    EXPECT_NE(threadId, KernelThreadId());
}

// One session setting and whether the main thread event, at level 0 with keyword 1, should pass
// it.
struct SessionCase {
    const char* name;
    uint8_t level;
    uint64_t matchAny;
    uint64_t matchAll;
    bool written;
};

TEST_F(EtwProvidersTest, SessionLevelAndKeywordsDecideTheEvent)
{
    // The event's keyword must share a bit with the any-mask and contain every bit of the
    // all-mask. In the last row 1 & 3 is 1 and passes, but 1 & 2 is 0 and not 2, so the event is
    // held back. Level 0 passes whatever level the session asks for.
    const SessionCase cases[] = {
        {"keyword 1", 0, 1, 0, true},
        {"verbose level", 5, 1, 0, true},
        {"critical level still takes level 0", 1, 1, 0, true},
        {"any keyword", 0, ~uint64_t{0}, 0, true},
        {"all-mask within keyword", 0, 1, 1, true},
        {"other keyword only", 0, 2, 0, false},
        {"all-mask beyond keyword", 0, 3, 2, false},
    };
    for (const SessionCase& test : cases) {
        // Without this the session and events of the row before would carry over.
        Reset();
        EnableMainThreadSession(test.level, test.matchAny, test.matchAll);
        const EtwProviders providers(Advapi());
        // True in every row: a session is listening to the provider even where its masks reject
        // this event.
        EXPECT_TRUE(providers.IsEnabled(1)) << test.name;
        EXPECT_EQ(providers.IsEventEnabled(1, 0), test.written) << test.name;
        EXPECT_EQ(EventsOf(providers.Handle(1)).size(), test.written ? 1u : 0u) << test.name;
    }
}

TEST_F(EtwProvidersTest, SessionEnabledAfterRegistrationWritesNothing)
{
    const EtwProviders providers(Advapi());
    EnableMainThreadSession(0, 1, 0);
    // The set was built before the session, yet its answers follow the session being switched on
    // and, further down, off. Only the event is missed, since its one moment has passed.
    EXPECT_TRUE(providers.IsEnabled(1));
    EXPECT_TRUE(providers.IsEventEnabled(1, 0));
    EXPECT_TRUE(EventsOf(providers.Handle(1)).empty());
    Platform::DisableEtwSession(EtwProviders::ProviderId(1));
    EXPECT_FALSE(providers.IsEnabled(1));
    EXPECT_FALSE(providers.IsEventEnabled(1, 0));
}

TEST_F(EtwProvidersTest, ProvidersAreUnregisteredFourthFirst)
{
    // Declared outside the scope because the handles are compared after the providers are gone.
    std::vector<RegHandle> handles;
    {
        const EtwProviders providers(Advapi());
        for (size_t provider = 0; provider < EtwProviders::kProviderCount; ++provider) {
            ASSERT_TRUE(providers.IsRegistered(provider));
            handles.push_back(providers.Handle(provider));
        }
        EXPECT_TRUE(Platform::EtwUnregistrations().empty());
    }
    // The whole list is compared, so an extra or repeated unregistration fails too, not just a
    // wrong order.
    EXPECT_EQ(Platform::EtwUnregistrations(), (std::vector<RegHandle>{handles[3], handles[2], handles[1], handles[0]}));
}

TEST_F(EtwProvidersTest, MissingLibraryRegistersNothing)
{
    const EventTracingFunctions functions = LoadEventTracingFunctions("NoSuchTracing.dll");
    EXPECT_EQ(functions.eventRegister, nullptr);
    EXPECT_EQ(functions.eventWrite, nullptr);
    EXPECT_EQ(functions.eventUnregister, nullptr);
    // With a session listening, the missing event can only come from the missing functions.
    EnableMainThreadSession(0, 1, 0);
    const size_t before = RegistrationCount();
    {
        const EtwProviders providers(functions);
        for (size_t provider = 0; provider < EtwProviders::kProviderCount; ++provider) {
            EXPECT_FALSE(providers.IsRegistered(provider));
        }
    }
    // Checked after the scope, so both construction and destruction are shown to leave the
    // recorder untouched.
    EXPECT_EQ(RegistrationCount(), before);
    EXPECT_TRUE(Platform::EtwWrittenEvents().empty());
    EXPECT_TRUE(Platform::EtwUnregistrations().empty());
}

TEST_F(EtwProvidersTest, MissingEventRegisterLeavesProvidersUnregistered)
{
    EventTracingFunctions functions = Advapi();
    // The other two functions stay usable: with nothing registered, neither a write nor an
    // unregistration may be attempted through them.
    functions.eventRegister = nullptr;
    EnableMainThreadSession(0, 1, 0);
    const size_t before = RegistrationCount();
    {
        const EtwProviders providers(functions);
        EXPECT_FALSE(providers.IsRegistered(1));
    }
    EXPECT_EQ(RegistrationCount(), before);
    EXPECT_TRUE(Platform::EtwWrittenEvents().empty());
    EXPECT_TRUE(Platform::EtwUnregistrations().empty());
}

TEST_F(EtwProvidersTest, MissingEventWriteSkipsTheEventOnly)
{
    EventTracingFunctions functions = Advapi();
    functions.eventWrite = nullptr;
    EnableMainThreadSession(0, 1, 0);
    {
        const EtwProviders providers(functions);
        EXPECT_TRUE(providers.IsRegistered(1));
        // The event would have been accepted, so its absence below is due to the null write
        // function alone.
        EXPECT_TRUE(providers.IsEventEnabled(1, 0));
    }
    EXPECT_TRUE(Platform::EtwWrittenEvents().empty());
    // Destruction still unregisters all the providers; it does not depend on the write function.
    EXPECT_EQ(Platform::EtwUnregistrations().size(), EtwProviders::kProviderCount);
}

TEST_F(EtwProvidersTest, MissingEventUnregisterSkipsUnregistration)
{
    EventTracingFunctions functions = Advapi();
    functions.eventUnregister = nullptr;
    std::vector<RegHandle> handles;
    {
        const EtwProviders providers(functions);
        for (size_t provider = 0; provider < EtwProviders::kProviderCount; ++provider) {
            handles.push_back(providers.Handle(provider));
        }
    }
    EXPECT_TRUE(Platform::EtwUnregistrations().empty());
    size_t stillRegistered = 0;
    for (const Platform::EtwRegistration& registration : Platform::EtwRegistrations()) {
        for (const RegHandle handle : handles) {
            // The condition applies to the whole && expression, so 1 is added only for an entry
            // that is both live and one of these handles.
            stillRegistered += registration.registered && registration.handle == handle ? 1 : 0;
        }
    }
    EXPECT_EQ(stillRegistered, EtwProviders::kProviderCount);
    for (const RegHandle handle : handles) {
        // A reset keeps live registrations. Left in place, these four would join the four from
        // load, and the test of the load-time order would find eight.
        Platform::EventUnregister(handle);  // leave the recorder as other tests expect it
    }
}

}  // namespace
}  // namespace Vorn
