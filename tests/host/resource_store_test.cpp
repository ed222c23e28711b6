// Resources the simulated plugins serve: what a GET answers, the events a change sends (names,
// payloads, delivery in the next round) and the server messages pushed to subscribers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_plugin.h"
#include "host/host_value.h"
#include "host/plugin_host.h"
#include "host/resource_store.h"

namespace TavHost {
namespace {

using Testing::EventLog;
using Testing::FakePlugin;
using Testing::RecordEvent;

constexpr uint32_t kGet = 2;
constexpr uint32_t kPut = 7;

// Holds copies of what the reply contained, so a test can look at them after the reply has been
// released.
struct GetResult {
    std::string valueJson;
    std::string error;
    uint32_t status = 0;
};

class ResourceStoreTest : public ::testing::Test {
protected:
    // Sends one request through the plugin and turns the reply into plain strings. Both records
    // are zeroed first, so a field that nobody fills in reads as null or 0.
    GetResult Send(uint32_t method, const char* url)
    {
        Vorn::HostRequest request;
        std::memset(&request, 0, sizeof request);
        request.method.Set(method);
        request.url.Set(url);
        Vorn::HostReply reply;
        std::memset(&reply, 0, sizeof reply);
        plugin.Request(&reply, &request);
        GetResult result;
        // The error pointer is null when there was no error, and a std::string must not be built
        // from null.
        const char* error = reply.result.error.Get();
        result.error = error != nullptr ? error : "";
        result.valueJson = NativeToJson(reply.result.value);
        result.status = reply.status.Get();
        // Release comes last, after error, value and status have been copied, because pointers in
        // the reply need not stay valid beyond it. A reply without a release function needs no
        // such step.
        if (const Vorn::HostReplyRelease release = reply.release.Get()) release(&reply);
        return result;
    }
    GetResult Get(const char* url) { return Send(kGet, url); }

    // The plugin is constructed from host, so host has to be declared before it.
    PluginHost host;
    FakePlugin plugin{host};
    EventLog log{"plugin", {}, nullptr};
};

TEST_F(ResourceStoreTest, GetAnswersTheValueSetAndItsLaterReplacement)
{
    host.SetResource("/yev-login/v1/session", HostValue::Structure({{"summonerId", HostValue::Unsigned(100)}}));
    GetResult first = Get("/yev-login/v1/session");
    EXPECT_EQ(first.error, "");
    EXPECT_EQ(first.valueJson, R"({"summonerId":100})");

    // The new value is a string where a structure was before: setting replaces the whole value and
    // doesn't merge.
    host.SetResource("/yev-login/v1/session", HostValue::String("again"));
    EXPECT_EQ(Get("/yev-login/v1/session").valueJson, "\"again\"");
    // The query is not part of the resource's path.
    EXPECT_EQ(Get("/yev-login/v1/session?x=1").valueJson, "\"again\"");
    EXPECT_TRUE(host.Errors().empty());
}

// A path that never existed and one that was deleted give the same status.
TEST_F(ResourceStoreTest, GetOfAnAbsentOrDeletedResourceAnswers404)
{
    const GetResult never = Get("/yev-summoner/v1/summoners/21");
    EXPECT_EQ(never.status, 404u);
    EXPECT_FALSE(never.error.empty());

    host.SetResource("/yev-summoner/v1/summoners/21", HostValue::Unsigned(21));
    ASSERT_TRUE(host.DeleteResource("/yev-summoner/v1/summoners/21"));
    const GetResult deleted = Get("/yev-summoner/v1/summoners/21");
    EXPECT_EQ(deleted.status, 404u);
    EXPECT_EQ(deleted.error, "Resource not found: /yev-summoner/v1/summoners/21");
    // The reply's value is empty here, which NativeToJson writes as "null".
    EXPECT_EQ(deleted.valueJson, "null");
}

// A deleted path is not treated like one that was never set. Here GET on summoner 21 gives 404
// although the prefix route matches it, while summoner 22, which never had a resource, falls
// through to the route.
TEST_F(ResourceStoreTest, DeletedResourceIsNotAnsweredByAWiderRoute)
{
    host.AddRoute(0, "/yev-summoner/", RouteMatch::Prefix,
                  [](const HostCall&) { return HostAnswer::Value(HostValue::String("route")); });
    host.SetResource("/yev-summoner/v1/summoners/21", HostValue::Unsigned(21));
    EXPECT_EQ(Get("/yev-summoner/v1/summoners/21").valueJson, "21");
    host.DeleteResource("/yev-summoner/v1/summoners/21");
    EXPECT_EQ(Get("/yev-summoner/v1/summoners/21").status, 404u);
    // Other paths and other methods still reach the route.
    EXPECT_EQ(Get("/yev-summoner/v1/summoners/22").valueJson, "\"route\"");
    EXPECT_EQ(Send(kPut, "/yev-summoner/v1/summoners/21").valueJson, "\"route\"");
}

TEST_F(ResourceStoreTest, ChangesSendCreateUpdateDeleteInTheNextRound)
{
    const std::string path = "/yev-gameflow/v1/session";
    plugin.Subscribe("OnJsonApiEvent_yev-gameflow_v1_session", &RecordEvent, &log);

    host.SetResource(path, HostValue::Structure({{"phase", HostValue::String("Lobby")}}));
    // Setting a resource only queues its event; the callback runs in the round below, not inside
    // SetResource.
    EXPECT_TRUE(log.events.empty());
    ASSERT_TRUE(host.RunRound());
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].name, "OnJsonApiEvent_yev-gameflow_v1_session");
    EXPECT_EQ(log.events[0].valueJson,
              R"({"uri":"/yev-gameflow/v1/session","eventType":"Create","data":{"phase":"Lobby"}})");
    EXPECT_EQ(log.events[0].flags, 0u);

