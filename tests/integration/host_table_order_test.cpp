// The real plugin driven through tables laid out here byte by byte, entry k at k pointers: the
// plugin's callbacks are found and the host's functions answered by position alone, not through
// the table structs of the records header that the simulated host shares with the plugin.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/plugin_library.h"
#include "host/resource_store.h"
#include "support/module_in_host.h"

namespace {

using testing::Contains;
using testing::IsSupersetOf;
using testing::Not;

constexpr size_t kPointer = sizeof(void*);
constexpr uint32_t kHandle = 5;
constexpr size_t kHostEntries = 10;

std::vector<std::string> calls;
// What the plugin handed over, so the test can call it back as the host would.
std::map<std::string, std::pair<Vorn::HostEventFunction, void*>> subscriptions;
std::vector<std::pair<Vorn::HostJobFunction, void*>> jobs;

template <class Function>
void PutAt(unsigned char* bytes, size_t offset, Function value)
{
    std::memcpy(bytes + offset, &value, sizeof value);
}

template <class Value>
Value GetAt(const unsigned char* bytes, size_t offset)
{
    Value value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// One recording function per entry of the host table, each with the arguments of its entry.
void Request(const void*, void*, const void*)
{
    calls.push_back("Request");
}
void Function1(const void*, uint32_t, uint32_t)
{
    calls.push_back("Function1");
}
void SendEvent(const void*, const void* event)
{
    calls.push_back(std::string("SendEvent ") + GetAt<const char*>(static_cast<const unsigned char*>(event), 0));
}
void Subscribe(const void*, const char* name, uint32_t handle, Vorn::HostEventFunction callback, void* context,
               uint32_t flag)
{
    subscriptions[name] = {callback, context};
    calls.push_back(std::string("Subscribe ") + name + " " + std::to_string(handle) + " " + std::to_string(flag));
}
void Unsubscribe(const void*, const char* name, uint32_t handle)
{
    calls.push_back(std::string("Unsubscribe ") + name + " " + std::to_string(handle));
}
void ScheduleJob(const void*, const char* name, Vorn::HostJobFunction callback, void* context, double, uint32_t)
{
    jobs.emplace_back(callback, context);
    calls.push_back(std::string("ScheduleJob ") + name);
}
void Yield(const void*)
{
    calls.push_back("Yield");
}
void BeginWait(const void*, const char* label, uint32_t)
{
    calls.push_back(std::string("BeginWait ") + label);
}
void EndWait(const void*)
{
    calls.push_back("EndWait");
}
void Log(const void*, int32_t level, const char* message)
{
    calls.push_back("Log " + std::to_string(level) + " " + message);
}

std::vector<std::string> CallsStartingWith(const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        if (call.compare(0, prefix.size(), prefix) == 0) {
            found.push_back(call.substr(prefix.size()));
        }
    }
    return found;
}

constexpr char kLoginEvent[] = "OnJsonApiEvent_yev-login_v1_session";
constexpr char kMessageEvent[] = "OnLcdsEvent_com_vornworks_platform_messaging_persistence_SimpleDialogMessage";

// The login session's change to signed in, as the host delivers it to the plugin's subscription:
// server messages are kept only for the signed-in account.
void SignIn()
{
    const TavHost::HostValue value = TavHost::ResourceEventValue(
        "/yev-login/v1/session", TavHost::ResourceChange::Update,
        Vorn::Testing::HostJson(R"({"state":"SUCCEEDED","summonerId":21,"accountId":2100})"));
    const auto subscription = subscriptions.find(kLoginEvent);
    ASSERT_NE(subscription, subscriptions.end());
    const Vorn::HostEvent event{kLoginEvent, value.Native(), 0, subscription->second.second};
    subscription->second.first(&event);
}

// A server message as the host delivers it to the plugin's subscription, then the job the plugin
// schedules for it run at once.
void DeliverServerMessage(const std::string& reason)
{
    const TavHost::HostValue value = TavHost::LcdsEventValue(
        "com.vornworks.platform.messaging.persistence.SimpleDialogMessage",
        Vorn::Testing::HostJson(R"({"accountId":2100,"msgId":"m-1","type":"leagues","params":["{\"notifyReason\":\")" +
                                reason + R"(\"}"]})"),
        "", "");
    const auto subscription = subscriptions.find(kMessageEvent);
    ASSERT_NE(subscription, subscriptions.end());
    const Vorn::HostEvent event{kMessageEvent, value.Native(), 0, subscription->second.second};
    const size_t before = jobs.size();
    subscription->second.first(&event);
    ASSERT_EQ(jobs.size(), before + 1);
    jobs.back().first(jobs.back().second);
}

