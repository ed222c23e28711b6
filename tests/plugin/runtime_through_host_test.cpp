// A small module run inside the simulated host in-process: its waits, jobs, events and
// publications go through the host's real rounds, subscriptions and wait records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/endpoint_response.h"
#include "api/route_registrar.h"
#include "host/plugin_host.h"
#include "host/plugin_session.h"
#include "plugin/app_module.h"
#include "support/module_in_host.h"
#include "plugin/event_handlers.h"
#include "plugin/lcds_events.h"
#include "plugin/resource_observers.h"
#include "plugin/wait_result_types.h"

namespace Vorn::Testing {
namespace {

using Answer = MaybeType<Failure, BindingProperty>;

class RuntimeModule final : public AppModule {
public:
    static constexpr char kShortName[] = "runtime";

    void RegisterApi() override
    {
        RouteRegistrar routes(*GetApiDispatcher(), GetTags());
        // Waits for the answer that the "OnTestAnswer" event brings.
        routes.AddGetRoute<BindingProperty>("/runtime/v1/answer", [this]() -> EndpointResponse<BindingProperty> {
            pending_.emplace();
            Answer answer = Await(pending_->get_future());
            if (answer.IsFailure()) {
                return MakeHttpResponse(500, GetFailureMessage(answer.GetFailure()));
            }
            return answer.TakeValue();
        });
        routes.AddPostRoute<BindingProperty>("/runtime/v1/publish", [this]() -> RouteResult {
            BindingProperty value;
            value["count"].SetUnsigned(2);
            PublishJsonApiEvent(PluginResourceEventType::Update, "/runtime/v1/counter", value);
            return DefaultRouteResult;
        });
    }

    bool OnStart() override
    {
        AddEventHandler<PluginResourceEvent>(
            "OnTestAnswer",
            [this](const PluginResourceEvent& event) {
                if (pending_) {
                    pending_->set_value(Answer(BindingProperty(event.data)));
                    pending_.reset();
                }
            },
            0);
        ObserveResource<BindingProperty>("/runtime/v1/thing", [this](const ResourceEvent<BindingProperty>& event) {
            observed.push_back({event.eventType, event.data});
        });
        AddLcdsEventHandler<BindingProperty>("com.test.Ping",
                                             [this](const BindingProperty& body) { pings.push_back(body); });
        return true;
    }

    std::vector<BindingProperty> pings;
    std::vector<std::pair<PluginResourceEventType, BindingProperty>> observed;

private:
    std::optional<std::promise<Answer>> pending_;
};


class RuntimeThroughHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        host_.SeedResource("/runtime/v1/thing", HostJson(R"({"v":1})"));
        ASSERT_NO_FATAL_FAILURE(LoadAndStart(session_));
    }

    static RuntimeModule* loaded() { return loadedModule<RuntimeModule>; }

    void TearDown() override
    {
        session_.Shutdown();
        EXPECT_TRUE(session_.LeftoverSubscriptions().empty());
        EXPECT_TRUE(host_.Errors().empty()) << testing::PrintToString(host_.Errors());
    }

    TavHost::PluginHost host_;
    TavHost::PluginSession session_{host_, &LoadModuleForTesting<RuntimeModule>, "tav-be-runtime"};
};

TEST_F(RuntimeThroughHostTest, AWaitYieldsUntilTheEventArrivesInsideOneHostWait)
{
    // Delivered in the host's next round, which the wait's first Yield runs.
    host_.PostEvent("OnTestAnswer", HostJson(R"({"uri":"/x","eventType":"Create","data":{"n":5}})"));
    const TavHost::HostResponse response = session_.CallEndpoint(2, "/runtime/v1/answer");

    ASSERT_TRUE(response.Succeeded()) << *response.error;
    EXPECT_EQ(TavHost::NativeToJson(response.value.Native()), R"({"n":5})");
    ASSERT_EQ(host_.Waits().size(), 2u);
    EXPECT_EQ(host_.Waits()[0].label, "Wait: future<Vorn::MaybeType<Vorn::Failure, Vorn::BindingProperty>>");
    EXPECT_TRUE(host_.Waits()[0].begin);
    EXPECT_FALSE(host_.Waits()[1].begin);
    EXPECT_TRUE(host_.WaitStack().empty());
}