    host.SetResource(path, HostValue::Structure({{"phase", HostValue::String("ChampSelect")}}));
    // Both changes are made before the next round. They are queued separately and delivered in
    // order by that one round, so the delete doesn't swallow the update before it.
    host.DeleteResource(path);
    EXPECT_EQ(log.events.size(), 1u);
    host.RunRound();
    ASSERT_EQ(log.events.size(), 3u);
    EXPECT_EQ(log.events[1].valueJson,
              R"({"uri":"/yev-gameflow/v1/session","eventType":"Update","data":{"phase":"ChampSelect"}})");
    EXPECT_EQ(log.events[2].valueJson, R"({"uri":"/yev-gameflow/v1/session","eventType":"Delete","data":null})");

    // Set again after the delete: the path held nothing, so it is a Create.
    host.SetResource(path, HostValue::Bool(true));
    host.RunRound();
    ASSERT_EQ(log.events.size(), 4u);
    EXPECT_EQ(log.events[3].valueJson, R"({"uri":"/yev-gameflow/v1/session","eventType":"Create","data":true})");
    EXPECT_TRUE(host.Errors().empty());
}

// Each event keeps its own copy of the value. By the time the round runs the resource holds 2, yet
// the first event must still say 1.
TEST_F(ResourceStoreTest, EventCarriesTheValueAsItWasWhenSet)
{
    const std::string path = "/yev-login/v1/session";
    plugin.Subscribe("OnJsonApiEvent_yev-login_v1_session", &RecordEvent, &log);
    host.SetResource(path, HostValue::Unsigned(1));
    host.SetResource(path, HostValue::Unsigned(2));
    host.RunRound();
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].valueJson, R"({"uri":"/yev-login/v1/session","eventType":"Create","data":1})");
    EXPECT_EQ(log.events[1].valueJson, R"({"uri":"/yev-login/v1/session","eventType":"Update","data":2})");
}

// Seeding stores a value without queuing anything, but the path then counts as filled. That is why
// the first SetResource after it is an Update and not a Create.
TEST_F(ResourceStoreTest, SeededResourceIsServedWithoutAnEventAndLaterChangesAreUpdates)
{
    plugin.Subscribe("OnJsonApiEvent_yev-login_v1_session", &RecordEvent, &log);
    host.SeedResource("/yev-login/v1/session", HostValue::Unsigned(1));
    EXPECT_FALSE(host.HasPendingWork());
    EXPECT_EQ(Get("/yev-login/v1/session").valueJson, "1");
    host.SetResource("/yev-login/v1/session", HostValue::Unsigned(2));
    host.RunUntilIdle();
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].valueJson, R"({"uri":"/yev-login/v1/session","eventType":"Update","data":2})");
}

// DeleteResource returns whether there was something to delete. Of the three deletes only the
// middle one finds a value, so the log holds one Create and one Delete.
TEST_F(ResourceStoreTest, DeletingWhatIsAbsentSendsNothing)
{
    plugin.Subscribe("OnJsonApiEvent_yev-login_v1_session", &RecordEvent, &log);
    EXPECT_FALSE(host.DeleteResource("/yev-login/v1/session"));
    host.SetResource("/yev-login/v1/session", HostValue::Unsigned(1));
    EXPECT_TRUE(host.DeleteResource("/yev-login/v1/session"));
    EXPECT_FALSE(host.DeleteResource("/yev-login/v1/session"));
    host.RunUntilIdle();
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_NE(log.events[1].valueJson.find("\"Delete\""), std::string::npos);
}