TEST(HostTableOrderTest, ThePluginCallsEachHostEntryByItsPositionAndAnswersAtItsOwn)
{
    std::string error;
    Vorn::PluginLoadFunction load = nullptr;
    const std::unique_ptr<TavHost::PluginLibrary> library =
        TavHost::PluginLibrary::OpenWithLoad(YEV_PLUGIN_PATH, &load, &error);
    ASSERT_NE(library, nullptr) << error;

    // The init record: three 32-bit version words, then four pointers from the first
    // pointer-aligned offset.
    const size_t words = (12 + kPointer - 1) / kPointer * kPointer;
    alignas(void*) unsigned char record[64] = {};
    const uint32_t version[3] = {18, 0, 0};
    std::memcpy(record, version, sizeof version);
    void* const plugin = load(reinterpret_cast<Vorn::PluginInitRecord*>(record));
    ASSERT_NE(plugin, nullptr);
    ASSERT_EQ(GetAt<void*>(record, words + 1 * kPointer), plugin);
    EXPECT_STREQ(GetAt<const char*>(record, words + 2 * kPointer), "yev-leagues");
    const auto* callbacks = GetAt<const unsigned char*>(record, words + 0 * kPointer);
    ASSERT_NE(callbacks, nullptr);

    alignas(void*) unsigned char table[kHostEntries * kPointer] = {};
    PutAt(table, 0 * kPointer, &Request);
    PutAt(table, 1 * kPointer, &Function1);
    PutAt(table, 2 * kPointer, &SendEvent);
    PutAt(table, 3 * kPointer, &Subscribe);
    PutAt(table, 4 * kPointer, &Unsubscribe);
    PutAt(table, 5 * kPointer, &ScheduleJob);
    PutAt(table, 6 * kPointer, &Yield);
    PutAt(table, 7 * kPointer, &BeginWait);
    PutAt(table, 8 * kPointer, &EndWait);
    PutAt(table, 9 * kPointer, &Log);
    // The host's record for the plugin: the table, then the plugin's handle one pointer on.
    alignas(void*) unsigned char api[2 * kPointer] = {};
    PutAt(api, 0, static_cast<void*>(table));
    PutAt(api, kPointer, kHandle);

    using StartFunction = bool (*)(void*, void*);
    using ShutdownFunction = void (*)(void*);
    using CountersFunction = void (*)(void*, void*);
    const auto start = GetAt<StartFunction>(callbacks, 0 * kPointer);
    const auto shutdown = GetAt<ShutdownFunction>(callbacks, 1 * kPointer);
    const auto counters = GetAt<CountersFunction>(callbacks, 2 * kPointer);

    ASSERT_TRUE(start(plugin, api));
    // Start reads the six resources and subscribes the service-proxy events, one resource event
    // each and the server messages, with the host's handle; it unsubscribes nothing.
    EXPECT_EQ(CallsStartingWith("Request").size(), 6u);
    const std::vector<std::string> subscribed = CallsStartingWith("Subscribe ");
    EXPECT_THAT(subscribed, IsSupersetOf({"OnServiceProxyUuidEvent 5 1", "OnServiceProxyMethodEvent 5 1",
                                          "OnServiceProxyAsyncEvent 5 1", "OnJsonApiEvent_yev-login_v1_session 5 0"}));
    EXPECT_EQ(subscribed.size(), 10u);
    EXPECT_TRUE(CallsStartingWith("Unsubscribe ").empty());
    EXPECT_THAT(calls, Not(Contains("Function1")));

    // A server message arrives as an event and is handled in a job; without the league service a
    // league change is only logged, another message is published.
    ASSERT_NO_FATAL_FAILURE(SignIn());
    calls.clear();
    ASSERT_NO_FATAL_FAILURE(DeliverServerMessage("LEAGUE_PROMOTED"));
    EXPECT_EQ(CallsStartingWith("ScheduleJob ").size(), 1u);
    EXPECT_THAT(calls, Contains("Log 1 HandleLeaguesMessage called while League service is not available."));
    calls.clear();
    ASSERT_NO_FATAL_FAILURE(DeliverServerMessage("SEASON_REWARD"));
    EXPECT_THAT(CallsStartingWith("SendEvent "),
                testing::UnorderedElementsAre("OnJsonApiEvent_yev-leagues_v2_notifications", "OnJsonApiEvent"));

    // The statistics record: six 64-bit counters, then two zero words.
    alignas(8) unsigned char statistics[56];
    std::memset(statistics, 0xEE, sizeof statistics);
    counters(plugin, statistics);
    EXPECT_GT(GetAt<uint64_t>(statistics, 24), 0u) << "allocations";
    EXPECT_GE(GetAt<uint64_t>(statistics, 16), GetAt<uint64_t>(statistics, 32)) << "allocated against freed";
    EXPECT_GE(GetAt<uint64_t>(statistics, 24), GetAt<uint64_t>(statistics, 40)) << "allocations against frees";
    EXPECT_EQ(GetAt<uint32_t>(statistics, 48), 0u);
    EXPECT_EQ(GetAt<uint32_t>(statistics, 52), 0u);

    // Shutdown withdraws every subscription, by name and handle, and subscribes nothing.
    calls.clear();
    shutdown(plugin);
    std::vector<std::string> withdrawn = CallsStartingWith("Unsubscribe ");
    std::vector<std::string> expected;
    for (const std::string& subscription : subscribed) {
        expected.push_back(subscription.substr(0, subscription.rfind(' ')));
    }
    EXPECT_THAT(withdrawn, testing::UnorderedElementsAreArray(expected));
    EXPECT_TRUE(CallsStartingWith("Subscribe ").empty());
}

}  // namespace