TEST_F(RuntimeThroughHostTest, PublishedResourcesReachTheHostTwice)
{
    const TavHost::HostResponse response = session_.CallEndpoint(6, "/runtime/v1/publish");
    ASSERT_TRUE(response.Succeeded()) << *response.error;

    std::vector<std::string> names;
    for (const TavHost::SentEvent& event : host_.SentEvents()) {
        names.push_back(event.name);
        EXPECT_EQ(TavHost::NativeToJson(event.value.Native()),
                  R"({"data":{"count":2},"eventType":"Update","uri":"/runtime/v1/counter"})");
    }
    EXPECT_THAT(names, testing::ElementsAre("OnJsonApiEvent_runtime_v1_counter", "OnJsonApiEvent"));
}

TEST_F(RuntimeThroughHostTest, LcdsMessagesBecomeJobsThatRunInALaterRound)
{
    host_.PostEvent("OnLcdsEvent_com_test_Ping",
                    HostJson(R"({"clientId":"c","subtopic":"s","typeName":"com.test.Ping","body":{"seq":1}})"));
    ASSERT_TRUE(host_.RunUntilIdle());

    ASSERT_EQ(loaded()->pings.size(), 1u);
    EXPECT_EQ(loaded()->pings[0].Find("seq").GetUnsigned(), 1u);
    ASSERT_EQ(host_.ScheduledJobs().size(), 1u);
    EXPECT_EQ(host_.ScheduledJobs()[0].name, "Event: OnLcdsEvent (com.test.Ping)");
    EXPECT_EQ(host_.ScheduledJobs()[0].delaySeconds, 0.0);
}

TEST_F(RuntimeThroughHostTest, AJobRunFromInsideScheduleJobStillRunsOnce)
{
    host_.MutableOptions().runJobsAtOnce = true;
    host_.PostEvent("OnLcdsEvent_com_test_Ping",
                    HostJson(R"({"clientId":"c","subtopic":"s","typeName":"com.test.Ping","body":{"seq":2}})"));
    ASSERT_TRUE(host_.RunUntilIdle());

    ASSERT_EQ(loaded()->pings.size(), 1u);
    EXPECT_EQ(host_.JobRuns().size(), 1u);
    EXPECT_EQ(host_.PendingJobCount(), 0u);
}

TEST_F(RuntimeThroughHostTest, ObservedResourcesAreReadAtStartThenFollowed)
{
    ASSERT_EQ(loaded()->observed.size(), 1u);
    EXPECT_EQ(loaded()->observed[0].first, PluginResourceEventType::Create);
    EXPECT_EQ(loaded()->observed[0].second.Find("v").GetUnsigned(), 1u);

    host_.SetResource("/runtime/v1/thing", HostJson(R"({"v":2})"));
    host_.DeleteResource("/runtime/v1/thing");
    ASSERT_TRUE(host_.RunUntilIdle());

    ASSERT_EQ(loaded()->observed.size(), 3u);
    EXPECT_EQ(loaded()->observed[1].first, PluginResourceEventType::Update);
    EXPECT_EQ(loaded()->observed[1].second.Find("v").GetUnsigned(), 2u);
    EXPECT_EQ(loaded()->observed[2].first, PluginResourceEventType::Delete);
}

TEST_F(RuntimeThroughHostTest, PayloadsThatDoNotConvertAreDropped)
{
    host_.PostEvent("OnLcdsEvent_com_test_Ping", TavHost::HostValue::String("not a structure"));
    ASSERT_TRUE(host_.RunUntilIdle());
    EXPECT_TRUE(loaded()->pings.empty());
}

}  // namespace
}  // namespace Vorn::Testing