// The event name drops the id, so summoners 21 and 22 arrive at the same subscription, and the uri
// in the payload tells them apart.
TEST_F(ResourceStoreTest, EventReachesOnlySubscribersOfItsName)
{
    EventLog other{"other", {}, nullptr};
    plugin.Subscribe("OnJsonApiEvent_yev-summoner_v1_summoners", &RecordEvent, &log);
    plugin.Subscribe("OnJsonApiEvent_yev-login_v1_session", &RecordEvent, &other);
    host.SetResource("/yev-summoner/v1/summoners/21", HostValue::Unsigned(21));
    host.SetResource("/yev-summoner/v1/summoners/22", HostValue::Unsigned(22));
    host.RunUntilIdle();
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_NE(log.events[0].valueJson.find("\"/yev-summoner/v1/summoners/21\""), std::string::npos);
    EXPECT_NE(log.events[1].valueJson.find("\"/yev-summoner/v1/summoners/22\""), std::string::npos);
    EXPECT_TRUE(other.events.empty());
}

// Empty segments are skipped, so "yev-gameflow/v1//session/" is named like the tidy path. Segments
// past the limit are cut off, and a shorter path uses what it has: "/" leaves just the prefix,
// with no underscore after it.
TEST(ResourceEventNameTest, KeepsThreeSegmentsOrFiveForPlatformConfiguration)
{
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"/yev-gameflow/v1/session", "OnJsonApiEvent_yev-gameflow_v1_session"},
        {"/yev-leagues/v1/summoner-leagues/123", "OnJsonApiEvent_yev-leagues_v1_summoner-leagues"},
        {"yev-gameflow/v1//session/", "OnJsonApiEvent_yev-gameflow_v1_session"},
        {"/yev-platform-config/v1/namespaces/ClientSystemStates/leagueServiceEnabled",
         "OnJsonApiEvent_yev-platform-config_v1_namespaces_ClientSystemStates_leagueServiceEnabled"},
        {"/yev-platform-config/v1/namespaces/LeagueConfig/JWTEnabled/extra",
         "OnJsonApiEvent_yev-platform-config_v1_namespaces_LeagueConfig_JWTEnabled"},
        {"/yev-platform-config/v1", "OnJsonApiEvent_yev-platform-config_v1"},
        // Only the first segment decides.
        {"/x/yev-platform-config/a/b/c/d", "OnJsonApiEvent_x_yev-platform-config_a"},
        {"/yev-login", "OnJsonApiEvent_yev-login"},
        {"/", "OnJsonApiEvent"},
        {"", "OnJsonApiEvent"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResourceEventName(c.path), c.name) << c.path;
    }
}

// Ties the naming rule to real delivery: the subscription uses the five-segment name, while the
// payload's uri keeps the path in full.
TEST_F(ResourceStoreTest, PlatformConfigurationChangeUsesItsFiveSegmentName)
{
    const char* path = "/yev-platform-config/v1/namespaces/ClientSystemStates/leagueServiceEnabled";
    plugin.Subscribe("OnJsonApiEvent_yev-platform-config_v1_namespaces_ClientSystemStates_leagueServiceEnabled",
                     &RecordEvent, &log);
    host.SetResource(path, HostValue::Bool(false));
    host.RunRound();
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].valueJson,
              std::string(R"({"uri":")") + path + R"(","eventType":"Create","data":false})");
    EXPECT_EQ(Get(path).valueJson, "false");
}

// The underscore after the prefix is always written, so an empty class name gives "OnLcdsEvent_",
// unlike an empty resource path, which gets no trailing underscore.
TEST(LcdsEventNameTest, ReplacesEveryDotOfTheClassName)
{
    EXPECT_EQ(LcdsEventName("com.vornworks.platform.messaging.persistence.SimpleDialogMessage"),
              "OnLcdsEvent_com_vornworks_platform_messaging_persistence_SimpleDialogMessage");
    EXPECT_EQ(LcdsEventName("Plain"), "OnLcdsEvent_Plain");
    EXPECT_EQ(LcdsEventName(""), "OnLcdsEvent_");
}

TEST_F(ResourceStoreTest, LcdsPushReachesSubscribersOfItsClassInTheNextRound)
{
    const char* type = "com.vornworks.platform.messaging.persistence.SimpleDialogMessage";
    plugin.Subscribe("OnLcdsEvent_com_vornworks_platform_messaging_persistence_SimpleDialogMessage", &RecordEvent,
                     &log, 1);
    host.PushLcdsMessage(type, HostValue::Structure({{"msgId", HostValue::String("7")}}), "client-1", "bc-100");
    // Nobody subscribed to this class, so it must not show up in the log. The round still uses it
    // up, as the final check for pending work shows.
    host.PushLcdsMessage("com.vornworks.Other", HostValue::Unsigned(1));
    EXPECT_TRUE(log.events.empty());
    host.RunRound();
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].name, "OnLcdsEvent_com_vornworks_platform_messaging_persistence_SimpleDialogMessage");
    // The dots are replaced only in the event name; typeName in the payload keeps the class name
    // as it was pushed.
    EXPECT_EQ(log.events[0].valueJson, std::string(R"({"clientId":"client-1","subtopic":"bc-100","typeName":")") +
                                           type + R"(","body":{"msgId":"7"}})");
    EXPECT_FALSE(host.HasPendingWork());
}

}  // namespace
}  // namespace TavHost
